/*
 * Traces desktop permission readings from the probe to what the settings page and the support
 * report say. A probe is read into a PermissionSnapshot of five flags. PermissionFacts::from then
 * combines that snapshot with the dictation state, the stored other-side history and an optional
 * calendar note. PermissionFacts::read takes the history from a DefaultsStore instead of an
 * argument. The missing list and the report rows are both derived from the finished facts, so a
 * change in the mapping shows up in several tests at once.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "CorvaneApp/Settings/PermissionWatch/DictationPermissions.hpp"
#include "CorvaneApp/Settings/PermissionWatch/PermissionFacts.hpp"
#include "Platform/Defaults/DefaultsStore.hpp"
#include "Support/Fakes/FakePermissionProbe.hpp"
#include "Support/TestEnvironment.hpp"

namespace corvane {
namespace {

using State = PermissionState;

// Plain fields stand in for real dictation, so a case can set the fault, the switch and the watch
// independently, including mixes that would be hard to bring about on a desktop.
class FakeDictation final : public DictationPermissions {
public:
    std::optional<HoldKeyFault> fault;
    bool enabled = false;
    bool canWatch = false;

    std::optional<HoldKeyFault> holdKeyFault() const override { return fault; }
    bool isEnabled() const override { return enabled; }
    bool canWatchHoldKey() const override { return canWatch; }
    void applyHotkey() override {}
    // Answers at once on the caller's stack. The check matters because calling an empty
    // std::function throws.
    void requestMicrophoneAccess(std::function<void()> done) override {
        if (done) done();
    }
};

PermissionSnapshot nothingThere() { return {}; }

// The flags are positional: calendar store, microphone, raw keys, synthetic input, screen. All are
// bools, so reordering the struct's fields would still compile and would silently change what each
// case here means.
PermissionSnapshot everythingThere() { return {true, true, true, true, true}; }

TEST(PermissionFactsTests, EachReadingOfTheDesktopMapsToItsRow) {
    struct Case {
        const char* name;
        PermissionSnapshot snapshot;
        State calendar, microphone, inputMonitoring, accessibility;
        bool screen;
    };
    // Each middle case turns on one flag and expects one row to move, which catches crossed wires.
    // An absent calendar or microphone reads as notAsked, while absent raw keys or XTest read as
    // notAllowed. The screen is a bool rather than a State.
    const Case cases[] = {
        {"nothing", nothingThere(), State::notAsked, State::notAsked, State::notAllowed, State::notAllowed, false},
        {"calendar store",
         {true, false, false, false, false},
         State::allowed,
         State::notAsked,
         State::notAllowed,
         State::notAllowed,
         false},
        {"capture source",
         {false, true, false, false, false},
         State::notAsked,
         State::allowed,
         State::notAllowed,
         State::notAllowed,
         false},
        {"raw keys",
         {false, false, true, false, false},
         State::notAsked,
         State::notAsked,
         State::allowed,
         State::notAllowed,
         false},
        {"xtest",
         {false, false, false, true, false},
         State::notAsked,
         State::notAsked,
         State::notAllowed,
         State::allowed,
         false},
        {"display",
         {false, false, false, false, true},
         State::notAsked,
         State::notAsked,
         State::notAllowed,
         State::notAllowed,
         true},
        {"everything", everythingThere(), State::allowed, State::allowed, State::allowed, State::allowed, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // With no dictation object, the raw keys flag alone decides input monitoring.
        const auto facts = PermissionFacts::from(c.snapshot, nullptr, std::nullopt, std::nullopt);
        EXPECT_EQ(facts.calendar, c.calendar);
        EXPECT_EQ(facts.microphone, c.microphone);
        EXPECT_EQ(facts.inputMonitoring, c.inputMonitoring);
        EXPECT_EQ(facts.accessibility, c.accessibility);
        EXPECT_EQ(facts.screenRecording, c.screen);
    }
}

TEST(PermissionFactsTests, SnapshotReadsEveryProbe) {
    test::FakePermissionProbe probe;
    // An untouched fake reports nothing, so the flags set below are the whole difference.
    EXPECT_EQ(PermissionSnapshot::read(probe), nothingThere());
    // Every second flag is set, in field order, so a reading that swapped two neighbours would
    // fail on both of them.
    probe.calendar = true;
    probe.keys = true;
    probe.screen = true;
    const auto snapshot = PermissionSnapshot::read(probe);
    EXPECT_TRUE(snapshot.calendarStore);
    EXPECT_FALSE(snapshot.microphone);
    EXPECT_TRUE(snapshot.listenKeys);
    EXPECT_FALSE(snapshot.synthesizeInput);
    EXPECT_TRUE(snapshot.readScreen);
}

TEST(PermissionFactsTests, InputMonitoringFollowsTheHoldKeyFirst) {
    struct Case {
        const char* name;
        bool listenKeys;
        std::optional<HoldKeyFault> fault;
        bool enabled, canWatch;
        State expected;
    };
    using Fault = HoldKeyFault;
    // The cases fix an order of precedence. A hold key fault decides first, even when raw keys are
    // there. Without a fault, enabled dictation follows canWatch: listenKeys false with canWatch
    // true gives allowed. With dictation off, canWatch is ignored and the desktop's flag counts:
    // listenKeys false with canWatch true gives notAllowed.
    const Case cases[] = {
        {"refused hold key wins over raw keys", true, Fault::notGranted, true, true, State::notAllowed},
        {"granted but not working", true, Fault::grantIsNotWorking, true, true, State::notWorking},
        {"dictation off follows the desktop: there", true, std::nullopt, false, false, State::allowed},
        {"dictation off follows the desktop: missing", false, std::nullopt, false, true, State::notAllowed},
        {"dictation on and the key watched anyway", false, std::nullopt, true, true, State::allowed},
        {"dictation on and the key not watched", false, std::nullopt, true, false, State::notAllowed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeDictation dictation;
        dictation.fault = c.fault;
        dictation.enabled = c.enabled;
        dictation.canWatch = c.canWatch;
        PermissionSnapshot snapshot;
        snapshot.listenKeys = c.listenKeys;
        EXPECT_EQ(PermissionFacts::from(snapshot, &dictation, std::nullopt, std::nullopt).inputMonitoring, c.expected);
    }
}

// The names come in sweep order, microphone before calendar, which differs from the row order of
// the support report. Comparing whole vectors pins the order as well as the contents.
TEST(PermissionFactsTests, MissingKeepsTheSweepOrderAndLeavesOutRestricted) {
    const auto nothing = PermissionFacts::from(nothingThere(), nullptr, std::nullopt, std::nullopt);
    EXPECT_EQ(nothing.missing(), (std::vector<std::string>{"Microphone", "Calendar", "Keyboard events (XInput 2)",
                                                           "Synthetic input (XTest)"}));

    // A refused other side and a screen that can't be read are set together here, and the list
    // must still be empty.
    auto all = PermissionFacts::from(everythingThere(), nullptr, OtherSideHistory::refused, std::nullopt);
    all.screenRecording = false;
    EXPECT_TRUE(all.missing().empty()) << "screen recording and the other side are never missing";

    // Starts from facts where every state is allowed, so each name in the result comes from a line
    // below. asksOnFirstUse and notWorking count as missing, while restricted does not.
    PermissionFacts handBuilt = all;
    handBuilt.calendar = State::restricted;
    handBuilt.microphone = State::asksOnFirstUse;
    handBuilt.inputMonitoring = State::notWorking;
    EXPECT_EQ(handBuilt.missing(), (std::vector<std::string>{"Microphone", "Keyboard events (XInput 2)"}));
}

TEST(PermissionFactsTests, TheSupportReportReadsTheSameFacts) {
    PermissionSnapshot snapshot;
    snapshot.calendarStore = true;
    snapshot.synthesizeInput = true;
    const auto facts = PermissionFacts::from(snapshot, nullptr, std::nullopt, std::nullopt);
    // The report turns the screen's bool into a state, so false becomes notAllowed. With no
    // other-side history, audio capture is reported as asksOnFirstUse rather than as refused.
    const std::vector<DiagnosticsReport::Permission> expected{
        {"Calendar", State::allowed},
        {"Microphone", State::notAsked},
        {"Synthetic input (XTest)", State::allowed},
        {"Keyboard events (XInput 2)", State::notAllowed},
        {"The screen and the speakers' sound (X11, PulseAudio)", State::notAllowed},
        {"Audio capture", State::asksOnFirstUse},
    };
    EXPECT_EQ(facts.reportPermissions(), expected);
}

// The snapshots are identical, so only the note or the history can make the facts differ. If
// equality skipped either one, a comparison of old and new facts would miss a change in it.
TEST(PermissionFactsTests, NoteAndOtherSideTakePartInEquality) {
    const auto plain = PermissionFacts::from(everythingThere(), nullptr, std::nullopt, std::nullopt);
    EXPECT_NE(plain, PermissionFacts::from(everythingThere(), nullptr, std::nullopt, std::string("note")));
    EXPECT_NE(plain, PermissionFacts::from(everythingThere(), nullptr, OtherSideHistory::worked, std::nullopt));
    EXPECT_EQ(plain, PermissionFacts::from(everythingThere(), nullptr, std::nullopt, std::nullopt));
}

TEST(PermissionFactsTests, OtherSideIsReadFromTheSettings) {
    test::TemporaryHome home;
    DefaultsStore defaults{home.root() / "defaults.json"};
    // Stored words must match exactly: "Worked" with a capital is treated like an absent value,
    // not like "worked".
    const struct {
        std::optional<std::string> stored;
        std::optional<OtherSideHistory> expected;
    } cases[] = {
        {std::nullopt, std::nullopt},
        {"worked", OtherSideHistory::worked},
        {"refused", OtherSideHistory::refused},
        {"Worked", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored.value_or("absent"));
        // One store serves the whole loop, so the absent case has to remove the key. Otherwise its
        // result would depend on which case ran before it.
        if (c.stored)
            defaults.set(OtherSideHistories::key, *c.stored);
        else
            defaults.remove(OtherSideHistories::key);
        // The note is handed through unchanged whatever the store holds.
        const auto facts = PermissionFacts::read(everythingThere(), nullptr, std::string("why"), defaults);
        EXPECT_EQ(facts.otherSide, c.expected);
        EXPECT_EQ(facts.calendarNote, std::optional<std::string>("why"));
    }
    // A value of the wrong type reads as no history instead of failing.
    defaults.set(OtherSideHistories::key, 3);
    EXPECT_EQ(OtherSideHistories::read(defaults), std::nullopt);
}

}  // namespace
}  // namespace corvane
