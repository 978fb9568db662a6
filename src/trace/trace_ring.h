// The panel's trace: the last kTraceCapacity records, in memory taken when
// the trace is switched on and given back when it is switched off. Adding a
// record takes no memory and no call.
#pragma once

#include <cstdint>

#include "control/trace_protocol.h"
#include "trace/trace_step.h"

namespace orbiton::trace {

struct TraceRing final : TraceOut {
    static constexpr uint32_t kCapacity = control::kTraceCapacity;
    static_assert((kCapacity & (kCapacity - 1)) == 0, "a power of two, so that the count may wrap");

    TraceRing() = default;
    TraceRing(const TraceRing&) = delete;
    TraceRing& operator=(const TraceRing&) = delete;
    ~TraceRing() { stop(); }

    bool on() const { return records != nullptr; }
    // Takes the memory, empty; false when there is none to take. Nothing
    // changes when the trace is on already.
    bool start();
    // Gives the memory back; the records are gone.
    void stop();
    void clear() { first = added; }

    uint32_t add(const TraceRecord& record) override;
    void amendTick(uint32_t mark, int8_t after, uint8_t button) override;

    // The records kept, oldest first, in at most two runs; and how many
    // older ones newer records took the place of.
    uint32_t size() const { return added - first < kCapacity ? added - first : kCapacity; }
    uint32_t overwritten() const { return added - first - size(); }
    struct Run {
        const TraceRecord* first = nullptr;
        uint32_t count = 0;
    };
    void runs(Run& older, Run& newer) const;

private:
    TraceRecord* records = nullptr;
    // Records added since start; the next goes to added % kCapacity. It
    // counts past 2^32 only after years of ticks, and then wraps evenly.
    uint32_t added = 0;
    // The first record since start or the last clear. A clear keeps the
    // count going, so that a mark from before it is never taken for a
    // record after it.
    uint32_t first = 0;
};

}  // namespace orbiton::trace
