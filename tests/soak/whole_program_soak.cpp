// A day of use of the whole program over the fake desktop: timer ticks of
// random motion and buttons, clean circles of every kind, size and quadrant,
// confirmation boxes that keep ticking while open, and settings reloaded
// from random registry data. Each clean circle is checked against what its
// drawing says (the tick it completes on, its kind and corners), and every
// circle handed over, clean or drawn by chance, against what acceptance
// must make of it: nothing behind a box or when too small, otherwise the
// feedback and exactly the effects of the slot it selected.
//
//   orbiton_soak [--ticks N] [--seed S]   (or ORBITON_SOAK_TICKS, ORBITON_SOAK_SEED)
//
// The same seed and tick count give the same run.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <string>
#include <vector>

#ifdef __SANITIZE_ADDRESS__
// The sanitizer's allocator keeps its own count; glibc's sees none of it.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#else
#include <malloc.h>
#endif

#include "shell/app.h"
#include "support/fake_host.h"
#include "support/started_program.h"

namespace orbiton {
namespace {

using testing::FakeHost;
using testing::hex;
using testing::ObservedApp;
using testing::StartedProgram;

uint64_t gTicks = 50000;
uint64_t gSeed = 1;

// ---- Randomness that is the same on every machine ------------------------

struct Random {
    uint64_t state;
    uint64_t next() {  // splitmix64
        uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    int64_t range(int64_t lo, int64_t hi) {  // inclusive
        return lo + static_cast<int64_t>(next() % static_cast<uint64_t>(hi - lo + 1));
    }
    bool chance(double p) { return unit() < p; }
    double unit() { return static_cast<double>(next() >> 11) / 9007199254740992.0; }
    template <typename T, size_t N>
    const T& pick(const T (&table)[N]) {
        return table[range(0, N - 1)];
    }
};

// ---- Memory in use -------------------------------------------------------

size_t allocatedBytes() {
#ifdef __SANITIZE_ADDRESS__
    return __sanitizer_get_current_allocated_bytes();
#else
    return mallinfo2().uordblks;
#endif
}

size_t residentBytes() {
    FILE* f = std::fopen("/proc/self/statm", "r");
    if (!f) return 0;
    unsigned long size = 0, resident = 0;
    const int n = std::fscanf(f, "%lu %lu", &size, &resident);
    std::fclose(f);
    return n == 2 ? resident * 4096ul : 0;
}

// ---- What the user does on one tick --------------------------------------

constexpr int kScreenWidth = 1024;
constexpr int kScreenHeight = 768;
constexpr uint32_t kButtonRight = 1, kButtonLeft = 2;

struct Step {
    Point cursor;
    uint32_t buttons = 0;   // kButtonRight | kButtonLeft
    bool async = false;     // buttons seen by GetAsyncKeyState rather than GetKeyState
    bool cursorFails = false;
    int circle = -1;        // number of the drawn circle, -1 for free motion
    int index = 0;          // sample number within it; -2 the jump to its still point, -1 the first tick there
    bool lastOfCircle = false;
};

// A circle drawn cleanly: still before and after, one button throughout,
// and every step strictly diagonal in the direction of the arc its sample
// lies on. From the drawing alone follow the tick that completes it and the
// corners it hands over.
struct DrawnCircle {
    int32_t rotation = Clockwise;
    int32_t button = ButtonNone;
    int completingIndex = 0;  // sample number of the completing tick
    Point corners[4];
    bool completed = false;
};

constexpr int kStartIndex = 1;  // samples: 0 the still point, 1 the chain's start

// Sample angles in degrees, y growing downward: 90 is the bottom of the circle.
struct CirclePlan {
    std::vector<Point> samples;  // from the still point on
    std::vector<int> turns;      // sample numbers of the first samples past each extreme
};

// The radius changes by 'growth' pixels a turn, so that a second turn's
// corners are not the first turn's again.
CirclePlan planCircle(Point centre, int radius, double growth, bool clockwise, int perTurn, double phase,
                      double turns, bool fromTop) {
    CirclePlan plan;
    const double step = 360.0 / perTurn;
    const double dir = clockwise ? 1.0 : -1.0;
    const double start = fromTop ? 270.0 : 90.0;  // both rotations may start at the top or the bottom
    const int count = static_cast<int>(std::ceil(turns * perTurn)) + 1;
    Point at = {static_cast<int32_t>(std::lround(centre.x + radius * std::cos(start * M_PI / 180 + dir * phase * step * M_PI / 180))),
                static_cast<int32_t>(std::lround(centre.y + radius * std::sin(start * M_PI / 180 + dir * phase * step * M_PI / 180)))};
    plan.samples.push_back(at);
    int passed = 0;
    for (int k = 1; k < count; ++k) {
        const double travelled = (phase + k) * step;  // degrees past the start extreme
        const double a = (start + dir * travelled) * M_PI / 180;
        // The arc this sample lies on decides the signs of the step onto it.
        const double along = std::floor(travelled / 90.0) * 90.0 + 45.0;
        const double mid = (start + dir * along) * M_PI / 180;
        const int sx = -std::sin(mid) * dir > 0 ? 1 : -1;
        const int sy = std::cos(mid) * dir > 0 ? 1 : -1;
        const double r = radius + growth * travelled / 360.0;
        const int32_t idealX = static_cast<int32_t>(std::lround(centre.x + r * std::cos(a)));
        const int32_t idealY = static_cast<int32_t>(std::lround(centre.y + r * std::sin(a)));
        int32_t dx = idealX - at.x, dy = idealY - at.y;
        if (dx * sx <= 0) dx = sx;
        if (dy * sy <= 0) dy = sy;
        at = {at.x + dx, at.y + dy};
        plan.samples.push_back(at);
        while (travelled > 90.0 * (passed + 1)) {
            ++passed;
            plan.turns.push_back(k);
        }
    }
    return plan;
}

// ---- Registry data -------------------------------------------------------

const char* const kGeneral = "Software\\ORBITON\\ORBITON";
constexpr uint32_t kRegBinary = 3;  // REG_BINARY: data written from outside the program
const char* const kKinds[kGestureKindCount] = {"D0R", "D0L", "D1R", "D1L", "D2R", "D2L"};

// Codes whose effects follow from the slot alone, codes that do nothing,
// and codes whose effects depend on the windows around.
const ActionCode kPredictedCodes[] = {1, 2, 3, 8, 9, 10, 12, 14, 20, 25, 30, 31, 32, 33, 34, 35, 38, 39, 40,
                                      41, 42, 80, 81, 82, 83, 88, 89, 95, 96, 97};
const ActionCode kSilentCodes[] = {0,  13,  16,  17,  21,  26,   36,   37,    43,         49,         53,
                                   62, 72,  84,  90,  98,  99,   100,  500,   998,        1000,       -1,
                                   -999, 2147483647, -2147483647 - 1};
const ActionCode kWindowCodes[] = {4, 5, 6, 7, 11, 15, 18, 19, 50, 51, 52, 60, 61, 70, 71, 999};

std::string randomParam(Random& r) {
    static const char* const pieces[] = {"notepad.exe", "C:\\Program Files\\x.exe", "表示", "ソフト", "十能",
                                         "ポ", "予定表", ",", " ", "a,b", "ｱﾌﾟﾘ", "確認", "\\", "秀丸"};
    std::string p;
    const int mode = static_cast<int>(r.range(0, 9));
    if (mode == 0) return p;
    const size_t target = mode <= 6 ? static_cast<size_t>(r.range(1, 40)) : static_cast<size_t>(r.range(130, 199));
    while (p.size() < target) p += r.pick(pieces);
    if (r.chance(0.1)) p += '\x82';  // a lone lead byte at the end
    if (p.size() > 198) p.resize(198);
    return p;
}

std::string randomCodeText(Random& r, ActionCode code) {
    switch (r.range(0, 9)) {
    case 0: return " " + std::to_string(code);
    case 1: return std::to_string(code) + "x";
    default: return std::to_string(code);
    }
}

std::string randomNumberText(Random& r, const char* const (&valid)[4]) {
    static const char* const invalid[] = {"", "0", "-7", "abc", " 12ms", "+40", "99999999999", "-2147483648"};
    if (r.chance(0.8)) return r.pick(valid);
    return r.pick(invalid);
}

// ---- The soak ------------------------------------------------------------

struct Expected {
    std::string text;
    bool prefix = false;
};

struct Figures {
    uint64_t ticks = 0, nestedTicks = 0, boxes = 0, boxesOk = 0, reloads = 0, invalidReloads = 0;
    uint64_t circlesDrawn = 0, circlesSkipped = 0;
    uint64_t completed = 0, completedClean = 0, completedByChance = 0;
    uint64_t completedInBox = 0, completedBehindForeignBox = 0, droppedInBox = 0;
    uint64_t acceptedOutside = 0, droppedSmall = 0;
    uint64_t actionsRun = 0, actionsWithEffect = 0, actionsSilent = 0, actionsOnWindows = 0;
    size_t memStart = 0, memMiddle = 0, memEnd = 0, rssStart = 0, rssMiddle = 0, rssEnd = 0;
};

struct Soak {
    explicit Soak(uint64_t seed) : random{seed} {
        app.gestureHook = [this](const GestureEvent& event) { onGesture(event); };
        if (!program.started) fail("start-up refused");
        checkModel();
    }

