/*
 * Stands in for the Windows API in memory, so that the program can run under test without a
 * desktop, a registry or real time. Tests seed windows, keys, key states and scripted answers; the
 * API calls then read and change that shared state, and many add a line to a log that take() hands
 * over. Windows sit in one map by handle, and the top-level ones also stand in zOrder, front
 * first, which is what tells them from dialog controls. Registry paths are kept in lower case,
 * relative to HKEY_CURRENT_USER. Posted messages wait in a queue for getMessage and
 * dispatchMessage, while sent ones reach the window's procedure at once. Optional hooks let a test
 * act in the middle of a call, such as while a box is open or the program sleeps.
 */
#include "support/fake_host.h"

#include <algorithm>
#include <cstdint>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "actions/action_catalogue.h"
#include "text/shift_jis.h"

namespace orbiton::testing {

namespace {

// Folds ASCII letters only, byte by byte and whatever the locale, which gives the registry maps
// one spelling to look up.
std::string lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// An empty part adds no backslash, so a first component stands alone and an empty subkey names the
// base key itself.
std::string join(const std::string& base, const std::string& sub) {
    if (base.empty()) return sub;
    if (sub.empty()) return base;
    return base + "\\" + sub;
}

// Copies what fits and always ends it with a NUL once there is room for one: "hello" into a
// capacity of 4 gives "hel" and returns 3. With no buffer or no room nothing is written and the
// result is 0.
int copyText(const std::string& text, char* buffer, int capacity) {
    if (capacity <= 0 || buffer == nullptr) return 0;
    const int n = std::min<int>(static_cast<int>(text.size()), capacity - 1);
    std::memcpy(buffer, text.data(), static_cast<size_t>(n));
    buffer[n] = '\0';
    return n;
}

// ---- Constants by name, so that a log line reads as what the program did ----

struct Name {
    // Wide enough for message numbers, flag sets and the numeric values of handles, so one lookup
    // serves every table below.
    uint64_t value;
    const char* name;
};

constexpr Name kShowCommands[] = {
    {SW_HIDE_, "SW_HIDE"}, {SW_SHOWNORMAL_, "SW_SHOWNORMAL"}, {SW_SHOW_, "SW_SHOW"},
    {SW_SHOWMAXIMIZED_, "SW_SHOWMAXIMIZED"}, {SW_MINIMIZE_, "SW_MINIMIZE"},
};

constexpr Name kMessages[] = {
    {WM_DESTROY_, "WM_DESTROY"},       {WM_ACTIVATE_, "WM_ACTIVATE"},
    {WM_SETTEXT_, "WM_SETTEXT"},       {WM_PAINT_, "WM_PAINT"},
    {WM_CLOSE_, "WM_CLOSE"},           {WM_QUIT_, "WM_QUIT"},
    {WM_ERASEBKGND_, "WM_ERASEBKGND"}, {WM_NCRBUTTONDOWN_, "WM_NCRBUTTONDOWN"},
    {WM_KEYDOWN_, "WM_KEYDOWN"},       {WM_KEYUP_, "WM_KEYUP"},
    {WM_SYSKEYDOWN_, "WM_SYSKEYDOWN"}, {WM_SYSKEYUP_, "WM_SYSKEYUP"},
    {WM_COMMAND_, "WM_COMMAND"},       {WM_SYSCOMMAND_, "WM_SYSCOMMAND"},
    {WM_TIMER_, "WM_TIMER"},           {LB_SETCURSEL_, "LB_SETCURSEL"},
    {WM_LBUTTONDOWN_, "WM_LBUTTONDOWN"}, {WM_LBUTTONUP_, "WM_LBUTTONUP"},
    {WM_LBUTTONDBLCLK_, "WM_LBUTTONDBLCLK"}, {WM_USER_, "WM_USER"},
    {WM_USER_ + 1, "WM_USER+1"},       {WM_USER_ + 2, "WM_USER+2"},       {WM_USER_ + 3, "WM_USER+3"},
    {WM_INITDIALOG_, "WM_INITDIALOG"}, {LB_ADDSTRING_, "LB_ADDSTRING"},
    {LB_GETCURSEL_, "LB_GETCURSEL"},   {LB_GETCOUNT_, "LB_GETCOUNT"},
};

constexpr Name kHelpCommands[] = {{HELP_CONTENTS_, "HELP_CONTENTS"}};

constexpr Name kTimeoutFlags[] = {{SMTO_BLOCK_, "SMTO_BLOCK"}, {SMTO_ABORTIFHUNG_, "SMTO_ABORTIFHUNG"}};

constexpr Name kVirtualKeys[] = {
    {VK_LBUTTON_, "VK_LBUTTON"}, {VK_RBUTTON_, "VK_RBUTTON"},
    {VK_RETURN_, "VK_RETURN"},   {VK_CAPITAL_, "VK_CAPITAL"},
};

constexpr Name kSysCommands[] = {{SC_SCREENSAVE_, "SC_SCREENSAVE"}};

// MB_OK is 0: it names a style only when no other flag is set.
constexpr Name kBoxStyles[] = {
    {MB_OKCANCEL_, "MB_OKCANCEL"}, {MB_ICONERROR_, "MB_ICONERROR"}, {MB_ICONQUESTION_, "MB_ICONQUESTION"},
    {MB_ICONINFORMATION_, "MB_ICONINFORMATION"},
};

// These are special handle values, not windows, so they are looked up by the number inside the
// handle.
constexpr Name kInsertAfter[] = {{HWND_BOTTOM_.value, "HWND_BOTTOM"}, {HWND_TOPMOST_.value, "HWND_TOPMOST"}};

constexpr Name kSwpFlags[] = {
    {SWP_NOSIZE_, "SWP_NOSIZE"},         {SWP_NOMOVE_, "SWP_NOMOVE"},
    {SWP_NOZORDER_, "SWP_NOZORDER"},     {SWP_NOACTIVATE_, "SWP_NOACTIVATE"},
    {SWP_FRAMECHANGED_, "SWP_FRAMECHANGED"}, {SWP_SHOWWINDOW_, "SWP_SHOWWINDOW"},
};

// Looked up whole through nameOf, not bit by bit, so a combination of these flags is logged in
// hex.
constexpr Name kExitFlags[] = {
    {EWX_LOGOFF_, "EWX_LOGOFF"}, {EWX_SHUTDOWN_, "EWX_SHUTDOWN"}, {EWX_REBOOT_, "EWX_REBOOT"},
};

constexpr Name kGlobalFlags[] = {{GMEM_MOVEABLE_, "GMEM_MOVEABLE"}, {GMEM_DDESHARE_, "GMEM_DDESHARE"}};

constexpr Name kImeFunctions[] = {{IME_SETOPEN_, "IME_SETOPEN"}, {IME_GETOPEN_, "IME_GETOPEN"}};

constexpr Name kClassStyles[] = {{CS_HREDRAW_, "CS_HREDRAW"}, {CS_VREDRAW_, "CS_VREDRAW"}};

constexpr Name kWindowStyles[] = {
    {WS_VISIBLE_, "WS_VISIBLE"}, {WS_BORDER_, "WS_BORDER"},
    {WS_SYSMENU_, "WS_SYSMENU"}, {WS_MINIMIZEBOX_, "WS_MINIMIZEBOX"},
    {WS_POPUP_, "WS_POPUP"},
};

constexpr Name kExtendedStyles[] = {
    {WS_EX_TOPMOST_, "WS_EX_TOPMOST"},   {WS_EX_TRANSPARENT_, "WS_EX_TRANSPARENT"},
    {WS_EX_TOOLWINDOW_, "WS_EX_TOOLWINDOW"}, {WS_EX_LAYERED_, "WS_EX_LAYERED"},
    {WS_EX_NOACTIVATE_, "WS_EX_NOACTIVATE"},
};

constexpr Name kRasterOps[] = {{SRCCOPY_, "SRCCOPY"}};

// Taking the array by reference lets the compiler supply its length. The first exact match wins,
// and an unknown value falls back to hex so that the log line still shows it.
template <size_t N>
std::string nameOf(uint64_t value, const Name (&table)[N]) {
    for (const Name& n : table)
        if (n.value == value) return n.name;
    return hex(value);
}

// Known flags joined with '|' in the table's order, any other bits in hex.
template <size_t N>
std::string flagsOf(uint64_t value, const Name (&table)[N], const char* zero = nullptr) {
    // Zero has no bits to match, so the caller may supply its name; without one it is logged as
    // 0x0.
    if (value == 0) return zero ? zero : hex(0);
    std::string out;
    for (const Name& n : table) {
        // An entry of several bits counts only when all of them are set. A table must hold no
        // entry of value zero, because it would pass this test for every value that reaches the
        // loop.
        if ((value & n.value) != n.value) continue;
        if (!out.empty()) out += '|';
        out += n.name;
        // Bits already named are taken out, so that no later entry claims them again and only
        // unknown ones are left for the hex tail. With one known flag and an extra bit 0x1000, the
        // result is that flag's name followed by "|0x1000".
        value &= ~n.value;
    }
    if (value != 0) out += (out.empty() ? "" : "|") + hex(value);
    return out;
}

bool isKeyMessage(uint32_t msg) {
    return msg == WM_KEYDOWN_ || msg == WM_KEYUP_ || msg == WM_SYSKEYDOWN_ || msg == WM_SYSKEYUP_;
}

// A key message's wParam by its name; letters and digits, whose virtual keys
// are their own characters, in quotes.
std::string keyName(uintptr_t key) {
    if ((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9')) return std::string("'") + char(key) + "'";
    return nameOf(key, kVirtualKeys);
}

// What wParam means depends on the message, so keys and system commands get names and the rest
// stays in hex.
std::string wParamOf(uint32_t msg, uintptr_t wParam) {
    if (isKeyMessage(msg)) return keyName(wParam);
    if (msg == WM_SYSCOMMAND_) return nameOf(wParam, kSysCommands);
    return hex(wParam);
}

// "WM_CLOSE 0x0 0x0": a message with its parameters.
std::string messageOf(uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    // The cast sign-extends a negative lParam, so -1 is logged as 0xffffffffffffffff.
    return nameOf(msg, kMessages) + " " + wParamOf(msg, wParam) + " " + hex(static_cast<uint64_t>(lParam));
}

// The default is a marker and not a position, so it is logged by name instead of as a large
// negative number.
std::string coordinateOf(int32_t v) { return v == CW_USEDEFAULT_ ? "CW_USEDEFAULT" : std::to_string(v); }

// Serves both message boxes and beeps, which share these flags; a style of zero means MB_OK.
std::string boxStyleOf(uint32_t style) { return flagsOf(style, kBoxStyles, "MB_OK"); }

}  // namespace

std::string hex(uint64_t v) {
    // The longest result is "0x", sixteen digits and the NUL, 19 bytes in all, so the buffer
    // cannot cut a value.
    char b[32];
    std::snprintf(b, sizeof b, "0x%llx", static_cast<unsigned long long>(v));
    return b;
}

FakeHost::FakeHost() {
    // Indexing creates the key. The empty path is the root, HKEY_CURRENT_USER, so opening the root
    // with an empty subkey succeeds.
    keys[""];
    keys["software"];
    // The desktop takes a handle from the common counter but stays out of zOrder, so searches
    // through the top-level windows do not come upon it.
    desktop = Hwnd{nextWindow++};
    windows[desktop].handle = desktop;
    windows[desktop].className = "#32769";
    systemMetrics[SM_CXSCREEN_] = 640;
    systemMetrics[SM_CYSCREEN_] = 480;
    systemMetrics[SM_CYCAPTION_] = 18;
    // Fills the string table that loadString reads with the built-in labels of both languages.
    // Codes without a label are left out, and loading them then gives an empty string.
    for (ActionCode code = 0; code <= 999; ++code)
        for (Language language : {Language::Japanese, Language::English})
            if (const char* label = builtInActionLabel(code, language)) strings[actionLabelId(code, language)] = label;
}

// Formats one log line, cut at 1023 characters by the buffer. The arguments are variadic, so
// strings must be passed with c_str(); temporaries such as hex(w) live until the call returns.
void FakeHost::note(const char* format, ...) {
    char buffer[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    log.emplace_back(buffer);
}

// The swap leaves the log empty, so each call returns just the lines written since the one before.
std::vector<std::string> FakeHost::take() {
    std::vector<std::string> out;
    out.swap(log);
    return out;
}

// ---- Desktop ---------------------------------------------------------------

Hwnd FakeHost::addWindow(const std::string& title, const std::string& className, bool atBottom) {
    // Handles for top-level windows, controls and the desktop come from one rising counter, so two
    // kinds of window do not share a number.
    const Hwnd w{nextWindow++};
    FakeWindow& fw = windows[w];
    fw.handle = w;
    fw.title = title;
    fw.className = className;
    // The front of zOrder is the topmost window. A new window goes there unless the test asks for
    // the bottom.
    if (atBottom) zOrder.push_back(w);
    else zOrder.insert(zOrder.begin(), w);
    return w;
}

// A child is deliberately not entered in zOrder: getDlgItem takes a window as a control only if it
// is absent from that list.
Hwnd FakeHost::addChild(Hwnd parent, int dialogId, const std::string& className) {
    const Hwnd w{nextWindow++};
    FakeWindow& fw = windows[w];
    fw.handle = w;
    fw.className = className;
    fw.parent = parent;
    fw.dialogId = dialogId;
    return w;
}

// Throws for a handle that was never given out. Unlike exists(), it also gives access to windows
// already destroyed, whose last state a test may want to read.
FakeWindow& FakeHost::window(Hwnd w) { return windows.at(w); }

// A destroyed window keeps its map entry and is only marked, so its result and state outlive it,
// while calls that check here treat it as gone.
bool FakeHost::exists(Hwnd w) const {
    auto it = windows.find(w);
    return it != windows.end() && !it->second.destroyed;
}

// ---- Registry --------------------------------------------------------------

void FakeHost::setRegistryRaw(const std::string& keyPath, const std::string& name, uint32_t type,
                              const std::string& bytes) {
    // Creates every key along the way: "Software\Foo" gives "software" and then "software\foo".
    // This seeding bypasses access limits and leaves registryWrites alone, so that the counter
    // reflects calls made through the API.
    std::string path;
    // The loop runs while start equals the length too. An empty path thus passes once and yields
    // the root, and a trailing backslash yields an empty last component that join drops.
    for (size_t start = 0; start <= keyPath.size();) {
        size_t end = keyPath.find('\\', start);
        if (end == std::string::npos) end = keyPath.size();
        path = join(path, lower(keyPath.substr(start, end - start)));
        keys[path];
        start = end + 1;
    }
    // The lower-case name is the lookup key and the name as written is kept beside it, since
    // enumeration hands back the written form.
    keys[path].values[lower(name)] = {name, RegistryValue{type, bytes}};
}

void FakeHost::setRegistryText(const std::string& keyPath, const std::string& name, const std::string& text) {
    // The terminating NUL is part of the stored data, as is usual for REG_SZ, so "abc" takes 4
    // bytes and a size query answers 4.
    setRegistryRaw(keyPath, name, REG_SZ_, text + std::string(1, '\0'));
}

bool FakeHost::hasKey(const std::string& keyPath) const { return keys.count(lower(keyPath)) != 0; }

void FakeHost::deleteKey(const std::string& keyPath) {
    const std::string p = lower(keyPath);
    // The added backslash confines the match to real descendants: deleting "software\foo" takes
    // "software\foo\bar" but leaves "software\foobar".
    const auto under = [&p](const std::string& path) { return path == p || path.rfind(p + "\\", 0) == 0; };
    for (auto it = keys.begin(); it != keys.end();) {
        if (under(it->first)) it = keys.erase(it);
        else ++it;
    }
    // Limits go with the keys, so a key created again at the same path starts without one.
    for (auto it = accessLimits.begin(); it != accessLimits.end();) {
        if (under(it->first)) it = accessLimits.erase(it);
        else ++it;
    }
    // Open handles are marked instead of removed. Calls through them then answer
    // ERROR_KEY_DELETED, even if a new key has since appeared at the same path, and they can still
    // be closed.
    for (auto& [handle, open] : handles)
        if (under(open.path)) open.deleted = true;
}

// The limit is checked when a key is opened; handles already open keep the access they were given.
void FakeHost::limitKeyAccess(const std::string& keyPath, uint32_t granted) { accessLimits[lower(keyPath)] = granted; }

// A missing key or value gives "<missing>", so a test can tell it from a value that holds empty
// text.
std::string FakeHost::registryText(const std::string& keyPath, const std::string& name) const {
    auto k = keys.find(lower(keyPath));
    if (k == keys.end()) return "<missing>";
    auto v = k->second.values.find(lower(name));
    if (v == k->second.values.end()) return "<missing>";
    const std::string& d = v->second.second.data;
    // Shows the text up to its first NUL. Without a NUL, find gives npos and the whole data is
    // returned.
    return d.substr(0, d.find('\0'));
}

// Lists the values of the key itself and of all keys below it as path\name=text, with the path in
// lower case and the name as written. Sorting the finished lines gives tests a fixed order to
// compare with.
std::vector<std::string> FakeHost::registryDump(const std::string& keyPathPrefix) const {
    std::vector<std::string> out;
    const std::string p = lower(keyPathPrefix);
    for (const auto& [path, key] : keys) {
        if (path != p && path.rfind(p + "\\", 0) != 0) continue;
        for (const auto& [lowerName, entry] : key.values) {
            const std::string& d = entry.second.data;
            out.push_back(path + "\\" + entry.first + "=" + d.substr(0, d.find('\0')));
        }
    }
    std::sort(out.begin(), out.end());
    return out;
}

// Turns a handle and a subkey into a lower-case path. The predefined root maps to the empty path
// and a null subkey to none. An unknown handle gives a path that starts with byte 1, which fails
// an ordinary lookup and which regCreateKeyEx tests for.
std::string FakeHost::pathOf(Hkey key, const char* subKey) const {
    std::string base;
    if (key != HKEY_CURRENT_USER_) {
        auto it = handles.find(key);
        if (it == handles.end()) return std::string("\x01invalid");
        base = it->second.path;
    }
    return join(base, lower(subKey ? subKey : ""));
}

// The predefined root and unknown handles are not in the table and therefore count as not deleted;
// callers deal with them separately.
bool FakeHost::isDeleted(Hkey key) const {
    auto it = handles.find(key);
    return it != handles.end() && it->second.deleted;
}

// Refuses as soon as one requested bit lies outside the limit: asking for 0x3 where 0x1 is granted
// leaves 0x2, so access is denied. A path without a limit grants everything.
long FakeHost::grant(const std::string& path, uint32_t access) const {
    auto limit = accessLimits.find(path);
    return limit != accessLimits.end() && (access & ~limit->second) != 0 ? ERROR_ACCESS_DENIED_ : ERROR_SUCCESS_;
}

long FakeHost::regOpenKeyEx(Hkey key, const char* subKey, uint32_t access, Hkey* result) {
    // Must come before the path is looked up, since a key created anew at that path would
    // otherwise make the old handle work again.
    if (isDeleted(key)) return ERROR_KEY_DELETED_;
    const std::string path = pathOf(key, subKey);
    if (keys.count(path) == 0) return ERROR_FILE_NOT_FOUND_;
    if (const long denied = grant(path, access)) return denied;
    *result = Hkey{nextKeyHandle++};
    // The access asked for is stored with the handle; the value and enumeration calls check it
    // later, as they do not consult the limits again.
    handles[*result] = {path, access};
    return ERROR_SUCCESS_;
}

long FakeHost::regCreateKeyEx(Hkey key, const char* subKey, const char*, uint32_t, uint32_t access, Hkey* result) {
    if (isDeleted(key)) return ERROR_KEY_DELETED_;
    const std::string path = pathOf(key, subKey);
    // Without this check an unknown handle would create a key under the marker path that pathOf
    // returned.
    if (path.rfind('\x01', 0) == 0) return ERROR_FILE_NOT_FOUND_;
    if (keys.count(path) == 0) {
        keys[path];
        // The path used for lookup has lost its capitals, so the written form is rebuilt from the
        // parent's remembered spelling and the subkey as given. The handle is known to exist here,
        // because pathOf has already found it.
        const auto base = key == HKEY_CURRENT_USER_ ? std::string() : handles.at(key).path;
        const auto shown = keyCase.find(base);
        rememberCase(join(shown == keyCase.end() ? base : shown->second, subKey ? subKey : ""));
        // Only a key that did not exist counts as a write; creating one that is already there
        // merely opens it, subject to its access limit.
        ++registryWrites;
    } else if (const long denied = grant(path, access)) {
        return denied;
    }
    *result = Hkey{nextKeyHandle++};
    handles[*result] = {path, access};
    return ERROR_SUCCESS_;
}

// Follows the two-step use of the real call: with a null data pointer it reports the size, and
// with a buffer it copies. The type is filled in either way once the value is found. The size
// pointer must not be null.
long FakeHost::regQueryValueEx(Hkey key, const char* name, uint32_t* type, uint8_t* data, uint32_t* size) {
    auto h = handles.find(key);
    if (h == handles.end()) return ERROR_FILE_NOT_FOUND_;
    if (h->second.deleted) return ERROR_KEY_DELETED_;
    if ((h->second.access & KEY_QUERY_VALUE_) == 0) return ERROR_ACCESS_DENIED_;
    auto k = keys.find(h->second.path);
    if (k == keys.end()) return ERROR_FILE_NOT_FOUND_;
    auto v = k->second.values.find(lower(name));
    if (v == k->second.values.end()) return ERROR_FILE_NOT_FOUND_;
    const RegistryValue& value = v->second.second;
    if (type) *type = value.type;
    const uint32_t needed = static_cast<uint32_t>(value.data.size());
    if (data == nullptr) {
        *size = needed;
        return ERROR_SUCCESS_;
    }
    // Nothing is copied in part. A value of 4 bytes asked for with room for 3 sets the size to 4
    // and fails, so the caller can retry with a larger buffer.
    if (*size < needed) {
        *size = needed;
        return ERROR_MORE_DATA_;
    }
    std::memcpy(data, value.data.data(), needed);
    *size = needed;
    return ERROR_SUCCESS_;
}

long FakeHost::regSetValueEx(Hkey key, const char* name, uint32_t type, const uint8_t* data, uint32_t size) {
    auto h = handles.find(key);
    if (h == handles.end()) return ERROR_FILE_NOT_FOUND_;
    if (h->second.deleted) return ERROR_KEY_DELETED_;
    if ((h->second.access & KEY_SET_VALUE_) == 0) return ERROR_ACCESS_DENIED_;
    // Checked before the indexing below, which would otherwise bring a missing key back into
    // being.
    if (keys.count(h->second.path) == 0) return ERROR_FILE_NOT_FOUND_;
    const std::string& path = h->second.path;
    // Writing an existing value replaces its data, its type and also the spelling of its name.
    keys[path].values[lower(name)] = {name, RegistryValue{type, std::string(reinterpret_cast<const char*>(data), size)}};
    ++registryWrites;
    const std::string text(reinterpret_cast<const char*>(data), size);
    // The write log shows text only up to the first NUL, although all the bytes were stored.
    registryWriteLog.push_back(path + "\\" + name + "=" + text.substr(0, text.find('\0')));
    return ERROR_SUCCESS_;
}

// Erasing the entry makes a second close of the same handle fail. The handle of a deleted key
// still closes with success.
long FakeHost::regCloseKey(Hkey key) { return handles.erase(key) ? ERROR_SUCCESS_ : ERROR_FILE_NOT_FOUND_; }

// Records the spelling of every prefix: "Software\Foo" stores "Software" under "software" and
// "Software\Foo" under "software\foo". Because emplace does not overwrite, the first spelling seen
// stays.
void FakeHost::rememberCase(const std::string& written) {
    for (size_t at = 0;; ++at) {
        at = written.find('\\', at);
        // On the last pass at is npos, so the prefix is the whole path; the return below then
        // comes before the loop could increment it.
        const std::string prefix = written.substr(0, at);
        keyCase.emplace(lower(prefix), prefix);
        if (at == std::string::npos) return;
    }
}

namespace {

// A name handed back as the registry does: the length without its NUL, or
// the size needed with it when the buffer is too small.
long giveName(const std::string& text, char* name, uint32_t* nameSize) {
    if (name == nullptr || nameSize == nullptr) return ERROR_INVALID_PARAMETER_;
    // The size passed in counts the NUL and the size handed back on success does not: "Run" needs
    // room for 4 and then reports 3, while a smaller buffer gets 4 back with the error.
    if (text.size() + 1 > *nameSize) {
        *nameSize = static_cast<uint32_t>(text.size() + 1);
        return ERROR_MORE_DATA_;
    }
    std::memcpy(name, text.c_str(), text.size() + 1);
    *nameSize = static_cast<uint32_t>(text.size());
    return ERROR_SUCCESS_;
}

}  // namespace

long FakeHost::regEnumKeyEx(Hkey key, uint32_t index, char* name, uint32_t* nameSize) {
    // Stays empty for the predefined root, which has no entry in the handle table and so skips the
    // deletion and access checks.
    std::string path;
    if (key != HKEY_CURRENT_USER_) {
        auto h = handles.find(key);
        if (h == handles.end()) return ERROR_INVALID_HANDLE_;
        if (h->second.deleted) return ERROR_KEY_DELETED_;
        if ((h->second.access & KEY_ENUMERATE_SUB_KEYS_) == 0) return ERROR_ACCESS_DENIED_;
        path = h->second.path;
    }
    // The subkeys are the next component of every key below this one, in
    // the order of their lower-case names.
    const std::string prefix = path.empty() ? std::string() : path + "\\";
    std::vector<std::string> children;
    for (const auto& [keyPath, unused] : keys) {
        // Skips the key itself as well as unrelated ones; with an empty prefix this is what leaves
        // out the root's own entry.
        if (keyPath.size() <= prefix.size() || keyPath.compare(0, prefix.size(), prefix) != 0) continue;
        // Cuts the path after the first component below the prefix: under "software\", the key
        // "software\foo\bar" yields "software\foo".
        const std::string child = keyPath.substr(0, keyPath.find('\\', prefix.size()));
        if (children.empty() || children.back() != child) children.push_back(child);
    }
    // The test above drops only neighbouring duplicates. In byte order "software\foo-x" falls
    // between "software\foo" and "software\foo\bar", so the child foo can turn up twice and has to
    // be merged here.
    std::sort(children.begin(), children.end());
    children.erase(std::unique(children.begin(), children.end()), children.end());
    if (index >= children.size()) return ERROR_NO_MORE_ITEMS_;
    const auto shown = keyCase.find(children[index]);
    const std::string& full = shown == keyCase.end() ? children[index] : shown->second;
    // Folding case does not change the length, so the prefix of the lower-case path cuts the
    // remembered spelling at the right place too.
    return giveName(full.substr(prefix.size()), name, nameSize);
}

long FakeHost::regEnumValue(Hkey key, uint32_t index, char* name, uint32_t* nameSize, uint32_t* type) {
    auto h = handles.find(key);
    if (h == handles.end()) return ERROR_INVALID_HANDLE_;
    if (h->second.deleted) return ERROR_KEY_DELETED_;
    // Listing values needs the right to query, whereas listing subkeys needs the separate right to
    // enumerate.
    if ((h->second.access & KEY_QUERY_VALUE_) == 0) return ERROR_ACCESS_DENIED_;
    auto k = keys.find(h->second.path);
    if (k == keys.end() || index >= k->second.values.size()) return ERROR_NO_MORE_ITEMS_;
    auto v = std::next(k->second.values.begin(), index);
    const long rc = giveName(v->second.first, name, nameSize);
    // The type is written only when the name fitted, so a failed call changes nothing but the
    // size.
    if (rc == ERROR_SUCCESS_ && type != nullptr) *type = v->second.second.type;
    return rc;
}

// ---- Input -----------------------------------------------------------------

int16_t FakeHost::getKeyState(int virtualKey) {
    // Every read is counted. Scripted answers are then used up one per call, and once they run out
    // the steady state applies, or 0, meaning up, if none was set.
    ++keyStateReads[virtualKey];
    auto next = keyStateAnswers.find(virtualKey);
    if (next != keyStateAnswers.end() && !next->second.empty()) {
        const int16_t state = next->second.front();
        next->second.pop_front();
        return state;
    }
    auto it = keyStates.find(virtualKey);
    return it == keyStates.end() ? 0 : it->second;
}

// Reads a table of its own, so the scripted answers for getKeyState are neither used up nor seen
// here.
int16_t FakeHost::getAsyncKeyState(int virtualKey) {
    auto it = asyncKeyStates.find(virtualKey);
    return it == asyncKeyStates.end() ? 0 : it->second;
}

bool FakeHost::getCursorPos(Point& out) {
    if (cursorFails) return false;
    out = cursor;
    return true;
}

bool FakeHost::setCursorPos(int32_t x, int32_t y) {
    cursor = {x, y};
    note("SetCursorPos %d %d", x, y);
    return true;
}

// ---- Windows ---------------------------------------------------------------

Hwnd FakeHost::getWindow(Hwnd from, uint32_t relation) {
    // The list runs from front to back, so the next window is the one below and the previous one
    // lies above. Both ends, and windows that are not top-level, give a null handle.
    auto it = std::find(zOrder.begin(), zOrder.end(), from);
    if (it == zOrder.end()) return 0;
    if (relation == GW_HWNDNEXT_) return (it + 1 == zOrder.end()) ? 0 : *(it + 1);
    if (relation == GW_HWNDPREV_) return it == zOrder.begin() ? 0 : *(it - 1);
    return 0;
}

int FakeHost::getWindowText(Hwnd w, char* buffer, int capacity) {
    // The check also protects the map: indexing it with an unknown handle would add an empty
    // window.
    if (!exists(w)) return copyText("", buffer, capacity);
    return copyText(windows[w].title, buffer, capacity);
}

int FakeHost::getClassName(Hwnd w, char* buffer, int capacity) {
    // Counted before the window is checked, so queries about windows that are gone count as well.
    ++classNameQueries;
    if (!exists(w)) return copyText("", buffer, capacity);
    return copyText(windows[w].className, buffer, capacity);
}

Hwnd FakeHost::getForegroundWindow() {
    ++foregroundQueries;
    return foreground;
}

bool FakeHost::setForegroundWindow(Hwnd w) {
    // Logged before the check, so refused attempts show up in the log too. Success changes the
    // foreground but not the z-order.
    note("SetForegroundWindow %s", hex(w).c_str());
    if (!exists(w)) return false;
    foreground = w;
    return true;
}

bool FakeHost::showWindow(Hwnd w, int command) {
    note("ShowWindow %s %s", hex(w).c_str(), nameOf(static_cast<uint32_t>(command), kShowCommands).c_str());
    if (!exists(w)) return false;
    FakeWindow& fw = windows[w];
    // The result is the earlier visibility, as with the real ShowWindow, and does not say whether
    // the call worked.
    const bool wasVisible = fw.visible;
    switch (command) {
    case SW_HIDE_: fw.visible = false; break;
    case SW_SHOWNORMAL_: fw.visible = true; fw.iconic = false; fw.maximized = false; break;
    case SW_SHOWMAXIMIZED_: fw.visible = true; fw.iconic = false; fw.maximized = true; break;
    // A minimised window still counts as visible, as on the platform, so callers must ask isIconic
    // to tell the difference.
    case SW_MINIMIZE_: fw.visible = true; fw.iconic = true; fw.maximized = false; break;
    default: fw.visible = true; break;
    }
    // The hook runs after the state has changed, so it sees the window as the command left it.
    if (onShowWindow) onShowWindow(w, command);
    return wasVisible;
}

bool FakeHost::isWindowVisible(Hwnd w) { return exists(w) && windows[w].visible; }
bool FakeHost::isIconic(Hwnd w) { return exists(w) && windows[w].iconic; }
bool FakeHost::isWindowEnabled(Hwnd w) { return exists(w) && windows[w].enabled; }
Hwnd FakeHost::getParent(Hwnd w) { return exists(w) ? windows[w].parent : 0; }

bool FakeHost::getWindowRect(Hwnd w, Rect& out) {
    ++windowRectQueries;
    if (!exists(w)) return false;
    out = windows[w].rect;
    return true;
}

Hwnd FakeHost::getDlgItem(Hwnd w, int id) {
    // Message boxes and dialogs also have a parent, and a dialog even carries an id, but they
    // stand in zOrder. Excluding that list keeps them from being taken for a control of their
    // owner.
    for (const auto& [handle, fw] : windows)
        if (fw.parent == w && fw.dialogId == id && !fw.destroyed &&
            std::find(zOrder.begin(), zOrder.end(), handle) == zOrder.end())
            return handle;
    return 0;
}

namespace {

// The right and bottom edges lie outside, so a monitor from 0 to 640 holds 639 but not 640, and
// two adjoining monitors never both claim a point.
bool holds(const Rect& r, Point p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

// How far a point lies outside a rectangle, along each axis together.
int64_t distance(const Rect& r, Point p) {
    // The right edge is itself outside, hence the 1 added there: for a range from 0 to 640, both
    // -1 and 640 are one step away.
    const int64_t dx = p.x < r.left ? r.left - p.x : p.x >= r.right ? p.x - r.right + 1 : 0;
    const int64_t dy = p.y < r.top ? r.top - p.y : p.y >= r.bottom ? p.y - r.bottom + 1 : 0;
    // The square is enough for comparing. With steps of 3 and 4 the result is 25, and 64 bits
    // leave room for large coordinates.
    return dx * dx + dy * dy;
}

}  // namespace

Hmonitor FakeHost::monitorFromPoint(Point p, uint32_t flags) {
    ++monitorQueries;
    size_t best = monitors.size();
    int64_t bestDistance = INT64_MAX;
    for (size_t i = 0; i < monitors.size(); ++i) {
        // A handle is the base plus the monitor's index. A monitor that holds the point wins
        // whatever the flags say.
        if (holds(monitors[i].rect, p)) return Hmonitor{kMonitorBase + i};
        const int64_t d = distance(monitors[i].rect, p);
        // The strict comparison keeps the earlier monitor when two are equally near.
        if (d < bestDistance) bestDistance = d, best = i;
    }
    // Reached only when no monitor holds the point. Without one of the two default flags the
    // answer is null.
    if (monitors.empty() || (flags != MONITOR_DEFAULTTOPRIMARY_ && flags != MONITOR_DEFAULTTONEAREST_)) return 0;
    // The first monitor in the list serves as the primary one.
    return Hmonitor{kMonitorBase + (flags == MONITOR_DEFAULTTOPRIMARY_ ? 0 : best)};
}

bool FakeHost::getMonitorInfo(Hmonitor m, Rect& monitor, Rect& work) {
    ++monitorQueries;
    // The lower bound must be tested first, because subtracting the base from a smaller unsigned
    // value would wrap round.
    if (m.value < kMonitorBase || m.value - kMonitorBase >= monitors.size()) return false;
    monitor = monitors[m.value - kMonitorBase].rect;
    work = monitors[m.value - kMonitorBase].work;
    return true;
}

// The monitor that holds the window's centre (the nearest one otherwise):
// enough for windows that lie on one monitor, as the tests' do.
Hmonitor FakeHost::monitorFromWindow(Hwnd w, uint32_t flags) {
    if (!exists(w)) {
        // Counted here because this path does not reach monitorFromPoint, which counts the other
        // case.
        ++monitorQueries;
        return 0;
    }
    const Rect& r = windows[w].rect;
    return monitorFromPoint(Point{r.left + (r.right - r.left) / 2, r.top + (r.bottom - r.top) / 2}, flags);
}

Hwnd FakeHost::getDesktopWindow() { return desktop; }

// Searches from the front, so the topmost match wins. A null class or title matches anything; both
// comparisons are exact.
Hwnd FakeHost::findWindow(const char* className, const char* title) {
    for (Hwnd w : zOrder) {
        const FakeWindow& fw = windows[w];
        if (className && fw.className != className) continue;
        if (title && fw.title != title) continue;
        return w;
    }
    return 0;
}

bool FakeHost::setWindowPos(Hwnd w, Hwnd insertAfter, int x, int y, int cx, int cy, uint32_t flags) {
    note("SetWindowPos %s %s %d %d %d %d %s", hex(w).c_str(), nameOf(insertAfter.value, kInsertAfter).c_str(), x, y,
         cx, cy, flagsOf(flags, kSwpFlags).c_str());
    auto it = std::find(zOrder.begin(), zOrder.end(), w);
    // Only top-level windows can be placed; a control is not in the list and is refused.
    if (it == zOrder.end()) return false;
    // Bottom and topmost exclude each other, so the iterator that erase invalidates is not used a
    // second time. Any other insertAfter leaves the order as it was.
    if (insertAfter == HWND_BOTTOM_ && !(flags & SWP_NOZORDER_)) {
        zOrder.erase(it);
        zOrder.push_back(w);
    }
    if (insertAfter == HWND_TOPMOST_ && !(flags & SWP_NOZORDER_)) {
        zOrder.erase(it);
        zOrder.insert(zOrder.begin(), w);
    }
    FakeWindow& fw = windows[w];
    if (!(flags & SWP_NOMOVE_)) {
        // The far edges move first, while left and top still hold the old position: a window from
        // 10 to 110 moved to 50 gets a right edge of 110 + 40 = 150.
        fw.rect.right += x - fw.rect.left;
        fw.rect.bottom += y - fw.rect.top;
        fw.rect.left = x;
        fw.rect.top = y;
    }
    // Done after the move, so that the size is measured from the new corner.
    if (!(flags & SWP_NOSIZE_)) {
        fw.rect.right = fw.rect.left + cx;
        fw.rect.bottom = fw.rect.top + cy;
    }
    // Shown without SWP_NOACTIVATE, a window is activated, as the system does,
    // unless its extended style refuses activation.
    if (flags & SWP_SHOWWINDOW_) {
        fw.visible = true;
        if (!(flags & SWP_NOACTIVATE_) && !(fw.exStyle & WS_EX_NOACTIVATE_)) foreground = w;
    }
    return true;
}

bool FakeHost::postMessage(Hwnd w, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    note("PostMessage %s %s", hex(w).c_str(), messageOf(msg, wParam, lParam).c_str());
    // Only a window with a procedure gets the message queued. For windows that stand for other
    // programs, the log line and the hook are all that happens.
    if (exists(w) && windows[w].binding.procedure) queue.push_back({w, msg, wParam, lParam, 0, {}});
    // Settled before the hook runs, since the hook may destroy the window.
    const bool posted = exists(w);
    if (onPostMessage) onPostMessage(w, msg);
    return posted;
}

intptr_t FakeHost::sendMessage(Hwnd w, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    note("SendMessage %s %s", hex(w).c_str(), messageOf(msg, wParam, lParam).c_str());
    return callProcedure(w, msg, wParam, lParam);
}

// Has no default behaviour beyond the log line: a WM_CLOSE passed on to it does not destroy the
// window.
intptr_t FakeHost::defWindowProc(Hwnd w, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    note("DefWindowProc %s %s", hex(w).c_str(), messageOf(msg, wParam, lParam).c_str());
    return 0;
}

bool FakeHost::sendMessageTimeout(Hwnd w, uint32_t msg, uintptr_t wParam, intptr_t lParam, uint32_t flags,
                                  uint32_t timeoutMs, intptr_t& result) {
    note("SendMessageTimeout %s %s %s %u", hex(w).c_str(), messageOf(msg, wParam, lParam).c_str(),
         flagsOf(flags, kTimeoutFlags).c_str(), timeoutMs);
    result = 0;
    // A hung window fails at once with a result of 0; no time passes on the fake clock.
    if (!exists(w) || windows[w].hung) return false;
    result = callProcedure(w, msg, wParam, lParam);
    return true;
}

Hwnd FakeHost::findWindowEx(Hwnd parent, Hwnd childAfter, const char* className, const char* title) {
    if (parent) return nullptr;  // only top-level windows are looked for
    auto it = zOrder.begin();
    // The search resumes just behind the given window, so passing each match back in walks through
    // all of them. A window that is no longer listed ends the walk.
    if (childAfter) {
        it = std::find(zOrder.begin(), zOrder.end(), childAfter);
        if (it == zOrder.end()) return nullptr;
        ++it;
    }
    for (; it != zOrder.end(); ++it) {
        const FakeWindow& fw = windows[*it];
        if (className && fw.className != className) continue;
        if (title && fw.title != title) continue;
        return *it;
    }
    return nullptr;
}

// Only logs the request; no WM_PAINT is queued, so a test that wants painting must send the
// message itself.
bool FakeHost::invalidateRect(Hwnd w, bool erase) {
    note("InvalidateRect %s %s", hex(w).c_str(), erase ? "erase" : "no-erase");
    return exists(w);
}

Hicon FakeHost::setClassIcon(Hwnd w, Hicon icon) {
    note("SetClassIcon %s %s", hex(w).c_str(), hex(icon).c_str());
    if (!exists(w)) return nullptr;
    // The icon belongs to the class, so a change affects all its windows. A window whose class was
    // never registered, as one added by a test may be, gives null.
    auto it = classes.find(windows[w].className);
    if (it == classes.end()) return nullptr;
    const Hicon previous = it->second.icon;
    it->second.icon = icon;
    return previous;
}

Hicon FakeHost::classIcon(Hwnd w) const {
    auto fw = windows.find(w);
    if (fw == windows.end()) return nullptr;
    auto it = classes.find(fw->second.className);
    return it == classes.end() ? Hicon{} : it->second.icon;
}

int FakeHost::messageBox(Hwnd owner, const char* text, const char* caption, uint32_t style) {
    note("MessageBox %s %s %s %s", hex(owner).c_str(), caption, boxStyleOf(style).c_str(), text);
    // The box is a top-level pop-up owned by the panel, in front while open.
    const Hwnd box = addWindow(caption, "#32770");
    windows[box].parent = owner;
    const Hwnd before = foreground;
    foreground = box;
    // The hook is taken out before it runs, so it serves one box only. It may install another for
    // the next box, and a box opened from within it does not call it again.
    auto during = std::move(whileBoxOpen);
    whileBoxOpen = nullptr;
    if (during) during();
    zOrder.erase(std::remove(zOrder.begin(), zOrder.end(), box), zOrder.end());
    windows[box].destroyed = true;
    // The earlier foreground returns only if the box still holds it, so a change made by the hook
    // is kept.
    if (foreground == box) foreground = before;
    int answer = IDCANCEL_;
    // Scripted answers are used in order; without one the box is cancelled.
    if (!boxAnswers.empty()) {
        answer = boxAnswers.front();
        boxAnswers.pop_front();
    }
    return answer;
}

bool FakeHost::messageBeep(uint32_t type) {
    note("MessageBeep %s", boxStyleOf(type).c_str());
    return true;
}

bool FakeHost::exitWindowsEx(uint32_t flags, uint32_t reason) {
    note("ExitWindowsEx %s %s", nameOf(flags, kExitFlags).c_str(), hex(reason).c_str());
    return true;
}

uint32_t FakeHost::getTickCount() {
    const uint32_t now = tickCount;
    // Each reading moves the clock on by tickStep, so a loop that waits for time to pass can end:
    // from 100 with a step of 10, two calls give 100 and 110.
    tickCount += tickStep;
    note("GetTickCount -> %u", now);
    return now;
}

void FakeHost::sleep(uint32_t ms) {
    note("Sleep %u", ms);
    // The clock jumps without any real waiting, and before the hook runs, so the hook sees the
    // time after the sleep.
    tickCount += ms;
    if (whileSleeping) whileSleeping(ms);
}

// ---- Programs, sound, strings ---------------------------------------------

bool FakeHost::winHelp(Hwnd w, const char* helpFile, uint32_t command, uintptr_t data) {
    note("WinHelp %s %s %s %s", hex(w).c_str(), helpFile, nameOf(command, kHelpCommands).c_str(), hex(data).c_str());
    return true;
}

// The platform's rule: a path of MAX_PATH characters or more fills its
// buffer and is cut; the seam then gives nothing, as it does when the path
// does not fit the caller's buffer.
int FakeHost::getModuleFileName(Hinstance, char* buffer, int capacity) {
    if (moduleFileNameFails) return 0;
    size_t characters = 0;
    // Counts characters, not bytes: a Shift-JIS lead byte takes the byte after it along, so one
    // double-byte character followed by "a" is 3 bytes but 2 characters. A lead byte at the very
    // end counts alone.
    for (size_t i = 0; i < moduleFileName.size(); ++i, ++characters)
        if (isShiftJisLeadByte(static_cast<unsigned char>(moduleFileName[i])) && i + 1 < moduleFileName.size()) ++i;
    // The platform limit is compared in characters, while the caller's buffer is compared in bytes
    // with one more for the NUL.
    if (characters >= static_cast<size_t>(MAX_PATH_) || moduleFileName.size() + 1 > static_cast<size_t>(capacity)) return 0;
    std::memcpy(buffer, moduleFileName.c_str(), moduleFileName.size() + 1);
    return static_cast<int>(moduleFileName.size());
}

uint32_t FakeHost::getFileAttributes(const char* path) {
    if (files.count(path)) return 0x20;  // FILE_ATTRIBUTE_ARCHIVE
    if (folders.count(path)) return FILE_ATTRIBUTE_DIRECTORY_;
    return INVALID_FILE_ATTRIBUTES_;
}

uintptr_t FakeHost::shellExecute(Hwnd owner, const char* verb, const char* file, const char* parameters,
                                 const char* directory, int show) {
    // Null texts are replaced before formatting, because %s must not be given a null pointer.
    note("ShellExecute %s %s %s %s %s %s", hex(owner).c_str(), verb, file, parameters ? parameters : "(null)",
         directory ? directory : "(null)", nameOf(static_cast<uint32_t>(show), kShowCommands).c_str());
    // Failures are scripted by the exact file text. ShellExecute reports success with a value
    // above 32, hence the default.
    const auto error = shellExecuteErrors.find(file);
    return error == shellExecuteErrors.end() ? 42 : error->second;
}

uint32_t FakeHost::winExec(const char* commandLine, int show) {
    note("WinExec %s %s", nameOf(static_cast<uint32_t>(show), kShowCommands).c_str(), commandLine);
    if (onWinExec) onWinExec(commandLine);
    // WinExec reports success with a value above 31.
    return 33;
}

uint32_t FakeHost::mciSendString(const char* command, char* returnBuffer, uint32_t returnSize, Hwnd callback) {
    note("MCI %s %s", hex(callback).c_str(), command);
    // Replies are found by the exact command text; a command without one leaves an empty string
    // and still succeeds.
    auto it = mciReplies.find(command);
    copyText(it == mciReplies.end() ? "" : it->second, returnBuffer, static_cast<int>(returnSize));
    return 0;
}

int FakeHost::loadString(Hinstance, uint32_t id, char* buffer, int capacity) {
    auto it = strings.find(id);
    if (it == strings.end()) {
        if (capacity > 0) buffer[0] = '\0';
        return 0;
    }
    return copyText(it->second, buffer, capacity);
}

// ---- Global memory and the input method ------------------------------------

Hglobal FakeHost::globalAlloc(uint32_t flags, size_t bytes) {
    note("GlobalAlloc %s %zu", flagsOf(flags, kGlobalFlags).c_str(), bytes);
    // The attempt is logged before it fails, and lastAllocated keeps naming the previous block.
    if (globalAllocFails) return nullptr;
    const Hglobal h{nextBlock++};
    lastAllocated = h;
    // The non-zero filling lets a test notice a caller that counts on zeroed memory.
    blocks[h] = Block{std::vector<uint8_t>(bytes, 0xCD), 0, flags};  // contents as allocated: undefined
    return h;
}

// The handle is not an address; only this call yields one. It points into the block's own storage
// and is valid until the block is freed.
void* FakeHost::globalLock(Hglobal block) {
    auto it = blocks.find(block);
    if (it == blocks.end()) return nullptr;
    ++it->second.locks;
    return it->second.bytes.data();
}

bool FakeHost::globalUnlock(Hglobal block) {
    auto it = blocks.find(block);
    if (it == blocks.end() || it->second.locks == 0) return false;
    // True means that the block is still locked, as with GlobalUnlock: after two locks the first
    // unlock gives true and the second false. A false result is therefore no sign of failure by
    // itself.
    return --it->second.locks > 0;
}

Hglobal FakeHost::globalFree(Hglobal block) {
    note("GlobalFree %s", hex(block).c_str());
    // Null means success, and a handle that is not known comes back unchanged, as with GlobalFree.
    // Open locks do not prevent the release.
    return blocks.erase(block) ? nullptr : block;
}

bool FakeHost::hasSendImeMessageEx() { return imeAvailable; }

intptr_t FakeHost::sendImeMessageEx(Hwnd w, Hglobal request) {
    // The request names the block; read the function code and its wParam the
    // way the system would, from the start of the block.
    auto it = blocks.find(request);
    if (it == blocks.end()) {
        note("IME %s bad-handle %s", hex(w).c_str(), hex(request).c_str());
        return 0;
    }
    // Keeps the lock count at the moment of the call, so a test can check whether the block was
    // still locked when it was sent.
    imeLocksAtCall.push_back(it->second.locks);
    uint32_t fnc = 0;
    uintptr_t wParam = 0;
    std::memcpy(&fnc, it->second.bytes.data(), sizeof fnc);
    // The second field starts one pointer size in, because alignment pads the 32-bit code before
    // it: offset 8 in a 64-bit build, 4 in a 32-bit one. The block must therefore hold at least
    // two pointer-sized fields.
    std::memcpy(&wParam, it->second.bytes.data() + sizeof(uintptr_t), sizeof wParam);
    note("IME %s fnc=%s wParam=%s", hex(w).c_str(), nameOf(fnc, kImeFunctions).c_str(), hex(wParam).c_str());
    intptr_t result = 1;
    if (fnc == IME_GETOPEN_) result = imeOpen ? 1 : 0;
    if (fnc == IME_SETOPEN_) imeOpen = wParam != 0;
    if (onImeMessage) onImeMessage(w);
    return result;
}

// ---- Start-up, window, timer, loop ------------------------------------------

uint32_t FakeHost::getVersionPlatformId() {
    note("GetVersionEx");
    return platformId;
}

int FakeHost::getSystemMetrics(int index) {
    auto it = systemMetrics.find(index);
    return it == systemMetrics.end() ? 0 : it->second;
}

Hicon FakeHost::loadIcon(Hinstance, uintptr_t id) {
    note("LoadIcon %u", static_cast<unsigned>(id));
    // Resource handles are a base for their kind plus the id, so icon 5 is logged as 0x1005. The
    // bases for icons, bitmaps, cursors and stock objects lie 0x1000 apart, which keeps the kinds
    // distinct for ids below that.
    return Hicon{0x1000 + id};
}

Hcursor FakeHost::loadCursor(Hinstance, uintptr_t id) { return Hcursor{0x3000 + id}; }

Hgdiobj FakeHost::getStockObject(int index) { return Hgdiobj{0x4000 + static_cast<uintptr_t>(index)}; }

bool FakeHost::registerClass(const WindowClass& windowClass) {
    note("RegisterClass %s %s icon=%s", windowClass.className, flagsOf(windowClass.style, kClassStyles).c_str(),
         hex(windowClass.icon).c_str());
    // Stores the class that createWindowEx requires and whose icon setClassIcon changes;
    // registering the same name again replaces it.
    classes[windowClass.className] = windowClass;
    return true;
}

Hwnd FakeHost::createWindowEx(uint32_t exStyle, const char* className, const char* title, uint32_t style,
                              int32_t x, int32_t y, int32_t width, int32_t height, Hwnd parent, Hinstance,
                              WindowBinding binding) {
    note("CreateWindowEx %s %s %s %s %s %s %d %d %s", flagsOf(exStyle, kExtendedStyles).c_str(), className, title,
         flagsOf(style, kWindowStyles).c_str(), coordinateOf(x).c_str(), coordinateOf(y).c_str(), width, height,
         hex(parent).c_str());
    auto it = classes.find(className);
    // A class must be registered first, otherwise creation fails and only the log line remains.
    if (it == classes.end()) return nullptr;
    const Hwnd w = addWindow(title, className);
    FakeWindow& fw = windows[w];
    fw.binding = binding;
    fw.visible = (style & WS_VISIBLE_) != 0;
    // The requested position appears only in the log; the window itself starts at the origin with
    // the requested size.
    fw.rect = {0, 0, width, height};
    fw.exStyle = exStyle;
    // Runs once the window is complete and its procedure can be called. No creation message is
    // sent to the procedure.
    if (whileCreating) whileCreating(w);
    return w;
}

Hbitmap FakeHost::loadBitmap(Hinstance, uintptr_t id) {
    note("LoadBitmap %u", static_cast<unsigned>(id));
    return Hbitmap{0x2000 + id};
}

Hdc FakeHost::beginPaint(Hwnd w, PaintInfo& out) {
    note("BeginPaint %s", hex(w).c_str());
    out.dc = Hdc{0xD0};
    out.update = paintUpdate;
    return out.dc;
}

bool FakeHost::endPaint(Hwnd w, const PaintInfo&) {
    note("EndPaint %s", hex(w).c_str());
    return true;
}

Hdc FakeHost::createCompatibleDC(Hdc dc) {
    note("CreateCompatibleDC %s", hex(dc).c_str());
    // A fixed handle different from the one beginPaint gives, so the log shows which context a
    // copy reads from and which it writes to.
    return Hdc{0xD1};
}

// A window's DC is named after the window, so that its pixels are the window's.
constexpr uintptr_t kWindowDCBase = 0xDC0000;

Hdc FakeHost::windowDC(Hwnd w) { return Hdc{kWindowDCBase + w.value}; }

Hdc FakeHost::getDC(Hwnd w) {
    note("GetDC %s", hex(w).c_str());
    return exists(w) ? windowDC(w) : nullptr;
}

Colorref FakeHost::getPixel(Hdc dc, int x, int y) {
    note("GetPixel %s %d %d", hex(dc).c_str(), x, y);
    // Taking the base off again recovers the window, so only a context made by windowDC leads to
    // the pixels of a window.
    const auto& client = pixels[Hwnd{dc.value - kWindowDCBase}];
    auto it = client.find({x, y});
    return it == client.end() ? unsetPixel : it->second;
}

Colorref FakeHost::setPixel(Hdc dc, int x, int y, Colorref colour) {
    note("SetPixel %s %d %d %s", hex(dc).c_str(), x, y, hex(colour).c_str());
    pixels[Hwnd{dc.value - kWindowDCBase}][{x, y}] = colour;
    return colour;
}

int FakeHost::drawText(Hdc dc, const char* text, const Rect& rect, uint32_t format) {
    note("DrawText %s \"%s\" %d %d %d %d %s", hex(dc).c_str(), text, rect.left, rect.top, rect.right, rect.bottom,
         format == DT_NOPREFIX_ ? "DT_NOPREFIX" : hex(format).c_str());
    // The platform returns the height of the text; here it is the same for every text.
    return 16;
}

int FakeHost::releaseDC(Hwnd w, Hdc dc) {
    note("ReleaseDC %s %s", hex(w).c_str(), hex(dc).c_str());
    return 1;
}

Hbitmap FakeHost::selectObject(Hdc dc, Hbitmap bitmap) {
    note("SelectObject %s %s", hex(dc).c_str(), hex(bitmap).c_str());
    return Hbitmap{0xB0};  // the context's stock bitmap
}

bool FakeHost::bitBlt(Hdc dest, int x, int y, int width, int height, Hdc source, int sourceX, int sourceY,
                      uint32_t rop) {
    note("BitBlt %s %d %d %d %d %s %d %d %s", hex(dest).c_str(), x, y, width, height, hex(source).c_str(),
         sourceX, sourceY, nameOf(rop, kRasterOps).c_str());
    return true;
}

bool FakeHost::deleteDC(Hdc dc) {
    note("DeleteDC %s", hex(dc).c_str());
    return true;
}

bool FakeHost::deleteObject(Hbitmap bitmap) {
    note("DeleteObject %s", hex(bitmap).c_str());
    return true;
}

// Nothing ticks by itself: no WM_TIMER is ever queued here, so a test must deliver one.
uintptr_t FakeHost::setTimer(Hwnd w, uintptr_t id, uint32_t periodMs) {
    note("SetTimer %s %u %u", hex(w).c_str(), static_cast<unsigned>(id), periodMs);
    return id;
}

bool FakeHost::killTimer(Hwnd w, uintptr_t id) {
    note("KillTimer %s %u", hex(w).c_str(), static_cast<unsigned>(id));
    return true;
}

bool FakeHost::setLayeredWindowAttributes(Hwnd w, Colorref key, uint8_t alpha, uint32_t flags) {
    note("SetLayeredWindowAttributes %s %s %u %s", hex(w).c_str(), hex(key).c_str(), alpha,
         flags == LWA_ALPHA_ ? "LWA_ALPHA" : hex(flags).c_str());
    return exists(w);
}

bool FakeHost::updateWindow(Hwnd w) {
    note("UpdateWindow %s", hex(w).c_str());
    return true;
}

// ---- Options dialog: a window's system menu is named by the window's own value.
Hmenu FakeHost::getSystemMenu(Hwnd w) { return exists(w) ? Hmenu{w.value} : Hmenu{}; }

bool FakeHost::appendMenu(Hmenu menu, uintptr_t command, const char* text) {
    // The menu handle carries the window's value, so the window is found again without a separate
    // table of menus.
    const Hwnd w{menu.value};
    if (!menu || !exists(w)) return false;
    systemMenuItems[w].emplace_back(command, text ? text : "");
    return true;
}

int FakeHost::getMessage(Msg& out) {
    // An empty queue gives the same result as WM_QUIT, so the program's loop ends where the real
    // call would wait for ever.
    if (queue.empty()) return 0;
    out = queue.front();
    queue.pop_front();
    return out.message == WM_QUIT_ ? 0 : 1;
}

bool FakeHost::translateMessage(const Msg&) { return false; }

intptr_t FakeHost::dispatchMessage(const Msg& m) { return callProcedure(m.hwnd, m.message, m.wParam, m.lParam); }

intptr_t FakeHost::callProcedure(Hwnd w, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    if (!exists(w) || !windows[w].binding.procedure) return 0;
    // A copy, so that a handler that changes the window during the call does not disturb the
    // procedure and context in use.
    const WindowBinding b = windows[w].binding;
    return b.procedure(b.context, w, msg, wParam, lParam);
}

void FakeHost::postQuitMessage(int exitCode) {
    note("PostQuitMessage %d", exitCode);
    // Joins the end of the queue, so messages posted earlier are still handled. The exit code
    // travels in wParam.
    queue.push_back({nullptr, WM_QUIT_, static_cast<uintptr_t>(exitCode), 0, 0, {}});
}

// ---- Dialogs ---------------------------------------------------------------

intptr_t FakeHost::dialogBoxParam(Hinstance, uintptr_t templateId, Hwnd owner, DialogProcedure procedure,
                                  void* context) {
    note("DialogBox %u %s", static_cast<unsigned>(templateId), hex(owner).c_str());
    // A modal dialog: a top-level pop-up owned by the caller, in front while open.
    const Hwnd dialog = addWindow("", "#32770");
    {
        // The reference is kept to this block, which ends before the controls are added to the
        // same map.
        FakeWindow& fw = windows[dialog];
        fw.parent = owner;
        fw.dialogId = static_cast<int>(templateId);
        fw.dialogProcedure = procedure;
        fw.dialogContext = context;
    }
    auto controls = dialogTemplates.find(templateId);
    // The default focus is the first control with a tab stop; in every
    // template of the program that is the first one, its default button.
    Hwnd firstControl;
    // A template the test has not described gives a dialog without controls, and the handle of the
    // first control stays null.
    if (controls != dialogTemplates.end())
        for (const DialogControl& c : controls->second) {
            const Hwnd control = addChild(dialog, c.id, c.className);
            windows[control].title = c.text;
            if (!firstControl) firstControl = control;
        }
    const Hwnd before = foreground;
    foreground = dialog;
    // By the platform's convention a non-zero answer asks for the default focus, and zero means
    // that the handler has set the focus itself.
    if (sendToDialog(dialog, WM_INITDIALOG_, firstControl.value, reinterpret_cast<intptr_t>(context)) != 0)
        windows[dialog].focus = firstControl;
    auto script = dialogScripts.find(templateId);
    // The script plays the user, for instance by calling click or select. It is skipped if the
    // initialisation has already ended the dialog.
    if (script != dialogScripts.end() && !windows[dialog].ended) script->second(dialog);
    // Nobody is left to close the dialog once the script is done, so one still open is cancelled
    // and the modal call can return.
    if (!windows[dialog].ended) endDialog(dialog, IDCANCEL_);
    zOrder.erase(std::remove(zOrder.begin(), zOrder.end(), dialog), zOrder.end());
    windows[dialog].destroyed = true;
    if (foreground == dialog) foreground = before;
    // Readable after the destruction because the map entry stays.
    return windows[dialog].result;
}

// Dialogs have a procedure of their own kind, kept apart from the binding that callProcedure uses
// for ordinary windows.
intptr_t FakeHost::sendToDialog(Hwnd dialog, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    if (!exists(dialog) || windows[dialog].dialogProcedure == nullptr) return 0;
    return windows[dialog].dialogProcedure(windows[dialog].dialogContext, dialog, msg, wParam, lParam);
}

intptr_t FakeHost::sendDlgItemMessage(Hwnd dialog, int id, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    // For most messages this is not a real pointer, so it may be read only where the message
    // carries a text.
    const char* text = reinterpret_cast<const char*>(lParam);
    // A text travels as a pointer; the log shows the text itself.
    if (msg == WM_SETTEXT_ || msg == LB_ADDSTRING_)
        note("SendDlgItemMessage %s %d %s %s", hex(dialog).c_str(), id, nameOf(msg, kMessages).c_str(), text);
    else
        note("SendDlgItemMessage %s %d %s", hex(dialog).c_str(), id, messageOf(msg, wParam, lParam).c_str());
    if (!exists(dialog)) return 0;
    // Recorded by id even when the dialog has no such control, so a test can check texts without
    // describing the template; the call below then still reports success.
    if (msg == WM_SETTEXT_) windows[dialog].itemTexts[id] = text;
    const Hwnd item = getDlgItem(dialog, id);
    if (!item) return msg == WM_SETTEXT_ ? 1 : 0;
    FakeWindow& c = windows[item];
    switch (msg) {
    case WM_SETTEXT_: c.title = text; return 1;
    case LB_ADDSTRING_: c.items.emplace_back(text); return static_cast<intptr_t>(c.items.size() - 1);
    case LB_GETCOUNT_: return static_cast<intptr_t>(c.items.size());
    case LB_GETCURSEL_: return c.selection < 0 ? LB_ERR_ : c.selection;
    case LB_SETCURSEL_: {
        // Passing through int turns a wParam of -1, which arrives as a huge unsigned number, back
        // into a negative index. That clears the selection and gives LB_ERR, as does an index
        // beyond the end.
        const auto index = static_cast<intptr_t>(static_cast<int>(wParam));
        const bool inRange = index >= 0 && index < static_cast<intptr_t>(c.items.size());
        c.selection = inRange ? static_cast<int>(index) : -1;
        return inRange ? index : LB_ERR_;
    }
    default: return 0;
    }
}

int FakeHost::getDlgItemText(Hwnd dialog, int id, char* buffer, int capacity) {
    const Hwnd item = getDlgItem(dialog, id);
    // As the platform does: the bytes that fit, cut wherever the buffer ends.
    return copyText(item ? windows[item].title : std::string(), buffer, capacity);
}

bool FakeHost::setDlgItemText(Hwnd dialog, int id, const char* text) {
    note("SetDlgItemText %s %d %s", hex(dialog).c_str(), id, text);
    const Hwnd item = getDlgItem(dialog, id);
    if (!item) return false;
    // Changes the control directly, without a message, so the texts recorded by sendDlgItemMessage
    // stay as they were.
    windows[item].title = text;
    return true;
}

bool FakeHost::checkDlgButton(Hwnd dialog, int id, uint32_t check) {
    note("CheckDlgButton %s %d %u", hex(dialog).c_str(), id, check);
    const Hwnd item = getDlgItem(dialog, id);
    if (!item) return false;
    // Sets this one control only; clearing the other radio buttons is done by click.
    windows[item].check = check;
    return true;
}

uint32_t FakeHost::isDlgButtonChecked(Hwnd dialog, int id) {
    const Hwnd item = getDlgItem(dialog, id);
    return item ? windows[item].check : BST_UNCHECKED_;
}

bool FakeHost::getOpenFileName(OpenFileName& r) {
    // The filter's pairs, each text shown, separated by '|'.
    std::string filter;
    // The filter is a run of NUL-terminated texts closed by an empty one, so each step passes a
    // text and its NUL: "Text" and "*.txt" become "Text|*.txt".
    for (const char* p = r.filter; p && *p; p += std::strlen(p) + 1) filter += std::string(filter.empty() ? "" : "|") + p;
    note("GetOpenFileName %s filter=%s index=%u file=%s capacity=%u dir=%s title=%s flags=%s ext=%s", hex(r.owner).c_str(),
         filter.c_str(), r.filterIndex, r.file ? r.file : "(none)", r.fileCapacity, r.initialDir ? r.initialDir : "(none)",
         r.title ? r.title : "(none)", hex(r.flags).c_str(), r.defaultExtension ? r.defaultExtension : "(none)");
    // The hook acts as the user and may fill in the record; without one the dialog counts as
    // cancelled.
    return onOpenFileName ? onOpenFileName(r) : false;
}

void FakeHost::click(Hwnd dialog, int id) {
    const Hwnd item = getDlgItem(dialog, id);
    if (!item) return;
    FakeWindow& c = windows[item];
    // The automatic kinds change before the dialog is told, so a handler that asks for the state
    // sees the new one.
    if (c.className == "AutoCheckBox") c.check = c.check == BST_CHECKED_ ? BST_UNCHECKED_ : BST_CHECKED_;
    if (c.className == "AutoRadioButton") {
        // All automatic radio buttons of a dialog are treated as one group.
        for (auto& [handle, other] : windows)
            if (other.parent == dialog && other.className == "AutoRadioButton") other.check = BST_UNCHECKED_;
        c.check = BST_CHECKED_;
    }
    // The notification goes in the high word and the control's id in the low one, as WM_COMMAND
    // packs them.
    sendToDialog(dialog, WM_COMMAND_, (BN_CLICKED_ << 16) | static_cast<uint32_t>(id), static_cast<intptr_t>(item.value));
}

// Replaces the text silently; the dialog gets no notification of the edit.
void FakeHost::typeInto(Hwnd dialog, int id, const std::string& text) {
    if (const Hwnd item = getDlgItem(dialog, id)) windows[item].title = text;
}

void FakeHost::select(Hwnd dialog, int id, int index) {
    const Hwnd item = getDlgItem(dialog, id);
    if (!item) return;
    // Set before the notification, so the handler reads the new choice. The index is not checked
    // against the list, so the test must pass one that exists.
    windows[item].selection = index;
    sendToDialog(dialog, WM_COMMAND_, (LBN_SELCHANGE_ << 16) | static_cast<uint32_t>(id), static_cast<intptr_t>(item.value));
}

bool FakeHost::endDialog(Hwnd dialog, intptr_t result) {
    note("EndDialog %s %lld", hex(dialog).c_str(), static_cast<long long>(result));
    if (!exists(dialog) || windows[dialog].dialogProcedure == nullptr) return false;
    // Only marks the dialog. It continues to exist and take messages until dialogBoxParam
    // finishes, and a further call before then replaces the result.
    windows[dialog].ended = true;
    windows[dialog].result = result;
    return true;
}

}  // namespace orbiton::testing
