/*
 * Connects the moments that have a tick to a function that performs its pattern. Moments without a
 * tick get no listener. The pattern is fixed when listen() runs, while the enabled check runs at
 * each moment, so a changed setting takes effect without listening again.
 */
#include "CorvaneApp/Feel/Ticks.hpp"

#include "CorvaneApp/IslandModel/Moments.hpp"
#include "Island/Moment.hpp"
#include "Platform/Defaults/DefaultsStore.hpp"

namespace corvane::ticks {

FeedbackTickPattern pattern(FeedbackTick tick) {
    switch (tick) {
        case FeedbackTick::light:
            return FeedbackTickPattern::alignment;
        case FeedbackTick::settle:
            return FeedbackTickPattern::generic;
        case FeedbackTick::firm:
            return FeedbackTickPattern::levelChange;
    }
    return FeedbackTickPattern::generic;
}

bool hapticsSupported() { return false; }

void performDefault(FeedbackTickPattern) {}

bool enabled(const DefaultsStore& defaults) {
    auto value = defaults.value("feel.trackpadTicks");
    // Ticks count as on when the setting is absent or not a boolean; only a stored false turns
    // them off.
    return value && value->is_boolean() ? value->get<bool>() : true;
}

void listen(Moments& moments, std::function<bool()> isEnabled, Perform perform) {
    if (!isEnabled) isEnabled = [] { return true; };
    if (!perform) perform = performDefault;
    for (Moment moment : kAllMoments) {
        auto felt = tick(moment);
        if (!felt) continue;
        moments.listen(moment, [isEnabled, perform, kind = pattern(*felt)] {
            if (isEnabled()) perform(kind);
        });
    }
}

// The listeners keep a reference to `defaults`, so it must outlive them.
void listen(Moments& moments, const DefaultsStore& defaults, Perform perform) {
    listen(
        moments, [&defaults] { return enabled(defaults); }, std::move(perform));
}

}  // namespace corvane::ticks
