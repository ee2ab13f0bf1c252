/*
 * Holds the open island's rules as functions of their arguments, without stored state. The height
 * functions build on one another: the chrome is computed from the housing and tab, the budget from
 * the screen, and both then go into the limits for the scrolling content and the transcript. The
 * other rules choose the one-off card, split and cap the agents list, and word the connect card,
 * tab buttons and battery status.
 */
#include "CorvaneApp/IslandRules/ExpandedRules.hpp"

#include <algorithm>

#include "Foundation/AgentKind.hpp"
#include "Island/CompactIsland.hpp"
#include "SessionTexts/AgentsConnection.hpp"
#include "Text/Localization.hpp"

namespace corvane {

double PanelHeights::topBar(double notchHeight) { return std::max(notchHeight, topBarMinimum); }

// On the agents tab with a 24-high housing and text scale 1, this is 26 + 30 + 2 × 8 + 10 = 82, or
// 90 with attention-only content, which adds a third gap. Only the prompt bar grows with the text.
double PanelHeights::chrome(double notchHeight, IslandTab tab, PanelStackContent content, double textScale) {
    const bool agents = tab == IslandTab::agents;
    const int gaps = 1 + (agents ? 1 : 0) + (content == PanelStackContent::attentionOnly ? 1 : 0);
    return topBar(notchHeight) + (agents ? promptBar * textScale : 0) + stackGap * gaps + bottomPadding;
}

double PanelHeights::contentBudget(double screenHeight) {
    return std::max(screenHeight - hostBottomInset - screenMargin, 0.0);
}

// A budget of 1057 and chrome of 82 leave 975. A budget of 150 would leave 68, so the minimum of
// 120 applies and the panel can exceed its budget.
double PanelHeights::scrollMaximum(double budget, double chrome) { return std::max(budget - chrome, minimumRoom); }

double PanelHeights::transcriptMaximum(double budget, double chrome) {
    const double room = budget - chrome;
    // The transcript's own chrome comes off the room as long as at least 80 remains, so with these
    // constants the change is at a room of 132: 200 gives 148, while 132 and less give 80.
    return room - transcriptChrome >= transcriptFloor && room >= minimumRoom ? room - transcriptChrome
                                                                             : transcriptFloor;
}

double PanelHeights::overflow(double height, double budget) { return std::max(height - budget, 0.0); }

std::optional<OneOffChoice> chooseOneOff(const OneOffFlags& f) {
    // A leaving card still outranks a lower one that is already due: setup leaving while what's
    // new is set yields setup without clicks. If a card's shown and leaving flags are both set, it
    // takes clicks.
    if (f.onboarding || f.onboardingLeaving) return OneOffChoice{OneOffCard::onboarding, f.onboarding};
    if (f.whatsNew || f.whatsNewLeaving) return OneOffChoice{OneOffCard::whatsNew, f.whatsNew};
    if (f.crashQuestion || f.crashQuestionLeaving) return OneOffChoice{OneOffCard::crashQuestion, f.crashQuestion};
    if (f.usageQuestion || f.usageQuestionLeaving) return OneOffChoice{OneOffCard::usageQuestion, f.usageQuestion};
    return std::nullopt;
}

bool AgentsListPlan::isRetired(const AgentSession& session) {
    return session.status == SessionStatus::done && !session.pendingPermission && !session.questionReceipt;
}

AgentsListPlan AgentsListPlan::make(const std::vector<AgentSession>& sessions, bool onlyWaiting, bool showsAll) {
    std::vector<AgentSession> live;
    std::vector<AgentSession> finished;
    for (const auto& session : sessions) {
        if (onlyWaiting && !wantsAttention(session.status)) continue;
        (isRetired(session) ? finished : live).push_back(session);
    }
    AgentsListPlan plan;
    // Counted before the lists are cut and whatever showsAll says. Five live and two finished
    // sessions give (5 - 3) + (3 - 3) = 2. Taking the maximum first keeps the unsigned subtraction
    // from wrapping below zero.
    plan.hidden =
        int(std::max(live.size(), shownLimit) - shownLimit) + int(std::max(finished.size(), shownLimit) - shownLimit);
    if (!showsAll) {
        // The minimum matters because resize would otherwise pad a shorter list with blank
        // sessions.
        live.resize(std::min(live.size(), shownLimit));
        finished.resize(std::min(finished.size(), shownLimit));
    }
    plan.live = std::move(live);
    plan.finished = std::move(finished);
    return plan;
}

std::optional<std::pair<std::string, bool>> AgentsListPlan::showMore(int hidden, bool showsAll) {
    if (hidden < 1) return std::nullopt;
    // The hidden count stays positive while everything is shown, which is what keeps this button
    // available for folding the list again.
    if (showsAll) return std::pair{l10n::tr("Show fewer"), true};
    return std::pair{l10n::trPlural("Show %lld more session", "Show %lld more sessions", hidden), false};
}

std::string unwiredExplanation(const std::vector<std::string>& names) {
    if (names.empty())
        return l10n::tr("Connect Claude Code or Codex and you'll see what it's doing here, and answer what it asks.");
    if (names.size() == 1)
        return l10n::tr(
            "%@ is on this computer. Connect it and you'll see what it's doing here, and answer what it asks.",
            {names.front()});
    return l10n::tr(
        "%@ are on this computer. Connect them and you'll see what they're doing here, and answer what they ask.",
        {AgentsConnection::names(names)});
}

std::string unwiredConnectLabel(const std::vector<std::string>& names) {
    if (names.size() == 1) return l10n::tr("Connect %@", {names.front()});
    // With no agent found, the button connects Claude Code, and says so.
    if (names.empty()) return l10n::tr("Connect %@", {std::string(displayName(AgentKind::claudeCode))});
    return l10n::tr("Connect");
}

// Presence decides, not the value: a count of 0 would also get the wide button, but tabCount gives
// none for it.
double tabButtonWidth(std::optional<int> count) { return count ? 48 : 36; }

std::optional<int> tabCount(IslandTab tab, int sessionCount) {
    if (tab != IslandTab::agents || sessionCount <= 0) return std::nullopt;
    return sessionCount;
}

std::string tabAccessibleName(IslandTab tab, std::optional<int> count) {
    if (!count) return label(tab);
    // The count is passed twice: once to choose the singular or plural form, once to fill the
    // text.
    return l10n::trPlural("%@, %lld session", "%@, %lld sessions", *count,
                          {label(tab), static_cast<long long>(*count)});
}

std::string_view BatteryLook::levelSymbol(int percentage) { return BatteryReading::levelSymbol(percentage); }

// The mark itself counts as low: 20 unplugged is low, 21 is not.
bool BatteryLook::isLow(const BatteryState& state) { return state.percentage <= lowMark && !state.isPluggedIn; }

std::optional<std::string_view> BatteryLook::mark(const BatteryState& state) {
    switch (BatteryReading::mark(state.isCharging, state.isPluggedIn, state.isCharged)) {
        case BatteryReading::Mark::charging:
            return "bolt.fill";
        case BatteryReading::Mark::holding:
            return "powerplug.fill";
        case BatteryReading::Mark::none:
            break;
    }
    return std::nullopt;
}

std::string BatteryLook::status(const BatteryState& state) {
    return BatteryReading::status(state.percentage, state.isCharging, state.isPluggedIn, state.isCharged,
                                  state.minutesRemaining);
}

std::string recordingWord(bool isListening) { return isListening ? l10n::tr("Recording") : l10n::tr("Tidying"); }

}  // namespace corvane
