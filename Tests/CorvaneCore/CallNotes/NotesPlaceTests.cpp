/*
 * Covers two choices behind a call's notes: which playing application is taken as their source,
 * and where the notes get written, given the online switch and the state of the local model. The
 * chosen place then supplies one line for the offer and one for the settings, checked in English
 * and Spanish. Those lines depend on the language set through l10n::setUp, so it has to be set
 * before they are read.
 */
#include <gtest/gtest.h>

#include "CallNotes/HandNotesSource.hpp"
#include "CallNotes/NotesPlace.hpp"
#include "Text/Localization.hpp"

namespace corvane {
namespace {

using Player = HandNotesSource::Player;

TEST(HandNotesSource, ChoosesTheApplication) {
    const Player b{"org.b.app", "B-app"};
    const Player a{"org.a.app", "A-app"};
    // Shares its name with a and differs only by id, so the id has to break the tie.
    const Player a2{"org.a.other", "A-app"};
    const Player aAgain{"org.a.app", "A-app"};
    struct Case {
        std::vector<Player> playing;
        std::optional<std::string> front;
        std::optional<Player> expected;
    };
    // The front application wins if it is playing; one that is not in the list, like "org.quiet",
    // is ignored. Otherwise the lowest name is taken, then the lowest id: {b, a2, a} gives a,
    // because "A-app" sorts before "B-app" and "org.a.app" before "org.a.other". Nothing playing
    // gives no application, whatever is in front.
    const std::vector<Case> cases = {
        {{b, a}, "org.b.app", b},      {{b, a}, "org.quiet", a},        {{b, a}, std::nullopt, a},
        {{b, a2, a}, std::nullopt, a}, {{}, "org.b.app", std::nullopt}, {{}, std::nullopt, std::nullopt},
    };
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(HandNotesSource::app(cases[i].playing, cases[i].front), cases[i].expected) << "case " << i;
    // Between entries equal in both, and with a front application listed twice, the earlier one.
    const Player named{"org.a.app", "A-app (2)"};
    // Both entries have the front id, so list order decides, even though "A-app" would sort before
    // "A-app (2)".
    EXPECT_EQ(HandNotesSource::app({named, a}, "org.a.app")->name, "A-app (2)");
    const Player aLater{"org.a.app", "A-app"};
    EXPECT_EQ(HandNotesSource::app({aAgain, aLater}, std::nullopt), aAgain);
}

// Keeps the table short: exists says whether writing online is offered at all, on whether it is
// switched on.
CallNotesOffers::Online online(bool exists, bool on) { return {exists, on}; }

TEST(NotesPlace, WhereNotesAreWritten) {
    struct Case {
        CallNotesOffers::Online online;
        ModelAvailability availability;
        NotesPlace expected;
    };
    // Online needs both values true and then wins whatever the model's state; its flag is false
    // only when the device is not eligible, as nothing local can step in. Without it, a ready or
    // unknown model gives ThisComputer, a missing one asks for the model, and an ineligible device
    // keeps the transcript only. The switchOn hint appears just where online exists but is off; on
    // without exists counts for nothing.
    const std::vector<Case> cases = {
        {online(true, true), ModelAvailability::deviceNotEligible(), {NotesPlace::Online{false}}},
        {online(true, true), ModelAvailability::ready(), {NotesPlace::Online{true}}},
        {online(true, true), ModelAvailability::modelNotReady(), {NotesPlace::Online{true}}},
        {online(true, true), ModelAvailability::unknown("odd"), {NotesPlace::Online{true}}},
        {online(true, true), ModelAvailability::needsOnDeviceModel(), {NotesPlace::Online{true}}},
        {online(true, false), ModelAvailability::ready(), {NotesPlace::ThisComputer{}}},
        {online(true, false), ModelAvailability::needsOnDeviceModel(), {NotesPlace::NeedsOnDeviceModel{}}},
        {online(true, false),
         ModelAvailability::deviceNotEligible(),
         {NotesPlace::TranscriptOnly{NotesPlace::Hint::switchOn}}},
        {online(false, false),
         ModelAvailability::deviceNotEligible(),
         {NotesPlace::TranscriptOnly{NotesPlace::Hint::none}}},
        {online(false, true),
         ModelAvailability::deviceNotEligible(),
         {NotesPlace::TranscriptOnly{NotesPlace::Hint::none}}},
        {online(false, false), ModelAvailability::ready(), {NotesPlace::ThisComputer{}}},
        {online(false, false), ModelAvailability::unknown("odd"), {NotesPlace::ThisComputer{}}},
    };
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(NotesPlace::of(cases[i].online, cases[i].availability), cases[i].expected) << "case " << i;
}

// The parameter is the language code, so each test body runs once per language.
class NotesPlaceLines : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override { l10n::setUp(GetParam()); }
    // The language outlives a single test, so English is put back; otherwise later tests would
    // depend on the order in which they run.
    void TearDown() override { l10n::setUp("en"); }
};

TEST_P(NotesPlaceLines, EveryPlaceHasTwoLines) {
    const bool spanish = GetParam() == "es";
    struct Case {
        NotesPlace place;
        std::string offer, settings;
        std::string offerEs, settingsEs;
    };
    const std::vector<Case> cases = {
        {{NotesPlace::Online{true}},
         "Words only, no audio kept. Notes are written online; nothing said is kept there.",
         "Written online, or on your computer without internet",
         "Solo palabras, sin audio. Las notas se escriben en línea; allí no se guarda nada de lo dicho.",
         "Escritas en línea, o en tu ordenador sin internet"},
        {{NotesPlace::Online{false}},
         "Words only, no audio kept. Notes are written online; nothing said is kept there.",
         "Written online, or once you're back online",
         "Solo palabras, sin audio. Las notas se escriben en línea; allí no se guarda nada de lo dicho.",
         "Escritas en línea, o cuando vuelvas a tener conexión"},
        {{NotesPlace::TranscriptOnly{NotesPlace::Hint::none}},
         "Words only, no audio kept. This computer keeps the transcript.",
         "This computer keeps the transcript",
         "Solo palabras, sin audio. Este ordenador guarda la transcripción.",
         "Este ordenador guarda la transcripción"},
        {{NotesPlace::TranscriptOnly{NotesPlace::Hint::switchOn}},
         "Words only, no audio kept. Switch on Write notes online in Settings for notes.",
         "This computer keeps the transcript; switch on Write notes online for notes",
         "Solo palabras, sin audio. Activa Escribir notas en línea en Ajustes para tener notas.",
         "Este ordenador guarda la transcripción; activa Escribir notas en línea para tener notas"},
        {{NotesPlace::ThisComputer{}},
         "Words only, written on this computer. No audio is kept.",
         "Written on your computer",
         "Solo palabras, escritas en este ordenador. No se guarda audio.",
         "Escritas en tu ordenador"},
        {{NotesPlace::NeedsOnDeviceModel{}},
         "Words only, no audio kept. Set the local model's address in Settings for notes and to-dos.",
         "Set the local model's address for notes; until then, the transcript only",
         "Solo palabras, sin audio. Indica la dirección del modelo local en Configuración para tener notas y tareas.",
         "Indica la dirección del modelo local para tener notas; hasta entonces, solo la transcripción"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.place.offerLine(), spanish ? c.offerEs : c.offer);
        EXPECT_EQ(c.place.settingsLine(), spanish ? c.settingsEs : c.settings);
        // The offer is a full sentence and closes with a full stop, the settings line does not.
        // Looking at the last byte is enough even in Spanish, since in UTF-8 the byte for a full
        // stop never occurs inside a longer character.
        EXPECT_EQ(c.place.offerLine().back(), '.');
        EXPECT_NE(c.place.settingsLine().back(), '.');
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, NotesPlaceLines, ::testing::Values("en", "es"));

}  // namespace
}  // namespace corvane
