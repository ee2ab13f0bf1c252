#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "Foundation/Date.hpp"

namespace corvane {

// What the island shows. The declaration order is the presentation's order: hidden before compact
// before expanded.
enum class IslandPresentation { hidden, compact, expanded };

inline constexpr std::array<IslandPresentation, 3> kAllIslandPresentations{
    IslandPresentation::hidden, IslandPresentation::compact, IslandPresentation::expanded};

// The case name ("hidden", "compact", "expanded"), as traces and logs write it.
std::string_view toString(IslandPresentation presentation);

// The reasons that hold the island expanded, as a set of bits. 16 and 128 belong to no member.
struct IslandHolds {
    int64_t rawValue = 0;

    static constexpr int64_t pinned = 1;
    static constexpr int64_t peeked = 2;
    static constexpr int64_t hotkey = 4;
    static constexpr int64_t dictating = 8;
    static constexpr int64_t scrubbing = 32;
    static constexpr int64_t onboarding = 64;
    static constexpr int64_t notes = 256;
    static constexpr int64_t dropping = 512;

    bool empty() const { return rawValue == 0; }
    bool contains(int64_t member) const { return (rawValue & member) == member; }
    void insert(int64_t member) { rawValue |= member; }
    void remove(int64_t member) { rawValue &= ~member; }
    IslandHolds removing(int64_t member) const { return IslandHolds{rawValue & ~member}; }

    bool operator==(const IslandHolds&) const = default;
};

// The rules that turn the island's situation into a presentation. Pure: the caller passes the time.
struct IslandPresentationRules {
    IslandPresentationRules() = delete;

    // How long the compact island stays after the last reason to show went away.
    static constexpr double linger = 4.0;

    // When the island last had a reason to show. A reason is any hold but a peek, or a session
    // waiting for its owner's answer: a peek alone never starts a linger.
    class LastShown {
    public:
        std::optional<Date> date;

        void record(IslandHolds holds, bool awaitingOwner, Date now);

        bool operator==(const LastShown&) const = default;

    private:
        bool hadReason_ = false;
    };

    // Whether the island may stay compact with nothing holding it. Without a visible top panel it
    // never rests; an idle stand-in that hides when idle rests only while it has content.
    static bool mayRest(bool topPanelShows, bool onStandIn, bool hidesWhenIdle, bool hasContent);

    // A stamp later than `now` opens no linger: a clock set back must not keep the island up.
    static IslandPresentation resolve(bool hasTargetScreen, bool canRest, IslandHolds holds, bool awaitingOwner,
                                      bool pointerAtTop, std::optional<Date> lastShown, Date now);

    // When the linger ends, or none when nothing is to be waited for. `now` is needed to refuse a
    // stamp in the future, which would otherwise arm a wake-up far ahead.
    static std::optional<Date> lingerDeadline(bool canRest, IslandHolds holds, bool awaitingOwner,
                                              std::optional<Date> lastShown, Date now);
};

// The island's outline measures, in points.
struct IslandChrome {
    IslandChrome() = delete;

    static constexpr double sideInset = 15;
    static constexpr double topCornerRadius = 15;
    static constexpr double maskInset = 0.5;

    static constexpr double islandWidth(double panelWidth) { return panelWidth + 60; }
    static constexpr double bodyWidth(double panelWidth) { return (panelWidth + 60) - 31; }
    static constexpr double panelWidth(double islandWidth) { return islandWidth - 60; }
};

}  // namespace corvane
