#pragma once

#include <string>
#include <vector>

#include "Meetings/MeetingPage.hpp"

// The closing block at the foot of a call's notes page.
namespace corvane::CallNotesClosing {

// Whether the notes were written on this computer: some closing paragraph, made plain, begins with
// the footer of notes written by the local model or of notes written here because the online
// service did not answer. Read on the stored English text.
bool byTheMac(const std::vector<MeetingPage::Placed>& lines);
// The block's symbol: "cpu" for notes written here, else "lock.fill".
std::string symbol(const std::vector<MeetingPage::Placed>& lines);
// The paragraphs of the closing part as stored, in page order; nothing else takes room.
std::vector<std::string> paragraphs(const std::vector<MeetingPage::Placed>& lines);

}  // namespace corvane::CallNotesClosing
