#include "Meetings/MeetingNaming.hpp"

#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include <map>
#include <set>

#include "Meetings/MeetingEcho.hpp"
#include "Meetings/MeetingFiles.hpp"
#include "Meetings/MeetingText.hpp"
#include "Meetings/NumberedTranscript.hpp"
#include "Text/Regex.hpp"
#include "Text/Text.hpp"

namespace corvane::MeetingNaming {

namespace {

// Words that follow an introduction phrase without being a name, stored folded.
const std::set<std::string>& notNames() {
    // A new entry must be written the way text::folded writes it, because acceptable folds a word
    // before looking it up; an entry with a capital would never be found.
    static const std::set<std::string> words{
        "sorry",    "sure",    "fine",  "good",    "ok",         "okay",    "not",      "going",    "here",
        "there",    "back",    "ready", "done",    "happy",      "glad",    "just",     "so",       "very",
        "really",   "the",     "a",     "an",      "from",       "in",      "at",       "on",       "yes",
        "no",       "also",    "still", "english", "spanish",    "catalan", "french",   "german",   "italian",
        "american", "british", "i",     "it",      "and",        "but",     "with",     "like",     "afraid",
        "thinking", "de",      "del",   "la",      "el",         "un",      "una",      "muy",      "yo",
        "aqui",     "bueno",   "buena", "si",      "tambien",    "espanol", "espanola", "catalana", "ingles",
        "frances",  "mas",     "que",   "porque",  "consciente", "molt",    "doncs",    "jo",       "nou",
        "nova"};
    return words;
}

// Group 1 holds the one or two words after the phrase and an optional article; group 0 holds the
// phrase as well. Case is ignored so that the phrases match however they are written, which is why
// the capital of a name is checked separately in acceptable.
const std::optional<Regex>& introductionExpression() {
    static const std::optional<Regex> expression = Regex::make(
        "(?:\\b(?:I'm|I am|my name is|call me|soy|me llamo|mi nombre es|sóc|soc|em dic|el meu nom és)"
        "(?:\\s+(?:el|la|en|na|l'))?\\s+)(\\p{Lu}[\\p{L}'’-]+(?:\\s+\\p{Lu}[\\p{L}'’-]+)?)",
        RegexOptions{.caseInsensitive = true});
    return expression;
}

// Looks at the first code point, not the first byte, so an accented capital counts. U8_NEXT gives
// a negative value for malformed UTF-8, which reads as not upper case.
bool startsUpperCase(std::string_view word) {
    if (word.empty()) return false;
    int32_t offset = 0;
    UChar32 c = 0;
    U8_NEXT(word.data(), offset, static_cast<int32_t>(word.size()), c);
    return c >= 0 && u_isupper(c);
}

bool acceptable(std::string_view word) { return startsUpperCase(word) && !notNames().count(text::folded(word)); }

// Splits at the blank character alone; runs of blanks give no empty pieces.
std::vector<std::string> blankPieces(std::string_view text) {
    std::vector<std::string> pieces;
    std::string current;
    for (char c : text) {
        if (c == ' ') {
            if (!current.empty()) pieces.push_back(std::move(current));
            // Puts the moved-from string back into a known empty state before the next piece is
            // gathered.
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.empty()) pieces.push_back(std::move(current));
    return pieces;
}

bool trimmedInExcerpt(UChar32 c) { return c == ' ' || c == '\t' || u_ispunct(c); }

}  // namespace

std::optional<std::pair<std::string, std::string>> introductionMatch(std::string_view text) {
    const auto& expression = introductionExpression();
    if (!expression) return std::nullopt;
    for (const Regex::Match& match : expression->allMatches(text)) {
        if (!match.matched() || match.groups.size() < 2 || !match.groups[1]) continue;
        const std::string& captured = *match.groups[1];
        const std::vector<std::string> words = blankPieces(captured);
        if (words.empty() || !acceptable(words[0])) continue;
        std::string name = words[0];
        if (words.size() > 1 && acceptable(words[1])) name += " " + words[1];
        // The words up to the name, as written, then the name.
        const std::string& whole = *match.groups[0];
        // The captured words end the match, so the search runs from the back. The heard text is
        // then put together from the part before them and the accepted name, which leaves out a
        // second word that was turned down.
        const size_t nameAt = whole.rfind(captured);
        std::string heard = whole.substr(0, nameAt == std::string::npos ? 0 : nameAt) + name;
        return std::make_pair(std::move(name), std::move(heard));
    }
    return std::nullopt;
}

std::optional<std::string> introduction(std::string_view text) {
    if (auto match = introductionMatch(text)) return match->first;
    return std::nullopt;
}

// Text within the limit comes back whole, as one line. Longer text is cut, taken back to its last
// blank, stripped of blanks and punctuation at both ends and given an ellipsis, which comes on top
// of the limit. With a limit of 10, "Hello there, world" is cut to "Hello ther" and becomes
// "Hello…".
std::string excerpt(std::string_view text, size_t limit) {
    const std::string line = MeetingText::oneLine(text);
    if (text::length(line) <= limit) return line;
    std::string cut = text::prefix(line, limit);
    // The last piece goes even when the cut happens to fall at the end of a word. A cut without
    // any blank stays as it is, in the middle of a word.
    if (const size_t blank = cut.rfind(' '); blank != std::string::npos) cut.resize(blank);
    icu::UnicodeString u = icu::UnicodeString::fromUTF8(cut);
    int32_t start = 0;
    int32_t end = u.length();
    while (start < end && trimmedInExcerpt(u.char32At(start))) start = u.moveIndex32(start, 1);
    while (end > start) {
        // The end is exclusive, so the code point before it is tested; moveIndex32 steps over a
        // surrogate pair as one.
        const int32_t before = u.moveIndex32(end, -1);
        if (!trimmedInExcerpt(u.char32At(before))) break;
        end = before;
    }
    std::string out;
    u.tempSubStringBetween(start, end).toUTF8String(out);
    return out + "…";
}

std::vector<Sketch> sketches(const MeetingRecord& record) {
    const std::vector<int64_t> voices = record.voices();
    if (voices.empty()) return {};
    // Counts, quotes and introductions all rest on these turns, so a line removed as an echo plays
    // no part in them.
    const std::vector<MeetingSegment> turns = MeetingFiles::turns(MeetingEcho::removingEchoes(record.segments), {}, {});

    struct Introduction {
        std::string name, heard;
        size_t turn = 0;
    };
    std::map<int64_t, Introduction> introductions;
    // Holds indexes into turns, in ascending order for each voice, so the first entry is the
    // voice's earliest turn.
    std::map<int64_t, std::vector<size_t>> turnsOf;
    for (size_t i = 0; i < turns.size(); ++i) {
        const std::optional<int64_t> voice = record.voice(turns[i]);
        if (!voice) continue;
        turnsOf[*voice].push_back(i);
        // The first introduction of a voice stands; later turns are still counted but no longer
        // searched.
        if (introductions.count(*voice)) continue;
        if (auto match = introductionMatch(turns[i].text)) introductions[*voice] = {match->first, match->second, i};
    }

    // These names are offered to every voice alike. A meeting in person gets none of them, even
    // when its record has an event.
    std::vector<std::string> invited;
    if (!record.isInPerson() && record.event) {
        for (const std::string& attendee : record.event->attendees) {
            std::string name = MeetingText::oneLine(attendee);
            if (!name.empty()) invited.push_back(std::move(name));
        }
    }

    std::vector<Sketch> out;
    for (int64_t voice : voices) {
        Sketch sketch;
        sketch.voice = voice;
        // A voice without turns gets an empty list here, so its count is 0 and it still receives a
        // sketch.
        const std::vector<size_t>& own = turnsOf[voice];
        sketch.turns = static_cast<int64_t>(own.size());

        // The quote is the turn with the introduction, else the first turn of 8 to 24 words, else
        // the longest. Turns of 3, 30 and 12 words without an introduction give the third; turns
        // of 3 and 30 give the second.
        std::optional<size_t> quoted;
        if (auto found = introductions.find(voice); found != introductions.end()) quoted = found->second.turn;
        if (!quoted)
            for (size_t i : own) {
                const int64_t words = NumberedTranscript::words(turns[i].text);
                if (words >= 8 && words <= 24) {
                    quoted = i;
                    break;
                }
            }
        if (!quoted) {
            // Starting below zero lets a turn of no words be chosen when there is nothing better.
            // The strict comparison keeps the earliest of equally long turns.
            int64_t most = -1;
            for (size_t i : own) {
                const int64_t words = NumberedTranscript::words(turns[i].text);
                if (words > most) {
                    most = words;
                    quoted = i;
                }
            }
        }
        if (quoted) sketch.quote = Sketch::Quote{excerpt(turns[*quoted].text, 140), turns[*quoted].start};

        // The introduced name goes in first, so when an attendee has the same folded name, the
        // entry that carries the heard words is the one kept.
        std::vector<Sketch::Suggestion> candidates;
        if (auto found = introductions.find(voice); found != introductions.end())
            candidates.push_back({found->second.name, found->second.heard});
        for (const std::string& name : invited) candidates.push_back({name, std::nullopt});
        // Names given to other voices are held back, but a name this voice already has may still
        // be suggested.
        std::set<std::string> taken;
        for (const MeetingVoiceName& given : record.names)
            if (given.voice != voice) taken.insert(text::folded(given.name));
        std::set<std::string> kept;
        for (auto& candidate : candidates) {
            const std::string folded = text::folded(candidate.name);
            if (taken.count(folded) || kept.count(folded)) continue;
            kept.insert(folded);
            sketch.suggestions.push_back(std::move(candidate));
        }

        if (!own.empty()) {
            sketch.label = record.voiceLabel(turns[own.front()]);
        } else {
            // With no turn to ask about, a bare segment carrying only the speaker side and the
            // voice is enough to get a label.
            MeetingSegment line;
            line.speaker = MeetingSpeaker::them;
            line.person = voice;
            sketch.label = record.voiceLabel(line);
        }
        out.push_back(std::move(sketch));
    }
    return out;
}

}  // namespace corvane::MeetingNaming
