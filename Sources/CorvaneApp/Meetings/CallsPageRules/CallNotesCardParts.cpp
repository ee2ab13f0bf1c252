/*
 * Works out how a card is framed by its kind and turns the stored blocks of a page into the texts
 * its rows show. item() does most of the work: it fills the detail, owner and time of a row by the
 * card's heading and by whether an owner head stands over it. Nothing here draws or keeps state.
 */
#include "CorvaneApp/Meetings/CallsPageRules/CallNotesCardParts.hpp"

#include <algorithm>

#include "CallNotes/MeetingOwners.hpp"
#include "CorvaneApp/Meetings/CallsPageRules/CallNotesItemRules.hpp"
#include "MeetingStore/MeetingFiles.hpp"
#include "MeetingStore/MeetingRecord.hpp"
#include "Text/Localization.hpp"

namespace corvane::CallNotesCardRules {

Frame frame(CallNotesCardLook::Kind kind) {
    using Kind = CallNotesCardLook::Kind;
    switch (kind) {
        case Kind::summary:
            // The values follow the order of Frame's fields: top, side, bottom, drawn, gradient,
            // colour, fill, border. Reordering the fields would shift them.
            return {14, 16, 15, true, true, CallsTint::summaryText, 0.16, 0.26};
        case Kind::yours:
            return {12, 14, 8, true, false, CallsTint::yours, 0.045, 0.12};
        case Kind::words:
            return {12, 14, 8, true, false, CallsTint::words, 0.05, 0.16};
        case Kind::todos:
        case Kind::list:
            return {12, 14, 8, true, false, std::nullopt, 0.03, 0.05};
        case Kind::loose:
            return {0, 2, 0, false, false, std::nullopt, 0, 0};
    }
    return {};
}

size_t count(const MeetingPage::Section& section) {
    return static_cast<size_t>(std::count_if(section.lines.begin(), section.lines.end(), [](const auto& line) {
        // The lambda's parameter is generic, so `as` needs the `template` keyword to be parsed as
        // a template call.
        return line.block.template as<MeetingPage::Block::Item>() != nullptr;
    }));
}

bool showsCount(CallNotesCardLook::Kind kind, size_t count) {
    return kind != CallNotesCardLook::Kind::summary && count > 0;
}

double headSpace(CallNotesCardLook::Kind kind) { return kind == CallNotesCardLook::Kind::summary ? 7 : 4; }

bool hairline(const std::vector<MeetingPage::Placed>& lines, size_t index) {
    // The first row has no line before it, and an index past the end would read outside the
    // vector. For item, paragraph, item, item only index 3 gets a hairline.
    if (index == 0 || index >= lines.size()) return false;
    return lines[index].block.as<MeetingPage::Block::Item>() && lines[index - 1].block.as<MeetingPage::Block::Item>();
}

ItemShown item(const MeetingPage::Block::Item& item, const std::optional<std::string>& heading, bool shared,
               std::optional<Date> start) {
    ItemShown shown;
    shown.text = item.text;
    // Compared with the stored heading, so the heading must not be translated before the call.
    if (heading && *heading == MeetingFiles::questionsHeading) {
        auto question = MeetingPage::question(item.text);
        shown.text = std::move(question.text);
        shown.detail = std::move(question.context);
    }
    // A question's context comes first: the other owners fill the detail only while it is still
    // empty. Two others A and B give "with A, B".
    if (!shown.detail && shared && item.owner) {
        std::string names;
        for (const auto& name : MeetingOwners::others(*item.owner))
            names += (names.empty() ? "" : ", ") + MeetingRecord::shownLabel(name);
        if (!names.empty()) shown.detail = l10n::tr("with %@", {names});
    }
    if (!shared) shown.owner = item.owner;
    // Without the call's start the row shows no time, although said() could give a clock.
    if (start && item.at) shown.said = CallNotesItemRules::said(*item.at, start);
    return shown;
}

StretchShown stretch(const MeetingPage::Block::Unwritten& unwritten) {
    // A stretch stored from 120 to 60 is shown as 60 to 120 but still jumps to 120.
    return {{std::min(unwritten.from, unwritten.to), std::max(unwritten.from, unwritten.to)}, unwritten.from};
}

std::string ownerLabel(const std::optional<std::string>& owner) {
    return owner ? MeetingRecord::shownLabel(*owner) : l10n::tr("Not assigned");
}

}  // namespace corvane::CallNotesCardRules
