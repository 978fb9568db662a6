/*
 * Pins down how registry texts become the fields of a ConfigModel, and what SettingsStore writes
 * back. A test seeds the registry of a FakeHost, calls load() and compares the model. The fake
 * host also counts registry writes and open key handles, so a test can prove that a load wrote
 * nothing or left no handle behind. Seeding has to come before load(), since the model changes
 * only when it is loaded. The value "iniset" decides whether a load first writes the presets, so
 * tests that need untouched gestures set it to "1". The first tests need no registry: they check
 * the model's defaults and the helpers for names, ticks and slot texts.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "settings/config_model.h"
#include "settings/settings_store.h"
#include "support/fake_host.h"

namespace orbiton {
namespace {

using testing::FakeHost;

// The general values sit in a subkey with the same name as the product key, beside the gesture
// subkeys such as D0R. The doubled name is therefore intended.
const std::string kGeneral = "Software\\ORBITON\\ORBITON";

// The order of the members matters: they are built in the order of declaration, and store's
// initialiser uses host and model, so both must come first.
struct Store {
    FakeHost host;
    ConfigModel model;
    SettingsStore store{host, model};
    Store() {
        // An installation that has run before: no presets are written on load.
        host.setRegistryText(kGeneral, "iniset", "1");
    }
};

// A gesture whose registry values are all missing.
void expectDefaultGesture(const GestureConfig& g) {
    // These are also the values a gesture must return to when its subkey disappears, so this
    // helper serves both the untouched model and the reload tests.
    EXPECT_FALSE(g.split);
    EXPECT_EQ(g.turnLevel, 1);
    for (int zone = 0; zone < kZoneCount; ++zone) {
        SCOPED_TRACE("zone " + std::to_string(zone));
        EXPECT_EQ(g.slots[zone].code, 0);
        EXPECT_STREQ(g.slots[zone].param, "");
    }
}

// A kind is button * 2 + rotation, which makes it an index into the gestures array: button 1 with
// rotation 1 is 3, "D1L". Rotation 0 gives the R names.
TEST(ConfigModel, KindNamesAndIndex) {
    const char* names[] = {"D0R", "D0L", "D1R", "D1L", "D2R", "D2L"};
    for (int button = 0; button < 3; ++button)
        for (int rotation = 0; rotation < 2; ++rotation)
            EXPECT_STREQ(gestureKindName(gestureKindOf(button, rotation)), names[button * 2 + rotation])
                << "button " << button << ", rotation " << rotation;
    // Kinds run from 0 to 5. One step outside at either end gives an empty text, not a null
    // pointer, so the result can be used as a string without a check.
    EXPECT_STREQ(gestureKindName(6), "");
    EXPECT_STREQ(gestureKindName(-1), "");
}

// The model is not loaded here, so these are the values set by construction alone. They agree with
// what a load gives for missing values: 20 ticks of 50 ms are the default timeout of 1000 ms.
TEST(ConfigModel, DefaultsRecogniseButRunNothing) {
    ConfigModel m;
    EXPECT_EQ(m.settings.tickMs, 50);
    EXPECT_EQ(m.settings.minRadius, 30);
    EXPECT_EQ(m.settings.timeoutTicks, 20);
    EXPECT_EQ(m.settings.stopMode, 1);
    EXPECT_FALSE(m.settings.beep);
    EXPECT_FALSE(m.settings.confirm);
    EXPECT_STREQ(m.settings.waveFile, "");
    for (GestureKind kind = 0; kind < kGestureKindCount; ++kind) {
        SCOPED_TRACE(gestureKindName(kind));
        expectDefaultGesture(m.gestures[kind]);
    }
}

// The quotient is cut, not rounded: 1010 / 50 gives 20. A result below four ticks is replaced by
// six, so 199 / 50 = 3 becomes 6 while 200 / 50 = 4 stays. A slightly shorter timeout can thus
// give more ticks. Zero and negative timeouts take the same path, and the largest int32_t must
// pass through unchanged.
TEST(ConfigModel, TimeoutTicksDerivation) {
    struct Case { int32_t timeoutMs, tickMs, ticks; };
    const Case cases[] = {
        {1000, 50, 20}, {199, 50, 6}, {200, 50, 4}, {150, 50, 6}, {0, 50, 6}, {-500, 50, 6},
        {1500, 50, 30}, {2000, 50, 40}, {1000, 100, 10}, {1010, 50, 20}, {2147483647, 1, 2147483647},
    };
    for (const Case& c : cases)
        EXPECT_EQ(timeoutTicksFor(c.timeoutMs, c.tickMs), c.ticks) << c.timeoutMs << " / " << c.tickMs;
}

// Just the first comma separates, so "4,a,b" keeps "a,b" as its parameter. Without a comma the
// whole text is the code. Nothing is trimmed or checked at this stage: " 7" keeps its space and
// "abc" is still returned as a code.
TEST(SplitSlotText, CutsAtTheFirstComma) {
    struct Case { const char* text; const char* code; const char* param; };
    const Case cases[] = {
        {"1,notepad.exe", "1", "notepad.exe"}, {"20", "20", ""}, {",abc", "", "abc"},
        {"4,a,b", "4", "a,b"}, {" 7", " 7", ""}, {"abc", "abc", ""}, {"", "", ""}, {"5,", "5", ""},
    };
    for (const Case& c : cases) {
        const SlotTextParts parts = splitSlotText(c.text);
        EXPECT_EQ(parts.code, c.code) << c.text;
        EXPECT_EQ(parts.param, c.param) << c.text;
    }
}

TEST(SettingsStore, FreshInstallationWritesExactlyThePresets) {
    // Store is not used here because it sets "iniset"; a bare host is what makes this load a first
    // run.
    FakeHost host;
    ConfigModel model;
    SettingsStore store(host, model);
    store.load();

    // The dump is ordered by lower-case key path and then by name, so D0L precedes D0R although
    // D0R is kind 0. Six gestures with six values each, plus "iniset", make 37 entries. Comparing
    // the whole list also catches a value too many: neither "orbiorbi" nor a general setting other
    // than "iniset" may be written.
    const std::vector<std::string> expected = {
        "software\\orbiton\\d0l\\D0=20", "software\\orbiton\\d0l\\D1=0", "software\\orbiton\\d0l\\D2=0",
        "software\\orbiton\\d0l\\D3=0", "software\\orbiton\\d0l\\D4=0", "software\\orbiton\\d0l\\D4Flag=False",
        "software\\orbiton\\d0r\\D0=1,notepad.exe", "software\\orbiton\\d0r\\D1=0",
        "software\\orbiton\\d0r\\D2=0", "software\\orbiton\\d0r\\D3=0", "software\\orbiton\\d0r\\D4=0",
        "software\\orbiton\\d0r\\D4Flag=False", "software\\orbiton\\d1l\\D0=31",
        "software\\orbiton\\d1l\\D1=0", "software\\orbiton\\d1l\\D2=0", "software\\orbiton\\d1l\\D3=0",
        "software\\orbiton\\d1l\\D4=0", "software\\orbiton\\d1l\\D4Flag=False",
        "software\\orbiton\\d1r\\D0=0", "software\\orbiton\\d1r\\D1=80", "software\\orbiton\\d1r\\D2=81",
        "software\\orbiton\\d1r\\D3=82", "software\\orbiton\\d1r\\D4=83",
        "software\\orbiton\\d1r\\D4Flag=True", "software\\orbiton\\d2l\\D0=11",
        "software\\orbiton\\d2l\\D1=0", "software\\orbiton\\d2l\\D2=0", "software\\orbiton\\d2l\\D3=0",
        "software\\orbiton\\d2l\\D4=0", "software\\orbiton\\d2l\\D4Flag=False",
        "software\\orbiton\\d2r\\D0=4,プログラム マネージャ", "software\\orbiton\\d2r\\D1=0",
        "software\\orbiton\\d2r\\D2=0", "software\\orbiton\\d2r\\D3=0", "software\\orbiton\\d2r\\D4=0",
        "software\\orbiton\\d2r\\D4Flag=False", "software\\orbiton\\orbiton\\iniset=1",
    };
    EXPECT_EQ(host.registryDump("Software\\ORBITON"), expected);

    // Stored as REG_SZ with exactly one NUL: the Japanese preset is 23 bytes and its NUL.
    uint8_t data[64];
    // The size goes in as the room in the buffer and comes back as the bytes stored. The count is
    // 2 for "4,", 10 for five double-byte characters, 1 for the space and 10 for five more: 23,
    // and 24 with the NUL. It holds only if the literals are compiled in a double-byte character
    // set; UTF-8 would need 33 bytes before the NUL.
    uint32_t size = sizeof data, type = 0;
    Hkey key = 0;
    ASSERT_EQ(host.regOpenKeyEx(HKEY_CURRENT_USER_, "Software\\ORBITON\\D2R", KEY_ALL_ACCESS_, &key), 0);
    ASSERT_EQ(host.regQueryValueEx(key, "D0", &type, data, &size), 0);
    // Closed before the handle count at the end of the test, which would otherwise see this handle
    // beside the store's own.
    host.regCloseKey(key);
    EXPECT_EQ(type, REG_SZ_);
    EXPECT_EQ(size, 24u);
    EXPECT_EQ(data[23], 0);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(data), 23), "4,プログラム マネージャ");

    // None of these general values was written, so each one comes from the default for a missing
    // value.
    const AppSettings& s = model.settings;
    EXPECT_EQ(s.tickMs, 50);
    EXPECT_EQ(s.minRadius, 30);
    EXPECT_EQ(s.timeoutTicks, 20);
    EXPECT_EQ(s.stopMode, 1);
    EXPECT_FALSE(s.beep);
    EXPECT_FALSE(s.confirm);
    EXPECT_STREQ(s.waveFile, "");
    for (int kind = 0; kind < kGestureKindCount; ++kind) {
        SCOPED_TRACE(gestureKindName(kind));
        EXPECT_EQ(model.gestures[kind].turnLevel, 1);
        // Kind 2 is D1R, the one preset with "D4Flag" set to True and a different code in each of
        // its zones 1 to 4.
        EXPECT_EQ(model.gestures[kind].split, kind == 2);
    }
    EXPECT_EQ(model.gestures[0].slots[0].code, 1);
    EXPECT_STREQ(model.gestures[0].slots[0].param, "notepad.exe");
    EXPECT_EQ(model.gestures[2].slots[3].code, 82);
    EXPECT_EQ(model.gestures[4].slots[0].code, 4);
    EXPECT_STREQ(model.gestures[4].slots[0].param, "プログラム マネージャ");
    EXPECT_EQ(host.openKeyHandles(), 1);  // only the held product key
}

// The host outlives the first store and plays the registry that remains between two runs. The
// inner block ends the first store and its model, so the second can learn the changed slot only
// from the registry.
TEST(SettingsStore, SecondStartWritesNothingAndKeepsChanges) {
    FakeHost host;
    {
        ConfigModel model;
        SettingsStore first(host, model);
        first.load();
        first.writeValue("D0R", "D0", "2,calc.exe");
    }
    // The presets of the first start were counted too; from here on the counter covers the second
    // load alone.
    host.registryWrites = 0;
    ConfigModel model;
    SettingsStore second(host, model);
    second.load();
    EXPECT_EQ(host.registryWrites, 0);
    EXPECT_EQ(model.gestures[0].slots[0].code, 2);
    EXPECT_STREQ(model.gestures[0].slots[0].param, "calc.exe");
}

// "x" reads as the number 0, so both texts count as not yet set up. The presets then replace D0 of
// D0L, "5,x" becoming code 20. "MinRadius" and "orbiorbi" belong to no preset, so the user's 44
// and 3 survive and are loaded.
TEST(SettingsStore, ZeroOrGarbledInisetRewritesPresetsButKeepsTheRest) {
    for (const char* iniset : {"0", "x"}) {
        SCOPED_TRACE(std::string("iniset ") + iniset);
        FakeHost host;
        host.setRegistryText(kGeneral, "iniset", iniset);
        host.setRegistryText(kGeneral, "MinRadius", "44");
        host.setRegistryText("Software\\ORBITON\\D0L", "orbiorbi", "3");
        host.setRegistryText("Software\\ORBITON\\D0L", "D0", "5,x");
        ConfigModel model;
        SettingsStore store(host, model);
        store.load();
        EXPECT_EQ(host.registryText(kGeneral, "iniset"), "1");
        EXPECT_EQ(model.gestures[1].slots[0].code, 20);
        EXPECT_EQ(model.gestures[1].turnLevel, 3);
        EXPECT_EQ(model.settings.minRadius, 44);
    }
}

// An empty text counts as missing and takes the default, while a text that is no number reads as
// 0: an empty "timeout" gives 1000 / 50 = 20 ticks, but "abc" gives 0 ms and so the six-tick
// minimum. Radius and stop mode are kept as read, even when negative or unknown. A timer of zero
// or less becomes 50, which keeps it usable as a divisor.
TEST(SettingsStore, GeneralValuesAsRead) {
    struct Case {
        const char* name;
        const char* text;
        // A pointer to member lets one table check different fields; each row names the field that
        // its registry value ends up in.
        int32_t AppSettings::*field;
        int32_t expected;
    };
    const Case cases[] = {
        {"MinRadius", "0", &AppSettings::minRadius, 0},
        {"MinRadius", "-5", &AppSettings::minRadius, -5},
        {"MinRadius", "", &AppSettings::minRadius, 30},
        {"stopmode", "7", &AppSettings::stopMode, 7},
        {"stopmode", "abc", &AppSettings::stopMode, 0},
        {"timer", "1000", &AppSettings::tickMs, 1000},
        {"timer", "0", &AppSettings::tickMs, 50},
        {"timer", "-3", &AppSettings::tickMs, 50},
        {"timeout", "1500", &AppSettings::timeoutTicks, 30},
        {"timeout", "199", &AppSettings::timeoutTicks, 6},
        {"timeout", "", &AppSettings::timeoutTicks, 20},
        {"timeout", "abc", &AppSettings::timeoutTicks, 6},
    };
    for (const Case& c : cases) {
        // A new Store for each row, so that a value seeded for one row cannot affect the next.
        Store s;
        s.host.setRegistryText(kGeneral, c.name, c.text);
        s.store.load();
        EXPECT_EQ(s.model.settings.*c.field, c.expected) << c.name << "=" << c.text;
    }
}

// The same 1000 ms is 10 ticks of 100 ms but 20 ticks of 50 ms, so the timer has to be settled
// before the timeout is converted.
TEST(SettingsStore, TimeoutFollowsTheTimer) {
    Store s;
    s.host.setRegistryText(kGeneral, "timer", "100");
    s.host.setRegistryText(kGeneral, "timeout", "1000");
    s.store.load();
    EXPECT_EQ(s.model.settings.timeoutTicks, 10);
    // A zero timer falls back to the default tick before the division.
    s.host.setRegistryText(kGeneral, "timer", "0");
    s.store.load();
    EXPECT_EQ(s.model.settings.tickMs, 50);
    EXPECT_EQ(s.model.settings.timeoutTicks, 20);
}

// The comparison is exact in case and length: "True " with a trailing space is off. One text is
// stored both as a general switch and as the split flag of D1L, kind 3, to show that the two
// follow the same rule.
TEST(SettingsStore, SwitchesAreTrueOnlyForExactTrue) {
    struct Case { const char* text; bool value; };
    const Case cases[] = {{"True", true}, {"true", false}, {"True ", false}, {"TRUE", false},
                          {"False", false}, {"", false}, {"1", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.text + "\"");
        Store s;
        s.host.setRegistryText(kGeneral, "beep", c.text);
        s.host.setRegistryText("Software\\ORBITON\\D1L", "D4Flag", c.text);
        s.store.load();
        EXPECT_EQ(s.model.settings.beep, c.value);
        EXPECT_EQ(s.model.gestures[3].split, c.value);
        EXPECT_FALSE(s.model.settings.confirm);  // a missing "kakunin" whatever "beep" holds
    }
}

TEST(SettingsStore, LanguageIsEnglishOnlyForExactEn) {
    struct Case { const char* text; Language language; };
    const Case cases[] = {{"en", Language::English}, {"ja", Language::Japanese}, {"EN", Language::Japanese},
                          {"en ", Language::Japanese}, {"english", Language::Japanese}, {"", Language::Japanese}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.text + "\"");
        Store s;
        s.host.setRegistryText(kGeneral, "Language", c.text);
        s.store.load();
        EXPECT_EQ(s.model.settings.language, c.language);
    }
    // The language is set to English beforehand because a load that merely skipped a missing value
    // would leave it so; Japanese has to be assigned.
    Store missing;
    missing.model.settings.language = Language::English;
    missing.store.load();
    EXPECT_EQ(missing.model.settings.language, Language::Japanese);
}

// An empty code reads as 0 but its parameter is kept, as in ",abc". The D2 text is 2 + 142 + 2 +
// 53 = 199 bytes, 200 with its NUL. Cutting its parameter at 143 bytes would keep half of the
// double-byte character, so 142 remain. The D3 text needs 201 bytes and is replaced as a whole by
// the default, not shortened.
TEST(SettingsStore, SlotTextsAndOversizedValues) {
    Store s;
    const std::string g = "Software\\ORBITON\\D2L";
    s.host.setRegistryText(g, "D0", ",abc");
    s.host.setRegistryText(g, "D1", "8,ignored text");
    // A 199-byte text fits the 200-byte reader; its parameter is cut to 143
    // bytes without splitting the double-byte character that straddles the limit.
    const std::string longParam = std::string(142, 'p') + "漢" + std::string(53, 'q');
    s.host.setRegistryText(g, "D2", "1," + longParam);
    s.host.setRegistryText(g, "D3", "1," + std::string(198, 'x'));  // 200 bytes: does not fit
    s.host.setRegistryText(g, "orbiorbi", "4");
    s.host.setRegistryText(kGeneral, "wave", std::string(143, 'w'));
    s.store.load();
    const GestureConfig& c = s.model.gestures[5];
    EXPECT_EQ(c.slots[0].code, 0);
    EXPECT_STREQ(c.slots[0].param, "abc");
    EXPECT_EQ(c.slots[1].code, 8);
    EXPECT_STREQ(c.slots[1].param, "ignored text");
    EXPECT_EQ(c.slots[2].code, 1);
    EXPECT_EQ(std::string(c.slots[2].param), std::string(142, 'p'));
    EXPECT_EQ(c.slots[3].code, 0);  // the default "0"
    EXPECT_STREQ(c.slots[3].param, "");
    EXPECT_EQ(c.turnLevel, 4);
    EXPECT_EQ(std::strlen(s.model.settings.waveFile), 143u);

    // The wave buffer has 144 bytes including the NUL, so 143 characters are the longest path that
    // fits. One more gives an empty path, and the 143 characters of the load before must not
    // remain.
    s.host.setRegistryText(kGeneral, "wave", std::string(144, 'w'));
    s.store.load();
    EXPECT_STREQ(s.model.settings.waveFile, "");
}

TEST(SettingsStore, ValuesOfAnyTypeAreReadAsText) {
    Store s;
    // Binary data without a NUL ends at the end of the data; a NUL ends it earlier.
    s.host.setRegistryRaw(kGeneral, "MinRadius", 3, "45");
    // The length 7 has to be given: built from the literal alone, the string would end at the
    // embedded NUL and the bytes after it would never be stored.
    s.host.setRegistryRaw("Software\\ORBITON\\D0R", "D0", 3, std::string("1,ab\0cd", 7));
    // Binary data filling the whole buffer leaves no room for a terminator: it does not fit.
    s.host.setRegistryRaw(kGeneral, "wave", 3, std::string(144, 'w'));
    s.store.load();
    EXPECT_EQ(s.model.settings.minRadius, 45);
    EXPECT_STREQ(s.model.gestures[0].slots[0].param, "ab");
    EXPECT_STREQ(s.model.settings.waveFile, "");
}

// Data without a NUL is a text as long as the data; one as long as the
// reader's buffer does not fit and takes the default, like any longer text.
TEST(SettingsStore, BinaryDataFillingTheBufferCountsAsMissing) {
    // Each row seeds one value and lists all four results, so a row also shows that the other
    // fields keep their defaults. The padded timeout tells a cut from a refusal: a shortened
    // "1500" would still give 30 ticks, whereas the 20 expected for 200 bytes can only be the
    // default.
    struct Case {
        const char* name;
        std::string key, value, data;
        std::string wave;
        int32_t timeoutTicks;
        ActionCode code;
        std::string param;
    };
    const std::string d0r = "Software\\ORBITON\\D0R";
    const Case cases[] = {
        {"wave of 144 bytes", kGeneral, "wave", std::string(144, 'w'), "", 20, 0, ""},
        // Cut to 143 bytes it would end in the lead byte of "漢".
        {"wave of 144 bytes ending in a double-byte character", kGeneral, "wave",
         std::string(142, 'w') + "漢", "", 20, 0, ""},
        {"wave of 143 bytes fits", kGeneral, "wave", std::string(143, 'w'), std::string(143, 'w'), 20, 0, ""},
        {"timeout of 200 bytes", kGeneral, "timeout", "1500" + std::string(196, ' '), "", 20, 0, ""},
        {"timeout of 199 bytes fits", kGeneral, "timeout", "1500" + std::string(195, ' '), "", 30, 0, ""},
        {"slot of 200 bytes", d0r, "D0", "1," + std::string(198, 'p'), "", 20, 0, ""},
        {"slot of 199 bytes fits", d0r, "D0", "1," + std::string(197, 'p'), "", 20, 1, std::string(kMaxTextBytes, 'p')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Store s;
        s.host.setRegistryRaw(c.key, c.value, 3, c.data);  // REG_BINARY
        s.store.load();
        EXPECT_EQ(s.model.settings.waveFile, c.wave);
        EXPECT_EQ(s.model.settings.timeoutTicks, c.timeoutTicks);
        EXPECT_EQ(s.model.gestures[0].slots[0].code, c.code);
        EXPECT_EQ(s.model.gestures[0].slots[0].param, c.param);
    }
}

// After the subkey is deleted the same store loads again into the same model, so a field that the
// load skipped would still show its old value. "iniset" remains, hence no presets fill the gap.
TEST(SettingsStore, ReloadReplacesEveryField) {
    Store s;
    const std::string g = "Software\\ORBITON\\D0R";
    s.host.setRegistryText(g, "D4Flag", "True");
    s.host.setRegistryText(g, "D3", "7,Title");
    s.host.setRegistryText(g, "orbiorbi", "2");
    s.host.setRegistryText("Software\\ORBITON\\D0L", "D2", "9");
    s.store.load();
    EXPECT_TRUE(s.model.gestures[0].split);
    s.host.deleteKey(g);
    s.store.load();
    expectDefaultGesture(s.model.gestures[0]);
    EXPECT_EQ(s.model.gestures[1].slots[2].code, 9);  // the other gestures are unaffected
}

TEST(SettingsStore, ProductKeyIsHeldOnceFoundAndRetriedWhileMissing) {
    FakeHost host;
    ConfigModel model;
    SettingsStore store(host, model);
    char text[16];
    // A failed lookup must not be remembered: the caller gets its default, productKey stays empty
    // and no handle is left open.
    store.readText("ORBITON", "x", "dflt", sizeof text, text);
    EXPECT_STREQ(text, "dflt");
    EXPECT_EQ(store.productKey, Hkey{});
    EXPECT_EQ(host.openKeyHandles(), 0);
    EXPECT_EQ(store.readNumber("ORBITON", "x", 9), 9);

    // Once the key exists, the next read finds it and holds it.
    host.setRegistryText("Software\\ORBITON\\ORBITON", "x", "12");
    EXPECT_EQ(store.readNumber("ORBITON", "x", 9), 12);
    const Hkey held = store.productKey;
    EXPECT_NE(held, Hkey{});
    store.writeValue("D0R", "D0", "3");
    EXPECT_EQ(store.productKey, held);
    // One handle after several reads and a write means that subkeys are closed after each use and
    // just the product key stays open.
    EXPECT_EQ(host.openKeyHandles(), 1);
    EXPECT_EQ(host.registryText("Software\\ORBITON\\D0R", "D0"), "3");
}

// A held product key that was deleted since is dead, also once a key of
// that path exists again: a read or write through it drops it, opens the
// key anew and tries once more.
TEST(SettingsStore, ADeletedProductKeyIsOpenedAnew) {
    Store s;
    s.store.load();
    const Hkey first = s.store.productKey;
    ASSERT_NE(first, Hkey{});

    // Put back from outside, as an import of a saved copy would.
    s.host.deleteKey("Software\\ORBITON");
    s.host.setRegistryText(kGeneral, "iniset", "1");
    s.host.setRegistryText(kGeneral, "MinRadius", "44");
    s.host.setRegistryText("Software\\ORBITON\\D0R", "D0", "5,x");
    // Counting restarts so that the check after the reload sees the writes of load() alone. Were
    // the dead handle taken for a missing "iniset", the presets would overwrite the values just
    // put back.
    s.host.registryWrites = 0;
    s.store.load();
    EXPECT_EQ(s.host.registryWrites, 0);  // "iniset" was found: no presets
    EXPECT_EQ(s.model.settings.minRadius, 44);
    EXPECT_EQ(s.model.gestures[0].slots[0].code, 5);
    // A different handle together with a count of one shows that the key was opened anew and the
    // dead handle was not left open.
    EXPECT_NE(s.store.productKey, first);
    EXPECT_EQ(s.host.openKeyHandles(), 1);

    // Deleted for good: a write creates the key, as the first write of a
    // fresh installation does.
    s.host.deleteKey("Software\\ORBITON");
    s.store.writeValue("D1L", "D4Flag", "True");
    EXPECT_EQ(s.host.registryText("Software\\ORBITON\\D1L", "D4Flag"), "True");
    EXPECT_EQ(s.host.openKeyHandles(), 1);
    // Reading the value back through the store shows that the handle gained by the write serves
    // later reads as well.
    char text[16];
    s.store.readText("D1L", "D4Flag", "dflt", sizeof text, text);
    EXPECT_STREQ(text, "True");
}

TEST(SettingsStore, WriteValueCreatesTheProductKeyAndSubkey) {
    FakeHost host;
    ConfigModel model;
    SettingsStore store(host, model);
    store.writeValue("ORBITON", "kakunin", "True");
    EXPECT_EQ(host.registryText(kGeneral, "kakunin"), "True");
    EXPECT_EQ(host.openKeyHandles(), 1);
}

// With no parent key the presets have nowhere to go, so slot 0 of D0R has code 0 and not the
// preset 1. The radius starts at 99 to prove that load() still assigns the defaults. Neither the
// product key nor a handle may be left behind.
TEST(SettingsStore, NoSoftwareKeyLoadsDefaultsWithoutFailing) {
    FakeHost host;
    host.deleteKey("Software");
    ConfigModel model;
    model.settings.minRadius = 99;
    SettingsStore store(host, model);
    store.load();
    EXPECT_EQ(model.settings.minRadius, 30);
    EXPECT_EQ(model.gestures[0].slots[0].code, 0);
    EXPECT_FALSE(host.hasKey("Software\\ORBITON"));
    EXPECT_EQ(host.openKeyHandles(), 0);
}

}  // namespace
}  // namespace orbiton
