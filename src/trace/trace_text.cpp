/*
 * Writes trace records as lines of text and reads such text back into records. formatDump goes
 * over the records twice with a Selection, first to count what is left out, because that figure
 * stands in the header, then to write the kept ones. parseTrace splits the text into lines and
 * hands them to a Reader, which tells header lines by their number and body lines by their opening
 * words, and steps a Cursor through exact words and numbers. The first failure recorded is the one
 * reported, and a failed parse gives its records back.
 */
#include "trace/trace_text.h"

#include <cstdlib>
#include <cstring>

#include "settings/config_model.h"

namespace orbiton::trace {

using control::TraceHeader;
using control::TraceRecord;

namespace {

// These bounds serve isPrintable on the way out and kStateField on the way in, so both sides
// accept the same states. They also fit the int8_t that a record keeps a state in.
constexpr int32_t kLowestState = -19;
constexpr int32_t kHighestState = 18;

// Indexed by the button value under kTraceButtonMask, both to print it and to read it back, so the
// order here has to follow the button constants.
const char* const kButtonNames[] = {"none", "right", "left"};

// Depends on the numeric order of the kinds: a new kind numbered between these two would be taken
// for a chain decision.
bool isChainDecision(uint8_t kind) { return kind >= control::kTraceAccepted && kind <= control::kTraceTimeout; }

bool isState(int32_t state) { return state >= kLowestState && state <= kHighestState; }

// ---- writing ----------------------------------------------------------------

struct Line {
    char text[kLineCapacity];
    // The builder points into text of this same object, so a copied Line would still write into
    // the first one's text.
    TextBuilder b{text, sizeof text};
};

// Which records the text keeps: paused and late lines always; ticks and
// chain decisions from the first tick from idle on. A record that cannot
// be printed is left out (bad) and ends what is kept up to the next tick
// from idle, as if the records started there.
struct Selection {
    // Carries the choice from one record to the next, so a Selection has to see the records once
    // each and in order, and a second pass needs a new one.
    bool started = false;

    bool keeps(const TraceRecord& r, bool& bad) {
        bad = !isPrintable(r);
        if (bad) {
            started = false;
            return false;
        }
        // For a tick 3 -> 4, an accepted, a paused and a tick 0 -> 1, the first two are left out,
        // the paused line is kept, and the last tick sets started, so that it and what follows are
        // kept.
        if (r.kind == control::kTraceTick && r.before == 0) started = true;
        return started || !(r.kind == control::kTraceTick || isChainDecision(r.kind));
    }
};

// The comparison is made against what is still free above a, so the sum itself is not formed when
// it would wrap.
uint32_t saturatedSum(uint32_t a, uint32_t b) { return b > UINT32_MAX - a ? UINT32_MAX : a + b; }

// ---- reading ----------------------------------------------------------------

struct Field {
    // The name appears in the out of range message; both bounds are inclusive.
    const char* name;
    int64_t lowest;
    int64_t highest;
};

constexpr Field kStateField = {"state", kLowestState, kHighestState};
constexpr Field kCoordinateField = {"coordinate", INT32_MIN, INT32_MAX};

// One line's text, read from the front.
struct Cursor {
    std::string_view s;
    // Stays at most s.size(), so the subtractions below do not wrap.
    size_t i = 0;

