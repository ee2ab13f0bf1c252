#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "CorvaneApp/Meetings/CallsPageRules/CallsPageRules.hpp"
#include "Foundation/Date.hpp"
#include "MeetingStore/MeetingNotes.hpp"
#include "MeetingStore/MeetingPage.hpp"

// How a card of a notes page is framed and what each of its rows shows.
namespace corvane::CallNotesCardRules {

// The card's paddings and paint by its kind. `colour` absent means white; the summary's fill is a
// gradient from the assistant violet to the running blue instead.
struct Frame {
    double top = 0;
    double side = 0;
    double bottom = 0;
    bool drawn = true;
    bool gradient = false;
    std::optional<CallsTint> colour;
    double fill = 0;
    double border = 0;
    bool operator==(const Frame&) const = default;
};
Frame frame(CallNotesCardLook::Kind kind);

// The head's count: every item of the section, words to check included.
size_t count(const MeetingPage::Section& section);
// The summary never shows a count; other cards only a count above 0.
bool showsCount(CallNotesCardLook::Kind kind, size_t count);
// The space under the head.
double headSpace(CallNotesCardLook::Kind kind);
// A hairline over the row at `index` when it and the line before it are items.
bool hairline(const std::vector<MeetingPage::Placed>& lines, size_t index);

// What a note item of a card shows.
struct ItemShown {
    std::string text;
    std::optional<std::string> detail;
    std::optional<std::string> owner;
    std::optional<std::string> said;
    bool operator==(const ItemShown&) const = default;
};
// `heading` is the card's stored heading; `shared` tells that an owner head already names the
// person; `start` is the call's start when the call is known.
ItemShown item(const MeetingPage::Block::Item& item, const std::optional<std::string>& heading, bool shared,
               std::optional<Date> start);

// An unwritten stretch from the smaller to the larger time, jumping to the first time as stored.
struct StretchShown {
    MeetingNotes::Stretch stretch;
    double jumpsTo = 0;
    bool operator==(const StretchShown&) const = default;
};
StretchShown stretch(const MeetingPage::Block::Unwritten& unwritten);

// The owner head's label: "Not assigned" without an owner, else the owner as shown.
std::string ownerLabel(const std::optional<std::string>& owner);

}  // namespace corvane::CallNotesCardRules