    Random random;
    Hwnd editor, viewer;  // put on the desktop before start-up
    StartedProgram program{[this](FakeHost& desktop) { arrange(desktop); }};
    FakeHost& host = program.host;
    ObservedApp& app = program.app;
    Figures figures;
    std::vector<std::string> failures;

    std::deque<Step> script;
    Step current;
    DrawnCircle circle;  // the one being drawn, or drawn last
    int circleId = -1;
    int boxDepth = 0;
    bool foreignConfirm = false;
    Hwnd foreignBox;
    int nextAnswer = IDCANCEL_;
    // Log ranges of the ticks run inside each box, per level of gesture hand-over.
    std::vector<std::vector<std::pair<size_t, size_t>>> nested;
    bool drawingClean = false;

    void fail(const std::string& what) {
        if (failures.size() < 20)
            failures.push_back("tick " + std::to_string(figures.ticks) + " (seed " + std::to_string(gSeed) + "): " + what);
    }

    // The desktop the program starts on: the soak's screen, an editor in
    // front and a viewer at the bottom; on half the seeds a wave file.
    void arrange(FakeHost& desktop) {
        desktop.systemMetrics[SM_CXSCREEN_] = kScreenWidth;
        desktop.systemMetrics[SM_CYSCREEN_] = kScreenHeight;
        editor = desktop.addWindow("エディタ - soak.txt", "Editor");
        viewer = desktop.addWindow("ビューア", "Viewer", true);
        desktop.foreground = editor;
        if (random.chance(0.5)) desktop.setRegistryText(kGeneral, "wave", "C:\\Windows\\Media\\ding.wav");
    }