    // Moves forward on a full match and stays put otherwise, which lets callers try one word after
    // another at the same place.
    bool word(std::string_view w) {
        // memcmp, not compare or substr: nothing here may throw.
        if (s.size() - i < w.size() || std::memcmp(s.data() + i, w.data(), w.size()) != 0) return false;
        i += w.size();
        return true;
    }
    // Whether the rest of the line is w; nothing is read when it is not.
    bool rest(std::string_view w) {
        // The length is compared first, because word would move the position on a mere prefix.
        return s.size() - i == w.size() && word(w);
    }
    bool done() const { return i == s.size(); }
};

// Garbled means the text does not have the formatter's form, OutOfRange that it is a proper number
// outside the field; the second gets a message with the bounds.
enum class Read { Ok, Garbled, OutOfRange };

// A number as the formatter writes it: "0", or digits without a leading
// zero, with a '-' in front of a negative one.
Read readNumber(Cursor& c, const Field& field, int64_t& out) {
    const bool negative = c.word("-");
    const size_t first = c.i;
    int64_t value = 0;
    bool big = false;
    while (c.i < c.s.size() && c.s[c.i] >= '0' && c.s[c.i] <= '9') {
        // value is at most 999999999999 when multiplied, so it fits easily in 64 bits. The
        // remaining digits are still consumed, so a number of 30 digits is reported as out of
        // range and not as garbled.
        if (value > INT64_C(999999999999)) big = true;  // far beyond any field; stop growing
        else value = value * 10 + (c.s[c.i] - '0');
        ++c.i;
    }
    const size_t digits = c.i - first;
    if (digits == 0) return Read::Garbled;
    // "0" passes, "007" does not: a number has one spelling, the one addDecimal gives it.
    if (digits > 1 && c.s[first] == '0') return Read::Garbled;
    if (negative && value == 0 && !big) return Read::Garbled;  // "-0"
    if (negative) value = -value;
    if (big || value < field.lowest || value > field.highest) return Read::OutOfRange;
    // Written on success alone; after a failure the caller's value is as it was.
    out = value;
    return Read::Ok;
}

// Reads lines into out and reports into error, both owned by the caller. parseTrace raises lineNo
// before handing over a line, since the header is told apart by it and the messages carry it.
struct Reader {
    uint32_t ownVersion;
    TraceText& out;
    TraceError& error;
    uint32_t lineNo = 0;
    bool failed = false;

    bool fail(uint32_t line, std::string_view what, std::string_view more = {}) {
        // The first message stands. A precise one, such as a range error, is thus not replaced by
        // the more general ones that callers report as the failure travels up. The result is false
        // in both cases, so callers can return it directly.
        if (failed) return false;
        failed = true;
        error.line = line;
        TextBuilder(error.what, sizeof error.what).add(what).add(more);
        return false;
    }

    bool garbled(const char* kind) {
        if (failed) return false;
        char what[64];
        TextBuilder(what, sizeof what).add("garbled ").add(kind).add(" line");
        return fail(lineNo, what);
    }

    // A number of the field, then the word after it (which may be empty).
    bool number(Cursor& c, const Field& field, int64_t& value, std::string_view after = {}) {
        // False comes with a recorded error for a number out of range, but without one for a
        // garbled number or a wrong word after it; the line's reader then calls garbled to fill
        // that gap.
        switch (readNumber(c, field, value)) {
        case Read::Ok: return after.empty() || c.word(after);
        case Read::Garbled: return false;
        case Read::OutOfRange: {
            char what[96];
            TextBuilder b(what, sizeof what);
            b.add(field.name).add(" out of range (").addDecimal(field.lowest).add("..").addDecimal(field.highest).add(")");
            return fail(lineNo, what);
        }
        }
        return false;
    }
    bool int32(Cursor& c, const char* name, int32_t& value, std::string_view after = {}) {
        int64_t v = 0;
        // The bounds are those of the target type, so the cast below loses nothing; value is left
        // alone unless the word after the number matched too.
        if (!number(c, Field{name, INT32_MIN, INT32_MAX}, v, after)) return false;
        value = static_cast<int32_t>(v);
        return true;
    }
    bool uint32(Cursor& c, const char* name, uint32_t& value, std::string_view after = {}) {
        int64_t v = 0;
        if (!number(c, Field{name, 0, UINT32_MAX}, v, after)) return false;
        value = static_cast<uint32_t>(v);
        return true;
    }
    bool ranged(Cursor& c, const Field& field, int32_t& value, std::string_view after = {}) {
        int64_t v = 0;
        if (!number(c, field, v, after)) return false;
        value = static_cast<int32_t>(v);
        return true;
    }

    // ---- the header ----

