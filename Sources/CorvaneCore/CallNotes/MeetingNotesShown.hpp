#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "MeetingStore/MeetingNotes.hpp"

// A stored Notes.md is English; its fixed headings and status lines are shown in the person's
// language. Anything else on the page (the notes themselves) passes through unchanged.
namespace corvane::MeetingNotesShown {

std::string heading(std::string_view heading);
std::string line(std::string_view line);
std::string unwritten(const MeetingNotes::Stretch& stretch, const std::function<std::string(double)>& clock);
std::string afterNoNotesYet(std::string_view sentence);

}  // namespace corvane::MeetingNotesShown
