/*
 * Collects one trace dump at a time from WM_COPYDATA messages into a heap array and refuses it at
 * the first fault. The window procedure reaches the current receiver through a file-wide slot and
 * hands each part to take(), whose result becomes the message's answer. A dump runs begin(), the
 * header part, record parts in any split, then complete(). A refusal sticks until the next
 * begin(), and the window is kept from one dump to the next.
 */
#include "orbictl/trace_receiver.h"

#include <cstdlib>
#include <cstring>

#include "text/text_builder.h"

namespace orbiton::orbictl {

namespace {

using control::TraceHeader;
using control::TraceRecord;

// A number as text, for the messages.
struct Number {
    char text[24] = {};
    // The text lives inside the temporary, so it is good only until the full expression ends;
    // fail() copies it into problem before that.
    explicit Number(uint64_t n) { TextBuilder(text, sizeof text).addDecimal(static_cast<int64_t>(n)); }
};

constexpr const char* kReceiverClass = "orbictl trace receiver";

// What the window's procedure reaches. The seam has no call that destroys
// a window, so the window outlives its receiver (until the process ends):
// its procedure finds the receiver here, and takes nothing once it is gone.
struct ReceiverSlot {
    Windowing* windows = nullptr;
    TraceReceiver* active = nullptr;
};
ReceiverSlot slot;

}  // namespace

intptr_t TraceReceiver::procedure(void* context, Hwnd w, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    auto& s = *static_cast<ReceiverSlot*>(context);
    if (msg == WM_COPYDATA_) return s.active && s.active->take(reinterpret_cast<const CopyData*>(lParam)) ? 1 : 0;
    // Creation and the rest as every window has them.
    return s.windows ? s.windows->defWindowProc(w, msg, wParam, lParam) : 0;
}

TraceReceiver::TraceReceiver(Windowing& windows, Hinstance instance) : windows(windows) {
    // The slot is filled before the window is made, because creation already sends messages to the
    // procedure, which needs windows to pass them on.
    slot.windows = &windows;
    slot.active = this;
    WindowClass c;
    c.instance = instance;
    c.className = kReceiverClass;
    // Registered once a process: a second registration fails, and the class is there.
    windows.registerClass(c);
    receiver = windows.createWindowEx(0, kReceiverClass, "", 0, 0, 0, 0, 0, HWND_MESSAGE_, instance,
                                      WindowBinding{procedure, &slot});
}

TraceReceiver::~TraceReceiver() {
    // A receiver made later may have taken the slot over; only its current holder clears it.
    if (slot.active == this) slot.active = nullptr;
    std::free(items);
}

// Frees the array, so pointers got from records() are invalid from here on.
void TraceReceiver::begin() {
    std::free(items);
    items = nullptr;
    received = 0;
    headerTaken = false;
    failed = false;
    head = TraceHeader{};
    problem[0] = '\0';
}

// Keeps the first problem only, and returns false so that a check can refuse and report in one
// statement.
bool TraceReceiver::fail(std::initializer_list<std::string_view> pieces) {
    if (failed) return false;
    failed = true;
    TextBuilder text(problem, sizeof problem);
    for (std::string_view piece : pieces) text.add(piece);
    return false;
}

bool TraceReceiver::take(const CopyData* part) {
    if (failed) return false;  // after a refusal nothing more is taken
    if (part == nullptr) return fail({"a part without its description"});
    if (part->bytes > 0 && part->data == nullptr) return fail({"a part of ", Number(part->bytes).text, " bytes without its data"});
    if (part->tag == control::kTracePartHeader) {
        if (headerTaken) return fail({"a second header"});
        if (part->bytes != sizeof(TraceHeader))
            return fail({"a header of ", Number(part->bytes).text, " bytes, not ", Number(sizeof(TraceHeader)).text});
        // Copied, since the sender's data is readable only while the message is being handled.
        std::memcpy(&head, part->data, sizeof head);
        if (head.layout != control::kTraceLayout)
            return fail({"a trace of layout ", Number(head.layout).text, ", where this orbictl reads layout ",
                         Number(control::kTraceLayout).text});
        if (head.capacity == 0 || head.capacity > kLargestTraceCapacity)
            return fail({"a ring of ", Number(head.capacity).text, " records"});
        if (head.recordCount > head.capacity)
            return fail({"a header that counts ", Number(head.recordCount).text, " records in a ring of ",
                         Number(head.capacity).text});
        // With a count of 0, items stays null and the dump is whole without any records part.
        if (head.recordCount > 0) {
            items = static_cast<TraceRecord*>(std::malloc(size_t{head.recordCount} * sizeof(TraceRecord)));
            if (items == nullptr) return fail({"no memory here for ", Number(head.recordCount).text, " records"});
        }
        // Set last, so records are taken only after every header check has passed and the array
        // exists.
        headerTaken = true;
        return true;
    }
    if (part->tag == control::kTracePartRecords) {
        if (!headerTaken) return fail({"records before the header"});
        if (part->bytes % sizeof(TraceRecord) != 0)
            return fail({"a part of ", Number(part->bytes).text, " bytes, not whole records of ",
                         Number(sizeof(TraceRecord)).text});
        const uint32_t count = part->bytes / sizeof(TraceRecord);
        // received never exceeds recordCount, so the subtraction cannot wrap. With 100 counted and
        // 60 received, a part of 40 fits and one of 41 is refused.
        if (count > head.recordCount - received)
            return fail({"more records than the header counts (", Number(head.recordCount).text, ")"});
        if (count) std::memcpy(items + received, part->data, part->bytes);
        received += count;
        return true;
    }
    char tag[24];
    TextBuilder(tag, sizeof tag).add("0x").addHex(part->tag, 8);
    return fail({"a part of an unknown kind (", tag, ")"});
}

bool TraceReceiver::complete() {
    if (failed) return false;
    if (!headerTaken) return fail({"no header came"});
    // take() lets no surplus in, so a difference here means that records are lacking.
    if (received != head.recordCount)
        return fail({"cut: ", Number(received).text, " of ", Number(head.recordCount).text, " records came"});
    return true;
}

}  // namespace orbiton::orbictl