    bool firstLine(std::string_view line) {
        Cursor c{line};
        if (!c.word("ORBITON trace ")) return fail(lineNo, "not a trace");
        int64_t layout = 0;
        // Calls readNumber directly, so that a layout number beyond 32 bits also gives "not a
        // trace" and no message about a range.
        if (readNumber(c, Field{"layout", 0, UINT32_MAX}, layout) != Read::Ok || !c.done()) return fail(lineNo, "not a trace");
        // Checked on the first line, before other lines are read by rules that belong to this
        // layout.
        if (layout != control::kTraceLayout) {
            char what[96];
            TextBuilder(what, sizeof what)
                .add("a trace of another layout (")
                .addDecimal(layout)
                .add("; this reads layout ")
                .addDecimal(control::kTraceLayout)
                .add(")");
            return fail(lineNo, what);
        }
        out.header.layout = control::kTraceLayout;
        return true;
    }

    bool versionLine(std::string_view line) {
        Cursor c{line};
        int64_t major = 0, minor = 0;
        if (!c.word("version ") || readNumber(c, Field{"", 0, 255}, major) != Read::Ok || !c.word(".")) {
            return garbled("version");
        }
        // The minor number has two digits at least: "05", "21", "100".
        const size_t first = c.i;
        if (c.word("0")) {
            if (c.i == c.s.size() || c.s[c.i] < '1' || c.s[c.i] > '9') return garbled("version");
            minor = c.s[c.i++] - '0';
        } else if (readNumber(c, Field{"", 10, 255}, minor) != Read::Ok) {
            return garbled("version");
        }
        if (!c.done() || c.i - first < 2) return garbled("version");
        // The major number goes into the low byte and the minor into the next: version 2.05 is 2 +
        // 5 * 256 = 1282. Both were read within 0 to 255, so they cannot run into each other.
        const uint32_t version = static_cast<uint32_t>(major) | static_cast<uint32_t>(minor) << 8;
        if (version != ownVersion) {
            char what[96];
            TextBuilder b(what, sizeof what);
            b.add("a trace of another version (");
            addVersion(b, version);
            b.add("; this is ");
            addVersion(b, ownVersion);
            b.add(")");
            return fail(lineNo, what);
        }
        out.header.programVersion = version;
        return true;
    }

    bool settingsLine(std::string_view line) {
        TraceHeader& h = out.header;
        Cursor c{line};
        // The && chain consumes the line from left to right, and the text between two numbers is
        // passed along with the number before it. It stops at the first mismatch, leaving the
        // later fields as they were.
        const bool ok = c.word("period ") && int32(c, "period", h.tickMs, " ms, timeout ") &&
                        int32(c, "timeout", h.timeoutTicks, " ticks, MinRadius ") &&
                        int32(c, "MinRadius", h.minRadius, ", centre ") && ranged(c, kCoordinateField, h.centreX, " ") &&
                        ranged(c, kCoordinateField, h.centreY, ", stopmode ") && int32(c, "stopmode", h.stopMode) &&
                        c.done();
        return ok || garbled("settings");
    }

    bool gestureLine(std::string_view line, int kind) {
        TraceHeader& h = out.header;
        Cursor c{line};
        // The kinds have to come in their numeric order. A line of another kind gets a message
        // naming the expected one, which shows a missing or swapped line better than "garbled"
        // would.
        if (!c.word("gesture ") || !c.word(gestureKindName(kind)) || !c.word(" level ")) {
            char what[64];
            TextBuilder(what, sizeof what).add("expected the gesture line of ").add(gestureKindName(kind));
            return fail(lineNo, what);
        }
        bool ok = int32(c, "level", h.turnLevel[kind], " split ") &&
                  ranged(c, Field{"split", 0, 1}, h.split[kind], " codes");
        // ok is tested before each zone, so reading stops at the first bad code; done then refuses
        // a line with more codes than zones.
        for (int zone = 0; ok && zone < kZoneCount; ++zone) ok = c.word(" ") && int32(c, "code", h.codes[kind][zone]);
        return (ok && c.done()) || garbled("gesture");
    }

    bool ringLine(std::string_view line) {
        TraceHeader& h = out.header;
        Cursor c{line};
        // The left out count goes into TraceText and not into the header; parseTrace adds it to
        // the records read to get recordCount.
        const bool ok = c.word("ring ") && uint32(c, "capacity", h.capacity, " records, ") &&
                        uint32(c, "overwritten", h.overwritten, " overwritten, ") &&
                        uint32(c, "left out", out.leftOut, " left out") && c.done();
        return ok || garbled("ring");
    }

