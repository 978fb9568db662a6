// The runner's dispatch: one case per action code, with the prompt it asks
// with (its texts in both languages are rows of text/program_texts.inc),
// and the rules every prompt and every post go through. The work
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

}  // namespace

const char* confirmCaption(Language language) { return textOf(TextId::ConfirmCaption, language); }

bool ActionRunner::askOkCancel(TextId text) { return askOkCancel(textOf(text, settings.language)); }

bool ActionRunner::askOkCancel(const char* text) {
    return host.messageBox(panel, text, confirmCaption(settings.language), MB_OKCANCEL_ | MB_ICONQUESTION_) == IDOK_;
}

bool ActionRunner::confirmAction(const char* text) { return !settings.confirm || askOkCancel(text); }

bool ActionRunner::confirmAction(TextId text) { return confirmAction(textOf(text, settings.language)); }

bool ActionRunner::confirmWithParam(TextId prefixText, const char* param) {
    const char* prefix = textOf(prefixText, settings.language);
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
    case 1: if (confirmWithParam(TextId::StartProgramPrompt, param)) host.winExec(param, SW_SHOWNORMAL_); break;
    case 2: if (confirmWithParam(TextId::StartProgramPrompt, param)) host.winExec(param, SW_MINIMIZE_); break;
    case 3: if (confirmWithParam(TextId::StartProgramPrompt, param)) host.winExec(param, SW_SHOWMAXIMIZED_); break;
    case 4:
        if (confirmWithParam(TextId::ActivatePrompt, param)) activateWindow(findWindowByTitle(host, panel, param));
        break;
    case 5:
        if (confirmWithParam(TextId::MinimisePrompt, param)) showWindow(findWindowByTitle(host, panel, param), SW_MINIMIZE_);
        break;
    case 6:
        if (confirmWithParam(TextId::MaximisePrompt, param)) showWindow(findWindowByTitle(host, panel, param), SW_SHOWMAXIMIZED_);
        break;
    case 7:
        if (confirmWithParam(TextId::ClosePrompt, param)) closeWindow(findWindowByTitle(host, panel, param));
        break;
    case 60:
        if (confirmWithParam(TextId::RestoreOrMinimisePrompt, param))
            minimiseOrShow(findWindowByTitle(host, panel, param), SW_SHOWNORMAL_);
        break;
    case 61:
        if (confirmWithParam(TextId::MaximiseOrMinimisePrompt, param))
            minimiseOrShow(findWindowByTitle(host, panel, param), SW_SHOWMAXIMIZED_);
        break;

    // The window in front, asked for after the box has closed.
    case 8: if (confirmAction(TextId::CloseActivePrompt)) closeWindow(host.getForegroundWindow()); break;
    case 9:
        if (confirmAction(TextId::MinimiseActivePrompt)) showWindow(host.getForegroundWindow(), SW_MINIMIZE_);
        break;
    case 10:
        if (confirmAction(TextId::MaximiseActivePrompt)) showWindow(host.getForegroundWindow(), SW_SHOWMAXIMIZED_);
        break;
    case 11: if (confirmAction(TextId::MinimiseAllPrompt)) minimiseAll(false); break;
    case 15: if (confirmAction(TextId::MinimiseAllPrompt)) minimiseAll(true); break;

    case 12: if (confirmAction(TextId::CommandPromptPrompt)) openCommandPrompt(); break;
    case 14: if (confirmAction(TextId::ControlPanelPrompt)) openControlPanel(); break;
    case 18: if (confirmAction(TextId::ControlPanelItemPrompt)) openControlPanelItem(param); break;
    case 19: if (confirmAction(TextId::SwitchWindowPrompt)) switchWindow(); break;
    case 20: if (confirmAction(TextId::TaskListPrompt)) openTaskList(event); break;
    case 25: armScreenSaver(); break;
    case 70: toggleTaskbar(); break;
    case 71: openStartPrograms(); break;
    case 999: destroyUnnamedEditorWindows(); break;
    // These end the session, so they ask whatever the confirmation setting.
    case 95: if (askOkCancel(TextId::RebootPrompt)) exitWindows(EWX_REBOOT_); break;
    case 96: if (askOkCancel(TextId::ShutdownPrompt)) exitWindows(EWX_SHUTDOWN_); break;
    case 97: if (askOkCancel(TextId::LogoffPrompt)) exitWindows(EWX_LOGOFF_); break;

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
        if (confirmAction(TextId::CdPlayPrompt))
            sendCdCommands({"open cdaudio", "set cdaudio time format tmsf", "play cdaudio"});
        break;
    case 81: if (confirmAction(TextId::CdStopPrompt)) sendCdCommands({"stop cdaudio", "close cdaudio"}); break;
    case 82: if (confirmAction(TextId::CdNextPrompt)) skipCdTrack(+1); break;
    case 83: if (confirmAction(TextId::CdPreviousPrompt)) skipCdTrack(-1); break;
    case 88: if (confirmAction(TextId::CdClosePrompt)) sendCdCommands({"set cdaudio door closed"}); break;
    case 89: if (confirmAction(TextId::CdEjectPrompt)) sendCdCommands({"set cdaudio door open"}); break;

    default: break;  // codes without work do nothing
    }
}

}  // namespace orbiton
