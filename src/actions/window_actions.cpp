// The runner's dispatch, the confirmation prompt and the actions that start
// programs or act on windows. System actions live in system_actions.cpp,
// keystroke, input method and CD actions in input_actions.cpp.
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

    case 12: openCommandPrompt(); break;
    case 14: openControlPanel(); break;
    case 18: openControlPanelItem(slot); break;
    case 19: switchWindow(); break;
    case 20: openTaskList(event); break;
    case 25: armScreenSaver(); break;
    case 70: toggleTaskbar(); break;
    case 71: openStartPrograms(); break;
    case 95: exitWindows("ウインドウズを再起動します\nよろしいですか？", EWX_REBOOT_); break;
    case 96: exitWindows("ウインドウズを終了します\nよろしいですか？", EWX_SHUTDOWN_); break;
    case 97: exitWindows("ログオフします\nよろしいですか？", EWX_LOGOFF_); break;
    case 999: destroyUnnamedEditorWindows(); break;

    // Menu commands: the letters are the virtual keys of the capitals.
    case 30: menuCommand('F', 'N'); break;  // File, New
    case 31: menuCommand('F', 'O'); break;  // File, Open
    case 32: menuCommand('F', 'C'); break;  // File, Close
    case 33: menuCommand('F', 'S'); break;  // File, Save
    case 34: menuCommand('F', 'A'); break;  // File, Save As
    case 35: menuCommand('F', 'P'); break;  // File, Print
    case 38: menuCommand('E', 'U'); break;  // Edit, Undo
    case 39: menuCommand('E', 'R'); break;  // Edit, Redo
    case 40: menuCommand('E', 'T'); break;  // Edit, Cut
    case 41: menuCommand('E', 'C'); break;  // Edit, Copy
    case 42: menuCommand('E', 'P'); break;  // Edit, Paste

    case 50: sendImeRequest(IME_SETOPEN_, 1); break;
    case 51: sendImeRequest(IME_SETOPEN_, 0); break;
    case 52: toggleIme(); break;

    case 80: cdCommands("ＣＤを演奏する", {"open cdaudio", "set cdaudio time format tmsf", "play cdaudio"}); break;
    case 81: cdCommands("ＣＤを停止する", {"stop cdaudio", "close cdaudio"}); break;
    case 82: skipCdTrack("ＣＤ一曲先に飛ばす", +1); break;
    case 83: skipCdTrack("ＣＤ一曲戻す", -1); break;
    case 88: cdCommands("ＣＤのふたを閉める", {"set cdaudio door closed"}); break;
    case 89: cdCommands("ＣＤのイジェクト", {"set cdaudio door open"}); break;

    default: break;  // codes without work do nothing
    }
}

}  // namespace orbiton