    // ---- The script of the user's hand ----

    void refill() {
        const double p = random.unit();
        if (p < 0.45) {
            drawCircle();
        } else if (p < 0.75) {
            freeMotion(static_cast<int>(random.range(5, 200)));
        } else if (p < 0.9) {
            wobblyCircle();
        } else {
            rest(static_cast<int>(random.range(1, 60)));
        }
    }

    Point clampToScreen(Point p) {
        p.x = std::max(-50, std::min(kScreenWidth + 50, p.x));
        p.y = std::max(-50, std::min(kScreenHeight + 50, p.y));
        return p;
    }

    void rest(int n) {
        for (int i = 0; i < n; ++i) {
            Step s = current;
            s.circle = -1;
            s.lastOfCircle = false;
            s.cursorFails = random.chance(0.02);
            script.push_back(s);
        }
    }

    uint32_t randomButtons() {
        const double b = random.unit();
        return b < 0.6 ? 0 : b < 0.8 ? kButtonRight : b < 0.95 ? kButtonLeft : kButtonRight | kButtonLeft;
    }

    void freeMotion(int n) {
        Step s = script.empty() ? current : script.back();
        for (int i = 0; i < n; ++i) {
            s.circle = -1;
            s.lastOfCircle = false;
            s.cursorFails = random.chance(0.01);
            if (random.chance(0.05)) s.buttons = randomButtons();
            if (random.chance(0.05)) s.async = !s.async;
            if (random.chance(0.1)) {
                // stays put
            } else if (random.chance(0.02)) {
                s.cursor = {static_cast<int32_t>(random.range(0, kScreenWidth - 1)),
                            static_cast<int32_t>(random.range(0, kScreenHeight - 1))};
            } else {
                s.cursor.x += static_cast<int32_t>(random.range(-30, 30));
                s.cursor.y += static_cast<int32_t>(random.range(-30, 30));
            }
            s.cursor = clampToScreen(s.cursor);
            script.push_back(s);
        }
    }

    // Circle-like motion with jitter in radius and speed: whatever the
    // tracker makes of it goes through the same checks as any hand-over.
    void wobblyCircle() {
        const Point c{static_cast<int32_t>(random.range(100, kScreenWidth - 100)),
                      static_cast<int32_t>(random.range(100, kScreenHeight - 100))};
        const double r = static_cast<double>(random.range(10, 200));
        const double dir = random.chance(0.5) ? 1 : -1;
        const double turns = 0.5 + random.unit() * 2.5;
        const int perTurn = static_cast<int>(random.range(8, 40));
        const uint32_t buttons = randomButtons();
        double a = random.unit() * 360;
        for (double t = 0; t < turns * 360; t += 360.0 / perTurn * (0.5 + random.unit())) {
            const double rr = r * (0.8 + 0.4 * random.unit());
            Step s;
            s.cursor = clampToScreen({static_cast<int32_t>(std::lround(c.x + rr * std::cos((a + dir * t) * M_PI / 180))),
                                      static_cast<int32_t>(std::lround(c.y + rr * std::sin((a + dir * t) * M_PI / 180)))});
            s.buttons = buttons;
            s.async = random.chance(0.5);
            script.push_back(s);
        }
    }

