/*
 * Builds the record the notes are written from by walking each side of the call through its
 * listening spans and choosing, span by span, between the transcribed lines and the shadow lines.
 * Two lists grow together: one becomes the record's segments, unreadable stretches included, the
 * other holds what the model can read and ends up in readable. The shadow languages used and the
 * names of the languages they replaced are collected on the way, and feed the record's languages
 * and the explanatory line at the end.
 */
#include "CallNotes/MeetingNotesSource.hpp"

#include <algorithm>
#include <limits>
#include <map>

#include "MeetingStore/CallLanguageFollow.hpp"
#include "MeetingStore/MeetingEcho.hpp"
#include "MeetingStore/MeetingFixedLines.hpp"

namespace corvane {

namespace {

std::string keyOf(const std::string& identifier) { return CallLanguageFollow::code(identifier).value_or(identifier); }

// Stable, so lines with equal starts keep the order they were added in, the person's own side
// before the other.
void sortByStart(std::vector<MeetingSegment>& lines) {
    std::stable_sort(lines.begin(), lines.end(),
                     [](const MeetingSegment& a, const MeetingSegment& b) { return a.start < b.start; });
}

}  // namespace

MeetingNotesSource::MeetingNotesSource(const MeetingRecord& given,
                                       const std::function<bool(const std::string&)>& canRead)
    : record(given) {
    // Keyed by language code, so identifiers sharing a code get the answer given for the first one
    // met.
    std::map<std::string, bool> memo;
    auto reads = [&](const std::string& identifier) {
        auto key = keyOf(identifier);
        if (auto found = memo.find(key); found != memo.end()) return found->second;
        bool answer = canRead(identifier);
        memo.emplace(key, answer);
        return answer;
    };

    std::vector<MeetingSegment> all;
    std::vector<MeetingSegment> readableLines;
    std::vector<std::string> replaced;
    std::vector<std::string> shadowUsed;

    for (auto side : {MeetingSpeaker::me, MeetingSpeaker::them}) {
        std::vector<MeetingSegment> lines;
        for (const auto& s : given.segments)
            if (s.speaker == side) lines.push_back(s);
        std::vector<MeetingListening> spans;
        for (const auto& l : given.listenings)
            if (l.speaker == side) spans.push_back(l);
        // With no listening noted for this side there is no language to test, so its lines count
        // as readable.
        if (spans.empty()) {
            all.insert(all.end(), lines.begin(), lines.end());
            readableLines.insert(readableLines.end(), lines.begin(), lines.end());
            continue;
        }
        for (size_t i = 0; i < spans.size(); ++i) {
            // The first window is open to the past and the last to the future, so no line falls
            // outside. Spans from 0, 60 and 120 give windows up to 60, 60 to 120 and from 120 on;
            // a line starting at exactly 60 is in the second. This needs the side's listenings in
            // order of their from, as they aren't sorted here.
            const double low = i == 0 ? -std::numeric_limits<double>::infinity() : spans[i].from;
            const double high = i + 1 == spans.size() ? std::numeric_limits<double>::infinity() : spans[i + 1].from;
            auto inSpan = [&](double start) { return start >= low && start < high; };
            std::vector<MeetingSegment> gathered;
            for (const auto& s : lines)
                if (inSpan(s.start)) gathered.push_back(s);
            const auto& language = spans[i].language;
            if (reads(language)) {
                all.insert(all.end(), gathered.begin(), gathered.end());
                readableLines.insert(readableLines.end(), gathered.begin(), gathered.end());
                continue;
            }
            std::vector<const MeetingShadowLine*> stand;
            for (const auto& shadow : given.shadow)
                if (shadow.segment.speaker == side && inSpan(shadow.segment.start) && reads(shadow.language))
                    stand.push_back(&shadow);
            // A single readable shadow line is enough to replace all the gathered lines of the
            // window; the two are never mixed.
            if (!stand.empty()) {
                for (const auto* shadow : stand) {
                    all.push_back(shadow->segment);
                    readableLines.push_back(shadow->segment);
                    shadowUsed.push_back(shadow->language);
                }
                auto name = CallLanguageFollow::name(language).value_or(language);
                if (std::find(replaced.begin(), replaced.end(), name) == replaced.end()) replaced.push_back(name);
                continue;
            }
            all.insert(all.end(), gathered.begin(), gathered.end());
            // A span without lines leaves nothing unreadable behind, so its language isn't listed.
            if (!gathered.empty() && std::find(unreadable.begin(), unreadable.end(), language) == unreadable.end())
                unreadable.push_back(language);
        }
    }

    sortByStart(all);
    record.segments = std::move(all);

    std::vector<std::string> languages;
    for (const auto& language : given.languages)
        if (reads(language)) languages.push_back(language);
    for (const auto& language : shadowUsed)
        if (std::find(languages.begin(), languages.end(), language) == languages.end()) languages.push_back(language);
    // When nothing is readable the given languages stay, so this step never empties the list.
    if (!languages.empty()) record.languages = std::move(languages);

    sortByStart(readableLines);
    readable = MeetingEcho::removingEchoes(readableLines);

    if (shadowUsed.empty()) return;
    // Counts go by full identifier: three lines in "es_ES" and three in "es_MX" lose to four in
    // "fr_FR".
    std::map<std::string, int> counts;
    for (const auto& language : shadowUsed) ++counts[language];
    // The map is in plain character order, so the first of equal counts wins.
    auto most = counts.begin();
    for (auto it = counts.begin(); it != counts.end(); ++it)
        if (it->second > most->second) most = it;
    auto name = CallLanguageFollow::name(most->first);
    if (!name) return;
    const char first = name->empty() ? '\0' : name->front();
    const bool vowel = first == 'A' || first == 'E' || first == 'I' || first == 'O' || first == 'U';
    std::string joined;
    for (size_t i = 0; i < replaced.size(); ++i) {
        if (i > 0) joined += MeetingFiles::languageLineJoin;
        joined += replaced[i];
    }
    // languageLine in MeetingNotesShown parses this sentence back to translate it, article
    // included, so a change of its shape has to be made in both places.
    line = std::string(MeetingFiles::languageLineLead) + (vowel ? "an " : "a ") + *name +
           std::string(MeetingFiles::languageLinePhrase) + joined + std::string(MeetingFiles::languageLineEnd);
}

}  // namespace corvane
