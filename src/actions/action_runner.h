// Carries out the action slot that a recognised circle selected.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "host/host.h"
#include "settings/config_model.h"
#include "text/program_texts.h"

namespace orbiton {

// The caption of every confirmation box in Japanese. Gesture acceptance
// drops circles while a window titled with the caption in force exists, so
// it is fixed for each language.
constexpr const char* kConfirmCaption = textOf(TextId::ConfirmCaption, Language::Japanese);
// The caption in force: kConfirmCaption, or its English twin.
const char* confirmCaption(Language language);

// Ticks from arming the screen saver to starting it.
constexpr int32_t kScreenSaverDelayTicks = 40;

// Bytes of the reply buffer that goes with an MCI command string.
constexpr uint32_t kMciReplyCapacity = 100;

struct ActionRunner {
    ActionRunner(Host& host, const AppSettings& settings, int32_t& screenSaverCountdown, const Hwnd& panel)
        : host(host), settings(settings), screenSaverCountdown(screenSaverCountdown), panel(panel) {}
    // The panel is referred to, not copied: a temporary would be gone.
    ActionRunner(Host&, const AppSettings&, int32_t&, const Hwnd&&) = delete;

    // One case per action code, each with its prompt; a code without work
    // does nothing.
    void run(const ActionSlot& slot, const GestureEvent& event);

    // True when the action may go ahead: at once with confirmation off,
    // otherwise only when the user presses OK in the box.
    bool confirmAction(const char* text);
    // The text in the language in force. Called, not inlined, from each of
    // the dispatch's thirty cases, which would otherwise each carry the
    // look-up and grow the program by a kilobyte.
    [[gnu::noinline]] bool confirmAction(TextId text);

    // Starts the screen saver's countdown afresh; see tickScreenSaver.
    void armScreenSaver();

    // Alt plus the menu letter, then the item letter, each posted to the
    // window in the foreground at that moment.
    void postMenuKeys(uint8_t menuLetter, uint8_t itemLetter);

    // One input method request for the foreground window, in a global block
    // that is freed again. Nothing when the system lacks the call.
    void sendImeRequest(uint32_t fnc, uintptr_t wParam);

    struct CdReply {
        char text[kMciReplyCapacity] = {};
    };
    // One command for the CD driver, with the panel as callback window; the
    // reply is always terminated.
    CdReply sendCdCommand(const char* text);

    Host& host;
    const AppSettings& settings;
    int32_t& screenSaverCountdown;
    // The panel window as start-up created it: owner of every box, start of
    // every window walk, callback window of the CD driver.
    const Hwnd& panel;

private:
    // The box of every prompt, whatever the confirmation setting: true on OK.
    bool askOkCancel(const char* text);
    [[gnu::noinline]] bool askOkCancel(TextId text);
    // confirmAction with the prefix and the slot's parameter as one text.
    [[gnu::noinline]] bool confirmWithParam(TextId prefix, const char* param);
    void postIfWindow(Hwnd w, uint32_t msg, uintptr_t wParam, intptr_t lParam);

    // Acting on one window: the named one or the one in front. With no
    // window nothing is done.
    void activateWindow(Hwnd w);
    void showWindow(Hwnd w, int command);
    void closeWindow(Hwnd w);
    void minimiseOrShow(Hwnd w, int showWhenIconic);
    void minimiseAll(bool keepForeground);

    void openCommandPrompt();
    void openControlPanel();
    void openControlPanelItem(const char* param);
    void switchWindow();
    void openTaskList(const GestureEvent& event);
    void toggleTaskbar();
    void openStartPrograms();
    void exitWindows(uint32_t flag);
    void destroyUnnamedEditorWindows();

    void menuCommand(uint8_t menuLetter, uint8_t itemLetter);
    void toggleIme();
    void sendCdCommands(std::initializer_list<const char*> commands);
    void skipCdTrack(int32_t step);
};

// The first step of every timer tick, paused or not: counts an armed screen
// saver down and starts it for the panel when the count runs out.
void tickScreenSaver(Windowing& windowing, int32_t& screenSaverCountdown, Hwnd panel);

}  // namespace orbiton