    void drawCircle() {
        const ConfigModel& model = app.model;
        const bool clockwise = random.chance(0.5);
        const int32_t button = static_cast<int32_t>(random.range(0, 2));
        const int32_t rotation = clockwise ? Clockwise : CounterClockwise;
        const TurnLevel level = model.gestures[gestureKindOf(button, rotation)].turnLevel;
        const int extremes = level == 1 ? 3 : level == 2 ? 4 : 8;
        const double turns = extremes / 4.0;

        // Sizes against the current least radius: too small, about it, and well above.
        static const int kSizes[][2] = {{4, 20}, {20, 60}, {60, 150}, {150, 300}};
        const int* size = random.pick(kSizes);
        int radius = static_cast<int>(random.range(size[0], size[1]));
        const int zone = static_cast<int>(random.range(1, 4));
        const int halfW = kScreenWidth / 2, halfH = kScreenHeight / 2;
        Point centre;
        // Most circles inside one quadrant, the others anywhere, across the centre lines too.
        if (2 * radius + 4 < halfH && random.chance(0.6)) {
            const int left = (zone == 2 || zone == 4) ? halfW : 0;
            const int top = (zone == 3 || zone == 4) ? halfH : 0;
            centre = {static_cast<int32_t>(random.range(left + radius + 2, left + halfW - radius - 2)),
                      static_cast<int32_t>(random.range(top + radius + 2, top + halfH - radius - 2))};
        } else {
            radius = std::min(radius, halfH - 4);
            centre = {static_cast<int32_t>(random.range(radius + 2, kScreenWidth - radius - 2)),
                      static_cast<int32_t>(random.range(radius + 2, kScreenHeight - radius - 2))};
        }

        // As many samples a turn as the timeout lets through in every stretch
        // between two resets of the count of ticks without progress.
        static const int kPerTurn[] = {12, 16, 20, 24, 32, 40, 48};
        const double phase = 0.1 + 0.4 * random.unit();
        const bool fromTop = random.chance(0.5);
        const double extra = random.unit() * 0.2;
        const double growth = (random.unit() - 0.5) * 0.2 * radius;  // motion after the completion, under a quarter turn
        CirclePlan plan;
        bool fits = false;
        for (int attempt = 0; attempt < 6 && !fits; ++attempt) {
            const int perTurn = random.pick(kPerTurn);
            plan = planCircle(centre, radius, growth, clockwise, perTurn, phase, turns + extra + 1.0 / perTurn, fromTop);
            if (static_cast<int>(plan.turns.size()) < extremes) continue;
            fits = stretchesFit(plan, level, model.settings.timeoutTicks);
        }
        if (!fits) {
            ++figures.circlesSkipped;
            rest(2);
            return;
        }

        DrawnCircle drawn;
        drawn.rotation = rotation;
        drawn.button = button;
        drawn.completingIndex = plan.turns[extremes - 1];
        // The second turn of a two-turn circle writes corners 1 to 3 again.
        const int firstCorner = extremes == 8 ? 4 : 0;
        drawn.corners[0] = plan.samples[kStartIndex];
        for (int k = 1; k <= 3; ++k) drawn.corners[k] = plan.samples[plan.turns[firstCorner + k - 1]];
        const int id = ++circleId;
        circle = drawn;

        const uint32_t buttons = button == ButtonRight ? kButtonRight : button == ButtonLeft ? kButtonLeft : 0;
        const bool async = random.chance(0.5);
        // The jump to the still point, two ticks there, the circle, and rest. A
        // circle that the jump completes hands over before the tracker takes
        // the jump's sample as its previous one, so when its box ticks on, the
        // first tick at the still point still sees motion; the second does not
        // and leaves the tracker idle.
        for (int k = -2; k <= 0; ++k) {
            Step s;
            s.cursor = plan.samples[0];
            s.buttons = buttons;
            s.async = async;
            s.circle = id;
            s.index = k;
            script.push_back(s);
        }
        for (size_t k = 1; k < plan.samples.size(); ++k) {
            Step s;
            s.cursor = plan.samples[k];
            s.buttons = buttons;
            s.async = async;
            s.circle = id;
            s.index = static_cast<int>(k);
            script.push_back(s);
        }
        Step still = script.back();
        still.circle = id;
        still.index = static_cast<int>(plan.samples.size());
        still.lastOfCircle = true;
        script.push_back(still);
    }

    // Idle ticks from the chain's start to three quarters, from there to one
    // turn, from there to the end of the second turn: each stretch must stay
    // under the timeout.
    static bool stretchesFit(const CirclePlan& plan, TurnLevel level, int32_t timeoutTicks) {
        const std::vector<int>& t = plan.turns;
        auto fits = [&](int idle) { return idle < timeoutTicks; };
        if (!fits(t[2] - kStartIndex - 3)) return false;
        if (level == 1) return true;
        if (!fits(t[3] - t[2] - 1)) return false;
        if (level == 2) return true;
        return fits(t[7] - t[3] - 4);
    }

    // ---- One timer tick ----

    void applyStep(const Step& s) {
        current = s;
        host.cursor = s.cursor;
        host.cursorFails = s.cursorFails;
        const int16_t down = static_cast<int16_t>(0x8000);
        auto set = [&](std::map<int, int16_t>& states, bool on, int key) { states[key] = on ? down : 0; };
        set(host.keyStates, !s.async && (s.buttons & kButtonRight), VK_RBUTTON_);
        set(host.keyStates, !s.async && (s.buttons & kButtonLeft), VK_LBUTTON_);
        set(host.asyncKeyStates, s.async && (s.buttons & kButtonRight), VK_RBUTTON_);
        set(host.asyncKeyStates, s.async && (s.buttons & kButtonLeft), VK_LBUTTON_);
    }

