// probe: a console helper that the end-to-end scripts run under Wine, in the
// same prefix as ORBITON, to look at and poke the Windows desktop.
//
// Texts are Shift-JIS (code page 932) bytes both ways: Wine hands the
// arguments over in the ANSI code page and the output is written unchanged.
// Output lines end in "\n" only (stdout is switched to binary), so a script
// needs no `tr -d '\r'`, only `iconv -f CP932` for Japanese.
//
// Exit codes: 0 success, 1 "not found / condition not met in time",
// 2 usage error, 3 the call itself failed.
//
// Built by the win32 preset (tests/e2e/CMakeLists.txt) into build/win32/e2e.

#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <stdio.h>
#include <initializer_list>
#include <limits.h>
#include <stdlib.h>
#include <string.h>

namespace {

const DWORD kDefaultTimeoutMs = 10000;
const DWORD kPollMs = 20;

int usage() {
    fputs(
        "usage: probe COMMAND ...\n"
        "  list\n"
        "  find-title PREFIX [TIMEOUT_MS]\n"
        "  find-class CLASS [TIMEOUT_MS]\n"
        "  gone-title PREFIX [TIMEOUT_MS]\n"
        "  answer TITLE IDOK|IDCANCEL|IDYES|IDNO|N [TIMEOUT_MS]\n"
        "  send CLASS|- TITLE|- MSG WPARAM LPARAM\n"
        "  post CLASS|- TITLE|- MSG WPARAM LPARAM\n"
        "  foreground\n"
        "  state HWND|TITLE_PREFIX [COND[,COND...] [TIMEOUT_MS]]\n"
        "        COND is visible=0|1, iconic=0|1, foreground=0|1, enabled=0|1\n"
        "  children HWND|TITLE_PREFIX\n"
        "  msgbox CAPTION TEXT [STYLE]\n"
        "  cursor\n"
        "  watch-cursor FILE MAX_MS\n"
        "  watch-menu FILE MAX_MS\n"
        "  watch-window CLASS FILE MAX_MS\n"
        "  keys\n"
        "  screen\n"
        "  resources EXE\n"
        "  window TITLE [--minimized] [--hidden] [--disabled] [--class NAME]\n"
        "               [--log FILE [--log-placement]] [--size W H] [--full-screen]\n"
        "  send-to HWND MSG WPARAM LPARAM\n"
        "  hung-window TITLE CLASS\n"
        "  caption-icon HWND|TITLE_PREFIX EXE ICON_ID...\n"
        "  client HWND|TITLE_PREFIX\n"
        "  rect HWND|TITLE_PREFIX [CHILD_ID]\n"
        "  owner HWND|TITLE_PREFIX\n"
        "  nc-point HWND|TITLE_PREFIX HITTEST\n"
        "  bitmap EXE ID FILE.ppm\n"
        "  dialog-template EXE ID\n"
        "  dialog CAPTION [TIMEOUT_MS]\n"
        "  click DIALOG ID [WAIT_MS]\n"
        "  set-text DIALOG ID TEXT\n"
        "  select DIALOG ID INDEX\n"
        "  controls DIALOG\n"
        "  items DIALOG ID\n"
        "  dialog-map EXE ID\n"
        "  wide-items DIALOG ID\n"
        "  move HWND|TITLE_PREFIX X Y\n"
        "  reg-dacl SUBKEY read|all\n"
        "  acp\n"
        "  w-find-title PREFIX [TIMEOUT_MS]\n"
        "  w-dialog CAPTION [TIMEOUT_MS]\n"
        "  owned-dialog HWND|TITLE_PREFIX [TIMEOUT_MS]\n"
        "  w-title HWND|CAPTION\n"
        "  w-controls DIALOG\n"
        "  w-items DIALOG ID\n"
        "  w-set-text DIALOG ID TEXT\n"
        "  w-reg SUBKEY NAME\n"
        "  w-window TITLE\n"
        "        the w- commands take wide arguments and print UTF-8\n"
        "        SUBKEY is a key under HKEY_CURRENT_USER\n"
        "  text-fit EXE ID [DIALOG]\n"
        "        DIALOG is a 0x... handle or a dialog's exact caption\n",
        stderr);
    return 2;
}

void printHandle(HWND w) { printf("0x%08lx", (unsigned long)(ULONG_PTR)w); }

struct WindowInfo {
    char className[256];
    char title[512];
};

WindowInfo describe(HWND w) {
    WindowInfo info;
    info.className[0] = info.title[0] = '\0';
    GetClassNameA(w, info.className, sizeof info.className);
    GetWindowTextA(w, info.title, sizeof info.title);
    return info;
}

// Which top-level window a search looks for. Each non-null field must match.
struct Query {
    const char* titlePrefix = nullptr;
    const char* exactTitle = nullptr;
    const char* exactClass = nullptr;
    HWND found = nullptr;
};

bool matches(const Query& q, HWND w) {
    WindowInfo info = describe(w);
    if (q.titlePrefix && strncmp(info.title, q.titlePrefix, strlen(q.titlePrefix)) != 0)
        return false;
    if (q.exactTitle && strcmp(info.title, q.exactTitle) != 0) return false;
    if (q.exactClass && strcmp(info.className, q.exactClass) != 0) return false;
    return true;
}

BOOL CALLBACK findProc(HWND w, LPARAM lp) {
    Query* q = reinterpret_cast<Query*>(lp);
    if (!matches(*q, w)) return TRUE;
    q->found = w;
    return FALSE;
}

// The first matching top-level window in Z-order, or null.
HWND findTop(Query q) {
    EnumWindows(findProc, reinterpret_cast<LPARAM>(&q));
    return q.found;
}

// Polls until `done()` holds or the time runs out; true when it held.
template <typename F>
bool waitUntil(DWORD timeoutMs, F done) {
    DWORD start = GetTickCount();
    for (;;) {
        if (done()) return true;
        if (GetTickCount() - start >= timeoutMs) return false;
        Sleep(kPollMs);
    }
}

// A number in decimal, 0x-hex or octal; false when the text is not one.
bool parseNumber(const char* text, unsigned long& out) {
    char* end = nullptr;
    if (!*text) return false;
    out = strtoul(text, &end, 0);  // "-1" gives 0xffffffff, as wanted for LPARAMs
    return *end == '\0';
}

DWORD timeoutArg(int argc, char** argv, int index) {
    unsigned long ms = kDefaultTimeoutMs;
    if (index < argc && !parseNumber(argv[index], ms)) {
        fprintf(stderr, "probe: bad timeout '%s'\n", argv[index]);
        exit(2);
    }
    return (DWORD)ms;
}

// A window handle written "0x...": true, with the handle (which may name no
// window), when the text is one.
bool handleText(const char* text, HWND& out) {
    unsigned long handle;
    if (strncmp(text, "0x", 2) != 0 || !parseNumber(text, handle)) return false;
    out = (HWND)(ULONG_PTR)handle;
    return true;
}

// A window given as "0x..." handle, or else the first title with the prefix.
HWND targetArg(const char* text) {
    HWND w;
    if (handleText(text, w)) return IsWindow(w) ? w : nullptr;
    Query q;
    q.titlePrefix = text;
    return findTop(q);
}

struct NamedValue {
    const char* name;
    unsigned long value;
};

const NamedValue kMessages[] = {
    {"WM_NULL", WM_NULL},           {"WM_DESTROY", WM_DESTROY},
    {"WM_CLOSE", WM_CLOSE},         {"WM_QUIT", WM_QUIT},
    {"WM_KEYDOWN", WM_KEYDOWN},     {"WM_KEYUP", WM_KEYUP},
    {"WM_CHAR", WM_CHAR},           {"WM_SYSKEYDOWN", WM_SYSKEYDOWN},
    {"WM_SYSKEYUP", WM_SYSKEYUP},   {"WM_COMMAND", WM_COMMAND},
    {"WM_SYSCOMMAND", WM_SYSCOMMAND}, {"WM_TIMER", WM_TIMER},
    {"WM_USER", WM_USER},           {"WM_APP", WM_APP},
};

const NamedValue kButtons[] = {
    {"IDOK", IDOK},       {"IDCANCEL", IDCANCEL}, {"IDABORT", IDABORT},
    {"IDRETRY", IDRETRY}, {"IDIGNORE", IDIGNORE}, {"IDYES", IDYES},
    {"IDNO", IDNO},
};

// A number, or one of `names` optionally followed by "+N" ("WM_USER+2").
template <size_t N>
bool parseNamed(const char* text, const NamedValue (&names)[N], unsigned long& out) {
    if (parseNumber(text, out)) return true;
    for (const NamedValue& n : names) {
        size_t len = strlen(n.name);
        if (strncmp(text, n.name, len) != 0) continue;
        unsigned long offset = 0;
        if (text[len] == '\0' || (text[len] == '+' && parseNumber(text + len + 1, offset))) {
            out = n.value + offset;
            return true;
        }
    }
    return false;
}

int cmdList() {
    struct Lister {
        static BOOL CALLBACK proc(HWND w, LPARAM) {
            WindowInfo info = describe(w);
            printHandle(w);
            printf("\t%s\tvisible=%d\ticonic=%d\t%s\n", info.className,
                   IsWindowVisible(w) ? 1 : 0, IsIconic(w) ? 1 : 0, info.title);
            return TRUE;
        }
    };
    EnumWindows(Lister::proc, 0);
    return 0;
}

int cmdFind(Query q, DWORD timeoutMs) {
    HWND w = nullptr;
    if (!waitUntil(timeoutMs, [&] { return (w = findTop(q)) != nullptr; })) return 1;
    printHandle(w);
    printf("\n");
    return 0;
}

int cmdGone(const char* prefix, DWORD timeoutMs) {
    Query q;
    q.titlePrefix = prefix;
    HWND w = nullptr;
    if (waitUntil(timeoutMs, [&] { return (w = findTop(q)) == nullptr; })) return 0;
    printHandle(w);
    printf("\tstill there\n");
    return 1;
}

BOOL CALLBACK printChildProc(HWND w, LPARAM) {
    WindowInfo info = describe(w);
    printHandle(w);
    printf("\t%d\t%s\tvisible=%d\tenabled=%d\t%s\n", GetDlgCtrlID(w), info.className,
           IsWindowVisible(w) ? 1 : 0, IsWindowEnabled(w) ? 1 : 0, info.title);
    return TRUE;
}

int cmdChildren(const char* target) {
    HWND w = targetArg(target);
    if (!w) return 1;
    EnumChildWindows(w, printChildProc, 0);
    return 0;
}

BOOL CALLBACK printStaticTextProc(HWND w, LPARAM) {
    WindowInfo info = describe(w);
    if (lstrcmpiA(info.className, "Static") == 0 && info.title[0]) printf("%s\n", info.title);
    return TRUE;
}

int cmdAnswer(const char* title, const char* button, DWORD timeoutMs) {
    unsigned long id;
    if (!parseNamed(button, kButtons, id)) return usage();
    Query q;
    q.exactTitle = title;
    HWND box = nullptr;
    if (!waitUntil(timeoutMs, [&] { return (box = findTop(q)) != nullptr; })) return 1;
    EnumChildWindows(box, printStaticTextProc, 0);
    fflush(stdout);
    HWND control = GetDlgItem(box, (int)id);
    if (!PostMessageA(box, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), (LPARAM)control)) return 3;
    // Return only once the box has closed, so the next step sees its outcome.
    return waitUntil(timeoutMs, [&] { return !IsWindow(box); }) ? 0 : 1;
}

