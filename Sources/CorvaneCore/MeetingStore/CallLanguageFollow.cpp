/*
 * Holds the rules for noticing that a call has moved to another language and for moving the
 * transcription with it. Identifiers are compared by the code that `code` gives, `language` reads
 * a line's language, and a `Watch` collects such languages until `other` names a rival. `listener`
 * finds a locale and module for a language, `hearing` and `confirms` weigh one transcript against
 * another, and the seam functions and `snap` place the change in time. Only `Watch` and `Refusals`
 * carry state from call to call; times come from the caller.
 */
#include "MeetingStore/CallLanguageFollow.hpp"

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/region.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <sstream>

#include "Text/Text.hpp"

namespace corvane::CallLanguageFollow {

namespace {

std::optional<std::string> nameIn(std::string_view identifier, const icu::Locale& display, bool capitalised) {
    auto language = code(identifier);
    if (!language) return std::nullopt;
    icu::UnicodeString shown;
    icu::Locale(language->c_str()).getDisplayLanguage(display, shown);
    std::string out;
    shown.toUTF8String(out);
    // ICU hands back the code itself when it has no name for a language, so that answer counts as
    // no name.
    if (out.empty() || out == *language) return std::nullopt;
    if (capitalised && shown.length() > 0) {
        // Many languages write language names in lower case, as French does with "anglais". The
        // first code point is taken whole, because it may fill two UTF-16 units, and the rest is
        // appended unchanged.
        const UChar32 first = shown.char32At(0);
        const UChar32 upper = u_toupper(first);
        if (upper != first) {
            icu::UnicodeString raised(upper);
            raised.append(shown, U16_LENGTH(first), shown.length() - U16_LENGTH(first));
            out.clear();
            raised.toUTF8String(out);
        }
    }
    return out;
}

std::string regionOf(const std::string& identifier) {
    // The region is copied into the returned string before the temporary locale that owns the
    // characters is gone.
    return icu::Locale::createCanonical(identifier.c_str()).getCountry();
}

// A region's value at a level: itself, its containing region, its continent; empty when absent.
std::string atLevel(const std::string& region, int level) {
    if (region.empty()) return {};
    if (level == 0) return region;
    UErrorCode status = U_ZERO_ERROR;
    const icu::Region* found = icu::Region::getInstance(region.c_str(), status);
    if (U_FAILURE(status) || !found) return {};
    const icu::Region* up = level == 1 ? found->getContainingRegion() : found->getContainingRegion(URGN_CONTINENT);
    return up ? std::string(up->getRegionCode()) : std::string();
}

// ICU's likely subtags supply the region that a bare language suggests: pt leads to BR, en to US.
std::string homeRegion(const std::string& language) {
    icu::Locale likely(language.c_str());
    UErrorCode status = U_ZERO_ERROR;
    likely.addLikelySubtags(status);
    if (U_FAILURE(status)) return {};
    return likely.getCountry();
}

// Finds the candidate of this language whose region lies closest to the regions in `near`,
// widening from the region itself to its containing region and then its continent. With es-ES and
// es-US on offer and only en-CA near, no region matches exactly, but Canada and the United States
// share Northern America, so es-US is chosen.
std::optional<std::string> nearest(const std::string& language, const std::vector<std::string>& candidates,
                                   const std::vector<std::string>& near) {
    std::vector<std::string> matching;
    for (const auto& candidate : candidates)
        if (code(candidate) == language) matching.push_back(candidate);
    if (matching.empty()) return std::nullopt;
    // Sorting makes the result independent of the candidates' order, as `pick` falls back on the
    // first one.
    std::sort(matching.begin(), matching.end());

    // Regions from identifiers of the same language are tried first, then those of all
    // identifiers. The repeats this causes do no harm: at the same level they find nothing the
    // first try did not.
    std::vector<std::string> references;
    for (const auto& identifier : near)
        if (code(identifier) == language)
            if (auto region = regionOf(identifier); !region.empty()) references.push_back(region);
    for (const auto& identifier : near)
        if (auto region = regionOf(identifier); !region.empty()) references.push_back(region);

    const auto home = homeRegion(language);
    // Among equally close candidates the language's home region wins, else the first in sorted
    // order. The collection must not be empty.
    auto pick = [&](const std::vector<std::string>& collection) {
        if (!home.empty())
            for (const auto& candidate : collection)
                if (regionOf(candidate) == home) return candidate;
        return collection.front();
    };
    // The level is the outer loop, so an exact region from a later reference beats a mere shared
    // continent with an earlier one.
    for (int level = 0; level < 3; ++level)
        for (const auto& reference : references) {
            const auto value = atLevel(reference, level);
            if (value.empty()) continue;
            std::vector<std::string> collection;
            for (const auto& candidate : matching)
                if (atLevel(regionOf(candidate), level) == value) collection.push_back(candidate);
            if (!collection.empty()) return pick(collection);
        }
    return pick(matching);
}

// An unknown time counts as an endless gap, so `pieces` prefers to join across a gap it can
// measure. Overlapping pieces give a negative gap, which is closer still.
double gapBetween(const Timed& before, const Timed& after) {
    if (!before.end || !after.start) return std::numeric_limits<double>::infinity();
    return *after.start - *before.end;
}

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

std::string trimmedText(const std::string& text) {
    size_t first = 0, last = text.size();
    while (first < last && isSpace(text[first])) ++first;
    while (last > first && isSpace(text[last - 1])) --last;
    return text.substr(first, last - first);
}

}  // namespace

std::optional<std::string> code(std::string_view identifier) {
    if (identifier.empty()) return std::nullopt;
    // Canonical form lets en_US and en-US both give en. An identifier that names no language ends
    // up empty and gives none.
    icu::Locale locale = icu::Locale::createCanonical(std::string(identifier).c_str());
    std::string language = locale.getLanguage();
    if (language.empty()) return std::nullopt;
    return language;
}

std::optional<std::string> name(std::string_view identifier) { return nameIn(identifier, icu::Locale("en"), false); }

std::optional<std::string> shownName(std::string_view identifier, std::string_view language) {
    const std::string display = language.empty() ? std::string("en") : std::string(language);
    return nameIn(identifier, icu::Locale(display.c_str()), true);
}

std::string_view rawValue(Module module) { return module == Module::speech ? "speech" : "dictation"; }

std::optional<Module> moduleNamed(std::string_view raw) {
    if (raw == "speech") return Module::speech;
    if (raw == "dictation") return Module::dictation;
    return std::nullopt;
}

// A line without a known language leaves no trace, so it neither fills the window nor pushes an
// older line out.
void Watch::add(const std::optional<std::string>& language, double start) {
    if (!language) return;
    lines_.push_back({*language, start});
    // The oldest additions go first and the rest keep their order, on which `other` relies for the
    // latest line and `seam` for the first.
    if (lines_.size() > window) lines_.erase(lines_.begin(), lines_.end() - static_cast<std::ptrdiff_t>(window));
}

int64_t Watch::count(const std::string& language) const {
    return std::count_if(lines_.begin(), lines_.end(), [&](const Line& line) { return line.language == language; });
}

void Watch::forget(double before) {
    std::erase_if(lines_, [&](const Line& line) { return line.start < before; });
}

// Tallies the window by language, leaving out the watch's own, whose lines matter only by taking
// up room. The result is the most frequent language that reaches `enough`.
std::optional<std::string> Watch::other() const {
    struct Seen {
        int64_t count = 0;
        size_t latest = 0;
    };
    std::map<std::string, Seen> seen;
    for (size_t i = 0; i < lines_.size(); ++i) {
        if (lines_[i].language == own_) continue;
        auto& entry = seen[lines_[i].language];
        ++entry.count;
        entry.latest = i;
    }
    std::optional<std::string> best;
    Seen bestSeen;
    for (const auto& [language, entry] : seen) {
        if (entry.count < enough) continue;
        // An equal count goes to the language heard last: if the latest lines sit at 4 and 6, the
        // one at 6 wins. Two languages can't share an index, so the choice is always settled.
        if (!best || entry.count > bestSeen.count ||
            (entry.count == bestSeen.count && entry.latest > bestSeen.latest)) {
            best = language;
            bestSeen = entry;
        }
    }
    return best;
}

// Refusing a language again overwrites the time, so its wait starts anew.
void Refusals::refuse(const std::string& language, double at) { refused[language] = at; }

bool Refusals::allows(const std::string& language, double at) const {
    auto found = refused.find(language);
    return found == refused.end() || at - found->second >= retryAfter;
}

// The shadow gets no say until it holds `shadowCounted` lines of known language; then one line or
// none in the winner's language speaks for going back.
bool shadowSaysBack(const Watch& shadow, const std::string& winner) {
    return static_cast<int64_t>(shadow.lines().size()) >= shadowCounted && shadow.count(winner) < 2;
}

// Prefers the first watched line in the language at or after `replayFrom`. Without one it takes
// the earliest line start from there on, whatever the language; `lineStarts` need not be sorted.
std::optional<double> seam(const Watch& watch, const std::string& language, const std::vector<double>& lineStarts,
                           double replayFrom) {
    for (const auto& line : watch.lines())
        if (line.language == language && line.start >= replayFrom) return line.start;
    std::optional<double> earliest;
    for (double start : lineStarts)
        if (start >= replayFrom && (!earliest || start < *earliest)) earliest = start;
    return earliest;
}

// Walks back from the newest line and returns the start of the unbroken run that is not in the
// winner's language. With en as winner and lines at 10 en, 14 es, 18 unknown and 22 es, the walk
// passes 22, steps over 18, notes 14 and stops at 10, giving 14. The lines must be in order of
// time, since the first one before `after` ends the search.
std::optional<double> seamFromOwnLines(const std::vector<std::pair<double, std::optional<std::string>>>& lines,
                                       const std::string& winner, double after) {
    std::optional<double> candidate;
    for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
        if (it->first < after) break;
        if (!it->second) continue;
        if (*it->second == winner) break;
        candidate = it->first;
    }
    return candidate;
}

