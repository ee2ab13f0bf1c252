#pragma once

#include <string>
#include <vector>

#include "MeetingStore/MeetingPage.hpp"

// The closing block at the foot of a call's notes page.
namespace corvane::CallNotesClosing {

// The block's symbol: "cpu" for notes written on this computer (CallNotesCardRules::onThisComputer, on
// the stored English text), else "lock.fill".
std::string symbol(const std::vector<MeetingPage::Placed>& lines);
// The paragraphs of the closing part as stored, in page order; nothing else takes room.
std::vector<std::string> paragraphs(const std::vector<MeetingPage::Placed>& lines);

}  // namespace corvane::CallNotesClosing
