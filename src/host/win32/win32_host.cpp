#include "host/win32/win32_host.h"
#include "host/win32/code_page.h"
#include "host/win32/open_file_request.h"

#include <windows.h>
#include <ime.h>
#include <mmsystem.h>
#include <commdlg.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>

// mmsystem.h maps this name to one of its forms; the seam member has the plain name.
#undef mciSendString

// The host calls the wide forms of the platform and converts the program's
// code page 932 texts itself (code_page.h), so that they show and are stored
// right whatever the system's code page. The calls that carry no text
// (icons, bitmaps, cursors by number, the system's version, the input
// method's open state) keep their plain forms.

namespace orbiton {

// The seam's constants are the SDK's.
static_assert(KEY_ALL_ACCESS_ == KEY_ALL_ACCESS);
static_assert(REG_OPTION_NON_VOLATILE_ == REG_OPTION_NON_VOLATILE);
static_assert(REG_SZ_ == REG_SZ);
static_assert(ERROR_SUCCESS_ == ERROR_SUCCESS);
static_assert(ERROR_FILE_NOT_FOUND_ == ERROR_FILE_NOT_FOUND);
static_assert(ERROR_ACCESS_DENIED_ == ERROR_ACCESS_DENIED && ERROR_KEY_DELETED_ == ERROR_KEY_DELETED);
static_assert(ERROR_MORE_DATA_ == ERROR_MORE_DATA);
static_assert(VK_LBUTTON_ == VK_LBUTTON && VK_RBUTTON_ == VK_RBUTTON);
static_assert(VK_RETURN_ == VK_RETURN && VK_CAPITAL_ == VK_CAPITAL);
static_assert(GW_HWNDNEXT_ == GW_HWNDNEXT && GW_HWNDPREV_ == GW_HWNDPREV);
static_assert(SW_HIDE_ == SW_HIDE && SW_SHOWNORMAL_ == SW_SHOWNORMAL);
static_assert(SW_SHOWMAXIMIZED_ == SW_SHOWMAXIMIZED && SW_MINIMIZE_ == SW_MINIMIZE);
static_assert(WM_DESTROY_ == WM_DESTROY && WM_PAINT_ == WM_PAINT && WM_CLOSE_ == WM_CLOSE);
static_assert(WM_QUIT_ == WM_QUIT && WM_ERASEBKGND_ == WM_ERASEBKGND && WM_ACTIVATE_ == WM_ACTIVATE);
static_assert(WM_SETTEXT_ == WM_SETTEXT && WM_COMMAND_ == WM_COMMAND);
static_assert(WM_KEYDOWN_ == WM_KEYDOWN && WM_KEYUP_ == WM_KEYUP);
static_assert(WM_SYSKEYDOWN_ == WM_SYSKEYDOWN && WM_SYSKEYUP_ == WM_SYSKEYUP);
static_assert(WM_SYSCOMMAND_ == WM_SYSCOMMAND && WM_TIMER_ == WM_TIMER);
static_assert(WM_NCRBUTTONDOWN_ == WM_NCRBUTTONDOWN && WM_LBUTTONDOWN_ == WM_LBUTTONDOWN);
static_assert(WM_LBUTTONUP_ == WM_LBUTTONUP && WM_LBUTTONDBLCLK_ == WM_LBUTTONDBLCLK);
static_assert(WM_USER_ == WM_USER && LB_SETCURSEL_ == LB_SETCURSEL && SC_SCREENSAVE_ == SC_SCREENSAVE);
static_assert(WM_INITDIALOG_ == WM_INITDIALOG);
static_assert(HELP_CONTENTS_ == HELP_CONTENTS);
static_assert(SW_SHOW_ == SW_SHOW);
static_assert(LB_ADDSTRING_ == LB_ADDSTRING && LB_GETCURSEL_ == LB_GETCURSEL && LB_GETCOUNT_ == LB_GETCOUNT);
static_assert(LB_ERR_ == LB_ERR);
static_assert(BST_UNCHECKED_ == BST_UNCHECKED && BST_CHECKED_ == BST_CHECKED);
static_assert(BN_CLICKED_ == BN_CLICKED && LBN_SELCHANGE_ == LBN_SELCHANGE);
static_assert(OFN_HIDEREADONLY_ == OFN_HIDEREADONLY);
static_assert(SMTO_BLOCK_ == SMTO_BLOCK && SMTO_ABORTIFHUNG_ == SMTO_ABORTIFHUNG);
static_assert(MB_OK_ == MB_OK && MB_OKCANCEL_ == MB_OKCANCEL);
static_assert(MB_ICONERROR_ == MB_ICONERROR && MB_ICONQUESTION_ == MB_ICONQUESTION);
static_assert(IDOK_ == IDOK && IDCANCEL_ == IDCANCEL);
static_assert(SWP_NOSIZE_ == SWP_NOSIZE && SWP_NOMOVE_ == SWP_NOMOVE && SWP_NOACTIVATE_ == SWP_NOACTIVATE);
static_assert(EWX_LOGOFF_ == EWX_LOGOFF && EWX_SHUTDOWN_ == EWX_SHUTDOWN && EWX_REBOOT_ == EWX_REBOOT);
static_assert(GMEM_MOVEABLE_ == GMEM_MOVEABLE && GMEM_DDESHARE_ == GMEM_DDESHARE);
static_assert(VER_PLATFORM_WIN32s_ == VER_PLATFORM_WIN32s);
static_assert(VER_PLATFORM_WIN32_WINDOWS_ == VER_PLATFORM_WIN32_WINDOWS);
static_assert(VER_PLATFORM_WIN32_NT_ == VER_PLATFORM_WIN32_NT);
static_assert(SM_CXSCREEN_ == SM_CXSCREEN && SM_CYSCREEN_ == SM_CYSCREEN && SM_CYCAPTION_ == SM_CYCAPTION);
static_assert(CS_VREDRAW_ == CS_VREDRAW && CS_HREDRAW_ == CS_HREDRAW);
static_assert(WS_VISIBLE_ == WS_VISIBLE && WS_BORDER_ == WS_BORDER);
static_assert(WS_SYSMENU_ == WS_SYSMENU && WS_MINIMIZEBOX_ == WS_MINIMIZEBOX);
static_assert(CW_USEDEFAULT_ == CW_USEDEFAULT && WHITE_BRUSH_ == WHITE_BRUSH);
static_assert(SRCCOPY_ == SRCCOPY);
static_assert(KF_ALTDOWN_ == KF_ALTDOWN);
static_assert(IME_SETOPEN_ == IME_SETOPEN && IME_GETOPEN_ == IME_GETOPEN);
static_assert(sizeof(ImeStruct) == sizeof(IMESTRUCT) && alignof(ImeStruct) == alignof(IMESTRUCT));
static_assert(sizeof(void*) != 4 || sizeof(ImeStruct) == 32, "the 32-byte request of the 32-bit system");
static_assert(offsetof(ImeStruct, fnc) == offsetof(IMESTRUCT, fnc));
static_assert(offsetof(ImeStruct, wParam) == offsetof(IMESTRUCT, wParam));
static_assert(offsetof(ImeStruct, wCount) == offsetof(IMESTRUCT, wCount));
static_assert(offsetof(ImeStruct, dchSource) == offsetof(IMESTRUCT, dchSource));
static_assert(offsetof(ImeStruct, dchDest) == offsetof(IMESTRUCT, dchDest));
static_assert(offsetof(ImeStruct, lParam1) == offsetof(IMESTRUCT, lParam1));
static_assert(offsetof(ImeStruct, lParam2) == offsetof(IMESTRUCT, lParam2));
static_assert(offsetof(ImeStruct, lParam3) == offsetof(IMESTRUCT, lParam3));

namespace {

// Handles cross the seam as their values.
HWND hwnd(Hwnd w) { return reinterpret_cast<HWND>(w.value); }
HKEY hkey(Hkey k) { return reinterpret_cast<HKEY>(k.value); }
HINSTANCE hinst(Hinstance i) { return reinterpret_cast<HINSTANCE>(i.value); }
HDC hdc(Hdc dc) { return reinterpret_cast<HDC>(dc.value); }
HGLOBAL hglobal(Hglobal g) { return reinterpret_cast<HGLOBAL>(g.value); }
HBITMAP hbitmap(Hbitmap b) { return reinterpret_cast<HBITMAP>(b.value); }

template <typename H>
H handle(const void* p) {
    return H{reinterpret_cast<uintptr_t>(p)};
}
Hwnd window(HWND w) { return handle<Hwnd>(w); }

RECT nativeRect(const Rect& r) { return {r.left, r.top, r.right, r.bottom}; }
Rect seamRect(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }

// ---- Window and dialog procedures ----------------------------------------
//
// Every window of the program has the same trampoline as its class's
// procedure, and the class asks for no extra bytes. The program's procedure
// and context for one window are given at its creation (CREATESTRUCT's
// parameter); on WM_NCCREATE the trampoline keeps a copy of them in the
// window's user data, finds them there for every later message and frees
// the copy with the window's last message, WM_NCDESTROY. Messages that
// arrive before WM_NCCREATE get default processing.

WindowBinding* bindingOf(HWND w) { return reinterpret_cast<WindowBinding*>(GetWindowLongPtrW(w, GWLP_USERDATA)); }

LRESULT CALLBACK windowTrampoline(HWND w, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        // malloc, not new: operator new's failure is an exception, and its
        // machinery would come along. A failed copy leaves the window unbound.
        if (const auto* given = static_cast<const WindowBinding*>(create->lpCreateParams)) {
            if (auto* copy = static_cast<WindowBinding*>(std::malloc(sizeof(WindowBinding)))) {
                *copy = *given;
                SetWindowLongPtrW(w, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(copy));
            }
        }
    }
    WindowBinding* binding = bindingOf(w);
    if (binding == nullptr || binding->procedure == nullptr) return DefWindowProcW(w, msg, wParam, lParam);
    const LRESULT result = binding->procedure(binding->context, window(w), msg, wParam, lParam);
    if (msg == WM_NCDESTROY) {
        SetWindowLongPtrW(w, GWLP_USERDATA, 0);
        std::free(binding);
    }
    return result;
}

// A modal dialog's procedure and context travel in its init parameter,
// which WM_INITDIALOG delivers; the trampoline keeps it in DWLP_USER. The
// record lives on the stack of dialogBoxParam, which returns only after the
// dialog is gone. Messages before WM_INITDIALOG (WM_SETFONT) are not handled.
struct DialogBinding {
    DialogProcedure procedure;
    void* context;
    HFONT font = nullptr;  // made for the dialog's controls; deleted once it is gone
};

BOOL CALLBACK setControlFont(HWND control, LPARAM font) {
    SendMessageW(control, WM_SETFONT, static_cast<WPARAM>(font), FALSE);
    return TRUE;
}

// The templates name their font ("System", or a Japanese face) without a
// character set. The font mapper answers that on a Japanese system with a
// font that has Japanese glyphs, and elsewhere with one that has none, so
// the texts would show as boxes. Elsewhere the controls get the same font
// made again with the Shift-JIS character set, which the mapper answers
// with a Japanese font. On a Japanese system nothing is changed.
void useJapaneseFont(HWND d, DialogBinding& binding) {
    if (GetACP() == kProgramCodePage) return;
    const auto font = reinterpret_cast<HFONT>(SendMessageW(d, WM_GETFONT, 0, 0));
    LOGFONTW lf;
    if (font == nullptr || GetObjectW(font, sizeof lf, &lf) != sizeof lf || lf.lfCharSet == SHIFTJIS_CHARSET) return;
    lf.lfCharSet = SHIFTJIS_CHARSET;
    binding.font = CreateFontIndirectW(&lf);
    if (binding.font != nullptr) EnumChildWindows(d, setControlFont, reinterpret_cast<LPARAM>(binding.font));
}

INT_PTR CALLBACK dialogTrampoline(HWND d, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_INITDIALOG) {
        SetWindowLongPtrW(d, DWLP_USER, lParam);
        if (auto* binding = reinterpret_cast<DialogBinding*>(lParam)) useJapaneseFont(d, *binding);
    }
    const auto* binding = reinterpret_cast<const DialogBinding*>(GetWindowLongPtrW(d, DWLP_USER));
    if (binding == nullptr) return FALSE;
    // The program sees its own context as the init parameter.
    if (msg == WM_INITDIALOG) lParam = reinterpret_cast<LPARAM>(binding->context);
    return binding->procedure(binding->context, window(d), msg, wParam, lParam);
}

