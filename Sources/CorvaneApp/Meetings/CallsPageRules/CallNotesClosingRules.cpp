/*
 * Picks the symbol and the texts of the closing block from its stored lines.
 */
#include "CorvaneApp/Meetings/CallsPageRules/CallNotesClosingRules.hpp"

#include "CorvaneApp/Meetings/CallsPageRules/CallsPageRules.hpp"

namespace corvane::CallNotesClosing {

std::string symbol(const std::vector<MeetingPage::Placed>& lines) {
    return CallNotesCardRules::onThisComputer(lines) ? "cpu" : "lock.fill";
}

std::vector<std::string> paragraphs(const std::vector<MeetingPage::Placed>& lines) {
    std::vector<std::string> out;
    // Other kinds of block are skipped, so the result is empty when no line is a paragraph.
    for (const auto& line : lines)
        if (const auto* paragraph = line.block.as<MeetingPage::Block::Paragraph>()) out.push_back(paragraph->text);
    return out;
}

}  // namespace corvane::CallNotesClosing
