/*
 * Renders a meeting as Markdown text, collecting lines in one vector and joining them at the end.
 * notesPage drives the work: it writes the heading and header, then any waiting, source or engine
 * notices, then the notes' summary or the reason there are no notes. The jots, the remaining
 * sections and a closing footer follow. The section helpers append to that shared vector and
 * finish with a blank line, which the next part relies on. The notes' language is worked out
 * before the first section heading, because later headings reuse its code.
 */
#include "MeetingStore/MeetingNotesPage.hpp"

#include <variant>
#include <vector>

#include "MeetingStore/CallLanguage.hpp"
#include "MeetingStore/MeetingFiles.hpp"
#include "MeetingStore/MeetingFixedLines.hpp"
#include "MeetingStore/MeetingText.hpp"
#include "MeetingStore/MeetingWaitingLine.hpp"
#include "MeetingStore/NumberedTranscript.hpp"
#include "MeetingStore/OnlineNotes.hpp"
#include "Shelf/WorkspaceLayout.hpp"
#include "Text/Text.hpp"

namespace corvane::MeetingFiles {

namespace {

using Lines = std::vector<std::string>;

// Em dashes inside notes text would read as the page's own owner and context separators.
std::string dashed(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    // The spaces are part of the match, so a dash set tight between two words, with no spaces
    // around it, stays as it is.
    constexpr std::string_view em = " \u2014 ";
    size_t at = 0;
    while (true) {
        auto found = text.find(em, at);
        if (found == std::string_view::npos) break;
        out.append(text.substr(at, found - at));
        out.append(" \u2013 ");
        at = found + em.size();
    }
    out.append(text.substr(at));
    return out;
}

std::string oneLine(std::string_view text) {
    std::string out;
    // White space is only remembered here and written as one space before the next other
    // character, so none leads or trails: "call \n Ana " gives "call Ana". A line break left in
    // would split the list entry that notesPage builds from a jot.
    bool gap = false;
    for (char c : text) {
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f') {
            gap = true;
            continue;
        }
        if (gap && !out.empty()) out.push_back(' ');
        gap = false;
        out.push_back(c);
    }
    return out;
}

std::string italic(std::string_view text) { return "_" + std::string(text) + "_"; }

std::string timed(const std::optional<double>& at) { return at ? " \u00b7 " + clock(*at) : std::string(); }

// Each entry keeps a fixed order: text, owner, context, time. Context goes inside underscores,
// which tells it from an owner when only one of the two is present. An empty list adds nothing,
// not even its heading.
void itemSection(Lines& lines, std::string_view heading, const std::vector<MeetingNotes::Item>& items, bool box) {
    if (items.empty()) return;
    lines.push_back("## " + std::string(heading));
    lines.emplace_back();
    for (const auto& item : items) {
        std::string line = box ? "- [ ] " : "- ";
        line += dashed(MeetingText::clean(item.text));
        if (item.owner) line += " \u2014 " + *item.owner;
        if (item.context) line += " \u2014 _" + dashed(*item.context) + "_";
        line += timed(item.at);
        lines.push_back(std::move(line));
    }
    lines.emplace_back();
}

void topicsSection(Lines& lines, std::string_view heading, const std::vector<MeetingNotes::Topic>& topics) {
    if (topics.empty()) return;
    lines.push_back("## " + std::string(heading));
    lines.emplace_back();
    int number = 0;
    for (const auto& topic : topics) {
        lines.push_back("### " + std::to_string(++number) + ". " + dashed(topic.title) + timed(topic.at));
        lines.emplace_back();
        if (!topic.gist.empty()) {
            lines.push_back(dashed(topic.gist));
            lines.emplace_back();
        }
        // boldLead gets the point's text alone and the tick goes in front afterwards. With the
        // tick already in place, it would become part of the bold label, and a leading ** would no
        // longer be noticed.
        for (const auto& point : topic.points)
            lines.push_back(std::string("- ") + (point.decided ? "\u2713 " : "") + boldLead(dashed(point.text)) +
                            timed(point.at));
        lines.emplace_back();
    }
}

void wordsSection(Lines& lines, std::string_view heading, const std::vector<MeetingNotes::Word>& words) {
    if (words.empty()) return;
    lines.push_back("## " + std::string(heading));
    lines.emplace_back();
    for (const auto& word : words) {
        std::string line = "- **" + dashed(word.best) + "** \u2014 heard as ";
        for (size_t i = 0; i < word.heard.size(); ++i) {
            if (i > 0) line += ", ";
            line += "\u201c" + dashed(word.heard[i]) + "\u201d";
        }
        line += timed(word.at);
        lines.push_back(std::move(line));
    }
    lines.emplace_back();
}

std::string trimmedBlanks(std::string_view text) {
    auto first = text.find_first_not_of(" \t");
    // Text made only of blanks has to return here, because substr throws when its start is npos.
    if (first == std::string_view::npos) return {};
    auto last = text.find_last_not_of(" \t");
    return std::string(text.substr(first, last - first + 1));
}

// The result ends in a space so that notesPage can append the closing sentence directly. An online
// writer is credited with or without notes, while the service-down wording is used only when there
// are notes.
std::string writerSentence(const std::optional<MeetingNotesWriter>& writer, bool hasNotes) {
    if (writer && writer->place == MeetingNotesWriter::Place::online) {
        std::string sentence = "Written online by Corvane";
        if (auto maker = OnlineNotes::maker(writer->model)) sentence += ", with " + *maker;
        return sentence + ". ";
    }
    if (!hasNotes) return "Written on this computer by Corvane. ";
    std::string_view footer = writtenOnYourComputerLine;
    if (writer && writer->why == MeetingNotesWriter::ThisComputerWhy::serviceDown) footer = serviceDownLine;
    return std::string(footer) + " ";
}

}  // namespace