// ---- Messages and paint structures, whole ----------------------------------

MSG nativeMessage(const Msg& m) {
    MSG out{};
    out.hwnd = hwnd(m.hwnd);
    out.message = m.message;
    out.wParam = m.wParam;
    out.lParam = m.lParam;
    out.time = m.time;
    out.pt = {m.pt.x, m.pt.y};
    return out;
}

Msg seamMessage(const MSG& m) {
    return {window(m.hwnd), m.message, m.wParam, m.lParam, static_cast<uint32_t>(m.time), {m.pt.x, m.pt.y}};
}

static_assert(sizeof(PaintInfo::reserved) == sizeof(PAINTSTRUCT::rgbReserved));

PAINTSTRUCT nativePaint(const PaintInfo& p) {
    PAINTSTRUCT out{};
    out.hdc = hdc(p.dc);
    out.fErase = p.erase;
    out.rcPaint = nativeRect(p.update);
    out.fRestore = p.restore;
    out.fIncUpdate = p.incUpdate;
    std::memcpy(out.rgbReserved, p.reserved, sizeof out.rgbReserved);
    return out;
}

PaintInfo seamPaint(const PAINTSTRUCT& p) {
    PaintInfo out;
    out.dc = handle<Hdc>(p.hdc);
    out.erase = p.fErase != 0;
    out.update = seamRect(p.rcPaint);
    out.restore = p.fRestore != 0;
    out.incUpdate = p.fIncUpdate != 0;
    std::memcpy(out.reserved, p.rgbReserved, sizeof out.reserved);
    return out;
}

