#include "support/fake_host.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "actions/action_catalogue.h"

namespace orbiton::testing {

namespace {

std::string lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

std::string join(const std::string& base, const std::string& sub) {
    if (base.empty()) return sub;
    if (sub.empty()) return base;
    return base + "\\" + sub;
}

int copyText(const std::string& text, char* buffer, int capacity) {
    if (capacity <= 0 || buffer == nullptr) return 0;
    const int n = std::min<int>(static_cast<int>(text.size()), capacity - 1);
    std::memcpy(buffer, text.data(), static_cast<size_t>(n));
    buffer[n] = '\0';
    return n;
}

}  // namespace

std::string hex(uint64_t v) {
    char b[32];
    std::snprintf(b, sizeof b, "0x%llx", static_cast<unsigned long long>(v));
    return b;
}

FakeHost::FakeHost() {
    keys[""];
    keys["software"];
    desktop = nextWindow++;
    windows[desktop].handle = desktop;
    windows[desktop].className = "#32769";
    systemMetrics[SM_CXSCREEN_] = 640;
    systemMetrics[SM_CYSCREEN_] = 480;
    systemMetrics[SM_CYCAPTION_] = 18;
    for (ActionCode code = 0; code <= 999; ++code)
        if (const char* label = builtInActionLabel(code)) strings[actionLabelId(code)] = label;
}

void FakeHost::note(const char* format, ...) {
    char buffer[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    log.emplace_back(buffer);
}

std::vector<std::string> FakeHost::take() {
    std::vector<std::string> out;
    out.swap(log);
    return out;
}

// ---- Desktop ---------------------------------------------------------------

Hwnd FakeHost::addWindow(const std::string& title, const std::string& className, bool atBottom) {
    const Hwnd w = nextWindow++;
    FakeWindow& fw = windows[w];
    fw.handle = w;
    fw.title = title;
    fw.className = className;
    if (atBottom) zOrder.push_back(w);
    else zOrder.insert(zOrder.begin(), w);
    return w;
}

Hwnd FakeHost::addChild(Hwnd parent, int dialogId, const std::string& className) {
    const Hwnd w = nextWindow++;
    FakeWindow& fw = windows[w];
    fw.handle = w;
    fw.className = className;
    fw.parent = parent;
    fw.dialogId = dialogId;
    return w;
}

FakeWindow& FakeHost::window(Hwnd w) { return windows.at(w); }

bool FakeHost::exists(Hwnd w) const {
    auto it = windows.find(w);
    return it != windows.end() && !it->second.destroyed;
}

// ---- Registry --------------------------------------------------------------

void FakeHost::setRegistryRaw(const std::string& keyPath, const std::string& name, uint32_t type,
                              const std::string& bytes) {
    std::string path;
    for (size_t start = 0; start <= keyPath.size();) {
        size_t end = keyPath.find('\\', start);
        if (end == std::string::npos) end = keyPath.size();
        path = join(path, lower(keyPath.substr(start, end - start)));
        keys[path];
        start = end + 1;
    }
    keys[path].values[lower(name)] = {name, RegistryValue{type, bytes}};
}

void FakeHost::setRegistryText(const std::string& keyPath, const std::string& name, const std::string& text) {
    setRegistryRaw(keyPath, name, REG_SZ_, text + std::string(1, '\0'));
}

bool FakeHost::hasKey(const std::string& keyPath) const { return keys.count(lower(keyPath)) != 0; }

void FakeHost::deleteKey(const std::string& keyPath) {
    const std::string p = lower(keyPath);
    for (auto it = keys.begin(); it != keys.end();) {
        if (it->first == p || it->first.rfind(p + "\\", 0) == 0) it = keys.erase(it);
        else ++it;
    }
}

std::string FakeHost::registryText(const std::string& keyPath, const std::string& name) const {
    auto k = keys.find(lower(keyPath));
    if (k == keys.end()) return "<missing>";
    auto v = k->second.values.find(lower(name));
    if (v == k->second.values.end()) return "<missing>";
    const std::string& d = v->second.second.data;
    return d.substr(0, d.find('\0'));
}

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

std::string FakeHost::pathOf(Hkey key, const char* subKey) const {
    std::string base;
    if (key != HKEY_CURRENT_USER_) {
        auto it = handles.find(key);
        if (it == handles.end()) return std::string("\x01invalid");
        base = it->second;
    }
    return join(base, lower(subKey ? subKey : ""));
}

long FakeHost::regOpenKeyEx(Hkey key, const char* subKey, uint32_t, Hkey* result) {
    const std::string path = pathOf(key, subKey);
    if (keys.count(path) == 0) return ERROR_FILE_NOT_FOUND_;
    *result = nextKeyHandle++;
    handles[*result] = path;
    return ERROR_SUCCESS_;
}

long FakeHost::regCreateKeyEx(Hkey key, const char* subKey, const char*, uint32_t, uint32_t, Hkey* result) {
    const std::string path = pathOf(key, subKey);
    if (path.rfind('\x01', 0) == 0) return ERROR_FILE_NOT_FOUND_;
    if (keys.count(path) == 0) {
        keys[path];
        ++registryWrites;
    }
    *result = nextKeyHandle++;
    handles[*result] = path;
    return ERROR_SUCCESS_;
}

long FakeHost::regQueryValueEx(Hkey key, const char* name, uint32_t* type, uint8_t* data, uint32_t* size) {
    auto h = handles.find(key);
    if (h == handles.end()) return ERROR_FILE_NOT_FOUND_;
    auto k = keys.find(h->second);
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
    if (h == handles.end() || keys.count(h->second) == 0) return ERROR_FILE_NOT_FOUND_;
    keys[h->second].values[lower(name)] = {name, RegistryValue{type, std::string(reinterpret_cast<const char*>(data), size)}};
    ++registryWrites;
    return ERROR_SUCCESS_;
}

long FakeHost::regCloseKey(Hkey key) { return handles.erase(key) ? ERROR_SUCCESS_ : ERROR_FILE_NOT_FOUND_; }

// ---- Input -----------------------------------------------------------------

int16_t FakeHost::getKeyState(int virtualKey) {
    auto it = keyStates.find(virtualKey);
    return it == keyStates.end() ? 0 : it->second;
}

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
    auto it = std::find(zOrder.begin(), zOrder.end(), from);
    if (it == zOrder.end()) return 0;
    if (relation == GW_HWNDNEXT_) return (it + 1 == zOrder.end()) ? 0 : *(it + 1);
    if (relation == GW_HWNDPREV_) return it == zOrder.begin() ? 0 : *(it - 1);
    return 0;
}

int FakeHost::getWindowText(Hwnd w, char* buffer, int capacity) {
    if (!exists(w)) return copyText("", buffer, capacity);
    return copyText(windows[w].title, buffer, capacity);
}

int FakeHost::getClassName(Hwnd w, char* buffer, int capacity) {
    if (!exists(w)) return copyText("", buffer, capacity);
    return copyText(windows[w].className, buffer, capacity);
}

Hwnd FakeHost::getForegroundWindow() { return foreground; }

bool FakeHost::setForegroundWindow(Hwnd w) {
    note("SetForegroundWindow %s", hex(w).c_str());
    if (!exists(w)) return false;
    foreground = w;
    return true;
}

bool FakeHost::showWindow(Hwnd w, int command) {
    note("ShowWindow %s %d", hex(w).c_str(), command);
    if (!exists(w)) return false;
    FakeWindow& fw = windows[w];
    const bool wasVisible = fw.visible;
    switch (command) {
    case SW_HIDE_: fw.visible = false; break;
    case SW_SHOWNORMAL_: fw.visible = true; fw.iconic = false; fw.maximized = false; break;
    case SW_SHOWMAXIMIZED_: fw.visible = true; fw.iconic = false; fw.maximized = true; break;
    case SW_MINIMIZE_: fw.visible = true; fw.iconic = true; fw.maximized = false; break;
    default: fw.visible = true; break;
    }
    if (onShowWindow) onShowWindow(w, command);
    return wasVisible;
}

bool FakeHost::isWindowVisible(Hwnd w) { return exists(w) && windows[w].visible; }
bool FakeHost::isIconic(Hwnd w) { return exists(w) && windows[w].iconic; }
bool FakeHost::isWindowEnabled(Hwnd w) { return exists(w) && windows[w].enabled; }
Hwnd FakeHost::getParent(Hwnd w) { return exists(w) ? windows[w].parent : 0; }

bool FakeHost::getWindowRect(Hwnd w, Rect& out) {
    if (!exists(w)) return false;
    out = windows[w].rect;
    return true;
}

Hwnd FakeHost::getDlgItem(Hwnd w, int id) {
    for (const auto& [handle, fw] : windows)
        if (fw.parent == w && fw.dialogId == id && !fw.destroyed &&
            std::find(zOrder.begin(), zOrder.end(), handle) == zOrder.end())
            return handle;
    return 0;
}

Hwnd FakeHost::getDesktopWindow() { return desktop; }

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
    note("SetWindowPos %s %s %d %d %d %d %s", hex(w).c_str(), hex(insertAfter).c_str(), x, y, cx, cy,
         hex(flags).c_str());
    auto it = std::find(zOrder.begin(), zOrder.end(), w);
    if (it == zOrder.end()) return false;
    if (insertAfter == HWND_BOTTOM_) {
        zOrder.erase(it);
        zOrder.push_back(w);
    }
    return true;
}