    bool headerLine(std::string_view line) {
        switch (lineNo) {
        case 1: return firstLine(line);
        case 2: return versionLine(line);
        case 3: return settingsLine(line);
        case 10: return ringLine(line);
        default: return gestureLine(line, static_cast<int>(lineNo) - 4);
        }
    }

    // ---- the body ----

    bool tickLine(Cursor& c, TraceRecord& r) {
        int32_t before = 0, after = 0;
        const bool ok = uint32(c, "time", r.time, " at ") && ranged(c, kCoordinateField, r.value[0], " ") &&
                        ranged(c, kCoordinateField, r.value[1], " from ") &&
                        ranged(c, kCoordinateField, r.value[2], " ") &&
                        ranged(c, kCoordinateField, r.value[3], " button ");
        if (!ok) return garbled("tick");
        int button = -1;
        for (int b = 2; b >= 0 && button < 0; --b)
            if (c.word(kButtonNames[b])) button = b;  // "right" before "none": no name is a prefix of another
        if (button < 0) return garbled("tick");
        r.button = static_cast<uint8_t>(button);
        // The flag is optional in the text and shares the byte with the button, so it is added
        // after the button is stored.
        if (c.word(" box")) r.button |= control::kTraceFlagBoxOpen;
        if (!(c.word(" state ") && ranged(c, kStateField, before, " -> ") && ranged(c, kStateField, after) && c.done()))
            return garbled("tick");
        r.kind = control::kTraceTick;
        // kStateField has limited both states to -19..18, so they fit in eight bits.
        r.before = static_cast<int8_t>(before);
        r.after = static_cast<int8_t>(after);
        return true;
    }

    bool acceptedLine(Cursor& c, TraceRecord& r) {
        int kind = -1;
        // The first name that matches is taken. If one kind's name were the beginning of a later
        // kind's name, lines of the later kind would stop at " zone " and be garbled.
        for (int k = 0; k < kGestureKindCount && kind < 0; ++k)
            if (c.word(gestureKindName(k))) kind = k;
        const bool ok = kind >= 0 && c.word(" zone ") && ranged(c, Field{"zone", 0, kZoneCount - 1}, r.value[1], " level ") &&
                        int32(c, "level", r.value[2], " code ") && int32(c, "code", r.value[3]) && c.done();
        if (!ok) return garbled("accepted");
        r.kind = control::kTraceAccepted;
        r.value[0] = kind;
        return true;
    }

    bool droppedLine(Cursor& c, TraceRecord& r) {
        // Once the opening words match, the line is taken as this kind, and a fault further on is
        // reported as garbled without trying the other reasons.
        if (c.word("too small (")) {
            const bool ok = ranged(c, Field{"sides", 0, 4}, r.value[1], " of 4 sides >= MinRadius ") &&
                            int32(c, "MinRadius", r.value[2], ")") && c.done();
            if (!ok) return garbled("dropped");
            r.kind = control::kTraceTooSmall;
            return true;
        }
        if (c.rest("confirmation box open")) {
            r.kind = control::kTraceBoxOpen;
            return true;
        }
        // The text holds no zone, level or code for this kind, so a record read back has zeros
        // there even when the one written had values.
        if (c.rest("no action assigned")) {
            r.kind = control::kTraceNoAction;
            return true;
        }
        return garbled("dropped");
    }

    bool endedLine(Cursor& c, TraceRecord& r) {
        if (c.rest("cursor still")) {
            r.kind = control::kTraceCursorStill;
            return true;
        }
        if (c.rest("direction broke")) {
            r.kind = control::kTraceDirectionBroke;
            return true;
        }
        if (c.word("timeout after ") && int32(c, "ticks", r.value[0], " ticks") && c.done()) {
            r.kind = control::kTraceTimeout;
            return true;
        }
        return garbled("ended");
    }

    bool lateLine(Cursor& c, TraceRecord& r) {
        uint32_t ms = 0;
        if (!(uint32(c, "milliseconds", ms, " ms after the previous one") && c.done())) return garbled("ticks late");
        r.kind = control::kTraceLate;
        // The unsigned count is kept in a signed slot: 3000000000 becomes -1294967296, and
        // formatRecord casts it back to uint32_t to print 3000000000 again.
        r.value[0] = static_cast<int32_t>(ms);
        return true;
    }

