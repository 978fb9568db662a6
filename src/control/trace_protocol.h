// The trace and health messages of the control protocol, and what travels
// with them: the binary records of the panel's decision trace as the panel
// hands them to a client. Like control_protocol.h it depends on nothing: a
// client of either bitness reads what a panel of either bitness sends, so
// every field has a fixed size and the layouts are checked below.
//
//   message            wParam                 lParam          answer
//   kTraceMessage      a TraceCommand         kControlMagic   kTraceDone, kTraceIsOff (clear
//                                                             while off), kTraceNoMemory (on)
//   kTraceDumpMessage  the receiving window   kControlMagic   kTraceDone once every part is
//                                                             taken, kTraceIsOff, kTraceNotTaken
//   kHealthMessage     a HealthField          kControlMagic   the field's value, see below
//
// Every one answers 0 without the magic, as the others do.
//
// The dump: before it answers, the panel sends the receiving window
// WM_COPYDATA parts, each taken with TRUE: first one kTracePartHeader
// holding a TraceHeader, then kTracePartRecords parts holding whole
// TraceRecords, oldest first, header.recordCount of them in all.
#pragma once

#include <cstdint>

namespace orbiton::control {

constexpr uint32_t kTraceMessage = 0x0404;      // WM_USER + 4
constexpr uint32_t kTraceDumpMessage = 0x0405;  // WM_USER + 5
constexpr uint32_t kHealthMessage = 0x0406;     // WM_USER + 6

enum TraceCommand : uint32_t { kTraceOff = 0, kTraceOn = 1, kTraceClear = 2 };

constexpr intptr_t kTraceDone = 1;
constexpr intptr_t kTraceIsOff = 2;
constexpr intptr_t kTraceNoMemory = 3;
constexpr intptr_t kTraceNotTaken = 4;

// The dwData of the dump's WM_COPYDATA parts.
constexpr uint32_t kTracePartHeader = 0x4F524801;
constexpr uint32_t kTracePartRecords = 0x4F524802;

// The ring's size: every record is kept until this many newer ones follow.
// A tick takes one record, a tick that ends a chain or comes late one or
// two more, so the last 2,730 ticks at least are always there.
constexpr uint32_t kTraceCapacity = 8192;

// kHealthMessage's fields.
enum HealthField : uint32_t {
    // kHealthSpeaks, with a bit for each reason that pauses detection now;
    // kHealthSpeaks alone: detection runs.
    kHealthPause = 0,
    kHealthPeriodMs = 1,       // the timer's period
    kHealthTicks = 2,          // ticks since start, wrapping at 2^32
    kHealthSinceTickMs = 3,    // milliseconds from the last tick to the answer
};
constexpr uint32_t kHealthSpeaks = 1;
constexpr uint32_t kPausedByRightClick = 1u << 1;
constexpr uint32_t kPausedByCapsLock = 1u << 2;
constexpr uint32_t kPausedByControlMessage = 1u << 3;
constexpr uint32_t kPausedByFullScreen = 1u << 4;  // FullScreenPause: a full-screen window in front

constexpr uint32_t kTraceLayout = 1;

// What the decisions depended on, as the panel had it at the dump.
struct TraceHeader {
    uint32_t layout;          // kTraceLayout
    uint32_t programVersion;  // kVersionAnswer
    uint32_t capacity;        // kTraceCapacity
    uint32_t recordCount;     // records in the parts that follow
    uint32_t overwritten;     // records lost to newer ones since on or clear
    int32_t tickMs;
    int32_t timeoutTicks;
    int32_t minRadius;
    int32_t centreX;
    int32_t centreY;
    int32_t stopMode;
    int32_t turnLevel[6];     // by gesture kind, "D0R" .. "D2L"
    int32_t split[6];         // 0 or 1
    int32_t codes[6][5];      // the action code of each zone's slot
};
static_assert(sizeof(TraceHeader) == 4 * (11 + 6 + 6 + 30), "fixed layout");

enum TraceKind : uint8_t {
    kTraceTick = 1,         // a tick on which the tracker is not idle or leaves idle
    // The end of a chain; value[0] is the gesture kind where there is one.
    kTraceAccepted,         // value: kind, zone, turn level, code (not 0)
    kTraceNoAction,         // value: kind, zone, turn level; its slot's code is 0
    kTraceTooSmall,         // value: kind, sides at least MinRadius long, MinRadius
    kTraceBoxOpen,          // value: kind; a confirmation box was open
    kTraceCursorStill,      // the cursor did not move
    kTraceDirectionBroke,   // a sample left the guard's direction
    kTraceTimeout,          // value: ticks without progress
    // What the desktop did.
    kTracePaused,           // the first tick of a pause
    kTraceLate,             // value: milliseconds since the tick before
};

// kTraceTick's button byte: the button in its low two bits, and this flag
// when a confirmation box was open as the tick completed a circle.
constexpr uint8_t kTraceButtonMask = 0x03;
constexpr uint8_t kTraceFlagBoxOpen = 0x80;

struct TraceRecord {
    uint32_t time;     // GetTickCount at the tick
    uint8_t kind;      // TraceKind
    uint8_t button;    // tick: the tracker's button after the sample (MouseButton), and flags
    int8_t before;     // tick: the tracker's state before the sample
    int8_t after;      // tick: and after it (0 once it completed a circle)
    // tick: the cursor sampled, then the sample before it; else as the kind says.
    int32_t value[4];
};
static_assert(sizeof(TraceRecord) == 24, "fixed layout");

}  // namespace orbiton::control
