/*
 * Pins the pure rules behind the expanded island: panel heights, which one-off card shows, how the
 * sessions list is split and capped, and the texts, widths and symbols of smaller parts. The tests
 * share no state; each feeds literal inputs to free or static functions and compares the results.
 * The two helpers build a session from an id and a status and reduce a list to its ids, so that
 * order can be compared directly.
 */
#include <gtest/gtest.h>

#include "CorvaneApp/IslandRules/ExpandedRules.hpp"

namespace corvane {
namespace {

AgentSession session(std::string id, SessionStatus status) {
    AgentSession s;
    s.id = std::move(id);
    s.status = status;
    return s;
}

std::vector<std::string> ids(const std::vector<AgentSession>& sessions) {
    std::vector<std::string> out;
    for (const auto& s : sessions) out.push_back(s.id);
    return out;
}

// The bar is the housing's height but at least 26, so 20 and 24 give the same bar while 32 adds 6.
// Off the agents tab the prompt bar of 30 and one gap of 8 drop out: 82 - 38 = 44. Attention-only
// content adds 8 on either tab.
TEST(PanelHeights, ChromeCountsTheBarThePromptBarTheGapsAndThePadding) {
    struct Case {
        double notch;
        IslandTab tab;
        PanelStackContent content;
        // The scale stretches the prompt bar alone: at 1.5 it grows from 30 to 45, taking 82 to
        // 97, while the home tab, which has no prompt bar, stays at 44.
        double scale;
        double chrome;
    };
    const std::vector<Case> cases{
        {24, IslandTab::agents, PanelStackContent::tab, 1, 82},  // the stand-in housing: 26 + 30 + 16 + 10
        {32, IslandTab::agents, PanelStackContent::tab, 1, 88},
        {20, IslandTab::home, PanelStackContent::tab, 1, 44},
        {26, IslandTab::agents, PanelStackContent::attentionOnly, 1, 90},
        {26, IslandTab::home, PanelStackContent::attentionOnly, 1, 52},
        {26, IslandTab::agents, PanelStackContent::tab, 1.5, 97},
        {26, IslandTab::home, PanelStackContent::none, 1.5, 44},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(toString(c.tab)) + " notch " + std::to_string(c.notch));
        EXPECT_DOUBLE_EQ(PanelHeights::chrome(c.notch, c.tab, c.content, c.scale), c.chrome);
    }
}

// The scroll area gets the budget less the chrome, at least 120; the transcript gets 52 less than
// that, at least 80. A budget of 214 gives 214 - 82 = 132 and 132 - 52 = 80, the last value before
// the transcript's floor takes over. At 201 the scroll area would get 119 and is held at 120.
TEST(PanelHeights, RoomNeverFallsUnderItsFloors) {
    struct Case {
        double budget;
        double scroll;
        double transcript;
    };
    const double chrome = 82;
    const std::vector<Case> cases{
        {1057, 975, 923}, {250, 168, 116}, {214, 132, 80}, {213, 131, 80},
        {201, 120, 80},   {200, 120, 80},  {100, 120, 80},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.budget);
        EXPECT_DOUBLE_EQ(PanelHeights::scrollMaximum(c.budget, chrome), c.scroll);
        EXPECT_DOUBLE_EQ(PanelHeights::transcriptMaximum(c.budget, chrome), c.transcript);
    }
    // 23 comes off the screen height, and a screen lower than that yields 0, not a negative
    // budget. Overflow is floored at 0 in the same way.
    EXPECT_DOUBLE_EQ(PanelHeights::contentBudget(1080), 1057);
    EXPECT_DOUBLE_EQ(PanelHeights::contentBudget(20), 0);
    EXPECT_DOUBLE_EQ(PanelHeights::overflow(1100, 1057), 43);
    EXPECT_DOUBLE_EQ(PanelHeights::overflow(900, 1057), 0);
}

