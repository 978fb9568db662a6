// The trace's text over any bytes: the reader, the replayer on what it
// reads, and the formatter on any records.
//
// The input is read as a dump's text. Read or not, nothing may go wrong in
// the sanitizers' eyes; an error names a line of the text. A text that is
// read must be the one the formatter writes from what was read (its line
// ends made LF), and that text must read again to the same header and
// records. Its replay must succeed, write lines of at most 200 bytes, and
// echo the text's paused and late lines in their order.
//
// The same bytes are also taken as records of a dump (24 bytes each, the
// header fixed): whatever they hold, the formatter's text must read back,
// with the records the formatter kept and its count of those left out.

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "control/control_protocol.h"
#include "control/trace_protocol.h"
#include "fuzz_check.h"
#include "trace/replay.h"
#include "trace/trace_text.h"

using namespace orbiton;
using namespace orbiton::trace;

namespace {

struct Text final : LineSink {
    std::string text;
    bool line(const char* l) override {
        FUZZ_CHECK(std::strlen(l) <= kMaxLineBytes, "a written line of %zu bytes", std::strlen(l));
        text += l;
        text += '\n';
        return true;
    }
};

// The lines of text, each without its line end (LF, or CR LF).
std::vector<std::string_view> linesOf(std::string_view text) {
    std::vector<std::string_view> lines;
    size_t at = 0;
    while (at < text.size()) {
        size_t lf = text.find('\n', at);
        if (lf == std::string_view::npos) lf = text.size();
        std::string_view line = text.substr(at, lf - at);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        at = lf + 1;
    }
    return lines;
}

bool echoed(std::string_view line) { return line == "paused" || line.rfind("ticks late: ", 0) == 0; }

void checkSameRead(const TraceText& a, const TraceText& b) {
    FUZZ_CHECK(std::memcmp(&a.header, &b.header, sizeof a.header) == 0, "the header reads differently again");
    FUZZ_CHECK(a.leftOut == b.leftOut, "left out %u, then %u", a.leftOut, b.leftOut);
    FUZZ_CHECK(a.count() == b.count(), "%u records, then %u", a.count(), b.count());
    for (uint32_t i = 0; i < a.count(); ++i)
        FUZZ_CHECK(std::memcmp(&a.records()[i], &b.records()[i], sizeof(control::TraceRecord)) == 0,
                   "record %u reads differently again", i);
}

void readAsText(std::string_view input) {
    TraceText read;
    TraceError error;
    const bool ok = parseTrace(input, control::kVersionAnswer, read, error);
    const std::vector<std::string_view> lines = linesOf(input);

    ReplayOutput replayed;
    const bool replayOk = replay(input, replayed);
    FUZZ_CHECK(replayOk == ok && replayed.ok == ok, "read %d but replayed %d", ok, replayOk);

    if (!ok) {
        FUZZ_CHECK(error.what[0] != '\0', "an error without a text");
        FUZZ_CHECK(error.line >= 1 && error.line <= lines.size() + 1, "error on line %u of %zu", error.line,
                   lines.size());
        FUZZ_CHECK(read.count() == 0 && read.records() == nullptr, "records kept after an error");
        FUZZ_CHECK(replayed.text().empty(), "replay lines after an error");
        FUZZ_CHECK(replayed.error.line == error.line && std::strcmp(replayed.error.what, error.what) == 0,
                   "the replay's error %u: %s is not the reader's %u: %s", replayed.error.line, replayed.error.what,
                   error.line, error.what);
        return;
    }

    // Written again: the same text, line ends made LF.
    std::string normal;
    for (std::string_view l : lines) {
        normal += l;
        normal += '\n';
    }
    Text again;
    FUZZ_CHECK(formatDump(read.header, read.records(), read.count(), again, nullptr, read.leftOut), "refused");
    if (again.text != normal) {
        std::fprintf(stderr, "read:\n");
        fuzz::printBytes(stderr, normal);
        std::fprintf(stderr, "\nwritten again:\n");
        fuzz::printBytes(stderr, again.text);
        std::fputc('\n', stderr);
    }
    FUZZ_CHECK(again.text == normal, "the text written again differs from the text read");
    TraceText reread;
    FUZZ_CHECK(parseTrace(again.text, control::kVersionAnswer, reread, error), "written again, it does not read: %u: %s",
               error.line, error.what);
    checkSameRead(read, reread);

    // The replay: short lines, and the desktop's lines as they stood.
    std::vector<std::string_view> expectedEchoes;
    for (size_t i = kHeaderLines; i + 1 < lines.size(); ++i)
        if (echoed(lines[i])) expectedEchoes.push_back(lines[i]);
    const std::vector<std::string_view> out = linesOf(replayed.text());
    FUZZ_CHECK(replayed.text().empty() || replayed.text().back() == '\n', "a replay line without its end");
    std::vector<std::string_view> echoes;
    for (std::string_view l : out) {
        FUZZ_CHECK(!l.empty() && l.size() <= kMaxLineBytes, "a replayed line of %zu bytes", l.size());
        if (echoed(l)) echoes.push_back(l);
    }
    FUZZ_CHECK(echoes == expectedEchoes, "%zu paused and late lines replayed of %zu", echoes.size(),
               expectedEchoes.size());
}

void readAsRecords(const uint8_t* data, size_t size) {
    std::vector<control::TraceRecord> records(size / sizeof(control::TraceRecord));
    if (!records.empty()) std::memcpy(records.data(), data, records.size() * sizeof(control::TraceRecord));
    control::TraceHeader h{};
    h.layout = control::kTraceLayout;
    h.programVersion = control::kVersionAnswer;
    h.capacity = control::kTraceCapacity;
    h.recordCount = static_cast<uint32_t>(records.size());
    h.minRadius = 30;
    Text text;
    DumpFigures figures;
    FUZZ_CHECK(formatDump(h, records.data(), records.size(), text, &figures), "refused");
    FUZZ_CHECK(figures.lines + figures.leftOut == records.size(), "%u lines and %u left out of %zu records",
               figures.lines, figures.leftOut, records.size());
    FUZZ_CHECK(figures.bad <= figures.leftOut, "%u bad, %u left out", figures.bad, figures.leftOut);
    TraceText read;
    TraceError error;
    FUZZ_CHECK(parseTrace(text.text, control::kVersionAnswer, read, error), "the formatter's text does not read: %u: %s",
               error.line, error.what);
    FUZZ_CHECK(read.count() == figures.lines && read.leftOut == figures.leftOut, "read %u records, %u left out",
               read.count(), read.leftOut);
    FUZZ_CHECK(read.header.recordCount == records.size(), "the read header counts %u records", read.header.recordCount);
    // Each record read is a kept one, as its own line says.
    const std::vector<std::string_view> lines = linesOf(text.text);
    for (uint32_t i = 0; i < read.count(); ++i) {
        char line[kLineCapacity];
        FUZZ_CHECK(formatRecord(read.records()[i], line), "record %u read but not printable", i);
        FUZZ_CHECK(lines[kHeaderLines + i] == line, "record %u writes another line", i);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    readAsText(std::string_view(reinterpret_cast<const char*>(data), size));
    readAsRecords(data, size);
    return 0;
}