// A time in the first half of a line moves back to its start: in a line from 10 to 14, 12 becomes
// 10 while 12.5 stays. A line's end is not part of it, and where lines overlap the last one listed
// decides.
double snap(double time, const std::vector<std::pair<double, double>>& lines) {
    for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
        const auto [start, end] = *it;
        if (start <= time && time < end) return time - start <= (end - start) * 0.5 ? start : time;
    }
    return time;
}

bool challengerPlacesTheSeam(Module challenger, Module winner) {
    return challenger == Module::speech && winner == Module::dictation;
}

// Each line counts by the share of its duration inside the span, as if its words were spread
// evenly. A line from 8 to 12 with 6 words, heard from 10 to 20, has a share of 0.5 and adds 3
// words.
Hearing hearing(const std::vector<Said>& lines, Module module, double from, double until) {
    double wordSum = 0, confidenceSum = 0, scoredSum = 0;
    for (const auto& line : lines) {
        double weight;
        if (line.start < line.end) {
            weight = (std::min(until, line.end) - std::max(from, line.start)) / (line.end - line.start);
            // A line wholly outside the span gives a negative share, which becomes 0 and is
            // skipped.
            weight = weight >= 1 ? 1 : std::max(weight, 0.0);
            if (weight == 0) continue;
        } else {
            // A line without duration has no share to take, so it counts whole or not at all. The
            // open end keeps it from counting in two adjoining spans.
            if (!(from <= line.start && line.start < until)) continue;
            weight = 1;
        }
        wordSum += weight * static_cast<double>(line.words);
        confidenceSum += weight * line.weighted;
        scoredSum += weight * static_cast<double>(line.scored);
    }
    // Rounded once, after the sum, so that parts of lines are not lost one by one.
    Hearing out{module, static_cast<int64_t>(std::round(wordSum)), std::nullopt};
    // With nothing scored the confidence stays absent rather than 0, a case that `confirms` judges
    // by its own rules.
    if (scoredSum > 0) out.confidence = confidenceSum / scoredSum;
    return out;
}