// A function of a DLL that only rarely used actions need, looked up on its
// first use: until then neither that DLL nor what it loads in turn costs
// start-up time or memory. Null while the DLL or the function cannot be
// found; the next call tries again.
template <typename Function>
Function loadOnFirstUse(Function& cached, const char* dll, const char* name) {
    if (cached == nullptr) {
        if (HMODULE module = LoadLibraryA(dll))
            cached = reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name)));
    }
    return cached;
}

// ---- Texts read back, and messages that carry texts --------------------------

// A text read back in its wide form (GetWindowTextW and its kind: at most
// room() - 1 units, terminated, the units copied answered), handed to the
// program in code page 932: at most capacity - 1 bytes, cut on a character
// boundary, terminated; the bytes copied. Every character takes a byte at
// least, so capacity units hold every character that can fit.
class WideReply {
public:
    WideReply(char* out, int capacity) : out(out), capacity(capacity) {
        if (capacity <= 0 || out == nullptr) return;
        out[0] = '\0';
        if (!wide.reserve(static_cast<size_t>(capacity))) return;
        units = capacity;
        wide.data()[0] = 0;
    }
    wchar_t* data() { return units > 0 ? wide.data() : nullptr; }
    int room() const { return units; }
    int finish(int copied) const {
        if (copied <= 0 || units == 0) return 0;
        return toProgramText(wide.data(), static_cast<size_t>(copied < units ? copied : units - 1), out, capacity);
    }

private:
    char* out;
    int capacity;
    int units = 0;
    SmallBuffer<wchar_t, 256> wide;
};

// The messages whose lParam or answer is a text, by what the host converts.
enum class TextKind {
    None,
    Given,       // lParam: a terminated text given to the window
    Read,        // WM_GETTEXT: a buffer of wParam bytes; the bytes copied answered
    ReadLength,  // WM_GETTEXTLENGTH: the text's length in bytes
    Item,        // LB_GETTEXT, CB_GETLBTEXT: item wParam's text; its bytes answered
    ItemLength,  // LB_GETTEXTLEN, CB_GETLBTEXTLEN: that text's length in bytes
};

TextKind textKindOf(UINT msg) {
    switch (msg) {
    case WM_SETTEXT:
    case EM_REPLACESEL:
    case LB_ADDSTRING:
    case LB_INSERTSTRING:
    case LB_FINDSTRING:
    case LB_FINDSTRINGEXACT:
    case LB_SELECTSTRING:
    case CB_ADDSTRING:
    case CB_INSERTSTRING:
    case CB_FINDSTRING:
    case CB_FINDSTRINGEXACT:
    case CB_SELECTSTRING: return TextKind::Given;
    case WM_GETTEXT: return TextKind::Read;
    case WM_GETTEXTLENGTH: return TextKind::ReadLength;
    case LB_GETTEXT:
    case CB_GETLBTEXT: return TextKind::Item;
    case LB_GETTEXTLEN:
    case CB_GETLBTEXTLEN: return TextKind::ItemLength;
    default: return TextKind::None;
    }
}

bool textMessage(UINT msg) { return textKindOf(msg) != TextKind::None; }

// A list or a combo box drawn by its owner without LBS_HASSTRINGS keeps
// item data where the others keep texts: its items are not converted.
bool itemsAreTexts(HWND box, UINT msg) {
    const bool list = msg >= LB_ADDSTRING && msg < LB_MSGMAX;
    const bool combo = msg >= CB_GETEDITSEL && msg < CB_MSGMAX;
    if (!list && !combo) return true;
    const LONG_PTR style = GetWindowLongPtrW(box, GWL_STYLE);
    const LONG_PTR ownerDrawn = list ? (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE) : (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE);
    const LONG_PTR hasStrings = list ? LBS_HASSTRINGS : CBS_HASSTRINGS;
    return (style & ownerDrawn) == 0 || (style & hasStrings) != 0;
}

// A message sent in its wide form: SendMessageW, or SendMessageTimeoutW
// when timed. false when the call failed (timed out, for the latter).
struct WideSend {
    HWND target;
    bool timed = false;
    UINT flags = 0;
    UINT timeoutMs = 0;

    bool operator()(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) const {
        if (!timed) {
            result = SendMessageW(target, msg, wParam, lParam);
            return true;
        }
        DWORD_PTR answer = 0;
        const bool answered = SendMessageTimeoutW(target, msg, wParam, lParam, flags, timeoutMs, &answer) != 0;
        result = static_cast<LRESULT>(answer);
        return answered;
    }
};

// Reads the whole text of the window (whole) or of item wParam of a list or
// combo box into wide; units gets its length, or LB_ERR (CB_ERR).
bool readTextOf(const WideSend& send, UINT msg, WPARAM item, bool whole, SmallBuffer<wchar_t, 256>& wide,
                LRESULT& units) {
    const bool combo = msg == CB_GETLBTEXT || msg == CB_GETLBTEXTLEN;
    const UINT lengthMsg = whole ? WM_GETTEXTLENGTH : combo ? CB_GETLBTEXTLEN : LB_GETTEXTLEN;
    const UINT textMsg = whole ? WM_GETTEXT : combo ? CB_GETLBTEXT : LB_GETTEXT;
    LRESULT length = 0;
    if (!send(lengthMsg, item, 0, length)) return false;
    units = length;
    if (length < 0) return true;
    if (!wide.reserve(static_cast<size_t>(length) + 1)) return false;
    wide.data()[0] = 0;
    const WPARAM wParam = whole ? static_cast<WPARAM>(length) + 1 : item;
    if (!send(textMsg, wParam, reinterpret_cast<LPARAM>(wide.data()), units)) return false;
    if (units > length) units = length;
    if (units < 0) units = 0;
    return true;
}

