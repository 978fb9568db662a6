// Drives the Win32 host's window and dialog trampolines against the real
// system: two windows of one class each reach their own procedure and
// context; a message fetched by the loop is dispatched whole; a modal dialog
// receives its own context with WM_INITDIALOG and every later message, a
// dialog opened from inside another keeps its own, and each EndDialog result
// comes back to its caller; a paint cycle through the guards validates the
// window. Prints one PASS or FAIL line per check; the exit code is the number
// of failures.
#include <windows.h>

#include <cstdio>

#include "host/scoped.h"
#include "host/win32/win32_host.h"

using namespace orbiton;

namespace {

Win32Host host;
int failures = 0;

void check(bool ok, const char* what) {
    std::printf("%s %s\n", ok ? "PASS" : "FAIL", what);
    std::fflush(stdout);
    if (!ok) ++failures;
}

constexpr uint32_t kPing = WM_USER_ + 7;
constexpr uintptr_t kDialogTemplate = 100;
constexpr const char* kClassName = "OrbitonHostCheck";

struct WindowState {
    int id;
    int pings = 0;
    Hwnd last;
    int paints = 0;
    bool paintHadDC = false;
};

intptr_t windowProc(void* context, Hwnd w, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    WindowState& s = *static_cast<WindowState*>(context);
    switch (msg) {
    case kPing:
        ++s.pings;
        s.last = w;
        return s.id * 100 + static_cast<intptr_t>(wParam);
    case WM_PAINT_: {
        ScopedPaint paint(host, w);
        s.paintHadDC = static_cast<bool>(paint.dc());
        ++s.paints;
        return 0;
    }
    default:
        return host.defWindowProc(w, msg, wParam, lParam);
    }
}

struct DialogState {
    int id;
    Hinstance instance;
    DialogState* nested = nullptr;
    bool initBroughtContext = false;
    int commands = 0;
    intptr_t nestedResult = 0;
};

// Asks itself for its own command once it is open, opens the nested dialog
// from there, and ends with 40 + its id.
intptr_t dialogProc(void* context, Hwnd dialog, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    DialogState& s = *static_cast<DialogState*>(context);
    switch (msg) {
    case WM_INITDIALOG_:
        s.initBroughtContext = lParam == reinterpret_cast<intptr_t>(&s);
        host.postMessage(dialog, WM_COMMAND_, 1000 + s.id, 0);
        return 1;
    case WM_COMMAND_:
        if (wParam != static_cast<uintptr_t>(1000 + s.id)) return 0;
        ++s.commands;
        if (s.nested) s.nestedResult = host.dialogBoxParam(s.instance, kDialogTemplate, dialog, dialogProc, s.nested);
        host.endDialog(dialog, 40 + s.id);
        return 1;
    default:
        return 0;
    }
}

}  // namespace

int main() {
    const Hinstance instance{reinterpret_cast<uintptr_t>(GetModuleHandleA(nullptr))};

    WindowClass wc;
    wc.instance = instance;
    wc.cursor = host.loadCursor(nullptr, IDC_ARROW_);
    wc.background = host.getStockObject(WHITE_BRUSH_);
    wc.className = kClassName;
    check(host.registerClass(wc), "the class registers");

    WindowState a{1, 0, {}, 0, false}, b{2, 0, {}, 0, false};
    const Hwnd wa = host.createWindowEx(0, kClassName, "a", WS_VISIBLE_ | WS_BORDER_, 10, 10, 120, 80, nullptr,
                                        instance, WindowBinding{windowProc, &a});
    const Hwnd wb = host.createWindowEx(0, kClassName, "b", WS_VISIBLE_ | WS_BORDER_, 200, 10, 120, 80, nullptr,
                                        instance, WindowBinding{windowProc, &b});
    check(wa && wb && wa != wb, "two windows of the class are created");
    check(host.sendMessage(wa, kPing, 5, 0) == 105 && host.sendMessage(wb, kPing, 6, 0) == 206,
          "each window's messages reach its own procedure and context");
    check(a.pings == 1 && a.last == wa && b.pings == 1 && b.last == wb, "with the window's own handle");

    host.updateWindow(wa);
    host.updateWindow(wb);
    check(a.paints >= 1 && b.paints >= 1 && a.paintHadDC && b.paintHadDC, "each window paints through the paint guard");
    RECT pending{};
    check(!GetUpdateRect(reinterpret_cast<HWND>(wa.value), &pending, FALSE),
          "EndPaint with the handed-back paint structure validates the window");

    host.postMessage(wb, kPing, 9, 0);
    Msg m;
    const int got = host.getMessage(m);
    check(got > 0 && m.hwnd == wb && m.message == kPing && m.wParam == 9 && m.time != 0,
          "the loop fetches the posted message whole, with its time");
    check(host.dispatchMessage(m) == 209 && b.pings == 2, "and dispatches the message it is given");

    DialogState inner{2, instance, nullptr, false, 0, 0};
    DialogState outer{1, instance, &inner, false, 0, 0};
    const intptr_t result = host.dialogBoxParam(instance, kDialogTemplate, wa, dialogProc, &outer);
    check(result == 41, "a modal dialog returns the result given to EndDialog");
    check(outer.initBroughtContext && inner.initBroughtContext, "WM_INITDIALOG brings each dialog its own context");
    check(outer.commands == 1 && inner.commands == 1, "later messages reach the dialog's own procedure and context");
    check(outer.nestedResult == 42, "a dialog opened from inside another ends with its own result");
    check(host.dialogBoxParam(instance, 999, wa, dialogProc, &outer) == -1, "a missing template gives -1");

    DestroyWindow(reinterpret_cast<HWND>(wa.value));
    DestroyWindow(reinterpret_cast<HWND>(wb.value));
    check(host.sendMessage(wa, kPing, 1, 0) == 0 && a.pings == 1, "a destroyed window's procedure is no longer reached");
    return failures;
}
