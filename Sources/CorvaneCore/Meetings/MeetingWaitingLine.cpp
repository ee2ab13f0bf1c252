/*
 * Chooses the line that tells why a page's notes are still waiting, and finds and swaps that line
 * in a page already written. The search and the replacement share one form: the text between
 * underscores, followed by a blank line.
 */
#include "Meetings/MeetingWaitingLine.hpp"

namespace corvane::MeetingFiles {

std::optional<std::string> waitingLine(const std::optional<MeetingNotesWriter>& writer) {
    if (!writer || !writer->waitsForOnline) return std::nullopt;
    if (!writer->noNotesYet) return std::string(offlineLine);
    switch (*writer->noNotesYet) {
        case MeetingNotesWriter::NoNotesYet::offline:
            return std::string(noNotesOfflineLine);
        case MeetingNotesWriter::NoNotesYet::failed:
            return std::string(noNotesFailedLine);
    }
    return std::nullopt;
}

// Gives byte offsets, the second one past the blank line, so cutting the range out leaves no gap.
std::optional<std::pair<size_t, size_t>> waitingLineRange(std::string_view page) {
    const std::string offline = "_" + std::string(offlineLine) + "_\n\n";
    if (auto at = page.find(offline); at != std::string_view::npos) return std::pair{at, at + offline.size()};
    constexpr std::string_view opening = "_No notes yet. ";
    auto start = page.find(opening);
    if (start == std::string_view::npos) return std::nullopt;
    auto from = start + opening.size();
    auto close = page.find("_\n\n", from);
    if (close == std::string_view::npos) return std::nullopt;
    // The closing mark must belong to the same paragraph. In "_No notes yet. A\n\nB_\n\n" the mark
    // found is the one after B, so nothing is matched and B is kept.
    if (page.substr(from, close - from).find("\n\n") != std::string_view::npos) return std::nullopt;
    return std::pair{start, close + 3};
}

// A page without the line comes back unchanged, so this never adds one. When the writer no longer
// waits, the line is removed.
std::string withWaitingLine(std::string_view page, const std::optional<MeetingNotesWriter>& writer) {
    auto range = waitingLineRange(page);
    if (!range) return std::string(page);
    std::string replacement;
    if (auto line = waitingLine(writer)) replacement = "_" + *line + "_\n\n";
    return std::string(page.substr(0, range->first)) + replacement + std::string(page.substr(range->second));
}

}  // namespace corvane::MeetingFiles
