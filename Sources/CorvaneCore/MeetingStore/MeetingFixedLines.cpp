#include "MeetingStore/MeetingFixedLines.hpp"

#include "MeetingStore/MeetingFiles.hpp"
#include "MeetingStore/MeetingPage.hpp"

namespace corvane::MeetingFiles {

bool hasNotes(std::string_view page) {
    // "Your notes" is what the person typed, and "Check these words" only doubts the transcript:
    // neither makes a page of written notes.
    static constexpr std::array<std::string_view, 6> kNotesSections = {
        summaryHeading, todosHeading, decisionsHeading, questionsHeading, keyPointsHeading, topicsHeading};
    for (const auto& block : MeetingPage::blocks(page)) {
        const auto* heading = block.as<MeetingPage::Block::Heading>();
        if (!heading || heading->level != 2) continue;
        auto canonical = canonicalHeading(heading->text);
        for (auto each : kNotesSections)
            if (canonical == each) return true;
    }
    return false;
}

}  // namespace corvane::MeetingFiles