// A card that is leaving still holds its place, so a lower card waits until the higher one is
// gone. Such a card is shown without taking clicks; if it is also current, the current flag wins
// and it takes them.
TEST(OneOffCards, SetupThenWhatsNewThenCrashThenUsage) {
    using C = OneOffCard;
    struct Case {
        const char* name;
        // The designated initialisers name just the flags that are set; the rest keep their
        // defaults, and the names must follow the declaration order.
        OneOffFlags flags;
        std::optional<OneOffChoice> choice;
    };
    const std::vector<Case> cases{
        {"nothing", {}, std::nullopt},
        {"setup and crash: setup", {.onboarding = true, .crashQuestion = true}, OneOffChoice{C::onboarding, true}},
        {"setup leaving, crash set: setup fading",
         {.onboardingLeaving = true, .crashQuestion = true},
         OneOffChoice{C::onboarding, false}},
        {"crash once setup is gone", {.crashQuestion = true}, OneOffChoice{C::crashQuestion, true}},
        {"crash answered keeps its place", {.crashQuestionLeaving = true}, OneOffChoice{C::crashQuestion, false}},
        {"crash leaving hides usage",
         {.crashQuestionLeaving = true, .usageQuestion = true},
         OneOffChoice{C::crashQuestion, false}},
        {"what's new over crash and usage",
         {.whatsNew = true, .crashQuestion = true, .usageQuestion = true},
         OneOffChoice{C::whatsNew, true}},
        {"what's new leaving", {.whatsNewLeaving = true, .usageQuestion = true}, OneOffChoice{C::whatsNew, false}},
        {"usage alone", {.usageQuestion = true}, OneOffChoice{C::usageQuestion, true}},
        {"usage leaving", {.usageQuestionLeaving = true}, OneOffChoice{C::usageQuestion, false}},
        {"current and leaving: takes clicks",
         {.usageQuestion = true, .usageQuestionLeaving = true},
         OneOffChoice{C::usageQuestion, true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(chooseOneOff(c.flags), c.choice);
    }
}

TEST(OneOffCards, EveryCombinationShowsTheFirstCardPresentAndLowerOnesNeverMatter) {
    // Each of the four cards is absent, current, leaving or both: 256 combinations.
    for (int code = 0; code < 256; ++code) {
        // Two bits per card: 1 is current, 2 is leaving. Code 8 leaves card 0 absent and makes
        // card 1 leaving, so card 1 is expected without clicks; code 9 also makes card 0 current,
        // and card 0 wins with clicks.
        const auto state = [code](int card) { return (code >> (2 * card)) & 3; };
        // Filled by position, so this depends on the flags being declared as current and leaving
        // pairs in order of priority. Reordering the fields would change what the codes mean.
        OneOffFlags flags{bool(state(0) & 1), bool(state(0) & 2), bool(state(1) & 1), bool(state(1) & 2),
                          bool(state(2) & 1), bool(state(2) & 2), bool(state(3) & 1), bool(state(3) & 2)};
        SCOPED_TRACE(code);
        const auto choice = chooseOneOff(flags);
        int first = -1;
        for (int card = 0; card < 4 && first < 0; ++card)
            if (state(card)) first = card;
        if (first < 0) {
            EXPECT_FALSE(choice);
            // With no card present there is no choice to look into, and the assertion below would
            // end the whole test at code 0.
            continue;
        }
        ASSERT_TRUE(choice);
        // The enumerators have to be numbered 0 to 3 in order of priority for this comparison to
        // hold.
        EXPECT_EQ(int(choice->card), first);
        EXPECT_EQ(choice->takesClicks, bool(state(first) & 1));
    }
}

// The two groups are capped separately, and the hidden count adds both excesses: 5 live and 5
// finished hide 2 + 2 = 4.
TEST(AgentsListPlan, CapsLiveAndFinishedAtThreeAndCountsWhatIsHidden) {
    auto many = [](int live, int finished) {
        std::vector<AgentSession> out;
        for (int i = 0; i < live; ++i) out.push_back(session("l" + std::to_string(i), SessionStatus::running));
        for (int i = 0; i < finished; ++i) out.push_back(session("f" + std::to_string(i), SessionStatus::done));
        return out;
    };
    struct Case {
        int live, finished;
        bool showsAll;
        size_t shownLive, shownFinished;
        // Counts what the caps would hide even when everything is shown: 4 live sessions still
        // give 1 with showsAll, and that is what keeps the "Show fewer" button there. At 0 there
        // is no button.
        int hidden;
        std::optional<std::string> more;
        bool up;
    };
    const std::vector<Case> cases{
        {4, 2, false, 3, 2, 1, "Show 1 more session", false},  {4, 2, true, 4, 2, 1, "Show fewer", true},
        {5, 5, false, 3, 3, 4, "Show 4 more sessions", false}, {3, 3, false, 3, 3, 0, std::nullopt, false},
        {0, 0, false, 0, 0, 0, std::nullopt, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.live) + " live, " + std::to_string(c.finished) + " finished");
        const auto plan = AgentsListPlan::make(many(c.live, c.finished), false, c.showsAll);
        EXPECT_EQ(plan.live.size(), c.shownLive);
        EXPECT_EQ(plan.finished.size(), c.shownFinished);
        EXPECT_EQ(plan.hidden, c.hidden);
        const auto more = AgentsListPlan::showMore(plan.hidden, c.showsAll);
        EXPECT_EQ(more.has_value(), c.more.has_value());
        // A failed EXPECT does not stop the test, so both optionals are checked before they are
        // read.
        if (more && c.more) {
            EXPECT_EQ(more->first, *c.more);
            EXPECT_EQ(more->second, c.up);
        }
    }
}

// The second argument of make asks for waiting sessions only, the third lifts the caps; without
// the latter the four live rows would be cut to three.
TEST(AgentsListPlan, WaitingOnlyListsSessionsThatWantThePersonAndKeepsTheirOrder) {
    auto asked = session("asked", SessionStatus::done);
    asked.questionReceipt = QuestionReceipt{};
    const std::vector<AgentSession> sessions{
        session("a", SessionStatus::running),
        session("b", SessionStatus::needsAttention),
        session("c", SessionStatus::done),
        session("d", SessionStatus::waitingQuestion),
        asked,
    };
    const auto all = AgentsListPlan::make(sessions, false, true);
    // A done session still holding an answered question stays among the live rows.
    EXPECT_EQ(ids(all.live), (std::vector<std::string>{"a", "b", "d", "asked"}));
    EXPECT_EQ(ids(all.finished), (std::vector<std::string>{"c"}));
    // The answered question no longer wants anything from the person, so "asked" drops out here
    // although it counts as live in the full list. The running session goes too, and the finished
    // group is empty.
    const auto waiting = AgentsListPlan::make(sessions, true, true);
    EXPECT_EQ(ids(waiting.live), (std::vector<std::string>{"b", "d"}));
    EXPECT_TRUE(waiting.finished.empty());
}

// One agent is named in the button, while two share a plain "Connect" and switch the text to the
// plural.
TEST(UnwiredCard, ExplanationAndButtonFollowTheAgentsFound) {
    struct Case {
        std::vector<std::string> names;
        std::string explanation;
        std::string button;
    };
    const std::vector<Case> cases{
        // With no agent found, the button connects Claude Code and says so.
        {{},
         "Connect Claude Code or Codex and you'll see what it's doing here, and answer what it asks.",
         "Connect Claude Code"},
        {{"Codex"},
         "Codex is on this computer. Connect it and you'll see what it's doing here, and answer what it asks.",
         "Connect Codex"},
        {{"Claude Code", "Codex"},
         "Claude Code and Codex are on this computer. Connect them and you'll see what they're doing here, and answer "
         "what "
         "they ask.",
         "Connect"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.names.size());
        EXPECT_EQ(unwiredExplanation(c.names), c.explanation);
        EXPECT_EQ(unwiredConnectLabel(c.names), c.button);
    }
}

// The count appears on the agents tab alone and not for 0 sessions. Its presence, not its digits,
// widens the button from 36 to 48, so 1 and 12 are equally wide. The spoken name uses the same
// count, with a singular for 1.
TEST(TopBarTabs, WidthCountAndSpokenName) {
    struct Case {
        IslandTab tab;
        int sessions;
        double width;
        std::string name;
    };
    const std::vector<Case> cases{
        {IslandTab::agents, 0, 36, "Agents"},
        {IslandTab::agents, 1, 48, "Agents, 1 session"},
        {IslandTab::agents, 4, 48, "Agents, 4 sessions"},
        {IslandTab::agents, 12, 48, "Agents, 12 sessions"},
        {IslandTab::home, 4, 36, "Home"},
        {IslandTab::shelf, 2, 36, "Shelf"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto count = tabCount(c.tab, c.sessions);
        EXPECT_EQ(tabButtonWidth(count), c.width);
        EXPECT_EQ(tabAccessibleName(c.tab, count), c.name);
    }
}

// The percentage goes to the nearest quarter, so the symbol changes between 12 and 13, 37 and 38,
// 62 and 63, 87 and 88.
TEST(BatteryLook, LevelSymbolsAroundEveryStep) {
    const std::vector<std::pair<int, std::string_view>> cases{
        {0, "battery.0"},   {12, "battery.0"},  {13, "battery.25"}, {37, "battery.25"},  {38, "battery.50"},
        {62, "battery.50"}, {63, "battery.75"}, {87, "battery.75"}, {88, "battery.100"}, {100, "battery.100"},
    };
    for (const auto& [percentage, symbol] : cases) {
        SCOPED_TRACE(percentage);
        EXPECT_EQ(BatteryLook::levelSymbol(percentage), symbol);
    }
}

// Low means 20 or less while unplugged. For the mark, charging comes first, even at a full charge;
// plugged in without charging shows the plug until the battery is charged, and then there is no
// mark.
TEST(BatteryLook, LowOnlyOnBatteryPowerAndTheMarks) {
    struct Case {
        BatteryState state;
        bool low;
        std::optional<std::string_view> mark;
    };
    const std::vector<Case> cases{
        {{.percentage = 20, .minutesRemaining = {}}, true, std::nullopt},
        {{.percentage = 21, .minutesRemaining = {}}, false, std::nullopt},
        {{.percentage = 20, .isPluggedIn = true, .minutesRemaining = {}}, false, "powerplug.fill"},
        {{.percentage = 5, .isCharging = true, .isPluggedIn = true, .minutesRemaining = {}}, false, "bolt.fill"},
        {{.percentage = 100, .isCharging = true, .isCharged = true, .isPluggedIn = true, .minutesRemaining = {}},
         false,
         "bolt.fill"},
        {{.percentage = 100, .isCharged = true, .isPluggedIn = true, .minutesRemaining = {}}, false, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state.percentage);
        EXPECT_EQ(BatteryLook::isLow(c.state), c.low);
        EXPECT_EQ(BatteryLook::mark(c.state), c.mark);
    }
}

}  // namespace
}  // namespace corvane