bool FakeHost::postMessage(Hwnd w, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    note("PostMessage %s %s %s %s", hex(w).c_str(), hex(msg).c_str(), hex(wParam).c_str(),
         hex(static_cast<uint64_t>(lParam)).c_str());
    if (exists(w) && windows[w].procedure) queue.push_back({w, msg, wParam, lParam});
    const bool posted = exists(w);
    if (onPostMessage) onPostMessage(w, msg);
    return posted;
}

intptr_t FakeHost::sendMessage(Hwnd w, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    note("SendMessage %s %s %s %s", hex(w).c_str(), hex(msg).c_str(), hex(wParam).c_str(),
         hex(static_cast<uint64_t>(lParam)).c_str());
    if (exists(w) && windows[w].procedure)
        return windows[w].procedure(windows[w].context, w, msg, wParam, lParam);
    return 0;
}

intptr_t FakeHost::defWindowProc(Hwnd w, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    note("DefWindowProc %s %s %s %s", hex(w).c_str(), hex(msg).c_str(), hex(wParam).c_str(),
         hex(static_cast<uint64_t>(lParam)).c_str());
    return 0;
}

int FakeHost::messageBox(Hwnd owner, const char* text, const char* caption, uint32_t style) {
    note("MessageBox %s %s %s %s", hex(owner).c_str(), caption, hex(style).c_str(), text);
    // The box is a top-level pop-up owned by the panel, in front while open.
    const Hwnd box = addWindow(caption, "#32770");
    windows[box].parent = owner;
    const Hwnd before = foreground;
    foreground = box;
    auto during = std::move(whileBoxOpen);
    whileBoxOpen = nullptr;
    if (during) during();
    zOrder.erase(std::remove(zOrder.begin(), zOrder.end(), box), zOrder.end());
    windows[box].destroyed = true;
    if (foreground == box) foreground = before;
    int answer = IDCANCEL_;
    if (!boxAnswers.empty()) {
        answer = boxAnswers.front();
        boxAnswers.pop_front();
    }
    return answer;
}