// Dictation's confidence is raised by a constant wherever `confirms` uses it. The sum is not
// capped at 1, so it serves for comparison only.
double lifted(Module module, double confidence) {
    return module == Module::dictation ? confidence + dictationLift : confidence;
}

// Decides whether the challenger's transcript should replace the incumbent's. The two word checks
// come first: they settle the cases where one side heard nothing, and they keep the divisions
// below from dividing by 0.
bool confirms(const Hearing& challenger, const Hearing& incumbent) {
    if (challenger.words <= 0) return false;
    if (incumbent.words <= 0) return true;
    const double challengerWords = static_cast<double>(challenger.words);
    const double incumbentWords = static_cast<double>(incumbent.words);
    if (!challenger.confidence && !incumbent.confidence) return challengerWords / incumbentWords >= moreWords;
    // A challenger without confidence can win only against an incumbent that is itself unsure, and
    // only with enough words beside the incumbent's.
    if (!challenger.confidence)
        return lifted(incumbent.module, *incumbent.confidence) < sure &&
               challengerWords / incumbentWords >= coverageRight;
    // An incumbent without confidence gives way to a sure challenger, or to one beside whose words
    // its own are too few.
    if (!incumbent.confidence)
        return lifted(challenger.module, *challenger.confidence) >= sure ||
               incumbentWords / challengerWords < coverageRight;
    // A hair of tolerance, so that a difference written as 0.1 (0.95 − 0.85) counts as the 0.1 it reads.
    const double difference =
        lifted(challenger.module, *challenger.confidence) - lifted(incumbent.module, *incumbent.confidence);
    return difference >= 0.1 - 1e-9;
}

// Speech is searched to its widest level before dictation is looked at, so a speech locale from a
// distant region beats a dictation locale from the right one. `language` must be a bare code such
// as es, because `nearest` compares it with the codes of the candidates.
std::optional<Listener> listener(std::string_view language, const std::vector<std::string>& speech,
                                 const std::vector<std::string>& dictation, const std::vector<std::string>& near) {
    const std::string wanted(language);
    if (auto found = nearest(wanted, speech, near)) return Listener{*found, Module::speech};
    if (auto found = nearest(wanted, dictation, near)) return Listener{*found, Module::dictation};
    return std::nullopt;
}

