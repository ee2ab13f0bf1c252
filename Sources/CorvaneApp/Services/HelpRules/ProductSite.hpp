#pragma once

#include <string_view>

namespace corvane {

// The product's web site: the changes page of a version and the place for a fresh copy hang off it.
inline constexpr std::string_view kProductWebSite = "https://corvane.app";

}  // namespace corvane
