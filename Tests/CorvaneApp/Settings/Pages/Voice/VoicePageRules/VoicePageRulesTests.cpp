/*
 * Checks the decisions and wording behind the voice settings page as plain functions, with values
 * in and values or text out and no widget involved. Most tests run a table of cases through one or
 * two functions, and SCOPED_TRACE names the case that fails. Some chain functions the way their
 * results fit together: onlineRoute feeds NotesPlace::of and then callNotesSubtitle, and the count
 * from permissionRows feeds permissionsHeader. Texts are compared in full, so rewording a sentence
 * means changing its expectation here as well.
 */
#include <gtest/gtest.h>

#include "CorvaneApp/Settings/Pages/Voice/VoicePageRules/VoicePageRules.hpp"
#include "Dictation/TranscriptCleanup.hpp"
#include "Text/Localization.hpp"

namespace corvane {
namespace {

using namespace VoicePageRules;

class VoicePageRulesTest : public ::testing::Test {
protected:
    // The expected texts are English, so the language is set before each test; it is the only
    // state the tests prepare.
    void SetUp() override { l10n::setUp("en"); }
};

// The menu leaves out the function key, but a stored setting may still hold it. Such a value is
// shown as Ctrl, so the menu still has a checked item.
TEST_F(VoicePageRulesTest, TheHoldKeyMenuOffersNoFnAndReadsAStoredFnAsCtrl) {
    EXPECT_EQ(holdKeysOffered(),
              (std::vector<HoldKey>{HoldKey::control, HoldKey::option, HoldKey::command, HoldKey::shift}));
    struct Case {
        bool enabled;
        HoldKey stored;
        // Empty when no key is to be checked, which is the case whenever holding is off, whatever
        // key is stored.
        std::optional<HoldKey> checked;
        std::string shown;
    };
    const std::vector<Case> cases{
        {false, HoldKey::option, std::nullopt, "Off"},       {true, HoldKey::option, HoldKey::option, "Alt"},
        {true, HoldKey::command, HoldKey::command, "Super"}, {true, HoldKey::function, HoldKey::control, "Ctrl"},
        {false, HoldKey::function, std::nullopt, "Off"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(holdkey::rawValue(c.stored)) + (c.enabled ? " on" : " off"));
        EXPECT_EQ(checkedHoldKey(c.enabled, c.stored), c.checked);
        // The names are those of the key caps here: option reads "Alt" and command reads "Super".
        // Off wins over the stored key, so a stored fn that is switched off reads "Off" and not
        // "Ctrl".
        EXPECT_EQ(holdKeyMenuValue(c.enabled, c.stored), c.shown);
    }
}

// A choice carries two optional parts, the key to store and the switch position, and an empty part
// means leave that setting alone. Picking Alt while off gives both; picking Alt while on with Ctrl
// stored gives only the key; picking what already holds gives neither. Off gives only the switch,
// so the stored key is still there when it is switched on again.
TEST_F(VoicePageRulesTest, ChoosingAKeySwitchesOnAndOffKeepsTheKey) {
    struct Case {
        std::string name;
        // The menu item picked; empty stands for Off.
        std::optional<HoldKey> item;
        bool enabled;
        HoldKey stored;
        HoldKeyChoice choice;
    };
    const std::vector<Case> cases{
        {"Alt while off", HoldKey::option, false, HoldKey::control, {HoldKey::option, true}},
        {"Alt while on with Ctrl", HoldKey::option, true, HoldKey::control, {HoldKey::option, std::nullopt}},
        {"the current key again", HoldKey::option, true, HoldKey::option, {}},
        {"Off while on", std::nullopt, true, HoldKey::shift, {std::nullopt, false}},
        {"Off while off", std::nullopt, false, HoldKey::shift, {}},
        // A stored fn holds with Ctrl: picking Ctrl leaves it stored; another key replaces it.
        {"Ctrl over a stored fn", HoldKey::control, true, HoldKey::function, {}},
        {"Ctrl over a stored fn while off", HoldKey::control, false, HoldKey::function, {std::nullopt, true}},
        {"Shift over a stored fn", HoldKey::shift, true, HoldKey::function, {HoldKey::shift, std::nullopt}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The stored fn is the subtle case. Picking Ctrl while off must yield only "switch on":
        // writing control would overwrite the stored fn although the key that works stays the
        // same.
        EXPECT_EQ(choose(c.item, c.enabled, c.stored), c.choice);
    }
}

TEST_F(VoicePageRulesTest, LanguagesAreListedByIdentifierAndNamed) {
    // Repeats collapse and the result is sorted: en_GB goes in twice and comes out once, after
    // de_DE.
    EXPECT_EQ(localeIDs({"en_GB", "de_DE", "en_GB", "en_US"}), (std::vector<std::string>{"de_DE", "en_GB", "en_US"}));
    // The label includes the region, the name drops it.
    EXPECT_EQ(languageLabel("en_US", "en"), "English (United States)");
    EXPECT_EQ(languageName("en_US", "en"), "English");
    // The arguments are the chosen language, the computer's language and the language of the text.
    // A choice wins; with none, the note falls back to the computer's language and explains why
    // that may be wrong.
    EXPECT_EQ(localeNote("fr_FR", "en_US", "en"), "Dictation listens for French (France).");
    EXPECT_EQ(localeNote("", "en_US", "en"),
              "This computer is set to English (United States), so that is what dictation listens for. If you speak "
              "another language, pick it above: the region this computer is set to says nothing about which "
              "language you talk in.");
    EXPECT_EQ(secondaryMenuValue("", "en"), "Nothing else");
}

// A stored device that is not connected shows the same name as no choice at all, "System default".
// Only showsUnplugged tells the two apart: true for "gone", false for an empty choice.
TEST_F(VoicePageRulesTest, TheMicrophoneShownIsAConnectedChoiceElseTheSystemDefault) {
    const std::vector<AudioInputDevice> inputs{{"vmic", "Virtual microphone", 1}, {"usb", "USB headset", 1}};
    EXPECT_EQ(microphoneName("usb", inputs), "USB headset");
    EXPECT_EQ(microphoneName("", inputs), "System default");
    EXPECT_EQ(microphoneName("gone", inputs), "System default");
    EXPECT_TRUE(showsUnplugged(AudioInputSelection::resolve("gone", inputs)));
    EXPECT_FALSE(showsUnplugged(AudioInputSelection::resolve("usb", inputs)));
    EXPECT_FALSE(showsUnplugged(AudioInputSelection::resolve("", inputs)));
}

// Two inputs decide what appears under the switch: the model's availability and whether cleanup is
// on. A missing address asks for a model row even while off, and a loading model shows its card
// only while on, since nobody is waiting for it otherwise. The instructions row needs both a ready
// model and the switch on.
TEST_F(VoicePageRulesTest, WhatFollowsTheTidyUpSwitch) {
    using Kind = TidyFollow::Kind;
    struct Case {
        std::string name;
        ModelAvailability availability;
        bool cleans;
        Kind kind;
        // True only where the user can mend it by entering an address. A computer that cannot run
        // the model gets the same kind of row without that way in.
        bool opensSettings;
        bool howToTidy;
    };
    const std::vector<Case> cases{
        {"no address, on", ModelAvailability::needsOnDeviceModel(), true, Kind::needsModelRow, true, false},
        {"no address, off", ModelAvailability::needsOnDeviceModel(), false, Kind::needsModelRow, true, false},
        {"cannot run", ModelAvailability::deviceNotEligible(), true, Kind::needsModelRow, false, false},
        {"loading, on", ModelAvailability::modelNotReady(), true, Kind::card, false, false},
        {"loading, off", ModelAvailability::modelNotReady(), false, Kind::nothing, false, false},
        {"not answering, on", ModelAvailability::unknown("refused"), true, Kind::card, false, false},
        {"answering, on", ModelAvailability::ready(), true, Kind::nothing, false, true},
        {"answering, off", ModelAvailability::ready(), false, Kind::nothing, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TidyFollow follow = tidyFollow(c.availability, c.cleans);
        EXPECT_EQ(follow.kind, c.kind);
        EXPECT_EQ(follow.opensSettings, c.opensSettings);
        // Keeps kind and text in step: a row or card must have words, and nothing must have none.
        EXPECT_EQ(follow.kind == Kind::nothing, follow.text.empty());
        EXPECT_EQ(showsHowToTidy(c.cleans, c.availability), c.howToTidy);
    }
    EXPECT_EQ(tidyFollow(ModelAvailability::modelNotReady(), true).text,
              "The on-device model is still downloading. Cleanup will start working once it finishes.");
}

TEST_F(VoicePageRulesTest, HowToTidyIsStandardOnlyForTheBuiltInTextExactly) {
    const std::string builtIn(TranscriptCleanup::defaultInstructions());
    // Pins the length of the built-in instructions, so an accidental edit to them fails here even
    // though the comparisons below would still pass.
    EXPECT_EQ(builtIn.size(), 582u);
    EXPECT_EQ(howToTidySubtitle(builtIn), "Standard");
    // The comparison is exact, without trimming. One trailing space counts as a change, and so
    // does empty text.
    EXPECT_EQ(howToTidySubtitle(builtIn + " "), "Changed by you");
    EXPECT_EQ(howToTidySubtitle(""), "Changed by you");
}

// No address gives no status at all, instead of a failure. Otherwise the flag in the status is
// true only for an answering model, and the text names the reason.
TEST_F(VoicePageRulesTest, TheAddressStatusSaysWhatTheLayerFound) {
    struct Case {
        std::string address;
        bool local;
        ModelAvailability availability;
        // Empty means the page has no status line to show.
        std::optional<ModelStatus> status;
    };
    const std::vector<Case> cases{
        {"", true, ModelAvailability::needsOnDeviceModel(), std::nullopt},
        {"http://127.0.0.1:8080", true, ModelAvailability::ready(), ModelStatus{true, "Answering"}},
        {"http://127.0.0.1:8080", true, ModelAvailability::modelNotReady(), ModelStatus{false, "Loading the model"}},
        {"http://127.0.0.1:8080", true, ModelAvailability::unknown("refused"), ModelStatus{false, "Not answering"}},
        {"http://192.0.2.1:8080", false, ModelAvailability::unknown("x"), ModelStatus{false, "Not on this computer"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        // The last case has the same kind of availability as a refused connection but a different
        // text: an address off this computer is reported as such, not as "Not answering".
        EXPECT_EQ(modelStatus(c.address, c.local, c.availability), c.status);
    }
    // Spaces around the address are cut before it is stored, and an address of nothing but spaces
    // becomes no address.
    EXPECT_EQ(storedAddress("  http://127.0.0.1:8080 "), "http://127.0.0.1:8080");
    EXPECT_EQ(storedAddress("   "), std::nullopt);
}

// The line appears only when the model is ready and the server listed a name. A file path is
// shortened to its base name without the .gguf ending, while "qwen2.5:3b" stays whole, so a dot
// alone is not taken for the start of an extension.
TEST_F(VoicePageRulesTest, AnAnsweringServerIsNamedByTheModelItListed) {
    struct Case {
        const char* listed;
        ModelAvailability availability;
        std::optional<std::string> line;
    } cases[] = {
        {"llama-3.2-3b-instruct", ModelAvailability::ready(),
         "Uses llama-3.2-3b-instruct, the model the server has loaded."},
        {"/models/Qwen2.5-3B-Instruct-Q4_K_M.gguf", ModelAvailability::ready(),
         "Uses Qwen2.5-3B-Instruct-Q4_K_M, the model the server has loaded."},
        {"qwen2.5:3b", ModelAvailability::ready(), "Uses qwen2.5:3b, the model the server has loaded."},
        {"", ModelAvailability::ready(), std::nullopt},
        {"llama-3.2-3b-instruct", ModelAvailability::modelNotReady(), std::nullopt},
        {"llama-3.2-3b-instruct", ModelAvailability::unknown("refused"), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.listed) + " " + std::string(c.availability.name()));
        EXPECT_EQ(serverModelLine(c.listed, c.availability), c.line);
    }
}

TEST_F(VoicePageRulesTest, NotesAreNotWrittenHereByAServerOffThisComputer) {
    // A default Online value means no online route, which leaves the local model as the only
    // possible writer of notes.
    const CallNotesOffers::Online offline{};
    for (const auto& availability : {ModelAvailability::ready(), ModelAvailability::unknown("off")}) {
        SCOPED_TRACE(std::string(availability.name()));
        // The last argument says whether the server is on this computer. When it is not, even a
        // ready model does not count, and the line is the same as for one that does not answer.
        EXPECT_EQ(notesPlace(offline, availability, false).settingsLine(), "This computer keeps the transcript");
    }
    EXPECT_EQ(notesPlace(offline, ModelAvailability::ready(), true).settingsLine(), "Written on your computer");
    // With a local setup that only lacks its address, the line asks for that address, because
    // entering it would make notes possible.
    EXPECT_EQ(notesPlace(offline, ModelAvailability::needsOnDeviceModel(), true).settingsLine(),
              "Set the local model's address for notes; until then, the transcript only");
}

// Offering the online route and using it are separate. The hidden switch and a named service
// together make the offer; the user's setting then decides whether notes go online. An untouched
// setting still offers the route but writes locally, the same as one switched off.
TEST_F(VoicePageRulesTest, TheOnlineRouteNeedsTheHiddenSwitchAndANamedService) {
    struct Case {
        std::string name;
        bool hiddenSwitch;
        bool service;
        // Empty means the user never touched the switch, as distinct from having switched it off.
        std::optional<bool> setting;
        ModelAvailability availability;
        bool offers;
        std::string line;
    };
    // The subtitle starts with this sentence in each case, so the table lists only the part that
    // varies.
    const std::string lead = "Offers to take notes when a call starts. ";
    const std::vector<Case> cases{
        {"no service, no model", true, false, std::nullopt, ModelAvailability::needsOnDeviceModel(), false,
         "Set the local model's address for notes; until then, the transcript only"},
        {"no service, model up", true, false, std::nullopt, ModelAvailability::ready(), false,
         "Written on your computer"},
        {"service, switch never touched", true, true, std::nullopt, ModelAvailability::ready(), true,
         "Written on your computer"},
        {"service, switched on, model up", true, true, true, ModelAvailability::ready(), true,
         "Written online, or on your computer without internet"},
        {"service, switched off, model up", true, true, false, ModelAvailability::ready(), true,
         "Written on your computer"},
        {"service, switched off, cannot run", true, true, false, ModelAvailability::deviceNotEligible(), true,
         "This computer keeps the transcript; switch on Write notes online for notes"},
        {"service, switched on, cannot run", true, true, true, ModelAvailability::deviceNotEligible(), true,
         "Written online, or once you're back online"},
        {"hidden switch off", false, true, true, ModelAvailability::deviceNotEligible(), false,
         "This computer keeps the transcript"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The last case shows the precedence: with the hidden switch off, a named service and a
        // setting of true are both ignored, and the line reads as if there were no online route.
        const auto online = onlineRoute(c.hiddenSwitch, c.service, c.setting);
        EXPECT_EQ(offersNotesOnline(online), c.offers);
        EXPECT_EQ(callNotesSubtitle(NotesPlace::of(online, c.availability)), lead + c.line);
    }
}

TEST_F(VoicePageRulesTest, OnlyAnHttpsAddressNamesANotesService) {
    struct Case {
        std::optional<std::string> address;
        bool names;
    };
    for (const Case& c : std::vector<Case>{{std::nullopt, false},
                                           {"", false},
                                           {"https://", false},
                                           {"https:///path", false},
                                           {"http://notes.example.org/v1", false},
                                           {"ftp://notes.example.org", false},
                                           {"https://notes.example.org/v1/notes", true},
                                           {" HTTPS://notes.example.org ", true}}) {
        SCOPED_TRACE(c.address.value_or("none"));
        EXPECT_EQ(namesNotesService(c.address), c.names);
    }
}

TEST_F(VoicePageRulesTest, CallLanguagesAreOfferedOnceInCodePointOrder) {
    // Three lists are merged into one without repeats: en_US is in all of them and comes out once,
    // and ca_ES from the last list sorts first.
    EXPECT_EQ(callLocaleIDs({"en_US"}, {"en_US", "de_DE"}, {"ca_ES", "en_US"}),
              (std::vector<std::string>{"ca_ES", "de_DE", "en_US"}));
    const std::vector<std::string> speech{"en_US"};
    const std::vector<std::string> dictation{"ca_ES", "en_US"};
    // Catalan is in the dictation list but not in the speech list, so its name carries the
    // download remark. Adding ca_ES to the last argument removes the remark, and en_US needs none
    // because the speech list has it.
    EXPECT_EQ(callLanguageName("ca_ES", "en", speech, dictation, {}), "Catalan (Spain) · one-time download");
    EXPECT_EQ(callLanguageName("ca_ES", "en", speech, dictation, {"ca_ES"}), "Catalan (Spain)");
    EXPECT_EQ(callLanguageName("en_US", "en", speech, dictation, {}), "English (United States)");
    EXPECT_EQ(callLanguageMenuValue("", "en"), "Same as dictation");
    EXPECT_EQ(callSecondaryMenuValue("", "en"), "Nothing else");
}

// The extra sentence about the local model is added under two conditions: the model answers, and
// it reads none of the chosen languages. One readable language is enough to leave it out, as with
// French first and Spanish second. Without an answering model the sentence is left out too,
// because nothing is known to be writing the notes locally.
TEST_F(VoicePageRulesTest, TheCallLanguageNoteNamesTheNotesWriterOnlyWhenTheModelAnswersAndReadsNone) {
    const auto readsNothing = [](const std::string&) { return false; };
    // Matches by prefix, so "es_ES" counts as read and "fr_FR" does not.
    const auto readsSpanish = [](const std::string& id) { return id.rfind("es", 0) == 0; };
    const std::string one =
        "Call notes listen for French (France), and the notes are written in the language the call was in. If the "
        "call moves into another language this computer knows, the notes follow it.";
    const std::string two =
        "Call notes listen for French (France) and Spanish (Spain), and the notes are written in the language the "
        "call was in. If the call moves into another language this computer knows, the notes follow it.";
    // Starts with a space because it is appended directly to the sentences above. It names the
    // language alone, "French", where the listening sentence adds the region.
    const std::string cannot =
        " The local model can't read French yet: add a second language it reads, and the notes are written from "
        "that listening.";
    struct Case {
        std::string name;
        std::string first;
        std::string second;
        bool answers;
        std::function<bool(const std::string&)> reads;
        std::string note;
    };
    const std::vector<Case> cases{
        {"none chosen", "", "", true, readsNothing,
         "Call notes listen for the same languages as dictation. If your calls are in another language, pick it "
         "under Language on calls."},
        {"one, model answering, reads none", "fr_FR", "", true, readsNothing, one + cannot},
        {"one, no model", "fr_FR", "", false, readsNothing, one},
        {"two, the second read", "fr_FR", "es_ES", true, readsSpanish, two},
        {"two, none read", "fr_FR", "es_ES", true, readsNothing, two + cannot},
        {"two, none read, no model", "fr_FR", "es_ES", false, readsNothing, two},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(callLanguageNote(c.first, c.second, "en", c.answers, c.reads), c.note);
    }
    // The two choices are joined as given: picking French twice names it twice, and the function
    // does not merge them.
    EXPECT_NE(callLanguageNote("fr_FR", "fr_FR", "en", false, readsNothing).find("French (France) and French (France)"),
              std::string::npos);
}

// The whole sentence is fixed, including its promises that voices are numbered and not named, and
// that none is remembered after the call.
TEST_F(VoicePageRulesTest, TheVoicesLinePromisesNoDownload) {
    EXPECT_EQ(callVoicesLine(),
              "Numbers the other side Person 1, Person 2… by sound, on this computer. Never names anyone, and "
              "remembers no voice after the call");
}

// The line describes the method in figures, so a change to the number of coefficients or to the
// comparison needs a new text here too.
TEST_F(VoicePageRulesTest, TheFeatureLineNamesWhatTellsVoicesApart) {
    EXPECT_EQ(
        callVoicesFeatureLine(),
        "Tells voices apart by how each one sounds (20 MFCCs over each stretch of speech: their level and spread, "
        "then how likely two stretches are one voice); no model file is needed");
}

// Turns readiness, the hold key fault and a pending status message into the rows that need
// attention. The flags stand for microphone, hold key, the note that a grant is not working,
// typing and the status message, followed by the count. Only microphone, hold key and typing are
// counted: a grant that is not working sets two flags but adds one.
TEST_F(VoicePageRulesTest, PermissionRowsAndTheirCount) {
    using R = DictationReadiness;
    // Sets only the three fields the rows depend on here; the others keep their defaults.
    auto readiness = [](std::optional<R::Blocker> blocker, bool canType, bool canWatch) {
        R value;
        value.blocker = blocker;
        value.canType = canType;
        value.canWatchHoldKey = canWatch;
        return value;
    };
    struct Case {
        std::string name;
        R readiness;
        std::optional<HoldKeyFault> fault;
        // Whether there is a status message to show. It gets its own flag only when the
        // not-working note is absent: with grantIsNotWorking the message is present but its flag
        // stays false.
        bool status;
        PermissionRows rows;
        std::string header;
    };
    const std::vector<Case> cases{
        {"all set",
         readiness(std::nullopt, true, true),
         std::nullopt,
         false,
         {false, false, false, false, false, 0},
         "All set"},
        {"microphone and typing",
         readiness(R::Blocker{R::MicrophoneUndetermined{}}, false, true),
         std::nullopt,
         false,
         {true, false, false, true, false, 2},
         "2 need you"},
        {"microphone denied",
         readiness(R::Blocker{R::MicrophoneDenied{}}, true, true),
         std::nullopt,
         false,
         {true, false, false, false, false, 1},
         "1 needs you"},
        {"no speech model is not a permission",
         readiness(R::Blocker{R::NoSpeechModel{"ca_ES"}}, true, true),
         std::nullopt,
         false,
         {false, false, false, false, false, 0},
         "All set"},
        {"allowed but not working: counted, no card",
         readiness(std::nullopt, true, false),
         HoldKeyFault::grantIsNotWorking,
         true,
         {false, true, true, false, false, 1},
         "1 needs you"},
        {"not granted",
         readiness(std::nullopt, true, false),
         HoldKeyFault::notGranted,
         false,
         {false, true, false, false, false, 1},
         "1 needs you"},
        {"tap not live, no fault",
         readiness(std::nullopt, true, false),
         std::nullopt,
         false,
         {false, true, false, false, false, 1},
         "1 needs you"},
        {"all three",
         readiness(R::Blocker{R::MicrophoneDenied{}}, false, false),
         HoldKeyFault::notGranted,
         false,
         {true, true, false, true, false, 3},
         "3 need you"},
        {"a status message alone",
         readiness(std::nullopt, true, true),
         std::nullopt,
         true,
         {false, false, false, false, true, 0},
         "All set"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A blocker does not in itself mean a missing permission. NoSpeechModel blocks dictation,
        // yet no flag is set and the header still reads "All set".
        const auto rows = permissionRows(c.readiness, c.fault, c.status);
        EXPECT_EQ(rows, c.rows);
        // The verb follows the count, "1 needs you" but "2 need you", and zero becomes "All set".
        EXPECT_EQ(permissionsHeader(rows.missing), c.header);
    }
}

// The comparison is with the complete set, so placing another anchor under the more options fails
// here until it is listed.
TEST_F(VoicePageRulesTest, RevealsOpenTheMoreOptionsForTheMicrophoneAndTheAddressOnly) {
    EXPECT_EQ(anchorsInMoreOptions(),
              (std::set<SettingsAnchor>{SettingsAnchor::microphoneInput, SettingsAnchor::localModel}));
    EXPECT_EQ(pane(SettingsAnchor::localModel), SettingsPane::voice);
    // Only the first result is checked, so other matches may follow. Both words must lead to the
    // local model's address, although neither is the name of the setting.
    EXPECT_EQ(searchSettings("ollama", {}).front(), SettingsAnchor::localModel);
    EXPECT_EQ(searchSettings("llama", {}).front(), SettingsAnchor::localModel);
}

}  // namespace
}  // namespace corvane
