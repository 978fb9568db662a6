// The receiving end of a trace dump. The panel answers kTraceDumpMessage
// only after it has sent the window named in wParam its trace as
// WM_COPYDATA parts: one header, then the records, oldest first. orbictl
// makes a message-only window for them (no one sees it, FindWindowEx does
// not find it) and takes the parts while it waits for the panel's answer:
// a thread waiting in SendMessageTimeout still runs the messages sent to
// its own windows.
//
// Every part is checked as it comes; the first one that is wrong is refused
// (answered FALSE, so the panel stops) and named. A dump is only used once
// it is whole: the header, then exactly as many records as it counts.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "control/trace_protocol.h"
#include "host/host.h"

namespace orbiton::orbictl {

// The largest ring a header may announce: far above the panel's own, and
// small enough that its records always fit in memory here.
constexpr uint32_t kLargestTraceCapacity = 1u << 20;

class TraceReceiver {
public:
    // Makes the window; ready() says whether it exists.
    TraceReceiver(Windowing& windows, Hinstance instance);
    ~TraceReceiver();
    TraceReceiver(const TraceReceiver&) = delete;
    TraceReceiver& operator=(const TraceReceiver&) = delete;

    bool ready() const { return static_cast<bool>(receiver); }
    Hwnd window() const { return receiver; }

    // Forgets what the last panel sent: the next dump begins.
    void begin();
    // One WM_COPYDATA part: whether it is taken.
    bool take(const CopyData* part);
    // Once the panel said it sent everything: whether the dump is whole;
    // what is wrong is then in error().
    bool complete();

    const control::TraceHeader& header() const { return head; }
    const control::TraceRecord* records() const { return items; }
    uint32_t recordCount() const { return received; }
    // The first thing found wrong, "" while nothing is.
    const char* error() const { return problem; }

private:
    bool fail(std::initializer_list<std::string_view> pieces);
    static intptr_t procedure(void* context, Hwnd w, uint32_t msg, uintptr_t wParam, intptr_t lParam);

    Windowing& windows;
    Hwnd receiver;
    bool headerTaken = false;
    bool failed = false;
    control::TraceHeader head{};
    control::TraceRecord* items = nullptr;
    uint32_t received = 0;
    char problem[160] = {};
};

}  // namespace orbiton::orbictl
