/*
 * Builds the row of each topic and works out how the set of open rows changes. Open rows are known
 * by their position from 0, while the place that row() takes counts from 1. The "open all" title
 * and its effect both rest on allOpen(), so the button does what it says.
 */
#include "CorvaneApp/Meetings/CallsPageRules/CallNotesTopicRules.hpp"

#include "CorvaneApp/Meetings/CallsPageRules/CallNotesItemRules.hpp"
#include "Text/Localization.hpp"

namespace corvane::CallNotesTopicRules {

Row row(const MeetingPage::Section& section, long long place) {
    Row shown;
    const std::string heading = section.heading.value_or("");
    if (const auto topic = MeetingPage::topic(heading)) {
        shown.number = topic->number;
        shown.title = topic->title;
        shown.at = topic->at;
    } else {
        // A heading that doesn't parse as a topic is kept whole as the title, and the row has no
        // time.
        shown.number = place;
        shown.title = heading;
    }
    for (const auto& line : section.lines) {
        if (const auto* item = line.block.as<MeetingPage::Block::Item>()) {
            shown.points.push_back(*item);
            // The item is stored with its text unchanged; point() splits it again when it is
            // shown.
            if (MeetingPage::point(item->text).decided) ++shown.decided;
        } else if (const auto* paragraph = line.block.as<MeetingPage::Block::Paragraph>()) {
            shown.paragraphs.push_back(paragraph->text);
        }
    }
    return shown;
}

Point point(std::string_view text) {
    const auto split = MeetingPage::point(text);
    // A lead "Budget" with the rest "cut by 5" becomes "**Budget:** cut by 5".
    if (split.lead) return {"**" + *split.lead + ":** " + split.rest, split.decided};
    return {split.rest, split.decided};
}

bool allOpen(const std::set<size_t>& open, size_t count) {
    // Positions at or past `count` are ignored, and a count of 0 is true. With {0, 2, 5} open and
    // a count of 3, position 1 is missing, so the result is false.
    for (size_t i = 0; i < count; ++i)
        if (!open.contains(i)) return false;
    return true;
}

std::optional<std::string> openAllTitle(const std::set<size_t>& open, size_t count) {
    if (count < 2) return std::nullopt;
    return allOpen(open, count) ? l10n::tr("Fold all") : l10n::tr("Open all");
}

std::set<size_t> afterOpenAll(const std::set<size_t>& open, size_t count) {
    if (allOpen(open, count)) return {};
    // Built afresh rather than added to `open`, so positions past the end drop out.
    std::set<size_t> all;
    for (size_t i = 0; i < count; ++i) all.insert(i);
    return all;
}

std::string toggleHint(bool open, bool hasPoints) {
    if (!hasPoints) return {};
    return open ? l10n::tr("Hides its points") : l10n::tr("Shows its points");
}

std::string decidedLabel(size_t count) {
    // The count is passed twice: once to choose the plural form, once to fill the number.
    return l10n::trPlural("1 decision", "%lld decisions", static_cast<long long>(count),
                          {static_cast<long long>(count)});
}

std::string time(double at, std::optional<Date> start) { return CallNotesItemRules::said(at, start); }

}  // namespace corvane::CallNotesTopicRules
