/*
 * Runs single action codes on a fake host and compares the whole log of host calls with an
 * expected list, so an extra, a missing or a reordered call fails a test. The codes from 30 to 42
 * post menu keystrokes, 50 to 52 send input method requests through a global memory block, and
 * those from 80 to 89 send CD command strings. A test first sets the fake's state (foreground
 * window, confirm setting, replies, failures), then calls run, which returns the lines of that run
 * alone.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "actions/action_runner.h"
#include "support/fixtures.h"

namespace orbiton {
namespace {

using testing::hex;
using testing::Runner;
using Log = std::vector<std::string>;

// ---- Menu keystrokes -------------------------------------------------------

struct MenuCase {
    ActionCode code;
    const char* menu;
    const char* menuLParam;
    const char* item;
    const char* itemLParam;
};

// The lParam texts carry the letter's own character code in bits 16 to 23: 'N' is 0x4e, hence
// 0x4e0000. The menu letter also has bit 29 set, the flag that Alt is down: 0x20000000 + 0x460000
// = 0x20460000 for 'F'. The item letter is a plain key without that flag. Codes 36 and 37 are not
// in this table.
const MenuCase kMenuCases[] = {
    {30, "'F'", "0x20460000", "'N'", "0x4e0000"}, {31, "'F'", "0x20460000", "'O'", "0x4f0000"},
    {32, "'F'", "0x20460000", "'C'", "0x430000"}, {33, "'F'", "0x20460000", "'S'", "0x530000"},
    {34, "'F'", "0x20460000", "'A'", "0x410000"}, {35, "'F'", "0x20460000", "'P'", "0x500000"},
    {38, "'E'", "0x20450000", "'U'", "0x550000"}, {39, "'E'", "0x20450000", "'R'", "0x520000"},
    {40, "'E'", "0x20450000", "'T'", "0x540000"}, {41, "'E'", "0x20450000", "'C'", "0x430000"},
    {42, "'E'", "0x20450000", "'P'", "0x500000"},
};

// Builds the three lines for the case where one window stays in front throughout. Key down and key
// up of the menu letter share one lParam, and the item letter gets no key up.
Log menuKeys(const MenuCase& c, Hwnd w) {
    const std::string to = "PostMessage " + hex(w) + " ";
    return {to + "WM_SYSKEYDOWN " + c.menu + " " + c.menuLParam, to + "WM_SYSKEYUP " + c.menu + " " + c.menuLParam,
            to + "WM_KEYDOWN " + c.item + " " + c.itemLParam};
}

TEST(MenuKeys, EachCodePostsAltMenuLetterThenItemLetter) {
    for (const MenuCase& c : kMenuCases) {
        SCOPED_TRACE(c.code);
        Runner r;
        const Hwnd w = r.host.addWindow("Editor");
        r.host.foreground = w;
        EXPECT_EQ(r.run(c.code), menuKeys(c, w));
    }
}

TEST(MenuKeys, ConfirmationBeepsInsteadOfAsking) {
    for (const MenuCase& c : kMenuCases) {
        SCOPED_TRACE(c.code);
        Runner r;
        r.model.settings.confirm = true;
        const Hwnd w = r.host.addWindow("Editor");
        r.host.foreground = w;
        // The beep comes once, before the first post. No message box line is expected here, unlike
        // the CD codes, which ask when the same setting is on.
        Log expected = {"MessageBeep MB_OK"};
        const Log keys = menuKeys(c, w);
        expected.insert(expected.end(), keys.begin(), keys.end());
        EXPECT_EQ(r.run(c.code), expected);
    }
}

TEST(MenuKeys, EveryPostGoesToTheWindowInFrontAtThatMoment) {
    Runner r;
    const Hwnd a = r.host.addWindow("a");
    const Hwnd b = r.host.addWindow("b");
    const Hwnd c = r.host.addWindow("c");
    // One entry for each of the three expected posts: the window that comes to the front once that
    // post has been made.
    const Hwnd next[] = {b, c, 0};
    int posts = 0;
    r.host.foreground = a;
    // Moves the foreground from inside the post. A target looked up once and kept would send all
    // three lines to window a, and the comparison would fail.
    r.host.onPostMessage = [&](Hwnd, uint32_t) { r.host.foreground = next[posts++]; };
    const Log expected = {"PostMessage " + hex(a) + " WM_SYSKEYDOWN 'E' 0x20450000",
                          "PostMessage " + hex(b) + " WM_SYSKEYUP 'E' 0x20450000",
                          "PostMessage " + hex(c) + " WM_KEYDOWN 'C' 0x430000"};
    EXPECT_EQ(r.run(41), expected);
}

TEST(MenuKeys, NothingIsPostedWithoutAWindowInFront) {
    Runner r;
    // No window has been put in front, so even the first key down must be missing from the log.
    EXPECT_EQ(r.run(30), Log{});
}

// ---- Input method ------------------------------------------------------------

struct Ime : Runner {
    Hwnd front = 0;
    Ime() {
        front = host.addWindow("Editor");
        host.foreground = front;
    }
    // The block is one IMESTRUCT: 32 bytes on 32-bit, 56 on 64-bit.
    static std::string alloc() {
        // IMESTRUCT has eight members. At four bytes each they make 32; with eight-byte wParam and
        // lParam members it is 8 + 8 + 16 + 24 = 56, padding included.
        return std::string("GlobalAlloc GMEM_MOVEABLE|GMEM_DDESHARE ") + (sizeof(void*) == 4 ? "32" : "56");
    }
    std::string request(Hwnd w, const char* fnc, uintptr_t wParam) const {
        return "IME " + hex(w) + " fnc=" + fnc + " wParam=" + hex(wParam);
    }
    // Reads the handle of the latest allocation, so call it only after the run that allocates the
    // block.
    std::string freed() const { return "GlobalFree " + hex(host.lastAllocated); }
};

TEST(InputMethod, OpenAndCloseSendOneRequestInAFreedBlock) {
    struct Case { ActionCode code; uintptr_t wParam; bool openAfter; };
    for (const Case& c : {Case{50, 1, true}, Case{51, 0, false}}) {
        SCOPED_TRACE(c.code);
        Ime r;
        r.model.settings.confirm = true;  // neither asks nor beeps
        // Starts from the opposite state, so that the check of imeOpen below can pass only if the
        // request took effect.
        r.host.imeOpen = !c.openAfter;
        // The log is kept before the expected list is built, because freed() needs the handle that
        // this run allocates.
        const Log log = r.run(c.code);
        // The block's whole handle is the request; a cut one would name no block.
        ASSERT_GT(r.host.lastAllocated.value, 0xFFFFu);
        EXPECT_EQ(log, (Log{r.alloc(), r.request(r.front, "IME_SETOPEN", c.wParam), r.freed()}));
        EXPECT_EQ(r.host.imeOpen, c.openAfter);
        // The list has one entry per request, so a single 0 also shows that just one request was
        // sent.
        EXPECT_EQ(r.host.imeLocksAtCall, std::vector<int>{0});  // unlocked before it is sent
        EXPECT_TRUE(r.host.blocks.empty());
    }
}

TEST(InputMethod, ToggleOpensAClosedEditorAndClosesAnOpenOne) {
    uintptr_t asAllocated;
    // The get request is expected to carry wParam just as the block came from the allocator.
    // Filling by size gives the right value for either pointer width, 0xCDCDCDCD on 32-bit.
    std::memset(&asAllocated, 0xCD, sizeof asAllocated);  // the fake's fill of a new block
    for (bool wasOpen : {false, true}) {
        SCOPED_TRACE(wasOpen ? "was open" : "was closed");
        Ime r;
        r.host.imeOpen = wasOpen;
        // The second request goes to whatever is in front after the first.
        const Hwnd later = r.host.addWindow("Later");
        r.host.onImeMessage = [&](Hwnd) { r.host.foreground = later; };
        const Log log = r.run(52);
        // One block serves both requests: a single allocation and a single free enclose them. The
        // set request carries the opposite of the answer, so an open editor gets 0 and a closed
        // one gets 1.
        const Log expected = {r.alloc(), r.request(r.front, "IME_GETOPEN", asAllocated),
                              r.request(later, "IME_SETOPEN", wasOpen ? 0 : 1), r.freed()};
        EXPECT_EQ(log, expected);
        EXPECT_EQ(r.host.imeOpen, !wasOpen);
        EXPECT_EQ(r.host.imeLocksAtCall, (std::vector<int>{1, 0}));  // asked while locked, set after unlock
        EXPECT_TRUE(r.host.blocks.empty());
    }
}

TEST(InputMethod, NothingAtAllWithoutTheSystemCall) {
    for (ActionCode code : {50, 51, 52}) {
        SCOPED_TRACE(code);
        Ime r;
        // The empty log shows that the call is looked for before any memory is allocated.
        r.host.imeAvailable = false;
        EXPECT_EQ(r.run(code), Log{});
    }
}

TEST(InputMethod, NoBlockNoRequest) {
    for (ActionCode code : {50, 51, 52}) {
        SCOPED_TRACE(code);
        Ime r;
        r.host.globalAllocFails = true;
        EXPECT_EQ(r.run(code), Log{r.alloc()});  // nothing sent, nothing to free
    }
}

// ---- CD audio ------------------------------------------------------------------

struct Cd : Runner {
    std::string mci(const std::string& command) const { return "MCI " + hex(panel) + " " + command; }
};

struct CdCase {
    ActionCode code;
    const char* prompt;
    std::vector<std::string> commands;  // for the codes that do not read replies
};

// The prompts are compared as whole strings, so full-width letters and the file's encoding matter.
// Codes 82 and 83 have no commands here because theirs depend on the drive's replies;
// NextAndPreviousTrack covers them.
const CdCase kCdCases[] = {
    {80, "ＣＤを演奏する", {"open cdaudio", "set cdaudio time format tmsf", "play cdaudio"}},
    {81, "ＣＤを停止する", {"stop cdaudio", "close cdaudio"}},
    {82, "ＣＤ一曲先に飛ばす", {}},
    {83, "ＣＤ一曲戻す", {}},
    {88, "ＣＤのふたを閉める", {"set cdaudio door closed"}},
    {89, "ＣＤのイジェクト", {"set cdaudio door open"}},
};

TEST(CdAudio, PromptsByteForByteAndCancelSendsNothing) {
    for (const CdCase& c : kCdCases) {
        SCOPED_TRACE(c.code);
        Cd r;
        r.model.settings.confirm = true;
        // No answer is queued in boxAnswers, and the run must end at the box with no MCI line
        // after it.
        EXPECT_EQ(r.run(c.code), Log{r.box(c.prompt)});
    }
}

TEST(CdAudio, CommandsOfEachCode) {
    for (const CdCase& c : kCdCases) {
        if (c.commands.empty()) continue;
        SCOPED_TRACE(c.code);
        Cd r;
        Log expected;
        for (const std::string& command : c.commands) expected.push_back(r.mci(command));
        EXPECT_EQ(r.run(c.code), expected);

        // The same runner is used again with confirmation on. Since run returns only the new
        // lines, the expected list is the earlier one with the box put in front.
        r.model.settings.confirm = true;
        r.host.boxAnswers = {IDOK_};
        expected.insert(expected.begin(), r.box(c.prompt));
        EXPECT_EQ(r.run(c.code), expected);
    }
}

TEST(CdAudio, NextAndPreviousTrack) {
    struct Case {
        ActionCode code;
        const char* mode;
        const char* position;  // nullptr: not asked for
        const char* play;
    };
    // The track is read from the first two characters of the position, then moved by one:
    // "05:01:22:10" gives 5 and code 82 plays from 06. Results outside two digits become 00, as
    // with 99 + 1 = 100, 0 - 1 = -1 and -5 + 1 = -4. In a mode other than "playing" both codes
    // start at track 1 without asking for the position.
    const Case cases[] = {
        {82, "playing", "05:01:22:10", "play cdaudio from 06:00:00:00"},
        {82, "playing", "09:00:00:00", "play cdaudio from 10:00:00:00"},
        {83, "playing", "05:03:00:00", "play cdaudio from 04:00:00:00"},
        {83, "playing", "01:00:00:00", "play cdaudio from 00:00:00:00"},  // names no track
        {82, "playing", "12345", "play cdaudio from 13:00:00:00"},        // two characters are read
        {82, "playing", " 7:00", "play cdaudio from 08:00:00:00"},        // as atoi reads them
        {83, "playing", "+3", "play cdaudio from 02:00:00:00"},
        {82, "playing", "7", "play cdaudio from 08:00:00:00"},
        {82, "stopped", nullptr, "play cdaudio from 01:00:00:00"},
        {83, "stopped", nullptr, "play cdaudio from 01:00:00:00"},
        {82, "paused", nullptr, "play cdaudio from 01:00:00:00"},
        {83, "paused", nullptr, "play cdaudio from 01:00:00:00"},
        {82, "playing ", nullptr, "play cdaudio from 01:00:00:00"},   // exactly "playing" only
        {82, "playingx", nullptr, "play cdaudio from 01:00:00:00"},
        {82, "", nullptr, "play cdaudio from 01:00:00:00"},           // no drive: no reply
        // Tracks that two digits cannot hold name no track either.
        {82, "playing", "99:00:00:00", "play cdaudio from 00:00:00:00"},
        {83, "playing", "00:00:00:00", "play cdaudio from 00:00:00:00"},
        {82, "playing", "-5", "play cdaudio from 00:00:00:00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "code " << c.code << ", mode \"" << c.mode << "\", position \""
                                          << (c.position ? c.position : "") << "\"");
        Cd r;
        r.host.mciReplies["status cdaudio mode"] = c.mode;
        if (c.position) r.host.mciReplies["status cdaudio position"] = c.position;
        // The order is fixed: mode, position if it is asked for, time format, play. The format
        // must be set before play, whose "from" value is written as track, minute, second and
        // frame.
        Log expected = {r.mci("status cdaudio mode")};
        if (c.position) expected.push_back(r.mci("status cdaudio position"));
        expected.push_back(r.mci("set cdaudio time format tmsf"));
        expected.push_back(r.mci(c.play));
        EXPECT_EQ(r.run(c.code), expected);
    }
}

}  // namespace
}  // namespace orbiton
