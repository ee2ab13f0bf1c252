/*
 * Drives an IslandController through its public calls and checks the presentation, tab, pin,
 * keyboard and trace lines that come out. Requests travel a real path: holdBash sends a hook
 * payload over the bridge's socket from another thread, the agent model takes it in, and the
 * island reacts on the test's own thread while the test waits for it. Time does not run by itself
 * here, since panel moves wait in a list until settle runs them and the linger waits for the hand
 * clock. A test fills in the environment and widgets first and then calls makeIsland, which hands
 * them to the controller. The island borrows the fakes, so it has to be reset before those that
 * live inside a test's body or loop.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QVBoxLayout>
#include <future>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include "Bridge/BridgeServer.hpp"
#include "CorvaneApp/Agents/AppModel.hpp"
#include "CorvaneApp/DropBox/IslandExpandedContent.hpp"
#include "CorvaneApp/ExpandedIsland/IslandExpandedView.hpp"
#include "CorvaneApp/ExpandedIsland/TopBar.hpp"
#include "CorvaneApp/GateCards/PermissionCardView.hpp"
#include "CorvaneApp/IslandController/GateSpeech.hpp"
#include "CorvaneApp/IslandController/IslandController.hpp"
#include "CorvaneApp/IslandModel/HoverTrace.hpp"
#include "CorvaneApp/IslandModel/IslandAppearance.hpp"
#include "CorvaneApp/IslandModel/Moments.hpp"
#include "CorvaneApp/Onboarding/OnboardingModel.hpp"
#include "CorvaneApp/Services/ConsentRules/ConsentServices.hpp"
#include "CorvaneApp/Services/DiagnosticLogRules/OwnerLogs.hpp"
#include "CorvaneApp/Views/WhatsNewRules/WhatsNewLaunch.hpp"
#include "Integrations/AgentRegistry.hpp"
#include "IslandKit/Panel/IslandPanel.hpp"
#include "IslandKit/Panel/PanelTimers.hpp"
#include "IslandKit/Panel/PanelValues.hpp"
#include "IslandKit/Panel/PanelWindow.hpp"
#include "Platform/Accessibility/ScreenReaderStatus.hpp"
#include "Platform/Defaults/DefaultsStore.hpp"
#include "Policy/PolicyEngine.hpp"
#include "Policy/PolicyStore.hpp"
#include "Socket/SocketPath.hpp"
#include "Socket/UnixSocketClient.hpp"
#include "Support/Island/HandClock.hpp"
#include "Support/Island/IslandMovesFixture.hpp"
#include "Support/Island/IslandTestBase.hpp"
#include "Support/Services/Application.hpp"
#include "Support/TestEnvironment.hpp"
#include "Support/Wait.hpp"
#include "Wire/BridgeEnvelope.hpp"
#include "Wire/HookPayload.hpp"

using namespace corvane;
using namespace corvane::test;
using namespace std::chrono_literals;

namespace {

// The controller owns the sink, so the sentences go to a vector outside it that the test can still
// read. That vector must outlive the sink.
struct Spoken final : SpeechSink {
    explicit Spoken(std::vector<std::string>& sentences) : sentences_(sentences) {}
    void speak(const std::string& text) override { sentences_.push_back(text); }
    std::vector<std::string>& sentences_;
};

// Gives the same answer for the island's whole life; a test of the other case builds a new island.
struct ScreenReader final : ScreenReaderStatus {
    explicit ScreenReader(bool runs) : runs_(runs) {}
    bool screenReaderRuns() override { return runs_; }
    bool runs_;
};

// Keeps every event it is handed whatever the two flags say, so a test can compare the exact list,
// including an event counted twice.
struct Usage final : UsageCounts {
    bool isAvailable() const override { return available; }
    bool isEnabled() const override { return enabled; }
    void choose(bool on, UsageOrigin) override { choices.push_back(on); }
    void record(const UsageEvent& event) override { events.push_back(event); }
    bool available = false;
    bool enabled = false;
    std::vector<bool> choices;
    std::vector<UsageEvent> events;
};

// Starts switched off with a question waiting, so enabled turns true only if something calls
// setEnabled(true).
struct Crashes final : CrashReporter {
    bool isAvailable() const override { return true; }
    bool isEnabled() const override { return enabled; }
    bool hasQuestionWaiting() const override { return true; }
    void setEnabled(bool on) override { enabled = on; }
    bool enabled = false;
};

struct Registry final : IslandRegistry {
    std::vector<IslandTab> visibleTabs() const override { return tabs; }
    std::vector<IslandTab> tabs;
};

// A battery whose reading the test sets, telling the island as the battery model does.
struct Battery final : IslandBattery {
    // Always holds a value, built from the same state as gutter(), so the two cannot disagree.
    std::optional<Reading> reading() const override { return Reading{state.percentage, state.isPluggedIn, {}}; }
    std::optional<BatteryState> gutter() const override { return state; }
    // The state is stored before the callback runs, so a listener that reads back during the call
    // gets the new values. Without a listener the change is only stored.
    void change(BatteryState next) {
        state = next;
        if (onChange) onChange();
    }
    BatteryState state{.percentage = 67, .minutesRemaining = 90};
};

struct Calendar final : IslandCalendar {
    bool hasGlanceEvent() const override { return soon; }
    bool soon = false;
};

// The agents widget as the island sees it: switched on or off, asking for attention while a request
// waits, its section the gate card of every waiting session.
struct AgentsWidget final : IslandWidget {
    // Keeps a reference to the model, so the model has to outlive the widget and the registry that
    // shares it.
    AgentsWidget(AppModel& model, bool enabled) : model(model), enabled(enabled) {}
    std::string id() const override { return "agents"; }
    std::string displayName() const override { return "AI agents"; }
    bool isToggleable() const override { return true; }
    bool isEnabled() const override { return enabled; }
    // Does not look at enabled, so a switched-off widget still asks for attention while a request
    // waits. The test of the visible tabs relies on this.
    bool demandsAttention() const override { return model.state().attentionCount() > 0; }
    IslandTab tab() const override { return IslandTab::agents; }
    SectionView panelSection() const override {
        // The cards are made from the sessions waiting at the moment the section is built. A
        // section already built does not gain or lose cards by itself; it takes a new one. The
        // function captures this, so it must not be called after the widget is gone.
        return [this](QWidget* parent) -> QWidget* {
            auto* section = new QWidget(parent);
            auto* layout = new QVBoxLayout(section);
            for (const AgentSession& session : model.state().ordered())
                if (session.pendingPermission)
                    layout->addWidget(new PermissionCardView(model, session, *session.pendingPermission, section));
            return section;
        };
    }
    AppModel& model;
    bool enabled;
};

// A Home-tab card that can be switched off, as the sound widget is.
struct HomeCardWidget final : IslandWidget {
    std::string id() const override { return "sound"; }
    std::string displayName() const override { return "Sound"; }
    bool isToggleable() const override { return true; }
    bool isEnabled() const override { return enabled; }
    IslandTab tab() const override { return IslandTab::home; }
    SectionView panelSection() const override {
        return [](QWidget* parent) -> QWidget* {
            auto* card = new QWidget(parent);
            // The name is how the switch-off test finds this card among the content's children.
            card->setObjectName(QStringLiteral("homeCard"));
            // The card is otherwise empty, so it needs a minimum size to take up room in a layout.
            card->setMinimumSize(100, 40);
            return card;
        };
    }
    bool enabled = true;
};

// A temporary home, a real bridge server on its socket and the agent model over it.
class IslandControllerTest : public IslandTestBase {
protected:
    // The base goes first because the temporary home and the defaults come from it. The policy
    // variable is set before the model starts, so a policy home read during the start is already
    // the temporary one.
    void SetUp() override {
        IslandTestBase::SetUp();
        home.setEnv("CORVANE_POLICY_HOME", (home.root() / "policy").string());
        test::startAgentModel(defaults.get(), bridge, model);
    }
    // The island holds raw pointers to the model and the fakes, so it goes before the model is
    // stopped.
    void TearDown() override {
        island.reset();
        test::stopAgentModel(bridge, model);
    }

    // A held Claude Code request to run `command` in session `id`, as corvane-hook hands it over.
    std::future<std::optional<HookDirective>> holdBash(const std::string& id, const std::string& command) {
        // The session id and the event name stand inside the JSON, while the source and the event
        // name also travel as fields of the payload. Tests look the session up by this id.
        nlohmann::json body{{"session_id", id},
                            {"hook_event_name", "PreToolUse"},
                            {"tool_name", "Bash"},
                            {"tool_input", {{"command", command}}}};
        HookPayload call;
        call.source = "claude-code";
        call.eventName = "PreToolUse";
        // Marks the call as one that expects an answer, which is what the returned future delivers
        // once the test resolves the request.
        call.wantsDirective = true;
        call.payload = body.dump();
        call.receivedAt = Date::now();
        // The path is worked out on the test's thread and copied into the task with the payload,
        // so the other thread shares no local variable with this one.
        const std::string path = SocketPath::defaultPath();
        // The send blocks until it is answered or gives up, and the test's thread has to stay free
        // to handle the request, so it runs on a thread of its own. A future from std::async waits
        // in its destructor, so leaving a test early still waits for the send to return.
        return std::async(std::launch::async, [path, call] {
            return UnixSocketClient::send(path, {BridgeEnvelope::hello(), BridgeEnvelope::hookPayload(call)}, true, 20);
        });
    }
    // Uses find because it is polled before the request has reached the model; a session not known
    // yet simply counts as not waiting.
    bool hasPendingGate(const std::string& id) const {
        auto it = model->state().sessions.find(id);
        return it != model->state().sessions.end() && it->second.pendingPermission.has_value();
    }
    // Throws for an unknown id, so call it only after hasPendingGate has answered true for that
    // session.
    const AgentSession& session(const std::string& id) const { return model->state().sessions.at(id); }

    // Works on a copy of environment, so a pointer the test sets in it, such as the battery or
    // registry, must be set before this call; later changes to the member do not reach this
    // island. The model, usage and crash entries are filled in here and replace whatever the test
    // put there.
    void makeIsland(bool screenReaderRuns = false) {
        IslandController::Services services;
        services.environment = environment;
        services.environment.model = model.get();
        services.environment.usageAlerts = &model->usageAlerts();
        services.environment.usageCounts = &usage;
        services.environment.crashReporter = &crashes;
        services.moments = &moments;
        services.defaults = defaults.get();
        services.screens = [] { return std::vector<ScreenFacts>{test::testScreen()}; };
        auto hand = std::make_unique<HandClock>();
        // The raw pointer is taken before ownership moves to the controller. It is good only while
        // that island lives, and the next makeIsland replaces it.
        clock = hand.get();
        services.clock = std::move(hand);
        // The panel's waits collect in panelWaits rather than on a running timer, so no move
        // finishes until settle runs them.
        services.panelTimers = std::make_unique<HandTimers>(panelWaits);
        services.speech = std::make_unique<Spoken>(sentences);
        services.screenReader = std::make_shared<ScreenReader>(screenReaderRuns);
        services.widgets = widgets.get();
        // Reads the member on each call, so a test can change the answer after the island is
        // built.
        services.reduceMotion = [this] { return reduceMotion; };
        services.trace = &hoverTrace;
        island = std::make_unique<IslandController>(std::move(services));
    }

    // Lets the presenter finish every move it started.
    void settle() {
        // A wait that runs may queue another, as when one move ends and the next begins, so the
        // list is taken out whole before it is run and looked at again afterwards. Two waits where
        // the second is queued by the first take two rounds. The limit of 20 keeps a chain that
        // never ends from hanging the test.
        for (int round = 0; round < 20 && !panelWaits.empty(); ++round) {
            auto waits = std::move(panelWaits);
            // A moved-from vector is valid but its contents are unspecified, so it is emptied
            // before the waits can add to it.
            panelWaits.clear();
            for (auto& wait : waits) wait();
        }
    }

    IslandEnvironment environment;
    // Null unless a test makes one before makeIsland, so the island then runs without a widget
    // registry.
    std::unique_ptr<WidgetRegistry> widgets;
    Usage usage;
    Crashes crashes;
    Moments moments;
    HandClock* clock = nullptr;
    std::vector<std::function<void()>> panelWaits;
    std::vector<std::string> sentences;
    // Members are destroyed in reverse order, so the model below would go before the island that
    // points at it; TearDown resets the island first for that reason.
    std::unique_ptr<IslandController> island;
    bool reduceMotion = false;
    std::shared_ptr<BridgeServer> bridge;
    std::unique_ptr<AppModel> model;
};

// The constructor applies once by itself, with no call from the test. A service that caused a
// further apply while being connected would raise the count and add a second apply line.
TEST_F(IslandControllerTest, WithOnlyTheModelConstructionEndsInOneApplyAndRestsCompact) {
    makeIsland();
    EXPECT_EQ(island->applyCount(), 1);
    EXPECT_EQ(island->applied(), IslandPresentation::compact);
    const auto applies = traceLines("apply  ");
    ASSERT_EQ(applies.size(), 1u);
    // The whole line is compared, so a changed flag name, order or default fails here. It ends in
    // "was none" because nothing was applied before it.
    EXPECT_EQ(applies[0],
              "apply  sticky=false peek=false hotkey=false dictate=false scrub=false drop=- suppressed=false "
              "rest=true top=false → compact (was none)");
    EXPECT_EQ(traceLines("slots  ").size(), 1u);
    settle();
    EXPECT_EQ(island->panel()->state(), PanelState::compact);
    // Nothing changed: a second apply writes its apply line but no second slot line, and moves nothing.
    island->apply();
    EXPECT_EQ(traceLines("slots  ").size(), 1u);
    // Only the part from the arrow on is compared. A line without an arrow would make substr throw
    // instead of passing.
    EXPECT_EQ(traceLines("apply  ").back().substr(traceLines("apply  ").back().find(" → ")),
              " → compact (was compact)");
    EXPECT_TRUE(panelWaits.empty());
}

// Both commands contain the word "secret", which lets the test search the trace and the log for
// leaked command text in the same run that checks the speech. The arrivals are counted in both
// rounds, so silence in the second is known to come from the screen reader and not from a missed
// request.
TEST_F(IslandControllerTest, EachNewGateIsSpokenOnlyWhileTheScreenReaderRuns) {
    for (const bool runs : {true, false}) {
        SCOPED_TRACE(runs);
        // The vector belongs to the fixture and still holds the first round's sentences.
        sentences.clear();
        LogCapture log;
        makeIsland(runs);
        auto first = holdBash("s1", "curl -s https://example.org/secret-token");
        ASSERT_TRUE(waitUntil([&] { return hasPendingGate("s1"); }));
        // The model learns of the request first and the island reacts afterwards, so each has its
        // own wait.
        ASSERT_TRUE(waitUntil([&] { return island->applied() == IslandPresentation::expanded; }));
        EXPECT_TRUE(island->stickyExpand());
        EXPECT_EQ(island->uiState().tab().selectedTab(), IslandTab::agents);
        EXPECT_TRUE(island->uiState().tab().askingYou());
        auto second = holdBash("s2", "make deploy-secret");
        ASSERT_TRUE(waitUntil([&] { return hasPendingGate("s2"); }));
        ASSERT_TRUE(waitUntil([&] { return model->state().attentionCount() == 2; }));
        // Lets work already queued for this thread run before the moments are counted, so a late
        // extra arrival would show up.
        QCoreApplication::processEvents();

        std::size_t arrivals = 0;
        for (const auto& line : log.lines())
            if (line.category == "moment" && line.message.find("gateArrived") != std::string::npos) ++arrivals;
        EXPECT_EQ(arrivals, 2u);
        if (runs) {
            ASSERT_EQ(sentences.size(), 2u);
            for (const auto& sentence : sentences) EXPECT_NE(sentence.find("Claude Code"), std::string::npos);
        } else {
            EXPECT_TRUE(sentences.empty());
        }
        // The trace may not hold the word at all, which covers both commands. The log is searched
        // for the longer "secret-token", which only the first command contains.
        EXPECT_EQ(trace().find("secret"), std::string::npos);
        for (const auto& line : log.lines()) EXPECT_EQ(line.message.find("secret-token"), std::string::npos);

        model->resolve(session("s1"), PermissionDecision::allowOnce);
        model->resolve(session("s2"), PermissionDecision::allowOnce);
        ASSERT_TRUE(waitUntil([&] { return model->state().attentionCount() == 0; }));
        QCoreApplication::processEvents();
        EXPECT_FALSE(island->stickyExpand());
        EXPECT_FALSE(island->uiState().tab().askingYou());
        EXPECT_EQ(island->applied(), IslandPresentation::compact);
        // Both senders have their answer by now; waiting here ends their threads before the island
        // goes and the sessions are cleared.
        first.wait();
        second.wait();
        island.reset();
        // The next round uses the same ids, and they have to arrive as new sessions.
        model->clearAllSessions();
    }
}

TEST_F(IslandControllerTest, TheWhatsNewCardHoldsTheIslandAndItsButtonRemembersOnlyALaunchCard) {
    for (const bool remembers : {true, false}) {
        SCOPED_TRACE(remembers);
        // The defaults outlive the round, and a version stored by the first would make the second
        // look as if it had remembered the card.
        defaults->remove(WhatsNewLaunch::lastSeenKey);
        makeIsland();
        island->showWhatsNew(WhatsNew::Card{"9.9.9", "", "", {}, 0}, remembers);
        EXPECT_EQ(island->applied(), IslandPresentation::expanded);
        // The card keeps the island open without pinning it, which is why dismissing the card is
        // enough to bring it back to compact.
        EXPECT_FALSE(island->stickyExpand());
        island->uiState().tab().dismissWhatsNew();
        EXPECT_FALSE(island->uiState().tab().whatsNew());
        EXPECT_EQ(island->applied(), IslandPresentation::compact);
        EXPECT_EQ(defaults->string(WhatsNewLaunch::lastSeenKey),
                  remembers ? std::optional<std::string>("9.9.9") : std::nullopt);
        island.reset();
    }
}

TEST_F(IslandControllerTest, CollapsingWithTheCrashQuestionOpenLeavesReportsOff) {
    makeIsland();
    island->showCrashQuestion(true);
    EXPECT_EQ(island->applied(), IslandPresentation::expanded);
    island->collapseExplicitly();
    EXPECT_FALSE(island->uiState().tab().crashQuestion());
    EXPECT_FALSE(crashes.enabled);
    // Checks that the key is absent, not just false: closing the question is not an answer, so no
    // choice is stored.
    EXPECT_FALSE(defaults->contains(CrashReporter::enabledKey));
    // The launch stored the asked keys; the island does not write them again.
    EXPECT_FALSE(defaults->contains(CrashReporter::askedAfterQuitKey));
    // Without this a pointer still resting on the island could open it again straight after the
    // collapse.
    EXPECT_TRUE(island->hoverSuppressed());
    EXPECT_EQ(island->applied(), IslandPresentation::compact);
}

TEST_F(IslandControllerTest, SetupInThePanelHoldsTheIslandAndEndsOnceWhicheverSideEndsIt) {
    // The step's skip control ends the run; the island's own ending then counts nothing more.
    // Collapsing the island by hand ends a run the same way, counted as skipped.
    for (const bool byCollapse : {false, true}) {
        SCOPED_TRACE(byCollapse);
        defaults->remove(OnboardingModel::completedKey);
        // Makes the run begin at the agents step, which is the step both expected events name.
        defaults->set(OnboardingModel::resumeStepKey, "agents");
        usage.events.clear();
        makeIsland();
        OnboardingModel::Services setupServices;
        setupServices.defaults = defaults.get();
        setupServices.usage = &usage;
        // The clock stands still, so the expected events do not depend on how long the test takes.
        setupServices.clock = [] { return std::chrono::system_clock::time_point(std::chrono::seconds(1'800'000'000)); };
        auto setup = std::make_shared<OnboardingModel>(std::move(setupServices));
        // The run is begun before the island receives it, so its first step is already counted
        // when the island takes over.
        setup->beganFirstRun();
        island->beginOnboarding(setup);
        EXPECT_EQ(island->uiState().setup().onboarding(), setup);
        EXPECT_EQ(island->applied(), IslandPresentation::expanded);

        if (byCollapse) {
            island->collapseExplicitly();
        } else {
            setup->end(OnboardingModel::SetupEnd::skipped);
        }
        EXPECT_FALSE(island->uiState().setup().onboarding());
        if (byCollapse) {
            // The collapse has already run its closing, which lets go of the leaving setup.
            EXPECT_EQ(island->applied(), IslandPresentation::compact);
        } else {
            // The closing move has not been run, so the island still keeps the ended setup for the
            // view that is on its way out.
            EXPECT_EQ(island->uiState().setup().onboardingLeaving(), setup);
        }
        EXPECT_EQ(defaults->value(OnboardingModel::completedKey), nlohmann::json(true));
        EXPECT_FALSE(defaults->contains(OnboardingModel::resumeStepKey));
        // The list must match exactly: one step and one end. If the island's ending were counted
        // on top of the setup's own, a third event would appear.
        EXPECT_EQ(usage.events, (std::vector<UsageEvent>{
                                    UsageEvent::setupStep(SetupStep::agents, 2, std::nullopt),
                                    UsageEvent::setupEnded(UsageEvent::SetupEnd::skipped, SetupStep::agents, 0)}));
        island.reset();
    }
}

TEST_F(IslandControllerTest, TheOpenIslandDrawsSetupThroughTheFactoryTheShellSets) {
    makeIsland();
    std::vector<const OnboardingModel*> built;
    QPointer<QWidget> made;
    // Set before setup begins, since the island calls it when it draws the setup panel. It may be
    // called more than once, so every call is recorded and checked afterwards.
    island->makeSetupPanel = [&](OnboardingModel& model, double maxContentHeight, std::vector<IslandTab>,
                                 std::function<void()> refit, QWidget* parent) -> QWidget* {
        built.push_back(&model);
        EXPECT_GT(maxContentHeight, 0);
        EXPECT_TRUE(refit);
        made = new QWidget(parent);
        return made;
    };
    OnboardingModel::Services setupServices;
    setupServices.defaults = defaults.get();
    auto setup = std::make_shared<OnboardingModel>(std::move(setupServices));
    island->beginOnboarding(setup);
    // The QPointer turns null if the widget is deleted, so a panel that was built and then thrown
    // away does not satisfy the wait.
    ASSERT_TRUE(waitUntil([&] { return made && made->parentWidget(); }));
    for (const OnboardingModel* model : built) EXPECT_EQ(model, setup.get());
    // The factory refers to locals of this test, so the island that holds it goes while they still
    // exist.
    island.reset();
}

TEST_F(IslandControllerTest, ACompactTapOpensPinnedAndByHandLandingOnTheDashboardForAMeeting) {
    struct Case {
        bool registry;
        bool meetingSoon;
        IslandTab expected;
    };
    // The dashboard needs both a registry that lists it and a meeting soon. Taking away either
    // one, as the second and third cases do, lands on home.
    for (const Case& c : {Case{true, true, IslandTab::dashboard}, Case{true, false, IslandTab::home},
                          Case{false, true, IslandTab::home}}) {
        SCOPED_TRACE(testing::Message() << c.registry << c.meetingSoon);
        Registry registry;
        registry.tabs = {IslandTab::home, IslandTab::dashboard, IslandTab::agents};
        Calendar calendar;
        calendar.soon = c.meetingSoon;
        environment.registry = c.registry ? &registry : nullptr;
        environment.calendar = &calendar;
        makeIsland();
        island->compactTapped();
        EXPECT_TRUE(island->stickyExpand());
        EXPECT_FALSE(island->openingByHand());  // the apply consumed it
        EXPECT_EQ(island->applied(), IslandPresentation::expanded);
        EXPECT_EQ(island->uiState().tab().selectedTab(), c.expected);
        // The registry and the calendar end with this pass of the loop, so the island that points
        // at them goes first.
        island.reset();
    }
}

// The same call opens a compact island and closes an expanded one. Closing also clears the pin and
// suppresses hover, so the pointer does not undo it.
TEST_F(IslandControllerTest, TheTrayToggleOpensThenClosesWithHoverSuppressed) {
    makeIsland();
    island->togglePanel();
    EXPECT_EQ(island->applied(), IslandPresentation::expanded);
    EXPECT_NE(traceLines("apply  ").back().find("sticky=true"), std::string::npos);
    island->togglePanel();
    EXPECT_EQ(island->applied(), IslandPresentation::compact);
    const std::string last = traceLines("apply  ").back();
    EXPECT_NE(last.find("sticky=false"), std::string::npos);
    EXPECT_NE(last.find("suppressed=true"), std::string::npos);
    EXPECT_NE(last.find("→ compact (was expanded)"), std::string::npos);
}

TEST_F(IslandControllerTest, TheGateHotkeyBringsAWaitingRequestForwardAndClosesItsOwnTab) {
    struct Agents final : IslandAgentsWidget {
        bool isEnabled() const override { return true; }
        std::optional<std::string> gateHotkeyName() const override { return std::nullopt; }
    } agents;
    environment.agents = &agents;
    makeIsland();
    // The island fills in this callback when it is built, and the test calls it in place of a real
    // key press.
    ASSERT_TRUE(agents.onGateHotkey);

    // Nothing waits: the agents tab opens and stays open, and the keyboard stays where it was.
    agents.onGateHotkey();
    EXPECT_EQ(island->applied(), IslandPresentation::expanded);
    EXPECT_EQ(island->uiState().tab().selectedTab(), IslandTab::agents);
    EXPECT_TRUE(island->stickyExpand());
    EXPECT_FALSE(island->gateHoldsKeyboard());
    EXPECT_FALSE(island->wantsKeyboard());
    EXPECT_FALSE(island->uiState().tab().askingYou());
    // On the open agents tab the key closes the island.
    agents.onGateHotkey();
    EXPECT_EQ(island->applied(), IslandPresentation::compact);
    EXPECT_FALSE(island->stickyExpand());

    // A held request the person closed away: the key brings it forward with the keyboard.
    auto held = holdBash("s1", "make release");
    ASSERT_TRUE(waitUntil([&] { return hasPendingGate("s1"); }));
    ASSERT_TRUE(waitUntil([&] { return island->applied() == IslandPresentation::expanded; }));
    island->collapseExplicitly();
    // Moves the selection away from agents, so the key has to choose the tab again as well as open
    // the island.
    island->uiState().tab().setSelectedTab(IslandTab::home);
    ASSERT_EQ(island->applied(), IslandPresentation::compact);
    agents.onGateHotkey();
    EXPECT_EQ(island->applied(), IslandPresentation::expanded);
    EXPECT_EQ(island->uiState().tab().selectedTab(), IslandTab::agents);
    EXPECT_TRUE(island->uiState().tab().askingYou());
    EXPECT_TRUE(island->stickyExpand());
    // The gate claims the keyboard at once, while wantsKeyboard marks a claim still waiting for
    // the opening move. Running the moves ends that wait.
    EXPECT_TRUE(island->gateHoldsKeyboard());
    ASSERT_TRUE(island->movesPending());
    EXPECT_TRUE(island->wantsKeyboard()) << "the keyboard waits until the opening move settles";
    settle();
    EXPECT_FALSE(island->wantsKeyboard());

    // Answered, the request lets the island and the keyboard go.
    model->resolve(session("s1"), PermissionDecision::allowOnce);
    ASSERT_TRUE(waitUntil([&] { return model->state().attentionCount() == 0; }));
    QCoreApplication::processEvents();
    EXPECT_FALSE(island->gateHoldsKeyboard());
    EXPECT_EQ(island->applied(), IslandPresentation::compact);
    held.wait();
    island.reset();
    // The widget outlives the island, so the island takes its callback back when it goes; a key
    // press after that has nothing to call.
    EXPECT_FALSE(agents.onGateHotkey);
}

TEST_F(IslandControllerTest, QueuedMovesWaitForEachOtherAndASupersededOneIsSkipped) {
    makeIsland();
    settle();
    // Only the first move begins here. The other two queue behind it, and when the compact one
    // gets its turn the target is already expanded, so it is skipped. The last one still begins,
    // which makes two expanded beginnings in the trace.
    island->togglePanel();  // expanded, moving
    island->togglePanel();  // compact, waits
    island->togglePanel();  // expanded again: the compact move is now stale
    settle();
    EXPECT_EQ(traceLines("kit → compact SKIPPED, superseded by expanded").size(), 1u);
    EXPECT_EQ(island->panel()->state(), PanelState::expanded);
    EXPECT_EQ(traceLines("kit → expanded begins").size(), 2u);
}

TEST_F(IslandControllerTest, TheLingerHidesAnIslandThatCannotRestFourSecondsAfterItsLastReason) {
    // With this set, an island that has nothing to show may not stay compact, so the linger ends
    // in hidden.
    defaults->set("notch.hidesIdleStandIn", true);
    makeIsland();
    island->togglePanel();
    island->togglePanel();  // nothing holds it now; an empty stand-in may not rest
    EXPECT_EQ(island->applied(), IslandPresentation::compact);
    // The two steps add up to 4.1 seconds and fall on either side of the four-second limit: still
    // compact at 3.9, hidden after the next 0.2.
    clock->advance(3.9);
    EXPECT_EQ(island->applied(), IslandPresentation::compact);
    clock->advance(0.2);
    EXPECT_EQ(island->applied(), IslandPresentation::hidden);
    EXPECT_NE(traceLines("apply  ").back().find("rest=false top=false → hidden (was compact)"), std::string::npos);
}

TEST_F(IslandControllerTest, TheWidgetsDecideTheVisibleTabsAndAGateCardInsideTakesTheKeyboardOnAPress) {
    for (const bool enabled : {false, true}) {
        SCOPED_TRACE(enabled);
        // The widget's switch is fixed when it is made, so each round builds a new registry. The
        // last round's island is already gone, as it pointed at the old one.
        widgets = std::make_unique<WidgetRegistry>(
            WidgetRegistry::Widgets{std::make_shared<AgentsWidget>(*model, enabled)}, *defaults);
        makeIsland();
        auto* content = qobject_cast<IslandExpandedContent*>(island->panel()->expandedContent());
        ASSERT_NE(content, nullptr);
        EXPECT_TRUE(PanelEnvironment::risesBesideHousing(content));
        EXPECT_EQ(content->topBand(), 24);
        ASSERT_NE(qobject_cast<IslandExpandedView*>(content->expanded()), nullptr);

        // A tab whose widgets are all off falls back to home on the next recompute.
        island->uiState().tab().setSelectedTab(IslandTab::agents);
        // Setting the tab does not check it against the widgets; the recompute does, and moves an
        // unavailable tab to home.
        island->apply();
        EXPECT_EQ(island->uiState().tab().selectedTab(), enabled ? IslandTab::agents : IslandTab::home);

        // A waiting request shows the agents tab even with its widget off.
        auto held = holdBash("k1", "make deploy");
        ASSERT_TRUE(waitUntil([&] { return island->applied() == IslandPresentation::expanded; }));
        settle();
        EXPECT_EQ(island->uiState().tab().selectedTab(), IslandTab::agents);
        PermissionCardView* card = nullptr;
        // The section is built again when the request arrives, so the card is searched for anew on
        // each try while queued events are handled.
        ASSERT_TRUE(waitUntil([&] {
            QCoreApplication::processEvents();
            card = content->findChild<PermissionCardView*>();
            return card != nullptr;
        }));
        EXPECT_FALSE(card->keyboardHeld());
        EXPECT_FALSE(island->gateHoldsKeyboard());
        // A press in the card that owns the keys asks the island for the keyboard.
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(20, 20), card->mapToGlobal(QPointF(20, 20)), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(card, &press);
        EXPECT_TRUE(island->gateHoldsKeyboard());
        // Compares the card with the island's own state instead of a fixed value: whether or not
        // the keyboard has been granted yet, the two must agree.
        EXPECT_EQ(card->keyboardHeld(), island->uiState().keyboard().keyboardHeld());

        model->resolve(session("k1"), PermissionDecision::allowOnce);
        ASSERT_TRUE(waitUntil([&] { return model->state().attentionCount() == 0; }));
        QCoreApplication::processEvents();
        EXPECT_FALSE(island->gateHoldsKeyboard());
        held.wait();
        island.reset();
        model->clearAllSessions();
    }
}

TEST_F(IslandControllerTest, AWidgetSwitchedOffLeavesTheOpenIslandAtOnce) {
    // The test keeps its own share of the card so it can flip the switch while the registry holds
    // the same object.
    auto card = std::make_shared<HomeCardWidget>();
    widgets = std::make_unique<WidgetRegistry>(WidgetRegistry::Widgets{card}, *defaults);
    makeIsland();
    island->togglePanel();
    settle();
    auto* content = qobject_cast<IslandExpandedContent*>(island->panel()->expandedContent());
    ASSERT_NE(content, nullptr);
    // Handles queued events first, then asks for visibility relative to the content, which does
    // not depend on the window being on screen. A card that is still in the tree but hidden counts
    // as gone.
    const auto shown = [&] {
        QCoreApplication::processEvents();
        for (QWidget* found : content->findChildren<QWidget*>(QStringLiteral("homeCard")))
            if (found->isVisibleTo(content)) return true;
        return false;
    };
    ASSERT_TRUE(waitUntil(shown));
    // The switch's change handler asks the island to recompute, as the widget models do.
    card->enabled = false;
    // Changing the flag tells nobody, so the island is asked to recompute by hand.
    island->apply();
    EXPECT_TRUE(waitUntil([&] { return !shown(); }));
    card->enabled = true;
    island->apply();
    EXPECT_TRUE(waitUntil(shown));
}

// A battery's change comes alone, with nothing else that would rebuild the open island's content.
TEST_F(IslandControllerTest, TheOpenIslandsBatteryFollowsEachReading) {
    Battery battery;
    environment.battery = &battery;
    makeIsland();
    island->togglePanel();
    settle();
    auto* content = qobject_cast<IslandExpandedContent*>(island->panel()->expandedContent());
    ASSERT_NE(content, nullptr);
    // Takes the first top bar that has a battery and answers nothing if none has, so the waits
    // below keep polling until one is built.
    const auto shown = [&]() -> std::optional<BatteryState> {
        QCoreApplication::processEvents();
        for (auto* bar : content->findChildren<IslandTopBar*>())
            if (bar->battery()) return bar->battery()->state();
        return std::nullopt;
    };
    ASSERT_TRUE(waitUntil([&] { return shown() && shown()->percentage == 67; }));
    // Both numbers differ from the starting 67 and 90, so a view that updated only one of them, or
    // neither, fails the wait.
    battery.change({.percentage = 8, .minutesRemaining = 10});
    EXPECT_TRUE(waitUntil([&] { return shown() && shown()->percentage == 8 && shown()->minutesRemaining == 10; }));
    island.reset();  // before the battery it holds goes
}

TEST_F(IslandControllerTest, TheOpenIslandStandsOnTheChosenSurfaceAndTheClosedOneOnBlack) {
    IslandAppearance appearance(*defaults);
    environment.appearance = &appearance;
    makeIsland();
    PanelWindow* window = island->panel()->window();
    ASSERT_NE(window, nullptr);
    struct Case {
        IslandSurface surface;
        bool open;
        int red;  // of the window's fill, 0-255
    };
    // The second case keeps the light surface but closes the island, and the fill must still turn
    // black: the choice counts only while the island is open.
    const Case cases[] = {
        {IslandSurface::lightGlass, true, 240},
        {IslandSurface::lightGlass, false, 0},
        {IslandSurface::darkGlass, true, 20},
        {IslandSurface::black, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(toString(c.surface)) + (c.open ? " open" : " closed"));
        appearance.setSurface(c.surface);
        // Toggles only when the island is not yet in the wanted state. Starting compact, the first
        // three cases each toggle once, and the fourth finds the island already open and only
        // changes the surface.
        if ((island->applied() == IslandPresentation::expanded) != c.open) island->togglePanel();
        settle();
        ASSERT_EQ(island->applied() == IslandPresentation::expanded, c.open);
        // Allows a difference of one for rounding in the colour conversion.
        EXPECT_NEAR(window->fill().red(), c.red, 1);
        EXPECT_EQ(island->panel()->backgroundStyle().color(), window->fill());
    }
}

TEST_F(IslandControllerTest, TheOpenIslandShowsTheDropBoxWhileItsStateHoldsAPhaseAndANewViewAfter) {
    makeIsland();
    island->togglePanel();
    settle();
    auto* content = qobject_cast<IslandExpandedContent*>(island->panel()->expandedContent());
    ASSERT_NE(content, nullptr);
    QWidget* first = content->expanded();
    ASSERT_NE(first, nullptr);
    // The content swaps its view during this call, so the checks follow without waiting or
    // settling.
    island->uiState().drop().setDropBox(DropBox::Phase::open);
    EXPECT_TRUE(content->showsPocket());
    EXPECT_EQ(content->expanded(), nullptr);
    // The height is the 24 of the top band plus 118 for the box, 142 in all.
    EXPECT_EQ(content->sizeHint().height(), 24 + 118);
    ASSERT_NE(content->pocket(), nullptr);
    EXPECT_FALSE(content->pocket()->reduceMotion());
    island->uiState().drop().setDropBox(std::nullopt);
    EXPECT_FALSE(content->showsPocket());
    ASSERT_NE(qobject_cast<IslandExpandedView*>(content->expanded()), nullptr);
    EXPECT_NE(content->expanded(), first);

    // A box made while the desktop asks for less motion moves less.
    reduceMotion = true;
    island->uiState().drop().setDropBox(DropBox::Phase::open);
    ASSERT_NE(content->pocket(), nullptr);
    EXPECT_TRUE(content->pocket()->reduceMotion());
}

}  // namespace
