#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace corvane {

// The help pages of the product's web site, one per feature area. The text value is the page's
// path segment under "features/".
enum class FeaturePage {
    callNotes,
    clipboardHistory,
    mediaAndSound,
    dictation,
    today,
    thisComputer,
    dropShelf,
    keepAwake,
    codingAgents
};

inline constexpr std::array kAllFeaturePages{
    FeaturePage::callNotes,   FeaturePage::clipboardHistory, FeaturePage::mediaAndSound, FeaturePage::dictation,
    FeaturePage::today,       FeaturePage::thisComputer,     FeaturePage::dropShelf,     FeaturePage::keepAwake,
    FeaturePage::codingAgents};

std::string_view toString(FeaturePage page);
std::optional<FeaturePage> parseFeaturePage(std::string_view text);
// The localized title of the help page.
std::string title(FeaturePage page);
// The page's address: the web site followed by "features/" and the page's text value.
std::string url(FeaturePage page);
// The web site's host name, as the help links' tooltips name it.
std::string websiteHost();

}  // namespace corvane
