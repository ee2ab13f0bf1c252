/*
 * Chooses what the expanded stack shows and computes the height left for a yielding section.
 * Partial readings come from stackOf(), column() and yielding(), and merge() folds them into one.
 * claimYielding() moves the whole full-width sum to a column, so it belongs before that column's
 * reading is merged with sections outside it.
 */
#include "Island/PanelStack.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace corvane {

PanelStackContent PanelStackContentRules::resolve(bool dictating, bool demandsAttention, bool onboarding,
                                                  bool askingYou) {
    // Tested before dictation, so sections demanding attention still show while dictating during
    // onboarding; at other times dictation empties the stack.
    if (onboarding) return demandsAttention ? PanelStackContent::attentionOnly : PanelStackContent::none;
    if (dictating) return PanelStackContent::none;
    if (askingYou && demandsAttention) return PanelStackContent::attentionOnly;
    return PanelStackContent::tab;
}

PanelStackLayout PanelStackLayout::stackOf(double height, std::string tab) {
    PanelStackLayout layout;
    layout.tab = std::move(tab);
    layout.stack = height;
    return layout;
}

PanelStackLayout PanelStackLayout::column(Region region, double height) {
    PanelStackLayout layout;
    if (region == Region::leading) layout.leadingColumn = height;
    if (region == Region::trailing) layout.trailingColumn = height;
    return layout;
}

PanelStackLayout PanelStackLayout::yielding(double height) {
    PanelStackLayout layout;
    layout.yieldingFullWidth = height;
    return layout;
}

void PanelStackLayout::merge(const PanelStackLayout& other) {
    if (!tab) tab = other.tab;
    // Stack and column heights keep the larger reading, while yielding heights add up: columns of
    // 100 and 140 give 140, yielding sections of 50 and 30 give 80.
    stack = std::max(stack, other.stack);
    leadingColumn = std::max(leadingColumn, other.leadingColumn);
    trailingColumn = std::max(trailingColumn, other.trailingColumn);
    yieldingFullWidth += other.yieldingFullWidth;
    yieldingLeading += other.yieldingLeading;
    yieldingTrailing += other.yieldingTrailing;
}

void PanelStackLayout::claimYielding(Region region) {
    if (region == Region::fullWidth) return;
    (region == Region::leading ? yieldingLeading : yieldingTrailing) += yieldingFullWidth;
    yieldingFullWidth = 0;
}

double PanelStackLayout::yieldingRoom(Region region, double budget, const std::string& wantedTab) const {
    if (!tab || *tab != wantedTab || stack <= 0) return std::numeric_limits<double>::infinity();
    double room = 0;
    if (region == Region::fullWidth) {
        // With a budget of 500 and a stack of 620, of which 300 yields, 320 is fixed and the room
        // is 180.
        const double fixed = std::max(0.0, stack - yieldingFullWidth);
        room = budget - fixed;
    } else {
        const bool leading = region == Region::leading;
        const double own = leading ? leadingColumn : trailingColumn;
        const double other = leading ? trailingColumn : leadingColumn;
        const double ownYielding = leading ? yieldingLeading : yieldingTrailing;
        const double outside = stack - std::max(leadingColumn, trailingColumn);
        double available = outside < 0 ? budget : budget - outside;
        // A column may grow as tall as its neighbour, even past the budget. With budget 500, stack
        // 600, a leading column of 400 with 250 yielding and a trailing one of 350, 200 lies
        // outside, 300 is raised to 350, and the leading room is 200.
        available = std::max(available, other);
        const double fixed = std::max(0.0, own - ownYielding);
        room = available - fixed;
    }
    room = std::max(0.0, room);
    // std::round rounds halves away from zero.
    return std::round(room * 64.0) / 64.0;
}

}  // namespace corvane