// Bolds a lead-in only when it looks like a label: there is text on both sides of the first ": ",
// and the label has no asterisk, a length of at most 40 and at most five words. "Budget: agreed:
// 5k" becomes "**Budget:** agreed: 5k", while "Starts at 10:30" has no colon followed by a space
// and stays unchanged. Text that already starts with ** is returned as it is, so a second call
// adds nothing.
std::string boldLead(std::string_view text) {
    if (text.starts_with("**")) return std::string(text);
    auto colon = text.find(": ");
    if (colon == std::string_view::npos) return std::string(text);
    auto label = trimmedBlanks(text.substr(0, colon));
    auto rest = trimmedBlanks(text.substr(colon + 2));
    if (label.empty() || rest.empty() || text::length(label) > 40 || label.find('*') != std::string::npos)
        return std::string(text);
    int words = 0;
    size_t at = 0;
    // Counts the runs between spaces; an empty run, left by two spaces in a row, is not a word.
    // After the last run, at becomes size + 1, which ends the loop.
    while (at <= label.size()) {
        auto space = label.find(' ', at);
        if (space == std::string::npos) space = label.size();
        if (space > at) ++words;
        at = space + 1;
    }
    if (words >= 6) return std::string(text);
    return "**" + label + ":** " + rest;
}

// Joins the prose with line feeds and passes its reading, with the record's languages, to
// CallLanguage::decide. Owners, contexts and the misheard words are not part of the sample.
std::optional<std::string> language(const MeetingNotes& notes, const MeetingRecord& record,
                                    const TextLanguageReader& reader) {
    std::vector<std::string> pieces{notes.summary};
    for (const auto* list : {&notes.todos, &notes.decisions, &notes.questions, &notes.keyPoints})
        for (const auto& item : *list) pieces.push_back(item.text);
    for (const auto& topic : notes.topics) {
        pieces.push_back(topic.title);
        pieces.push_back(topic.gist);
        for (const auto& point : topic.points) pieces.push_back(point.text);
    }
    std::string text;
    for (size_t i = 0; i < pieces.size(); ++i) {
        if (i > 0) text += '\n';
        text += pieces[i];
    }
    auto decision = CallLanguage::decide(record.languages, CallLanguage::reading(text, reader));
    if (!decision) return std::nullopt;
    return decision->code;
}

std::optional<std::pair<std::string, std::string>> noModelLines(const std::optional<ModelAvailability>& availability,
                                                                const std::optional<MeetingNotesWriter>& writer) {
    if (!availability || !std::holds_alternative<ModelAvailability::NeedsOnDeviceModel>(availability->value))
        return std::nullopt;
    // While online notes are awaited, notesPage falls through to its general no-summary lines
    // instead of these.
    if (writer && writer->waitsForOnline) return std::nullopt;
    return std::pair{std::string(turnOnLocalModel), std::string(modelOffLine)};
}

std::string earlierNotesName(const std::set<std::string>& existing) {
    return WorkspaceLayout::uniqueName(earlierNotesFirstName, existing);
}

std::string withoutWaitingLine(std::string_view page) { return withWaitingLine(page, std::nullopt); }

