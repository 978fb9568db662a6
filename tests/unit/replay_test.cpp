/*
 * Checks that replaying the text of a trace dump gives back the decision lines which the dump
 * itself holds. A scripted stroke runs through the traced tick, with fakes for the input, the
 * desktop and the record store; its records are formatted under a header built from the same
 * model, and that text is replayed. The replay works from the text alone, so the model, the centre
 * and the tracker's start have to agree on both sides. Further cases wrap the ring, edit the
 * header, feed malformed text, reuse an output and refuse a line.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "control/control_protocol.h"
#include "control/trace_protocol.h"
#include "trace/replay.h"
#include "trace/trace_ring.h"
#include "trace/trace_step.h"
#include "trace/trace_text.h"

namespace orbiton::trace {
namespace {

using control::TraceHeader;
using control::TraceRecord;

// ---- a small panel: samples through the traced tick, the records kept ----

struct Sample {
    Point at;
    int32_t button = ButtonNone;
    bool box = false;
    bool paused = false;  // a paused tick: its record, no sample
    // Zero means on time: trace() then advances its clock by 50 ms instead.
    uint32_t late = 0;    // milliseconds since the tick before, when late
};

// Draws the samples: moves from the cursor's last place.
struct Stroke {
    // Must equal the place trace() gives its idle tracker, or the first move would be measured
    // from another point than the one it was scripted from.
    Point at{400, 500};
    std::vector<Sample> samples;

    // The offsets are relative but the sample stores the resulting absolute place; y grows
    // downward, so a negative dy goes up. Button and box hold for this one sample, so a held
    // button has to be passed again with the next move.
    Stroke& move(int32_t dx, int32_t dy, int32_t button = ButtonNone, bool box = false) {
        at = Point{at.x + dx, at.y + dy};
        samples.push_back(Sample{at, button, box});
        return *this;
    }
    // A clockwise circle of four samples, each side d wide and high: the
    // chain starts up-left, then turns up-right, down-right, down-left.
    Stroke& clockwise(int32_t d, int32_t button = ButtonNone, bool box = false) {
        // With d = 100 from (400, 500) the samples are (399, 499), (499, 399), (599, 499) and
        // (499, 599). The stroke ends d - 1 right of and below its start, so circles drawn in a
        // row drift that way.
        return move(-1, -1, button, box).move(d, -d, button, box).move(d, d, button, box).move(-d, d, button, box);
    }
    // From (400, 500) with d = 100: (401, 499), (301, 399), (201, 499), (301, 599). The drift is
    // to the left and down.
    Stroke& counterClockwise(int32_t d, int32_t button = ButtonNone) {
        return move(1, -1, button).move(-d, -d, button).move(-d, d, button).move(d, d, button);
    }
    // Repeats the last place, so the tick sees no motion; inside a chain that ends it as "cursor
    // still".
    Stroke& still() {
        samples.push_back(Sample{at});
        return *this;
    }
    // trace() skips the tracker for this sample, so an open chain survives the pause and the next
    // move continues it.
    Stroke& paused() {
        samples.push_back(Sample{at, ButtonNone, false, true});
        return *this;
    }
    // Marks the sample that move() has just pushed. A value of 0 ms would count as on time.
    Stroke& lateMove(int32_t dx, int32_t dy, uint32_t ms) {
        move(dx, dy);
        samples.back().late = ms;
        return *this;
    }
};

// Both key queries give the same answer, so it does not matter which one the tick asks. INT16_MIN
// has the top bit set, which is how Windows reports a key held down. The cursor calls fail because
// trace() passes the positions itself.
struct HeldButton final : Input {
    int32_t button = ButtonNone;
    int16_t stateOf(int key) const {
        return (key == VK_RBUTTON_ && button == ButtonRight) || (key == VK_LBUTTON_ && button == ButtonLeft) ? INT16_MIN : 0;
    }
    int16_t getKeyState(int key) override { return stateOf(key); }
    int16_t getAsyncKeyState(int key) override { return stateOf(key); }
    bool getCursorPos(Point&) override { return false; }
    bool setCursorPos(int32_t, int32_t) override { return false; }
};

// Handing back the screen centre unchanged makes quadrants count from kCentre, the point
// headerOf() also writes for the replay. Another centre here would let traced and replayed zones
// differ.
struct Desktop final : TracedGestures {
    bool box = false;
    int carriedOut = 0;
    bool boxOpen() override { return box; }
    Point zoneCentre(const GestureEvent&, Point screenCentre) override { return screenCentre; }
    void carryOut(const GestureDecision&, const GestureEvent&) override { ++carriedOut; }
};

// The mark is the record's index when it was added. It stays valid because records are appended
// and not removed, so a tick's record can still be amended after later ones have followed it.
struct Records final : TraceOut {
    std::vector<TraceRecord> records;
    uint32_t add(const TraceRecord& r) override {
        records.push_back(r);
        return static_cast<uint32_t>(records.size() - 1);
    }
    void amendTick(uint32_t mark, int8_t after, uint8_t button) override {
        records[mark].after = after;
        records[mark].button = button;
    }
};

// The numbers are small so that short strokes reach each outcome: circles of 100 pass the radius
// of 30 and circles of 10 fail it, and four ticks are enough for a timeout.
ConfigModel sampleModel() {
    ConfigModel m;
    m.settings.timeoutTicks = 4;
    m.settings.minRadius = 30;
    // At level 1 a single circle is accepted.
    for (GestureConfig& g : m.gestures) g.turnLevel = 1;
    m.gestures[0].slots[0].code = 12;  // D0R
    m.gestures[1].split = true;        // D0L, by quadrant
    // A different code per zone shows in the dump which slot was read: zone 3 gives 23, while 20
    // comes from zone 0, the slot used without a split.
    for (int z = 0; z < kZoneCount; ++z) m.gestures[1].slots[z].code = 20 + z;
    m.gestures[2].slots[0].code = 7;   // D1R
    m.gestures[4].slots[0].code = 0;   // D2R: no action
    return m;
}

const Point kCentre{512, 384};

// The replay knows the settings only through this header, so a setting that affects decisions has
// to be copied here as well as set in the model.
TraceHeader headerOf(const ConfigModel& m, Point centre) {
    // Zeroed first: recordCount and overwritten stay 0 unless the caller fills them in, as the
    // ring test does.
    TraceHeader h{};
    h.layout = control::kTraceLayout;
    h.programVersion = control::kVersionAnswer;
    h.capacity = control::kTraceCapacity;
    h.tickMs = m.settings.tickMs;
    h.timeoutTicks = m.settings.timeoutTicks;
    h.minRadius = m.settings.minRadius;
    h.centreX = centre.x;
    h.centreY = centre.y;
    h.stopMode = m.settings.stopMode;
    for (int k = 0; k < kGestureKindCount; ++k) {
        h.turnLevel[k] = m.gestures[k].turnLevel;
        h.split[k] = m.gestures[k].split ? 1 : 0;
        for (int z = 0; z < kZoneCount; ++z) h.codes[k][z] = m.gestures[k].slots[z].code;
    }
    return h;
}

// The stroke's records into out, from an idle tracker at its start.
void trace(const Stroke& stroke, const ConfigModel& model, TraceOut& out) {
    HeldButton input;
    Desktop desktop;
    SampleContext context{input, model, kCentre, desktop, out};
    CircleTracker tracker;
    // The same point as Stroke's first place; the two have to change together.
    tracker.previous = Point{400, 500};
    uint32_t time = 10000;
    for (const Sample& s : stroke.samples) {
        // Paused ticks advance the clock too, so the sample after a pause is not late.
        time += s.late ? s.late : 50;
        if (s.paused) {
            out.add(pausedRecord(time));
            continue;
        }
        // Goes in ahead of the tick it describes, so the late line comes before whatever that tick
        // decides.
        if (s.late) out.add(lateRecord(time, s.late));
        // The context is built once before the loop, so the button and box must be set before the
        // sample is traced or the tick would see the previous sample's state.
        input.button = s.button;
        desktop.box = s.box;
        traceSample(tracker, s.at, time, context);
    }
}

// The records the panel keeps for the stroke.
std::vector<TraceRecord> traced(const Stroke& stroke, const ConfigModel& model) {
    Records out;
    trace(stroke, model, out);
    return out.records;
}

struct Lines final : LineSink {
    std::vector<std::string> lines;
    // The number of lines taken before one is refused: 1 takes the first and refuses the second.
    // The default is out of reach.
    size_t refuseAt = SIZE_MAX;
    bool line(const char* text) override {
        if (lines.size() == refuseAt) return false;
        lines.push_back(text);
        return true;
    }
};

struct Dump {
    std::string text;
    std::vector<std::string> decisions;  // the body's lines but the ticks'
};

// Formats the records as a dump and sorts out its decision lines, which serve as the expected
// result of a replay.
Dump dumpOf(const std::vector<TraceRecord>& records, const ConfigModel& model) {
    Lines lines;
    EXPECT_TRUE(formatDump(headerOf(model, kCentre), records.data(), records.size(), lines));
    Dump d;
    for (size_t i = 0; i < lines.lines.size(); ++i) {
        d.text += lines.lines[i] + "\n";
        // Leaves out the header and the final end line. Adding to i, rather than subtracting from
        // the size, avoids unsigned wrap when there are no lines.
        const bool body = i >= kHeaderLines && i + 1 < lines.lines.size();
        // rfind from position 0 tests the prefix alone. The space in "tick " matters: "ticks late:
        // ..." is a decision line and has to stay in.
        if (body && lines.lines[i].rfind("tick ", 0) != 0) d.decisions.push_back(lines.lines[i]);
    }
    return d;
}

std::vector<std::string> replayed(const std::string& text) {
    ReplayOutput out;
    // On failure the message shows the line and reason the replay gave.
    EXPECT_TRUE(replay(text, out)) << out.error.line << ": " << out.error.what;
    EXPECT_TRUE(out.ok);
    Lines lines;
    EXPECT_TRUE(out.writeLines(lines));
    // The text is those lines, each ended by LF.
    std::string joined;
    for (const std::string& l : lines.lines) joined += l + "\n";
    EXPECT_EQ(out.text(), joined);
    return lines.lines;
}

TEST(Replay, EachReasonReplaysAsTheDumpWroteIt) {
    struct Case { const char* name; Stroke stroke; std::vector<std::string> decisions; };
    // The quadrant case runs around (301, 499), left of and below the centre (512, 384), hence
    // zone 3 and code 20 + 3. The timeout case opens a chain with one diagonal move and then
    // spends four ticks moving straight up. A chain still open at the stroke's end, as in the late
    // case, yields no line.
    const Case cases[] = {
        {"accepted", Stroke().clockwise(100), {"accepted D0R zone 0 level 1 code 12"}},
        {"accepted with the right button", Stroke().clockwise(100, ButtonRight), {"accepted D1R zone 0 level 1 code 7"}},
        {"accepted in a quadrant", Stroke().counterClockwise(100), {"accepted D0L zone 3 level 1 code 23"}},
        {"too small", Stroke().clockwise(10), {"dropped: too small (0 of 4 sides >= MinRadius 30)"}},
        {"box open", Stroke().clockwise(100, ButtonNone, true), {"dropped: confirmation box open"}},
        {"no action", Stroke().clockwise(100, ButtonLeft), {"dropped: no action assigned"}},
        {"cursor still", Stroke().move(-5, -5).move(5, -5).still(), {"ended: cursor still"}},
        {"direction broke", Stroke().move(-5, -5).move(5, 5), {"ended: direction broke"}},
        {"timeout", Stroke().move(-5, -5).move(0, -5).move(0, -5).move(0, -5).move(0, -5), {"ended: timeout after 4 ticks"}},
        {"paused", Stroke().move(-5, -5).paused().move(5, -5).move(5, 5).move(-5, 5),
         {"paused", "dropped: too small (0 of 4 sides >= MinRadius 30)"}},
        {"late", Stroke().move(-5, -5).lateMove(0, -5, 180),
         {"ticks late: the tick came 180 ms after the previous one"}},
    };
    const ConfigModel model = sampleModel();
    for (const Case& c : cases) {
        const Dump dump = dumpOf(traced(c.stroke, model), model);
        // The dump is checked against fixed text first, so that a mistake in tracing or formatting
        // is not hidden by a replay that repeats it.
        EXPECT_EQ(dump.decisions, c.decisions) << c.name;
        EXPECT_EQ(replayed(dump.text), dump.decisions) << c.name << "\n" << dump.text;
    }
}

TEST(Replay, AStreamOfEveryReasonReplaysLineForLine) {
    Stroke s;
    // The sideways moves between circles add no decision lines. The box is open for the third
    // circle, which is therefore dropped although its size would pass.
    s.clockwise(100).move(300, 0).clockwise(10).move(-300, 0).paused().clockwise(100, ButtonRight, true);
    // By now the cursor has drifted right, so the counterclockwise circle lies around (703, 701),
    // right of and below the centre: zone 4, code 24.
    s.move(-5, -5).still().move(-5, -5).move(5, 5).lateMove(200, 0, 400).counterClockwise(100);
    s.move(-5, -5).move(0, -5).move(0, -5).move(0, -5).move(0, -5).clockwise(100, ButtonLeft);
    const ConfigModel model = sampleModel();
    const Dump dump = dumpOf(traced(s, model), model);
    const std::vector<std::string> expected = {
        "accepted D0R zone 0 level 1 code 12",
        "dropped: too small (0 of 4 sides >= MinRadius 30)",
        "paused",
        "dropped: confirmation box open",
        "ended: cursor still",
        "ended: direction broke",
        "ticks late: the tick came 400 ms after the previous one",
        "accepted D0L zone 4 level 1 code 24",
        "ended: timeout after 4 ticks",
        "dropped: no action assigned",
    };
    EXPECT_EQ(dump.decisions, expected);
    EXPECT_EQ(replayed(dump.text), expected);
}

TEST(Replay, ADumpThatStartsInsideAChainReplaysExactly) {
    // The ring lost the first records: a chain's middle, its decision, a pause.
    Stroke s;
    s.clockwise(100).paused().clockwise(10).move(-5, -5).move(5, 5);
    const ConfigModel model = sampleModel();
    const std::vector<TraceRecord> all = traced(s, model);
    // Drops the first two ticks of the first circle. Its other two ticks and its decision have no
    // chain start before them, so the dump leaves them out and its first decision line is the
    // pause.
    const std::vector<TraceRecord> lost(all.begin() + 2, all.end());
    const Dump dump = dumpOf(lost, model);
    const std::vector<std::string> expected = {"paused", "dropped: too small (0 of 4 sides >= MinRadius 30)",
                                               "ended: direction broke"};
    EXPECT_EQ(dump.decisions, expected);
    EXPECT_EQ(replayed(dump.text), expected);
}

TEST(Replay, TheRingsRecordsReplayExactlyOnceItHasWrapped) {
    // Five records a circle, two more a broken chain: the ring wraps
    // inside a chain, and its oldest records are a chain's middle.
    Stroke s;
    for (int i = 0; i < 1200; ++i) {
        // Every third circle is too small, so accepted and dropped circles both occur on the way
        // round the ring.
        s.clockwise(i % 3 ? 100 : 10).move(-5, -5).move(5, 5);
        if (i % 100 == 0) s.paused();
    }
    const ConfigModel model = sampleModel();
    TraceRing ring;
    ASSERT_TRUE(ring.start());
    trace(s, model, ring);
    ASSERT_GT(ring.overwritten(), 0u);
    TraceRing::Run older, newer;
    // The older run has to be copied first: the two together give the records in time order.
    ring.runs(older, newer);
    std::vector<TraceRecord> kept(older.first, older.first + older.count);
    kept.insert(kept.end(), newer.first, newer.first + newer.count);
    ASSERT_EQ(kept.size(), control::kTraceCapacity);
    ASSERT_EQ(kept.front().kind, control::kTraceTick);
    // A nonzero state before the first tick proves the case is reached; if the stroke or the
    // capacity changes and this fails, alter the stroke so the wrap falls inside a chain again.
    ASSERT_NE(kept.front().before, 0) << "the test wants the ring to start inside a chain";

    TraceHeader h = headerOf(model, kCentre);
    h.recordCount = static_cast<uint32_t>(kept.size());
    h.overwritten = ring.overwritten();
    Lines lines;
    DumpFigures figures;
    ASSERT_TRUE(formatDump(h, kept.data(), kept.size(), lines, &figures));
    // The ring starts in mid-chain, so some leading records must be left out.
    EXPECT_GT(figures.leftOut, 0u);
    EXPECT_EQ(figures.bad, 0u);
    std::string text;
    std::vector<std::string> decisions;
    for (size_t i = 0; i < lines.lines.size(); ++i) {
        text += lines.lines[i] + "\n";
        // The same filter as in dumpOf(), repeated because this test needs its own header counts
        // and the figures.
        if (i >= kHeaderLines && i + 1 < lines.lines.size() && lines.lines[i].rfind("tick ", 0) != 0)
            decisions.push_back(lines.lines[i]);
    }
    EXPECT_EQ(lines.lines[9], "ring 8192 records, " + std::to_string(ring.overwritten()) + " overwritten, " +
                                  std::to_string(figures.leftOut) + " left out");
    // A floor against a nearly empty comparison: 1200 rounds of two decisions plus 12 pauses make
    // 2412, less those lost to the wrap.
    EXPECT_GT(decisions.size(), 2000u);
    EXPECT_EQ(replayed(text), decisions);
}

// Edits one header setting in the finished text while the ticks stay the same. The decisions must
// follow the edit, which shows that the replay works them out anew and does not copy the dump's
// decision lines.
TEST(Replay, TheHeaderDecides) {
    const ConfigModel model = sampleModel();
    const Dump dump = dumpOf(traced(Stroke().clockwise(100).counterClockwise(100), model), model);
    struct Case { const char* from; const char* to; std::vector<std::string> decisions; };
    // With the centre at (0, 0) the second circle, around (400, 598), moves from zone 3 to zone 4
    // and its code from 23 to 24. Without the split it falls back to zone 0 and code 20.
    const Case cases[] = {
        {"MinRadius 30,", "MinRadius 300,",
         {"dropped: too small (0 of 4 sides >= MinRadius 300)", "dropped: too small (0 of 4 sides >= MinRadius 300)"}},
        {"codes 12 0 0 0 0", "codes 99 0 0 0 0", {"accepted D0R zone 0 level 1 code 99", "accepted D0L zone 3 level 1 code 23"}},
        {"gesture D0L level 1 split 1", "gesture D0L level 1 split 0",
         {"accepted D0R zone 0 level 1 code 12", "accepted D0L zone 0 level 1 code 20"}},
        {"centre 512 384", "centre 0 0", {"accepted D0R zone 0 level 1 code 12", "accepted D0L zone 4 level 1 code 24"}},
        // Turning once, the first circle goes on; the second's first sample
        // breaks it, its second starts a chain that its third breaks.
        {"gesture D0R level 1", "gesture D0R level 2", {"ended: direction broke", "ended: direction broke"}},
    };
    for (const Case& c : cases) {
        std::string text = dump.text;
        const size_t at = text.find(c.from);
        // Stops here if the dump's wording has changed, since replacing at npos would throw.
        ASSERT_NE(at, std::string::npos) << c.from;
        text.replace(at, std::string(c.from).size(), c.to);
        EXPECT_EQ(replayed(text), c.decisions) << c.to;
    }
}

TEST(Replay, BadInputIsOneErrorAndNoLines) {
    const ConfigModel model = sampleModel();
    const Dump dump = dumpOf(traced(Stroke().clockwise(100), model), model);
    struct Case { std::string text; uint32_t line; const char* what; };
    const Case cases[] = {
        {"", 1, "the file is empty"},
        {dump.text.substr(0, dump.text.rfind("end:")), 16, "the trace is cut: no end line"},
        {"ORBITON trace 1\nversion 1.22\n", 2, "a trace of another version (1.22; this is 1.21)"},
        {dump.text + "accepted D0R zone 0 level 1 code 12\n", 17, "a line after the end line"},
    };
    for (const Case& c : cases) {
        ReplayOutput out;
        EXPECT_FALSE(replay(c.text, out)) << c.what;
        EXPECT_FALSE(out.ok);
        EXPECT_EQ(out.error.line, c.line) << c.what;
        EXPECT_STREQ(out.error.what, c.what);
        EXPECT_TRUE(out.text().empty());
        Lines lines;
        // Writing a failed replay's output succeeds with nothing written; false is kept for a sink
        // that refuses a line.
        EXPECT_TRUE(out.writeLines(lines));
        EXPECT_TRUE(lines.lines.empty());
    }
}

TEST(Replay, AnOutputUsedAgainHoldsOnlyTheLastReplay) {
    const ConfigModel model = sampleModel();
    const Dump one = dumpOf(traced(Stroke().clockwise(100), model), model);
    const Dump two = dumpOf(traced(Stroke().clockwise(10).clockwise(100), model), model);
    ReplayOutput out;
    // The longer replay goes first, so that anything left over from it would show in the shorter
    // one's text.
    ASSERT_TRUE(replay(two.text, out));
    ASSERT_TRUE(replay(one.text, out));
    EXPECT_EQ(out.text(), "accepted D0R zone 0 level 1 code 12\n");
    // A failed replay must also clear what the last successful one left.
    EXPECT_FALSE(replay("x", out));
    EXPECT_TRUE(out.text().empty());
}

TEST(Replay, ARefusedLineEndsTheLines) {
    const ConfigModel model = sampleModel();
    const Dump dump = dumpOf(traced(Stroke().clockwise(10).clockwise(100), model), model);
    ReplayOutput out;
    ASSERT_TRUE(replay(dump.text, out));
    Lines lines;
    // The stroke gives two decisions, so the refusal falls on the second and the first has already
    // been delivered.
    lines.refuseAt = 1;
    EXPECT_FALSE(out.writeLines(lines));
    EXPECT_EQ(lines.lines, std::vector<std::string>{"dropped: too small (0 of 4 sides >= MinRadius 30)"});
}

TEST(Replay, ManyLinesGrowTheOutput) {
    // More lines than the output's first room holds (4096 bytes).
    Stroke s;
    // Each accepted line takes 36 bytes with its LF, so 300 of them need 10800 bytes, well past
    // the first room.
    for (int i = 0; i < 300; ++i) s.clockwise(100).move(200, 0);
    const ConfigModel model = sampleModel();
    const Dump dump = dumpOf(traced(s, model), model);
    ASSERT_EQ(dump.decisions.size(), 300u);
    EXPECT_EQ(replayed(dump.text), dump.decisions);
}

}  // namespace
}  // namespace orbiton::trace
