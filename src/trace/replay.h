// The replayer: a dump's samples run again through the tracker and
// acceptance's decisions (trace_step.h) over a model built from the dump's
// header, and the decisions written as the dump writes them. No action
// runs and no window is touched; what the desktop did at the time (a
// confirmation box open as a circle completed, a pause, a late tick) is
// read from the dump. On an unchanged program the lines equal the dump's
// own decision lines byte for byte.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "control/control_protocol.h"
#include "text/byte_buffer.h"
#include "trace/trace_text.h"

namespace orbiton::trace {

// What a replay gives: every decision line, or one error and no lines.
// The lines are built whole before the caller prints any of them.
class ReplayOutput {
public:
    ReplayOutput() = default;
    ~ReplayOutput();
    ReplayOutput(const ReplayOutput&) = delete;
    ReplayOutput& operator=(const ReplayOutput&) = delete;

    bool ok = false;
    TraceError error;  // when not ok

    // The lines, each ended by LF; empty when not ok.
    std::string_view text() const { return {lines.data(), lines.size()}; }
    // The lines one by one, without their LF; false as soon as the sink refuses one.
    bool writeLines(LineSink& sink) const;

private:
    friend bool replay(std::string_view, ReplayOutput&, uint32_t);
    bool append(const char* line);
    ByteBuffer lines;
};

// Replays a dump's text (as parseTrace reads it) made by a program of
// version ownVersion; false with out.error when the text is not one.
// Decision lines of the text are not read: they are what is replayed.
// Paused and late lines are written where they stand.
bool replay(std::string_view text, ReplayOutput& out, uint32_t ownVersion = control::kVersionAnswer);

}  // namespace orbiton::trace