std::string notesPage(const MeetingRecord& record, const std::optional<MeetingNotes>& given,
                      const std::optional<std::string>& unavailableReason,
                      const std::optional<std::string>& writtenFrom, const std::optional<MeetingNotesWriter>& writer,
                      const std::optional<ModelAvailability>& noModel, const TextLanguageReader& reader,
                      std::string_view timeZone) {
    MeetingRecord copy = record;
    // The notes' title becomes the topic on a copy, so the caller's record is untouched. This
    // happens before the isEmpty test below, so notes with a title but nothing else can still name
    // the page.
    if (given && given->title()) copy.topic = given->title();

    std::string title = MeetingFiles::title(copy, true);
    if (!titleIsAName(copy) && !title.empty()) {
        // Made-up titles read on inside the heading: "Notes: call in Zoom".
        auto first = text::prefix(title, 1);
        // substr skips as many bytes as first holds, so a first letter encoded in several bytes is
        // replaced whole.
        title = text::lowercased(first) + title.substr(first.size());
    }

    Lines lines;
    lines.push_back("# Notes: " + title);
    lines.emplace_back();
    lines.push_back(header(copy, timeZone));
    lines.emplace_back();

    // Empty notes count as none from here on: the code below tests this pointer, not given.
    const MeetingNotes* notes = given && !given->isEmpty() ? &*given : nullptr;

    if (auto waiting = waitingLine(writer)) {
        lines.push_back(italic(*waiting));
        lines.emplace_back();
    }
    if (writtenFrom) {
        lines.push_back(italic(*writtenFrom));
        lines.emplace_back();
    }
    // Words heard by another engine than the one chosen may read worse: the page says why.
    if (copy.heardBy && copy.heardBy->fallBack) {
        lines.push_back(copy.heardBy->fileLine());
        lines.emplace_back();
    }

    // Without notes, the word count picks the explanation. Zero must be tested before the minimum,
    // since it would pass that test too, and both come before the model's state, so a call with
    // too little speech is not blamed on the model.
    const int64_t words = NumberedTranscript(copy).wordCount();
    std::optional<std::string> code;
    if (notes) {
        code = language(*notes, copy, reader);
        if (!notes->summary.empty()) {
            lines.push_back("## " + headingWords(summaryHeading, code.value_or("")));
            lines.emplace_back();
            lines.push_back(notes->summary);
            lines.emplace_back();
        }
        for (const auto& stretch : notes->unwritten) {
            lines.push_back(italic(stretch.sentence()));
            lines.emplace_back();
        }
    } else if (words == 0) {
        lines.emplace_back(nothingHeardLine);
        lines.emplace_back();
    } else if (words < MeetingNotes::minimumWords) {
        lines.emplace_back(MeetingNotes::tooLittle);
        lines.emplace_back();
    } else if (auto off = noModelLines(noModel, writer)) {
        lines.push_back(off->first);
        lines.push_back(off->second + " " + std::string(transcriptTabLine));
        lines.emplace_back();
    } else {
        lines.push_back(unavailableReason ? std::string(noSummaryLead) + *unavailableReason
                                          : std::string(noSummaryLine));
        lines.emplace_back(transcriptTabLine);
        lines.emplace_back();
    }

    // Without notes no language was read, so the jots' heading is asked for with an empty code.
    auto heading = [&](std::string_view english) { return headingWords(english, code.value_or("")); };
    if (!copy.jots.empty()) {
        lines.push_back("## " + heading(yourNotesHeading));
        lines.emplace_back();
        for (const auto& jot : copy.jots) lines.push_back("- " + oneLine(jot.text) + " \u00b7 " + clock(jot.at));
        lines.emplace_back();
    }
    if (notes) {
        wordsSection(lines, heading(wordsHeading), notes->words);
        itemSection(lines, heading(todosHeading), notes->todos, true);
        itemSection(lines, heading(decisionsHeading), notes->decisions, false);
        topicsSection(lines, heading(topicsHeading), notes->topics);
        itemSection(lines, heading(questionsHeading), notes->questions, false);
        itemSection(lines, heading(keyPointsHeading), notes->keyPoints, false);
    }

    // The blank line that ends each part above matters here: in Markdown, "---" directly under a
    // line of text turns that text into a heading instead of drawing a rule.
    lines.emplace_back("---");
    lines.emplace_back();
    lines.push_back(italic(writerSentence(writer, notes != nullptr) + std::string(closingSentence)));

    std::string page;
    for (const auto& line : lines) {
        page += line;
        page += '\n';
    }
    return page;
}

}  // namespace corvane::MeetingFiles