    // A body line into r; ends (the end line) sets ended and count.
    bool bodyLine(std::string_view line, TraceRecord& r, bool& ended, uint32_t& count) {
        // Cleared first, because the line readers set just the fields their line shows; the
        // others, such as the time of a decision, read as zero.
        r = TraceRecord{};
        Cursor c{line};
        // The opening words are consumed here, so the line readers start right after them.
        if (c.word("tick ")) return tickLine(c, r);
        if (c.word("accepted ")) return acceptedLine(c, r);
        if (c.word("dropped: ")) return droppedLine(c, r);
        if (c.word("ended: ")) return endedLine(c, r);
        if (c.word("ticks late: the tick came ")) return lateLine(c, r);
        if (c.word("paused")) {
            if (!c.done()) return garbled("paused");
            r.kind = control::kTracePaused;
            return true;
        }
        if (c.word("end: ")) {
            // The count is handed out and not compared here; parseTrace checks it against the
            // records it stored once the text is used up.
            if (!(uint32(c, "count", count, " records") && c.done())) return garbled("end");
            ended = true;
            return true;
        }
        return fail(lineNo, "unknown line");
    }
};

}  // namespace

void addVersion(TextBuilder& text, uint32_t versionAnswer) {
    const uint32_t minor = control::versionMinor(versionAnswer);
    // The minor number is padded to two digits: 5 is written as ".05", 21 as ".21".
    text.addDecimal(control::versionMajor(versionAnswer)).add(minor < 10 ? ".0" : ".").addDecimal(minor);
}

// Decides what formatRecord may print. The kind, zone and button are checked because they select
// names or must lie in the range the reader accepts; kinds whose printed values may be any number
// pass at once, and an unknown kind does not.
bool isPrintable(const TraceRecord& r) {
    switch (r.kind) {
    case control::kTraceTick:
        // A bit outside the button mask and the box flag refuses the record, since the line has no
        // place to show it.
        return (r.button & ~(control::kTraceButtonMask | control::kTraceFlagBoxOpen)) == 0 &&
               (r.button & control::kTraceButtonMask) <= ButtonLeft && isState(r.before) && isState(r.after);
    case control::kTraceAccepted:
        return r.value[0] >= 0 && r.value[0] < kGestureKindCount && r.value[1] >= 0 && r.value[1] < kZoneCount;
    case control::kTraceTooSmall: return r.value[1] >= 0 && r.value[1] <= 4;
    case control::kTraceNoAction:
    case control::kTraceBoxOpen:
    case control::kTraceCursorStill:
    case control::kTraceDirectionBroke:
    case control::kTraceTimeout:
    case control::kTracePaused:
    case control::kTraceLate: return true;
    default: return false;
    }
}

bool formatRecord(const TraceRecord& r, char (&line)[kLineCapacity]) {
    // Built before the check, so that line is an empty, terminated text when the record is
    // refused.
    TextBuilder b(line, kLineCapacity);
    if (!isPrintable(r)) return false;
    switch (r.kind) {
    case control::kTraceTick:
        b.add("tick ").addDecimal(r.time).add(" at ").addDecimal(r.value[0]).add(" ").addDecimal(r.value[1]);
        b.add(" from ").addDecimal(r.value[2]).add(" ").addDecimal(r.value[3]);
        b.add(" button ").add(kButtonNames[r.button & control::kTraceButtonMask]);
        if (r.button & control::kTraceFlagBoxOpen) b.add(" box");
        b.add(" state ").addDecimal(r.before).add(" -> ").addDecimal(r.after);
        break;
    case control::kTraceAccepted:
        b.add("accepted ").add(gestureKindName(r.value[0])).add(" zone ").addDecimal(r.value[1]);
        b.add(" level ").addDecimal(r.value[2]).add(" code ").addDecimal(r.value[3]);
        break;
    case control::kTraceNoAction: b.add("dropped: no action assigned"); break;
    case control::kTraceTooSmall:
        b.add("dropped: too small (").addDecimal(r.value[1]).add(" of 4 sides >= MinRadius ").addDecimal(r.value[2]).add(")");
        break;
    case control::kTraceBoxOpen: b.add("dropped: confirmation box open"); break;
    case control::kTraceCursorStill: b.add("ended: cursor still"); break;
    case control::kTraceDirectionBroke: b.add("ended: direction broke"); break;
    case control::kTraceTimeout: b.add("ended: timeout after ").addDecimal(r.value[0]).add(" ticks"); break;
    case control::kTracePaused: b.add("paused"); break;
    case control::kTraceLate:
        // Without the cast back to unsigned, a gap stored with the top bit set would be printed as
        // a negative number.
        b.add("ticks late: the tick came ").addDecimal(static_cast<uint32_t>(r.value[0])).add(" ms after the previous one");
        break;
    }
    return true;
}

// Stops with false as soon as the sink refuses a line. figures may be null; otherwise it is filled
// before the first line goes out and its line count follows the sink, so it is also usable after a
// refusal.
bool formatDump(const TraceHeader& h, const TraceRecord* records, size_t count, LineSink& sink, DumpFigures* figures,
                uint32_t leftOutBefore) {
    DumpFigures f;
    // Starts from what the caller had already left out, so the ring line gives one total for both.
    f.leftOut = leftOutBefore;
    {
        // A Selection of its own for counting. The writing pass below starts afresh over the same
        // records and so makes the same choices, which is what makes the two counts agree.
        Selection selection;
        for (size_t i = 0; i < count; ++i) {
            bool bad = false;
            if (selection.keeps(records[i], bad)) continue;
            f.leftOut = saturatedSum(f.leftOut, 1);
            if (bad) f.bad = saturatedSum(f.bad, 1);
        }
    }
    if (figures) *figures = DumpFigures{0, f.leftOut, f.bad};

    Line lines[3];
    lines[0].b.add("ORBITON trace ").addDecimal(h.layout);
    lines[1].b.add("version ");
    addVersion(lines[1].b, h.programVersion);
    lines[2].b.add("period ").addDecimal(h.tickMs).add(" ms, timeout ").addDecimal(h.timeoutTicks);
    lines[2].b.add(" ticks, MinRadius ").addDecimal(h.minRadius).add(", centre ").addDecimal(h.centreX).add(" ");
    lines[2].b.addDecimal(h.centreY).add(", stopmode ").addDecimal(h.stopMode);
    for (const Line& l : lines)
        if (!sink.line(l.text)) return false;
    for (int kind = 0; kind < kGestureKindCount; ++kind) {
        Line l;
        l.b.add("gesture ").add(gestureKindName(kind)).add(" level ").addDecimal(h.turnLevel[kind]);
        l.b.add(" split ").addDecimal(h.split[kind]).add(" codes");
        for (int zone = 0; zone < kZoneCount; ++zone) l.b.add(" ").addDecimal(h.codes[kind][zone]);
        if (!sink.line(l.text)) return false;
    }
    {
        Line l;
        l.b.add("ring ").addDecimal(h.capacity).add(" records, ").addDecimal(h.overwritten).add(" overwritten, ");
        l.b.addDecimal(f.leftOut).add(" left out");
        if (!sink.line(l.text)) return false;
    }

    Selection selection;
    for (size_t i = 0; i < count; ++i) {
        bool bad = false;
        if (!selection.keeps(records[i], bad)) continue;
        char line[kLineCapacity];
        // The result can be ignored: keeps has already refused what isPrintable does not pass.
        formatRecord(records[i], line);
        if (!sink.line(line)) return false;
        f.lines = saturatedSum(f.lines, 1);
        if (figures) figures->lines = f.lines;
    }
    Line end;
    // Counts record lines without the header, the figure parseTrace compares with the records it
    // stored.
    end.b.add("end: ").addDecimal(f.lines).add(" records");
    return sink.line(end.text);
}

// The records come from malloc in parseTrace and belong to this object.
TraceText::~TraceText() { std::free(items); }

bool parseTrace(std::string_view text, uint32_t ownVersion, TraceText& out, TraceError& error) {
    // out may hold an earlier trace, so its records are released and its fields reset before
    // reading begins.
    std::free(out.items);
    out.items = nullptr;
    out.used = 0;
    out.header = TraceHeader{};
    out.leftOut = 0;
    error = TraceError{};

    Reader reader{ownVersion, out, error};
    // Gives the records back and passes the message through fail, which drops it if the reader
    // already recorded a closer one. Header fields read before the failure stay in out.
    auto failWith = [&](uint32_t line, const char* what) {
        reader.fail(line, what);
        std::free(out.items);
        out.items = nullptr;
        out.used = 0;
        return false;
    };
    if (text.empty()) return failWith(1, "the file is empty");

    // Every line but the header's and the end line may be a record.
    size_t lines = 0;
    // Counts the lines in advance to size the record array once: "a\nb" has one LF and, as it does
    // not end in one, two lines.
    for (char ch : text) lines += ch == '\n';
    if (text.back() != '\n') ++lines;
    // Keeps lineNo, a uint32_t, and the lineNo + 1 of the messages below from wrapping.
    if (lines > UINT32_MAX - 1) return failWith(1, "too many lines");

    bool ended = false, started = false;
    uint32_t endCount = 0;
    size_t at = 0;
    while (at < text.size()) {
        const size_t lf = text.find('\n', at);
        const size_t stop = lf == std::string_view::npos ? text.size() : lf;
        std::string_view line(text.data() + at, stop - at);
        at = lf == std::string_view::npos ? text.size() : lf + 1;
        // A CR before the LF is dropped before the length is measured, so text with CRLF line ends
        // reads the same.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        reader.lineNo += 1;

        if (line.size() > kMaxLineBytes) return failWith(reader.lineNo, "a line longer than 200 bytes");
        if (ended) return failWith(reader.lineNo, "a line after the end line");
        if (reader.lineNo <= kHeaderLines) {
            if (!reader.headerLine(line)) return failWith(reader.lineNo, "garbled line");
            if (reader.lineNo == kHeaderLines && lines > kHeaderLines) {
                // A file of 14 lines with 10 header lines gets room for 4 records, enough for 3
                // and the end line. As a body line stores one record at most, the append below
                // needs no check of its own.
                const size_t room = lines - kHeaderLines;
                // When the size would wrap, items stays null and the next test reports it like a
                // failed malloc.
                if (room <= SIZE_MAX / sizeof(TraceRecord))
                    out.items = static_cast<TraceRecord*>(std::malloc(room * sizeof(TraceRecord)));
                if (out.items == nullptr) return failWith(reader.lineNo + 1, "out of memory for the records");
            }
            continue;
        }
        TraceRecord r;
        if (!reader.bodyLine(line, r, ended, endCount)) return failWith(reader.lineNo, "garbled line");
        // The end line is not a record; going round again lets the check above refuse a further
        // line.
        if (ended) continue;
        if (r.kind == control::kTraceTick && r.before == 0) started = true;
        // The same rule by which Selection writes: a chain is readable from its start alone, while
        // paused and late lines may stand before it.
        if (!started && (r.kind == control::kTraceTick || isChainDecision(r.kind)))
            return failWith(reader.lineNo, "a tick or chain decision before the first tick from idle");
        out.items[out.used++] = r;
    }
    // Tested before the end line, so that a short header is named as such; lineNo + 1 is the line
    // that is missing.
    if (reader.lineNo < kHeaderLines) return failWith(reader.lineNo + 1, "the trace is cut in its header");
    if (!ended) return failWith(reader.lineNo + 1, "the trace is cut: no end line");
    // Notices records lost or added in the middle, where the text still has a proper end line.
    if (endCount != out.used) {
        char what[120];
        TextBuilder(what, sizeof what)
            .add("the end line counts ")
            .addDecimal(endCount)
            .add(" records; the trace has ")
            .addDecimal(out.used);
        return failWith(reader.lineNo, what);
    }
    // Compared by subtraction so that the sum below cannot wrap; 3 records read and 2 left out
    // give a recordCount of 5.
    if (out.used > UINT32_MAX - out.leftOut) return failWith(kHeaderLines, "more records than a trace can count");
    out.header.recordCount = out.used + out.leftOut;
    return true;
}

}  // namespace orbiton::trace
