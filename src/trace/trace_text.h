// The trace as text: what `orbictl trace dump` prints from the records a
// panel hands over, and the reader of that text that `orbictl replay` runs
// on. ASCII, one record a line:
//
//   ORBITON trace 1
//   version 1.21
//   period 50 ms, timeout 20 ticks, MinRadius 30, centre 512 384, stopmode 1
//   gesture D0R level 1 split 0 codes 12 0 0 0 0
//   ...                                  (six, D0R D0L D1R D1L D2R D2L)
//   ring 8192 records, 0 overwritten, 0 left out
//   tick 123456 at 100 200 from 99 201 button none state 0 -> 1
//   tick 123556 at 96 210 from 96 210 button left box state 3 -> 0
//   accepted D1R zone 0 level 1 code 12
//   dropped: too small (1 of 4 sides >= MinRadius 30)
//   dropped: confirmation box open
//   dropped: no action assigned
//   ended: cursor still
//   ended: direction broke
//   ended: timeout after 20 ticks
//   paused
//   ticks late: the tick came 180 ms after the previous one
//   end: 12 records
//
// The header is always ten lines; the body's lines are records; the end
// line counts them, so a text cut anywhere, even at a line end, is seen to
// be cut. The text leaves out the tick records and chain decisions before
// the first tick whose state before is 0 (the oldest records may start
// inside a chain): what is left replays exactly, from an idle tracker.
//
// Nothing here allocates but the reader's one array of records, and no
// exception machinery is used, so the console client carries little.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "control/control_protocol.h"
#include "control/trace_protocol.h"
#include "text/text_builder.h"

namespace orbiton::trace {

// A line is at most this many bytes, its line end not counted.
constexpr size_t kMaxLineBytes = 200;
// Room for any line the formatter writes, and its NUL.
constexpr size_t kLineCapacity = kMaxLineBytes + 1;
// The header's lines; the body starts on the line after them.
constexpr uint32_t kHeaderLines = 10;

// Receives the text line by line, without line ends; false when the line
// could not be written, which ends the text there.
struct LineSink {
    virtual bool line(const char* text) = 0;

protected:
    ~LineSink() = default;
};

// A version answer as text: "1.21" for 0x1501, the minor number with two
// digits at least (1.05 and 1.50 stay apart).
void addVersion(TextBuilder& text, uint32_t versionAnswer);

// Whether the formatter prints the record: a known kind, with the values
// it prints in range (a tick: the button 0..2 with no flag but the box's,
// both states in -19..18; accepted: a gesture kind 0..5 and a zone 0..4;
// too small: 0..4 sides). The fields a kind does not print are not looked
// at.
bool isPrintable(const control::TraceRecord& record);

// The record's line into line; false, and an empty line, when it is not
// printable. The replayer prints its decisions with this.
bool formatRecord(const control::TraceRecord& record, char (&line)[kLineCapacity]);

struct DumpFigures {
    uint32_t lines = 0;    // body lines written (the end line's count)
    uint32_t leftOut = 0;  // records left out, as the ring line says
    uint32_t bad = 0;      // of them, records that were not printable
};

// The whole text of a dump: header, body, end line. The header is written
// as it is given (a layout or version the reader does not take is the
// reader's to refuse); records are oldest first. A record that is not printable is left out and counted (bad), and
// so are the tick records and chain decisions after it up to the next tick
// whose state before is 0, as at the start: a dump with a broken record
// still replays exactly, and the ring line's count says that something is
// missing. leftOutBefore adds records that were left out before these
// (the reader's figure, when a read text is written again). false when the
// sink refused a line; figures says how far the text got.
bool formatDump(const control::TraceHeader& header, const control::TraceRecord* records, size_t count,
                LineSink& sink, DumpFigures* figures = nullptr, uint32_t leftOutBefore = 0);

// What went wrong with a text: the line (1 is the first; the line after the
// last for a text cut short) and what is wrong with it.
struct TraceError {
    uint32_t line = 0;
    char what[120] = {};
};

// A read text. The header's recordCount is the body's records plus the
// ring line's left out; its layout is kTraceLayout. Records are as the
// formatter prints them: a decision has time 0, no button and states, and
// 0 in the values its line does not show (too small: no gesture kind).
class TraceText {
public:
    TraceText() = default;
    ~TraceText();
    TraceText(const TraceText&) = delete;
    TraceText& operator=(const TraceText&) = delete;

    control::TraceHeader header = {};
    uint32_t leftOut = 0;
    const control::TraceRecord* records() const { return items; }
    uint32_t count() const { return used; }

private:
    friend bool parseTrace(std::string_view, uint32_t, TraceText&, TraceError&);
    control::TraceRecord* items = nullptr;
    uint32_t used = 0;
};

// Reads a whole text (LF or CRLF line ends; the last line's end may be
// missing) made by a program of version ownVersion (a version answer).
// false with error on the first thing wrong, by line: an empty text, not a
// trace, another layout, another version, a header line missing or
// garbled, a number out of range, an unknown line, a line longer than
// kMaxLineBytes, a tick or chain decision before the first tick from idle,
// a line after the end line, no end line (cut), an end count that is not
// the body's. Any bytes at all are read safely; on false, out holds no
// records.
bool parseTrace(std::string_view text, uint32_t ownVersion, TraceText& out, TraceError& error);

}  // namespace orbiton::trace
