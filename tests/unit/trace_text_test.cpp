/*
 * Checks both directions between decision trace records and their text: formatRecord and
 * formatDump write lines, parseTrace reads a whole text back. Small builders make headers and
 * records, and a collecting sink takes the dump's lines, so that a test can compare them, join
 * them into a text, damage that text and parse it. One fixed set of thirteen records serves the
 * reading tests, and its order fixes the line numbers the error table expects. The writer leaves
 * out chain records that come before a tick from idle, while the reader reports the same situation
 * as an error.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "control/control_protocol.h"
#include "control/trace_protocol.h"
#include "settings/config_model.h"
#include "trace/trace_text.h"

namespace orbiton::trace {
namespace {

using control::TraceHeader;
using control::TraceRecord;

// Stands in for the dump's destination. It keeps the lines without line ends and can refuse one by
// its index, which lets a test stop a dump at a chosen place.
struct Collected final : LineSink {
    std::vector<std::string> lines;
    size_t refuseAt = SIZE_MAX;  // the line refused, counting from 0
    bool line(const char* text) override {
        // The refused line is not stored, so the count stays at refuseAt and a further line would
        // be refused as well. After a failed dump, lines.size() is therefore the number of lines
        // taken before the refusal.
        if (lines.size() == refuseAt) return false;
        lines.push_back(text);
        return true;
    }
    // Gives each line its line end, the last one too; edited() relies on that when it splits the
    // text again.
    std::string text() const {
        std::string t;
        for (const std::string& l : lines) t += l + "\n";
        return t;
    }
};

// A header whose array entries tell their own place: codes[3][2] is 32, so swapped gestures or
// zones show up in the text. recordCount stays 0 here, as no record is known yet; the round trip
// test sets it itself before comparing.
TraceHeader sampleHeader() {
    TraceHeader h{};
    h.layout = control::kTraceLayout;
    h.programVersion = control::kVersionAnswer;
    h.capacity = control::kTraceCapacity;
    h.overwritten = 17;
    h.tickMs = 50;
    h.timeoutTicks = 20;
    h.minRadius = 30;
    h.centreX = 512;
    h.centreY = 384;
    h.stopMode = 1;
    for (int k = 0; k < 6; ++k) {
        // Runs 1, 2, 3, 1, 2, 3 over the six gestures while split alternates 0 and 1, so two
        // neighbouring gesture lines differ in both.
        h.turnLevel[k] = k % 3 + 1;
        h.split[k] = k % 2;
        for (int z = 0; z < 5; ++z) h.codes[k][z] = k * 10 + z;
    }
    return h;
}

// Builds a tick record from the sample, the point before it and the states on either side. The
// button argument is the whole byte, flags included. States are narrowed to int8_t, which still
// holds the just too large -20 and 19 the tests pass in.
TraceRecord tick(uint32_t time, int32_t x, int32_t y, int32_t px, int32_t py, uint8_t button, int before, int after) {
    // Value initialisation zeroes the fields not set below; expectSameRecords compares whole
    // records byte by byte, so nothing may be left undetermined.
    TraceRecord r{};
    r.time = time;
    r.kind = control::kTraceTick;
    r.button = button;
    r.before = static_cast<int8_t>(before);
    r.after = static_cast<int8_t>(after);
    r.value[0] = x;
    r.value[1] = y;
    r.value[2] = px;
    r.value[3] = py;
    return r;
}

// Builds a record of another kind than a tick; what the four values mean depends on the kind. The
// time is a nonzero number that the expected lines do not contain, which shows that decisions are
// printed without it.
TraceRecord event(uint8_t kind, int32_t v0 = 0, int32_t v1 = 0, int32_t v2 = 0, int32_t v3 = 0) {
    TraceRecord r{};
    r.time = 4321;
    r.kind = kind;
    r.value[0] = v0;
    r.value[1] = v1;
    r.value[2] = v2;
    r.value[3] = v3;
    return r;
}

// Formats one record and, on the way, holds formatRecord's result against isPrintable, so the two
// cannot disagree on a record in the table without a failure.
std::string formatted(const TraceRecord& r) {
    char line[kLineCapacity];
    // Filled with a visible letter first: a record that is not printable must still give an empty
    // string, so formatRecord has to write the terminator itself instead of leaving the buffer
    // alone.
    std::memset(line, 'U', sizeof line);
    const bool printed = formatRecord(r, line);
    EXPECT_EQ(printed, isPrintable(r));
    return line;
}

// The low byte is the major number and the next byte the minor. 0x1501 gives 1 and 0x15 = 21, so
// 1.21; 0x0501 pads its 5 to 05, and 0x6402 shows that a minor of 100 keeps its three digits. The
// upper 16 bits are ignored, as 0xABCD1501 shows.
TEST(TraceText, VersionHasAMinorOfTwoDigitsAtLeast) {
    struct Case { uint32_t answer; const char* text; };
    const Case cases[] = {{0x1501, "1.21"}, {0x0501, "1.05"}, {0x3201, "1.50"}, {0x0002, "2.00"},
                          {0x6402, "2.100"}, {0xFFFF, "255.255"}, {0xABCD1501, "1.21"}};
    for (const Case& c : cases) {
        char text[16];
        // The builder writes straight into text, which is compared right after addVersion with no
        // closing call, so the terminator has to be in place by then.
        TextBuilder b(text, sizeof text);
        addVersion(b, c.answer);
        EXPECT_STREQ(text, c.text) << std::hex << c.answer;
    }
}

// The printable rows include the extremes of each number type. The rows with an empty line sit
// just outside a limit: state -20 or 19, gesture 6, zone 5, or 5 sides of 4.
TEST(TraceText, EachRecordKindHasItsLine) {
    // The box flag shares a byte with the button, so the rows combine them with |. The writer must
    // take the two apart and turn down a byte with some other bit set.
    const uint8_t box = control::kTraceFlagBoxOpen;
    struct Case { TraceRecord record; const char* line; };
    // For an accepted gesture the values are gesture, zone, level and code, with gestures counted
    // D0R, D0L, D1R, D1L, D2R, D2L: 2 is D1R and 5 is D2L. For a gesture that was too small the
    // second value is the number of sides and the third MinRadius; the first does not appear in
    // the line. A late tick's value is printed as unsigned, so -1 becomes 4294967295.
    const Case cases[] = {
        {tick(123456, 100, 200, 99, 201, ButtonNone, 0, 1), "tick 123456 at 100 200 from 99 201 button none state 0 -> 1"},
        {tick(123506, 96, 210, 100, 200, ButtonRight, 1, 2), "tick 123506 at 96 210 from 100 200 button right state 1 -> 2"},
        {tick(123556, 96, 210, 96, 210, ButtonLeft | box, 3, 0),
         "tick 123556 at 96 210 from 96 210 button left box state 3 -> 0"},
        {tick(UINT32_MAX, INT32_MIN, INT32_MAX, -1, 0, ButtonNone | box, -19, 18),
         "tick 4294967295 at -2147483648 2147483647 from -1 0 button none box state -19 -> 18"},
        {event(control::kTraceAccepted, 2, 0, 1, 12), "accepted D1R zone 0 level 1 code 12"},
        {event(control::kTraceAccepted, 5, 4, -7, INT32_MIN), "accepted D2L zone 4 level -7 code -2147483648"},
        {event(control::kTraceTooSmall, 3, 1, 30), "dropped: too small (1 of 4 sides >= MinRadius 30)"},
        {event(control::kTraceBoxOpen, 1), "dropped: confirmation box open"},
        {event(control::kTraceNoAction, 0, 2, 1, 0), "dropped: no action assigned"},
        {event(control::kTraceCursorStill), "ended: cursor still"},
        {event(control::kTraceDirectionBroke), "ended: direction broke"},
        {event(control::kTraceTimeout, 20), "ended: timeout after 20 ticks"},
        {event(control::kTracePaused), "paused"},
        {event(control::kTraceLate, 180), "ticks late: the tick came 180 ms after the previous one"},
        {event(control::kTraceLate, -1), "ticks late: the tick came 4294967295 ms after the previous one"},
        // Not printable: an empty line.
        {event(0), ""},
        {event(control::kTraceLate + 1), ""},
        {event(255), ""},
        {tick(1, 0, 0, 0, 0, 3, 0, 1), ""},                // no fourth button
        {tick(1, 0, 0, 0, 0, ButtonLeft | 0x04, 0, 1), ""},  // an unknown flag
        {tick(1, 0, 0, 0, 0, ButtonNone, -20, 1), ""},
        {tick(1, 0, 0, 0, 0, ButtonNone, 0, 19), ""},
        {event(control::kTraceAccepted, 6, 0, 1, 1), ""},
        {event(control::kTraceAccepted, -1, 0, 1, 1), ""},
        {event(control::kTraceAccepted, 0, 5, 1, 1), ""},
        {event(control::kTraceTooSmall, 0, 5, 30), ""},
        {event(control::kTraceTooSmall, 0, -1, 30), ""},
    };
    for (const Case& c : cases) EXPECT_EQ(formatted(c.record), c.line) << c.line;
}

// Pins the whole layout: ten header lines, one line for each record, then the end line with the
// count. parseTrace reads this same form, so a change to a line here needs the matching change in
// the reader.
TEST(TraceText, DumpHasTheHeaderTheBodyAndTheCount) {
    const TraceRecord records[] = {tick(1000, 10, 20, 11, 21, ButtonNone, 0, 1), event(control::kTraceCursorStill),
                                   event(control::kTracePaused)};
    Collected out;
    DumpFigures figures;
    ASSERT_TRUE(formatDump(sampleHeader(), records, 3, out, &figures));
    const std::vector<std::string> expected = {
        "ORBITON trace 1",
        "version 1.21",
        "period 50 ms, timeout 20 ticks, MinRadius 30, centre 512 384, stopmode 1",
        "gesture D0R level 1 split 0 codes 0 1 2 3 4",
        "gesture D0L level 2 split 1 codes 10 11 12 13 14",
        "gesture D1R level 3 split 0 codes 20 21 22 23 24",
        "gesture D1L level 1 split 1 codes 30 31 32 33 34",
        "gesture D2R level 2 split 0 codes 40 41 42 43 44",
        "gesture D2L level 3 split 1 codes 50 51 52 53 54",
        "ring 8192 records, 17 overwritten, 0 left out",
        "tick 1000 at 10 20 from 11 21 button none state 0 -> 1",
        "ended: cursor still",
        "paused",
        "end: 3 records",
    };
    EXPECT_EQ(out.lines, expected);
    // The figures count record lines alone: 3 here, although the sink received 14 lines.
    EXPECT_EQ(figures.lines, 3u);
    EXPECT_EQ(figures.leftOut, 0u);
    EXPECT_EQ(figures.bad, 0u);
}

// The body of a dump of records (the header's ten lines and the end line off).
std::vector<std::string> bodyOf(const std::vector<TraceRecord>& records, DumpFigures* figures = nullptr,
                                std::string* ring = nullptr) {
    // Formats the records under the sample header and returns just their lines. figures and ring
    // are optional outputs.
    Collected out;
    EXPECT_TRUE(formatDump(sampleHeader(), records.data(), records.size(), out, figures));
    // Index 9 is the last header line, the one that states how many records were left out.
    if (ring) *ring = out.lines[9];
    // Eleven lines are not records: ten of header and the end line itself. With 17 lines in all,
    // the end line must say 6.
    EXPECT_EQ(out.lines.back(), "end: " + std::to_string(out.lines.size() - 11) + " records");
    return std::vector<std::string>(out.lines.begin() + 10, out.lines.end() - 1);
}

// Once the ring has overwritten its oldest records, the first ones kept may belong to a chain
// whose start is gone. The writer drops ticks and chain decisions until a tick whose state before
// is 0, but keeps late and paused records, which stand on their own.
TEST(TraceText, ChainRecordsBeforeTheFirstTickFromIdleAreLeftOut) {
    // Four go: the ticks at 100 and 150, the accepted and the timeout. After the tick at 200
    // nothing more is dropped, even though the tick at 250 starts from state 2 when the one before
    // ended in 1: the writer does not check that states join up.
    const std::vector<TraceRecord> records = {
        tick(100, 5, 5, 6, 6, ButtonNone, 2, 3),  // the ring wrapped inside a chain
        event(control::kTraceLate, 120),
        tick(150, 4, 4, 5, 5, ButtonNone, 3, 0),
        event(control::kTraceAccepted, 0, 0, 1, 1),
        event(control::kTracePaused),
        event(control::kTraceTimeout, 6),
        tick(200, 4, 4, 5, 5, ButtonNone, 0, 1),  // from here on everything is kept
        event(control::kTraceDirectionBroke),
        tick(250, 3, 3, 4, 4, ButtonNone, 2, 0),
        event(control::kTraceCursorStill),
    };
    DumpFigures figures;
    std::string ring;
    const std::vector<std::string> body = bodyOf(records, &figures, &ring);
    const std::vector<std::string> expected = {
        "ticks late: the tick came 120 ms after the previous one",
        "paused",
        "tick 200 at 4 4 from 5 5 button none state 0 -> 1",
        "ended: direction broke",
        "tick 250 at 3 3 from 4 4 button none state 2 -> 0",
        "ended: cursor still",
    };
    EXPECT_EQ(body, expected);
    EXPECT_EQ(ring, "ring 8192 records, 17 overwritten, 4 left out");
    EXPECT_EQ(figures.lines, 6u);
    EXPECT_EQ(figures.leftOut, 4u);
    EXPECT_EQ(figures.bad, 0u);
}

// A record that cannot be printed puts the writer back into the state it has at the start of a
// dump: chain records are dropped until the next tick from idle, and late ticks still pass.
TEST(TraceText, ABrokenRecordLeavesOutItsChainUpToTheNextTickFromIdle) {
    // Of the eight records four are printed. Left out are the tick at 150, the tick at 200 and the
    // accepted that follow from it, and the unknown kind.
    const std::vector<TraceRecord> records = {
        tick(100, 5, 5, 6, 6, ButtonNone, 0, 1),
        tick(150, 4, 4, 5, 5, 3, 1, 2),  // no such button
        tick(200, 3, 3, 4, 4, ButtonNone, 2, 0),
        event(control::kTraceAccepted, 0, 0, 1, 1),
        event(control::kTraceLate, 99),
        event(0x33),  // no such kind
        tick(250, 4, 4, 3, 3, ButtonNone, 0, 11),
        event(control::kTraceDirectionBroke),
    };
    DumpFigures figures;
    std::string ring;
    const std::vector<std::string> body = bodyOf(records, &figures, &ring);
    const std::vector<std::string> expected = {
        "tick 100 at 5 5 from 6 6 button none state 0 -> 1",
        "ticks late: the tick came 99 ms after the previous one",
        "tick 250 at 4 4 from 3 3 button none state 0 -> 11",
        "ended: direction broke",
    };
    EXPECT_EQ(body, expected);
    EXPECT_EQ(ring, "ring 8192 records, 17 overwritten, 4 left out");
    EXPECT_EQ(figures.leftOut, 4u);
    // The two broken records are counted here and in leftOut too, so bad is a part of leftOut and
    // not an addition to it.
    EXPECT_EQ(figures.bad, 2u);
}

// The sink's refusal has to reach the caller as false, wherever it falls in the dump.
TEST(TraceText, ARefusedLineEndsTheDump) {
    const TraceRecord records[] = {tick(1000, 10, 20, 11, 21, ButtonNone, 0, 1), event(control::kTraceCursorStill)};
    // Two records make 13 lines, numbered 0 to 12. The chosen ones are the first header line, the
    // ring line, the last record and the end line.
    for (size_t refused : {size_t{0}, size_t{9}, size_t{11}, size_t{12}}) {
        Collected out;
        out.refuseAt = refused;
        EXPECT_FALSE(formatDump(sampleHeader(), records, 2, out)) << refused;
        EXPECT_EQ(out.lines.size(), refused);
    }
}

// Records of every kind, as the reader gives them back: decisions without
// time, states or the values their lines do not show.
std::vector<TraceRecord> everyKind() {
    // The order matters. The paused and late records come first to show that they need no tick
    // from idle before them; the third record is such a tick, so the chain records after it are
    // kept. EveryBadTextIsOneErrorOnItsLine replaces lines by index, with the first record at
    // index 10, so moving, adding or removing a record here shifts that table.
    std::vector<TraceRecord> records = {
        event(control::kTracePaused),
        event(control::kTraceLate, 70),
        tick(UINT32_MAX, INT32_MIN, INT32_MAX, 7, -7, ButtonNone, 0, -19),
        tick(0, 1, 2, 3, 4, ButtonRight, -19, 18),
        tick(9, 1, 2, 3, 4, ButtonLeft | control::kTraceFlagBoxOpen, 18, 0),
        event(control::kTraceAccepted, 3, 2, INT32_MIN, INT32_MAX),
        event(control::kTraceTooSmall, 0, 4, -30),
        event(control::kTraceBoxOpen),
        event(control::kTraceNoAction),
        event(control::kTraceCursorStill),
        event(control::kTraceDirectionBroke),
        event(control::kTraceTimeout, -5),
        event(control::kTraceLate, static_cast<int32_t>(UINT32_MAX)),
    };
    // Only tick lines carry a time, so the reader has none to give back for the others. Without
    // this step the byte comparison would fail on event()'s 4321.
    for (TraceRecord& r : records)
        if (r.kind != control::kTraceTick) r.time = 0;
    return records;
}

// A complete text that parseTrace accepts, with a line end after each line. The default argument
// is built anew for each call.
std::string validText(std::vector<TraceRecord> records = everyKind()) {
    Collected out;
    EXPECT_TRUE(formatDump(sampleHeader(), records.data(), records.size(), out));
    return out.text();
}

// Returns void because ASSERT_EQ needs it. A wrong count leaves the function before the loop could
// index past the records that were read.
void expectSameRecords(const TraceText& read, const std::vector<TraceRecord>& records) {
    ASSERT_EQ(read.count(), records.size());
    for (size_t i = 0; i < records.size(); ++i)
        EXPECT_EQ(std::memcmp(&read.records()[i], &records[i], sizeof(TraceRecord)), 0) << "record " << i;
}

// Writes a dump, reads it, and writes it again. The header takes the limits of its number types,
// so a reader that passes through a narrower type or loses a sign is caught.
TEST(TraceText, AReadTextGivesBackTheHeaderAndTheRecords) {
    TraceHeader h = sampleHeader();
    h.tickMs = INT32_MIN;
    h.timeoutTicks = INT32_MAX;
    h.minRadius = -1;
    h.centreX = INT32_MIN;
    h.centreY = 0;
    h.stopMode = -3;
    h.capacity = UINT32_MAX;
    h.overwritten = 0;
    h.turnLevel[2] = INT32_MIN;
    h.codes[5][4] = INT32_MAX;
    const std::vector<TraceRecord> records = everyKind();
    Collected out;
    // The last argument says that 5 records were already left out before this dump. The writer
    // adds them to the ring line, and the reader must bring them back as leftOut.
    ASSERT_TRUE(formatDump(h, records.data(), records.size(), out, nullptr, 5));
    const std::string text = out.text();

    TraceText read;
    TraceError error;
    ASSERT_TRUE(parseTrace(text, control::kVersionAnswer, read, error)) << error.line << ": " << error.what;
    // Set after the dump was written, because the reader works the count out: records read plus
    // records left out, here 13 + 5 = 18.
    h.recordCount = static_cast<uint32_t>(records.size()) + 5;
    // Compares all bytes of the header, so a field the text does not carry would show up here as a
    // difference.
    EXPECT_EQ(std::memcmp(&read.header, &h, sizeof h), 0);
    EXPECT_EQ(read.leftOut, 5u);
    expectSameRecords(read, records);

    // Written again, the text is the same.
    Collected again;
    // Passing the read leftOut back in is what makes the ring line come out the same; without it
    // the text would say 0 left out.
    ASSERT_TRUE(formatDump(read.header, read.records(), read.count(), again, nullptr, read.leftOut));
    EXPECT_EQ(again.text(), text);
}

// Files may come with either kind of line end, and the last one may be missing.
TEST(TraceText, CrLfLineEndsAndAMissingLastLineEndAreRead) {
    const std::string lf = validText();
    std::string crlf;
    for (char c : lf) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    // The last form ends in a lone carriage return: the line feed of the final pair is cut off,
    // and the end line must still be recognised.
    const std::string forms[] = {crlf, lf.substr(0, lf.size() - 1), crlf.substr(0, crlf.size() - 2),
                                 crlf.substr(0, crlf.size() - 1)};
    for (const std::string& text : forms) {
        TraceText read;
        TraceError error;
        EXPECT_TRUE(parseTrace(text, control::kVersionAnswer, read, error)) << error.line << ": " << error.what;
        expectSameRecords(read, everyKind());
    }
}

// The valid text's lines with one changed, inserted or taken out.
std::string edited(const std::string& text, size_t index, std::optional<std::string> replacement, bool insert = false) {
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < text.size()) {
        const size_t lf = text.find('\n', at);
        lines.push_back(text.substr(at, lf - at));
        at = lf + 1;
    }
    // insert is tested first and reads the replacement, so it needs one; the new line goes before
    // the one at index. Without insert, no replacement means the line is removed and the later
    // ones move up by one.
    if (insert) lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(index), *replacement);
    else if (!replacement) lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(index));
    else lines[index] = *replacement;
    std::string out;
    for (const std::string& l : lines) out += l + "\n";
    return out;
}

// Each text has one thing wrong and must give exactly this line number and message. A number in
// proper form but too large or too small is out of range, even when it has twenty digits; a
// leading zero, a plus sign or -0 makes the whole line garbled.
TEST(TraceText, EveryBadTextIsOneErrorOnItsLine) {
    const std::string good = validText();  // 10 header lines, 13 records, the end line on line 24
    // Six letters and 195 spaces are 201 bytes, one above the limit. The other has 200, so it gets
    // past the length check and fails on its trailing spaces instead.
    const std::string overlong = "paused" + std::string(195, ' ');
    const std::string longest = "paused" + std::string(194, ' ');
    struct Case { std::string text; uint32_t line; const char* what; };
    const Case cases[] = {
        {"", 1, "the file is empty"},
        {"\n", 1, "not a trace"},
        {"hello\nworld\n", 1, "not a trace"},
        {std::string("\xEF\xBB\xBF") + good, 1, "not a trace"},
        {edited(good, 0, "ORBITON trace 2"), 1, "a trace of another layout (2; this reads layout 1)"},
        {edited(good, 0, "ORBITON trace 01"), 1, "not a trace"},
        {edited(good, 0, "ORBITON trace 1 "), 1, "not a trace"},
        {edited(good, 1, "version 1.20"), 2, "a trace of another version (1.20; this is 1.21)"},
        {edited(good, 1, "version 2.05"), 2, "a trace of another version (2.05; this is 1.21)"},
        {edited(good, 1, "version 1.2"), 2, "garbled version line"},
        {edited(good, 1, "version 1.021"), 2, "garbled version line"},
        {edited(good, 1, "version 256.21"), 2, "garbled version line"},
        {edited(good, 1, "version"), 2, "garbled version line"},
        {edited(good, 2, "period 50, timeout 20 ticks, MinRadius 30, centre 512 384, stopmode 1"), 3,
         "garbled settings line"},
        {edited(good, 2, "period 50 ms, timeout 20 ticks, MinRadius 30, centre 2147483648 384, stopmode 1"), 3,
         "coordinate out of range (-2147483648..2147483647)"},
        {edited(good, 2, "period 50 ms, timeout 99999999999999999999 ticks, MinRadius 30, centre 5 4, stopmode 1"), 3,
         "timeout out of range (-2147483648..2147483647)"},
        {edited(good, 2, "period 50 ms, timeout 20 ticks, MinRadius 030, centre 512 384, stopmode 1"), 3,
         "garbled settings line"},
        {edited(good, 2, "period -0 ms, timeout 20 ticks, MinRadius 30, centre 512 384, stopmode 1"), 3,
         "garbled settings line"},
        {edited(good, 3, "gesture D0L level 1 split 0 codes 0 1 2 3 4"), 4, "expected the gesture line of D0R"},
        {edited(good, 4, "gesture D0L level 2 split 2 codes 10 11 12 13 14"), 5, "split out of range (0..1)"},
        {edited(good, 4, "gesture D0L level 2 split 1 codes 10 11 12 13"), 5, "garbled gesture line"},
        {edited(good, 4, "gesture D0L level 2 split 1 codes 10 11 12 13 14 15"), 5, "garbled gesture line"},
        {edited(good, 8, "gesture D2L level 3 split 1 codes 50 51 52 53 2147483648"), 9,
         "code out of range (-2147483648..2147483647)"},
        {edited(good, 9, "ring 8192 records, -1 overwritten, 0 left out"), 10,
         "overwritten out of range (0..4294967295)"},
        {edited(good, 9, "ring 8192 records"), 10, "garbled ring line"},
        {edited(good, 9, std::nullopt), 10, "garbled ring line"},
        {good.substr(0, good.find("gesture D1L")), 7, "the trace is cut in its header"},
        {edited(good, 12, "tick 0 at 1 2 from 3 4 button right state -20 -> 18"), 13, "state out of range (-19..18)"},
        {edited(good, 12, "tick 0 at 1 2 from 3 4 button right state -19 -> 19"), 13, "state out of range (-19..18)"},
        {edited(good, 12, "tick 0 at 1 2 from 3 4 button right state 100000000000000 -> 1"), 13,
         "state out of range (-19..18)"},
        {edited(good, 12, "tick 4294967296 at 1 2 from 3 4 button right state 0 -> 1"), 13,
         "time out of range (0..4294967295)"},
        {edited(good, 12, "tick -1 at 1 2 from 3 4 button right state 0 -> 1"), 13, "time out of range (0..4294967295)"},
        {edited(good, 12, "tick 0 at 1 -2147483649 from 3 4 button right state 0 -> 1"), 13,
         "coordinate out of range (-2147483648..2147483647)"},
        {edited(good, 12, "tick 0 at 1 2 from 3 4 button middle state 0 -> 1"), 13, "garbled tick line"},
        {edited(good, 12, "tick 0 at 1 2 from 3 4 button right  state 0 -> 1"), 13, "garbled tick line"},
        {edited(good, 12, "tick 0 at 1 2 from 3 4 button right box box state 0 -> 1"), 13, "garbled tick line"},
        {edited(good, 12, "tick 0 at 1 2 from 3 4 button right state 0 -> 1 "), 13, "garbled tick line"},
        {edited(good, 12, "tick 0 at +1 2 from 3 4 button right state 0 -> 1"), 13, "garbled tick line"},
        {edited(good, 12, "tick 0 at 1 2 from 3 4 button right state 0 ->"), 13, "garbled tick line"},
        {edited(good, 15, "accepted D3R zone 2 level 1 code 1"), 16, "garbled accepted line"},
        {edited(good, 15, "accepted D1L zone 5 level 1 code 1"), 16, "zone out of range (0..4)"},
        {edited(good, 16, "dropped: too small (5 of 4 sides >= MinRadius 30)"), 17, "sides out of range (0..4)"},
        {edited(good, 16, "dropped: too small (1 of 4 sides >= MinRadius 30"), 17, "garbled dropped line"},
        {edited(good, 17, "dropped: confirmation box opened"), 18, "garbled dropped line"},
        {edited(good, 19, "ended: sleepy"), 20, "garbled ended line"},
        {edited(good, 19, "ended: direction broketimeout after 3 ticks"), 20, "garbled ended line"},
        {edited(good, 19, "ended: cursor stilldirection broke"), 20, "garbled ended line"},
        {edited(good, 17, "dropped: confirmation box openno action assigned"), 18, "garbled dropped line"},
        {edited(good, 21, "ended: timeout after 3 tick"), 22, "garbled ended line"},
        {edited(good, 22, "ticks late: the tick came 4294967296 ms after the previous one"), 23,
         "milliseconds out of range (0..4294967295)"},
        {edited(good, 10, "paused again"), 11, "garbled paused line"},
        {edited(good, 14, "hello"), 15, "unknown line"},
        {edited(good, 14, ""), 15, "unknown line"},
        {edited(good, 14, "Paused"), 15, "unknown line"},
        {edited(good, 14, std::string("pau\0sed", 7)), 15, "unknown line"},
        {edited(good, 14, "paused\rx"), 15, "garbled paused line"},
        {edited(good, 14, overlong), 15, "a line longer than 200 bytes"},
        {edited(good, 14, longest), 15, "garbled paused line"},  // 200 bytes are one line
        {edited(good, 23, "end: 12 records"), 24, "the end line counts 12 records; the trace has 13"},
        {edited(good, 23, "end: 14 records"), 24, "the end line counts 14 records; the trace has 13"},
        {edited(good, 23, "end: 13"), 24, "garbled end line"},
        {edited(good, 23, std::nullopt), 24, "the trace is cut: no end line"},
        {edited(good, 14, std::nullopt), 23, "the end line counts 13 records; the trace has 12"},
        {good + "\n", 25, "a line after the end line"},
        {good + "paused\n", 25, "a line after the end line"},
        {edited(good, 10, "tick 9 at 1 2 from 3 4 button none state 1 -> 2", true), 11,
         "a tick or chain decision before the first tick from idle"},
        {edited(good, 11, "ended: cursor still", true), 12, "a tick or chain decision before the first tick from idle"},
    };
    for (const Case& c : cases) {
        TraceText read;
        TraceError error;
        EXPECT_FALSE(parseTrace(c.text, control::kVersionAnswer, read, error)) << c.what;
        EXPECT_EQ(error.line, c.line) << c.what;
        EXPECT_STREQ(error.what, c.what);
        // A failed parse leaves no records behind, even when the error sits on the end line and
        // all the records before it were read.
        EXPECT_EQ(read.count(), 0u) << c.what;
    }
}

// Each of these cuts takes at least the final letter of the end line, so a shortened copy can
// never pass as a complete trace. The count in the end line would not catch this alone, as the cut
// may fall after the number.
TEST(TraceText, EveryCutTextIsAnError) {
    const std::string good = validText();
    // All of it but the last line end is the one cut that loses nothing.
    for (size_t n = 0; n + 1 < good.size(); ++n) {
        TraceText read;
        TraceError error;
        EXPECT_FALSE(parseTrace(good.substr(0, n), control::kVersionAnswer, read, error)) << "cut to " << n;
        // The reader must also say what is wrong: an empty message counts as a failure at each
        // length.
        EXPECT_NE(error.what[0], '\0') << "cut to " << n;
    }
}

// The version to accept is handed in by the caller and not fixed in the reader. The same text
// passes with 0x0502 and is turned down with the other version, and the message names both.
TEST(TraceText, TheOwnVersionIsAParameter) {
    TraceHeader h = sampleHeader();
    h.programVersion = 0x0502;  // 2.05
    const std::vector<TraceRecord> records = everyKind();
    Collected out;
    ASSERT_TRUE(formatDump(h, records.data(), records.size(), out));
    TraceText read;
    TraceError error;
    EXPECT_TRUE(parseTrace(out.text(), 0x0502, read, error)) << error.what;
    EXPECT_EQ(read.header.programVersion, 0x0502u);
    EXPECT_FALSE(parseTrace(out.text(), control::kVersionAnswer, read, error));
    EXPECT_STREQ(error.what, "a trace of another version (2.05; this is 1.21)");
}

// parseTrace replaces what the object held instead of adding to it: after 13 records, a text with
// one leaves a count of 1.
TEST(TraceText, AReaderUsedAgainHoldsOnlyTheLastText) {
    TraceText read;
    TraceError error;
    ASSERT_TRUE(parseTrace(validText(), control::kVersionAnswer, read, error));
    ASSERT_TRUE(parseTrace(validText({event(control::kTracePaused)}), control::kVersionAnswer, read, error));
    EXPECT_EQ(read.count(), 1u);
    EXPECT_EQ(read.header.recordCount, 1u);
    // Fails on the first line, before any record is read, and still has to drop the record of the
    // previous text.
    EXPECT_FALSE(parseTrace("nonsense", control::kVersionAnswer, read, error));
    EXPECT_EQ(read.count(), 0u);
    EXPECT_EQ(read.records(), nullptr);
}

}  // namespace
}  // namespace orbiton::trace