    void tick() {
        if (script.empty()) refill();
        const Step s = script.front();
        script.pop_front();
        applyStep(s);
        program.tick();
        if (boxDepth > 0) ++figures.nestedTicks;
        if (s.lastOfCircle) {
            ++figures.circlesDrawn;
            if (!circle.completed) fail("a drawn circle never completed");
        }
    }

    void whileBoxOpen() {
        ++figures.boxes;
        ++boxDepth;
        const size_t begin = host.log.size();
        const int n = random.chance(0.05) ? static_cast<int>(random.range(100, 400)) : static_cast<int>(random.range(0, 60));
        for (int i = 0; i < n; ++i) tick();
        if (!nested.empty()) nested.back().push_back({begin, host.log.size()});
        --boxDepth;
    }

    void outerTick() {
        // What the fake records for the tests is dropped with its storage, so
        // that the memory in use is the program's and the fake desktop's.
        std::vector<std::string>().swap(host.log);
        std::deque<Msg>().swap(host.queue);
        std::vector<std::string>().swap(host.registryWriteLog);
        std::vector<int>().swap(host.imeLocksAtCall);
        nextAnswer = random.chance(0.5) ? IDOK_ : IDCANCEL_;
        host.boxAnswers.assign(1, nextAnswer);
        host.whileBoxOpen = [this] { whileBoxOpen(); };
        tick();
        ++figures.ticks;
        // Boxes leave their closed windows behind in the fake; the program never sees them again.
        for (auto it = host.windows.begin(); it != host.windows.end();)
            it = it->second.destroyed ? host.windows.erase(it) : std::next(it);
        drawingClean = !script.empty() && script.front().circle >= 0;
        if (!drawingClean) betweenTicks();
    }

    // ---- Between ticks: settings, and other programs' windows ----

    void betweenTicks() {
        if (random.chance(1.0 / 400)) reload();
        if (random.chance(foreignConfirm ? 1.0 / 200 : 1.0 / 5000)) toggleForeignBox();
        if (random.chance(1.0 / 500)) host.foreground = random.chance(0.5) ? editor : random.chance(0.5) ? viewer : Hwnd{};
    }

    void toggleForeignBox() {
        if (foreignConfirm) {
            host.zOrder.erase(std::remove(host.zOrder.begin(), host.zOrder.end(), foreignBox), host.zOrder.end());
            host.windows[foreignBox].destroyed = true;
        } else {
            // Another program's box with the same caption holds circles back too.
            foreignBox = host.addWindow("確認 - 別のプログラム", "#32770", random.chance(0.5));
        }
        foreignConfirm = !foreignConfirm;
    }

    void reload() {
        ++figures.reloads;
        bool invalid = false;
        auto number = [&](const char* name, const char* const (&valid)[4]) {
            std::string t = randomNumberText(random, valid);
            bool found = false;
            for (const char* v : valid) found = found || t == v;
            invalid = invalid || !found;
            host.setRegistryText(kGeneral, name, t);
        };
        static const char* const timers[4] = {"50", "20", "100", "40"};
        static const char* const timeouts[4] = {"1000", "3000", "2000", "600"};
        static const char* const radii[4] = {"30", "5", "60", "120"};
        static const char* const switches[] = {"True", "False", "False", "true", "True ", ""};
        static const char* const levels[] = {"1", "2", "3", "1", "2", "3", "0", "-1", "x", ""};
        number("timer", timers);
        number("timeout", timeouts);
        number("MinRadius", radii);
        host.setRegistryText(kGeneral, "beep", random.pick(switches));
        host.setRegistryText(kGeneral, "kakunin", random.chance(0.5) ? "True" : random.pick(switches));
        if (random.chance(0.1)) {
            host.setRegistryText(kGeneral, "wave", random.chance(0.5) ? "" : std::string(150, 'w'));
        }
        if (random.chance(0.05)) {
            // Any type is read as text; data without a NUL ends at its end.
            host.setRegistryRaw(kGeneral, "MinRadius", kRegBinary, std::string(random.chance(0.5) ? 4 : 220, '7'));
            invalid = true;
        }
        if (random.chance(0.02)) {
            host.setRegistryText(kGeneral, "iniset", random.chance(0.5) ? "0" : "x");
            invalid = true;
        }
        for (int kind = 0; kind < kGestureKindCount; ++kind) {
            const std::string key = std::string("Software\\ORBITON\\") + kKinds[kind];
            if (random.chance(0.02)) {
                host.deleteKey(key);
                invalid = true;
                continue;
            }
            host.setRegistryText(key, "D4Flag", random.pick(switches));
            host.setRegistryText(key, "orbiorbi", random.pick(levels));
            for (int zone = 0; zone < kZoneCount; ++zone) {
                const double which = random.unit();
                const ActionCode code = which < 0.6   ? random.pick(kPredictedCodes)
                                        : which < 0.85 ? random.pick(kSilentCodes)
                                                       : random.pick(kWindowCodes);
                std::string text = randomCodeText(random, code);
                if (random.chance(0.7)) text += "," + randomParam(random);
                if (random.chance(0.01)) {
                    text = std::string(200 + static_cast<size_t>(random.range(0, 50)), '1');  // too long: "0"
                    invalid = true;
                }
                host.setRegistryText(key, std::string("D") + static_cast<char>('0' + zone), text);
            }
        }
        if (invalid) ++figures.invalidReloads;
        app.store.load();
        checkModel();
    }

