#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace corvane::MeetingNotes {

// Most characters of a title.
inline constexpr size_t titleLimit = 60;

// The title tidy shared by notes and by a call's topic: the first non-empty line, cleaned, without
// a "Title:" label, quote marks, stars, underscores or a closing full stop, cut to 60 characters at
// a blank; nothing when that leaves nothing or a title that says nothing ("Meeting", "N/A").
std::optional<std::string> title(const std::optional<std::string>& text);

}  // namespace corvane::MeetingNotes