// Sends and prints the answer. A hung or modal receiver must not hang the
// test run.
int sendAndPrint(HWND w, unsigned long msg, unsigned long wp, unsigned long lp) {
    DWORD_PTR result = 0;
    if (!SendMessageTimeoutA(w, msg, wp, (LPARAM)lp, SMTO_NORMAL, kDefaultTimeoutMs, &result)) {
        fprintf(stderr, "probe: SendMessage failed or timed out\n");
        return 3;
    }
    printf("%ld\n", (long)result);
    return 0;
}

int cmdMessage(bool send, int argc, char** argv) {
    if (argc != 7) return usage();
    const char* cls = strcmp(argv[2], "-") == 0 ? nullptr : argv[2];
    const char* title = strcmp(argv[3], "-") == 0 ? nullptr : argv[3];
    unsigned long msg, wp, lp;
    if (!parseNamed(argv[4], kMessages, msg) || !parseNumber(argv[5], wp) ||
        !parseNumber(argv[6], lp))
        return usage();
    HWND w = FindWindowA(cls, title);
    if (!w) {
        fprintf(stderr, "probe: no window %s / %s\n", argv[2], argv[3]);
        return 1;
    }
    if (!send) {
        BOOL ok = PostMessageA(w, msg, wp, (LPARAM)lp);
        printf("%d\n", ok ? 1 : 0);
        return ok ? 0 : 3;
    }
    return sendAndPrint(w, msg, wp, lp);
}

int cmdForeground() {
    HWND w = GetForegroundWindow();
    if (!w) {
        printf("none\n");
        return 1;
    }
    WindowInfo info = describe(w);
    printHandle(w);
    printf("\t%s\t%s\n", info.className, info.title);
    return 0;
}

struct State {
    int visible, iconic, foreground, enabled;
};

State stateOf(HWND w) {
    return State{IsWindowVisible(w) ? 1 : 0, IsIconic(w) ? 1 : 0,
                 GetForegroundWindow() == w ? 1 : 0, IsWindowEnabled(w) ? 1 : 0};
}

// One "flag=0|1" of a state condition, as the offset of the flag in State.
struct Condition {
    int State::*flag;
    int want;
};

// Parses "iconic=1,foreground=0"; returns the count, or -1 when malformed.
int parseConditions(const char* text, Condition (&out)[4]) {
    static const struct {
        const char* name;
        int State::*flag;
    } kFlags[] = {{"visible", &State::visible},
                  {"iconic", &State::iconic},
                  {"foreground", &State::foreground},
                  {"enabled", &State::enabled}};
    int count = 0;
    const char* p = text;
    for (;;) {
        const char* eq = strchr(p, '=');
        if (!eq || count == 4 || (eq[1] != '0' && eq[1] != '1')) return -1;
        if (eq[2] != '\0' && eq[2] != ',') return -1;
        int found = -1;
        for (int i = 0; i < 4; ++i)
            if (strlen(kFlags[i].name) == (size_t)(eq - p) &&
                strncmp(p, kFlags[i].name, eq - p) == 0)
                found = i;
        if (found < 0) return -1;
        out[count++] = Condition{kFlags[found].flag, eq[1] - '0'};
        if (eq[2] == '\0') return count;
        p = eq + 3;
    }
}

bool holds(const State& s, const Condition* conditions, int count) {
    for (int i = 0; i < count; ++i)
        if (s.*conditions[i].flag != conditions[i].want) return false;
    return true;
}

int cmdState(int argc, char** argv) {
    if (argc < 3 || argc > 5) return usage();
    Condition conditions[4];
    int count = 0;
    if (argc >= 4 && (count = parseConditions(argv[3], conditions)) < 0) return usage();
    DWORD timeoutMs = timeoutArg(argc, argv, 4);
    HWND w = targetArg(argv[2]);
    if (!w) {
        fprintf(stderr, "probe: no window %s\n", argv[2]);
        return 1;
    }
    bool met = waitUntil(timeoutMs, [&] {
        return IsWindow(w) && holds(stateOf(w), conditions, count);
    });
    if (!IsWindow(w)) {
        printf("destroyed\n");
        return 1;
    }
    State s = stateOf(w);
    printf("visible=%d iconic=%d foreground=%d enabled=%d\n", s.visible, s.iconic, s.foreground,
           s.enabled);
    return met ? 0 : 1;
}

// Shows a message box owned by nobody and prints the button that closed it.
int cmdMsgbox(int argc, char** argv) {
    unsigned long style = MB_OKCANCEL;
    if (argc == 5 && !parseNumber(argv[4], style)) return usage();
    printf("%d\n", MessageBoxA(nullptr, argv[3], argv[2], (UINT)style));
    return 0;
}

int cmdCursor() {
    POINT p;
    if (!GetCursorPos(&p)) return 3;
    printf("%ld %ld\n", p.x, p.y);
    return 0;
}

// The cursor as the program sees it, sampled every few milliseconds until
// FILE.stop appears or MAX_MS have passed: FILE gets "ready" as soon as
// sampling runs, then, at the end, one line "MS X Y" for the first sample
// and for every change (MS since the first sample). A drawing's script
// reads from it whether the position stood still somewhere, independently
// of what ORBITON made of the drawing.
int cmdWatchCursor(const char* path, const char* maxArg) {
    const DWORD maxMs = strtoul(maxArg, nullptr, 10);
    char stopPath[MAX_PATH];
    if (strlen(path) + 6 > sizeof stopPath) return 2;
    strcpy(stopPath, path);
    strcat(stopPath, ".stop");
    struct Change {
        DWORD ms;
        LONG x, y;
    };
    const int kMaxChanges = 20000;
    static Change changes[kMaxChanges];
    int count = 0;
    FILE* out = fopen(path, "wb");
    if (!out) return 3;
    // The first call connects to the display, which takes a good part of a
    // second: done before "ready", so that no motion goes unseen.
    POINT last = {LONG_MIN, LONG_MIN}, first;
    GetCursorPos(&first);
    LARGE_INTEGER frequency, start, now;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);
    fputs("ready\n", out);
    fflush(out);
    for (unsigned n = 0;; ++n) {
        POINT p;
        QueryPerformanceCounter(&now);
        const DWORD ms = (DWORD)((now.QuadPart - start.QuadPart) * 1000 / frequency.QuadPart);
        if (GetCursorPos(&p) && (p.x != last.x || p.y != last.y) && count < kMaxChanges) {
            changes[count++] = {ms, p.x, p.y};
            last = p;
        }
        if (ms >= maxMs || (n % 4 == 0 && GetFileAttributesA(stopPath) != INVALID_FILE_ATTRIBUTES)) break;
        Sleep(5);
    }
    for (int i = 0; i < count; ++i) fprintf(out, "%lu %ld %ld\n", changes[i].ms, changes[i].x, changes[i].y);
    return fclose(out) == 0 ? 0 : 3;
}

// Whether a popup menu window (class "#32768") is visible anywhere now.
bool popupMenuVisible() {
    for (HWND w = nullptr; (w = FindWindowExA(nullptr, w, "#32768", nullptr)) != nullptr;)
        if (IsWindowVisible(w)) return true;
    return false;
}

// Writes FILE: "ready", then a line "MS rbutton=0|1" or "MS menu=0|1" at the
// start and at every change of the right button's state and of whether a
// popup menu is visible, sampled about every millisecond, until MAX_MS or
// until FILE.stop exists. How long a menu stayed up, and when after the
// button's release it came.
int cmdWatchMenu(const char* path, const char* maxArg) {
    const DWORD maxMs = strtoul(maxArg, nullptr, 10);
    char stopPath[MAX_PATH];
    if (strlen(path) + 6 > sizeof stopPath) return 2;
    strcpy(stopPath, path);
    strcat(stopPath, ".stop");
    struct Change {
        DWORD ms;
        bool menu, on;
    };
    const int kMaxChanges = 2000;
    static Change changes[kMaxChanges];
    int count = 0;
    FILE* out = fopen(path, "wb");
    if (!out) return 3;
    GetAsyncKeyState(VK_RBUTTON);  // connects to the display before "ready"
    LARGE_INTEGER frequency, start, now;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);
    fputs("ready\n", out);
    fflush(out);
    int button = -1, menu = -1;
    for (unsigned n = 0;; ++n) {
        QueryPerformanceCounter(&now);
        const DWORD ms = (DWORD)((now.QuadPart - start.QuadPart) * 1000 / frequency.QuadPart);
        const int b = GetAsyncKeyState(VK_RBUTTON) < 0 ? 1 : 0;
        const int m = popupMenuVisible() ? 1 : 0;
        if (b != button && count < kMaxChanges) changes[count++] = {ms, false, b == 1};
        if (m != menu && count < kMaxChanges) changes[count++] = {ms, true, m == 1};
        button = b;
        menu = m;
        if (ms >= maxMs || (n % 16 == 0 && GetFileAttributesA(stopPath) != INVALID_FILE_ATTRIBUTES)) break;
        Sleep(1);
    }
    for (int i = 0; i < count; ++i)
        fprintf(out, "%lu %s=%d\n", changes[i].ms, changes[i].menu ? "menu" : "rbutton", changes[i].on ? 1 : 0);
    return fclose(out) == 0 ? 0 : 3;
}

