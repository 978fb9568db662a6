// Drives the Win32 host's window and dialog trampolines against the real
// system: two windows of one class each reach their own procedure and
// context; a message fetched by the loop is dispatched whole; a modal dialog
// receives its own context with WM_INITDIALOG and every later message, a
// dialog opened from inside another keeps its own, and each EndDialog result
// comes back to its caller; a paint cycle through the guards validates the
// window. The file chooser's request is the form every supported system
// accepts, and the real chooser returns a path of 127 characters and no
// longer one. The texts at the code page boundary are checked in
// host_check_code_page.cpp. Prints one PASS or FAIL line per check; the exit
// code is the number of failures.
#include <windows.h>
#include <commdlg.h>

#include <cstddef>
#include <cstdio>
#include <cstring>

#include "host/scoped.h"
#include "host/win32/open_file_request.h"
#include "host_check.h"
#include "setup/setup_dialogs.h"

namespace orbiton {

Win32Host host;

namespace {
int failures = 0;
}

void check(bool ok, const char* what) {
    std::printf("%s %s\n", ok ? "PASS" : "FAIL", what);
    std::fflush(stdout);
    if (!ok) ++failures;
}

}  // namespace orbiton

using namespace orbiton;

namespace {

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

// ---- The file chooser ----------------------------------------------------

// The size of the request up to its template name, the last field that
// Windows 95 and NT 4.0 know: 76 bytes in 32 bits, 136 in 64.
constexpr DWORD kFormAllSystemsAccept = sizeof(void*) == 4 ? 76 : 136;

bool zeroFrom(const OPENFILENAMEW& ofn, size_t offset) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(&ofn);
    for (size_t i = offset; i < sizeof ofn; ++i)
        if (bytes[i] != 0) return false;
    return true;
}

bool sameWide(const wchar_t* a, const wchar_t* b) { return a != nullptr && b != nullptr && std::wcscmp(a, b) == 0; }

// A request with every field the seam has set, each to its own value: each
// must arrive in its field, its texts in UTF-16, and nothing at or after
// the size given.
void checkTheRequestsForm() {
    char file[64] = "name";
    OpenFileName request;
    request.owner = Hwnd{0x1234};
    request.filter = "a\0*.a\0";
    request.filterIndex = 2;
    request.file = file;
    request.fileCapacity = sizeof file;
    request.initialDir = "C:\\dir";
    request.title = "title";
    request.flags = OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
    request.defaultExtension = "ext";
    const OpenFileRequest made(request);
    const OPENFILENAMEW& ofn = made.get();
    std::printf("INFO the request's size is %lu bytes of %u\n", static_cast<unsigned long>(ofn.lStructSize),
                static_cast<unsigned>(sizeof ofn));
    check(ofn.lStructSize == kFormAllSystemsAccept, "the chooser's request has the size that Windows 95 and NT 4.0 accept");
    check(ofn.lStructSize <= sizeof ofn && zeroFrom(ofn, ofn.lStructSize), "and nothing is set past that size");
    check(ofn.hwndOwner == reinterpret_cast<HWND>(0x1234) && ofn.lpstrFilter != nullptr &&
              std::memcmp(ofn.lpstrFilter, L"a\0*.a\0", 7 * sizeof(wchar_t)) == 0 && ofn.nFilterIndex == 2 &&
              sameWide(ofn.lpstrFile, L"name") && ofn.nMaxFile == sizeof file &&
              sameWide(ofn.lpstrInitialDir, L"C:\\dir") && sameWide(ofn.lpstrTitle, L"title") &&
              ofn.Flags == request.flags && sameWide(ofn.lpstrDefExt, L"ext"),
          "every field the program sets arrives in its field");
}

// What the program's chooser asks the host for, made into the request the
// real host would pass; answered as a cancelled chooser.
struct RecordingDialogs final : Dialogs {
    OPENFILENAMEW seen{};
    const char* file = nullptr;
    uint32_t fileCapacity = 0;
    wchar_t shownAtOpen[128] = {};
    wchar_t filters[128] = {};
    wchar_t title[32] = {};
    wchar_t defaultExtension[8] = {};
    bool asked = false;

