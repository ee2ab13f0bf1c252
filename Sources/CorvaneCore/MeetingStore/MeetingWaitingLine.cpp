#include "MeetingStore/MeetingWaitingLine.hpp"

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

namespace {

// Where the renderer puts the waiting line: after the title, a blank line, the date line and its
// blank line. Anywhere else an italic "_No notes yet. …_" is notes text, such as a summary the
// transcript steered into those words, and must not be rewritten.
std::optional<size_t> waitingLineStart(std::string_view page) {
    size_t at = 0;
    for (int line = 0; line < 4; ++line) {
        auto end = page.find('\n', at);
        if (end == std::string_view::npos) return std::nullopt;
        if ((line == 1 || line == 3) && end != at) return std::nullopt;
        at = end + 1;
    }
    return at;
}

}  // namespace

std::optional<std::pair<size_t, size_t>> waitingLineRange(std::string_view page) {
    auto start = waitingLineStart(page);
    if (!start) return std::nullopt;
    const std::string offline = "_" + std::string(offlineLine) + "_\n\n";
    if (page.substr(*start).starts_with(offline)) return std::pair{*start, *start + offline.size()};
    constexpr std::string_view opening = "_No notes yet. ";
    if (!page.substr(*start).starts_with(opening)) return std::nullopt;
    auto from = *start + opening.size();
    auto close = page.find("_\n\n", from);
    if (close == std::string_view::npos) return std::nullopt;
    if (page.substr(from, close - from).find("\n\n") != std::string_view::npos) return std::nullopt;
    return std::pair{*start, close + 3};
}

std::string withWaitingLine(std::string_view page, const std::optional<MeetingNotesWriter>& writer) {
    auto range = waitingLineRange(page);
    if (!range) return std::string(page);
    std::string replacement;
    if (auto line = waitingLine(writer)) replacement = "_" + *line + "_\n\n";
    return std::string(page.substr(0, range->first)) + replacement + std::string(page.substr(range->second));
}

}  // namespace corvane::MeetingFiles
