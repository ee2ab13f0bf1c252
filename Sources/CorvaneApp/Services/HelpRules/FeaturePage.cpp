/*
 * Ties each help page to its path segment and title through one table, and builds the page's
 * address from it. Lookups by page index the table; a lookup by text goes through the rows.
 */
#include "CorvaneApp/Services/HelpRules/FeaturePage.hpp"

#include "CorvaneApp/Services/HelpRules/HelpLinks.hpp"
#include "Text/Localization.hpp"

namespace corvane {

namespace {

struct FeatureRow {
    FeaturePage page;
    std::string_view value;
    std::string_view title;
};

// The rows must stand in the order of the enumerators, because row() uses the enumerator's value
// as the index. The titles are the texts handed to the translation.
constexpr std::array<FeatureRow, 9> kRows{{
    {FeaturePage::callNotes, "call-notes", "Call notes"},
    {FeaturePage::clipboardHistory, "clipboard-history", "Clipboard history"},
    {FeaturePage::mediaAndSound, "media-and-sound", "Media and sound"},
    {FeaturePage::dictation, "dictation", "Dictation"},
    {FeaturePage::today, "today", "Calendar and meetings"},
    {FeaturePage::thisComputer, "this-mac", "CPU, GPU and memory"},
    {FeaturePage::dropShelf, "drop-shelf", "Shelf"},
    {FeaturePage::keepAwake, "keep-awake", "Keep awake"},
    {FeaturePage::codingAgents, "coding-agents", "Coding agents"},
}};

// A value beyond the table reads as the first row, call notes.
const FeatureRow& row(FeaturePage page) { return kRows[size_t(page) < kRows.size() ? size_t(page) : 0]; }

}  // namespace

std::string_view toString(FeaturePage page) { return row(page).value; }

// The text must match exactly, including case.
std::optional<FeaturePage> parseFeaturePage(std::string_view text) {
    for (const auto& entry : kRows)
        if (entry.value == text) return entry.page;
    return std::nullopt;
}

std::string title(FeaturePage page) { return l10n::tr(row(page).title); }

std::string url(FeaturePage page) { return HelpLinks::website() + "features/" + std::string(row(page).value); }

std::string websiteHost() {
    std::string_view site = HelpLinks::website();
    auto start = site.find("://");
    site.remove_prefix(start == std::string_view::npos ? 0 : start + 3);
    return std::string(site.substr(0, site.find('/')));
}

}  // namespace corvane
