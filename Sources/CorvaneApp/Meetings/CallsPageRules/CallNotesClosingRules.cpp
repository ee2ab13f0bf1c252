#include "CorvaneApp/Meetings/CallsPageRules/CallNotesClosingRules.hpp"

#include "Meetings/CallNotesOffers.hpp"
#include "Meetings/MeetingFixedLines.hpp"

namespace corvane::CallNotesClosing {

namespace {

// The footers without their closing full stop: the writer's words open the closing line.
std::string_view opening(std::string_view line) {
    if (!line.empty() && line.back() == '.') line.remove_suffix(1);
    return line;
}

}  // namespace

bool byTheMac(const std::vector<MeetingPage::Placed>& lines) {
    const std::string_view basic = opening(MeetingFiles::writtenOnYourComputerLine);
    const std::string_view serviceDown = opening(MeetingFiles::serviceDownLine);
    for (const auto& line : lines) {
        const auto* paragraph = line.block.as<MeetingPage::Block::Paragraph>();
        if (!paragraph) continue;
        const std::string plain = CallNotesNotice::plain(paragraph->text);
        if (plain.starts_with(basic) || plain.starts_with(serviceDown)) return true;
    }
    return false;
}

std::string symbol(const std::vector<MeetingPage::Placed>& lines) { return byTheMac(lines) ? "cpu" : "lock.fill"; }

std::vector<std::string> paragraphs(const std::vector<MeetingPage::Placed>& lines) {
    std::vector<std::string> out;
    for (const auto& line : lines)
        if (const auto* paragraph = line.block.as<MeetingPage::Block::Paragraph>()) out.push_back(paragraph->text);
    return out;
}

}  // namespace corvane::CallNotesClosing
