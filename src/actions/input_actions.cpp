// Actions that drive other software through its input: menu commands typed
// into the foreground program, its input method editor, and the audio CD.
#include <cstring>
#include <string_view>

#include "actions/action_runner.h"
#include "host/scoped.h"
#include "text/decimal.h"

namespace orbiton {

namespace {

constexpr int kKeyFlagsShift = 16;  // the high word of a key message's lParam
constexpr uint32_t kHighWordMask = 0xFFFF;

// The request block holds one IMESTRUCT; 32 bytes as the 32-bit system
// defines it, more where the 64-bit one is larger.
constexpr size_t kImeRequestMinBytes = 32;
constexpr size_t kImeRequestBytes =
    sizeof(ImeStruct) > kImeRequestMinBytes ? sizeof(ImeStruct) : kImeRequestMinBytes;
constexpr uint32_t kImeRequestFlags = GMEM_MOVEABLE_ | GMEM_DDESHARE_;

constexpr const char kCdPlaying[] = "playing";
constexpr const char kCdPlayFrom[] = "play cdaudio from 00:00:00:00";
constexpr size_t kTrackTensAt = 18;
constexpr size_t kTrackUnitsAt = 19;
static_assert(kCdPlayFrom[kTrackTensAt] == '0' && kCdPlayFrom[kTrackUnitsAt] == '0');
constexpr size_t kTrackDigits = 2;  // the position reply begins with the track in tmsf
constexpr int32_t kFirstTrack = 1;
constexpr int32_t kLastWritableTrack = 99;

// Only these two fields are set; the rest of the block stays as allocated.
void setImeFunction(void* request, uint32_t fnc) {
    std::memcpy(static_cast<char*>(request) + offsetof(ImeStruct, fnc), &fnc, sizeof fnc);
}

void setImeWParam(void* request, uintptr_t wParam) {
    std::memcpy(static_cast<char*>(request) + offsetof(ImeStruct, wParam), &wParam, sizeof wParam);
}

}  // namespace

void ActionRunner::postMenuKeys(uint8_t menuLetter, uint8_t itemLetter) {
    // Alt held, and the letter where the scan code goes.
    const intptr_t menuLParam =
        static_cast<intptr_t>(((menuLetter + KF_ALTDOWN_) & kHighWordMask) << kKeyFlagsShift);
    const intptr_t itemLParam = static_cast<intptr_t>(static_cast<uint32_t>(itemLetter) << kKeyFlagsShift);
    // The foreground window is asked for every post: it may change between them.
    postIfWindow(host.getForegroundWindow(), WM_SYSKEYDOWN_, menuLetter, menuLParam);
    postIfWindow(host.getForegroundWindow(), WM_SYSKEYUP_, menuLetter, menuLParam);
    postIfWindow(host.getForegroundWindow(), WM_KEYDOWN_, itemLetter, itemLParam);
}

void ActionRunner::menuCommand(uint8_t menuLetter, uint8_t itemLetter) {
    // A box would take the foreground from the program the keys are meant for.
    if (settings.confirm) host.messageBeep(MB_OK_);
    postMenuKeys(menuLetter, itemLetter);
}

void ActionRunner::sendImeRequest(uint32_t fnc, uintptr_t wParam) {
    if (!host.hasSendImeMessageEx()) return;
    ScopedGlobal block(host, kImeRequestFlags, kImeRequestBytes);
    void* request = block.lock();
    if (request == nullptr) return;
    setImeFunction(request, fnc);
    setImeWParam(request, wParam);
    block.unlock();
    host.sendImeMessageEx(host.getForegroundWindow(), block.get());
}

void ActionRunner::toggleIme() {
    if (!host.hasSendImeMessageEx()) return;
    ScopedGlobal block(host, kImeRequestFlags, kImeRequestBytes);
    void* request = block.lock();
    if (request == nullptr) return;
    setImeFunction(request, IME_GETOPEN_);
    const bool open = host.sendImeMessageEx(host.getForegroundWindow(), block.get()) != 0;
    setImeWParam(request, open ? 0 : 1);
    setImeFunction(request, IME_SETOPEN_);
    block.unlock();
    host.sendImeMessageEx(host.getForegroundWindow(), block.get());
}

ActionRunner::CdReply ActionRunner::sendCdCommand(const char* text) {
    CdReply reply;
    host.mciSendString(text, reply.text, kMciReplyCapacity, panel);
    reply.text[kMciReplyCapacity - 1] = '\0';
    return reply;
}

void ActionRunner::sendCdCommands(std::initializer_list<const char*> commands) {
    for (const char* command : commands) sendCdCommand(command);
}

void ActionRunner::skipCdTrack(int32_t step) {
    int32_t track = kFirstTrack;
    // Exactly "playing": a longer reply or any other mode starts from the first track.
    if (std::memcmp(sendCdCommand("status cdaudio mode").text, kCdPlaying, sizeof kCdPlaying) == 0) {
        const CdReply position = sendCdCommand("status cdaudio position");
        track = parseDecimal(std::string_view(position.text, strnlen(position.text, kTrackDigits))) + step;
    }
    // Two digits hold no track below 0 or above 99; such a track, like 0,
    // names none, rather than putting other characters into the command.
    if (track < 0 || track > kLastWritableTrack) track = 0;
    char command[sizeof kCdPlayFrom];
    std::memcpy(command, kCdPlayFrom, sizeof kCdPlayFrom);
    command[kTrackTensAt] = static_cast<char>('0' + track / 10);
    command[kTrackUnitsAt] = static_cast<char>('0' + track % 10);
    sendCdCommand("set cdaudio time format tmsf");
    sendCdCommand(command);
}

}  // namespace orbiton