// The first top-level window of a class and the cursor, sampled as
// watch-cursor samples, every few milliseconds until MAX_MS or FILE.stop:
// "ready", then a line "MS X Y EXISTS VISIBLE FOREGROUND ACTIVE" at the
// first sample and at every change. FOREGROUND: it is the foreground
// window; ACTIVE: it is the active or the focus window of its own thread.
int cmdWatchWindow(const char* className, const char* path, const char* maxArg) {
    const DWORD maxMs = strtoul(maxArg, nullptr, 10);
    char stopPath[MAX_PATH];
    if (strlen(path) + 6 > sizeof stopPath) return 2;
    strcpy(stopPath, path);
    strcat(stopPath, ".stop");
    struct Sample {
        DWORD ms;
        LONG x, y;
        int exists, visible, foreground, active;
    };
    const int kMaxSamples = 20000;
    static Sample samples[kMaxSamples];
    int count = 0;
    FILE* out = fopen(path, "wb");
    if (!out) return 3;
    POINT first;
    GetCursorPos(&first);
    LARGE_INTEGER frequency, start, now;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);
    fputs("ready\n", out);
    fflush(out);
    for (unsigned n = 0;; ++n) {
        QueryPerformanceCounter(&now);
        Sample s{};
        s.ms = (DWORD)((now.QuadPart - start.QuadPart) * 1000 / frequency.QuadPart);
        POINT p{};
        GetCursorPos(&p);
        s.x = p.x;
        s.y = p.y;
        if (HWND w = FindWindowA(className, nullptr)) {
            s.exists = 1;
            s.visible = IsWindowVisible(w) ? 1 : 0;
            s.foreground = GetForegroundWindow() == w ? 1 : 0;
            GUITHREADINFO info{};
            info.cbSize = sizeof info;
            if (GetGUIThreadInfo(GetWindowThreadProcessId(w, nullptr), &info))
                s.active = info.hwndActive == w || info.hwndFocus == w ? 1 : 0;
        }
        const Sample* last = count ? &samples[count - 1] : nullptr;
        if ((!last || last->x != s.x || last->y != s.y || last->exists != s.exists || last->visible != s.visible ||
             last->foreground != s.foreground || last->active != s.active) &&
            count < kMaxSamples)
            samples[count++] = s;
        if (s.ms >= maxMs || (n % 4 == 0 && GetFileAttributesA(stopPath) != INVALID_FILE_ATTRIBUTES)) break;
        Sleep(5);
    }
    for (int i = 0; i < count; ++i)
        fprintf(out, "%lu %ld %ld %d %d %d %d\n", samples[i].ms, samples[i].x, samples[i].y, samples[i].exists,
                samples[i].visible, samples[i].foreground, samples[i].active);
    return fclose(out) == 0 ? 0 : 3;
}


// What the program sees of the mouse buttons and CapsLock right now.
int cmdKeys() {
    printf("lbutton=%d rbutton=%d capslock=%d\n", GetAsyncKeyState(VK_LBUTTON) < 0 ? 1 : 0,
           GetAsyncKeyState(VK_RBUTTON) < 0 ? 1 : 0, GetKeyState(VK_CAPITAL) & 1);
    return 0;
}

int cmdScreen() {
    printf("%d %d\n", GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
    return 0;
}

// --- window: a target window that records what it is sent ---------------

FILE* gLog = nullptr;
bool gLogPlacement = false;

const char* logName(UINT msg) {
    switch (msg) {
    case WM_KEYDOWN: return "WM_KEYDOWN";
    case WM_KEYUP: return "WM_KEYUP";
    case WM_SYSKEYDOWN: return "WM_SYSKEYDOWN";
    case WM_SYSKEYUP: return "WM_SYSKEYUP";
    case WM_CHAR: return "WM_CHAR";
    case WM_COMMAND: return "WM_COMMAND";
    case WM_SYSCOMMAND: return "WM_SYSCOMMAND";
    case WM_CLOSE: return "WM_CLOSE";
    case WM_DESTROY: return "WM_DESTROY";
    default: return nullptr;
    }
}

// --log-placement adds to the log the window being shown or hidden
// (WM_SHOWWINDOW, logged like the messages above) and every change of its
// place in the Z-order, as "WM_WINDOWPOSCHANGED bottom=0|1": 1 when no
// top-level window, hidden ones included, is left below it.
void logPlacement(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_SHOWWINDOW) {
        fprintf(gLog, "WM_SHOWWINDOW wParam=0x%08lx lParam=0x%08lx\n", (unsigned long)wp,
                (unsigned long)lp);
    } else if (msg == WM_WINDOWPOSCHANGED &&
               !(reinterpret_cast<const WINDOWPOS*>(lp)->flags & SWP_NOZORDER)) {
        fprintf(gLog, "WM_WINDOWPOSCHANGED bottom=%d\n", GetWindow(w, GW_HWNDNEXT) ? 0 : 1);
    } else {
        return;
    }
    fflush(gLog);
}

LRESULT CALLBACK targetProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
    const char* name = logName(msg);
    if (name && gLog) {
        fprintf(gLog, "%s wParam=0x%08lx lParam=0x%08lx\n", name, (unsigned long)wp,
                (unsigned long)lp);
        fflush(gLog);
    }
    if (gLogPlacement && gLog) logPlacement(w, msg, wp, lp);
    switch (msg) {
    case WM_CLOSE:
        DestroyWindow(w);
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProcA(w, msg, wp, lp);
    }
}

int cmdWindow(int argc, char** argv) {
    if (argc < 3) return usage();
    const char* title = argv[2];
    const char* className = "OrbitonProbeWindow";
    const char* logPath = nullptr;
    bool minimized = false, hidden = false, disabled = false, fullScreen = false;
    int width = 320, height = 200;
    for (int i = 3; i < argc; ++i) {
        if (strcmp(argv[i], "--minimized") == 0) minimized = true;
        else if (strcmp(argv[i], "--hidden") == 0) hidden = true;
        else if (strcmp(argv[i], "--disabled") == 0) disabled = true;
        else if (strcmp(argv[i], "--class") == 0 && i + 1 < argc) className = argv[++i];
        else if (strcmp(argv[i], "--log") == 0 && i + 1 < argc) logPath = argv[++i];
        else if (strcmp(argv[i], "--log-placement") == 0) gLogPlacement = true;
        else if (strcmp(argv[i], "--full-screen") == 0) fullScreen = true;
        else if (strcmp(argv[i], "--size") == 0 && i + 2 < argc) {
            width = atoi(argv[++i]);
            height = atoi(argv[++i]);
            if (width <= 0 || height <= 0) return usage();
        } else return usage();
    }
    if (logPath && !(gLog = fopen(logPath, "ab"))) {
        fprintf(stderr, "probe: cannot open log %s\n", logPath);
        return 3;
    }
    HINSTANCE instance = GetModuleHandleA(nullptr);
    WNDCLASSA wc = {};
    wc.lpfnWndProc = targetProc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorA(nullptr, (LPCSTR)IDC_ARROW);
    wc.hbrBackground = (HBRUSH)(COLOR_WINDOW + 1);
    wc.lpszClassName = className;
    if (!RegisterClassA(&wc)) return 3;
    // --full-screen: a borderless pop-up over the whole primary screen, as a
    // game or a presentation makes, brought to the front.
    HWND w = fullScreen ? CreateWindowExA(0, className, title, WS_POPUP, 0, 0, GetSystemMetrics(SM_CXSCREEN),
                                          GetSystemMetrics(SM_CYSCREEN), nullptr, nullptr, instance, nullptr)
                        : CreateWindowExA(0, className, title, WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                                          CW_USEDEFAULT, width, height, nullptr, nullptr, instance, nullptr);
    if (!w) return 3;
    if (disabled) EnableWindow(w, FALSE);
    if (!hidden) ShowWindow(w, minimized ? SW_SHOWMINIMIZED : SW_SHOWNORMAL);
    if (fullScreen) SetForegroundWindow(w);
    printHandle(w);
    printf("\n");
    fflush(stdout);
    MSG m;
    while (GetMessageA(&m, nullptr, 0, 0) > 0) {
        TranslateMessage(&m);
        DispatchMessageA(&m);
    }
    if (gLog) fclose(gLog);
    return 0;
}