// Sends msg in its wide form, the program's code page 932 texts in and out
// of it converted: what the plain form of the call does on a Japanese
// system. The answer goes to result; false when the wide call failed.
bool sendWithText(const WideSend& send, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    TextKind kind = textKindOf(msg);
    if (kind != TextKind::None && !itemsAreTexts(send.target, msg)) kind = TextKind::None;
    switch (kind) {
    case TextKind::None: break;
    case TextKind::Given: {
        WideText text(reinterpret_cast<const char*>(lParam));
        return send(msg, wParam, reinterpret_cast<LPARAM>(text.get()), result);
    }
    case TextKind::Read: {
        WideReply reply(reinterpret_cast<char*>(lParam), static_cast<int>(wParam));
        LRESULT copied = 0;
        const bool ok = send(msg, static_cast<WPARAM>(reply.room()), reinterpret_cast<LPARAM>(reply.data()), copied);
        result = reply.finish(ok ? static_cast<int>(copied) : 0);
        return ok;
    }
    case TextKind::ReadLength:
    case TextKind::Item:
    case TextKind::ItemLength: {
        SmallBuffer<wchar_t, 256> wide;
        LRESULT units = 0;
        if (!readTextOf(send, msg, wParam, kind == TextKind::ReadLength, wide, units)) return false;
        if (units < 0) {
            result = units;
            return true;
        }
        const size_t bytes = programTextLength(wide.data(), static_cast<size_t>(units));
        result = static_cast<LRESULT>(bytes);
        if (kind == TextKind::Item) {
            // The caller's buffer has room for the item's text, as the plain call requires.
            char* out = reinterpret_cast<char*>(lParam);
            toProgramBytes(wide.data(), static_cast<size_t>(units), out, bytes);
            out[bytes] = '\0';
        }
        return true;
    }
    }
    return send(msg, wParam, lParam, result);
}

}  // namespace

// ---- Registry ----------------------------------------------------------------
//
// Key and value names and string data cross as UTF-16 converted from and to
// code page 932, so that the registry holds what the ANSI calls store on a
// Japanese system, and the program reads back what they return there, sizes
// and terminators included; data of other types keeps its bytes.

long Win32Host::regOpenKeyEx(Hkey key, const char* subKey, uint32_t access, Hkey* result) {
    HKEY out = nullptr;
    const LONG rc = RegOpenKeyExW(hkey(key), WideText(subKey), 0, access, &out);
    *result = rc == ERROR_SUCCESS ? handle<Hkey>(out) : Hkey{};
    return rc;
}

long Win32Host::regCreateKeyEx(Hkey key, const char* subKey, const char* keyClass, uint32_t options,
                               uint32_t access, Hkey* result) {
    HKEY out = nullptr;
    DWORD disposition = 0;
    WideText wideClass(keyClass);
    const LONG rc = RegCreateKeyExW(hkey(key), WideText(subKey), 0, wideClass.get(), options, access, nullptr, &out,
                                    &disposition);
    *result = rc == ERROR_SUCCESS ? handle<Hkey>(out) : Hkey{};
    return rc;
}

namespace {

bool isStringType(DWORD type) { return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ; }

// A value's type and data, whole, in a buffer of our own.
struct StoredValue {
    LONG rc = ERROR_SUCCESS;
    DWORD type = 0;
    DWORD size = 0;
    SmallBuffer<BYTE, 1024> data;
};

void readStoredValue(HKEY key, const wchar_t* name, StoredValue& value) {
    // A value that grows between two reads is read again, a few times.
    for (int attempt = 0; attempt < 4; ++attempt) {
        value.size = static_cast<DWORD>(value.data.capacity());
        value.rc = RegQueryValueExW(key, name, nullptr, &value.type, value.data.data(), &value.size);
        if (value.rc != ERROR_MORE_DATA) return;
        if (!value.data.reserve(value.size)) {
            value.rc = ERROR_NOT_ENOUGH_MEMORY;
            return;
        }
    }
}

}  // namespace

long Win32Host::regQueryValueEx(Hkey key, const char* name, uint32_t* type, uint8_t* data, uint32_t* size) {
    // Data without a size to hold it: refused, as by the plain call.
    if (data != nullptr && size == nullptr) return ERROR_INVALID_PARAMETER;
    StoredValue value;
    readStoredValue(hkey(key), WideText(name), value);
    if (type) *type = value.type;
    if (value.rc != ERROR_SUCCESS) return value.rc;
    if (size == nullptr) return ERROR_SUCCESS;

    const BYTE* bytes = value.data.data();
    size_t length = value.size;
    SmallBuffer<char, 1024> text;
    if (isStringType(value.type)) {
        // Whole UTF-16 units only; a stray odd byte is not a character.
        const auto* units = reinterpret_cast<const wchar_t*>(bytes);
        const size_t count = value.size / sizeof(wchar_t);
        length = programTextLength(units, count);
        if (!text.reserve(length)) return ERROR_NOT_ENOUGH_MEMORY;
        toProgramBytes(units, count, text.data(), length);
        bytes = reinterpret_cast<const BYTE*>(text.data());
    }
    // No buffer: the size the data needs. A buffer too small: that size, and nothing copied.
    const uint32_t given = *size;
    *size = static_cast<uint32_t>(length);
    if (data == nullptr) return ERROR_SUCCESS;
    if (length > given) return ERROR_MORE_DATA;
    if (length > 0) std::memcpy(data, bytes, length);
    // A text stored without its terminator gets one where the buffer has
    // room for it; the size stays the data's.
    if (isStringType(value.type) && length > 0 && length < given && data[length - 1] != 0) data[length] = 0;
    return ERROR_SUCCESS;
}

long Win32Host::regSetValueEx(Hkey key, const char* name, uint32_t type, const uint8_t* data, uint32_t size) {
    const WideText wideName(name);
    if (!isStringType(type) || data == nullptr || size == 0)
        return RegSetValueExW(hkey(key), wideName, 0, type, data, size);
    // A text whose size leaves out the NUL that follows it is stored with
    // that NUL, as the plain call does.
    uint32_t count = size;
    if (data[count - 1] != 0 && data[count] == 0) ++count;
    SmallBuffer<wchar_t, 128> wide;
    size_t units = 0;
    if (!registryDataToWide(reinterpret_cast<const char*>(data), count, wide, units)) return ERROR_NOT_ENOUGH_MEMORY;
    // The wide call would in turn add a NUL that follows the data: what
    // follows it is not one, so exactly the converted units are stored.
    wide.data()[units] = L' ';
    return RegSetValueExW(hkey(key), wideName, 0, type, reinterpret_cast<const BYTE*>(wide.data()),
                          static_cast<DWORD>(units * sizeof(wchar_t)));
}

long Win32Host::regCloseKey(Hkey key) { return RegCloseKey(hkey(key)); }