    void checkModel() {
        const AppSettings& s = app.model.settings;
        if (s.tickMs < 1) fail("timer period " + std::to_string(s.tickMs));
        if (s.timeoutTicks < 4) fail("timeout ticks " + std::to_string(s.timeoutTicks));
        if (strnlen(s.waveFile, sizeof s.waveFile) > static_cast<size_t>(kMaxTextBytes)) fail("wave file not terminated");
        for (const GestureConfig& g : app.model.gestures)
            for (const ActionSlot& slot : g.slots)
                if (strnlen(slot.param, sizeof slot.param) > static_cast<size_t>(kMaxTextBytes))
                    fail("parameter not terminated");
    }

    // ---- A circle handed over ----

    void onGesture(const GestureEvent& event) {
        ++figures.completed;
        const bool inBox = boxDepth > 0;
        const bool gated = inBox || foreignConfirm;
        const ConfigModel model = app.model;  // as the hand-over sees it
        const Hwnd front = host.foreground;
        const int answer = nextAnswer;
        checkAgainstDrawing(event);

        const size_t begin = host.log.size();
        nested.emplace_back();
        app.App::onGesture(event);
        std::vector<std::string> lines;
        const std::vector<std::pair<size_t, size_t>> skips = nested.back();
        nested.pop_back();
        size_t at = begin;
        for (const auto& [from, to] : skips) {
            lines.insert(lines.end(), host.log.begin() + static_cast<long>(at), host.log.begin() + static_cast<long>(from));
            at = to;
        }
        lines.insert(lines.end(), host.log.begin() + static_cast<long>(at), host.log.end());

        if (gated) {
            if (inBox) ++figures.completedInBox;
            else ++figures.completedBehindForeignBox;
            if (!lines.empty()) fail("a circle completed behind a box of 確認 did something: " + lines.front());
            else if (inBox) ++figures.droppedInBox;
            return;
        }
        if (isSmall(event, model.settings.minRadius)) {
            ++figures.droppedSmall;
            if (!lines.empty()) fail("a circle too small did something: " + lines.front());
            return;
        }
        ++figures.acceptedOutside;
        checkAction(event, model, front, answer, lines);
    }

    void checkAgainstDrawing(const GestureEvent& event) {
        // The jump to a circle's still point, and the first tick there, may end some earlier motion.
        if (current.circle < 0 || current.index < 0) {
            ++figures.completedByChance;
            return;
        }
        DrawnCircle& c = circle;
        if (c.completed || current.index != c.completingIndex) {
            fail("a drawn circle completed at sample " + std::to_string(current.index) + ", expected only at " +
                 std::to_string(c.completingIndex));
            return;
        }
        c.completed = true;
        ++figures.completedClean;
        if (event.rotation != c.rotation || event.button != c.button) fail("a drawn circle of the wrong kind");
        for (int k = 0; k < 4; ++k)
            if (event.corners[k] != c.corners[k])
                fail("corner " + std::to_string(k) + " of a drawn circle at (" + std::to_string(event.corners[k].x) + ", " +
                     std::to_string(event.corners[k].y) + "), drawn at (" + std::to_string(c.corners[k].x) + ", " +
                     std::to_string(c.corners[k].y) + ")");
    }

    // Three or four sides of the corner quadrilateral shorter than the least
    // radius along either axis.
    static bool isSmall(const GestureEvent& e, int32_t minRadius) {
        int small = 0;
        for (int k = 0; k < 4; ++k) {
            const Point& a = e.corners[k];
            const Point& b = e.corners[(k + 1) % 4];
            const int64_t dx = std::llabs(static_cast<int64_t>(a.x) - b.x);
            const int64_t dy = std::llabs(static_cast<int64_t>(a.y) - b.y);
            if (dx < minRadius || dy < minRadius) ++small;
        }
        return small >= 3;
    }

    Zone zoneOf(const GestureEvent& e, const GestureConfig& g) const {
        if (!g.split) return 0;
        int64_t sx = 0, sy = 0;
        for (const Point& p : e.corners) sx += p.x, sy += p.y;
        const int64_t cx = sx / 4, cy = sy / 4;
        const bool right = cx >= kScreenWidth / 2, bottom = cy >= kScreenHeight / 2;
        return 1 + (right ? 1 : 0) + (bottom ? 2 : 0);
    }

