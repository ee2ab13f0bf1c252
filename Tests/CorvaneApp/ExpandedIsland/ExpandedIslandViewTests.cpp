/*
 * Builds the expanded island's views on hand-made data and checks what they report, where they lie
 * and which colours they paint. The fixture owns the shared state: tests set `sessions` or
 * `uiState`, and the views read them back through the callbacks that `registry()` and `sources()`
 * hand out. Changes reach a view through a refresh, a tab switch or a click, and some show up only
 * after the event loop has run, so those checks wait. Controls are found by accessible name or by
 * type, and rebuilds are told apart from reuse by comparing widget pointers.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCoreApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <memory>

#include "CorvaneApp/ExpandedIsland/AgentsTestWidget.hpp"
#include "CorvaneApp/ExpandedIsland/AgentsViews.hpp"
#include "CorvaneApp/ExpandedIsland/IslandExpandedView.hpp"
#include "CorvaneApp/ExpandedIsland/TopBar.hpp"
#include "CorvaneApp/Feel/ScrollEndTick.hpp"
#include "CorvaneApp/IslandModel/HoverTrace.hpp"
#include "CorvaneApp/IslandModel/IslandUiState.hpp"
#include "CorvaneApp/IslandModel/Moments.hpp"
#include "CorvaneApp/Services/DiagnosticLogRules/OwnerLogs.hpp"
#include "CorvaneApp/Views/ProblemCard.hpp"
#include "CorvaneApp/Widgets/Agents/AgentsWidgetModel.hpp"
#include "CorvaneApp/Widgets/Agents/UsageLineView.hpp"
#include "CorvaneApp/Widgets/WidgetPictures.hpp"
#include "CorvaneApp/Widgets/WidgetViews/IslandCommon.hpp"
#include "CorvaneApp/Widgets/WidgetViews/WidgetViewKit.hpp"
#include "IslandKit/Theme/FocusRings.hpp"
#include "IslandKit/Theme/Theme.hpp"
#include "Platform/Defaults/DefaultsStore.hpp"
#include "Support/TestEnvironment.hpp"
#include "Support/Wait.hpp"

namespace corvane {
namespace {

using test::running;

QString u(const char* text) { return QString::fromUtf8(text); }

// Registers while the program's globals are initialised, before the tests run. GoogleTest takes
// ownership of the environment, so nothing here deletes it; the variable exists to make the call
// happen.
const auto* const environment = ::testing::AddGlobalTestEnvironment(new test::WidgetViewsEnvironment);

// Members are built in the order they are declared and destroyed in reverse, and later ones are
// handed earlier ones: the store's path comes from `home`, the trace takes `ownerLogs`, and
// `agents` takes `defaults`. Moving one above what it is built from would hand it an object that
// does not exist yet.
class ExpandedIslandViews : public ::testing::Test {
protected:
    // The text scale is static, so a value left behind by one test would reach the next. The fixed
    // heights checked below, such as 27 and 28 for buttons, are for scale 1.0.
    void SetUp() override { Theme::setTextScale(1.0); }

    test::TemporaryHome home;
    // Closed unless a test opens it, as the process entry does.
    OwnerLogs ownerLogs;
    HoverTrace hoverTrace{ownerLogs, nullptr};
    DefaultsStore defaults{home.root() / "defaults.json"};
    IslandUiState uiState;
    // What the agents widget shows, read from no file.
    std::unique_ptr<AgentsWidgetModel> agents =
        AgentsWidgetModel::previewing({}, std::nullopt, AgentsConnection({"Claude Code"}, {}), false, defaults);
    // Read through `this` at the moment a view asks, so a test can change the list after the view
    // exists; the view then has to refresh to show it.
    std::vector<AgentSession> sessions;

    // Gives a registry holding the agents widget alone, which leaves the home tab without widgets.
    // The widget gets a bare pointer to `agents` and a lambda on the fixture, so neither may
    // outlive the test.
    WidgetRegistry registry() {
        auto widget = std::make_shared<test::AgentsTestWidget>();
        widget->sources.sessions = [this] { return sessions; };
        widget->sources.agents = agents.get();
        return WidgetRegistry({widget}, defaults);
    }
    // Count and clearing both work on the same `sessions` that the registry's widget draws, so the
    // number on the tab and the rows under it cannot come from different lists. Tests that need
    // moments, a trace or a prompt bar add them to the returned copy.
    ExpandedIslandSources sources() {
        ExpandedIslandSources s;
        s.sessionCount = [this] { return int(sessions.size()); };
        s.clearAllSessions = [this] { sessions.clear(); };
        return s;
    }
};

// The numbers fill the bar exactly: 227.5 + 185 + 227.5 = 640, the width it is fixed to below.
TEST_F(ExpandedIslandViews, TopBarOnTheStandInSplitsIntoGuttersAndCountsSessions) {
    uiState.tab().setSelectedTab(IslandTab::agents);
    auto* bar = new IslandTopBar({.reservedWidth = 185,
                                  .gutterWidth = 227.5,
                                  .tabs = {IslandTab::home, IslandTab::agents},
                                  .onClear = {},
                                  .onCollapse = {},
                                  .onOpenSettings = {}},
                                 uiState);
    test::PictureHost host(bar, 640);
    bar->setFixedSize(640, 26);
    EXPECT_EQ(bar->size(), QSize(640, 26));
    EXPECT_DOUBLE_EQ(bar->centre().width(), 185);
    EXPECT_DOUBLE_EQ(bar->leadingGutter().width(), 227.5);
    EXPECT_DOUBLE_EQ(bar->trailingGutter().width(), 227.5);
    // The centre lies over the housing, in the middle of the panel (the paddings differ by 2 pt).
    EXPECT_NEAR(bar->centre().center().x(), 320, 1.01);

    struct Case {
        int sessions;
        int width;
        const char* name;
        bool clear;
    };
    // The tab is 36 wide with no number and 48 with a one-digit one. The name leaves the count out
    // at zero and takes the singular at one.
    const std::vector<Case> cases{
        {0, 36, "Agents", false}, {1, 48, "Agents, 1 session", true}, {4, 48, "Agents, 4 sessions", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sessions);
        bar->setSessionCount(c.sessions);
        // The count and the clear callback change together: with 0 sessions the callback is an
        // empty function and no clear button is expected, with 1 or 4 it is callable and the
        // button must be there.
        bar->setInputs({.reservedWidth = 185,
                        .gutterWidth = 227.5,
                        .tabs = {IslandTab::home, IslandTab::agents},
                        .onClear = c.sessions ? std::function<void()>([] {}) : std::function<void()>(),
                        .onCollapse = {},
                        .onOpenSettings = {}});
        QAbstractButton* agentsTab = bar->tabButton(IslandTab::agents);
        ASSERT_NE(agentsTab, nullptr);
        EXPECT_EQ(agentsTab->width(), c.width);
        EXPECT_EQ(agentsTab->accessibleName(), u(c.name));
        EXPECT_TRUE(agentsTab->isChecked());
        EXPECT_EQ(bar->control(u("Clear all sessions")) != nullptr, c.clear);
        // Everything on the trailing side ends at the gutter's edge, the settings button last.
        EXPECT_EQ(bar->control(u("Settings"))->geometry().right() + 1, int(std::lround(bar->trailingGutter().right())));
        // The tabs share the trailing gutter with the buttons, so the wider tab of a counted
        // session must still start inside it and not reach into the centre.
        EXPECT_GE(agentsTab->geometry().left(), bar->trailingGutter().left());
    }
    const QImage image = test::picture(bar, "expanded-top-bar-agents-4");
    // The highlight capsule sits behind the selected agents tab: white at 16 % over black.
    const QRect tab = bar->tabButton(IslandTab::agents)->geometry();
    EXPECT_TRUE(test::near(test::at(image, tab.left() + 3, tab.center().y()), test::overBlack(Qt::white, 0.16), 8));
    // 13 is half the bar's height of 26. The tolerance is 0 because nothing may be painted over
    // the housing, not even a faint tint.
    EXPECT_TRUE(test::near(test::at(image, bar->centre().center().x(), 13), Qt::black, 0));

    // The clear button belongs to the agents tab only.
    uiState.tab().setSelectedTab(IslandTab::home);
    // The callback from the last case, with 4 sessions, is still set here, so the tab switch alone
    // takes the button away. No new inputs are given: the bar follows `uiState` by itself.
    EXPECT_EQ(bar->control(u("Clear all sessions")), nullptr);
    EXPECT_TRUE(bar->tabButton(IslandTab::home)->isChecked());
    EXPECT_NE(bar->control(u("Collapse")), nullptr);
    EXPECT_NE(bar->control(u("Arrange this tab")), nullptr);
}

TEST_F(ExpandedIslandViews, DictationLeavesOnlyTheBadgeSettingsAndBattery) {
    auto* bar = new IslandTopBar({.reservedWidth = 185,
                                  .gutterWidth = 227.5,
                                  .tabs = {IslandTab::home, IslandTab::agents},
                                  .onClear = [] {},
                                  .onCollapse = {},
                                  .onOpenSettings = {}},
                                 uiState);
    test::PictureHost host(bar, 640);
    bar->setFixedSize(640, 26);
    // At 20 % the symbol is expected in the needs colour, with no estimate of the minutes left.
    bar->setBattery(BatteryState{.percentage = 20, .minutesRemaining = {}}, true);
    // Cleaning without listening is enough to bring the badge, and it picks the word: "Tidying".
    bar->setDictation({.isListening = false, .isCleaning = true});
    ASSERT_NE(bar->badge(), nullptr);
    EXPECT_EQ(bar->badge()->word(), u("Tidying"));
    EXPECT_EQ(bar->badge()->dotColour(), Theme::running());
    EXPECT_EQ(bar->badge()->accessibleName(), u("Recording. Release the key to insert the text."));
    for (const char* gone : {"Collapse", "Home", "Agents", "Arrange this tab", "Clear all sessions"})
        EXPECT_EQ(bar->control(u(gone)), nullptr) << gone;
    ASSERT_NE(bar->battery(), nullptr);
    EXPECT_EQ(bar->battery()->symbolColour(), Theme::needs());
    // `QRect::right()` is the last pixel inside the rectangle, so one is added to get the edge
    // itself. The gutter is measured in fractions and is rounded to whole pixels before the two
    // are compared.
    EXPECT_EQ(bar->battery()->geometry().right() + 1, int(std::lround(bar->trailingGutter().right())));
    test::picture(bar, "expanded-top-bar-tidying-battery");

    // With neither listening nor cleaning set, the badge goes. The battery is removed as well, so
    // the settings button must move back to the gutter's edge, where the battery stood a moment
    // ago.
    bar->setDictation({});
    bar->setBattery(std::nullopt, true);
    EXPECT_EQ(bar->badge(), nullptr);
    EXPECT_EQ(bar->battery(), nullptr);
    EXPECT_EQ(bar->control(u("Settings"))->geometry().right() + 1, int(std::lround(bar->trailingGutter().right())));
}

TEST_F(ExpandedIslandViews, UnconnectedCardExplainsAndConnects) {
    // Claude Code's settings without hooks: the real model finds it unwired, and the card connects it
    // by staging the built hook tool and installing the hooks.
    test::writeFile(home.root() / ".claude" / "settings.json", "{}");
    // A real model rather than the fixture's preview, because the click below has to change files.
    // It looks in the temporary home written above and gets the path of the built hook tool to
    // copy from.
    AgentsWidgetModel model(defaults, AgentRegistry::builtIn(), {test::buildBin() / "corvane-hook", {}});
    ASSERT_EQ(model.unwiredAgentNames(), std::vector<std::string>{"Claude Code"});
    AgentsSectionSources sources;
    sources.agents = &model;
    auto& section = *new AgentSessionsSectionView(sources);
    test::PictureHost host(&section, 600);
    auto* state = section.findChild<AgentsEmptyState*>();
    ASSERT_NE(state, nullptr);
    // The sentences are gathered from the labels under the state, wherever they are nested, so the
    // check holds for the words and not for the layout around them.
    QStringList texts;
    for (auto* label : state->findChildren<TextLabel*>()) texts << label->text();
    EXPECT_TRUE(texts.contains(u("No coding agent is connected yet")));
    EXPECT_TRUE(
        texts.contains(u("Claude Code is on this computer. Connect it and you'll see what it's doing here, and "
                         "answer what it asks.")));
    EXPECT_TRUE(texts.contains(u("Don't use coding agents? Switch them off in Settings and this tab goes away.")));
    auto* connect = state->findChild<AgentsUnwiredCard*>()->connectButton();
    EXPECT_EQ(connect->text(), u("Connect Claude Code"));
    EXPECT_EQ(connect->height(), 27);
    const QImage image = test::picture(state, "agents-unconnected-card");
    // The plate is the needs colour at 7 % over black; the button is filled with it.
    EXPECT_TRUE(test::near(test::at(image, 4, state->height() / 4.0), test::overBlack(Theme::needs(), 0.07), 6));
    // The picture is taken of `state`, so the point 3 px inside the button is translated into that
    // widget's coordinates before the pixel is read.
    const QPoint inButton = connect->mapTo(state, QPoint(3, 3));
    EXPECT_TRUE(test::near(test::at(image, inButton.x(), inButton.y()), Theme::needs(), 6));
    int installed = 0;
    model.onHooksInstalled = [&] { ++installed; };
    QTest::mouseClick(connect, Qt::LeftButton);
    // The installation is finished by the time the click returns: the count and the files are
    // checked at once. The section's redraw comes later, which is why the check on its cards
    // waits.
    EXPECT_EQ(installed, 1);
    EXPECT_TRUE(std::filesystem::exists(home.root() / ".corvane" / "bin" / "corvane-hook"));
    EXPECT_NE(test::readFile(home.root() / ".claude" / "settings.json").find("corvane-hook"), std::string::npos);
    // Connected, the section redraws once with the empty card in place of the invitation.
    EXPECT_TRUE(test::waitUntil([&] { return section.findChild<AgentsEmptyCard*>() != nullptr; }));
    // Checked after the wait, because until the redraw the invitation is still in place.
    EXPECT_EQ(section.findChild<AgentsUnwiredCard*>(), nullptr);
}

TEST_F(ExpandedIslandViews, AFailedConnectionShowsWhyAndTriesAgain) {
    test::writeFile(home.root() / ".claude" / "settings.json", "{}");
    // The staging folder cannot be made: its parent is a regular file.
    test::writeFile(home.root() / ".corvane", "not a folder");
    // The same model and settings as for a connection that works; the file standing where the
    // folder should be is the one difference.
    AgentsWidgetModel model(defaults, AgentRegistry::builtIn(), {test::buildBin() / "corvane-hook", {}});
    AgentsSectionSources sources;
    sources.agents = &model;
    auto& section = *new AgentSessionsSectionView(sources);
    test::PictureHost host(&section, 600);
    QTest::mouseClick(section.findChild<AgentsUnwiredCard*>()->connectButton(), Qt::LeftButton);
    // The error is on the model as soon as the click returns, while the card that tells it appears
    // at a later redraw.
    ASSERT_TRUE(model.installError().has_value());
    ProblemCard* problem = nullptr;
    ASSERT_TRUE(test::waitUntil([&] {
        // Looked up again on each turn of the wait: the card does not exist at first, and
        // `front()` on an empty list is undefined, hence the check.
        const auto cards = section.findChildren<ProblemCard*>();
        problem = cards.isEmpty() ? nullptr : cards.front();
        return problem != nullptr;
    }));
    // The card must carry the model's own sentence unchanged, so the reason is worded in one
    // place.
    EXPECT_EQ(problem->fields().sentence, *model.installError());
    EXPECT_EQ(problem->fields().button, "Try again");
    EXPECT_NE(problem->fields().sentence.find("couldn't be connected"), std::string::npos);
    // The section has swapped its cards since the host was made, so it is laid out again at the
    // same width before the picture.
    host.layOut(&section, 600);
    test::picture(&section, "agents-connect-failed");

    // With the obstacle gone, "Try again" connects.
    std::filesystem::remove(home.root() / ".corvane");
    // Runs the function the card carries instead of clicking its button. On success the model both
    // drops the error and lists the agent as connected; checking one alone would miss a stale
    // error.
    problem->fields().action();
    EXPECT_FALSE(model.installError().has_value());
    EXPECT_EQ(model.connection().connected, std::vector<std::string>{"Claude Code"});
}

// The line needs four things at once: it is wanted, there is a reading, no session needs
// attention, and the section is not limited to waiting requests. Having no session at all does not
// hide it.
TEST_F(ExpandedIslandViews, UsageLineShowsOnlyWhenWantedAndNobodyWaits) {
    UsageSnapshot usage{RateLimitWindow{42, std::nullopt}, RateLimitWindow{13, std::nullopt}, Date::now()};
    AgentSession waiting = running("w", "Asks");
    waiting.status = SessionStatus::needsAttention;
    struct Case {
        const char* name;
        bool wanted;
        std::vector<AgentSession> sessions;
        std::optional<UsageSnapshot> usage;
        bool onlyWaiting;
        bool shows;
    };
    // The first two cases show the line. The other four each differ from one of those two in a
    // single fact, so a failure points at the condition that broke.
    const std::vector<Case> cases{
        {"wanted, nobody waits", true, {running("s", "Works")}, usage, false, true},
        {"wanted, no session", true, {}, usage, false, true},
        {"not wanted", false, {}, usage, false, false},
        {"someone waits", true, {running("s", "Works"), waiting}, usage, false, false},
        {"only the waiting requests", true, {running("s", "Works")}, usage, true, false},
        {"no reading", true, {}, std::nullopt, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The flag is copied into the lambda because `agents` belongs to the fixture and keeps the
        // function after this turn of the loop. The lambdas in `sources` may refer to `c`, since
        // the section goes with its parent at the end of the turn.
        agents->wantsUsage = [wanted = c.wanted] { return wanted; };
        AgentsSectionSources sources;
        sources.agents = agents.get();
        sources.sessions = [&c] { return c.sessions; };
        sources.usage = [&c] { return c.usage; };
        QWidget host;
        // The flag is set on the parent and not on the section, which has to find it from there.
        // It is in place before the section is made, so the first build already sees it.
        IslandWidgetProps::setShowsOnlyWaitingSessions(&host, c.onlyWaiting);
        auto* section = new AgentSessionsSectionView(sources, &host);
        host.show();
        EXPECT_EQ(section->usageLine() != nullptr, c.shows);
        EXPECT_EQ(section->usageStopped(), nullptr);
    }

    // The line stands first, 12 pt in from the section's edges.
    agents->wantsUsage = [] { return true; };
    // No sessions function is given this time. The line still shows, so a missing function counts
    // as nobody waiting.
    AgentsSectionSources sources;
    sources.agents = agents.get();
    sources.usage = [&] { return std::optional(usage); };
    auto& section = *new AgentSessionsSectionView(sources);
    test::PictureHost host(&section, 600);
    ASSERT_NE(section.usageLine(), nullptr);
    // Mapped to the section, so the result is the distance from its edges however deeply the line
    // is nested.
    EXPECT_EQ(section.usageLine()->mapTo(&section, QPoint(0, 0)), QPoint(12, 0));
    // Its colours follow the island's dark ground: a value under 70 % in the primary text colour.
    const auto& pieces = section.usageLine()->pieces();
    // Stops the test if the count is off, because the pieces are read by index next. Index 2 is
    // the value of the first window, the 42 set above.
    ASSERT_EQ(pieces.size(), 6u);
    EXPECT_EQ(pieces[2].text, "42%");
    EXPECT_EQ(pieces[2].colour, Theme::textPrimary(ColorScheme::dark));
    test::picture(&section, "agents-usage-line-connected");
}

TEST_F(ExpandedIslandViews, AReplacedUsageLinkOffersToRestoreIt) {
    // The fourth argument, false in the fixture's model, is what makes the notice appear. The
    // section gets a bare pointer to this model, so the model has to stay alive while the section
    // reads it.
    auto stopped =
        AgentsWidgetModel::previewing({}, std::nullopt, AgentsConnection({"Claude Code"}, {}), true, defaults);
    AgentsSectionSources sources;
    sources.agents = stopped.get();
    auto& section = *new AgentSessionsSectionView(sources);
    test::PictureHost host(&section, 600);
    ASSERT_NE(section.usageStopped(), nullptr);
    EXPECT_EQ(section.usageStopped()->fields().sentence,
              "Claude usage stopped updating: another tool replaced Corvane's link to it.");
    EXPECT_EQ(section.usageStopped()->fields().button, "Restore");
    // Above the connected agents' empty card.
    ASSERT_NE(section.findChild<AgentsEmptyCard*>(), nullptr);
    // The empty card is nested inside the empty state, so its own `y()` would be relative to that
    // parent; it is mapped to the section before comparing.
    EXPECT_LT(section.usageStopped()->y(), section.findChild<AgentsEmptyCard*>()->mapTo(&section, QPoint()).y());
    test::picture(&section, "agents-usage-stopped");
}

TEST_F(ExpandedIslandViews, EmptyStateChoosesItsCards) {
    struct Case {
        const char* name;
        AgentsConnection connection;
        bool unwired;
        bool empty;
        int problems;
    };
    const AgentsConnection::Link blocked{"Codex", HookInstallStatus{}, "/home/x/.codex/hooks.json"};
    // The invitation appears when nothing is connected and nothing is blocked. A connected agent
    // brings the empty card, and a blocked link brings a problem card, with or without a connected
    // agent beside it. So a blocked link alone suppresses the invitation and gives one problem.
    const std::vector<Case> cases{
        {"nothing connected", {}, true, false, 0},
        {"one connected", AgentsConnection({"Claude Code"}, {}), false, true, 0},
        {"only blocked", AgentsConnection({}, {blocked}), false, false, 1},
        {"connected and blocked", AgentsConnection({"Claude Code"}, {blocked}), false, true, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AgentsEmptyState state(c.connection, *agents, {});
        EXPECT_EQ(state.findChild<AgentsUnwiredCard*>() != nullptr, c.unwired);
        EXPECT_EQ(state.findChild<AgentsEmptyCard*>() != nullptr, c.empty);
        EXPECT_EQ(int(state.findChildren<ProblemCard*>().size()), c.problems);
        // A blocked link offers its file, unlike a failed connection, whose card offers "Try
        // again".
        for (auto* card : state.findChildren<ProblemCard*>()) EXPECT_EQ(card->fields().button, "Show the file");
    }
}

TEST_F(ExpandedIslandViews, EmptyCardStartsASession) {
    int starts = 0;
    auto& card = *new AgentsEmptyCard(AgentsConnection({"Claude Code"}, {}).emptyLine(), [&] { ++starts; });
    test::PictureHost host(&card, 600);
    auto* start = card.startButton();
    EXPECT_EQ(start->height(), 28);
    EXPECT_EQ(start->text(), u("New Claude session"));
    const QImage image = test::picture(&card, "agents-empty-card");
    // A home card: the row fill inside its 14 pt corners, the start capsule in the running colour.
    const QPoint inStart = start->mapTo(&card, QPoint(start->width() / 2, 4));
    EXPECT_TRUE(test::near(test::at(image, inStart.x(), inStart.y()), Theme::running(), 6));
    // With 14 pt corners the card's fill does not reach its outermost pixel, so that pixel must
    // stay pure black. A square-cornered fill would fail here.
    EXPECT_TRUE(test::near(test::at(image, 0.5, 0.5), Qt::black, 0));
    QTest::mouseClick(start, Qt::LeftButton);
    EXPECT_EQ(starts, 1);
}

TEST_F(ExpandedIslandViews, EmptyTabSaysWhyAndOpensTheWidgetSettings) {
    std::vector<std::string> calls;
    auto& off = *new EmptyTabView(
        false, [&] { calls.push_back("reveal"); }, [&] { calls.push_back("after"); });
    // Without a first function, a tap must skip it and still run the second; calling an empty
    // `std::function` would throw.
    EmptyTabView on(true, {}, [&] { calls.push_back("after only"); });
    EXPECT_EQ(off.line(), u("No widgets turned on here."));
    EXPECT_EQ(off.symbol(), u("square.grid.2x2"));
    EXPECT_EQ(on.line(), u("Nothing playing, nothing scheduled."));
    EXPECT_EQ(on.symbol(), u("moon.zzz"));
    EXPECT_EQ(EmptyTabView::help(), u("Opens Settings \u203a The island, where you choose the widgets"));
    test::PictureHost host(&off, 600);
    const QImage image = test::picture(&off, "empty-tab-off");
    // The link capsule: white at 10 % inside, centred in the view.
    const QRectF link = off.linkRect();
    // The host is 600 wide, so the middle is 300.
    EXPECT_NEAR(link.center().x(), 300, 0.5);
    EXPECT_TRUE(test::near(test::at(image, link.left() + 4, link.center().y()), test::overBlack(Qt::white, 0.10), 6));
    // A tap anywhere, the space above included, runs both actions in order.
    QTest::mouseClick(&off, Qt::LeftButton, {}, QPoint(5, 3));
    QTest::mouseClick(&on, Qt::LeftButton, {}, QPoint(5, 3));
    // One list collects the calls of both views, so it proves the order as well as the count: for
    // `off`, "reveal" comes before "after".
    EXPECT_EQ(calls, (std::vector<std::string>{"reveal", "after", "after only"}));
}

// The quiet line is said only while it holds: with music playing or a meeting coming (both on
// their own cards elsewhere) the tab says only that it has nothing of its own, and it reads the
// facts again each time it comes on screen.
TEST_F(ExpandedIslandViews, EmptyTabSaysNothingPlaysOnlyWhileNothingPlaysOrIsDue) {
    bool busy = true;
    auto& view = *new EmptyTabView(true, {}, {});
    // Giving the function is enough to have it read: the line checked next already follows `busy`,
    // before the view has been shown.
    view.setPlayingOrDue([&] { return busy; });
    EXPECT_EQ(view.line(), u("Nothing to show on this tab."));
    EXPECT_EQ(view.accessibleName(), u("Nothing to show on this tab., Choose widgets"));
    busy = false;
    test::PictureHost host(&view, 600);
    // `busy` was changed without telling the view. Coming on screen is what makes it ask again,
    // and the accessible name has to change along with the line.
    host.window.show();
    EXPECT_EQ(view.line(), u("Nothing playing, nothing scheduled."));
    EXPECT_EQ(view.accessibleName(), u("Nothing playing, nothing scheduled., Choose widgets"));
    test::picture(&view, "empty-tab-quiet");
    // Hidden first, because showing a view that is already visible brings no new show event and
    // the facts would not be read again.
    view.hide();
    busy = true;
    view.show();
    EXPECT_EQ(view.line(), u("Nothing to show on this tab."));
    test::picture(&view, "empty-tab-busy");
    // With no widget on, the facts do not matter.
    EmptyTabView off(false, {}, {});
    off.setPlayingOrDue([] { return true; });
    // Having no widget on wins over the facts: even with something playing, the line gives the
    // reason the tab is empty.
    EXPECT_EQ(off.line(), u("No widgets turned on here."));
}

TEST_F(ExpandedIslandViews, StackOnTheAgentsTabWithSessionsAndItsHeights) {
    uiState.tab().setSelectedTab(IslandTab::agents);
    sessions = {running("s1", "Fix the login form"), running("s2", "Write the release notes")};
    auto& view = *new IslandExpandedView(registry(), uiState, sources(), {});
    // 82 is the 26 of the bar, a gap of 8, another 8 and 30 for a prompt bar, and 10 at the foot.
    // The room for the prompt bar is counted on this tab although this view was given none.
    EXPECT_DOUBLE_EQ(view.chromeHeight(), 82);
    // 1057 is 1080 less 23, the same 23 that a screen of height 150 loses in the small-screen test
    // below.
    EXPECT_DOUBLE_EQ(view.contentBudget(), 1057);
    EXPECT_EQ(view.stackContent(), PanelStackContent::tab);
    test::PictureHost host(&view, 640);
    EXPECT_EQ(view.width(), 640);
    EXPECT_EQ(view.topBar()->geometry(), QRect(0, 0, 640, 26));
    // The scroll view starts one gap under the bar; the panel ends 10 pt under it.
    EXPECT_EQ(view.scroll()->y(), 26 + 8);
    // No prompt bar stands here, so the panel ends 10 under the scroll view itself, even though
    // the chrome height allows for one. The 1 turns the last pixel inside the rectangle into its
    // edge.
    EXPECT_EQ(view.sizeHint().height(), view.scroll()->geometry().bottom() + 1 + 10);
    EXPECT_EQ(view.topBar()->tabButton(IslandTab::agents)->accessibleName(), u("Agents, 2 sessions"));
    ASSERT_NE(view.topBar()->control(u("Clear all sessions")), nullptr);
    EXPECT_EQ(uiState.tab().panelOverflow(), 0);
    test::picture(&view, "expanded-stack-agents-sessions");
    QStringList texts;
    for (auto* label : view.findChildren<TextLabel*>()) texts << label->text();
    EXPECT_TRUE(texts.contains(u("Fix the login form")));
    // Either word is accepted for a running session. On a failure the message lists the texts that
    // were found.
    EXPECT_TRUE(texts.contains(u("Working")) || texts.contains(u("Running"))) << texts.join(u("|")).toStdString();
}

TEST_F(ExpandedIslandViews, OutOfSightRefreshesWaitUntilTheIslandOpens) {
    uiState.tab().setSelectedTab(IslandTab::agents);
    sessions = {running("s1", "Fix the login form")};
    auto& view = *new IslandExpandedView(registry(), uiState, sources(), {});
    test::PictureHost host(&view, 640);
    // Fetches the button at each call instead of keeping a pointer, so the text comes from the
    // button the bar has now.
    const auto label = [&] { return view.topBar()->tabButton(IslandTab::agents)->accessibleName(); };
    EXPECT_EQ(label(), u("Agents, 1 session"));

    view.setOutOfSight(true);
    QWidget* const content = view.tabContent();
    sessions.push_back(running("s2", "Write the release notes"));
    // This refresh is put off, not lost: the pointer and the name stay as they were, and coming
    // back into sight does the work without another call.
    view.refresh();
    EXPECT_EQ(view.tabContent(), content) << "nothing is rebuilt while nobody sees it";
    EXPECT_EQ(label(), u("Agents, 1 session"));

    view.setOutOfSight(false);
    EXPECT_NE(view.tabContent(), content);
    EXPECT_EQ(label(), u("Agents, 2 sessions"));
    QWidget* const shown = view.tabContent();
    // The previous call already caught up, so nothing is pending. Rebuilding here would throw away
    // content that is current.
    view.setOutOfSight(false);
    EXPECT_EQ(view.tabContent(), shown) << "in sight and current: no second rebuild";

    // New screen measures wait out of sight too.
    view.setOutOfSight(true);
    // New measures follow the same rule as a refresh: the old content stays until the view is in
    // sight, and the width of 700 is checked after that.
    view.setScreen({.height = 900, .panelWidth = 700});
    EXPECT_EQ(view.tabContent(), shown);
    view.setOutOfSight(false);
    EXPECT_NE(view.tabContent(), shown);
    EXPECT_EQ(view.width(), 700);
}

TEST_F(ExpandedIslandViews, HomeWithoutWidgetsShowsTheEmptyTabAndSmallScreensOverflow) {
    auto& view = *new IslandExpandedView(registry(), uiState, sources(), {});
    test::PictureHost host(&view, 640);
    auto* empty = view.findChild<EmptyTabView*>();
    ASSERT_NE(empty, nullptr);
    EXPECT_FALSE(empty->anyEnabled());
    // 44 is the bar's 26, one gap of 8 and the 10 at the foot. Home keeps no room for a prompt
    // bar, which is the difference of 38 from the agents tab's 82.
    EXPECT_DOUBLE_EQ(view.chromeHeight(), 44);
    test::picture(&view, "expanded-stack-home-empty");

    // On a screen whose budget is smaller than the chrome and the scroll floor, the excess is told.
    view.setScreen({.height = 150});
    const double budget = 150 - 23;
    EXPECT_DOUBLE_EQ(view.contentBudget(), budget);
    // The budget is 127 here, and 44 of chrome leaves 83, less than the scroll area's least
    // height. The panel still keeps to the budget, and the excess is reported through `uiState`
    // instead.
    EXPECT_GT(uiState.tab().panelOverflow(), 0);
    EXPECT_LE(view.sizeHint().height(), budget);
}

TEST_F(ExpandedIslandViews, TabSwitchHoldsTheOldHeightThenEasesAndIsTraced) {
    home.setEnv("CORVANE_DEBUG", "1");
    // The trace is written only once the process has opened its own logs, as the application does.
    ownerLogs.open();
    sessions = {running("s1", "One"), running("s2", "Two"), running("s3", "Three")};
    Moments moments;
    int tabChanges = 0;
    moments.listen(Moment::tabChanged, [&] { ++tabChanges; });
    auto withMoments = sources();
    withMoments.moments = &moments;
    withMoments.trace = &hoverTrace;
    auto& view = *new IslandExpandedView(registry(), uiState, withMoments, {});
    test::PictureHost host(&view, 640);
    EXPECT_NE(view.scroll()->findChild<ScrollEndTick*>(), nullptr);
    // Read before the click, because this is the height the panel must hold when the tab changes.
    const double homeHeight = view.panelHeightOnTab().at(IslandTab::home);
    QTest::mouseClick(view.topBar()->tabButton(IslandTab::agents), Qt::LeftButton);
    EXPECT_EQ(uiState.tab().selectedTab(), IslandTab::agents);
    // Exactly one moment for one click; a second would mean the switch was announced twice.
    EXPECT_EQ(tabChanges, 1);
    EXPECT_NE(test::readFile(HoverTrace::file()).find("tab \u2192 agents"), std::string::npos);
    ownerLogs.close();
    ASSERT_TRUE(view.tabHold());
    EXPECT_DOUBLE_EQ(*view.tabHold(), homeHeight);
    // While the hold is set, the size hint reports the home tab's height, cut to a whole number,
    // although the agents tab is already selected. The panel therefore does not jump when the
    // content changes.
    EXPECT_EQ(view.sizeHint().height(), int(homeHeight));
    EXPECT_TRUE(test::waitUntil([&] { return !view.tabHold(); }, std::chrono::seconds(1)));
    // Once the hold has ended, the agents tab has a height of its own on record. It must differ
    // from home's, or the test would not have shown any change of height.
    EXPECT_EQ(view.panelHeightOnTab().count(IslandTab::agents), 1u);
    EXPECT_NE(view.panelHeightOnTab().at(IslandTab::agents), homeHeight);
}

// Tab stops only where a control is: the scroll view round a tab's content takes no stop of its
// own (it showed no ring and read as an unnamed filler), and brings the control Tab reaches inside
// it into view instead.
TEST_F(ExpandedIslandViews, EveryTabStopIsANamedControlAndTheScrollViewIsNone) {
    for (const IslandTab tab : {IslandTab::agents, IslandTab::home}) {
        SCOPED_TRACE(int(tab));
        uiState.tab().setSelectedTab(tab);
        sessions = {running("s1", "Fix the login form"), running("s2", "Write the release notes")};
        auto& view = *new IslandExpandedView(registry(), uiState, sources(), {});
        // As the island's panel window does: its controls take Tab.
        FocusRings::watch(&view);
        test::PictureHost host(&view, 640);
        ASSERT_NE(view.scroll(), nullptr);
        EXPECT_EQ(view.scroll()->focusPolicy(), Qt::NoFocus);
        int stops = 0;
        for (QWidget* widget : view.findChildren<QWidget*>()) {
            // Tests the Tab bit alone, since policies such as `Qt::StrongFocus` include it along
            // with others. `isVisibleTo` asks whether the widget would show when the view does, so
            // it does not depend on the window being on screen.
            if (!(widget->focusPolicy() & Qt::TabFocus) || !widget->isVisibleTo(&view)) continue;
            ++stops;
            EXPECT_FALSE(widget->accessibleName().isEmpty() && widget->inherits("QAbstractScrollArea"))
                << widget->metaObject()->className();
            const bool control = widget->inherits("QAbstractButton") || widget->inherits("QAbstractSlider") ||
                                 widget->inherits("QLineEdit") || widget->inherits("QTextEdit") ||
                                 widget->inherits("QPlainTextEdit");
            // A known control passes this check without a name, while anything else that takes Tab
            // needs one. The check before it is stricter for text edits: they inherit
            // `QAbstractScrollArea`, so an unnamed one fails there.
            EXPECT_TRUE(control || !widget->accessibleName().isEmpty())
                << widget->metaObject()->className() << " " << widget->objectName().toStdString();
        }
        // Without this, a view with no Tab stop at all would pass, because the loop would check
        // nothing.
        EXPECT_GT(stops, 0);
        // Gone before the next turn selects another tab on the shared `uiState`, so this view does
        // not answer that switch.
        delete &view;
    }
}

}  // namespace
}  // namespace corvane

namespace corvane {
namespace {

TEST_F(ExpandedIslandViews, AFailedRuleShowsWhyAndKeepsTheSuggestion) {
    PolicySuggestion offered;
    offered.ruleText = "Bash(make lint)";
    std::optional<PolicySuggestion> current = offered;
    std::optional<std::string> failure = "Corvane couldn't save that rule.";
    int declines = 0;
    RuleSuggestionSources suggestions;
    suggestions.suggestion = [&] { return current; };
    // Returns the reason when saving fails and nothing when it succeeds. The suggestion is cleared
    // on success alone, so `current` shows afterwards which way it went.
    suggestions.accept = [&](const PolicySuggestion&, const RuleCandidate&, bool) {
        if (!failure) current.reset();
        return failure;
    };
    suggestions.decline = [&](const PolicySuggestion&) { ++declines; };
    RuleSuggestionSources::Accept accept;
    // Stands in for the real card and keeps the function the list hands it, so the test can accept
    // as the card's button would.
    suggestions.card = [&](const PolicySuggestion&, RuleSuggestionSources::Accept onAccept, std::function<void()>,
                           QWidget* parent) {
        accept = std::move(onAccept);
        return new QWidget(parent);
    };
    auto& list = *new AgentSessionsList({running("s1", "One")}, plainSessionRow);
    test::PictureHost host(&list, 600);
    list.setSuggestions(suggestions);
    // The list must have made the card within `setSuggestions`; calling an empty function below
    // would throw.
    ASSERT_TRUE(accept);
    accept(RuleCandidate{"Bash(make lint)", "make lint", true}, true);
    // Lets the list's queued work run, so that the problem card can appear before it is looked
    // for.
    QCoreApplication::processEvents();
    ASSERT_NE(list.suggestionProblem(), nullptr);
    EXPECT_EQ(list.suggestionProblem()->fields().sentence, *failure);
    // A rule that could not be saved is not a refusal: nothing is declined and the suggestion
    // stays on offer.
    EXPECT_EQ(declines, 0);
    EXPECT_TRUE(current.has_value());

    // The function handed to the list reads `failure` by reference, so resetting it makes the next
    // attempt succeed. The old problem card has to go with it.
    failure.reset();
    list.acceptSuggestion(RuleCandidate{"Bash(make lint)", "make lint", true}, false);
    QCoreApplication::processEvents();
    EXPECT_EQ(list.suggestionProblem(), nullptr);
    EXPECT_FALSE(current.has_value());
}

TEST_F(ExpandedIslandViews, FinishedSessionsShareOneCardAfterTheLiveRows) {
    const auto finished = [](std::string id) {
        AgentSession session = running(id, "Done " + id);
        session.status = SessionStatus::done;
        return session;
    };
    // Live and finished sessions are mixed on purpose, so the order of the rows has to come from
    // the list's grouping and not from the input.
    std::vector<AgentSession> all{running("a", "One"), finished("f1"), running("b", "Two"),
                                  finished("f2"),      finished("f3"), finished("f4")};
    std::vector<std::vector<std::string>> cards;
    auto& list = *new AgentSessionsList(all, plainSessionRow);
    test::PictureHost host(&list, 600);
    list.setFinishedCard([&](const std::vector<AgentSession>& sessions, QWidget* parent) {
        std::vector<std::string> ids;
        for (const auto& session : sessions) ids.push_back(session.id);
        cards.push_back(ids);
        auto* card = new QWidget(parent);
        card->setObjectName(QStringLiteral("finishedCard"));
        return card;
    });
    // The card may be made more than once, so the last entry is the one to check. With four
    // finished sessions, f1 to f3 are shown and f4 is the "1 more" on the link.
    ASSERT_FALSE(cards.empty());
    EXPECT_EQ(cards.back(), (std::vector<std::string>{"f1", "f2", "f3"})) << "three until the list shows all";
    ASSERT_EQ(list.rows().size(), 3u) << "two live rows and one finished card";
    EXPECT_EQ(list.rows()[2]->objectName(), QStringLiteral("finishedCard"));
    ASSERT_NE(list.showMore(), nullptr);
    EXPECT_EQ(list.showMore()->text(), QStringLiteral("Show 1 more session"));

    list.showMore()->click();
    // Waits for both, since the list can already count as showing everything before the card is
    // made again with four sessions. There are still three rows after that, because the fourth
    // joins the card.
    ASSERT_TRUE(test::waitUntil([&] { return list.showsAll() && cards.back().size() == 4; }));
    EXPECT_EQ(list.rows().size(), 3u);

    // Without a card of its own the finished sessions still stand together, in one column.
    auto& plain = *new AgentSessionsList({finished("f1"), finished("f2")}, plainSessionRow);
    test::PictureHost plainHost(&plain, 600);
    ASSERT_EQ(plain.rows().size(), 1u);
    // One row whose layout holds both sessions.
    EXPECT_EQ(plain.rows()[0]->layout()->count(), 2);
}

// The agents tab ends with the prompt bar, under the sessions, in the room its chrome keeps for it;
// the bar stays the same across renders and leaves with the tab.
TEST_F(ExpandedIslandViews, ThePromptBarStandsAtTheFootOfTheAgentsTabOnly) {
    uiState.tab().setSelectedTab(IslandTab::agents);
    sessions = {running("s1", "Fix the login form")};
    // Counts how often the bar is made. A new bar would lose the text typed into the old one, so
    // the count has to stay at 1 through refreshes and tab switches.
    int made = 0;
    auto open = sources();
    open.promptBar = [&made](QWidget* parent) {
        ++made;
        auto* bar = new QWidget(parent);
        bar->setFixedHeight(30);
        return bar;
    };
    auto& view = *new IslandExpandedView(registry(), uiState, open, {});
    test::PictureHost host(&view, 640);
    QWidget* bar = view.promptBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->y(), view.scroll()->geometry().bottom() + 1 + 8) << "one gap under the sessions";
    EXPECT_EQ(view.sizeHint().height(), bar->geometry().bottom() + 1 + 10);
    // 26 + 30 + 16 + 10 = 82, the same height as on the agents tab without a prompt bar.
    EXPECT_DOUBLE_EQ(view.chromeHeight(), 26 + 30 + 8 * 2 + 10);

    view.refresh();
    QCoreApplication::processEvents();
    EXPECT_EQ(view.promptBar(), bar);
    EXPECT_EQ(made, 1);

    // On the home tab the view reports no prompt bar, but the widget is kept: coming back must
    // give the same pointer, not a new bar.
    uiState.tab().setSelectedTab(IslandTab::home);
    ASSERT_TRUE(test::waitUntil([&] { return view.promptBar() == nullptr; }));
    uiState.tab().setSelectedTab(IslandTab::agents);
    ASSERT_TRUE(test::waitUntil([&] { return view.promptBar() == bar; }));
    EXPECT_EQ(made, 1) << "the bar came back with what was typed in it";
}

// With two thousand sessions shown in a scroll, only the rows that reach into the view are built;
// scrolling to the end builds the next ones, and every session can be reached.
TEST(AgentSessionsListRows, ShowingEverySessionBuildsOnlyTheRowsNearTheView) {
    std::vector<AgentSession> sessions;
    for (int i = 0; i < 2000; ++i) sessions.push_back(running("s" + std::to_string(i), "Session " + std::to_string(i)));
    QScrollArea scroll;
    scroll.setWidgetResizable(true);
    // Lets the scroll area count as shown and be laid out without a window appearing. The rows to
    // build depend on what reaches into the 500 px view, so it needs a real layout.
    scroll.setAttribute(Qt::WA_DontShowOnScreen);
    scroll.resize(420, 500);
    auto* list = new AgentSessionsList(sessions, plainSessionRow);
    scroll.setWidget(list);
    scroll.show();
    QCoreApplication::processEvents();
    ASSERT_TRUE(list->showMore());
    list->showMore()->click();
    ASSERT_TRUE(test::waitUntil([&] { return list->showsAll(); }));
    QCoreApplication::processEvents();
    const std::size_t first = list->rows().size();
    EXPECT_GE(first, 3u);
    EXPECT_LT(first, 100u) << "rows built far beyond the view";
    // Built and waiting rows together must make up the whole list; otherwise a session would be
    // lost between the two.
    EXPECT_EQ(first + list->rowsToBuild(), 2000u);

    QScrollBar* bar = scroll.verticalScrollBar();
    // The maximum is read again at each step because the rows just built can make the list longer.
    // The cap of 400 steps turns a list that stops building into a failed check instead of an
    // endless loop; finishing 2000 rows within it takes about five a step.
    for (int step = 0; step < 400 && list->rowsToBuild() > 0; ++step) {
        bar->setValue(bar->maximum());
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(list->rowsToBuild(), 0u);
    ASSERT_EQ(list->rows().size(), 2000u);
    // The end of the list: the last sessions, then the link that folds the list again.
    bar->setValue(bar->maximum());
    QCoreApplication::processEvents();
    scroll.grab().save(QString::fromStdString((test::screensFolder() / "agents-all-sessions-end.png").string()));
    // The link must stand below the last session even after the rows were built in portions, so
    // new rows have to go in above it.
    EXPECT_GT(list->showMore()->geometry().top(), list->rows().back()->geometry().top());
}

}  // namespace
}  // namespace corvane
