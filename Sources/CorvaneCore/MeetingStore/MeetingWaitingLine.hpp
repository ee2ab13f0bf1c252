#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "MeetingStore/MeetingNotesWriter.hpp"

namespace corvane::MeetingFiles {

// The sentences of the line that says a call's notes still wait for the online service.
inline constexpr std::string_view offlineLine =
    "Written on this computer while offline. They'll be improved once you're back online.";
inline constexpr std::string_view noNotesOfflineLine =
    "No notes yet. They'll be written online once you're back online.";
inline constexpr std::string_view noNotesFailedLine =
    "No notes yet. The online notes service didn't answer, so Corvane will try again later.";

// The waiting sentence for a writer, without its italic marks; none when nothing is awaited.
std::optional<std::string> waitingLine(const std::optional<MeetingNotesWriter>& writer);

// Where the waiting line of a page lies, as byte offsets [first, second), looked for only on the
// line after the date line and its blank line: the exact offline line with its italic marks and
// blank line, else "_No notes yet. " up to the first "_" followed by two line feeds. That closing mark must come before
// any blank line: a hand-edited line that lost it would otherwise swallow the paragraphs below it up to the next italic
// one.
std::optional<std::pair<size_t, size_t>> waitingLineRange(std::string_view page);

// The page with its waiting line set for `writer`, or removed with its blank line when the writer
// awaits nothing; unchanged when the page has no waiting line.
std::string withWaitingLine(std::string_view page, const std::optional<MeetingNotesWriter>& writer);

}  // namespace corvane::MeetingFiles