// resources EXE: what another program's resources give through the ANSI
// calls: every string 0..65535 that exists as "ID<TAB>text", then the
// bitmaps and icons the panel loads, with their sizes and depth.
int cmdResources(const char* exe) {
    HMODULE m = LoadLibraryExA(exe, nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (!m) return 3;
    char text[256];
    for (UINT id = 0; id < 65536; ++id) {
        const int n = LoadStringA(m, id, text, sizeof text);
        if (n > 0) printf("string %u\t%s\n", id, text);
    }
    // Which string blocks exist in Japanese (language 1041): a block holds ids 16 (n - 1) .. 16 n - 1.
    int japaneseBlocks = 0;
    for (UINT block = 1; block <= 4096; ++block)
        if (FindResourceExA(m, (LPCSTR)RT_STRING, MAKEINTRESOURCEA(block), MAKELANGID(LANG_JAPANESE, SUBLANG_DEFAULT)))
            ++japaneseBlocks;
    int allBlocks = 0;
    for (UINT block = 1; block <= 4096; ++block)
        if (FindResourceA(m, MAKEINTRESOURCEA(block), (LPCSTR)RT_STRING)) ++allBlocks;
    printf("string-blocks %d japanese %d\n", allBlocks, japaneseBlocks);
    for (int id : {105, 106, 107, 108}) {
        HBITMAP b = (HBITMAP)LoadImageA(m, MAKEINTRESOURCEA(id), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION);
        BITMAP info = {};
        if (b && GetObjectA(b, sizeof info, &info)) printf("bitmap %d %ldx%ld %u\n", id, info.bmWidth, info.bmHeight, info.bmBitsPixel);
        else printf("bitmap %d missing\n", id);
    }
    for (int id : {101, 110}) {
        HICON icon = LoadIconA(m, MAKEINTRESOURCEA(id));
        ICONINFO ii = {};
        BITMAP info = {};
        if (icon && GetIconInfo(icon, &ii) && GetObjectA(ii.hbmColor ? ii.hbmColor : ii.hbmMask, sizeof info, &info))
            printf("icon %d %ldx%ld\n", id, info.bmWidth, info.bmHeight);
        else printf("icon %d missing\n", id);
    }
    return 0;
}

// send-to HWND MSG WPARAM LPARAM: like send, to one window named by its
// handle (of several with the same class and title).
int cmdSendTo(int argc, char** argv) {
    if (argc != 6) return usage();
    unsigned long msg, wp, lp;
    HWND w;
    if (!handleText(argv[2], w) || !parseNamed(argv[3], kMessages, msg) || !parseNumber(argv[4], wp) ||
        !parseNumber(argv[5], lp))
        return usage();
    if (!IsWindow(w)) {
        fprintf(stderr, "probe: no window %s\n", argv[2]);
        return 1;
    }
    return sendAndPrint(w, msg, wp, lp);
}

// hung-window TITLE CLASS: a hidden top-level window whose thread never
// takes a message again, as a hung program's; prints its handle and sleeps
// until the process is ended.
int cmdHungWindow(const char* title, const char* className) {
    HINSTANCE instance = GetModuleHandleA(nullptr);
    WNDCLASSA wc = {};
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = instance;
    wc.lpszClassName = className;
    if (!RegisterClassA(&wc)) return 3;
    HWND w = CreateWindowExA(0, className, title, WS_OVERLAPPED, 0, 0, 100, 100, nullptr, nullptr, instance, nullptr);
    if (!w) return 3;
    printHandle(w);
    printf("\n");
    fflush(stdout);
    Sleep(INFINITE);
    return 0;
}

// A 32-bit top-down picture in memory, with a device context drawing into it.
struct Picture {
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ previous = nullptr;
    DWORD* bits = nullptr;
    int width = 0, height = 0;

    Picture(int w, int h) : width(w), height(h) {
        BITMAPINFO info = {};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = w;
        info.bmiHeader.biHeight = -h;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        void* p = nullptr;
        dc = CreateCompatibleDC(nullptr);
        bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &p, nullptr, 0);
        bits = static_cast<DWORD*>(p);
        if (bitmap) previous = SelectObject(dc, bitmap);
    }
    ~Picture() {
        if (previous) SelectObject(dc, previous);
        if (bitmap) DeleteObject(bitmap);
        if (dc) DeleteDC(dc);
    }
    bool ok() const { return bits != nullptr; }
    DWORD at(int x, int y) const { return bits[y * width + x] & 0xFFFFFF; }
    void fill(DWORD colour) {
        for (int i = 0; i < width * height; ++i) bits[i] = colour;
    }
};

// How well one icon's small picture matches the caption: its fewest
// differing opaque pixels over every place in the strip.
struct IconMatch {
    int mismatches = -1;
    int opaque = 0;
    int x = 0, y = 0;
};

IconMatch matchIcon(const Picture& strip, HICON icon, int cx, int cy) {
    IconMatch best;
    Picture onBlack(cx, cy), onWhite(cx, cy);
    if (!onBlack.ok() || !onWhite.ok()) return best;
    onBlack.fill(0x000000);
    onWhite.fill(0xFFFFFF);
    DrawIconEx(onBlack.dc, 0, 0, icon, cx, cy, 0, nullptr, DI_NORMAL);
    DrawIconEx(onWhite.dc, 0, 0, icon, cx, cy, 0, nullptr, DI_NORMAL);
    GdiFlush();
    // Opaque where the background does not show through.
    for (int y = 0; y < cy; ++y)
        for (int x = 0; x < cx; ++x)
            if (onBlack.at(x, y) == onWhite.at(x, y)) ++best.opaque;
    for (int oy = 0; oy + cy <= strip.height; ++oy)
        for (int ox = 0; ox + cx <= strip.width; ++ox) {
            int differing = 0;
            for (int y = 0; y < cy; ++y)
                for (int x = 0; x < cx; ++x)
                    if (onBlack.at(x, y) == onWhite.at(x, y) && onBlack.at(x, y) != strip.at(ox + x, oy + y))
                        ++differing;
            if (best.mismatches < 0 || differing < best.mismatches) {
                best.mismatches = differing;
                best.x = ox;
                best.y = oy;
            }
        }
    return best;
}

