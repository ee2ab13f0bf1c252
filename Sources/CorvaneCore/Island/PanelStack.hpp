#pragma once

#include <array>
#include <optional>
#include <string>

namespace corvane {

// What the expanded island's stack shows: the selected tab's sections, only the sections that
// demand attention, or nothing.
enum class PanelStackContent { tab, attentionOnly, none };

inline constexpr std::array<PanelStackContent, 3> kAllPanelStackContents{
    PanelStackContent::tab, PanelStackContent::attentionOnly, PanelStackContent::none};

struct PanelStackContentRules {
    PanelStackContentRules() = delete;
    static PanelStackContent resolve(bool dictating, bool demandsAttention, bool onboarding, bool askingYou);
};

// The heights the stack's sections report while they are laid out, merged into one value per tab,
// from which the room of a yielding (scrolling) section is computed.
struct PanelStackLayout {
    enum class Region { fullWidth, leading, trailing };

    std::optional<std::string> tab;
    double stack = 0;
    double leadingColumn = 0;
    double trailingColumn = 0;
    double yieldingFullWidth = 0;
    double yieldingLeading = 0;
    double yieldingTrailing = 0;

    bool operator==(const PanelStackLayout&) const = default;

    static PanelStackLayout stackOf(double height, std::string tab);
    static PanelStackLayout column(Region region, double height);
    static PanelStackLayout yielding(double height);

    void merge(const PanelStackLayout& other);
    void claimYielding(Region region);
    // Infinity while the measurement is not yet for `tab`; otherwise floored at 0 and rounded to the
    // nearest 1/64 point so that layout passes settle instead of chasing tiny differences.
    double yieldingRoom(Region region, double budget, const std::string& tab) const;
};

}  // namespace corvane
