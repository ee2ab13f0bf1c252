/*
 * Converts feedback ticks to names and back; parsing compares the text with toString for each
 * listed tick, so matching is exact and case-sensitive, and unknown text gives nullopt.
 */
#include "Island/FeedbackTick.hpp"

namespace corvane {

std::string_view toString(FeedbackTick tick) {
    switch (tick) {
        case FeedbackTick::light:
            return "light";
        case FeedbackTick::settle:
            return "settle";
        case FeedbackTick::firm:
            return "firm";
    }
    return {};
}

std::optional<FeedbackTick> parseFeedbackTick(std::string_view text) {
    for (FeedbackTick tick : kAllFeedbackTicks) {
        if (toString(tick) == text) return tick;
    }
    return std::nullopt;
}

}  // namespace corvane