// caption-icon: which of EXE's icons the window's caption shows. The
// caption is repainted first (a changed class icon shows only from the next
// frame paint on), then the left of the caption bar is read from the screen
// and each icon, drawn at the small icon size, is looked for in it. Prints
// one line per icon and "caption-icon ID" for the one found exactly;
// exit 1 when none is.
int cmdCaptionIcon(int argc, char** argv) {
    HWND w = targetArg(argv[2]);
    if (!w) return 1;
    HMODULE m = LoadLibraryExA(argv[3], nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (!m) return 3;
    RECT r;
    POINT origin = {0, 0};
    if (!GetWindowRect(w, &r) || !ClientToScreen(w, &origin)) return 3;
    // Only the frame over the caption: the client area is left alone.
    RECT caption = {r.left - origin.x, r.top - origin.y, 0, 0};
    caption.right = caption.left + (r.right - r.left);
    if (!RedrawWindow(w, &caption, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW)) return 3;
    DWORD_PTR ignored;
    SendMessageTimeoutA(w, WM_NULL, 0, 0, SMTO_NORMAL, kDefaultTimeoutMs, &ignored);
    Sleep(200);
    const int cx = GetSystemMetrics(SM_CXSMICON), cy = GetSystemMetrics(SM_CYSMICON);
    // The icon sits at the left of the caption bar.
    Picture strip(3 * cx, origin.y - r.top);
    if (!strip.ok() || strip.height < cy) return 3;
    HDC screen = GetDC(nullptr);
    BitBlt(strip.dc, 0, 0, strip.width, strip.height, screen, r.left, r.top, SRCCOPY);
    ReleaseDC(nullptr, screen);
    GdiFlush();
    int found = -1, exact = 0;
    for (int i = 4; i < argc; ++i) {
        unsigned long id;
        if (!parseNumber(argv[i], id)) return usage();
        HICON icon = (HICON)LoadImageA(m, MAKEINTRESOURCEA(id), IMAGE_ICON, cx, cy, 0);
        if (!icon) {
            printf("icon %lu missing\n", id);
            continue;
        }
        IconMatch match = matchIcon(strip, icon, cx, cy);
        DestroyIcon(icon);
        printf("icon %lu differs in %d of %d pixels at %d,%d\n", id, match.mismatches, match.opaque, match.x, match.y);
        if (match.mismatches == 0 && match.opaque > 0) {
            found = (int)id;
            ++exact;
        }
    }
    if (exact != 1) {
        printf("caption-icon none\n");
        return 1;
    }
    printf("caption-icon %d\n", found);
    return 0;
}

// client TARGET: the client area's origin on the screen and its size, "X Y W H".
int cmdClient(const char* target) {
    HWND w = targetArg(target);
    RECT r;
    POINT origin = {0, 0};
    if (!w || !GetClientRect(w, &r) || !ClientToScreen(w, &origin)) return 1;
    printf("%ld %ld %ld %ld\n", origin.x, origin.y, r.right - r.left, r.bottom - r.top);
    return 0;
}

// rect TARGET [CHILD_ID]: the screen rectangle of a window or of one of its
// children, "LEFT TOP RIGHT BOTTOM".
int cmdRect(int argc, char** argv) {
    HWND w = targetArg(argv[2]);
    unsigned long id = 0;
    if (argc == 4 && !parseNumber(argv[3], id)) return usage();
    if (w && argc == 4) w = GetDlgItem(w, (int)id);
    RECT r;
    if (!w || !GetWindowRect(w, &r)) return 1;
    printf("%ld %ld %ld %ld\n", r.left, r.top, r.right, r.bottom);
    return 0;
}

// owner TARGET: the window's owner, or "none".
int cmdOwner(const char* target) {
    HWND w = targetArg(target);
    if (!w) return 1;
    HWND owner = GetWindow(w, GW_OWNER);
    if (!owner) {
        printf("none\n");
        return 0;
    }
    printHandle(owner);
    printf("\n");
    return 0;
}

// nc-point TARGET HITTEST: a screen point at the middle of the part of the
// window where WM_NCHITTEST answers HITTEST (20: the close box), "X Y".
int cmdNcPoint(const char* target, const char* code) {
    HWND w = targetArg(target);
    unsigned long want;
    if (!parseNumber(code, want)) return usage();
    RECT r;
    if (!w || !GetWindowRect(w, &r)) return 1;
    long sumX = 0, sumY = 0, count = 0;
    for (long y = r.top; y < r.bottom; ++y)
        for (long x = r.left; x < r.right; ++x) {
            DWORD_PTR hit = 0;
            if (!SendMessageTimeoutA(w, WM_NCHITTEST, 0, MAKELPARAM(x, y), SMTO_NORMAL, 1000, &hit)) return 3;
            if (hit != want) continue;
            sumX += x;
            sumY += y;
            ++count;
        }
    if (count == 0) return 1;
    printf("%ld %ld\n", sumX / count, sumY / count);
    return 0;
}

// bitmap EXE ID FILE: a bitmap of another program's resources as a binary
// PPM (P6) with its pixels in RGB, rows from the top.
int cmdBitmap(const char* exe, const char* idText, const char* path) {
    unsigned long id;
    if (!parseNumber(idText, id)) return usage();
    HMODULE m = LoadLibraryExA(exe, nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (!m) return 3;
    HBITMAP b = (HBITMAP)LoadImageA(m, MAKEINTRESOURCEA(id), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION);
    BITMAP info = {};
    if (!b || !GetObjectA(b, sizeof info, &info)) return 1;
    const long width = info.bmWidth, height = info.bmHeight;
    BITMAPINFO want = {};
    want.bmiHeader.biSize = sizeof want.bmiHeader;
    want.bmiHeader.biWidth = width;
    want.bmiHeader.biHeight = -height;  // top-down
    want.bmiHeader.biPlanes = 1;
    want.bmiHeader.biBitCount = 32;
    want.bmiHeader.biCompression = BI_RGB;
    DWORD* pixels = (DWORD*)malloc((size_t)width * height * 4);
    HDC screen = GetDC(nullptr);
    const int rows = pixels ? GetDIBits(screen, b, 0, (UINT)height, pixels, &want, DIB_RGB_COLORS) : 0;
    ReleaseDC(nullptr, screen);
    FILE* out = rows == height ? fopen(path, "wb") : nullptr;
    if (!out) {
        free(pixels);
        return 3;
    }
    fprintf(out, "P6\n%ld %ld\n255\n", width, height);
    for (long i = 0; i < width * height; ++i) {
        const DWORD p = pixels[i];  // 0x00RRGGBB
        const unsigned char rgb[3] = {(unsigned char)(p >> 16), (unsigned char)(p >> 8), (unsigned char)p};
        fwrite(rgb, 1, 3, out);
    }
    fclose(out);
    free(pixels);
    printf("%ldx%ld\n", width, height);
    return 0;
}

// The texts of a dialog template: a name or an ordinal ("#N"), or nothing.
const WORD* templateText(const WORD* p, char* out, size_t capacity) {
    out[0] = '\0';
    if (*p == 0x0000) return p + 1;
    if (*p == 0xFFFF) {
        snprintf(out, capacity, "#%u", (unsigned)p[1]);
        return p + 2;
    }
    const WORD* end = p;
    while (*end) ++end;
    const int n = WideCharToMultiByte(CP_ACP, 0, (LPCWSTR)p, (int)(end - p), out, (int)capacity - 1, nullptr, nullptr);
    out[n > 0 ? n : 0] = '\0';
    return end + 1;
}

const char* controlClass(const char* name) {
    static const char* const kNames[] = {"Button", "Edit", "Static", "ListBox", "ScrollBar", "ComboBox"};
    if (name[0] != '#') return name;
    const int ordinal = atoi(name + 1);
    return ordinal >= 0x80 && ordinal <= 0x85 ? kNames[ordinal - 0x80] : name;
}

// A dialog template as stored (DLGTEMPLATE, not the extended form).
struct TemplateItem {
    DWORD style, exStyle;
    short x, y, cx, cy, id;
    char cls[256], text[256];
};
struct DialogTemplate {
    DWORD style, exStyle;
    short x, y, cx, cy;
    char menu[256], cls[256], caption[256], font[256];
    unsigned points;
    int items;
    TemplateItem item[64];
};

// The dialog resource ID of the executable EXE, loaded as data; the raw
// words are left in `raw` for a caller that creates the dialog itself.
// 0 when read, else the probe's exit code.
int readTemplate(const char* exe, const char* idText, DialogTemplate& t, const WORD** raw = nullptr) {
    unsigned long id;
    if (!parseNumber(idText, id)) return usage();
    HMODULE m = LoadLibraryExA(exe, nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (!m) return 3;
    HRSRC found = FindResourceA(m, MAKEINTRESOURCEA(id), (LPCSTR)RT_DIALOG);
    HGLOBAL loaded = found ? LoadResource(m, found) : nullptr;
    const WORD* p = loaded ? (const WORD*)LockResource(loaded) : nullptr;
    if (!p) return 1;
    if (p[0] == 1 && p[1] == 0xFFFF) {
        printf("extended\n");  // DIALOGEX: not what this reads
        return 3;
    }
    if (raw) *raw = p;
    memcpy(&t.style, p, 4);
    memcpy(&t.exStyle, p + 2, 4);
    t.items = p[4];
    if (t.items > 64) return 3;
    t.x = (short)p[5], t.y = (short)p[6], t.cx = (short)p[7], t.cy = (short)p[8];
    p += 9;
    p = templateText(p, t.menu, sizeof t.menu);
    p = templateText(p, t.cls, sizeof t.cls);
    p = templateText(p, t.caption, sizeof t.caption);
    t.points = 0;
    t.font[0] = '\0';
    if (t.style & DS_SETFONT) {
        t.points = *p++;
        p = templateText(p, t.font, sizeof t.font);
    }
    for (int i = 0; i < t.items; ++i) {
        TemplateItem& it = t.item[i];
        p = (const WORD*)(((ULONG_PTR)p + 3) & ~(ULONG_PTR)3);  // items are DWORD-aligned
        memcpy(&it.style, p, 4);
        memcpy(&it.exStyle, p + 2, 4);
        it.x = (short)p[4], it.y = (short)p[5], it.cx = (short)p[6], it.cy = (short)p[7];
        it.id = (short)p[8];
        p += 9;
        p = templateText(p, it.cls, sizeof it.cls);
        p = templateText(p, it.text, sizeof it.text);
        const WORD extra = *p++;
        p = (const WORD*)((const BYTE*)p + extra);
    }
    return 0;
}

// dialog-template EXE ID: a dialog resource of another program as it is
// stored, one line for the dialog and one per control in tab order, fields
// separated by tabs:
//   dialog STYLE EXSTYLE X,Y CXxCY MENU CLASS CAPTION POINTS FONT
//   item ID CLASS STYLE EXSTYLE X,Y CXxCY TEXT
int cmdDialogTemplate(const char* exe, const char* idText) {
    static DialogTemplate t;
    if (int rc = readTemplate(exe, idText, t)) return rc;
    printf("dialog\t0x%08lx\t0x%08lx\t%d,%d\t%dx%d\t%s\t%s\t%s\t%u\t%s\n", (unsigned long)t.style,
           (unsigned long)t.exStyle, t.x, t.y, t.cx, t.cy, t.menu, t.cls, t.caption, t.points, t.font);
    for (int i = 0; i < t.items; ++i) {
        const TemplateItem& it = t.item[i];
        printf("item\t%d\t%s\t0x%08lx\t0x%08lx\t%d,%d\t%dx%d\t%s\n", it.id, controlClass(it.cls),
               (unsigned long)it.style, (unsigned long)it.exStyle, it.x, it.y, it.cx, it.cy, it.text);
    }
    return 0;
}

// --- dialogs of the running program -------------------------------------

const char kDialogClass[] = "#32770";

// A dialog given as "0x..." handle, or else the first dialog whose caption
// is exactly the text (the setup dialog "ORBITON" is not the panel).
HWND dialogArg(const char* text) {
    HWND w;
    if (handleText(text, w)) return IsWindow(w) ? w : nullptr;
    Query q;
    q.exactTitle = text;
    q.exactClass = kDialogClass;
    return findTop(q);
}

// The control ID of dialog DIALOG, or null with a message.
HWND controlArg(const char* dialogText, const char* idText, HWND* dialogOut = nullptr) {
    unsigned long id;
    HWND dialog = dialogArg(dialogText);
    if (!dialog) {
        fprintf(stderr, "probe: no dialog %s\n", dialogText);
        return nullptr;
    }
    if (dialogOut) *dialogOut = dialog;
    HWND control = parseNumber(idText, id) ? GetDlgItem(dialog, (int)id) : nullptr;
    if (!control) fprintf(stderr, "probe: no control %s in %s\n", idText, dialogText);
    return control;
}

// A message to a control of another process that must be answered in time.
bool sendTimed(HWND w, UINT msg, WPARAM wp, LPARAM lp, DWORD_PTR* result = nullptr, DWORD ms = kDefaultTimeoutMs) {
    DWORD_PTR r = 0;
    const bool ok = SendMessageTimeoutA(w, msg, wp, lp, SMTO_NORMAL, ms, &r) != 0;
    if (result) *result = r;
    return ok;
}

// dialog CAPTION [TIMEOUT_MS]: waits for a dialog with exactly this caption
// and prints its handle.
int cmdDialog(const char* caption, DWORD timeoutMs) {
    Query q;
    q.exactTitle = caption;
    q.exactClass = kDialogClass;
    return cmdFind(q, timeoutMs);
}

// click DIALOG ID [WAIT_MS]: BM_CLICK, as a mouse click on the button.
// Prints "done" when the dialog has handled the click, or "pending" when it
// still handles it after WAIT_MS (default 1000): a click that opens a
// modal dialog returns only when that one closes.
int cmdClick(int argc, char** argv) {
    HWND button = controlArg(argv[2], argv[3]);
    if (!button) return 1;
    const DWORD waitMs = argc == 5 ? timeoutArg(argc, argv, 4) : 1000;
    if (sendTimed(button, BM_CLICK, 0, 0, nullptr, waitMs)) {
        printf("done\n");
        return 0;
    }
    if (GetLastError() != ERROR_TIMEOUT && IsWindow(button)) return 3;
    printf("pending\n");
    return 0;
}

// set-text DIALOG ID TEXT: WM_SETTEXT, as if the user had typed the text.
int cmdSetText(const char* dialog, const char* id, const char* text) {
    HWND control = controlArg(dialog, id);
    if (!control) return 1;
    DWORD_PTR ok = 0;
    if (!sendTimed(control, WM_SETTEXT, 0, (LPARAM)text, &ok) || !ok) return 3;
    return 0;
}

// select DIALOG ID INDEX: what a user's click on a list item does, the
// selection moved and LBN_SELCHANGE sent to the dialog. INDEX -1 clears it
// (and sends nothing: a click never clears a list).
int cmdSelect(const char* dialogText, const char* idText, const char* indexText) {
    HWND dialog = nullptr;
    HWND list = controlArg(dialogText, idText, &dialog);
    char* end = nullptr;
    const long index = strtol(indexText, &end, 10);
    if (*end || !*indexText) return usage();
    if (!list) return 1;
    DWORD_PTR r = 0;
    if (!sendTimed(list, LB_SETCURSEL, (WPARAM)index, 0, &r)) return 3;
    if ((long)r != index) {
        fprintf(stderr, "probe: the list has no item %ld\n", index);
        return 1;
    }
    if (index < 0) return 0;
    const WPARAM command = MAKEWPARAM(GetDlgCtrlID(list), LBN_SELCHANGE);
    return sendTimed(dialog, WM_COMMAND, command, (LPARAM)list) ? 0 : 3;
}

// A control's text through WM_GETTEXT, which (unlike GetWindowText) also
// reaches an edit control of another process.
void controlText(HWND control, char* out, int capacity) {
    out[0] = '\0';
    DWORD_PTR n = 0;
    if (!sendTimed(control, WM_GETTEXT, (WPARAM)capacity, (LPARAM)out, &n)) n = 0;
    out[n < (DWORD_PTR)capacity ? n : capacity - 1] = '\0';
}

// controls DIALOG: the dialog's client size, then each control in tab
// order, tab-separated:
//   client WIDTHxHEIGHT
//   control ID CLASS LEFT,TOP,RIGHT,BOTTOM visible=0|1 check=0|1|2|- TEXT
// with the rectangle in the dialog's client coordinates and the check
// state for buttons only.
int cmdControls(const char* target) {
    HWND dialog = dialogArg(target);
    RECT client;
    if (!dialog || !GetClientRect(dialog, &client)) return 1;
    printf("client\t%ldx%ld\n", client.right, client.bottom);
    for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        WindowInfo info = describe(c);
        RECT r;
        GetWindowRect(c, &r);
        MapWindowPoints(nullptr, dialog, (POINT*)&r, 2);
        char check[8] = "-";
        DWORD_PTR state = 0;
        if (lstrcmpiA(info.className, "Button") == 0 && sendTimed(c, BM_GETCHECK, 0, 0, &state))
            snprintf(check, sizeof check, "%u", (unsigned)state);
        char text[512];
        controlText(c, text, sizeof text);
        printf("control\t%d\t%s\t%ld,%ld,%ld,%ld\tvisible=%d\tcheck=%s\t%s\n", (int)(short)GetDlgCtrlID(c),
               info.className, r.left, r.top, r.right, r.bottom, IsWindowVisible(c) ? 1 : 0, check, text);
    }
    return 0;
}

int cmdWideItems(const char* dialog, const char* id);

// items DIALOG ID: a list box's or combo box's items, "selection N" first
// (-1 for none), then one line per item. Read with the wide messages: Wine
// answers an ANSI LB_GETTEXT from another process with the list's wide
// text, cut, also for the program's own ANSI dialogs.
int cmdItems(const char* dialog, const char* id) { return cmdWideItems(dialog, id); }

INT_PTR CALLBACK inertDialogProc(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

// dialog-map EXE ID: the dialog resource created here, hidden, and each
// control's template position and size converted by that dialog's
// MapDialogRect:
// the same units the program's own dialog of this template has, as they
// follow from the template's font alone. Same lines as `controls`, with
// the template's texts and no state:
//   client WIDTHxHEIGHT
//   control ID CLASS LEFT,TOP,RIGHT,BOTTOM TEXT
int cmdDialogMap(const char* exe, const char* idText) {
    static DialogTemplate t;
    const WORD* raw = nullptr;
    if (int rc = readTemplate(exe, idText, t, &raw)) return rc;
    HWND dialog = CreateDialogIndirectParamA(GetModuleHandleA(nullptr), (LPCDLGTEMPLATEA)raw, nullptr,
                                             inertDialogProc, 0);
    if (!dialog) return 3;
    RECT size = {0, 0, t.cx, t.cy};
    MapDialogRect(dialog, &size);
    printf("client\t%ldx%ld\n", size.right, size.bottom);
    for (int i = 0; i < t.items; ++i) {
        const TemplateItem& it = t.item[i];
        // A control is created at its converted position with its
        // converted size; converting the right edge instead can round
        // differently by a pixel.
        RECT r = {it.x, it.y, it.cx, it.cy};
        MapDialogRect(dialog, &r);
        printf("control\t%d\t%s\t%ld,%ld,%ld,%ld\t%s\n", it.id, controlClass(it.cls), r.left, r.top,
               r.left + r.right, r.top + r.bottom, it.text);
    }
    DestroyWindow(dialog);
    return 0;
}

// move TARGET X Y: moves a top-level window's top-left corner to X, Y on
// the screen, keeping its size and Z-order.
int cmdMove(const char* target, const char* xText, const char* yText) {
    HWND w = targetArg(target);
    char* endX = nullptr;
    char* endY = nullptr;
    const long x = strtol(xText, &endX, 10), y = strtol(yText, &endY, 10);
    if (*endX || *endY || !*xText || !*yText) return usage();
    if (!w) return 1;
    return SetWindowPos(w, nullptr, (int)x, (int)y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE) ? 0 : 3;
}

// Every item of a list or combo box, read with the wide messages (which
// also reach the controls of another process) and handed to print, after a
// line with the selection. 3 when a message or print fails.
int printWideItems(HWND list, bool (*print)(const wchar_t* item)) {
    char cls[64] = "";
    GetClassNameA(list, cls, sizeof cls);
    const bool combo = lstrcmpiA(cls, "ComboBox") == 0;
    const UINT getCount = combo ? CB_GETCOUNT : LB_GETCOUNT, getSel = combo ? CB_GETCURSEL : LB_GETCURSEL;
    const UINT getLen = combo ? CB_GETLBTEXTLEN : LB_GETTEXTLEN, getText = combo ? CB_GETLBTEXT : LB_GETTEXT;
    const auto sendWide = [list](UINT msg, WPARAM wp, LPARAM lp, DWORD_PTR* r) {
        return SendMessageTimeoutW(list, msg, wp, lp, SMTO_NORMAL, kDefaultTimeoutMs, r) != 0;
    };
    DWORD_PTR count = 0, selection = 0;
    if (!sendWide(getCount, 0, 0, &count) || !sendWide(getSel, 0, 0, &selection)) return 3;
    printf("selection\t%ld\n", (long)(LRESULT)selection);
    for (DWORD_PTR i = 0; i < count; ++i) {
        DWORD_PTR len = 0;
        wchar_t text[512] = L"";
        if (!sendWide(getLen, i, 0, &len) || (LRESULT)len < 0 || len >= 512) return 3;
        if (!sendWide(getText, i, (LPARAM)text, &len)) return 3;
        text[(LRESULT)len < 0 ? 0 : len] = L'\0';
        if (!print(text)) return 3;
    }
    return 0;
}

// wide-items DIALOG ID: `items` of a list or combo box that keeps its items
// as wide texts (the system's own dialogs, such as the file chooser, whose
// ANSI answers across processes come back cut), read with the wide
// messages and printed in the ANSI code page.
int cmdWideItems(const char* dialog, const char* id) {
    HWND list = controlArg(dialog, id);
    if (!list) return 1;
    return printWideItems(list, [](const wchar_t* text) {
        char ansi[1024];
        if (!WideCharToMultiByte(CP_ACP, 0, text, -1, ansi, sizeof ansi, nullptr, nullptr)) return false;
        printf("%s\n", ansi);
        return true;
    });
}

// reg-dacl SUBKEY read|all: replaces the DACL of HKEY_CURRENT_USER\SUBKEY
// with one entry that grants everyone KEY_READ (read) or KEY_ALL_ACCESS
// (all). The key's own DACL only: its subkeys keep theirs. Wine keeps a
// key's security in the running wineserver alone, so it lasts until the
// server of the prefix ends.
int cmdRegDacl(const char* subKey, const char* level) {
    DWORD granted;
    if (strcmp(level, "read") == 0) granted = KEY_READ;
    else if (strcmp(level, "all") == 0) granted = KEY_ALL_ACCESS;
    else return usage();
    SID_IDENTIFIER_AUTHORITY world = SECURITY_WORLD_SID_AUTHORITY;
    PSID everyone = nullptr;
    if (!AllocateAndInitializeSid(&world, 1, SECURITY_WORLD_RID, 0, 0, 0, 0, 0, 0, 0, &everyone)) return 3;
    DWORD aclBytes[64];  // DWORDs: an ACL must be aligned so
    PACL acl = reinterpret_cast<PACL>(aclBytes);
    SECURITY_DESCRIPTOR sd;
    HKEY key = nullptr;
    LONG rc = ERROR_INVALID_PARAMETER;
    if (InitializeAcl(acl, sizeof aclBytes, ACL_REVISION) && AddAccessAllowedAce(acl, ACL_REVISION, granted, everyone) &&
        InitializeSecurityDescriptor(&sd, SECURITY_DESCRIPTOR_REVISION) && SetSecurityDescriptorDacl(&sd, TRUE, acl, FALSE)) {
        rc = RegOpenKeyExA(HKEY_CURRENT_USER, subKey, 0, WRITE_DAC, &key);
        if (rc == ERROR_SUCCESS) {
            rc = RegSetKeySecurity(key, DACL_SECURITY_INFORMATION, &sd);
            RegCloseKey(key);
        }
    }
    FreeSid(everyone);
    if (rc == ERROR_FILE_NOT_FOUND) return 1;
    if (rc != ERROR_SUCCESS) fprintf(stderr, "reg-dacl: error %ld\n", (long)rc);
    return rc == ERROR_SUCCESS ? 0 : 3;
}

// text-fit EXE ID [DIALOG]: whether each text of dialog template ID fits its
// control. The template is created here, hidden, as dialog-map does, so its
// font and its controls' rectangles are the program's (setup_templates.sh
// holds the two equal) and this process can measure with that font; with
// DIALOG (a running dialog of that template) each control's text is the
// one the control in the same place of its tab order shows there, read in
// wide form, and a control hidden there is left out. For each static text, push button, check box, radio button and
// group box with a text, one line:
//   fit|clip ID CLASS TEXT_WIDTH AVAILABLE TEXT
// TEXT_WIDTH is GetTextExtentPoint32W of the text without its mnemonic
// marks in the dialog's font; AVAILABLE is the control's client width less
// what the control itself draws beside its text: the box of a check box or
// radio button and the gap after it, a push button's frame, a group box's
// indent on either side.
int cmdTextFit(int argc, char** argv) {
    static DialogTemplate t;
    const WORD* raw = nullptr;
    if (int rc = readTemplate(argv[2], argv[3], t, &raw)) return rc;
    HWND live = nullptr;
    if (argc == 5 && !(live = dialogArg(argv[4]))) {
        fprintf(stderr, "probe: no dialog %s\n", argv[4]);
        return 1;
    }
    HWND dialog = CreateDialogIndirectParamW(GetModuleHandleW(nullptr), (LPCDLGTEMPLATEW)raw, nullptr,
                                             inertDialogProc, 0);
    if (!dialog) return 3;
    HDC dc = GetDC(dialog);
    HGDIOBJ previous = SelectObject(dc, (HFONT)SendMessageW(dialog, WM_GETFONT, 0, 0));
    TEXTMETRICW metrics = {};
    GetTextMetricsW(dc, &metrics);
    const int checkBox = GetSystemMetrics(SM_CXMENUCHECK) + metrics.tmAveCharWidth / 2;
    const int buttonFrame = 2 * (GetSystemMetrics(SM_CXEDGE) + 1);
    HWND shown = live ? GetWindow(live, GW_CHILD) : nullptr;
    for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        // The running dialog's control of the same place; several have the id -1.
        HWND twin = shown;
        if (shown) shown = GetWindow(shown, GW_HWNDNEXT);
        const int id = (short)GetDlgCtrlID(c);
        wchar_t cls[64] = L"";
        GetClassNameW(c, cls, 64);
        const LONG style = GetWindowLongW(c, GWL_STYLE);
        int margin = 0;
        if (lstrcmpiW(cls, L"Static") == 0) {
            const LONG type = style & SS_TYPEMASK;
            if (type != SS_LEFT && type != SS_CENTER && type != SS_RIGHT && type != SS_LEFTNOWORDWRAP) continue;
        } else if (lstrcmpiW(cls, L"Button") == 0) {
            switch (style & BS_TYPEMASK) {
            case BS_PUSHBUTTON: case BS_DEFPUSHBUTTON: margin = buttonFrame; break;
            case BS_CHECKBOX: case BS_AUTOCHECKBOX: case BS_RADIOBUTTON: case BS_AUTORADIOBUTTON:
            case BS_3STATE: case BS_AUTO3STATE: margin = checkBox; break;
            case BS_GROUPBOX: margin = 2 * metrics.tmAveCharWidth; break;
            default: continue;
            }
        } else {
            continue;
        }
        wchar_t text[512] = L"";
        if (live) {
            if (!twin || (short)GetDlgCtrlID(twin) != id) {
                fprintf(stderr, "probe: dialog %s is not of template %s\n", argv[4], argv[3]);
                return 3;
            }
            if (!IsWindowVisible(twin)) continue;
            DWORD_PTR n = 0;
            if (!SendMessageTimeoutW(twin, WM_GETTEXT, 512, (LPARAM)text, SMTO_NORMAL, kDefaultTimeoutMs, &n)) return 3;
            text[n < 512 ? n : 511] = L'\0';
        } else {
            GetWindowTextW(c, text, 512);
        }
        if (!text[0]) continue;
        // The text as drawn: "&x" shows x underlined, "&&" one "&".
        wchar_t drawn[512];
        int length = 0;
        for (const wchar_t* p = text; *p; ++p) {
            if (*p == L'&' && p[1]) ++p;
            drawn[length++] = *p;
        }
        SIZE extent = {};
        GetTextExtentPoint32W(dc, drawn, length, &extent);
        RECT client;
        GetClientRect(c, &client);
        const long available = client.right - margin;
        char shownText[1024];
        if (!WideCharToMultiByte(CP_ACP, 0, text, -1, shownText, sizeof shownText, nullptr, nullptr)) return 3;
        wchar_t wideClass[64];
        char className[64];
        lstrcpynW(wideClass, cls, 64);
        WideCharToMultiByte(CP_ACP, 0, wideClass, -1, className, sizeof className, nullptr, nullptr);
        printf("%s\t%d\t%s\t%ld\t%ld\t%s\n", extent.cx <= available ? "fit" : "clip", id, className, extent.cx,
               available, shownText);
    }
    SelectObject(dc, previous);
    ReleaseDC(dialog, dc);
    DestroyWindow(dialog);
    return 0;
}

// --- wide forms: texts as the system keeps them, whatever the code page ---
//
// These commands take their texts from the wide command line and print
// UTF-8, so that a scenario under a locale whose ANSI code page is not 932
// can still name and read Japanese exactly: the ANSI commands above see
// such texts through the system's code page, which turns them into "?".

// The wide command line's arguments, parsed once.
wchar_t** wideArgs() {
    static wchar_t** args = nullptr;
    int n = 0;
    if (!args) args = CommandLineToArgvW(GetCommandLineW(), &n);
    return args;
}

void printUtf8(const wchar_t* text) {
    char out[4096];
    if (!WideCharToMultiByte(CP_UTF8, 0, text, -1, out, sizeof out, nullptr, nullptr)) out[0] = '\0';
    fputs(out, stdout);
}

// A text read from a window with the wide WM_GETTEXT, which also reaches
// the controls of another process.
void wideText(HWND w, wchar_t* out, int capacity) {
    out[0] = L'\0';
    DWORD_PTR n = 0;
    if (!SendMessageTimeoutW(w, WM_GETTEXT, (WPARAM)capacity, (LPARAM)out, SMTO_NORMAL, kDefaultTimeoutMs, &n)) n = 0;
    out[n < (DWORD_PTR)capacity ? n : capacity - 1] = L'\0';
}

struct WideQuery {
    const wchar_t* title;
    bool prefix;         // the title begins with it, else equals it
    bool dialogOnly;     // of the dialog class #32770
    HWND owner;          // when non-null: owned by this window, and enabled
    HWND found;
};

BOOL CALLBACK wideFindProc(HWND w, LPARAM lp) {
    WideQuery* q = reinterpret_cast<WideQuery*>(lp);
    if (q->dialogOnly) {
        char cls[64] = "";
        GetClassNameA(w, cls, sizeof cls);
        if (strcmp(cls, kDialogClass) != 0) return TRUE;
    }
    if (q->owner && (GetWindow(w, GW_OWNER) != q->owner || !IsWindowEnabled(w) || !IsWindowVisible(w)))
        return TRUE;
    if (q->title) {
        wchar_t title[512];
        GetWindowTextW(w, title, 512);
        const size_t n = wcslen(q->title);
        if (q->prefix ? wcsncmp(title, q->title, n) != 0 : wcscmp(title, q->title) != 0) return TRUE;
    }
    q->found = w;
    return FALSE;
}

int wideFind(WideQuery q, DWORD timeoutMs) {
    if (!waitUntil(timeoutMs, [&] {
            q.found = nullptr;
            EnumWindows(wideFindProc, reinterpret_cast<LPARAM>(&q));
            return q.found != nullptr;
        }))
        return 1;
    printHandle(q.found);
    printf("\n");
    return 0;
}

// A dialog given as "0x..." handle, or else the dialog whose caption is
// exactly the wide argument INDEX.
HWND wideDialogArg(int index) {
    HWND w;
    char text[32];
    WideCharToMultiByte(CP_ACP, 0, wideArgs()[index], -1, text, sizeof text, nullptr, nullptr);
    if (handleText(text, w)) return IsWindow(w) ? w : nullptr;
    WideQuery q = {wideArgs()[index], false, true, nullptr, nullptr};
    EnumWindows(wideFindProc, reinterpret_cast<LPARAM>(&q));
    return q.found;
}

HWND wideControlArg(int dialogIndex, const char* idText) {
    HWND dialog = wideDialogArg(dialogIndex);
    unsigned long id;
    HWND control = dialog && parseNumber(idText, id) ? GetDlgItem(dialog, (int)id) : nullptr;
    if (!control) fprintf(stderr, "probe: no such dialog or control\n");
    return control;
}

// acp: the ANSI and OEM code pages of this process, "ACP OEMCP".
int cmdAcp() {
    printf("%u %u\n", GetACP(), GetOEMCP());
    return 0;
}

// w-find-title PREFIX [TIMEOUT_MS]: `find-title` with a wide title.
// w-dialog CAPTION [TIMEOUT_MS]: `dialog` with a wide caption.
// owned-dialog OWNER [TIMEOUT_MS]: waits for an enabled, visible dialog
// (#32770, message boxes too) owned by the window OWNER, whatever its
// caption, and prints its handle.
int cmdWideFind(const char* cmd, int argc, char** argv) {
    const DWORD timeoutMs = timeoutArg(argc, argv, 3);
    if (strcmp(cmd, "owned-dialog") == 0) {
        HWND owner = targetArg(argv[2]);
        if (!owner) return 1;
        return wideFind({nullptr, false, true, owner, nullptr}, timeoutMs);
    }
    const bool dialog = strcmp(cmd, "w-dialog") == 0;
    return wideFind({wideArgs()[2], !dialog, dialog, nullptr, nullptr}, timeoutMs);
}

// w-title HWND|CAPTION: the text of a window (or of the dialog with this
// caption), read with the wide call.
int cmdWideTitle() {
    HWND w = wideDialogArg(2);
    if (!w) return 1;
    wchar_t text[1024];
    wideText(w, text, 1024);
    printUtf8(text);
    printf("\n");
    return 0;
}

// w-controls DIALOG: the dialog's caption, then each control in tab order,
// read with the wide calls, tab-separated:
//   caption TEXT
//   control ID CLASS visible=0|1 TEXT
// A line feed in a text is written "\n" (a message box's text has them).
int cmdWideControls() {
    HWND dialog = wideDialogArg(2);
    if (!dialog) return 1;
    wchar_t text[1024];
    const auto printEscaped = [](const wchar_t* t) {
        wchar_t out[2048];
        int n = 0;
        for (; *t && n < 2040; ++t) {
            if (*t == L'\n') { out[n++] = L'\\'; out[n++] = L'n'; }
            else if (*t != L'\r') out[n++] = *t;
        }
        out[n] = L'\0';
        printUtf8(out);
    };
    wideText(dialog, text, 1024);
    printf("caption\t");
    printEscaped(text);
    printf("\n");
    for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        char cls[64] = "";
        GetClassNameA(c, cls, sizeof cls);
        wideText(c, text, 1024);
        printf("control\t%d\t%s\tvisible=%d\t", (int)(short)GetDlgCtrlID(c), cls, IsWindowVisible(c) ? 1 : 0);
        printEscaped(text);
        printf("\n");
    }
    return 0;
}

// w-items DIALOG ID: `wide-items`, printed in UTF-8.
int cmdWideItemsUtf8(const char* id) {
    HWND list = wideControlArg(2, id);
    if (!list) return 1;
    return printWideItems(list, [](const wchar_t* text) {
        printUtf8(text);
        printf("\n");
        return true;
    });
}

// w-set-text DIALOG ID TEXT: the wide WM_SETTEXT, as if the user had typed
// the text.
int cmdWideSetText(const char* id) {
    HWND control = wideControlArg(2, id);
    if (!control) return 1;
    DWORD_PTR ok = 0;
    if (!SendMessageTimeoutW(control, WM_SETTEXT, 0, (LPARAM)wideArgs()[4], SMTO_NORMAL, kDefaultTimeoutMs, &ok) || !ok)
        return 3;
    return 0;
}

// w-reg SUBKEY NAME: a string value under HKEY_CURRENT_USER\SUBKEY as the
// registry keeps it, read with the wide call, independently of any
// program's conversion: "TYPE<TAB>TEXT<TAB>HEX", the text in UTF-8 and HEX
// the code page 932 bytes of it (what an ANSI reader on a Japanese system
// gets), or "-" for a text that code page 932 cannot hold.
int cmdWideReg() {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, wideArgs()[2], 0, KEY_READ, &key) != ERROR_SUCCESS) return 1;
    wchar_t data[1024];
    DWORD type = 0, size = sizeof data - sizeof(wchar_t);
    const LONG rc = RegQueryValueExW(key, wideArgs()[3], nullptr, &type, (BYTE*)data, &size);
    RegCloseKey(key);
    if (rc == ERROR_FILE_NOT_FOUND) return 1;
    if (rc != ERROR_SUCCESS) return 3;
    data[size / sizeof(wchar_t)] = L'\0';
    printf("%lu\t", (unsigned long)type);
    printUtf8(data);
    char bytes[2048];
    BOOL lost = FALSE;
    const int n = WideCharToMultiByte(932, WC_NO_BEST_FIT_CHARS, data, -1, bytes, sizeof bytes, nullptr, &lost);
    printf("\t");
    if (n <= 0 || lost) printf("-");
    for (int i = 0; n > 0 && !lost && i < n - 1; ++i) printf("%02x", (unsigned char)bytes[i]);
    printf("\n");
    return 0;
}