bool FakeHost::messageBeep(uint32_t type) {
    note("MessageBeep %s", hex(type).c_str());
    return true;
}

bool FakeHost::exitWindowsEx(uint32_t flags, uint32_t reason) {
    note("ExitWindowsEx %s %s", hex(flags).c_str(), hex(reason).c_str());
    return true;
}

// ---- Programs, sound, strings ---------------------------------------------

uint32_t FakeHost::winExec(const char* commandLine, int show) {
    note("WinExec %d %s", show, commandLine);
    if (onWinExec) onWinExec(commandLine);
    return 33;
}

uint32_t FakeHost::mciSendString(const char* command, char* returnBuffer, uint32_t returnSize, Hwnd callback) {
    note("MCI %s %s", hex(callback).c_str(), command);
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
    note("GlobalAlloc %s %zu", hex(flags).c_str(), bytes);
    if (globalAllocFails) return 0;
    const Hglobal h = nextBlock++;
    lastAllocated = h;
    blocks[h] = Block{std::vector<uint8_t>(bytes, 0xCD), 0, flags};  // contents as allocated: undefined
    return h;
}

void* FakeHost::globalLock(Hglobal block) {
    auto it = blocks.find(block);
    if (it == blocks.end()) return nullptr;
    ++it->second.locks;
    return it->second.bytes.data();
}

bool FakeHost::globalUnlock(Hglobal block) {
    auto it = blocks.find(block);
    if (it == blocks.end() || it->second.locks == 0) return false;
    return --it->second.locks > 0;
}

Hglobal FakeHost::globalFree(Hglobal block) {
    note("GlobalFree %s", hex(block).c_str());
    return blocks.erase(block) ? 0 : block;
}

bool FakeHost::hasSendImeMessageEx() { return imeAvailable; }

intptr_t FakeHost::sendImeMessageEx(Hwnd w, intptr_t request) {
    // The request names the block; read the function code and its wParam the
    // way the system would, from the start of the block.
    auto it = blocks.find(static_cast<Hglobal>(request));
    if (it == blocks.end()) {
        note("IME %s bad-handle %s", hex(w).c_str(), hex(static_cast<uint64_t>(request)).c_str());
        return 0;
    }
    imeLocksAtCall.push_back(it->second.locks);
    uint32_t fnc = 0;
    uintptr_t wParam = 0;
    std::memcpy(&fnc, it->second.bytes.data(), sizeof fnc);
    std::memcpy(&wParam, it->second.bytes.data() + sizeof(uintptr_t), sizeof wParam);
    note("IME %s fnc=%u wParam=%s", hex(w).c_str(), fnc, hex(wParam).c_str());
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
    return 0x1000 + id;
}

