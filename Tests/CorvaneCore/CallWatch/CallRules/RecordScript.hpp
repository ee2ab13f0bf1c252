#pragma once

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>

#include "CallRulesCommand.hpp"
#include "MeetingStore/MeetingRecord.hpp"

// A call's record for the voices and people commands: read from a call folder (--folder=DIR) or
// made from the script's own lines.
namespace corvane::callrules::record {

// The record of --folder, or an empty call ("us.zoom.xos"; --room makes it a meeting in the room).
// None, with the message written to `err`, when the folder holds no readable record.
std::optional<MeetingRecord> start(const Script& script, std::ostream& err);

// Applies a record line; false when the line is not one:
//   line <me|them> START END [person=N] TEXT…
//   shadow START END LANGUAGE TEXT…      a line of the other side heard in a second language
//   name VOICE [you] NAME…
//   attendees NAME[,NAME…]               the calendar event's attendees
// Throws watch::BadLine for a record line it cannot read.
bool apply(const std::string& text, MeetingRecord& record);

// The text after the first `count` fields of a line, as written.
std::string rest(const std::string& text, size_t count);

// Each line of the other side: "them 0-7.95 person=1 text".
void print(const MeetingRecord& record, std::ostream& out);

}  // namespace corvane::callrules::record
