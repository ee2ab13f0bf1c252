/*
 * Drives the setup model through its five steps with fake services, a clock moved by hand and a
 * real defaults store in a temporary folder. Tests seed the store first, build the model with
 * make(), start the run with beganFirstRun(), then move with advance() and retreat() and finish
 * with end() or counted(). What they check is the step shown, the usage events in order, and the
 * resume and completed keys left for the next launch. The fakes belong to the fixture and the
 * model works on them through pointers, so a test can change an answer after the model is built.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <string>
#include <vector>

#include "CorvaneApp/Onboarding/OnboardingModel.hpp"
#include "CorvaneApp/Services/ConsentRules/ConsentServices.hpp"
#include "Platform/Defaults/DefaultsStore.hpp"
#include "Support/TestEnvironment.hpp"
#include "Text/Localization.hpp"

namespace corvane {
namespace {

using Step = OnboardingModel::Step;
using SetupEnd = OnboardingModel::SetupEnd;
using namespace std::chrono_literals;

// Keeps events in arrival order, so a test can compare the whole list and notice an extra or
// missing one.
struct FakeCounter final : UsageCounts {
    bool available = true;
    std::vector<UsageEvent> events;
    bool isAvailable() const override { return available; }
    bool isEnabled() const override { return true; }
    void choose(bool, UsageOrigin) override {}
    void record(const UsageEvent& event) override { events.push_back(event); }
};

// The returned function reads at through this on each call, so moving at after the model is built
// changes the time the model sees. The clock object must stay in place for as long as the model
// uses it.
struct ManualClock {
    std::chrono::system_clock::time_point at{std::chrono::seconds(1'800'000'000)};
    OnboardingModel::Clock clock() {
        return [this] { return at; };
    }
};

struct FakeAgents final : OnboardingModel::Agents {
    std::vector<OnboardingModel::AgentRow> list;
    std::vector<AgentKind> connected;
    int refreshes = 0;
    std::vector<OnboardingModel::AgentRow> rows() const override { return list; }
    void refresh() override { ++refreshes; }
    // The kind is copied out before the list is cleared, so the record holds even if row refers
    // into that list.
    void connectInSetup(const OnboardingModel::AgentRow& row) override {
        connected.push_back(row.kind);
        // Connecting reloads the rows: the walk must go on over the list it took.
        list.clear();
    }
};

// Logs a name per request, so a test sees both which permission was asked for and that no other
// was.
struct FakeDictation final : OnboardingModel::DictationAccess {
    std::vector<std::string> calls;
    void requestMicrophone() override { calls.push_back("microphone"); }
    void requestKeyAccess() override { calls.push_back("key"); }
    void requestTyping() override { calls.push_back("typing"); }
};

struct FakeCalendar final : OnboardingModel::CalendarAccess {
    // Empty means there is no card to show, which is different from a card whose remedy is
    // nothing.
    std::optional<CalendarAccessCard> card;
    int requests = 0;
    std::optional<CalendarAccessCard> accessCard() const override { return card; }
    void requestAccess() override { ++requests; }
};

// Position counts from one. The seconds are the time spent on the step that was left, not on the
// one named, so the first event of a run carries none.
UsageEvent stepEvent(Step step, int position, std::optional<std::int64_t> seconds = std::nullopt) {
    return UsageEvent::setupStep(step, position, seconds);
}

class OnboardingModelTest : public ::testing::Test {
protected:
    void SetUp() override { l10n::setUp("en"); }

    // Passes raw pointers to fixture members. The model a test holds is a local, so it is
    // destroyed before the members it points to.
    std::unique_ptr<OnboardingModel> make() {
        OnboardingModel::Services services;
        services.defaults = &defaults;
        services.agents = &agents;
        services.usage = &counter;
        services.dictation = &dictation;
        services.calendar = &calendar;
        services.clock = clock.clock();
        // Reads the member on every call, so a test may assign readings after make() and the model
        // picks them up at its next read.
        services.readPermissions = [this] { return readings; };
        return std::make_unique<OnboardingModel>(std::move(services));
    }

    // Empty when the key is absent, which is how the tests check that no resume point is left.
    std::optional<std::string> resumeStep() const { return defaults.string(OnboardingModel::resumeStepKey); }
    // An absent key and a stored false both count as not completed.
    bool isCompleted() const { return defaults.value(OnboardingModel::completedKey) == nlohmann::json(true); }

    // Declared before the store because the store's initialiser uses its path.
    test::TemporaryFolder folder;
    DefaultsStore defaults{folder.path() / "defaults.json"};
    FakeCounter counter;
    ManualClock clock;
    FakeAgents agents;
    FakeDictation dictation;
    FakeCalendar calendar;
    OnboardingModel::PermissionReadings readings;
};

TEST_F(OnboardingModelTest, AFreshLaunchShowsWelcomeAndCountsTheFirstStep) {
    ASSERT_TRUE(OnboardingModel::shouldPresentAtLaunch(defaults, {}));
    auto model = make();
    EXPECT_EQ(model->plan().step(), Step::welcome);
    EXPECT_FALSE(model->isResuming());
    model->beganFirstRun();
    EXPECT_EQ(counter.events, std::vector<UsageEvent>{stepEvent(Step::welcome, 1)});
}

// shouldPresentAtLaunch() is more than a question: it also writes to the store. With setup
// completed it drops a leftover resume step; in a fresh store, one installed agent is enough to
// mark setup completed.
TEST_F(OnboardingModelTest, AConnectedAgentWithoutResumePointMarksSetupCompletedAtLaunch) {
    defaults.set(OnboardingModel::resumeStepKey, "agents");
    defaults.set(OnboardingModel::completedKey, true);
    EXPECT_FALSE(OnboardingModel::shouldPresentAtLaunch(defaults, {}));
    EXPECT_FALSE(resumeStep());

    test::TemporaryFolder other;
    DefaultsStore fresh(other.path() / "defaults.json");
    // The installed status comes second, so the check has to look past the first agent.
    EXPECT_FALSE(OnboardingModel::shouldPresentAtLaunch(
        fresh, {HookInstallStatus::notInstalled(), HookInstallStatus::installed()}));
    EXPECT_EQ(fresh.value(OnboardingModel::completedKey), nlohmann::json(true));
    EXPECT_FALSE(fresh.string(OnboardingModel::resumeStepKey));
}

TEST_F(OnboardingModelTest, AnInterruptedRunResumesWhereItWasLeft) {
    defaults.set(OnboardingModel::resumeStepKey, "features");
    EXPECT_TRUE(OnboardingModel::leftHalfway(defaults));
    // The resume point outranks the connected agent. Without it, the same installed status would
    // mark setup completed and show nothing, as in the test above.
    EXPECT_TRUE(OnboardingModel::shouldPresentAtLaunch(defaults, {HookInstallStatus::installed()}));
    auto model = make();
    EXPECT_EQ(model->plan().step(), Step::features);
    EXPECT_TRUE(model->isResuming());
    model->beganFirstRun();
    // A resumed run starts counting at its own position, 3, and still without seconds, as no step
    // was left in this run.
    EXPECT_EQ(counter.events, std::vector<UsageEvent>{stepEvent(Step::features, 3)});
    QSignalSpy resuming(model.get(), &OnboardingModel::isResumingChanged);
    // Any move ends the resumed state, backwards included. It is signalled once, and the stored
    // step follows the move from features to agents.
    model->retreat();
    EXPECT_FALSE(model->isResuming());
    EXPECT_EQ(resuming.count(), 1);
    EXPECT_EQ(resumeStep(), "agents");
}

// The launch check looks at whether a resume step is stored, while the model needs a name it
// knows. An unknown name therefore still brings setup up, but at the start and not as resumed.
TEST_F(OnboardingModelTest, AStoredNameThatIsNoStepStartsAtWelcomeButStillCountsAsHalfway) {
    defaults.set(OnboardingModel::resumeStepKey, "somewhere");
    EXPECT_TRUE(OnboardingModel::shouldPresentAtLaunch(defaults, {HookInstallStatus::installed()}));
    auto model = make();
    EXPECT_EQ(model->plan().step(), Step::welcome);
    EXPECT_FALSE(model->isResuming());
}

// Builds the model without the launch check, which would have removed the stale step first. The
// model has to give the completed key precedence by itself.
TEST_F(OnboardingModelTest, ACompletedSetupIgnoresItsStoredResumeStep) {
    defaults.set(OnboardingModel::completedKey, true);
    defaults.set(OnboardingModel::resumeStepKey, "permissions");
    auto model = make();
    EXPECT_EQ(model->plan().step(), Step::welcome);
    EXPECT_FALSE(model->isResuming());
}

// Traced: 12.9 s on welcome is cut to 12, a clock set back by 5 s gives 0 and not a negative
// number, and 1.5 s on features is cut to 1.
TEST_F(OnboardingModelTest, MovesCountWholeSecondsOnTheStepBefore) {
    auto model = make();
    model->beganFirstRun();
    clock.at += 12900ms;
    model->advance();
    clock.at -= 5s;  // the clock went back
    model->advance();
    clock.at += 1500ms;
    model->retreat();
    EXPECT_EQ(counter.events,
              (std::vector<UsageEvent>{stepEvent(Step::welcome, 1), stepEvent(Step::agents, 2, 12),
                                       stepEvent(Step::features, 3, 0), stepEvent(Step::agents, 2, 1)}));
    EXPECT_EQ(resumeStep(), "agents");
}

// There is no step before welcome, so the plan stays put, but the step is still stored and counted
// again with the 4 s spent on it.
TEST_F(OnboardingModelTest, RetreatOnWelcomeStaysAndStillCountsAsAMove) {
    auto model = make();
    model->beganFirstRun();
    clock.at += 4s;
    model->retreat();
    EXPECT_EQ(model->plan().step(), Step::welcome);
    EXPECT_EQ(resumeStep(), "welcome");
    EXPECT_EQ(counter.events, (std::vector<UsageEvent>{stepEvent(Step::welcome, 1), stepEvent(Step::welcome, 1, 4)}));
}

TEST_F(OnboardingModelTest, AdvancingOnFinishEndsAsDoneOnceWhoeverEndsFirst) {
    defaults.set(OnboardingModel::resumeStepKey, "finish");
    auto model = make();
    int closes = 0;
    // Stands in for a surface that reports a skip whenever it closes. The one ended event must
    // still say done, so the model has to count its own ending before it calls this.
    model->setOnClose([&] {
        ++closes;
        model->counted(SetupEnd::skipped);  // the surface's own end handling
    });
    model->beganFirstRun();
    // 30.5 s on the last step is counted as 30.
    clock.at += 30500ms;
    model->advance();
    EXPECT_TRUE(model->didFinish());
    EXPECT_TRUE(isCompleted());
    EXPECT_FALSE(resumeStep());
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(counter.events, (std::vector<UsageEvent>{stepEvent(Step::finish, 5),
                                                       UsageEvent::setupEnded(SetupEnd::done, Step::finish, 30)}));
}

// Whichever ending comes first is the one counted. The five events are the first step, three moves
// and one end; the later calls, even the one saying done, add nothing. The 120 s run from the
// arrival on permissions.
TEST_F(OnboardingModelTest, TheSurfaceEndingARunCountsItAsSkippedOnce) {
    auto model = make();
    model->beganFirstRun();
    model->advance();
    model->advance();
    model->advance();
    clock.at += 2min;
    model->counted(SetupEnd::skipped);  // the island collapsed, or the window closed
    model->end(SetupEnd::skipped);
    model->counted(SetupEnd::done);
    // Checked first because back() on an empty list is undefined.
    ASSERT_EQ(counter.events.size(), 5u);
    EXPECT_EQ(counter.events.back(), UsageEvent::setupEnded(SetupEnd::skipped, Step::permissions, 120));
    EXPECT_TRUE(isCompleted());
}

TEST_F(OnboardingModelTest, ARestartedRunCountsNothingAndLeavesNoResumeStepOnceCompleted) {
    auto model = make();
    model->beganFirstRun();
    model->end(SetupEnd::skipped);
    counter.events.clear();
    model->advance();  // away from the start, so the restart has somewhere to come back from
    counter.events.clear();
    // The spies are attached after the preparation, so they count just the signals of the restart.
    QSignalSpy plan(model.get(), &OnboardingModel::planChanged);
    QSignalSpy finished(model.get(), &OnboardingModel::didFinishChanged);
    model->restart(Step::welcome, false);
    EXPECT_EQ(plan.count(), 2);  // back to the start, then the jump always tells
    EXPECT_EQ(finished.count(), 1);
    EXPECT_FALSE(model->didFinish());
    // A restart has the agents read again, as their state may have changed since the last run.
    EXPECT_EQ(agents.refreshes, 1);
    model->advance();
    model->advance();
    model->end(SetupEnd::done);
    EXPECT_TRUE(counter.events.empty());
    // Moves made after setup is completed must not leave a resume step, or the store would
    // describe a finished setup as halfway.
    EXPECT_FALSE(resumeStep());
}

// Each row gets its own store and leaves the guide in one of three ways: closed by the surface,
// skipped, or done. Being left partway reopens the guide at that step, so 2 moves from welcome
// give features. Four moves reach the last step, where a further advance is done and the guide
// starts over at welcome.
TEST_F(OnboardingModelTest, TheGuidePicksUpAtTheStepWhereThePersonLeftIt) {
    struct Case {
        const char* name;
        // Minus one means the run is never begun, so the model exists but has counted and moved
        // nothing.
        int moves;  // steps advanced before the guide was left
        bool closedBySurface;
        Step opensAt;
    } cases[] = {
        {"never opened", -1, false, Step::welcome},
        {"skipped on the first step", 0, false, Step::welcome},
        {"skipped at step 3", 2, false, Step::features},
        {"window closed at step 2", 1, true, Step::agents},
        {"window closed at step 4", 3, true, Step::permissions},
        {"seen to the end", 4, false, Step::welcome},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::TemporaryFolder other;
        DefaultsStore fresh(other.path() / "defaults.json");
        // Only the store and the clock are set. The model has to run without a counter, agents,
        // dictation or calendar.
        OnboardingModel::Services services;
        services.defaults = &fresh;
        services.clock = clock.clock();
        OnboardingModel model(std::move(services));
        if (c.moves >= 0) {
            model.beganFirstRun();
            for (int i = 0; i < c.moves; ++i) model.advance();
            // The surface reports through counted() and does not call end(), so that path alone
            // must leave the right step for the guide.
            if (c.closedBySurface)
                model.counted(SetupEnd::skipped);
            else if (!model.plan().isLast())
                model.end(SetupEnd::skipped);
            else
                model.advance();  // Done on the last step
        }
        EXPECT_EQ(OnboardingModel::guideStep(fresh), c.opensAt);
    }
}

TEST_F(OnboardingModelTest, TheGuideOpenedAgainAndLeftElsewhereOpensThereNext) {
    auto model = make();
    model->beganFirstRun();
    model->advance();
    model->advance();
    model->end(SetupEnd::skipped);
    ASSERT_EQ(OnboardingModel::guideStep(defaults), Step::features);
    // The second argument asks for the resumed state. It is granted although setup is completed,
    // unlike at construction, where a completed setup ignores its stored step.
    model->restart(OnboardingModel::guideStep(defaults), true);
    EXPECT_EQ(model->plan().step(), Step::features);
    EXPECT_EQ(model->plan().position(), 3);
    EXPECT_TRUE(model->isResuming());
    // Leaving from agents moves the guide's starting point back with it: the last place left
    // counts, not the furthest one reached.
    model->retreat();
    model->end(SetupEnd::skipped);
    EXPECT_EQ(OnboardingModel::guideStep(defaults), Step::agents);
    // Seen to the end, the guide starts over.
    model->restart(OnboardingModel::guideStep(defaults), true);
    while (!model->plan().isLast()) model->advance();
    model->advance();
    EXPECT_EQ(OnboardingModel::guideStep(defaults), Step::welcome);
}

TEST_F(OnboardingModelTest, TheModelRowsButtonOpensTheAddressFieldWhereTheShellSaysItIs) {
    auto model = make();
    model->performLocalModelButton();  // nothing installed: nothing happens
    int opened = 0;
    model->setOnOpenLocalModelAddress([&] { ++opened; });
    model->performLocalModelButton();
    EXPECT_EQ(opened, 1);
}

// The asked key means the person has seen the offer, so it may be written only if welcome really
// made one. Otherwise the question would be lost for a later launch.
TEST_F(OnboardingModelTest, LeavingWelcomeCountsAsAskedOnlyWhenCountsAreOffered) {
    {
        auto model = make();
        ASSERT_TRUE(model->offersUsageCounts());
        model->advance();
        EXPECT_EQ(defaults.value(UsageCounts::askedKey), nlohmann::json(true));
    }
    defaults.remove(UsageCounts::askedKey);
    // Without this the second model would resume at agents, and its advance would not be leaving
    // welcome at all.
    defaults.remove(OnboardingModel::resumeStepKey);
    counter.available = false;
    auto model = make();
    EXPECT_FALSE(model->offersUsageCounts());
    model->advance();
    EXPECT_FALSE(defaults.value(UsageCounts::askedKey));
}

TEST_F(OnboardingModelTest, InstallAllConnectsTheUnconnectedRowsInOrder) {
    // Two of the four can be installed: codex and the unknown kind. The status decides and not the
    // kind, so an installed row and one in conflict are both passed over.
    agents.list = {{AgentKind::claudeCode, HookInstallStatus::installed()},
                   {AgentKind::codex, HookInstallStatus::notInstalled()},
                   {AgentKind::cursor, HookInstallStatus::conflict("not ours")},
                   {AgentKind::unknown, HookInstallStatus::notInstalled()}};
    auto model = make();
    EXPECT_TRUE(model->anyHookInstalled());
    EXPECT_EQ(model->installableCount(), 2);
    model->installAll();
    EXPECT_EQ(agents.connected, (std::vector<AgentKind>{AgentKind::codex, AgentKind::unknown}));

    agents.list.clear();
    agents.connected.clear();
    EXPECT_FALSE(model->anyHookInstalled());
    EXPECT_EQ(model->installableCount(), 0);
    model->installAll();
    EXPECT_TRUE(agents.connected.empty());
}

// The readings stand in the order microphone, input monitoring, accessibility, and the first that
// is not allowed names the step. A request goes out only where asking can still help: a microphone
// that was refused or is restricted gives the step but no call.
TEST_F(OnboardingModelTest, DictationStepFromHandBuiltReadings) {
    using R = PermissionReading;
    using Mic = DictationSwitches::Microphone;
    auto model = make();
    struct Case {
        OnboardingModel::PermissionReadings readings;
        std::optional<DictationSwitches::Step> step;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {{R::notAsked, R::notAsked, R::notAsked}, DictationSwitches::Step::microphone, {"microphone"}},
        {{R::asksOnFirstUse, R::allowed, R::allowed}, DictationSwitches::Step::microphone, {"microphone"}},
        {{R::restricted, R::allowed, R::allowed}, DictationSwitches::Step::microphone, {}},
        {{R::notAllowed, R::allowed, R::allowed}, DictationSwitches::Step::microphone, {}},
        {{R::allowed, R::notAsked, R::notAsked}, DictationSwitches::Step::inputMonitoring, {"key"}},
        {{R::allowed, R::notWorking, R::allowed}, DictationSwitches::Step::inputMonitoring, {}},
        {{R::allowed, R::allowed, R::notAllowed}, DictationSwitches::Step::accessibility, {"typing"}},
        {{R::allowed, R::allowed, R::allowed}, std::nullopt, {}},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        readings = cases[i].readings;
        dictation.calls.clear();
        DictationSwitches switches = model->readDictationSwitches();
        EXPECT_EQ(switches.current(), cases[i].step) << "case " << i;
        model->performDictationStep(switches);
        EXPECT_EQ(dictation.calls, cases[i].calls) << "case " << i;
    }
    // A restricted microphone reads as blocked, and a permission that is notWorking does not count
    // as switched on.
    readings = {R::restricted, R::notWorking, R::allowed};
    EXPECT_EQ(model->readDictationSwitches(), DictationSwitches(Mic::blocked, false, true, true));
}

TEST_F(OnboardingModelTest, CalendarRemedy) {
    using Remedy = CalendarAccessCard::Remedy;
    auto model = make();
    // With no card there is no remedy, so the button must do nothing.
    model->performCalendarRemedy();
    EXPECT_EQ(calendar.requests, 0);
    struct Case {
        Remedy remedy;
        int requests;
    };
    for (Case c : {Case{Remedy::ask, 1}, Case{Remedy::tryAgain, 1}, Case{Remedy::openSystemSettings, 0},
                   Case{Remedy::nothing, 0}}) {
        calendar.requests = 0;
        // The card changes after the model was built and without a recheck, so the remedy is taken
        // from the calendar at the moment of the press and not from the card the model keeps.
        calendar.card = CalendarAccessCard{"sentence", c.remedy, true};
        model->performCalendarRemedy();
        EXPECT_EQ(calendar.requests, c.requests) << static_cast<int>(c.remedy);
    }
}

// A recheck signals only when the card differs from the one kept: the same card gives 0 changes,
// another card 1, and a card that disappears counts as a change too, making 2.
TEST_F(OnboardingModelTest, TheCalendarCardIsReadAtStartAndAgainOnlySignallingChanges) {
    const CalendarAccessCard invite{"invite", CalendarAccessCard::Remedy::ask, false};
    calendar.card = invite;
    auto model = make();
    EXPECT_EQ(model->calendarCard(), invite);
    int changes = 0;
    QObject::connect(model.get(), &OnboardingModel::calendarCardChanged, [&] { ++changes; });
    model->recheckCalendar();
    EXPECT_EQ(changes, 0);
    const CalendarAccessCard refused{"refused", CalendarAccessCard::Remedy::openSystemSettings, true};
    calendar.card = refused;
    model->recheckCalendar();
    EXPECT_EQ(model->calendarCard(), refused);
    EXPECT_EQ(changes, 1);
    calendar.card.reset();
    model->recheckCalendar();
    EXPECT_FALSE(model->calendarCard().has_value());
    EXPECT_EQ(changes, 2);
}

TEST_F(OnboardingModelTest, TheModelRowSaysThereIsNoModelHereAndTellsOnlyOfChanges) {
    std::optional<ModelAvailability> preview;
    OnboardingModel::Services services;
    services.defaults = &defaults;
    // Captures the local by reference, so assigning preview later changes the answer of the next
    // recheck. While it is empty, the row falls back to a device that is not eligible.
    services.previewAvailability = [&] { return preview; };
    // Passed as a copy, since the same services are altered below for a second model.
    OnboardingModel model(services);
    EXPECT_EQ(model.localModelRow(), OnDeviceModelSetup::row(ModelAvailability::deviceNotEligible()));
    EXPECT_FALSE(model.localModelRow().button);
    QSignalSpy changed(&model, &OnboardingModel::localModelChanged);
    model.recheckLocalModel();
    EXPECT_EQ(changed.count(), 0);
    preview = ModelAvailability::ready();
    model.recheckLocalModel();
    // A second recheck with the same answer must stay silent, so the count below is 1 and not 2.
    model.recheckLocalModel();
    EXPECT_EQ(changed.count(), 1);
    EXPECT_TRUE(model.localModelRow().isOn);

    // The preview is taken away so that the drill setting alone decides the row.
    services.previewAvailability = nullptr;
    services.drillHidesModel = true;
    OnboardingModel drilled(services);
    EXPECT_EQ(drilled.localModelRow(), OnDeviceModelSetup::row(ModelAvailability::needsOnDeviceModel()));
}

}  // namespace
}  // namespace corvane
