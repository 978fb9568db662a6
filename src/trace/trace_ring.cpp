/*
 * Keeps the latest records in a malloc'ed array indexed by a masked running count, whose value at
 * the time of adding is the record's mark; start has to succeed before add is called.
 */
#include "trace/trace_ring.h"

#include <cstdlib>

namespace orbiton::trace {

bool TraceRing::start() {
    if (records != nullptr) return true;
    // malloc, not new: the program links no exception handling.
    records = static_cast<TraceRecord*>(std::malloc(sizeof(TraceRecord) * kCapacity));
    added = 0;
    first = 0;
    return records != nullptr;
}

void TraceRing::stop() {
    std::free(records);
    records = nullptr;
    added = 0;
    first = 0;
}

uint32_t TraceRing::add(const TraceRecord& record) {
    const uint32_t mark = added++;
    records[mark & (kCapacity - 1)] = record;
    return mark;
}

// Both distances are measured back from added in unsigned arithmetic, so they hold across a wrap
// of the count.
void TraceRing::amendTick(uint32_t mark, int8_t after, uint8_t button) {
    // Overwritten, or from before a clear.
    if (added - mark > kCapacity || added - mark > added - first) return;
    TraceRecord& r = records[mark & (kCapacity - 1)];
    r.after = after;
    r.button = button;
}

void TraceRing::runs(Run& older, Run& newer) const {
    older = {};
    newer = {};
    if (records == nullptr) return;
    const uint32_t count = size();
    // Were the capacity 8, 11 added records would put oldest at slot 3: five records from there,
    // then three from slot 0.
    const uint32_t oldest = (added - count) & (kCapacity - 1);
    const uint32_t toEnd = kCapacity - oldest;
    older = {records + oldest, count < toEnd ? count : toEnd};
    newer = {records, count - older.count};
}

}  // namespace orbiton::trace
