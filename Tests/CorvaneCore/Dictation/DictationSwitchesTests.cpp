/*
 * Checks the guided setup that leads to working dictation in three steps: microphone, keyboard
 * events, synthetic input. Permission readings are first condensed into a few switches, and the
 * current step, its label, its instruction and its button all follow from those. The tests take
 * the same path, first the condensing, then the texts.
 */
#include <gtest/gtest.h>

#include "Dictation/DictationSwitches.hpp"
#include "Text/Localization.hpp"

using namespace corvane;
using Mic = DictationSwitches::Microphone;
using Step = DictationSwitches::Step;
using R = PermissionReading;

namespace {

class DictationSwitchesTest : public ::testing::Test {
protected:
    void SetUp() override { l10n::setUp("en"); }
};

}  // namespace

// Six readings fold into four microphone states. asksOnFirstUse is treated like notAsked and
// notWorking like refused, while restricted stays apart as blocked, because the user can't lift it
// and so gets no button.
TEST_F(DictationSwitchesTest, MicrophoneFromReadings) {
    struct Case {
        R reading;
        Mic mic;
    };
    for (Case c : {Case{R::allowed, Mic::allowed}, Case{R::notAllowed, Mic::refused}, Case{R::notAsked, Mic::notAsked},
                   Case{R::restricted, Mic::blocked}, Case{R::asksOnFirstUse, Mic::notAsked},
                   Case{R::notWorking, Mic::refused}}) {
        EXPECT_EQ(DictationSwitches::fromReadings(c.reading, R::notAsked, R::notAsked).microphone, c.mic);
    }
}

// Only allowed turns these two switches on. notWorking leaves both off like the rest, but it is
// the one reading that also marks the key approval as old.
TEST_F(DictationSwitchesTest, KeyAndTypingFromReadings) {
    for (R reading : {R::allowed, R::notAllowed, R::notAsked, R::restricted, R::asksOnFirstUse, R::notWorking}) {
        DictationSwitches s = DictationSwitches::fromReadings(R::allowed, reading, reading);
        EXPECT_EQ(s.keyNoticed, reading == R::allowed);
        EXPECT_EQ(s.canType, reading == R::allowed);
        EXPECT_EQ(s.keyApprovalIsOld, reading == R::notWorking);
    }
    // An approval that works is never old.
    EXPECT_FALSE(DictationSwitches(Mic::allowed, true, false, true).keyApprovalIsOld);
    // The old-approval flag survives here because the second argument says the key isn't noticed;
    // in the line above, the same flag is dropped.
    EXPECT_TRUE(DictationSwitches(Mic::allowed, false, false, true).keyApprovalIsOld);
}

// The first switch that isn't on decides the step, even if later ones are: a refused microphone
// with key and typing both on is still 1 of 3. Each row gives the switches as microphone, key
// noticed, can type, old approval.
TEST_F(DictationSwitchesTest, StepsLabelsInstructionsAndButtons) {
    struct Case {
        DictationSwitches switches;
        std::optional<Step> current;
        std::optional<std::string> label;
        // An old approval stays on step two but changes the advice. The list already shows Corvane
        // as on, so the user is told to remove it and add it back rather than to switch it on.
        std::string instruction;
        // Empty when there is nothing for the user to press: the microphone is managed by someone
        // else, or all steps are done.
        std::optional<std::string> button;
        // Not the same as having a button: "Ask the desktop" is a button, yet it opens no list.
        bool opensList;
    };
    const Case cases[] = {
        {{Mic::notAsked, false, false, false},
         Step::microphone,
         "1 of 3 \u00b7 Microphone",
         "The desktop asks once if Corvane may hear you. Say Allow.",
         "Ask the desktop",
         false},
        {{Mic::refused, true, true, false},
         Step::microphone,
         "1 of 3 \u00b7 Microphone",
         "The microphone is off for Corvane. Switch Corvane on in the list that opens.",
         "Open the list",
         true},
        {{Mic::blocked, true, true, false},
         Step::microphone,
         "1 of 3 \u00b7 Microphone",
         "Whoever manages this computer has turned the microphone off for apps, so only they can turn it on for "
         "Corvane.",
         std::nullopt,
         false},
        {{Mic::allowed, false, false, false},
         Step::inputMonitoring,
         "2 of 3 \u00b7 Keyboard events (XInput 2)",
         "Switch Corvane on in the list that opens, so it notices you holding fn. It sees that key, not what you type.",
         "Open the list",
         true},
        {{Mic::allowed, false, true, true},
         Step::inputMonitoring,
         "2 of 3 \u00b7 Keyboard events (XInput 2)",
         "Corvane already looks on, but the desktop isn't passing fn along. In the list that opens, remove Corvane "
         "with \u2013, then add it back with +.",
         "Open the list",
         true},
        {{Mic::allowed, true, false, false},
         Step::accessibility,
         "3 of 3 \u00b7 Synthetic input (XTest)",
         "Last one. Switch Corvane on in the list that opens, so your words are typed where you're writing.",
         "Open the list",
         true},
        {{Mic::allowed, true, true, false},
         std::nullopt,
         std::nullopt,
         "Hold fn and talk. Let go, and your words are typed.",
         std::nullopt,
         false},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        EXPECT_EQ(c.switches.current(), c.current) << "case " << i;
        EXPECT_EQ(c.switches.stepLabel(), c.label) << "case " << i;
        EXPECT_EQ(c.switches.instruction("fn"), c.instruction) << "case " << i;
        EXPECT_EQ(c.switches.button(), c.button) << "case " << i;
        EXPECT_EQ(c.switches.opensList(), c.opensList) << "case " << i;
    }
    DictationSwitches done(Mic::allowed, true, true, false);
    EXPECT_TRUE(done.isDone());
    // position() stays at the last step's number although no step is current any more, so isDone()
    // is what marks the end.
    EXPECT_EQ(done.position(), 3);
    EXPECT_EQ(done.progress(), "Ready");
    EXPECT_EQ(DictationSwitches::ticksByItself(),
              "This ticks by itself when the switch is on. Corvane not in the list? Add it with +.");
}