namespace {

// A name the registry gave, as code page 932 in the caller's buffer. A name
// that the code page cannot hold is refused rather than handed back with a
// question mark in it: read back by that name, it would be another value.
long programName(const wchar_t* wide, DWORD units, char* name, uint32_t* nameSize) {
    const size_t length = programTextLength(wide, units);
    if (length + 1 > *nameSize) {
        *nameSize = static_cast<uint32_t>(length + 1);
        return ERROR_MORE_DATA;
    }
    if (!toProgramBytes(wide, units, name, length)) return ERROR_NOT_ENOUGH_MEMORY;
    name[length] = '\0';
    const WideText back(name, length);
    if (back.length() != units || (units > 0 && std::memcmp(static_cast<const wchar_t*>(back), wide, units * sizeof(wchar_t)) != 0))
        return ERROR_NO_UNICODE_TRANSLATION;
    *nameSize = static_cast<uint32_t>(length);
    return ERROR_SUCCESS;
}

}  // namespace

long Win32Host::regEnumKeyEx(Hkey key, uint32_t index, char* name, uint32_t* nameSize) {
    if (name == nullptr || nameSize == nullptr) return ERROR_INVALID_PARAMETER;
    wchar_t wide[kMaxRegistryKeyName + 1];
    DWORD units = kMaxRegistryKeyName + 1;
    const LONG rc = RegEnumKeyExW(hkey(key), index, wide, &units, nullptr, nullptr, nullptr, nullptr);
    return rc == ERROR_SUCCESS ? programName(wide, units, name, nameSize) : rc;
}

long Win32Host::regEnumValue(Hkey key, uint32_t index, char* name, uint32_t* nameSize, uint32_t* type) {
    if (name == nullptr || nameSize == nullptr) return ERROR_INVALID_PARAMETER;
    SmallBuffer<wchar_t, 256> wide;
    if (!wide.reserve(kMaxRegistryValueName + 1)) return ERROR_NOT_ENOUGH_MEMORY;
    DWORD units = kMaxRegistryValueName + 1;
    DWORD valueType = 0;
    const LONG rc = RegEnumValueW(hkey(key), index, wide.data(), &units, nullptr, &valueType, nullptr, nullptr);
    if (rc != ERROR_SUCCESS) return rc;
    const long named = programName(wide.data(), units, name, nameSize);
    if (named == ERROR_SUCCESS && type != nullptr) *type = valueType;
    return named;
}

// ---- Input -------------------------------------------------------------------

int16_t Win32Host::getKeyState(int virtualKey) { return GetKeyState(virtualKey); }
int16_t Win32Host::getAsyncKeyState(int virtualKey) { return GetAsyncKeyState(virtualKey); }

bool Win32Host::getCursorPos(Point& out) {
    POINT p{};
    if (!GetCursorPos(&p)) return false;
    out = {p.x, p.y};
    return true;
}

bool Win32Host::setCursorPos(int32_t x, int32_t y) { return SetCursorPos(x, y) != 0; }

// ---- Windowing ---------------------------------------------------------------

Hwnd Win32Host::getWindow(Hwnd from, uint32_t relation) { return window(GetWindow(hwnd(from), relation)); }

int Win32Host::getWindowText(Hwnd w, char* buffer, int capacity) {
    WideReply title(buffer, capacity);
    return title.finish(GetWindowTextW(hwnd(w), title.data(), title.room()));
}

int Win32Host::getClassName(Hwnd w, char* buffer, int capacity) {
    WideReply name(buffer, capacity);
    return name.finish(GetClassNameW(hwnd(w), name.data(), name.room()));
}

Hwnd Win32Host::getForegroundWindow() { return window(GetForegroundWindow()); }
bool Win32Host::setForegroundWindow(Hwnd w) { return SetForegroundWindow(hwnd(w)) != 0; }
bool Win32Host::showWindow(Hwnd w, int command) { return ShowWindow(hwnd(w), command) != 0; }
bool Win32Host::isWindowVisible(Hwnd w) { return IsWindowVisible(hwnd(w)) != 0; }
bool Win32Host::isIconic(Hwnd w) { return IsIconic(hwnd(w)) != 0; }
bool Win32Host::isWindowEnabled(Hwnd w) { return IsWindowEnabled(hwnd(w)) != 0; }
Hwnd Win32Host::getParent(Hwnd w) { return window(GetParent(hwnd(w))); }

bool Win32Host::getWindowRect(Hwnd w, Rect& out) {
    RECT r{};
    if (!GetWindowRect(hwnd(w), &r)) return false;
    out = seamRect(r);
    return true;
}

Hwnd Win32Host::getDlgItem(Hwnd w, int id) { return window(GetDlgItem(hwnd(w), id)); }
Hwnd Win32Host::getDesktopWindow() { return window(GetDesktopWindow()); }
Hwnd Win32Host::findWindow(const char* className, const char* title) {
    return window(FindWindowW(WideText(className), WideText(title)));
}

bool Win32Host::setWindowPos(Hwnd w, Hwnd insertAfter, int x, int y, int cx, int cy, uint32_t flags) {
    return SetWindowPos(hwnd(w), hwnd(insertAfter), x, y, cx, cy, flags) != 0;
}

// The messages the program posts carry no text (keys, clicks, commands,
// closing): the wide form passes them as they are.
bool Win32Host::postMessage(Hwnd w, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    return PostMessageW(hwnd(w), msg, wParam, lParam) != 0;
}

intptr_t Win32Host::sendMessage(Hwnd w, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    LRESULT result = 0;
    sendWithText(WideSend{hwnd(w)}, msg, wParam, lParam, result);
    return result;
}

intptr_t Win32Host::defWindowProc(Hwnd w, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    return DefWindowProcW(hwnd(w), msg, wParam, lParam);
}

bool Win32Host::sendMessageTimeout(Hwnd w, uint32_t msg, uintptr_t wParam, intptr_t lParam, uint32_t flags,
                                   uint32_t timeoutMs, intptr_t& result) {
    LRESULT answer = 0;
    const bool ok = sendWithText(WideSend{hwnd(w), true, flags, timeoutMs}, msg, wParam, lParam, answer);
    result = static_cast<intptr_t>(answer);
    return ok;
}

Hwnd Win32Host::findWindowEx(Hwnd parent, Hwnd childAfter, const char* className, const char* title) {
    return window(FindWindowExW(hwnd(parent), hwnd(childAfter), WideText(className), WideText(title)));
}

bool Win32Host::invalidateRect(Hwnd w, bool erase) { return InvalidateRect(hwnd(w), nullptr, erase) != 0; }

Hicon Win32Host::setClassIcon(Hwnd w, Hicon icon) {
#ifdef _WIN64
    return Hicon{static_cast<uintptr_t>(SetClassLongPtrW(hwnd(w), GCLP_HICON, static_cast<LONG_PTR>(icon.value)))};
#else
    return Hicon{static_cast<uintptr_t>(SetClassLongW(hwnd(w), GCL_HICON, static_cast<LONG>(icon.value)))};
#endif
}