Hcursor FakeHost::loadCursor(Hinstance, uintptr_t id) { return 0x3000 + id; }

Hgdiobj FakeHost::getStockObject(int index) { return 0x4000 + static_cast<Hgdiobj>(index); }

bool FakeHost::registerClass(const WindowClass& windowClass) {
    note("RegisterClass %s %s icon=%s", windowClass.className, hex(windowClass.style).c_str(),
         hex(windowClass.icon).c_str());
    classes[windowClass.className] = windowClass;
    return true;
}

Hwnd FakeHost::createWindowEx(uint32_t exStyle, const char* className, const char* title, uint32_t style,
                              int32_t x, int32_t y, int32_t width, int32_t height, Hwnd parent, Hinstance) {
    note("CreateWindowEx %s %s %s %s %d %d %d %d %s", hex(exStyle).c_str(), className, title,
         hex(style).c_str(), x, y, width, height, hex(parent).c_str());
    auto it = classes.find(className);
    if (it == classes.end()) return 0;
    const Hwnd w = addWindow(title, className);
    FakeWindow& fw = windows[w];
    fw.procedure = it->second.procedure;
    fw.context = it->second.context;
    fw.visible = (style & WS_VISIBLE_) != 0;
    fw.rect = {0, 0, width, height};
    return w;
}

Hbitmap FakeHost::loadBitmap(Hinstance, uintptr_t id) {
    note("LoadBitmap %u", static_cast<unsigned>(id));
    return 0x2000 + id;
}

Hdc FakeHost::beginPaint(Hwnd w, PaintInfo& out) {
    note("BeginPaint %s", hex(w).c_str());
    out.dc = 0xD0;
    out.update = paintUpdate;
    return out.dc;
}

bool FakeHost::endPaint(Hwnd w, const PaintInfo&) {
    note("EndPaint %s", hex(w).c_str());
    return true;
}

Hdc FakeHost::createCompatibleDC(Hdc dc) {
    note("CreateCompatibleDC %s", hex(dc).c_str());
    return 0xD1;
}

Hgdiobj FakeHost::selectObject(Hdc dc, Hgdiobj object) {
    note("SelectObject %s %s", hex(dc).c_str(), hex(object).c_str());
    return 0xB0;  // the context's stock bitmap
}

bool FakeHost::bitBlt(Hdc dest, int x, int y, int width, int height, Hdc source, int sourceX, int sourceY,
                      uint32_t rop) {
    note("BitBlt %s %d %d %d %d %s %d %d %s", hex(dest).c_str(), x, y, width, height, hex(source).c_str(),
         sourceX, sourceY, hex(rop).c_str());
    return true;
}

bool FakeHost::deleteDC(Hdc dc) {
    note("DeleteDC %s", hex(dc).c_str());
    return true;
}

bool FakeHost::deleteObject(Hgdiobj object) {
    note("DeleteObject %s", hex(object).c_str());
    return true;
}

uintptr_t FakeHost::setTimer(Hwnd w, uintptr_t id, uint32_t periodMs) {
    note("SetTimer %s %u %u", hex(w).c_str(), static_cast<unsigned>(id), periodMs);
    return id;
}

bool FakeHost::killTimer(Hwnd w, uintptr_t id) {
    note("KillTimer %s %u", hex(w).c_str(), static_cast<unsigned>(id));
    return true;
}

bool FakeHost::updateWindow(Hwnd w) {
    note("UpdateWindow %s", hex(w).c_str());
    return true;
}

int FakeHost::getMessage(Msg& out) {
    if (queue.empty()) return 0;
    out = queue.front();
    queue.pop_front();
    return out.message == WM_QUIT_ ? 0 : 1;
}

bool FakeHost::translateMessage(const Msg&) { return false; }

intptr_t FakeHost::dispatchMessage(const Msg& m) {
    if (!exists(m.hwnd) || !windows[m.hwnd].procedure) return 0;
    return windows[m.hwnd].procedure(windows[m.hwnd].context, m.hwnd, m.message, m.wParam, m.lParam);
}

void FakeHost::postQuitMessage(int exitCode) {
    note("PostQuitMessage %d", exitCode);
    queue.push_back({0, WM_QUIT_, static_cast<uintptr_t>(exitCode), 0});
}

}  // namespace orbiton::testing
