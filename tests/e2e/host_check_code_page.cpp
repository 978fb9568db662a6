// The Win32 host at the code page boundary, against the real system. The
// program's texts are code page 932 bytes; the host hands them to the wide
// calls as UTF-16 and back, converting with 932 itself. Two kinds of checks:
//
// - Under any system code page, the Japanese arrives as written: what the
//   host gives and takes (the program's Shift-JIS literals) against what
//   the wide calls see (wide literals of the same text), and cuts only on a
//   character boundary.
// - On a Japanese system (ANSI code page 932), the host gives and stores
//   exactly what the plain (ANSI) calls give and store: registry values at
//   every buffer size, texts, lists, titles, resources, started programs.
//
// HOST_CHECK_CODE_PAGE in the environment names the ANSI code page the run
// is meant to have, so that a run in the wrong locale cannot pass unseen.
#include <windows.h>
#include <mmsystem.h>
// mmsystem.h maps this name to one of its forms; the host's member has the plain name.
#undef mciSendString

#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string_view>

#include "host_check.h"
#include "text/shift_jis.h"

namespace orbiton {

namespace {

bool onJapaneseSystem() { return GetACP() == 932; }

void checkf(bool ok, const char* format, ...) {
    char what[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(what, sizeof what, format, args);
    va_end(args);
    check(ok, what);
}

HWND native(Hwnd w) { return reinterpret_cast<HWND>(w.value); }
Hwnd seam(HWND w) { return Hwnd{reinterpret_cast<uintptr_t>(w)}; }

// The bytes of text that a buffer of capacity bytes holds when the cut
// never splits a character: the program's own rule.
size_t cutOf(const char* text, int capacity) {
    if (capacity <= 0) return 0;
    return shiftJisPrefixLength(text, static_cast<size_t>(capacity) - 1);
}

// What the plain call gave (ansi, ansiLength) is what the host gave (ours,
// ourLength), or the same with half a character more where the buffer
// ended: the plain calls may leave a lone lead byte there, the host never.
bool sameUpToHalfCharacter(const char* ansi, int ansiLength, const char* ours, int ourLength) {
    if (ansiLength == ourLength) return std::memcmp(ansi, ours, static_cast<size_t>(ourLength)) == 0;
    return ansiLength == ourLength + 1 && std::memcmp(ansi, ours, static_cast<size_t>(ourLength)) == 0 &&
           isShiftJisLeadByte(static_cast<unsigned char>(ansi[ourLength]));
}

// ---- The registry ----------------------------------------------------------

constexpr wchar_t kTestKeyName[] = L"Software\\OrbitonHostCheck";
HKEY testKey = nullptr;

struct Query {
    LONG rc = 0;
    DWORD type = 0;
    DWORD size = 0;
    BYTE data[320];
};

constexpr DWORD kNoData = 0xFFFFFFFF;  // the query passes no buffer

// The plain call as the host made it before it spoke UTF-16: the type
// starts at 0 and the size at the buffer's capacity.
void ansiQuery(const char* name, DWORD capacity, Query& q) {
    std::memset(q.data, 0xEE, sizeof q.data);
    DWORD t = 0, s = capacity == kNoData ? 0 : capacity;
    q.rc = RegQueryValueExA(testKey, name, nullptr, &t, capacity == kNoData ? nullptr : q.data, &s);
    q.type = t;
    q.size = s;
}

void hostQuery(const char* name, DWORD capacity, Query& q) {
    std::memset(q.data, 0xEE, sizeof q.data);
    uint32_t t = 0, s = capacity == kNoData ? 0 : capacity;
    q.rc = host.regQueryValueEx(Hkey{reinterpret_cast<uintptr_t>(testKey)}, name, &t,
                                capacity == kNoData ? nullptr : q.data, &s);
    q.type = t;
    q.size = s;
}

bool sameQuery(const Query& a, const Query& b) {
    return a.rc == b.rc && a.type == b.type && a.size == b.size && std::memcmp(a.data, b.data, sizeof a.data) == 0;
}

void describe(const char* who, const Query& q) {
    std::printf("INFO   %s rc %ld type %lu size %lu data", who, static_cast<long>(q.rc),
                static_cast<unsigned long>(q.type), static_cast<unsigned long>(q.size));
    for (DWORD i = 0; i < 12; ++i) std::printf(" %02X", q.data[i]);
    std::printf("\n");
}

// The plain and the host's read of value name agree at every interesting
// buffer size: none, 0, 1, around the data's own size, and roomy.
bool readsAgree(const char* name) {
    Query probe;
    ansiQuery(name, kNoData, probe);
    const DWORD n = probe.size;
    const DWORD sizes[] = {kNoData, 0, 1, n > 0 ? n - 1 : 0, n, n + 1, n + 2, 300};
    bool all = true;
    for (DWORD size : sizes) {
        if (size != kNoData && size > sizeof(Query::data)) continue;
        Query a, h;
        ansiQuery(name, size, a);
        hostQuery(name, size, h);
        if (sameQuery(a, h)) continue;
        all = false;
        std::printf("INFO %s with a buffer of %ld bytes:\n", name, size == kNoData ? -1L : static_cast<long>(size));
        describe("plain", a);
        describe("host ", h);
    }
    return all;
}

// The value as stored, read back in its wide form: type, size and bytes.
bool storedAlike(const wchar_t* a, const wchar_t* b) {
    BYTE da[640], db[640];
    DWORD ta = 0, tb = 0, sa = sizeof da, sb = sizeof db;
    const LONG ra = RegQueryValueExW(testKey, a, nullptr, &ta, da, &sa);
    const LONG rb = RegQueryValueExW(testKey, b, nullptr, &tb, db, &sb);
    return ra == ERROR_SUCCESS && rb == ERROR_SUCCESS && ta == tb && sa == sb && std::memcmp(da, db, sa) == 0;
}

struct WrittenValue {
    const char* what;
    DWORD type;
    const char* bytes;
    DWORD size;
};

// A text of 199 bytes: the longest a setting's buffer of 200 holds, its
// last character double-byte.
char longText[200];

void checkTheRegistryAgainstThePlainCalls() {
    const Hkey key{reinterpret_cast<uintptr_t>(testKey)};
    for (size_t i = 0; i + 2 <= 197; i += 2) std::memcpy(longText + i, "予", 2);
    std::memcpy(longText + 196, "a表", 3);
    longText[199] = '\0';
    const DWORD dword = 0x12345678;
    const WrittenValue values[] = {
        {"a text whose trail bytes are 0x5C", REG_SZ, "表示ソ十能予", 13},
        {"a text given without its NUL, a NUL after it", REG_SZ, "abc", 3},
        {"a text given without its NUL, no NUL after it", REG_SZ, "abcd", 3},
        {"a text ending in a lone lead byte before its NUL", REG_SZ, "a\x95", 3},
        {"a text ending in a lone lead byte, no NUL", REG_SZ, "a\x95z", 2},
        {"bytes no character has", REG_SZ, "\x80\xA0\xFD\x81\x20", 6},
        {"half-width kana", REG_SZ, "ｱﾌﾟﾘｹｰｼｮﾝ起動（普通に）", 24},
        {"an empty text without a NUL", REG_SZ, "", 0},
        {"a text of 199 bytes and its NUL", REG_SZ, longText, 200},
        {"a list of texts", REG_MULTI_SZ, "表\0ソ\0\0", 7},
        {"a text to expand", REG_EXPAND_SZ, "%TEMP%\\十", 10},
        {"binary data", REG_BINARY, "\x95\x5C\0\x01", 4},
        {"a number", REG_DWORD, reinterpret_cast<const char*>(&dword), 4},
    };
    for (const WrittenValue& v : values) {
        const auto* data = reinterpret_cast<const BYTE*>(v.bytes);
        const bool plainWrote = RegSetValueExA(testKey, "plain", 0, v.type, data, v.size) == ERROR_SUCCESS;
        const bool hostWrote = host.regSetValueEx(key, "host", v.type, data, v.size) == ERROR_SUCCESS_;
        checkf(plainWrote && hostWrote && storedAlike(L"plain", L"host"),
               "registry, %s: written through the host, stored as RegSetValueExA stores it", v.what);
        checkf(readsAgree("plain"), "registry, %s: read through the host as RegQueryValueExA reads it, at every size",
               v.what);
    }

    // Values written in UTF-16 from outside, as other programs write them.
    const struct {
        const char* what;
        const wchar_t* text;
        DWORD size;
    } wide[] = {
        {"UTF-16 Japanese with its NUL", L"表示ソ十能予", 14},
        {"UTF-16 without its NUL", L"ab表", 6},
        {"UTF-16 of an odd size", L"ab表", 5},
        {"UTF-16 that code page 932 lacks", L"é€\xD83D\xDE00\xD800", 12},
        {"UTF-16 of 100 characters for a buffer of 200 bytes", L"表表表表表表表表表表表表表表表表表表表表表表表表表"
                                                               L"表表表表表表表表表表表表表表表表表表表表表表表表表"
                                                               L"表表表表表表表表表表表表表表表表表表表表表表表表表"
                                                               L"表表表表表表表表表表表表表表表表表表表表表表表表表",
         200},
    };
    for (const auto& v : wide) {
        RegSetValueExW(testKey, L"plain", 0, REG_SZ, reinterpret_cast<const BYTE*>(v.text), v.size);
        checkf(readsAgree("plain"), "registry, %s: read through the host as RegQueryValueExA reads it, at every size",
               v.what);
    }

    Query a, h;
    ansiQuery("missing", 300, a);
    hostQuery("missing", 300, h);
    check(sameQuery(a, h) && a.rc == ERROR_FILE_NOT_FOUND, "registry: a missing value answers as the plain call does");
    uint32_t t = 0;
    DWORD ta = 0;
    const LONG plainNoSize = RegQueryValueExA(testKey, "plain", nullptr, &ta, a.data, nullptr);
    const long hostNoSize = host.regQueryValueEx(key, "plain", &t, h.data, nullptr);
    checkf(plainNoSize == hostNoSize, "registry: a buffer without a size is refused as by the plain call (%ld, %ld)",
           static_cast<long>(plainNoSize), hostNoSize);
}

void checkTheRegistryInCodePage932() {
    const Hkey key{reinterpret_cast<uintptr_t>(testKey)};
    const wchar_t kWide[] = L"表示ソ十能予";
    const char kBytes[] = "表示ソ十能予";
    RegSetValueExW(testKey, L"jw", 0, REG_SZ, reinterpret_cast<const BYTE*>(kWide), sizeof kWide);
    char read[200];
    uint32_t type = 0, size = sizeof read;
    const long rc = host.regQueryValueEx(key, "jw", &type, reinterpret_cast<uint8_t*>(read), &size);
    check(rc == ERROR_SUCCESS_ && type == REG_SZ_ && size == sizeof kBytes && std::memcmp(read, kBytes, size) == 0,
          "registry: a value written as UTF-16 reads back through the host as the code page 932 bytes");

    size = 4;
    check(host.regQueryValueEx(key, "jw", &type, reinterpret_cast<uint8_t*>(read), &size) == ERROR_MORE_DATA_ &&
              size == sizeof kBytes,
          "registry: a buffer too small for them is told the bytes they need");

    host.regSetValueEx(key, "jh", REG_SZ_, reinterpret_cast<const uint8_t*>(kBytes), sizeof kBytes);
    wchar_t wide[32] = {};
    DWORD wideType = 0, wideSize = sizeof wide;
    RegQueryValueExW(testKey, L"jh", nullptr, &wideType, reinterpret_cast<BYTE*>(wide), &wideSize);
    check(wideType == REG_SZ && wideSize == sizeof kWide && std::memcmp(wide, kWide, sizeof kWide) == 0,
          "registry: code page 932 bytes written through the host are stored as their UTF-16");

    const wchar_t kList[] = L"表\0ソ\0";
    RegSetValueExW(testKey, L"jl", 0, REG_MULTI_SZ, reinterpret_cast<const BYTE*>(kList), sizeof kList);
    size = sizeof read;
    host.regQueryValueEx(key, "jl", &type, reinterpret_cast<uint8_t*>(read), &size);
    check(type == REG_MULTI_SZ && size == 7 && std::memcmp(read, "表\0ソ\0\0", 7) == 0,
          "registry: a list of texts reads back as code page 932 texts");

    host.regSetValueEx(key, "名前", REG_SZ_, reinterpret_cast<const uint8_t*>("x"), 2);
    check(RegQueryValueExW(testKey, L"名前", nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS,
          "registry: a value's name crosses in code page 932");
    Hkey sub;
    const bool made = host.regCreateKeyEx(key, "サブキー表", "", REG_OPTION_NON_VOLATILE_, KEY_ALL_ACCESS_, &sub) ==
                      ERROR_SUCCESS_;
    if (made) host.regCloseKey(sub);
    HKEY opened = nullptr;
    const bool found = RegOpenKeyExW(testKey, L"サブキー表", 0, KEY_READ, &opened) == ERROR_SUCCESS;
    if (found) RegCloseKey(opened);
    Hkey again;
    const bool reopened = host.regOpenKeyEx(key, "サブキー表", KEY_ALL_ACCESS_, &again) == ERROR_SUCCESS_;
    if (reopened) host.regCloseKey(again);
    check(made && found && reopened, "registry: and so does a key's name, made and opened");
}

void checkTheRegistry() {
    // Nothing left from an earlier run can answer for this one.
    RegDeleteTreeW(HKEY_CURRENT_USER, kTestKeyName);
    if (RegCreateKeyExW(HKEY_CURRENT_USER, kTestKeyName, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &testKey, nullptr) !=
        ERROR_SUCCESS) {
        check(false, "registry: the check's key is made");
        return;
    }
    checkTheRegistryInCodePage932();
    if (onJapaneseSystem()) checkTheRegistryAgainstThePlainCalls();
    RegCloseKey(testKey);
}

// ---- Window titles, class names, string resources ------------------------------

constexpr char kTitle[] = "秀丸 - (無題)(更新)";
constexpr wchar_t kWideTitle[] = L"秀丸 - (無題)(更新)";

// Reads text through read (the host's member) at every capacity from 0 to
// a few past the text's own size: each time the longest prefix that ends on
// a character boundary, terminated, its length answered; and, on a Japanese
// system, what the plain call (plain) gives, up to the half character it may
// leave where the buffer ends.
template <typename Read, typename Plain>
void checkReadBack(const char* what, const char* text, Read read, Plain plain) {
    const int length = static_cast<int>(std::strlen(text));
    bool cutRight = true, likePlain = true;
    for (int capacity = 0; capacity <= length + 3; ++capacity) {
        char ours[256], theirs[256];
        std::memset(ours, 'x', sizeof ours);
        std::memset(theirs, 'x', sizeof theirs);
        const int got = read(ours, capacity);
        const size_t cut = cutOf(text, capacity);
        const bool terminated = capacity == 0 || ours[cut] == '\0';
        if (got != static_cast<int>(cut) || std::memcmp(ours, text, cut) != 0 || !terminated) {
            cutRight = false;
            std::printf("INFO %s, capacity %d: the host gave %d bytes\n", what, capacity, got);
        }
        // With no room at all the plain calls disagree among themselves
        // (LoadStringA answers -1); the host answers 0 and writes nothing.
        if (!onJapaneseSystem() || capacity == 0) continue;
        const int plainGot = plain(theirs, capacity);
        if (!sameUpToHalfCharacter(theirs, plainGot, ours, got)) {
            likePlain = false;
            std::printf("INFO %s, capacity %d: the plain call gave %d bytes, the host %d\n", what, capacity, plainGot,
                        got);
        }
    }
    checkf(cutRight, "%s: the code page 932 bytes as written, cut on a character boundary at every buffer size", what);
    if (onJapaneseSystem())
        checkf(likePlain, "%s: what the plain call gives, but for half a character where the buffer ends", what);
}

intptr_t plainWindowProc(void*, Hwnd w, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    return host.defWindowProc(w, msg, wParam, lParam);
}

void checkWindowTitles(Hinstance instance) {
    HWND titled = CreateWindowExW(0, L"STATIC", kWideTitle, WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    check(titled != nullptr, "titles: a window with a Japanese title is made in UTF-16");
    check(native(host.findWindow(nullptr, kTitle)) == titled, "titles: the host's findWindow finds it by its bytes");
    check(native(host.findWindowEx(nullptr, nullptr, nullptr, kTitle)) == titled,
          "titles: and so does its findWindowEx");
    checkReadBack(
        "titles: getWindowText", kTitle, [&](char* b, int c) { return host.getWindowText(seam(titled), b, c); },
        [&](char* b, int c) { return GetWindowTextA(titled, b, c); });
    DestroyWindow(titled);

    WindowClass wc;
    wc.instance = instance;
    wc.className = "オービトン窓";
    const bool registered = host.registerClass(wc);
    const Hwnd ours = host.createWindowEx(0, "オービトン窓", "ＯＲＢＩＴＯＮ設定", 0, 0, 0, 10, 10, nullptr, instance,
                                          WindowBinding{plainWindowProc, nullptr});
    wchar_t wide[64] = {};
    GetClassNameW(native(ours), wide, 64);
    const bool className = std::wcscmp(wide, L"オービトン窓") == 0;
    GetWindowTextW(native(ours), wide, 64);
    check(registered && ours && className && std::wcscmp(wide, L"ＯＲＢＩＴＯＮ設定") == 0,
          "titles: the host's own class and window take their Japanese names as written");
    checkReadBack(
        "titles: getClassName", "オービトン窓", [&](char* b, int c) { return host.getClassName(ours, b, c); },
        [&](char* b, int c) { return GetClassNameA(native(ours), b, c); });
    DestroyWindow(native(ours));
}

void checkStringResources(Hinstance instance) {
    HINSTANCE module = reinterpret_cast<HINSTANCE>(instance.value);
    const struct {
        uint32_t id;
        const char* text;
        const char* what;
    } strings[] = {
        {1, "表示ソ十能予", "strings: a text of trail bytes 0x5C"},
        {2, "ｱﾌﾟﾘｹｰｼｮﾝ起動（普通に）", "strings: half-width kana and full-width brackets"},
        {3, "ORBITON", "strings: an ASCII text"},
    };
    for (const auto& s : strings)
        checkReadBack(
            s.what, s.text, [&](char* b, int c) { return host.loadString(instance, s.id, b, c); },
            [&](char* b, int c) { return LoadStringA(module, s.id, b, c); });
    char buffer[16] = "x";
    check(host.loadString(instance, 99, buffer, sizeof buffer) == 0 && buffer[0] == '\0',
          "strings: a missing string loads as nothing");
}

// ---- A dialog's texts and list items; a message box ------------------------------

constexpr int kTextDialog = 101;
constexpr int kField = 200, kList = 201, kLabel = 202;
constexpr char kFieldText[] = "表示ソ十能予";
constexpr char kItem[] = "ｱﾌﾟﾘｹｰｼｮﾝ起動（普通に）";
constexpr wchar_t kWideItem[] = L"ｱﾌﾟﾘｹｰｼｮﾝ起動（普通に）";

void checkDialogTexts(Hwnd dialog) {
    const HWND d = native(dialog);
    char text[64];
    host.getWindowText(dialog, text, sizeof text);
    check(std::strcmp(text, "確認") == 0, "dialogs: the template's caption reads as written");
    host.getDlgItemText(dialog, kLabel, text, sizeof text);
    check(std::strcmp(text, "ファイル名") == 0, "dialogs: and so does its label");

    host.setDlgItemText(dialog, kField, kFieldText);
    wchar_t wide[64] = {};
    GetDlgItemTextW(d, kField, wide, 64);
    check(std::wcscmp(wide, L"表示ソ十能予") == 0, "dialogs: setDlgItemText shows the program's text as written");
    checkReadBack(
        "dialogs: getDlgItemText", kFieldText, [&](char* b, int c) { return host.getDlgItemText(dialog, kField, b, c); },
        [&](char* b, int c) { return static_cast<int>(GetDlgItemTextA(d, kField, b, c)); });

    const intptr_t first = host.sendDlgItemMessage(dialog, kList, LB_ADDSTRING_, 0, reinterpret_cast<intptr_t>(kItem));
    const intptr_t second =
        host.sendDlgItemMessage(dialog, kList, LB_ADDSTRING_, 0, reinterpret_cast<intptr_t>("表示"));
    SendDlgItemMessageW(d, kList, LB_GETTEXT, 0, reinterpret_cast<LPARAM>(wide));
    check(first == 0 && second == 1 && std::wcscmp(wide, kWideItem) == 0,
          "dialogs: list items added through the host show as written");
    char item[64] = {};
    const intptr_t length = host.sendDlgItemMessage(dialog, kList, LB_GETTEXTLEN, 0, 0);
    const intptr_t copied = host.sendDlgItemMessage(dialog, kList, LB_GETTEXT, 0, reinterpret_cast<intptr_t>(item));
    check(length == 23 && copied == 23 && std::strcmp(item, kItem) == 0,
          "dialogs: and read back through the host as their bytes, lengths in bytes");
    check(host.sendDlgItemMessage(dialog, kList, LB_FINDSTRINGEXACT, static_cast<uintptr_t>(-1),
                                  reinterpret_cast<intptr_t>("表示")) == 1 &&
              host.sendDlgItemMessage(dialog, kList, LB_GETTEXT, 5, reinterpret_cast<intptr_t>(item)) == LB_ERR,
          "dialogs: a list finds an item by its bytes, and a missing item is LB_ERR");
    if (onJapaneseSystem()) {
        char plain[64] = {};
        const LRESULT plainLength = SendDlgItemMessageA(d, kList, LB_GETTEXTLEN, 0, 0);
        const LRESULT plainCopied = SendDlgItemMessageA(d, kList, LB_GETTEXT, 0, reinterpret_cast<LPARAM>(plain));
        check(plainLength == length && plainCopied == copied && std::strcmp(plain, item) == 0,
              "dialogs: list texts and lengths as the plain messages give them");
    }

    host.sendDlgItemMessage(dialog, kLabel, WM_SETTEXT_, 0, reinterpret_cast<intptr_t>("確認"));
    GetDlgItemTextW(d, kLabel, wide, 64);
    check(std::wcscmp(wide, L"確認") == 0, "dialogs: WM_SETTEXT through the host shows the text as written");
    const Hwnd label = host.getDlgItem(dialog, kLabel);
    checkReadBack(
        "dialogs: WM_GETTEXT", "確認",
        [&](char* b, int c) { return static_cast<int>(host.sendMessage(label, WM_GETTEXT, c, reinterpret_cast<intptr_t>(b))); },
        [&](char* b, int c) { return static_cast<int>(SendMessageA(native(label), WM_GETTEXT, c, reinterpret_cast<LPARAM>(b))); });
    check(host.sendMessage(label, WM_GETTEXTLENGTH, 0, 0) == 4, "dialogs: WM_GETTEXTLENGTH counts bytes");
}

struct TextDialog {
    bool checked = false;
};

intptr_t textDialogProc(void* context, Hwnd dialog, uint32_t msg, uintptr_t wParam, intptr_t) {
    auto& state = *static_cast<TextDialog*>(context);
    switch (msg) {
    case WM_INITDIALOG_: host.postMessage(dialog, WM_COMMAND_, 1234, 0); return 1;
    case WM_COMMAND_:
        if (wParam != 1234) return 0;
        checkDialogTexts(dialog);
        state.checked = true;
        host.endDialog(dialog, 7);
        return 1;
    default: return 0;
    }
}

struct SeenBox {
    wchar_t caption[32];
    wchar_t text[64];
    bool seen;
};
SeenBox box;

BOOL CALLBACK findBox(HWND w, LPARAM found) {
    wchar_t className[16] = {};
    GetClassNameW(w, className, 16);
    if (std::wcscmp(className, L"#32770") != 0 || !IsWindowVisible(w)) return TRUE;
    *reinterpret_cast<HWND*>(found) = w;
    return FALSE;
}

// Reads the box's caption and text, then answers it.
void CALLBACK answerBox(HWND, UINT, UINT_PTR, DWORD) {
    HWND found = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), findBox, reinterpret_cast<LPARAM>(&found));
    if (found == nullptr || box.seen) return;
    GetWindowTextW(found, box.caption, 32);
    constexpr int kBoxText = 0xFFFF;  // the id of a message box's text
    GetDlgItemTextW(found, kBoxText, box.text, 64);
    box.seen = true;
    PostMessageW(found, WM_COMMAND, IDOK, 0);
}

void checkDialogsAndBoxes(Hinstance instance, Hwnd owner) {
    TextDialog state;
    check(host.dialogBoxParam(instance, kTextDialog, owner, textDialogProc, &state) == 7 && state.checked,
          "dialogs: a dialog with Japanese texts in its template opens and ends");

    box = SeenBox{};
    const UINT_PTR timer = SetTimer(nullptr, 0, 100, answerBox);
    const int answer = host.messageBox(owner, "表示ソ十能予\nｱﾌﾟﾘ", "確認", MB_OKCANCEL_);
    KillTimer(nullptr, timer);
    check(answer == IDOK_ && box.seen && std::wcscmp(box.caption, L"確認") == 0 &&
              std::wcscmp(box.text, L"表示ソ十能予\nｱﾌﾟﾘ") == 0,
          "message boxes: caption and text show as written");
}

// ---- Multimedia commands --------------------------------------------------------

// One step of a device's life, sent with a reply buffer of each size.
struct MciStep {
    const char* command;
    const wchar_t* wideCommand;
    bool changesState;  // sent once, with a roomy buffer
};

constexpr MciStep kMciSteps[] = {
    {"open new type waveaudio alias 表示", L"open new type waveaudio alias 表示", true},
    {"status 表示 mode", L"status 表示 mode", false},
    {"info 表示 product", L"info 表示 product", false},
    {"sysinfo all quantity", L"sysinfo all quantity", false},
    {"bogus command", L"bogus command", false},
    {"close 表示", L"close 表示", true},
};
constexpr uint32_t kMciSizes[] = {0, 1, 2, 3, 64};

// Every answer and reply of the steps, in order, through send.
struct MciRun {
    char log[2048] = {};
    size_t used = 0;
    void note(uint32_t rc, const char* reply) {
        used += static_cast<size_t>(std::snprintf(log + used, sizeof log - used, "%u[%s] ", rc, reply));
    }
};

template <typename Send>
void runMciSteps(MciRun& run, Send send) {
    for (const MciStep& step : kMciSteps) {
        for (uint32_t size : kMciSizes) {
            if (step.changesState && size != 64) continue;
            char reply[64];
            std::memset(reply, 0, sizeof reply);
            const uint32_t rc = send(step, size == 0 ? nullptr : reply, size);
            reply[63] = '\0';
            run.note(rc, reply);
        }
    }
}

void checkMultimediaCommands() {
    MciRun ours, wide;
    runMciSteps(ours, [](const MciStep& step, char* reply, uint32_t size) {
        return host.mciSendString(step.command, reply, size, nullptr);
    });
    runMciSteps(wide, [](const MciStep& step, char* reply, uint32_t size) {
        // The wide call with the wide command, its reply converted by this check.
        wchar_t w[64] = {};
        const uint32_t rc = mciSendStringW(step.wideCommand, size == 0 ? nullptr : w, size, nullptr);
        if (reply != nullptr) WideCharToMultiByte(932, 0, w, -1, reply, static_cast<int>(size), nullptr, nullptr);
        return rc;
    });
    // The alias the host gives is the one the wide calls name.
    char opened[16] = {};
    const uint32_t open = host.mciSendString("open new type waveaudio alias 表示", opened, sizeof opened, nullptr);
    wchar_t mode[16] = {};
    const MCIERROR status = mciSendStringW(L"status 表示 mode", mode, 16, nullptr);
    host.mciSendString("close 表示", nullptr, 0, nullptr);
    check(open == 0 && status == 0 && std::wcscmp(mode, L"stopped") == 0,
          "MCI: a device the host opens with a Japanese alias answers to that alias in UTF-16");
    std::printf("INFO MCI through the host: %s\n", ours.log);
    check(std::strstr(ours.log, "0[1]") == ours.log && std::strcmp(ours.log, wide.log) == 0,
          "MCI: commands with a Japanese alias answer as the wide calls with the same commands, at every reply size");
    if (onJapaneseSystem()) {
        MciRun plain;
        runMciSteps(plain, [](const MciStep& step, char* reply, uint32_t size) {
            return static_cast<uint32_t>(mciSendStringA(step.command, reply, size, nullptr));
        });
        std::printf("INFO MCI through the plain calls: %s\n", plain.log);
        check(std::strcmp(ours.log, plain.log) == 0,
              "MCI: and as mciSendStringA answers them, replies and errors alike, at every reply size");
    }
}

// ---- Starting programs ---------------------------------------------------------

// What a started copy of this program writes before it asks for its first
// message: the show command it was given, and its command line.
struct StartRecord {
    DWORD flags;
    WORD show;
    wchar_t commandLine[400];
};

constexpr wchar_t kStartedFlag[] = L" --started ";

wchar_t here[MAX_PATH];                            // this executable
constexpr wchar_t kJapaneseDir[] = L"C:\\e2e\\表示フォルダ";  // a folder for a copy of it
constexpr char kJapaneseDirBytes[] = "C:\\e2e\\表示フォルダ";
constexpr wchar_t kSpacedDir[] = L"C:\\e2e\\dir with space";

bool readRecord(const wchar_t* file, StartRecord& out) {
    HANDLE f = CreateFileW(file, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (f == INVALID_HANDLE_VALUE) return false;
    DWORD read = 0;
    std::memset(&out, 0, sizeof out);
    ReadFile(f, &out, sizeof out - sizeof(wchar_t), &read, nullptr);
    CloseHandle(f);
    return read > offsetof(StartRecord, commandLine);
}

void recordPath(int n, wchar_t (&out)[64]) { std::swprintf(out, 64, L"C:\\e2e\\started-%d.rec", n); }

struct Started {
    uint32_t rc;
    bool recorded;  // the record was there when the call returned
    StartRecord record;
};

// Starts line (bytes) through start (the host's winExec or the plain one)
// and reads the record it names.
template <typename Start>
Started startAndRead(int n, const char* line, int show, Start start) {
    wchar_t record[64];
    recordPath(n, record);
    DeleteFileW(record);
    Started s{};
    s.rc = start(line, show);
    s.recorded = readRecord(record, s.record);
    return s;
}

uint32_t hostStart(const char* line, int show) { return host.winExec(line, show); }
uint32_t plainStart(const char* line, int show) { return WinExec(line, static_cast<UINT>(show)); }

void checkStartingPrograms() {
    GetModuleFileNameW(nullptr, here, MAX_PATH);
    CreateDirectoryW(kJapaneseDir, nullptr);
    CreateDirectoryW(kSpacedDir, nullptr);
    CopyFileW(here, L"C:\\e2e\\表示フォルダ\\started.exe", FALSE);
    CopyFileW(here, L"C:\\e2e\\dir with space\\started.exe", FALSE);
    CopyFileW(here, L"C:\\e2e\\started.exe", FALSE);
    HANDLE text = CreateFileW(L"C:\\e2e\\notexe.exe", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    WriteFile(text, "not a program\r\n", 15, &written, nullptr);
    CloseHandle(text);

    // A Japanese folder and Japanese arguments, as the program's bytes.
    char line[300];
    std::snprintf(line, sizeof line, "%s\\started.exe --started C:\\e2e\\started-1.rec 十 表示ソ", kJapaneseDirBytes);
    const Started japanese = startAndRead(1, line, SW_MINIMIZE_, hostStart);
    check(japanese.rc > 31, "programs: a program in a Japanese folder starts, the answer above 31");
    check(japanese.recorded, "programs: the call returns only once the program waits for its first message");
    check(std::wcscmp(japanese.record.commandLine, L"C:\\e2e\\表示フォルダ\\started.exe --started "
                                                   L"C:\\e2e\\started-1.rec 十 表示ソ") == 0,
          "programs: its command line arrives as written");
    check((japanese.record.flags & STARTF_USESHOWWINDOW) != 0 && japanese.record.show == SW_MINIMIZE_,
          "programs: with the show command given");
    if (onJapaneseSystem()) {
        std::snprintf(line, sizeof line, "%s\\started.exe --started C:\\e2e\\started-2.rec 十 表示ソ", kJapaneseDirBytes);
        const Started plain = startAndRead(2, line, SW_MINIMIZE_, plainStart);
        check(plain.rc > 31 && plain.recorded && plain.record.show == japanese.record.show &&
                  plain.record.flags == japanese.record.flags &&
                  std::wcscmp(plain.record.commandLine, L"C:\\e2e\\表示フォルダ\\started.exe --started "
                                                        L"C:\\e2e\\started-2.rec 十 表示ソ") == 0,
              "programs: WinExec starts it alike, and waits alike");
    }

    // Found as WinExec finds them: beside this program, and behind blanks.
    const struct {
        const char* line;
        const char* what;
    } searched[] = {
        {"started.exe --started C:\\e2e\\started-%d.rec plain", "a bare name, found beside the starting program"},
        {"C:\\e2e\\dir with space\\started.exe --started C:\\e2e\\started-%d.rec x",
         "an unquoted path with blanks, split as WinExec splits it"},
        {"\"C:\\e2e\\dir with space\\started.exe\" --started C:\\e2e\\started-%d.rec x", "a quoted path with blanks"},
    };
    int n = 10;
    for (const auto& c : searched) {
        char h[300], p[300];
        const int hn = n++, pn = n++;
        std::snprintf(h, sizeof h, c.line, hn);
        std::snprintf(p, sizeof p, c.line, pn);
        const Started ours = startAndRead(hn, h, SW_SHOWMAXIMIZED_, hostStart);
        const Started theirs = startAndRead(pn, p, SW_SHOWMAXIMIZED_, plainStart);
        std::printf("INFO %s: host %u (recorded %d), WinExec %u (recorded %d)\n", c.what, ours.rc, ours.recorded,
                    theirs.rc, theirs.recorded);
        checkf(ours.rc > 31 && ours.recorded && theirs.rc > 31 && theirs.recorded &&
                   ours.record.show == SW_SHOWMAXIMIZED_ && theirs.record.show == SW_SHOWMAXIMIZED_,
               "programs: %s, as by WinExec", c.what);
    }

    // What cannot start answers with WinExec's codes.
    const struct {
        const char* line;
        uint32_t expected;  // 0: whatever WinExec answers
        const char* what;
    } failing[] = {
        {"C:\\e2e\\missing.exe", ERROR_FILE_NOT_FOUND, "a missing program"},
        {"C:\\nowhere\\missing.exe a", 0, "a program in a missing folder"},
        {"C:\\e2e\\notexe.exe", ERROR_BAD_FORMAT, "a file that is no program"},
        {"C:\\e2e", 0, "a folder"},
        {"", 0, "an empty command line"},
    };
    for (const auto& c : failing) {
        const uint32_t ours = host.winExec(c.line, SW_SHOWNORMAL_);
        const uint32_t theirs = WinExec(c.line, SW_SHOWNORMAL);
        std::printf("INFO %s: host %u, WinExec %u\n", c.what, ours, theirs);
        checkf(ours == theirs && ours <= 31 && (c.expected == 0 || ours == c.expected),
               "programs: %s answers %u, as WinExec does", c.what, ours);
    }

    // The marker logs its command line in the system's code page: on a
    // Japanese system that is the program's own bytes.
    if (onJapaneseSystem()) {
        const uint32_t rc = host.winExec("C:\\e2e\\marker.exe 表示 ソ十", SW_SHOWNORMAL_);
        char log[4096] = {};
        wchar_t logPath[MAX_PATH] = L"C:\\orbiton_markers.txt";  // the marker's own default
        GetEnvironmentVariableW(L"ORBITON_MARKER_LOG", logPath, MAX_PATH);
        bool logged = false;
        for (int attempt = 0; attempt < 50 && !logged; ++attempt) {
            HANDLE f = CreateFileW(logPath, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                   0, nullptr);
            DWORD read = 0;
            if (f != INVALID_HANDLE_VALUE) {
                ReadFile(f, log, sizeof log - 1, &read, nullptr);
                CloseHandle(f);
            }
            log[read] = '\0';
            logged = std::strstr(log, "表示 ソ十\n") != nullptr;
            if (!logged) Sleep(100);
        }
        check(rc > 31 && logged, "programs: the marker starts with Japanese arguments and logs their bytes");
    }
}

}  // namespace

bool runAsStartedProgram() {
    const wchar_t* line = GetCommandLineW();
    const wchar_t* flag = std::wcsstr(line, kStartedFlag);
    if (flag == nullptr) return false;
    // Late on purpose, and before any call that could make this program
    // look idle: the starting call must wait for what follows.
    Sleep(500);
    StartRecord record{};
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    GetStartupInfoW(&startup);
    record.flags = startup.dwFlags;
    record.show = startup.wShowWindow;
    std::wcsncpy(record.commandLine, line, 399);
    wchar_t file[MAX_PATH] = {};
    const wchar_t* name = flag + std::wcslen(kStartedFlag);
    size_t i = 0;
    while (name[i] != 0 && name[i] != L' ' && i + 1 < MAX_PATH) {
        file[i] = name[i];
        ++i;
    }
    HANDLE f = CreateFileW(file, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    if (f != INVALID_HANDLE_VALUE) {
        WriteFile(f, &record, sizeof record, &written, nullptr);
        CloseHandle(f);
    }
    // Now idle: the first message asked for is a timer's, then the end.
    SetTimer(nullptr, 0, 50, nullptr);
    MSG m;
    while (GetMessageW(&m, nullptr, 0, 0) > 0)
        if (m.message == WM_TIMER) break;
    return true;
}

void checkTheCodePageBoundary(Hinstance instance, Hwnd owner) {
    wchar_t expected[16] = {};
    const UINT codePage = GetACP();
    std::printf("INFO the system's ANSI code page is %u\n", codePage);
    if (GetEnvironmentVariableW(L"HOST_CHECK_CODE_PAGE", expected, 16) > 0)
        checkf(codePage == static_cast<UINT>(std::wcstoul(expected, nullptr, 10)),
               "the run has the system code page it is meant to have (%u)", codePage);
    checkTheRegistry();
    checkWindowTitles(instance);
    checkStringResources(instance);
    checkDialogsAndBoxes(instance, owner);
    checkMultimediaCommands();
    checkStartingPrograms();
}

}  // namespace orbiton