// The program's windows are wide windows: their messages come through the
// wide message loop below unconverted, and their titles are UTF-16.
bool Win32Host::registerClass(const WindowClass& c) {
    const WideText name(c.className);
    WNDCLASSW wc{};
    wc.style = c.style;
    wc.lpfnWndProc = windowTrampoline;
    wc.hInstance = hinst(c.instance);
    wc.hIcon = reinterpret_cast<HICON>(c.icon.value);
    wc.hCursor = reinterpret_cast<HCURSOR>(c.cursor.value);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(c.background.value);
    wc.lpszClassName = name;
    return RegisterClassW(&wc) != 0;
}

Hwnd Win32Host::createWindowEx(uint32_t exStyle, const char* className, const char* title, uint32_t style,
                               int32_t x, int32_t y, int32_t width, int32_t height, Hwnd parent,
                               Hinstance instance, WindowBinding binding) {
    // The binding is read on WM_NCCREATE, inside this call.
    return window(CreateWindowExW(exStyle, WideText(className), WideText(title), style, x, y, width, height,
                                  hwnd(parent), nullptr, hinst(instance), &binding));
}

bool Win32Host::updateWindow(Hwnd w) { return UpdateWindow(hwnd(w)) != 0; }

// Tip
bool Win32Host::setLayeredWindowAttributes(Hwnd w, Colorref key, uint8_t alpha, uint32_t flags) {
    return SetLayeredWindowAttributes(hwnd(w), key, alpha, flags) != 0;
}

// ---- Options dialog: the menu item's text is code page 932, shown wide.
Hmenu Win32Host::getSystemMenu(Hwnd w) { return Hmenu{reinterpret_cast<uintptr_t>(GetSystemMenu(hwnd(w), FALSE))}; }

bool Win32Host::appendMenu(Hmenu menu, uintptr_t command, const char* text) {
    return AppendMenuW(reinterpret_cast<HMENU>(menu.value), MF_STRING, command, WideText(text)) != 0;
}

// MonitorZones
static_assert(MONITOR_DEFAULTTOPRIMARY_ == MONITOR_DEFAULTTOPRIMARY);
static_assert(MONITOR_DEFAULTTONEAREST_ == MONITOR_DEFAULTTONEAREST);

Hmonitor Win32Host::monitorFromPoint(Point p, uint32_t flags) {
    return handle<Hmonitor>(MonitorFromPoint(POINT{p.x, p.y}, flags));
}

bool Win32Host::getMonitorInfo(Hmonitor m, Rect& monitor, Rect& work) {
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (!GetMonitorInfoA(reinterpret_cast<HMONITOR>(m.value), &info)) return false;
    monitor = seamRect(info.rcMonitor);
    work = seamRect(info.rcWork);
    return true;
}

// FullScreenPause
Hmonitor Win32Host::monitorFromWindow(Hwnd w, uint32_t flags) {
    return handle<Hmonitor>(MonitorFromWindow(hwnd(w), flags));
}

// ---- Painting ----------------------------------------------------------------

Hdc Win32Host::beginPaint(Hwnd w, PaintInfo& out) {
    PAINTSTRUCT paint{};
    BeginPaint(hwnd(w), &paint);
    out = seamPaint(paint);
    return out.dc;
}

bool Win32Host::endPaint(Hwnd w, const PaintInfo& info) {
    const PAINTSTRUCT paint = nativePaint(info);
    return EndPaint(hwnd(w), &paint) != 0;
}

Hdc Win32Host::getDC(Hwnd w) { return handle<Hdc>(GetDC(hwnd(w))); }
int Win32Host::releaseDC(Hwnd w, Hdc dc) { return ReleaseDC(hwnd(w), hdc(dc)); }
Hdc Win32Host::createCompatibleDC(Hdc dc) { return handle<Hdc>(CreateCompatibleDC(hdc(dc))); }

Hbitmap Win32Host::selectObject(Hdc dc, Hbitmap bitmap) {
    return handle<Hbitmap>(SelectObject(hdc(dc), hbitmap(bitmap)));
}

bool Win32Host::bitBlt(Hdc dest, int x, int y, int width, int height, Hdc source, int sourceX, int sourceY,
                       uint32_t rop) {
    return BitBlt(hdc(dest), x, y, width, height, hdc(source), sourceX, sourceY, rop) != 0;
}

bool Win32Host::deleteDC(Hdc dc) { return DeleteDC(hdc(dc)) != 0; }
bool Win32Host::deleteObject(Hbitmap bitmap) { return DeleteObject(hbitmap(bitmap)) != 0; }
Colorref Win32Host::getPixel(Hdc dc, int x, int y) { return GetPixel(hdc(dc), x, y); }
Colorref Win32Host::setPixel(Hdc dc, int x, int y, Colorref colour) { return SetPixel(hdc(dc), x, y, colour); }

// Tip: the text converted as every other one, its length counted by the conversion.
int Win32Host::drawText(Hdc dc, const char* text, const Rect& rect, uint32_t format) {
    const WideText wide(text);
    RECT r = nativeRect(rect);
    return DrawTextW(hdc(dc), wide, static_cast<int>(wide.length()), &r, format);
}

// ---- Resources ---------------------------------------------------------------

int Win32Host::loadString(Hinstance instance, uint32_t id, char* buffer, int capacity) {
    if (capacity <= 0) return 0;
    // With no room given, the wide call points at the resource's own text.
    const wchar_t* text = nullptr;
    const int units = LoadStringW(hinst(instance), id, reinterpret_cast<LPWSTR>(&text), 0);
    return toProgramText(text, units > 0 ? static_cast<size_t>(units) : 0, buffer, capacity);
}

Hicon Win32Host::loadIcon(Hinstance instance, uintptr_t id) {
    return handle<Hicon>(LoadIconA(hinst(instance), MAKEINTRESOURCEA(id)));
}

Hcursor Win32Host::loadCursor(Hinstance instance, uintptr_t id) {
    return handle<Hcursor>(LoadCursorA(hinst(instance), MAKEINTRESOURCEA(id)));
}

Hbitmap Win32Host::loadBitmap(Hinstance instance, uintptr_t id) {
    return handle<Hbitmap>(LoadBitmapA(hinst(instance), MAKEINTRESOURCEA(id)));
}

Hgdiobj Win32Host::getStockObject(int index) { return handle<Hgdiobj>(GetStockObject(index)); }

// ---- Dialogs -----------------------------------------------------------------

int Win32Host::messageBox(Hwnd owner, const char* text, const char* caption, uint32_t style) {
    return MessageBoxW(hwnd(owner), WideText(text), WideText(caption), style);
}

