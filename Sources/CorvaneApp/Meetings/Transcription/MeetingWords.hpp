#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace corvane::MeetingWords {

// A final line's text as the transcript keeps it: trimmed, none when empty or one of the phrases a
// transcriber makes up on silence, runs of one repeated word collapsed, its first letter a capital.
std::optional<std::string> kept(std::string_view text, std::string_view locale);

}  // namespace corvane::MeetingWords
