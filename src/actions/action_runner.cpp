// The runner's dispatch: one case per action code, with the prompt it asks
// with, and the rules every prompt and every post go through. The work
// itself is in window_actions.cpp, system_actions.cpp and input_actions.cpp;
// a code's label, parameter kind and platforms are its row in
// action_codes.inc.
#include "actions/action_runner.h"

#include <cstring>

#include "actions/window_search.h"

namespace orbiton {

namespace {

// Room for the longest prefix and the longest parameter.
constexpr size_t kPromptCapacity = 256;

// Prompts that more than one code shows.
constexpr const char kStartProgramPrompt[] = "アプリケーション起動\n";
constexpr const char kMinimiseAllPrompt[] = "全てのウインドウをアイコン化";

}  // namespace

bool ActionRunner::askOkCancel(const char* text) {
    return host.messageBox(panel, text, kConfirmCaption, MB_OKCANCEL_ | MB_ICONQUESTION_) == IDOK_;
}

bool ActionRunner::confirmAction(const char* text) { return !settings.confirm || askOkCancel(text); }

bool ActionRunner::confirmWithParam(const char* prefix, const char* param) {
    // Every such prefix ends in a line feed, so the box shows the parameter,
    // whole, on its own line.
    char prompt[kPromptCapacity];
    const size_t a = std::strlen(prefix);
    const size_t b = strnlen(param, kMaxTextBytes);
    std::memcpy(prompt, prefix, a);
    std::memcpy(prompt + a, param, b);
    prompt[a + b] = '\0';
    return confirmAction(prompt);
}

void ActionRunner::postIfWindow(Hwnd w, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    // Posting to no window would post to our own queue instead.
    if (w != 0) host.postMessage(w, msg, wParam, lParam);
}

void ActionRunner::run(const ActionSlot& slot, const GestureEvent& event) {
    const char* const param = slot.param;
    switch (slot.code) {
    // Programs and named windows: the prompt shows the parameter.
    case 1: if (confirmWithParam(kStartProgramPrompt, param)) host.winExec(param, SW_SHOWNORMAL_); break;
    case 2: if (confirmWithParam(kStartProgramPrompt, param)) host.winExec(param, SW_MINIMIZE_); break;
    case 3: if (confirmWithParam(kStartProgramPrompt, param)) host.winExec(param, SW_SHOWMAXIMIZED_); break;
    case 4:
        if (confirmWithParam("アクティベート\n", param)) activateWindow(findWindowByTitle(host, panel, param));
        break;
    case 5:
        if (confirmWithParam("アイコン化\n", param)) showWindow(findWindowByTitle(host, panel, param), SW_MINIMIZE_);
        break;
    case 6:
        if (confirmWithParam("最大化\n", param)) showWindow(findWindowByTitle(host, panel, param), SW_SHOWMAXIMIZED_);
        break;
    case 7:
        if (confirmWithParam("閉じる\n", param)) closeWindow(findWindowByTitle(host, panel, param));
        break;
    case 60:
        if (confirmWithParam("アイコン->ウインドウ化ｰ>アイコン化\n", param))
            minimiseOrShow(findWindowByTitle(host, panel, param), SW_SHOWNORMAL_);
        break;
    case 61:
        if (confirmWithParam("アイコン->最大化ｰ>アイコン化\n", param))
            minimiseOrShow(findWindowByTitle(host, panel, param), SW_SHOWMAXIMIZED_);
        break;

    // The window in front, asked for after the box has closed.
    case 8: if (confirmAction("アクティブウインドウを閉じる")) closeWindow(host.getForegroundWindow()); break;
    case 9:
        if (confirmAction("アクティブウインドウをアイコン化")) showWindow(host.getForegroundWindow(), SW_MINIMIZE_);
        break;
    case 10:
        if (confirmAction("アクティブウインドウを最大化")) showWindow(host.getForegroundWindow(), SW_SHOWMAXIMIZED_);
        break;
    case 11: if (confirmAction(kMinimiseAllPrompt)) minimiseAll(false); break;
    case 15: if (confirmAction(kMinimiseAllPrompt)) minimiseAll(true); break;

    case 12: if (confirmAction("ＤＯＳ窓を起動")) openCommandPrompt(); break;
    case 14: if (confirmAction("コントロールパネルを起動")) openControlPanel(); break;
    case 18: if (confirmAction("コントロールパネルの指定項目を実行")) openControlPanelItem(param); break;
    case 19: if (confirmAction("ウインドウの切り替え")) switchWindow(); break;
    case 20: if (confirmAction("タスクマネージャーを起動")) openTaskList(event); break;
    case 25: armScreenSaver(); break;
    case 70: toggleTaskbar(); break;
    case 71: openStartPrograms(); break;
    case 999: destroyUnnamedEditorWindows(); break;
    // These end the session, so they ask whatever the confirmation setting.
    case 95: if (askOkCancel("ウインドウズを再起動します\nよろしいですか？")) exitWindows(EWX_REBOOT_); break;
    case 96: if (askOkCancel("ウインドウズを終了します\nよろしいですか？")) exitWindows(EWX_SHUTDOWN_); break;
    case 97: if (askOkCancel("ログオフします\nよろしいですか？")) exitWindows(EWX_LOGOFF_); break;

    // Menu commands beep instead of asking. The letters are the virtual keys
    // of the capitals.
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

    // The input method neither asks nor beeps.
    case 50: sendImeRequest(IME_SETOPEN_, 1); break;
    case 51: sendImeRequest(IME_SETOPEN_, 0); break;
    case 52: toggleIme(); break;

    case 80:
        if (confirmAction("ＣＤを演奏する"))
            sendCdCommands({"open cdaudio", "set cdaudio time format tmsf", "play cdaudio"});
        break;
    case 81: if (confirmAction("ＣＤを停止する")) sendCdCommands({"stop cdaudio", "close cdaudio"}); break;
    case 82: if (confirmAction("ＣＤ一曲先に飛ばす")) skipCdTrack(+1); break;
    case 83: if (confirmAction("ＣＤ一曲戻す")) skipCdTrack(-1); break;
    case 88: if (confirmAction("ＣＤのふたを閉める")) sendCdCommands({"set cdaudio door closed"}); break;
    case 89: if (confirmAction("ＣＤのイジェクト")) sendCdCommands({"set cdaudio door open"}); break;

    default: break;  // codes without work do nothing
    }
}

}  // namespace orbiton
