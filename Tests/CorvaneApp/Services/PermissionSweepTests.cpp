/*
 * Runs PermissionSweep::run over fake steps and checks the order of asking, the pause after each
 * ask and the names still missing at the end. The Sweep helper records asks and waits in one list,
 * so that their interleaving can be compared exactly. Later tests use the real pause on the event
 * loop, compare step names and pages, drive the PermissionSwitch calls that look again after a
 * pause, and check that each permission kind reads its own flag of the fake probe.
 */
#include <gtest/gtest.h>

#include <map>

#include "CorvaneApp/Services/PermissionSweep.hpp"
#include "Platform/Permissions/PermissionProbe.hpp"
#include "Support/Fakes/FakePermissionProbe.hpp"
#include "Support/Services/Application.hpp"
#include "Support/TestEnvironment.hpp"
#include "Support/Wait.hpp"
#include "Text/Localization.hpp"

using namespace corvane;
using corvane::test::FakePermissionProbe;
using corvane::test::LogCapture;

namespace {

// A sweep over named fake permissions: `granted` says which are there; asking for one may grant it.
struct Sweep {
    // A name that was not set reads as false, because operator[] inserts a false entry for it. The
    // same holds for grantsWhenAsked.
    std::map<std::string, bool> granted;
    std::map<std::string, bool> grantsWhenAsked;
    std::vector<std::string> events;  // "ask X", "wait 0.4"

    // The steps capture this, so the Sweep has to outlive the run. The first function looks the
    // name up when it is called, so a grant made while asking shows in a later check.
    std::vector<PermissionSweep::Step> steps(const std::vector<std::string>& names) {
        std::vector<PermissionSweep::Step> out;
        for (const auto& name : names) {
            out.push_back({name, [this, name] { return granted[name]; },
                           [this, name](std::function<void()> done) {
                               events.push_back("ask " + name);
                               // The grant is stored before done(), so anything the sweep checks
                               // from done() onwards already sees it.
                               if (grantsWhenAsked[name]) granted[name] = true;
                               done();
                           }});
        }
        return out;
    }
    // Calls the continuation at once, so a whole sweep finishes inside run() without an event
    // loop.
    PermissionSweep::Wait wait() {
        return [this](double seconds, std::function<void()> then) {
            // std::to_string(0.4) gives "0.400000", and its first three characters are "0.4".
            events.push_back("wait " + std::to_string(seconds).substr(0, 3));
            then();
        };
    }
    std::optional<std::vector<std::string>> run(const std::vector<std::string>& names) {
        std::optional<std::vector<std::string>> missing;
        // The result callback writes to a local variable by reference, which works only because
        // wait() and the fake steps never defer. The optional stays empty if the sweep never
        // reports, so that differs from reporting an empty list.
        PermissionSweep::run([this, names] { return steps(names); },
                             [&](std::vector<std::string> result) { missing = std::move(result); }, wait());
        return missing;
    }
};

const std::vector<std::string> kSteps{"Microphone", "Calendar", "Keyboard events (XInput 2)",
                                      "Synthetic input (XTest)"};

}  // namespace

TEST(PermissionSweepRun, EverythingGrantedAsksNothingAndDoesNotPause) {
    Sweep sweep;
    for (const auto& name : kSteps) sweep.granted[name] = true;
    auto missing = sweep.run(kSteps);
    ASSERT_TRUE(missing.has_value());
    EXPECT_TRUE(missing->empty());
    // The list holds waits as well as asks, so an empty one rules out both.
    EXPECT_TRUE(sweep.events.empty());
}

TEST(PermissionSweepRun, AsksEachMissingOneInOrderWithAPauseAfterEach) {
    Sweep sweep;
    sweep.granted = {{"Microphone", false},
                     {"Calendar", true},
                     {"Keyboard events (XInput 2)", false},
                     {"Synthetic input (XTest)", false}};
    // XTest is asked but stays off, so it is the one name that comes back as missing. Calendar is
    // already granted and causes neither an ask nor a wait.
    sweep.grantsWhenAsked = {
        {"Microphone", true}, {"Synthetic input (XTest)", false}, {"Keyboard events (XInput 2)", true}};
    auto missing = sweep.run(kSteps);
    EXPECT_EQ(sweep.events, (std::vector<std::string>{"ask Microphone", "wait 0.4", "ask Keyboard events (XInput 2)",
                                                      "wait 0.4", "ask Synthetic input (XTest)", "wait 0.4"}));
    ASSERT_TRUE(missing.has_value());
    EXPECT_EQ(*missing, std::vector<std::string>{"Synthetic input (XTest)"});
}

// Step A calls done twice. If the second call also moved the sweep on, B could be asked again or
// be skipped; two asks and both names in the result show that it was ignored.
TEST(PermissionSweepRun, AStepThatReportsTwiceMovesTheSweepOnOnce) {
    int asked = 0;
    std::optional<std::vector<std::string>> missing;
    PermissionSweep::run(
        [&] {
            return std::vector<PermissionSweep::Step>{
                {"A", [] { return false; },
                 [&](std::function<void()> done) {
                     ++asked;
                     done();
                     done();
                 }},
                {"B", [] { return false; }, [&](std::function<void()> done) { ++asked, done(); }}};
        },
        [&](std::vector<std::string> result) { missing = std::move(result); },
        [](double, std::function<void()> then) { then(); });
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(missing, (std::vector<std::string>{"A", "B"}));
}