    void checkAction(const GestureEvent& event, const ConfigModel& model, Hwnd front, int answer,
                     const std::vector<std::string>& lines) {
        const GestureConfig& g = model.gestures[gestureKindOf(event.button, event.rotation)];
        const ActionSlot& slot = g.slots[zoneOf(event, g)];
        const bool confirm = model.settings.confirm;
        const std::string panel = hex(program.panel());

        std::vector<Expected> expected;
        if (model.settings.beep) expected.push_back({"MessageBeep MB_OK"});
        if (model.settings.waveFile[0] != '\0') expected.push_back({"MCI " + panel + " play wa from 0"});
        const size_t feedback = expected.size();

        bool ok = true;  // the action goes ahead
        auto box = [&](const std::string& prompt, bool always = false) {
            if (!confirm && !always) return;
            expected.push_back({"MessageBox " + panel + " 確認 MB_OKCANCEL|MB_ICONQUESTION " + prompt});
            ok = answer == IDOK_;
        };
        auto then = [&](const std::string& line, bool prefix = false) {
            if (ok) expected.push_back({line, prefix});
        };
        auto mci = [&](const char* command) { then("MCI " + panel + " " + command); };
        auto toFront = [&](const std::string& rest) {
            if (front != 0) then("PostMessage " + hex(front) + " " + rest, true);
        };
        const std::string param = slot.param;
        bool predicted = true;
        switch (slot.code) {
        case 1: box("アプリケーション起動\n" + param); then("WinExec SW_SHOWNORMAL " + param); break;
        case 2: box("アプリケーション起動\n" + param); then("WinExec SW_MINIMIZE " + param); break;
        case 3: box("アプリケーション起動\n" + param); then("WinExec SW_SHOWMAXIMIZED " + param); break;
        case 8: box("アクティブウインドウを閉じる"); toFront("WM_CLOSE"); break;
        case 9:
            box("アクティブウインドウをアイコン化");
            if (front != 0) then("ShowWindow " + hex(front) + " SW_MINIMIZE");
            break;
        case 10:
            box("アクティブウインドウを最大化");
            if (front != 0) then("ShowWindow " + hex(front) + " SW_SHOWMAXIMIZED");
            break;
        case 12: box("ＤＯＳ窓を起動"); then("WinExec SW_SHOWNORMAL default.pif"); break;
        case 14: box("コントロールパネルを起動"); then("WinExec SW_SHOWNORMAL control.exe"); break;
        case 20:
            box("タスクマネージャーを起動");
            then("PostMessage " + hex(host.getDesktopWindow()) + " WM_LBUTTONDBLCLK", true);
            break;
        case 25: break;  // the screen saver is armed; checked below
        case 30: case 31: case 32: case 33: case 34: case 35: case 38: case 39: case 40: case 41: case 42:
            if (confirm) expected.push_back({"MessageBeep MB_OK"});
            toFront("WM_SYSKEYDOWN");
            toFront("WM_SYSKEYUP");
            toFront("WM_KEYDOWN");
            break;
        case 80:
            box("ＣＤを演奏する");
            mci("open cdaudio");
            mci("set cdaudio time format tmsf");
            mci("play cdaudio");
            break;
        case 81: box("ＣＤを停止する"); mci("stop cdaudio"); mci("close cdaudio"); break;
        case 82: case 83:
            // Nothing is playing on the fake's drive, so both start from the first track.
            box(slot.code == 82 ? "ＣＤ一曲先に飛ばす" : "ＣＤ一曲戻す");
            mci("status cdaudio mode");
            mci("set cdaudio time format tmsf");
            mci("play cdaudio from 01:00:00:00");
            break;
        case 88: box("ＣＤのふたを閉める"); mci("set cdaudio door closed"); break;
        case 89: box("ＣＤのイジェクト"); mci("set cdaudio door open"); break;
        case 95: box("ウインドウズを再起動します\nよろしいですか？", true); then("ExitWindowsEx EWX_REBOOT 0xffffffff"); break;
        case 96: box("ウインドウズを終了します\nよろしいですか？", true); then("ExitWindowsEx EWX_SHUTDOWN 0xffffffff"); break;
        case 97: box("ログオフします\nよろしいですか？", true); then("ExitWindowsEx EWX_LOGOFF 0xffffffff"); break;
        default: {
            bool onWindows = false;
            for (ActionCode c : kWindowCodes) onWindows = onWindows || c == slot.code;
            predicted = !onWindows;  // any other code does nothing
            break;
        }
        }

        if (!predicted) {
            // What these do depends on the windows around; the feedback still comes first.
            ++figures.actionsOnWindows;
            ++figures.actionsRun;
            for (size_t k = 0; k < feedback; ++k)
                if (k >= lines.size() || lines[k] != expected[k].text) fail("feedback missing before code " + std::to_string(slot.code));
            return;
        }
        bool same = lines.size() == expected.size();
        for (size_t k = 0; same && k < lines.size(); ++k)
            same = expected[k].prefix ? lines[k].rfind(expected[k].text, 0) == 0 : lines[k] == expected[k].text;
        if (slot.code == 25 && app.screenSaverCountdown != kScreenSaverDelayTicks) same = false;
        if (!same) {
            std::string what = "code " + std::to_string(slot.code) + " did:";
            for (const std::string& l : lines) what += "\n    " + l;
            what += "\n  expected:";
            for (const Expected& e : expected) what += "\n    " + e.text + (e.prefix ? "..." : "");
            fail(what);
            return;
        }
        ++figures.actionsRun;
        if (expected.size() > feedback || slot.code == 25) ++figures.actionsWithEffect;
        else ++figures.actionsSilent;
    }

