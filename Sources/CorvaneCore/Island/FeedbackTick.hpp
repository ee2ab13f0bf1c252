#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace corvane {

// The trackpad ticks a moment may ask for. Linux has no haptic trackpad, so the layer that acts on
// them does nothing; the values still say which moments would tick.
enum class FeedbackTick { light, settle, firm };

inline constexpr std::array<FeedbackTick, 3> kAllFeedbackTicks{FeedbackTick::light, FeedbackTick::settle,
                                                               FeedbackTick::firm};

std::string_view toString(FeedbackTick tick);
std::optional<FeedbackTick> parseFeedbackTick(std::string_view text);

}  // namespace corvane
