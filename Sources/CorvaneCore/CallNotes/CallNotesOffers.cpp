/*
 * Reads a call's record and its notes page to decide what can be offered and which paragraphs are
 * notices instead of notes. Recognition rests on the fixed sentences in MeetingFiles, compared
 * whole or by their beginning, so the code that writes a page and this code must use the same
 * constants. Splitting a page sends its paragraphs outside headed sections through the same
 * recogniser and hands back notices and remaining sections separately.
 */
#include "CallNotes/CallNotesOffers.hpp"

#include "MeetingStore/MeetingFixedLines.hpp"
#include "MeetingStore/MeetingText.hpp"
#include "MeetingStore/NumberedTranscript.hpp"
#include "Text/Text.hpp"

namespace corvane {

CallNotesOffers CallNotesOffers::of(const MeetingRecord& record, const std::optional<std::string>& page,
                                    const Online& online) {
    CallNotesOffers offers;
    if (!page) return offers;
    // An explanation is looked up only on a page without notes, so a page that has notes never
    // gets one, even if a paragraph in it starts with the same words.
    if (!MeetingFiles::hasNotes(*page)) offers.empty = emptyOf(*page);
    const auto& writer = record.notesWriter;
    const bool writtenOnline = writer && writer->place == MeetingNotesWriter::Place::online;
    const bool waits = writer && writer->waitsForOnline;
    // The word count is the costliest test, so it comes last.
    if (!writtenOnline && online.exists && !waits && record.endedAt && online.settingOn &&
        NumberedTranscript(record).wordCount() >= MeetingNotes::minimumWords)
        offers.redo = Redo::rewritesOnline;
    return offers;
}

std::optional<CallNotesOffers::Empty> CallNotesOffers::emptyOf(std::string_view page) {
    for (const auto& block : MeetingPage::blocks(page)) {
        const auto* paragraph = block.as<MeetingPage::Block::Paragraph>();
        if (!paragraph) continue;
        if (paragraph->text.starts_with(MeetingFiles::turnOnLocalModel)) return Empty::turnOnLocalModel;
        if (paragraph->text.starts_with(MeetingFiles::computerCantWriteNotes)) return Empty::cantWriteNotes;
    }
    return std::nullopt;
}

std::string CallNotesNotice::plain(std::string_view text) {
    auto trimmed = MeetingText::trimmedSpaces(text);
    // The length test keeps "__" as it is, since removing a pair would leave nothing. Just the
    // outer pair goes: "_a_" becomes "a" and "**a**" becomes "*a*".
    if (text::length(trimmed) >= 3 &&
        ((trimmed.starts_with("_") && trimmed.ends_with("_")) || (trimmed.starts_with("*") && trimmed.ends_with("*"))))
        return trimmed.substr(1, trimmed.size() - 2);
    return trimmed;
}

std::optional<CallNotesNotice> CallNotesNotice::of(std::string_view text) {
    const auto p = plain(text);
    if (p == MeetingFiles::offlineLine) return CallNotesNotice{ImprovedOnline{p}};
    if (p.starts_with(MeetingFiles::turnOnLocalModel) || p.starts_with(MeetingFiles::computerCantWriteNotes))
        return CallNotesNotice{NoModel{}};
    // The bare sentence, alone or joined with the transcript line, gives no reason, so NotWritten
    // keeps its empty default.
    if (p == MeetingFiles::noSummaryLine ||
        p == std::string(MeetingFiles::noSummaryLine) + " " + std::string(MeetingFiles::transcriptTabLine))
        return CallNotesNotice{NotWritten{}};
    // The lead without its closing space: a reason left empty is trimmed away with it.
    const auto lead = MeetingText::trimmedSpaces(MeetingFiles::noSummaryLead);
    if (p.starts_with(lead)) {
        // The page's next line, joined into the same paragraph, is no part of the reason.
        std::string_view reason = std::string_view(p).substr(lead.size());
        if (reason.ends_with(MeetingFiles::transcriptTabLine))
            reason.remove_suffix(MeetingFiles::transcriptTabLine.size());
        return CallNotesNotice{NotWritten{MeetingText::trimmedSpaces(reason)}};
    }
    // The lead alone is not enough: the whole line must equal one of the two known sentences.
    // Other text with this lead gives nullopt and stays on the page as ordinary text. The notice
    // carries what follows the lead.
    if (p.starts_with(MeetingFiles::noNotesYetLead)) {
        auto rest = p.substr(MeetingFiles::noNotesYetLead.size());
        if (p == MeetingFiles::noNotesOfflineLine) return CallNotesNotice{WaitingForNetwork{rest}};
        if (p == MeetingFiles::noNotesFailedLine) return CallNotesNotice{WaitingForService{rest}};
    }
    return std::nullopt;
}

std::pair<std::vector<CallNotesNotice>, std::vector<MeetingPage::Section>> CallNotesNotice::split(
    const std::vector<MeetingPage::Section>& sections) {
    std::vector<CallNotesNotice> notices;
    std::vector<MeetingPage::Section> kept;
    for (const auto& section : sections) {
        // Sections under a heading pass through untouched, so a paragraph there that reads like a
        // notice stays in place.
        if (section.heading) {
            kept.push_back(section);
            continue;
        }
        std::vector<MeetingPage::Placed> lines;
        for (const auto& placed : section.lines) {
            const auto* paragraph = placed.block.as<MeetingPage::Block::Paragraph>();
            if (paragraph)
                if (auto notice = of(paragraph->text)) {
                    notices.push_back(*notice);
                    continue;
                }
            lines.push_back(placed);
        }
        // A section whose lines were all notices is dropped, so no empty section is left behind.
        // The others are rebuilt without a heading, their lines in the same order.
        if (!lines.empty()) kept.push_back(MeetingPage::Section::make(std::nullopt, std::move(lines), 0));
    }
    return {notices, kept};
}

}  // namespace corvane
