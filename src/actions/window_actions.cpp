// The runner's dispatch, the confirmation prompt and the actions that start
// programs or act on windows.
#include <cstring>

#include "actions/action_runner.h"

namespace orbiton {

namespace {

constexpr int kTitleCapacity = 80;
constexpr int kGlideSteps = 51;
constexpr int kGlideDivisor = 50;
constexpr int kGlideInset = 4;
constexpr const char* kFocusUtilityTitle = "X-Active";
constexpr size_t kPromptCapacity = 256;

}  // namespace

Hwnd findWindowByTitle(Host& host, Hwnd panel, const char* prefix) {
    const size_t length = std::strlen(prefix);
    return walkFromPanel(host, panel, [&](Hwnd w) {
        char title[kTitleCapacity] = {};
        host.getWindowText(w, title, kTitleCapacity);
        title[kTitleCapacity - 1] = '\0';
        return std::strncmp(prefix, title, length) == 0;
    });
}

void glideCursorToWindow(Host& host, Hwnd window) {
    Rect r;
    Point cursor;
    host.getWindowRect(window, r);
    host.getCursorPos(cursor);
    const int32_t stepX = (r.left - cursor.x + kGlideInset) / kGlideDivisor;
    const int32_t stepY = (r.top - cursor.y + kGlideInset) / kGlideDivisor;
    Point at = cursor;
    for (int i = 0; i < kGlideSteps; ++i) {
        at.x += stepX;
        at.y += stepY;
        host.setCursorPos(at.x, at.y);
    }
    host.setCursorPos(r.left + kGlideInset, r.top + kGlideInset);
}

bool ActionRunner::confirmAction(const char* text) {
    if (!settings.confirm) return true;
    return host.messageBox(panel, text, kConfirmCaption, MB_OKCANCEL_ | MB_ICONQUESTION_) == IDOK_;
}

bool ActionRunner::confirmWithParam(const char* prefix, const char* param) {
    // The prefix ends in a line feed, so the box shows the parameter on its own line.
    char prompt[kPromptCapacity];
    const size_t a = std::strlen(prefix);
    const size_t b = strnlen(param, kMaxTextBytes);
    std::memcpy(prompt, prefix, a);
    std::memcpy(prompt + a, param, b);
    prompt[a + b] = '\0';
    return confirmAction(prompt);
}

void ActionRunner::startProgram(const ActionSlot& slot, int show) {
    if (!confirmWithParam("アプリケーション起動\n", slot.param)) return;
    host.winExec(slot.param, show);
}

void ActionRunner::actOnNamedWindow(const ActionSlot& slot, const char* prompt) {
    if (!confirmWithParam(prompt, slot.param)) return;
    const Hwnd w = findWindowByTitle(host, panel, slot.param);
    if (w == 0) return;
    switch (slot.code) {
    case 4:
        // A visible window, minimised or not, is brought forward as it is.
        if (!host.isWindowVisible(w)) host.showWindow(w, SW_SHOWNORMAL_);
        host.setForegroundWindow(w);
        // With a focus-follows-mouse utility running, the cursor must follow.
        if (findWindowByTitle(host, panel, kFocusUtilityTitle) != 0) glideCursorToWindow(host, w);
        break;
    case 5: host.showWindow(w, SW_MINIMIZE_); break;
    case 6: host.showWindow(w, SW_SHOWMAXIMIZED_); break;
    case 7: host.postMessage(w, WM_CLOSE_, 0, 0); break;
    case 60: host.showWindow(w, host.isIconic(w) ? SW_SHOWNORMAL_ : SW_MINIMIZE_); break;
    case 61: host.showWindow(w, host.isIconic(w) ? SW_SHOWMAXIMIZED_ : SW_MINIMIZE_); break;
    default: break;
    }
}

void ActionRunner::actOnForegroundWindow(ActionCode code, const char* prompt) {
    if (!confirmAction(prompt)) return;
    // Queried after the box has closed: it acts on whatever is in front now.
    const Hwnd w = host.getForegroundWindow();
    // Posting to no window would post to our own queue instead.
    if (w == 0) return;
    switch (code) {
    case 8: host.postMessage(w, WM_CLOSE_, 0, 0); break;
    case 9: host.showWindow(w, SW_MINIMIZE_); break;
    case 10: host.showWindow(w, SW_SHOWMAXIMIZED_); break;
    default: break;
    }
}

void ActionRunner::minimiseAll(bool keepForeground) {
    if (!confirmAction("全てのウインドウをアイコン化")) return;
    walkFromPanel(host, panel, [&](Hwnd w) {
        const bool skip = (keepForeground && w == host.getForegroundWindow()) || host.getParent(w) != 0 ||
                          host.isIconic(w) || !host.isWindowVisible(w) || !host.isWindowEnabled(w);
        if (!skip) host.showWindow(w, SW_MINIMIZE_);
        return false;
    });
}

void ActionRunner::run(const ActionSlot& slot, const GestureEvent& event) {
    (void)event;
    switch (slot.code) {
    case 1: startProgram(slot, SW_SHOWNORMAL_); break;
    case 2: startProgram(slot, SW_MINIMIZE_); break;
    case 3: startProgram(slot, SW_SHOWMAXIMIZED_); break;
    case 4: actOnNamedWindow(slot, "アクティベート\n"); break;
    case 5: actOnNamedWindow(slot, "アイコン化\n"); break;
    case 6: actOnNamedWindow(slot, "最大化\n"); break;
    case 7: actOnNamedWindow(slot, "閉じる\n"); break;
    case 60: actOnNamedWindow(slot, "アイコン->ウインドウ化ｰ>アイコン化\n"); break;
    case 61: actOnNamedWindow(slot, "アイコン->最大化ｰ>アイコン化\n"); break;
    case 8: actOnForegroundWindow(slot.code, "アクティブウインドウを閉じる"); break;
    case 9: actOnForegroundWindow(slot.code, "アクティブウインドウをアイコン化"); break;
    case 10: actOnForegroundWindow(slot.code, "アクティブウインドウを最大化"); break;
    case 11: minimiseAll(false); break;
    case 15: minimiseAll(true); break;
    default: break;  // codes without work do nothing
    }
}

}  // namespace orbiton