intptr_t Win32Host::dialogBoxParam(Hinstance instance, uintptr_t templateId, Hwnd owner, DialogProcedure procedure,
                                   void* context) {
    DialogBinding binding{procedure, context};
    // The templates' texts are UTF-16 in the executable: a wide dialog shows them as written.
    const INT_PTR result = DialogBoxParamW(hinst(instance), MAKEINTRESOURCEW(templateId), hwnd(owner),
                                           dialogTrampoline, reinterpret_cast<LPARAM>(&binding));
    // The dialog and its controls are gone: the font they used can go too.
    if (binding.font != nullptr) DeleteObject(binding.font);
    return result;
}

bool Win32Host::endDialog(Hwnd dialog, intptr_t result) { return EndDialog(hwnd(dialog), result) != 0; }

intptr_t Win32Host::sendDlgItemMessage(Hwnd dialog, int id, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    LRESULT result = 0;
    if (!textMessage(msg)) return SendDlgItemMessageW(hwnd(dialog), id, msg, wParam, lParam);
    // A text message goes to the item itself, which is what SendDlgItemMessage does.
    HWND item = GetDlgItem(hwnd(dialog), id);
    if (item == nullptr) return 0;
    sendWithText(WideSend{item}, msg, wParam, lParam, result);
    return result;
}

int Win32Host::getDlgItemText(Hwnd dialog, int id, char* buffer, int capacity) {
    WideReply text(buffer, capacity);
    return text.finish(static_cast<int>(GetDlgItemTextW(hwnd(dialog), id, text.data(), text.room())));
}

bool Win32Host::setDlgItemText(Hwnd dialog, int id, const char* text) {
    return SetDlgItemTextW(hwnd(dialog), id, WideText(text)) != 0;
}

bool Win32Host::checkDlgButton(Hwnd dialog, int id, uint32_t check) {
    return CheckDlgButton(hwnd(dialog), id, check) != 0;
}

uint32_t Win32Host::isDlgButtonChecked(Hwnd dialog, int id) { return IsDlgButtonChecked(hwnd(dialog), id); }

bool Win32Host::getOpenFileName(OpenFileName& request) {
    // Without the common dialogs the user cannot choose: as if cancelled.
    const auto chooser = loadOnFirstUse(chooseFile, "comdlg32.dll", "GetOpenFileNameW");
    if (chooser == nullptr) return false;
    OpenFileRequest wide(request);
    if (!wide.ready()) return false;
    return chooser(&wide.get()) != 0 && wide.returnChosenPath(request);
}

namespace {

// The size of a list of filters: pairs of terminated texts, ended by one
// more NUL. A NUL is never the trail byte of a double-byte character.
size_t filterListBytes(const char* filter) {
    if (filter == nullptr) return 0;
    const char* p = filter;
    while (*p != '\0') p += std::strlen(p) + 1;
    return static_cast<size_t>(p - filter) + 1;
}

}  // namespace

OpenFileRequest::OpenFileRequest(const OpenFileName& request)
    : filter(request.filter, filterListBytes(request.filter)),
      initialDir(request.initialDir),
      title(request.title),
      defaultExtension(request.defaultExtension) {
    // The form Windows 95 and NT 4.0 accept, which ends at the template
    // name; they reject the longer one of later systems, which take both.
    // Nothing the program sets lies in the fields after it.
    ofn.lStructSize = OPENFILENAME_SIZE_VERSION_400W;
    ofn.hwndOwner = hwnd(request.owner);
    ofn.lpstrFilter = filter;
    ofn.nFilterIndex = request.filterIndex;
    // The chooser's buffer holds as many characters as the program's holds
    // bytes: every path that fits the program's fits it. The name shown at
    // open goes in whole, or as much of it as fits.
    if (request.file != nullptr && request.fileCapacity > 0) {
        if (!file.reserve(request.fileCapacity)) return;
        const WideText shown(request.file);
        const size_t units = shown.length() < request.fileCapacity ? shown.length() : request.fileCapacity - 1;
        if (units > 0) std::memcpy(file.data(), static_cast<const wchar_t*>(shown), units * sizeof(wchar_t));
        file.data()[units] = 0;
        ofn.lpstrFile = file.data();
        ofn.nMaxFile = request.fileCapacity;
    }
    ofn.lpstrInitialDir = initialDir;
    ofn.lpstrTitle = title;
    ofn.Flags = request.flags;
    ofn.lpstrDefExt = defaultExtension;
    made = true;
}

bool OpenFileRequest::returnChosenPath(OpenFileName& request) const {
    if (ofn.lpstrFile == nullptr) return false;
    // A path longer in code page 932 than the program's buffer is refused,
    // as the plain chooser refuses a path longer than its buffer: the
    // caller's buffer keeps what it had, and no character is ever cut.
    const size_t units = wideLength(ofn.lpstrFile);
    if (programTextLength(ofn.lpstrFile, units) > request.fileCapacity - 1) return false;
    toProgramText(ofn.lpstrFile, units, request.file, static_cast<int>(request.fileCapacity));
    return true;
}

// ---- Media, programs ---------------------------------------------------------

bool Win32Host::messageBeep(uint32_t type) { return MessageBeep(type) != 0; }

uint32_t Win32Host::mciSendString(const char* command, char* returnBuffer, uint32_t returnSize, Hwnd callback) {
    const auto send = loadOnFirstUse(sendMci, "winmm.dll", "mciSendStringW");
    if (send == nullptr) {
        // No multimedia library: the command fails as one whose driver cannot load.
        if (returnBuffer != nullptr && returnSize > 0) returnBuffer[0] = '\0';
        return MCIERR_CANNOT_LOAD_DRIVER;
    }
    const WideText wideCommand(command);
    if (returnBuffer == nullptr || returnSize == 0) return send(wideCommand, nullptr, 0, hwnd(callback));
    // The reply gets as many characters as the program's buffer has bytes;
    // a reply longer than that fails in the wide call as in the plain one.
    SmallBuffer<wchar_t, 256> reply;
    if (!reply.reserve(returnSize)) {
        returnBuffer[0] = '\0';
        return MCIERR_OUT_OF_MEMORY;
    }
    reply.data()[0] = 0;
    const uint32_t rc = send(wideCommand, reply.data(), returnSize, hwnd(callback));
    reply.data()[returnSize - 1] = 0;
    toProgramText(reply.data(), wideLength(reply.data()), returnBuffer, static_cast<int>(returnSize));
    return rc;
}

namespace {

// How long winExec waits for the started program to ask for its first
// message: what WinExec waits before it returns anyway. Microsoft names no
// figure; Wine's WinExec gives up after 30 s.
constexpr DWORD kStartedProgramIdleMs = 30000;

// The command line's program could not be started: the codes WinExec
// answers, which are the system's own below 32 (file or path not found,
// and the like) and "invalid executable" for everything else.
uint32_t winExecError(DWORD error) { return error < 32 ? error : ERROR_BAD_FORMAT; }

// The first successful answer of WinExec: anything above 31 says success.
constexpr uint32_t kWinExecStarted = 33;

}  // namespace