LRESULT CALLBACK wideTargetProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(w, msg, wp, lp);
}

// w-window TITLE: a plain window with a wide title, 320x200 at 560,420 (in
// the bottom right quadrant, clear of the panel), shown until it is closed.
int cmdWideWindow() {
    HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSW wc = {};
    wc.lpfnWndProc = wideTargetProc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorW(nullptr, (LPCWSTR)IDC_ARROW);
    wc.hbrBackground = (HBRUSH)(COLOR_WINDOW + 1);
    wc.lpszClassName = L"OrbitonProbeWideWindow";
    if (!RegisterClassW(&wc)) return 3;
    HWND w = CreateWindowExW(0, wc.lpszClassName, wideArgs()[2], WS_OVERLAPPEDWINDOW, 560, 420, 320, 200, nullptr,
                             nullptr, instance, nullptr);
    if (!w) return 3;
    ShowWindow(w, SW_SHOWNORMAL);
    printHandle(w);
    printf("\n");
    fflush(stdout);
    MSG m;
    while (GetMessageW(&m, nullptr, 0, 0) > 0) {
        TranslateMessage(&m);
        DispatchMessageW(&m);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    _setmode(_fileno(stdout), _O_BINARY);
    if (argc < 2) return usage();
    const char* cmd = argv[1];
    if (strcmp(cmd, "list") == 0 && argc == 2) return cmdList();
    if (strcmp(cmd, "find-title") == 0 && (argc == 3 || argc == 4)) {
        Query q;
        q.titlePrefix = argv[2];
        return cmdFind(q, timeoutArg(argc, argv, 3));
    }
    if (strcmp(cmd, "find-class") == 0 && (argc == 3 || argc == 4)) {
        Query q;
        q.exactClass = argv[2];
        return cmdFind(q, timeoutArg(argc, argv, 3));
    }
    if (strcmp(cmd, "gone-title") == 0 && (argc == 3 || argc == 4))
        return cmdGone(argv[2], timeoutArg(argc, argv, 3));
    if (strcmp(cmd, "answer") == 0 && (argc == 4 || argc == 5))
        return cmdAnswer(argv[2], argv[3], timeoutArg(argc, argv, 4));
    if (strcmp(cmd, "send") == 0) return cmdMessage(true, argc, argv);
    if (strcmp(cmd, "post") == 0) return cmdMessage(false, argc, argv);
    if (strcmp(cmd, "foreground") == 0 && argc == 2) return cmdForeground();
    if (strcmp(cmd, "state") == 0) return cmdState(argc, argv);
    if (strcmp(cmd, "children") == 0 && argc == 3) return cmdChildren(argv[2]);
    if (strcmp(cmd, "msgbox") == 0 && (argc == 4 || argc == 5)) return cmdMsgbox(argc, argv);
    if (strcmp(cmd, "cursor") == 0 && argc == 2) return cmdCursor();
    if (strcmp(cmd, "watch-cursor") == 0 && argc == 4) return cmdWatchCursor(argv[2], argv[3]);
    if (strcmp(cmd, "watch-menu") == 0 && argc == 4) return cmdWatchMenu(argv[2], argv[3]);
    if (strcmp(cmd, "watch-window") == 0 && argc == 5) return cmdWatchWindow(argv[2], argv[3], argv[4]);
    if (strcmp(cmd, "keys") == 0 && argc == 2) return cmdKeys();
    if (strcmp(cmd, "screen") == 0 && argc == 2) return cmdScreen();
    if (strcmp(cmd, "window") == 0) return cmdWindow(argc, argv);
    if (strcmp(cmd, "resources") == 0 && argc == 3) return cmdResources(argv[2]);
    if (strcmp(cmd, "send-to") == 0) return cmdSendTo(argc, argv);
    if (strcmp(cmd, "hung-window") == 0 && argc == 4) return cmdHungWindow(argv[2], argv[3]);
    if (strcmp(cmd, "caption-icon") == 0 && argc >= 5) return cmdCaptionIcon(argc, argv);
    if (strcmp(cmd, "client") == 0 && argc == 3) return cmdClient(argv[2]);
    if (strcmp(cmd, "rect") == 0 && (argc == 3 || argc == 4)) return cmdRect(argc, argv);
    if (strcmp(cmd, "owner") == 0 && argc == 3) return cmdOwner(argv[2]);
    if (strcmp(cmd, "nc-point") == 0 && argc == 4) return cmdNcPoint(argv[2], argv[3]);
    if (strcmp(cmd, "bitmap") == 0 && argc == 5) return cmdBitmap(argv[2], argv[3], argv[4]);
    if (strcmp(cmd, "dialog-template") == 0 && argc == 4) return cmdDialogTemplate(argv[2], argv[3]);
    if (strcmp(cmd, "dialog") == 0 && (argc == 3 || argc == 4)) return cmdDialog(argv[2], timeoutArg(argc, argv, 3));
    if (strcmp(cmd, "click") == 0 && (argc == 4 || argc == 5)) return cmdClick(argc, argv);
    if (strcmp(cmd, "set-text") == 0 && argc == 5) return cmdSetText(argv[2], argv[3], argv[4]);
    if (strcmp(cmd, "select") == 0 && argc == 5) return cmdSelect(argv[2], argv[3], argv[4]);
    if (strcmp(cmd, "controls") == 0 && argc == 3) return cmdControls(argv[2]);
    if (strcmp(cmd, "items") == 0 && argc == 4) return cmdItems(argv[2], argv[3]);
    if (strcmp(cmd, "dialog-map") == 0 && argc == 4) return cmdDialogMap(argv[2], argv[3]);
    if (strcmp(cmd, "move") == 0 && argc == 5) return cmdMove(argv[2], argv[3], argv[4]);
    if (strcmp(cmd, "wide-items") == 0 && argc == 4) return cmdWideItems(argv[2], argv[3]);
    if (strcmp(cmd, "reg-dacl") == 0 && argc == 4) return cmdRegDacl(argv[2], argv[3]);
    if (strcmp(cmd, "text-fit") == 0 && (argc == 4 || argc == 5)) return cmdTextFit(argc, argv);
    if (strcmp(cmd, "acp") == 0 && argc == 2) return cmdAcp();
    if ((strcmp(cmd, "w-find-title") == 0 || strcmp(cmd, "w-dialog") == 0 || strcmp(cmd, "owned-dialog") == 0) &&
        (argc == 3 || argc == 4))
        return cmdWideFind(cmd, argc, argv);
    if (strcmp(cmd, "w-title") == 0 && argc == 3) return cmdWideTitle();
    if (strcmp(cmd, "w-controls") == 0 && argc == 3) return cmdWideControls();
    if (strcmp(cmd, "w-items") == 0 && argc == 4) return cmdWideItemsUtf8(argv[3]);
    if (strcmp(cmd, "w-set-text") == 0 && argc == 5) return cmdWideSetText(argv[3]);
    if (strcmp(cmd, "w-reg") == 0 && argc == 4) return cmdWideReg();
    if (strcmp(cmd, "w-window") == 0 && argc == 3) return cmdWideWindow();
    return usage();
}
