#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace corvane::MeetingLogTrim {

// The meetings log is cut down in place rather than started afresh, so that the first lines of a
// call, which explain most later trouble, survive the longest.
inline constexpr std::uintmax_t cap = 65536;
inline constexpr std::size_t keep = 49152;
inline constexpr std::size_t openingLines = 60;
inline constexpr std::string_view cutNote =
    "(lines left out to keep this file small: every-minute check-ups first, a call's first lines last)";

// Rewrites the log at `path` to `trimmed(text, keep)` when it is larger than `cap` bytes. The file
// keeps its inode and mode; when it cannot be read or rewritten it is deleted. Never throws.
void trimIfNeeded(const std::filesystem::path& path, std::uintmax_t cap = MeetingLogTrim::cap,
                  std::size_t keep = MeetingLogTrim::keep);

// The text to store: unchanged when its lines fit in `keep` bytes, else the note line and the
// lines left after dropping check-ups, then ordinary lines, then a call's opening lines.
std::string trimmed(std::string_view text, std::size_t keep = MeetingLogTrim::keep);

}  // namespace corvane::MeetingLogTrim