int64_t words(std::string_view text) { return static_cast<int64_t>(text::wordCount(text)); }

// Gives none rather than a guess when the text is too short, no reader is set, or the answer is
// empty or undetermined. The reader's first answer is taken and folded to its code, so it can be
// compared with codes from elsewhere.
std::optional<std::string> language(std::string_view text, const std::set<std::string>& among,
                                    const TextLanguageReader& reader) {
    if (words(text) < wordsToRead || !reader) return std::nullopt;
    // A set is already in sorted order.
    const std::vector<std::string> codes(among.begin(), among.end());
    const auto answers = reader(text, codes);
    if (answers.empty()) return std::nullopt;
    const auto& dominant = answers.front().first;
    if (dominant.empty() || dominant == "und") return std::nullopt;
    auto found = code(dominant);
    if (!found || *found == "und") return std::nullopt;
    return found;
}

// Chooses the lane to show by whether its newest words read as the lane's own language. The lane
// now showing is asked first and stays while it passes, so the display does not jump between lanes
// that both fit; it also stays when no lane passes.
std::string shown(const std::vector<Lane>& lanes, const std::string& showing, const TextLanguageReader& reader) {
    std::set<std::string> inPlay;
    for (const auto& lane : lanes)
        if (lane.code) inPlay.insert(*lane.code);
    auto readsOwn = [&](const Lane& lane) {
        std::vector<std::string> all;
        std::istringstream in(lane.words);
        for (std::string word; in >> word;) all.push_back(word);
        // Only the newest words are read, so that good words from earlier do not hide a lane that
        // no longer fits. The test guards the unsigned subtraction, which would wrap for a short
        // lane.
        const size_t from = all.size() > static_cast<size_t>(wordsShownRead) ? all.size() - wordsShownRead : 0;
        std::string newest;
        for (size_t i = from; i < all.size(); ++i) newest += (i > from ? " " : "") + all[i];
        const auto reading = language(newest, inPlay, reader);
        return reading && lane.code && *reading == *lane.code;
    };
    for (const auto& lane : lanes)
        if (lane.identifier == showing) {
            if (readsOwn(lane)) return showing;
            break;
        }
    for (const auto& lane : lanes)
        if (readsOwn(lane)) return lane.identifier;
    return showing;
}

// Works in two passes: runs are first cut wherever the pause reaches `gap`, then pieces of fewer
// than `shortestPiece` words are joined to a neighbour.
std::vector<Timed> pieces(const std::vector<Timed>& runs, double gap) {
    std::vector<Timed> out;
    Timed current;
    // Blank text is dropped, but `current` is reset either way so that no old times leak into the
    // next piece.
    auto close = [&] {
        auto text = trimmedText(current.text);
        if (!text.empty()) out.push_back({std::move(text), current.start, current.end});
        current = Timed{};
    };
    for (const auto& run : runs) {
        // A cut needs both times, so a run without a start stays with the piece before it.
        if (run.start && current.end && *run.start - *current.end >= gap) close();
        current.text += run.text;
        if (run.start && !current.start) current.start = run.start;
        // The end only moves forward, so a run that ends inside an earlier one does not shorten
        // the piece.
        if (run.end && (!current.end || *run.end > *current.end)) current.end = run.end;
    }
    close();

    // Each round removes one piece, so the loop ends. A joined piece may still be too short and is
    // then joined again; a single piece is kept however short.
    for (;;) {
        if (out.size() < 2) break;
        auto shortOne =
            std::find_if(out.begin(), out.end(), [](const Timed& piece) { return words(piece.text) < shortestPiece; });
        if (shortOne == out.end()) break;
        const size_t at = static_cast<size_t>(shortOne - out.begin());
        // `first` is the left half of the pair to join. A piece at either end has one neighbour;
        // between two, the smaller gap wins and a tie goes to the earlier one: with 0.8 before and
        // 0.5 after, it joins the next.
        size_t first;
        if (at == 0)
            first = 0;
        else if (at + 1 == out.size())
            first = at - 1;
        else
            first = gapBetween(out[at], out[at + 1]) < gapBetween(out[at - 1], out[at]) ? at : at - 1;
        const Timed& a = out[first];
        const Timed& b = out[first + 1];
        // Built in full before `out` changes, because `a` and `b` refer to its elements. A missing
        // outer time is filled from the other piece.
        Timed joined{a.text + " " + b.text, a.start ? a.start : b.start, b.end ? b.end : a.end};
        out[first] = std::move(joined);
        out.erase(out.begin() + static_cast<std::ptrdiff_t>(first) + 1);
    }
    return out;
}

}  // namespace corvane::CallLanguageFollow
