/*
 * Recognises the fixed English of a stored notes page and gives it back in the display language.
 * The public line() takes off emphasis underscores and asks knownLine, which tries whole fixed
 * lines, then a writer line ahead of the closing sentence, then a fixed line ahead of the
 * transcript tab line, and last the language line. The helpers answer none for text they don't
 * recognise, and the callers then return the English they were given. Matching is exact, with the
 * MeetingFiles constants mostly serving both as the pattern and as the key for tr.
 */
#include "CallNotes/MeetingNotesShown.hpp"

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <optional>
#include <vector>

#include "MeetingStore/MeetingFiles.hpp"
#include "MeetingStore/MeetingFixedLines.hpp"
#include "MeetingStore/MeetingText.hpp"
#include "Text/Localization.hpp"
#include "Text/Text.hpp"

namespace corvane::MeetingNotesShown {

namespace {

using l10n::tr;

// The display name of an English language name; none when no ISO 639 code has that English name,
// or the display language has no name for it.
std::optional<std::string> shownLanguage(const std::string& english, const std::string& display) {
    // ICU has no lookup from name to code, so this walks the codes until one's English name
    // matches: "Spanish" stops at "es", which for display "fr" gives "espagnol".
    const char* const* codes = icu::Locale::getISOLanguages();
    const icu::Locale englishLocale("en");
    for (; codes && *codes; ++codes) {
        icu::Locale locale(*codes);
        icu::UnicodeString name;
        locale.getDisplayLanguage(englishLocale, name);
        std::string text;
        name.toUTF8String(text);
        if (text != english) continue;
        if (display == "en") return english;
        icu::UnicodeString shown;
        locale.getDisplayLanguage(icu::Locale(display.c_str()), shown);
        std::string out;
        shown.toUTF8String(out);
        // ICU answers with the bare code when it has no name for a language, so that result counts
        // as none.
        if (out.empty() || out == *codes) return std::nullopt;
        return out;
    }
    return std::nullopt;
}

// Takes apart the sentence that MeetingNotesSource builds from the same constants: lead, article
// and language, phrase, joined list, end. One language that can't be named makes the whole result
// none, so a half-translated sentence is never shown.
std::optional<std::string> languageLine(std::string_view line) {
    using namespace MeetingFiles;
    if (!line.starts_with(languageLineLead) || !line.ends_with(languageLineEnd)) return std::nullopt;
    const auto phrase = line.find(languageLinePhrase);
    if (phrase == std::string_view::npos) return std::nullopt;
    // The phrase must end before the closing " yet." begins, with a list between them.
    const size_t listStart = phrase + languageLinePhrase.size();
    const size_t listEnd = line.size() - languageLineEnd.size();
    if (listStart > listEnd || phrase < languageLineLead.size()) return std::nullopt;
    std::string first(line.substr(languageLineLead.size(), phrase - languageLineLead.size()));
    if (first.starts_with("a ")) first.erase(0, 2);
    if (first.starts_with("an ")) first.erase(0, 3);
    std::vector<std::string> names;
    std::string_view list = line.substr(listStart, listEnd - listStart);
    // Adds at least one name, even for an empty list, so back() below always has an element.
    for (size_t at = 0;;) {
        const auto next = list.find(languageLineJoin, at);
        names.emplace_back(list.substr(at, next == std::string_view::npos ? std::string_view::npos : next - at));
        if (next == std::string_view::npos) break;
        at = next + languageLineJoin.size();
    }
    const auto display = l10n::currentLanguage();
    // In English the stored line already reads right, article included.
    auto shownFirst = shownLanguage(first, display);
    if (!shownFirst) return std::nullopt;
    std::vector<std::string> shownNames;
    for (const auto& name : names) {
        auto shown = shownLanguage(name, display);
        if (!shown) return std::nullopt;
        shownNames.push_back(*shown);
    }
    if (display == "en") return std::string(line);
    std::string rebuilt = shownNames.back();
    // The last name is joined by the translated "or", the ones before it by commas: three names
    // become "Catalan, Basque or Galician".
    if (shownNames.size() > 1) {
        std::string head;
        for (size_t i = 0; i + 1 < shownNames.size(); ++i) head += (i ? ", " : "") + shownNames[i];
        rebuilt = tr("%@ or %@", {head, shownNames.back()});
    }
    return tr("Written from a %@ version of the call, because the local model can't read %@ yet.",
              {*shownFirst, rebuilt});
}

std::optional<std::string> writerLine(std::string_view head) {
    for (auto each : MeetingFiles::writerLines)
        if (head == each) return tr(each);
    // The size check keeps the closing period apart from the lead, so taking one more off the
    // length below can't wrap around.
    if (head.starts_with(MeetingFiles::writtenWithLead) && head.ends_with(".") &&
        head.size() > MeetingFiles::writtenWithLead.size()) {
        auto model =
            head.substr(MeetingFiles::writtenWithLead.size(), head.size() - MeetingFiles::writtenWithLead.size() - 1);
        return tr("Written online by Corvane, with %@.", {std::string(model)});
    }
    return std::nullopt;
}

std::optional<std::string> fixedLine(std::string_view line) {
    for (auto each : MeetingFiles::fixedLines)
        if (line == each) return tr(each);
    return std::nullopt;
}

// The order matters: a whole fixed line wins before the text is split at a known ending. A line
// with the closing sentence but no known writer ends as none, while one with the transcript tab
// line and no known front still goes on to languageLine.
std::optional<std::string> knownLine(std::string_view line) {
    if (auto fixed = fixedLine(line)) return fixed;
    if (line.ends_with(MeetingFiles::closingSentence)) {
        auto head = MeetingText::trimmedSpaces(line.substr(0, line.size() - MeetingFiles::closingSentence.size()));
        auto writer = writerLine(head);
        if (!writer) return std::nullopt;
        return *writer + " " + tr(MeetingFiles::closingSentence);
    }
    const std::string tabTail = " " + std::string(MeetingFiles::transcriptTabLine);
    if (line.ends_with(tabTail)) {
        if (auto fixed = fixedLine(line.substr(0, line.size() - tabTail.size())))
            return *fixed + " " + tr(MeetingFiles::transcriptTabLine);
    }
    return languageLine(line);
}

}  // namespace

std::string heading(std::string_view heading) {
    using namespace MeetingFiles;
    for (auto each : {summaryHeading, yourNotesHeading, todosHeading, decisionsHeading, questionsHeading,
                      keyPointsHeading, topicsHeading, wordsHeading})
        if (heading == each) return tr(each);
    return std::string(heading);
}

std::string line(std::string_view line) {
    // The length check keeps "_" and "__" out: in "_" a single character would pass as both
    // opening and closing mark, and size() - 2 would wrap around.
    if (text::length(line) > 2 && line.starts_with("_") && line.ends_with("_")) {
        auto inner = line.substr(1, line.size() - 2);
        if (auto shown = knownLine(inner)) return "_" + *shown + "_";
        return std::string(line);
    }
    return knownLine(line).value_or(std::string(line));
}

std::string unwritten(const MeetingNotes::Stretch& stretch, const std::function<std::string(double)>& clock) {
    return tr("Couldn't write notes for %@\u2013%@. The transcript has it all.",
              {clock(stretch.start), clock(stretch.end)});
}

// The sentence alone may not be a known line, so the English lead is put in front, the whole is
// translated and the translated lead is cut off again. This works only while the translated line
// begins with the translation of "No notes yet." and a blank; otherwise the sentence comes back in
// English.
std::string afterNoNotesYet(std::string_view sentence) {
    const auto shown = line(std::string(MeetingFiles::noNotesYetLead) + std::string(sentence));
    const auto lead = tr("No notes yet.") + " ";
    if (shown.starts_with(lead)) return shown.substr(lead.size());
    return std::string(sentence);
}

}  // namespace corvane::MeetingNotesShown