    bool getOpenFileName(OpenFileName& request) override {
        const OpenFileRequest made(request);
        seen = made.get();
        file = request.file;
        fileCapacity = request.fileCapacity;
        // The texts live as long as the request: kept here for the checks.
        std::wcsncpy(shownAtOpen, seen.lpstrFile, 127);
        for (size_t i = 0; i + 1 < sizeof filters / sizeof filters[0]; ++i) {
            filters[i] = seen.lpstrFilter[i];
            if (i > 0 && filters[i] == 0 && filters[i - 1] == 0) break;
        }
        std::wcsncpy(title, seen.lpstrTitle, 31);
        std::wcsncpy(defaultExtension, seen.lpstrDefExt, 7);
        asked = true;
        return false;
    }
    int messageBox(Hwnd, const char*, const char*, uint32_t) override { return 0; }
    intptr_t dialogBoxParam(Hinstance, uintptr_t, Hwnd, DialogProcedure, void*) override { return -1; }
    bool endDialog(Hwnd, intptr_t) override { return false; }
    intptr_t sendDlgItemMessage(Hwnd, int, uint32_t, uintptr_t, intptr_t) override { return 0; }
    int getDlgItemText(Hwnd, int, char*, int) override { return 0; }
    bool setDlgItemText(Hwnd, int, const char*) override { return false; }
    bool checkDlgButton(Hwnd, int, uint32_t) override { return false; }
    uint32_t isDlgButtonChecked(Hwnd, int) override { return 0; }
};

void checkTheChoosersRequest(Hwnd owner) {
    RecordingDialogs dialogs;
    char path[128];
    std::memset(path, 'x', sizeof path);
    const bool chosen = chooseProgramFile(dialogs, owner, path);
    const OPENFILENAMEW& ofn = dialogs.seen;
    check(dialogs.asked && !chosen, "the program's chooser asks the host once");
    check(ofn.lStructSize == kFormAllSystemsAccept, "with the request of the size every supported system accepts");
    check(dialogs.file == path && dialogs.fileCapacity == 128 && ofn.lpstrFile != nullptr && ofn.nMaxFile == 128,
          "the real host's request gives the chooser a buffer of as many characters as the caller's 128 bytes: "
          "127 characters and the NUL");
    check(std::wcscmp(dialogs.shownAtOpen, L"*.EXE") == 0, "holding *.EXE at open");
    static const wchar_t kFilters[] = L"EXEﾌｧｲﾙ(*.EXE*)\0*.EXE\0すべてのﾌｧｲﾙ (*.*)\0*.*\0";
    check(std::memcmp(dialogs.filters, kFilters, sizeof kFilters) == 0,
          "its filters arrive whole as UTF-16: both pairs and the closing NUL, Japanese as written");
    check(std::wcscmp(dialogs.title, L"ファイル選択") == 0, "and its title as written");
    check(ofn.hwndOwner == reinterpret_cast<HWND>(owner.value) && ofn.nFilterIndex == 1 &&
              ofn.Flags == OFN_HIDEREADONLY && ofn.lpstrInitialDir == nullptr && ofn.lpstrFileTitle == nullptr &&
              ofn.lpstrCustomFilter == nullptr && ofn.lpfnHook == nullptr && ofn.lpTemplateName == nullptr,
          "owned by the asking window, the first filter, the read-only box hidden, nothing else given");
    check(std::wcscmp(dialogs.defaultExtension, L"exe") == 0, "exe appended to a bare name");
}

// The real chooser, answered by a thread timer from inside its own modal
// loop: the name is typed into its name box and confirmed. Anything still
// open after that (the chooser, or a message box of it) is cancelled, so
// that a chooser that does not take the name cannot hang the check.
struct ChooserScript {
    const wchar_t* name = nullptr;
    int ticks = 0;
    int typedAt = 0;
    bool typed = false;
    bool cancelled = false;
};
ChooserScript script;

BOOL CALLBACK findDialog(HWND w, LPARAM found) {
    char className[16] = {};
    GetClassNameA(w, className, sizeof className);
    if (std::strcmp(className, "#32770") != 0 || !IsWindowVisible(w)) return TRUE;
    *reinterpret_cast<HWND*>(found) = w;
    return FALSE;
}