    void run(uint64_t ticks) {
        const uint64_t warm = std::max<uint64_t>(1, ticks / 50);
        for (uint64_t i = 1; i <= ticks && failures.empty(); ++i) {
            outerTick();
            if (i == warm) figures.memStart = allocatedBytes(), figures.rssStart = residentBytes();
            if (i == ticks / 2) figures.memMiddle = allocatedBytes(), figures.rssMiddle = residentBytes();
        }
        figures.memEnd = allocatedBytes();
        figures.rssEnd = residentBytes();
    }
};

// Growth of the memory in use allowed from the end of the warm-up to the end.
constexpr size_t kMemoryBound = 64 * 1024;

TEST(Soak, ADayOfTicksOverTheFakeDesktop) {
    const auto began = std::chrono::steady_clock::now();
    Soak soak(gSeed);
    soak.run(gTicks);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    const Figures& f = soak.figures;

    std::printf("soak: seed %llu, %llu ticks (+%llu inside boxes) in %.1f s\n", static_cast<unsigned long long>(gSeed),
                static_cast<unsigned long long>(f.ticks), static_cast<unsigned long long>(f.nestedTicks), seconds);
    std::printf("soak: circles drawn %llu (skipped for a short timeout %llu); completed %llu: %llu drawn, %llu by chance\n",
                (unsigned long long)f.circlesDrawn, (unsigned long long)f.circlesSkipped, (unsigned long long)f.completed,
                (unsigned long long)f.completedClean, (unsigned long long)f.completedByChance);
    std::printf("soak: completed in a box %llu, dropped there %llu; behind another program's box %llu\n",
                (unsigned long long)f.completedInBox, (unsigned long long)f.droppedInBox,
                (unsigned long long)f.completedBehindForeignBox);
    std::printf("soak: accepted outside boxes %llu, too small %llu; actions run %llu (%llu with effects, %llu of codes "
                "without work, %llu on the windows around)\n",
                (unsigned long long)f.acceptedOutside, (unsigned long long)f.droppedSmall, (unsigned long long)f.actionsRun,
                (unsigned long long)f.actionsWithEffect, (unsigned long long)f.actionsSilent,
                (unsigned long long)f.actionsOnWindows);
    std::printf("soak: boxes %llu; reloads %llu (%llu with invalid data)\n", (unsigned long long)f.boxes,
                (unsigned long long)f.reloads, (unsigned long long)f.invalidReloads);
    std::printf("soak: memory in use %zu / %zu / %zu bytes (start, middle, end); resident %zu / %zu / %zu KiB\n",
                f.memStart, f.memMiddle, f.memEnd, f.rssStart / 1024, f.rssMiddle / 1024, f.rssEnd / 1024);

    for (const std::string& failure : soak.failures) ADD_FAILURE() << failure;
    ASSERT_TRUE(soak.failures.empty());
    EXPECT_EQ(f.ticks, gTicks);
    // Every drawn circle completed exactly once, on its tick.
    EXPECT_EQ(f.completedClean, f.circlesDrawn);
    EXPECT_EQ(f.droppedInBox, f.completedInBox);
    EXPECT_EQ(f.actionsRun, f.acceptedOutside);
    EXPECT_EQ(f.completed, f.completedInBox + f.completedBehindForeignBox + f.droppedSmall + f.acceptedOutside);
    // A run that never met a box or a reload would prove little.
    if (gTicks >= 20000) {
        EXPECT_GT(f.completedInBox, 0u);
        EXPECT_GT(f.boxes, 0u);
        EXPECT_GT(f.invalidReloads, 0u);
        EXPECT_GT(f.actionsWithEffect, 0u);
        EXPECT_GT(f.droppedSmall, 0u);
    }
    EXPECT_LE(f.memMiddle, f.memStart + kMemoryBound);
    EXPECT_LE(f.memEnd, f.memStart + kMemoryBound);
}

}  // namespace
}  // namespace orbiton

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (const char* t = std::getenv("ORBITON_SOAK_TICKS")) orbiton::gTicks = std::strtoull(t, nullptr, 10);
    if (const char* s = std::getenv("ORBITON_SOAK_SEED")) orbiton::gSeed = std::strtoull(s, nullptr, 10);
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--ticks") == 0) orbiton::gTicks = std::strtoull(argv[++i], nullptr, 10);
        else if (std::strcmp(argv[i], "--seed") == 0) orbiton::gSeed = std::strtoull(argv[++i], nullptr, 10);
    }
    return RUN_ALL_TESTS();
}
