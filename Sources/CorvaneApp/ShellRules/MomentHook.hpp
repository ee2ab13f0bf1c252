#pragma once

#include "Foundation/Date.hpp"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace corvane {

// Where the agent model and the usage alerts announce an app moment ("approved", "denied",
// "usageLimitClose") with an optional detail. The island's feedback sets it when it exists;
// until then nothing listens.
using MomentHook = std::function<void(std::string_view moment, const std::optional<std::string>& detail, Date at)>;

}  // namespace corvane