void CALLBACK answerChooser(HWND, UINT, UINT_PTR, DWORD) {
    ++script.ticks;
    HWND dialog = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), findDialog, reinterpret_cast<LPARAM>(&dialog));
    if (dialog == nullptr) return;
    // The name box: a combo box in the explorer-style chooser, an edit field in the old one.
    constexpr int kNameCombo = 0x47c, kNameEdit = 0x480;
    if (!script.typed) {
        if (!SetDlgItemTextW(dialog, kNameCombo, script.name) && !SetDlgItemTextW(dialog, kNameEdit, script.name)) return;
        script.typed = true;
        script.typedAt = script.ticks;
        PostMessageA(dialog, WM_COMMAND, IDOK, 0);
    } else if (script.ticks - script.typedAt > 50) {  // 5 s
        script.cancelled = true;
        PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
    }
}

// What the program's chooser returns over the real host when name is typed.
bool chooseThroughTheRealChooser(Hwnd owner, const wchar_t* name, char (&path)[128]) {
    script = ChooserScript{};
    script.name = name;
    const UINT_PTR timer = SetTimer(nullptr, 0, 100, answerChooser);
    const bool chosen = chooseProgramFile(host, owner, path);
    KillTimer(nullptr, timer);
    return chosen;
}

// A path of exactly length bytes: C:\, a folder of the rest, \a.exe; the
// folder of "表" (two bytes, the second 0x5C, one UTF-16 unit) as far as
// they fit, then "p". Made both as the program's bytes and as the UTF-16
// that is typed; the folder is made, so that the chooser finds where the
// name points.
struct ChooserPath {
    char bytes[200] = "C:\\";
    wchar_t typed[200] = L"C:\\";
};

void pathOfLength(size_t length, bool japanese, ChooserPath& out) {
    size_t folder = length - std::strlen("C:\\") - std::strlen("\\a.exe");
    size_t b = 3, u = 3;
    for (; japanese && folder >= 2; folder -= 2) {
        std::memcpy(out.bytes + b, "表", 2);
        b += 2;
        out.typed[u++] = L'表';
    }
    for (; folder > 0; --folder) {
        out.bytes[b++] = 'p';
        out.typed[u++] = L'p';
    }
    out.bytes[b] = '\0';
    out.typed[u] = 0;
    CreateDirectoryW(out.typed, nullptr);
    std::strcat(out.bytes, "\\a.exe");
    std::wcscat(out.typed, L"\\a.exe");
}

void checkTheRealChoosersLimit(Hwnd owner) {
    char path[128];
    const struct {
        size_t bytes;
        bool japanese;
        bool fits;
        const char* what;
    } cases[] = {
        {127, false, true, "the real chooser takes the request and returns a path of 127 characters whole"},
        {128, false, false, "and no path of 128 characters: it answers false, so the caller leaves its field"},
        {127, true, true, "a path of 127 bytes with Japanese folder names (68 characters) comes back whole, "
                          "as the program's code page 932 bytes"},
        {128, true, false, "and one of 128 bytes (69 characters) is refused as too long, never cut"},
    };
    for (const auto& c : cases) {
        ChooserPath name;
        pathOfLength(c.bytes, c.japanese, name);
        std::strcpy(path, "before");
        const bool chosen = chooseThroughTheRealChooser(owner, name.typed, path);
        std::printf("INFO %u bytes%s: typed %d, chosen %d, cancelled %d\n", static_cast<unsigned>(c.bytes),
                    c.japanese ? " (Japanese)" : "", script.typed, chosen, script.cancelled);
        const bool answered = script.typed && !script.cancelled && chosen == c.fits;
        check(answered && (c.fits ? std::strcmp(path, name.bytes) == 0 : path[127] == '\0'), c.what);
    }
}

}  // namespace

int main() {
    if (runAsStartedProgram()) return 0;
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

    checkTheRequestsForm();
    checkTheChoosersRequest(wa);
    checkTheRealChoosersLimit(wa);
    checkTheCodePageBoundary(instance, wa);

    DestroyWindow(reinterpret_cast<HWND>(wa.value));
    DestroyWindow(reinterpret_cast<HWND>(wb.value));
    check(host.sendMessage(wa, kPing, 1, 0) == 0 && a.pings == 1, "a destroyed window's procedure is no longer reached");
    return failures;
}
