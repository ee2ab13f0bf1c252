#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "CorvaneApp/IslandRules/IslandTabs.hpp"
#include "Island/PanelStack.hpp"
#include "Sessions/AgentSession.hpp"

namespace corvane {

// The open island's vertical arithmetic: what the fixed chrome takes, what is left to the tab's
// scrolling content, setup and the dictation transcript, and how far a panel overflows the screen.
struct PanelHeights {
    PanelHeights() = delete;

    static constexpr double topBarMinimum = 26;
    static constexpr double promptBar = 30;  // times the text scale
    static constexpr double stackGap = 8;
    static constexpr double bottomPadding = 10;
    static constexpr double minimumRoom = 120;
    static constexpr double transcriptFloor = 80;
    static constexpr double transcriptChrome = 52;
    static constexpr double hostBottomInset = 15;
    static constexpr double screenMargin = 8;

    static double topBar(double notchHeight);
    // The top bar, the agents tab's prompt bar, one gap per element after the bar and the bottom
    // padding.
    static double chrome(double notchHeight, IslandTab tab, PanelStackContent content, double textScale);
    // What a screen of that height leaves to the panel.
    static double contentBudget(double screenHeight);
    // The greatest height of the scrolling tab content and of setup: never under 120, however
    // small the screen.
    static double scrollMaximum(double budget, double chrome);
    static double transcriptMaximum(double budget, double chrome);
    static double overflow(double height, double budget);
};

// The one-off elements of the open island, of which at most one shows: setup, what's new, the
// crash question, the usage question, in that order of precedence. A leaving value keeps its card
// on screen, without taking clicks, while it fades.
enum class OneOffCard { onboarding, whatsNew, crashQuestion, usageQuestion };

struct OneOffFlags {
    bool onboarding = false;
    bool onboardingLeaving = false;
    bool whatsNew = false;
    bool whatsNewLeaving = false;
    bool crashQuestion = false;
    bool crashQuestionLeaving = false;
    bool usageQuestion = false;
    bool usageQuestionLeaving = false;
};

struct OneOffChoice {
    OneOffCard card;
    bool takesClicks;
    bool operator==(const OneOffChoice&) const = default;
};

std::optional<OneOffChoice> chooseOneOff(const OneOffFlags& flags);

// Which sessions the agents list draws: live rows and the finished card, each capped at three
// until the person asks for all; `hidden` counts what the caps leave out.
struct AgentsListPlan {
    static constexpr size_t shownLimit = 3;

    std::vector<AgentSession> live;
    std::vector<AgentSession> finished;
    int hidden = 0;

    // Done, with nothing pending and no answered question still on its card.
    static bool isRetired(const AgentSession& session);
    static AgentsListPlan make(const std::vector<AgentSession>& sessions, bool onlyWaiting, bool showsAll);
    // The show-more button's text and whether its chevron points up; none without the button.
    static std::optional<std::pair<std::string, bool>> showMore(int hidden, bool showsAll);
};

// The unconnected card's explanation and its button, for the agents found without hooks.
std::string unwiredExplanation(const std::vector<std::string>& names);
std::string unwiredConnectLabel(const std::vector<std::string>& names);

// A tab button of the top bar: 36 pt wide, 48 with a count; the count is the agents tab's number
// of sessions.
double tabButtonWidth(std::optional<int> count);
std::optional<int> tabCount(IslandTab tab, int sessionCount);
std::string tabAccessibleName(IslandTab tab, std::optional<int> count);

struct BatteryLook {
    BatteryLook() = delete;
    static constexpr int lowMark = 20;
    static std::string_view levelSymbol(int percentage);
    // Low on battery power only: on the charger a small charge is no warning.
    static bool isLow(const BatteryState& state);
    static std::optional<std::string_view> mark(const BatteryState& state);
    // The spoken status line, also the gutter's tooltip.
    static std::string status(const BatteryState& state);
};

// The recording badge's word: recording while listening, tidying while the transcript is cleaned.
std::string recordingWord(bool isListening);

}  // namespace corvane
