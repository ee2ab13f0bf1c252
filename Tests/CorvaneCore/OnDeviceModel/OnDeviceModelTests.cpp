/*
 * Checks how each availability state of an on-device model turns into user-facing text and flags.
 * The fixture selects English before every test, so sentences can be compared literally. Tables of
 * states then run through the per-feature message, the two readiness flags and the settings row,
 * which is compared as one whole value. The last test switches to Spanish and back.
 */
#include <gtest/gtest.h>

#include "OnDeviceModel/OnDeviceModelSetup.hpp"
#include "Text/Localization.hpp"

using namespace corvane;

namespace {

// The language is set through a free function, not handed to the code under test, so it has to be
// in place before any text is compared.
class OnDeviceModel : public ::testing::Test {
protected:
    void SetUp() override { l10n::setUp("en"); }
};

}  // namespace

TEST_F(OnDeviceModel, MessageTable) {
    struct Case {
        ModelAvailability availability;
        std::string feature;
        std::optional<std::string> sentence;
    };
    // Ready yields no value, which differs from an empty sentence. The feature name is capitalised
    // only where it opens a sentence, so "call notes" becomes "Call notes isn't available". An
    // empty name is inserted as it is and leaves its surrounding spaces behind. The reason inside
    // an unknown state, here "modelBusy", does not reach the text.
    const Case cases[] = {
        {ModelAvailability::ready(), "cleanup", std::nullopt},
        {ModelAvailability::needsOnDeviceModel(), "call notes",
         "Type your local model's address in Settings, under Voice › Local model, to enable call notes."},
        {ModelAvailability::deviceNotEligible(), "cleanup",
         "This computer can't run the on-device model, so cleanup is unavailable."},
        {ModelAvailability::modelNotReady(), "cleanup",
         "The on-device model is still downloading. Cleanup will start working once it finishes."},
        {ModelAvailability::unknown("modelBusy"), "call notes",
         "Call notes isn't available on this computer right now."},
        {ModelAvailability::unknown("x"), "", " isn't available on this computer right now."},
        {ModelAvailability::modelNotReady(), "",
         "The on-device model is still downloading.  will start working once "
         "it finishes."},
    };
    for (const Case& c : cases) EXPECT_EQ(c.availability.message(c.feature), c.sentence) << c.availability.name();
}

TEST_F(OnDeviceModel, ReadinessFlags) {
    struct Case {
        ModelAvailability availability;
        bool ready;
        bool noModel;
    };
    // The flags are not opposites: a model still downloading and an unknown state are neither
    // ready nor without a model, so one flag can't be derived from the other.
    for (const Case& c :
         {Case{ModelAvailability::ready(), true, false}, Case{ModelAvailability::needsOnDeviceModel(), false, true},
          Case{ModelAvailability::deviceNotEligible(), false, true},
          Case{ModelAvailability::modelNotReady(), false, false},
          Case{ModelAvailability::unknown("why"), false, false}}) {
        EXPECT_EQ(c.availability.isReady(), c.ready) << c.availability.name();
        EXPECT_EQ(c.availability.hasNoModel(), c.noModel) << c.availability.name();
    }
    EXPECT_EQ(ModelAvailability::unknown("a"), ModelAvailability::unknown("a"));
    // The reason carried by an unknown state takes part in equality.
    EXPECT_NE(ModelAvailability::unknown("a"), ModelAvailability::unknown("b"));
    EXPECT_NE(ModelAvailability::ready(), ModelAvailability::modelNotReady());
}

TEST_F(OnDeviceModel, ThisSystemHasNoModelUnlessTheDrillSaysSwitchedOff) {
    EXPECT_EQ(ModelAvailability::system(false), ModelAvailability::deviceNotEligible());
    EXPECT_EQ(ModelAvailability::system(true), ModelAvailability::needsOnDeviceModel());
}

TEST_F(OnDeviceModel, RowTable) {
    using Button = OnDeviceModelSetup::Button;
    const std::string purpose = "Writes your call notes and to-dos on this computer.";
    EXPECT_EQ(OnDeviceModelSetup::purpose(), purpose);
    struct Case {
        ModelAvailability availability;
        OnDeviceModelSetup row;
    };
    // Each row lists tag, detail, button and isOn in that order. The purpose sentence leads the
    // detail except where the device can't run the model, and "On. " goes before it when ready.
    const Case cases[] = {
        {ModelAvailability::ready(), {std::nullopt, "On. " + purpose, std::nullopt, true}},
        {ModelAvailability::needsOnDeviceModel(),
         {"no address set", purpose + " Set the local model's address in Settings, on the Voice page.",
          Button::openSystemSettings, false}},
        {ModelAvailability::deviceNotEligible(),
         {"not on this computer", "This computer can't run it.", std::nullopt, false}},
        {ModelAvailability::modelNotReady(),
         {"downloading", purpose + " The desktop is still downloading it, and call notes work once it finishes.",
          std::nullopt, false}},
        {ModelAvailability::unknown(""),
         {std::nullopt, purpose + " It's in Settings, under the on-device model.", Button::openSystemSettings, false}},
    };
    for (const Case& c : cases) EXPECT_EQ(OnDeviceModelSetup::row(c.availability), c.row) << c.availability.name();

    // Unlike equality of the states themselves, the row ignores the reason: two different reasons
    // give one and the same row.
    OnDeviceModelSetup unknownRow = OnDeviceModelSetup::row(ModelAvailability::unknown("one reason"));
    EXPECT_EQ(unknownRow, OnDeviceModelSetup::row(ModelAvailability::unknown("another")));
    OnDeviceModelSetup readyRow = OnDeviceModelSetup::row(ModelAvailability::ready());
    EXPECT_NE(unknownRow.detail, readyRow.detail);
    EXPECT_NE(unknownRow.button, readyRow.button);
    EXPECT_NE(unknownRow.isOn, readyRow.isOn);
    EXPECT_EQ(OnDeviceModelSetup::buttonTitle(Button::openSystemSettings), "Open Settings");
}

TEST_F(OnDeviceModel, SpanishTextsFillTheFeatureName) {
    // Overrides the English chosen by the fixture, and must come before the first text is built.
    l10n::setUp("es");
    EXPECT_EQ(ModelAvailability::deviceNotEligible().message("las notas"),
              "Este ordenador no puede ejecutar el modelo en el dispositivo, así que las notas no está disponible.");
    EXPECT_EQ(OnDeviceModelSetup::row(ModelAvailability::deviceNotEligible()).tag, "no en este ordenador");
    // Reached even when a check above fails, since EXPECT macros don't leave the test.
    l10n::setUp("en");
}
