#pragma once

#include <array>
#include <map>
#include <optional>
#include <string_view>

#include "Foundation/Date.hpp"
#include "Island/CorvaneSound.hpp"
#include "Island/FeedbackTick.hpp"

namespace corvane {

// Something that just happened and that the person may want to hear or feel. Every loop over
// moments walks them in this order.
enum class Moment {
    gateArrived,
    approved,
    denied,
    agentFinished,
    agentFailed,
    pointerArrived,
    islandOpened,
    islandClosed,
    tabChanged,
    listeningStarted,
    listeningStopped,
    copied,
    pastedFromHistory,
    fileOver,
    fileDropped,
    dropRefused,
    permissionNeeded,
    permissionFixed,
    keepAwakeOn,
    keepAwakeStopped,
    usageLimitClose,
    outputSwitched,
    scrolledToEnd,
};

inline constexpr std::size_t kMomentCount = 23;
extern const std::array<Moment, kMomentCount> kAllMoments;

// The raw value: the case name.
std::string_view toString(Moment moment);
std::optional<Moment> parseMoment(std::string_view text);
// The short label used in log lines ("M17"); not unique.
std::string_view row(Moment moment);
std::optional<CorvaneSound> sound(Moment moment);
std::optional<FeedbackTick> tick(Moment moment);

// Lets the same moment through at most once within a quarter of a second, counted from the last
// admitted announcement. Each moment has its own entry.
struct MomentDedupe {
    static constexpr double window = 0.25;

    std::map<Moment, Date> last;

    // True when the moment may be announced (it is then recorded). A time earlier than the record
    // is admitted and replaces it.
    bool admit(Moment moment, Date at);
};

}  // namespace corvane