TEST(PermissionSweepRun, RealPauseRunsOnTheEventLoop) {
    corvane::test::ensureApplication();
    bool granted = false;
    std::optional<std::vector<std::string>> missing;
    // No wait function is passed, so the default pause is used. It needs the application object
    // made above, and the result can arrive only while waitUntil is waiting.
    PermissionSweep::run(
        [&] {
            return std::vector<PermissionSweep::Step>{{"Synthetic input (XTest)", [&] { return granted; },
                                                       [&](std::function<void()> done) { granted = true, done(); }}};
        },
        [&](std::vector<std::string> result) { missing = std::move(result); });
    EXPECT_FALSE(missing.has_value());  // the pause is still running
    ASSERT_TRUE(corvane::test::waitUntil([&] { return missing.has_value(); }));
    EXPECT_TRUE(missing->empty());
}

TEST(PermissionSweepRun, StepNamesAndPages) {
    l10n::setUp("en");
    EXPECT_EQ(PermissionSweep::stepName(PermissionKind::microphone), "Microphone");
    EXPECT_EQ(PermissionSweep::stepName(PermissionKind::calendar), "Calendar");
    EXPECT_EQ(PermissionSweep::stepName(PermissionKind::inputMonitoring), "Keyboard events (XInput 2)");
    EXPECT_EQ(PermissionSweep::stepName(PermissionKind::accessibility), "Synthetic input (XTest)");
    EXPECT_EQ(PermissionPage::button(), "Open Settings");
    l10n::setUp("es");
    EXPECT_EQ(PermissionSweep::stepName(PermissionKind::calendar), "Calendario");
    EXPECT_EQ(PermissionPage::button(), "Abrir Ajustes");
    // The language is shared by the whole process; left at Spanish, it would reach the tests that
    // run after this one.
    l10n::setUp("en");

    // Two pages made separately for one kind have to be equal, so the comparison goes by content
    // and not by object.
    EXPECT_EQ(PermissionPage::permission(PermissionKind::calendar),
              PermissionPage::permission(PermissionKind::calendar));
    EXPECT_NE(PermissionPage::permission(PermissionKind::calendar),
              PermissionPage::permission(PermissionKind::microphone));
    EXPECT_EQ(PermissionPage::automation(), PermissionPage::automation());
    EXPECT_NE(PermissionPage::automation(), PermissionPage::permission(PermissionKind::accessibility));
    // No privacy lists on this desktop: nothing to open, no button to show.
    EXPECT_FALSE(PermissionPage::automation().isShown());
    EXPECT_FALSE(PermissionPage::permission(PermissionKind::microphone).open());
}

// The first callback runs straight away. If the second returns true the call ends there; if it
// returns false, the third is asked after the pause, and a false answer from it is logged as still
// off.
TEST(PermissionSwitches, InputMonitoringRearmsTheHoldKeyAndOpensNoListWhenWatched) {
    corvane::test::ensureApplication();
    LogCapture log;
    int rearmed = 0;
    int asked = 0;
    // The pause is the test's: whatever would run after it is kept here.
    std::vector<std::function<void()>> paused;
    // The comma expression counts the call and then answers false, so asked shows whether the
    // check ran at all.
    PermissionSwitch::allowInputMonitoring([&] { ++rearmed; }, [] { return true; }, [&] { return ++asked, false; },
                                           [&](double, std::function<void()> then) { paused.push_back(then); });
    EXPECT_EQ(rearmed, 1);
    EXPECT_TRUE(paused.empty());
    EXPECT_EQ(asked, 0);  // the hold key works: no list, no later check

    // This call uses the default pause, so the third callback is reached only later, while
    // waitUntil is waiting.
    PermissionSwitch::allowInputMonitoring([&] { ++rearmed; }, [] { return false; }, [&] { return ++asked, false; });
    EXPECT_TRUE(corvane::test::waitUntil([&] { return asked == 1; }));
    EXPECT_TRUE(log.contains("permissions", "still off: inputMonitoring"));

    // asked carries on from 1, so this check brings it to 2. It answers true, and therefore no
    // "still off" line may appear for accessibility.
    PermissionSwitch::allowAccessibility([&] { return ++asked, true; });
    EXPECT_TRUE(corvane::test::waitUntil([&] { return asked == 2; }));
    EXPECT_FALSE(log.contains("permissions", "still off: accessibility"));
}

TEST(PermissionProbes, EachKindReadsItsOwnProbe) {
    struct Case {
        PermissionKind kind;
        // A pointer to a member lets one loop switch on a different flag of the fake for each row.
        bool FakePermissionProbe::*flag;
    } cases[] = {
        {PermissionKind::screenRecording, &FakePermissionProbe::screen},
        {PermissionKind::accessibility, &FakePermissionProbe::input},
        {PermissionKind::inputMonitoring, &FakePermissionProbe::keys},
        {PermissionKind::microphone, &FakePermissionProbe::microphone},
        {PermissionKind::calendar, &FakePermissionProbe::calendar},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(toString(c.kind)));
        // A new probe for each row keeps the flag set for one kind from leaking into the next.
        FakePermissionProbe probe;
        EXPECT_FALSE(permissionGranted(c.kind, probe));
        probe.*c.flag = true;
        EXPECT_TRUE(permissionGranted(c.kind, probe));
        // With a single flag on, the other four kinds must still read false. This catches two
        // kinds that read the same flag.
        for (const auto& other : cases)
            if (other.kind != c.kind) {
                EXPECT_FALSE(permissionGranted(other.kind, probe));
            }
    }
}