// WinExec has no wide form; this is what it does, with the command line
// converted: the program is the command line's first blank-delimited (or
// quoted) word, searched for as CreateProcess searches (no program name
// given), and shown with the show command the started program's first
// ShowWindow gets. The call returns once the program waits for its first
// message, or after the time WinExec waits at most.
uint32_t Win32Host::winExec(const char* commandLine, int show) {
    WideText line(commandLine);
    if (line.get() == nullptr) return 0;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = static_cast<WORD>(show);
    PROCESS_INFORMATION started{};
    if (!CreateProcessW(nullptr, line.get(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &started))
        return winExecError(GetLastError());
    WaitForInputIdle(started.hProcess, kStartedProgramIdleMs);
    CloseHandle(started.hThread);
    CloseHandle(started.hProcess);
    return kWinExecStarted;
}

bool Win32Host::winHelp(Hwnd w, const char* helpFile, uint32_t command, uintptr_t data) {
    return WinHelpW(hwnd(w), WideText(helpFile), command, data) != 0;
}

// ---- Message loop --------------------------------------------------------------

int Win32Host::getMessage(Msg& out) {
    MSG m{};
    const BOOL rc = GetMessageW(&m, nullptr, 0, 0);
    out = seamMessage(m);
    return rc;
}

bool Win32Host::translateMessage(const Msg& m) {
    const MSG msg = nativeMessage(m);
    return TranslateMessage(&msg) != 0;
}

intptr_t Win32Host::dispatchMessage(const Msg& m) {
    const MSG msg = nativeMessage(m);
    return DispatchMessageW(&msg);
}

void Win32Host::postQuitMessage(int exitCode) { PostQuitMessage(exitCode); }
uintptr_t Win32Host::setTimer(Hwnd w, uintptr_t id, uint32_t periodMs) { return SetTimer(hwnd(w), id, periodMs, nullptr); }
bool Win32Host::killTimer(Hwnd w, uintptr_t id) { return KillTimer(hwnd(w), id) != 0; }

// ---- System ------------------------------------------------------------------

uint32_t Win32Host::getVersionPlatformId() {
    OSVERSIONINFOA info{};
    static_assert(sizeof info == 148);
    info.dwOSVersionInfoSize = sizeof info;
    GetVersionExA(&info);
    return info.dwPlatformId;
}

int Win32Host::getSystemMetrics(int index) { return GetSystemMetrics(index); }
bool Win32Host::exitWindowsEx(uint32_t flags, uint32_t reason) { return ExitWindowsEx(flags, reason) != 0; }
uint32_t Win32Host::getTickCount() { return GetTickCount(); }
void Win32Host::sleep(uint32_t ms) { Sleep(ms); }

static_assert(sizeof(CopyData) == sizeof(COPYDATASTRUCT) && offsetof(CopyData, tag) == offsetof(COPYDATASTRUCT, dwData) &&
                  offsetof(CopyData, bytes) == offsetof(COPYDATASTRUCT, cbData) &&
                  offsetof(CopyData, data) == offsetof(COPYDATASTRUCT, lpData),
              "WM_COPYDATA's structure is read as CopyData");

// ---- Global memory and the input method ------------------------------------------

Hglobal Win32Host::globalAlloc(uint32_t flags, size_t bytes) { return handle<Hglobal>(GlobalAlloc(flags, bytes)); }
void* Win32Host::globalLock(Hglobal block) { return GlobalLock(hglobal(block)); }
bool Win32Host::globalUnlock(Hglobal block) { return GlobalUnlock(hglobal(block)) != 0; }
Hglobal Win32Host::globalFree(Hglobal block) { return handle<Hglobal>(GlobalFree(hglobal(block))); }
// Not every system has the input method call; it is looked up when an
// input method action first asks, not at start.
bool Win32Host::hasSendImeMessageEx() {
    return loadOnFirstUse(sendIme, "user32.dll", "SendIMEMessageExA") != nullptr;
}

intptr_t Win32Host::sendImeMessageEx(Hwnd w, Hglobal request) {
    // The system takes the block's own handle as the request.
    const auto send = loadOnFirstUse(sendIme, "user32.dll", "SendIMEMessageExA");
    return send ? send(hwnd(w), static_cast<intptr_t>(request.value)) : 0;
}

// ---- Files beside the program, and opening the user guide ----------------------
// Wide calls, their paths converted from and to code page 932 as every text
// of the host is (code_page.h). The program's own path comes back only when
// every character of it has a code page 932 form, so the paths it builds
// from it name the files they name here.

static_assert(INVALID_FILE_ATTRIBUTES_ == INVALID_FILE_ATTRIBUTES && FILE_ATTRIBUTE_DIRECTORY_ == FILE_ATTRIBUTE_DIRECTORY);
static_assert(MAX_PATH_ == MAX_PATH && MB_ICONINFORMATION_ == MB_ICONINFORMATION);

namespace {

// ShellExecute's SE_ERR_DLLNOTFOUND, when the shell library cannot be loaded.
constexpr uintptr_t kNoShellLibrary = 32;

}  // namespace

int Win32Host::getModuleFileName(Hinstance instance, char* buffer, int capacity) {
    wchar_t path[MAX_PATH];
    const DWORD length = GetModuleFileNameW(reinterpret_cast<HMODULE>(instance.value), path, MAX_PATH);
    // A path that fills the buffer may have been cut (and, before Vista,
    // is left unterminated): not used.
    if (length == 0 || length >= MAX_PATH || capacity <= 0) return 0;
    // A character without a code page 932 form would come back as '?',
    // naming another file: not used either.
    BOOL defaulted = FALSE;
    const int bytes = WideCharToMultiByte(kProgramCodePage, WC_NO_BEST_FIT_CHARS, path, static_cast<int>(length), buffer,
                                          capacity - 1, nullptr, &defaulted);
    if (bytes == 0 || defaulted) return 0;
    buffer[bytes] = '\0';
    return bytes;
}

uint32_t Win32Host::getFileAttributes(const char* path) {
    const WideText name(path);
    if (name == nullptr) return INVALID_FILE_ATTRIBUTES;
    return GetFileAttributesW(name);
}

uintptr_t Win32Host::shellExecute(Hwnd owner, const char* verb, const char* file, const char* parameters,
                                  const char* directory, int show) {
    const auto open = loadOnFirstUse(shellOpen, "shell32.dll", "ShellExecuteW");
    if (open == nullptr) return kNoShellLibrary;
    const WideText wideVerb(verb), wideFile(file), wideParameters(parameters), wideDirectory(directory);
    return reinterpret_cast<uintptr_t>(open(hwnd(owner), wideVerb, wideFile, wideParameters, wideDirectory, show));
}

}  // namespace orbiton
