/*
 * Puts the names a record holds for its voices into notes text, and gathers for each voice what
 * helps someone name it: a quote, a label and suggested names. apply() walks the record's names in
 * order and sends the text through one rewrite after another, so each name works on the result of
 * those before it. A voice marked as the person becomes a form of "you" that fits the text's
 * language and the words just before the place. sketches() reads the turns instead, using the same
 * matcher as introduction(). The only lasting state is constant tables and one expression, built
 * on first use.
 */
#include "CallNotes/MeetingNaming.hpp"

#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include <functional>
#include <map>
#include <set>

#include "CallNotes/CallNotesPrompts.hpp"
#include "CallNotes/MeetingLedger.hpp"
#include "MeetingStore/CallLanguage.hpp"
#include "MeetingStore/MeetingEcho.hpp"
#include "MeetingStore/MeetingFiles.hpp"
#include "MeetingStore/MeetingText.hpp"
#include "MeetingStore/NumberedTranscript.hpp"
#include "Text/Regex.hpp"
#include "Text/Text.hpp"

namespace corvane::MeetingNaming {

namespace {

// Words that follow an introduction phrase without being a name, stored folded.
const std::set<std::string>& notNames() {
    // A new entry must be lower case and without accents, because acceptable() looks up the folded
    // word: "También" is found as "tambien", while an accented entry would not be.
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

const std::optional<Regex>& introductionExpression() {
    // Group 1 takes one or two words after the phrase and an optional article, so "soy la Marta"
    // gives "Marta". Case is ignored so that the phrases match however they are written; that can
    // loosen the capital asked for by \p{Lu}, so acceptable() has to test it again.
    static const std::optional<Regex> expression = Regex::make(
        "(?:\\b(?:I'm|I am|my name is|call me|soy|me llamo|mi nombre es|sóc|soc|em dic|el meu nom és)"
        "(?:\\s+(?:el|la|en|na|l'))?\\s+)(\\p{Lu}[\\p{L}'’-]+(?:\\s+\\p{Lu}[\\p{L}'’-]+)?)",
        RegexOptions{.caseInsensitive = true});
    return expression;
}

bool startsUpperCase(std::string_view word) {
    if (word.empty()) return false;
    int32_t offset = 0;
    UChar32 c = 0;
    // Decodes the whole first code point, so an accented capital such as "À" counts. Malformed
    // UTF-8 gives a negative value, which reads as not upper case.
    U8_NEXT(word.data(), offset, static_cast<int32_t>(word.size()), c);
    return c >= 0 && u_isupper(c);
}

// Both tests are needed: "sorry" fails for its small letter, and "Sorry" passes that test but is
// caught by the word list.
bool acceptable(std::string_view word) { return startsUpperCase(word) && !notNames().count(text::folded(word)); }

std::vector<std::string> blankPieces(std::string_view text) {
    std::vector<std::string> pieces;
    std::string current;
    for (char c : text) {
        if (c == ' ') {
            if (!current.empty()) pieces.push_back(std::move(current));
            // A moved-from string has no promised content, so it is cleared before the next piece
            // is collected.
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.empty()) pieces.push_back(std::move(current));
    return pieces;
}

bool trimmedInExcerpt(UChar32 c) { return c == ' ' || c == '\t' || u_ispunct(c); }

// The second-person words of one language.
struct Second {
    // The form for the start of a sentence, where it gets a capital, and also the form inside one
    // when `inside` is empty.
    std::string subject;
    // The form inside a sentence when the word before has no entry in `after`; French uses "toi"
    // here and "tu" at the start.
    std::optional<std::string> inside;
    std::map<std::string, std::string> after;  // preceding word, lower case → form right after it
    std::map<std::string, std::string> joins;  // preposition that fuses with the pronoun → fused word

    std::string word(std::string_view before) const;
};

std::map<std::string, std::string> each(const std::vector<std::string>& words, const std::string& value) {
    std::map<std::string, std::string> made;
    for (const auto& word : words) made.emplace(word, value);
    return made;
}

// Keyed by the language's English name.
const std::map<std::string, Second>& seconds() {
    static const std::map<std::string, Second> table = [] {
        std::map<std::string, Second> made;
        // With these entries "para persona 2" becomes "para ti" and "con persona 2" becomes
        // "contigo". A preposition that is in neither map is followed by the plain subject form.
        made["Spanish"] = {"tú",
                           std::nullopt,
                           each({"a", "ante", "bajo", "contra", "de", "desde", "hacia", "hasta", "para", "por", "sin",
                                 "sobre", "tras"},
                                "ti"),
                           {{"con", "contigo"}}};
        made["Catalan"] = {"tu", std::nullopt, {}, {}};
        made["French"] = {"tu", "toi", {}, {}};
        auto german = each({"mit", "von", "bei", "zu", "nach", "aus", "seit", "gegenüber", "außer"}, "dir");
        // Two cases share one map: "mit" leads to "dir" and "für" to "dich". merge() keeps the
        // entry already there, so a word put in both lists would stay with "dir".
        german.merge(each({"für", "ohne", "gegen", "um", "durch", "über"}, "dich"));
        made["German"] = {"du", std::nullopt, std::move(german), {}};
        made["Italian"] = {
            "tu",
            std::nullopt,
            each({"a", "di", "da", "con", "su", "per", "tra", "fra", "senza", "verso", "contro", "dopo", "presso"},
                 "te"),
            {}};
        made["Portuguese"] = {"você", std::nullopt, {}, {}};
        return made;
    }();
    return table;
}

// Letters and digits on either side rule a match out, so "Them" is not found inside "Themes". The
// group keeps alternatives in the wrapped pattern under both guards.
constexpr std::string_view wholeBefore = "(?<![\\p{L}\\p{N}])(?:";
constexpr std::string_view wholeAfter = ")(?![\\p{L}\\p{N}])";
// The blanks belong to the separator: a dash written without them does not open an owner place.
constexpr std::string_view ownerDash = " \u2014 ";

std::string whole(std::string_view pattern) {
    return std::string(wholeBefore) + std::string(pattern) + std::string(wholeAfter);
}

// Matches "person 2" and "persona 2". The digit guard at the end keeps voice 2 out of "person 21".
// The result is a pattern, so callers must not escape it.
std::string labelPattern(int64_t voice) {
    return "(?<![\\p{L}\\p{N}])[Pp]ersona? " + std::to_string(voice) + "(?![\\p{N}])";
}

std::string_view trimmedBlanks(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

std::string_view lastLine(std::string_view before) {
    const auto feed = before.rfind('\n');
    return feed == std::string_view::npos ? before : before.substr(feed + 1);
}

// Every match of `pattern`, found once in `text`, replaced from the last to the first by what
// `by` makes of the text before it. A pattern that does not compile or gives up at the work limit
// leaves the text as it was.
std::string rewrite(std::string_view text, const std::string& pattern, RegexOptions options,
                    const std::function<std::string(std::string_view before)>& by) {
    const auto regex = Regex::make(pattern, options);
    if (!regex) return std::string(text);
    bool gaveUp = false;
    const auto matches = regex->allMatches(text, &gaveUp);
    // A list cut short by the work limit would rename some places and miss others, so nothing is
    // changed at all.
    if (gaveUp) return std::string(text);
    std::string out(text);
    // Going backwards keeps the offsets of the matches still to come valid, even when a
    // replacement differs in length. `by` is given the text as it was before any replacement of
    // this pass.
    for (auto match = matches.rbegin(); match != matches.rend(); ++match) {
        if (!match->matched() || match->end < match->start) continue;
        out.replace(match->start, match->end - match->start, by(text.substr(0, match->start)));
    }
    return out;
}

std::string literally(std::string_view text, const std::string& pattern, RegexOptions options,
                      const std::string& replacement) {
    return rewrite(text, pattern, options, [&](std::string_view) { return replacement; });
}

bool isSentenceOpener(std::string_view character) {
    static const std::set<std::string_view> openers = {".", "!", "?",  ":",      "\u2014", "\u2013", "-",     "*",
                                                       "_", "(", "\"", "\u201C", "\u00AB", "\u00BF", "\u00A1"};
    return openers.contains(character);
}

// "You" where the place begins a sentence, a list item or an owner; "you" inside a sentence.
std::string you(std::string_view before) {
    // Only the current line counts, so a label right after a line break starts a sentence. In "- [
    // ] Person 2 calls" the text before is "- [ ]", which gives "You"; in "Ana asked person 2" it
    // ends in a letter, which gives "you".
    const auto line = lastLine(before);
    const auto trimmed = trimmedBlanks(line);
    if (trimmed.empty() || trimmed == "-" || trimmed.ends_with("[ ]") || trimmed.ends_with("[x]")) return "You";
    // A comma alone does not call for a capital. In "- [ ] Send the plan — Ana, person 2" the dash
    // is found and "Ana, " follows it, so the result is "You"; after "Today, " there is no dash
    // and it is "you".
    if (trimmed.ends_with(",")) {
        // A further owner in the owner list of a to-do.
        if (const auto dash = line.rfind(ownerDash); dash != std::string_view::npos) {
            const auto rest = line.substr(dash + ownerDash.size());
            if (!rest.starts_with("_")) return "You";
        }
    }
    // The last character is taken as a whole, not as a byte, because several openers take more
    // than one byte in UTF-8.
    return isSentenceOpener(text::suffix(trimmed, 1)) ? "You" : "you";
}

// The run of letters (general category L, with the marks on them) at the end of a text.
std::string trailingLetters(std::string_view text) {
    int32_t start = static_cast<int32_t>(text.size());
    while (start > 0) {
        int32_t at = start;
        UChar32 c = 0;
        // Steps back one code point at a time. Marks count as part of the word, so an accent
        // stored as a separate mark does not cut it; a malformed byte ends the run.
        U8_PREV(reinterpret_cast<const uint8_t*>(text.data()), 0, at, c);
        if (c < 0 || (U_GET_GC_MASK(c) & (U_GC_L_MASK | U_GC_M_MASK)) == 0) break;
        start = at;
    }
    return std::string(text.substr(static_cast<size_t>(start)));
}

// The checks go from narrow to wide: owner place, word before, start of a sentence, then the form
// inside a sentence.
std::string Second::word(std::string_view before) const {
    const auto line = lastLine(before);
    const auto trimmed = trimmedBlanks(line);
    if (trimmed.starts_with("-")) {
        // The dash is sought in the untrimmed line, because its own closing blank may be the last
        // character before the label. For "- [ ] Enviar el plan — persona 2" nothing is left after
        // the dash, so the result is "You".
        if (const auto dash = line.rfind(ownerDash); dash != std::string_view::npos) {
            // The owner place of a to-do keeps the English word in every language.
            const auto rest = trimmedBlanks(line.substr(dash + ownerDash.size()));
            if (rest.empty() || (rest.ends_with(",") && !rest.starts_with("_"))) return "You";
        }
    }
    const std::string letters = trailingLetters(trimmed);
    // The word before is lower-cased and composed to match the keys, so "Para" finds "para" and a
    // "ü" written as two code points still finds "für". Punctuation in between leaves no letters,
    // and no entry matches.
    if (const auto found = after.find(text::nfc(text::lowercased(letters))); found != after.end()) return found->second;
    if (you(before) == "You") return text::capitalizedFirst(subject);
    return inside ? *inside : subject;
}

// The second-person words of the text's language; none for English or no language decided.
std::optional<Second> second(std::string_view text, const MeetingRecord& record, const TextLanguageReader& reader) {
    std::string prose;
    for (const auto line : text::lines(text)) {
        // Headings and empty lines are left out, so only the prose weighs in the language reading.
        if (line.empty() || line.starts_with("#")) continue;
        if (!prose.empty()) prose += '\n';
        prose += line;
    }
    const auto decision = CallLanguage::decide(record.languages, CallLanguage::reading(prose, reader));
    // Without a result the caller falls back to you(), which writes the English word.
    if (!decision || decision->code == "en") return std::nullopt;
    if (const auto found = seconds().find(decision->name); found != seconds().end()) return found->second;
    // A decided language with no table entry gets "You" with its capital everywhere, since the
    // subject also serves inside sentences.
    return Second{"You", std::nullopt, {}, {}};
}

// The voice of label `label` marked as the person, in the text's own language.
std::string replaceWithSecond(const std::string& label, const Second& words, std::string_view text) {
    std::string out(text);
    // Fused forms must go first, while the label is still there to be matched. If the label were
    // replaced first, Spanish "con persona 2" would end as "con tú" instead of "contigo".
    for (const auto& join : words.joins) {
        const std::string& fused = join.second;
        out = rewrite(
            out, whole(Regex::escaped(join.first) + "\\s+(?:" + label + ")"), {.caseInsensitive = true},
            [&fused](std::string_view before) { return you(before) == "You" ? text::capitalizedFirst(fused) : fused; });
    }
    return rewrite(out, whole(label), {.caseInsensitive = true},
                   [&](std::string_view before) { return words.word(before); });
}

// `owner` where a to-do's line names its owner: after " — ", before " · " or the line's end.
std::string replaceOwner(std::string_view owner, const std::string& replacement, std::string_view text) {
    // Lines are anchored so that "$" also matches at the end of each to-do, not just at the end of
    // the text. "Someone" in running prose, or as one of several owners, stays as it is.
    return literally(text, whole("(?<= \u2014 )" + Regex::escaped(owner) + "(?= \u00B7 |$)"),
                     {.caseInsensitive = true, .anchorsMatchLines = true}, replacement);
}

}  // namespace

std::string apply(const MeetingRecord& record, std::string_view text, const TextLanguageReader& reader) {
    std::string out(text);
    if (record.names.empty()) return out;
    std::optional<std::optional<Second>> secondWords;  // decided once, from the text as given
    for (const MeetingVoiceName& given : record.names) {
        // An empty name would erase the label; only the person's own voice goes without one.
        if (!given.isYou && text::trimmed(given.name).empty()) continue;
        // Voice 0 has no numbered label, so the branches below look for the words that stand for
        // an unnumbered voice instead.
        if (given.voice != 0) {
            const std::string label = labelPattern(given.voice);
            if (given.isYou) {
                // The outer optional tells whether the language was decided yet; the inner one is
                // empty for English or when none was decided. Reading `text` rather than `out`
                // keeps names already put in from swaying the decision.
                if (!secondWords) secondWords = second(text, record, reader);
                if (*secondWords) {
                    out = replaceWithSecond(label, **secondWords, out);
                    continue;
                }
            }
            out = rewrite(out, whole(label), {.caseInsensitive = true},
                          [&](std::string_view before) { return given.isYou ? you(before) : given.name; });
        } else if (record.isInPerson()) {
            // In a meeting in the room only the owner place of a to-do is rewritten, because
            // "someone" is an ordinary word elsewhere.
            out = replaceOwner("Someone", given.isYou ? std::string("You") : given.name, out);
        } else if (!given.isYou) {
            // Case folding is not asked for here, unlike in the other rewrites, so that the
            // pronoun "them" in a sentence is not replaced. An unnumbered voice on a call that is
            // marked as the person changes nothing.
            out = literally(out, whole(Regex::escaped("Them")), {}, given.name);
            if (record.event)
                if (const auto invited = record.event->oneToOne()) {
                    // On a one-to-one call the notes may already use the invited name, so it gives
                    // way to the given one. A blank name is skipped, as its pattern would match
                    // without any word to replace.
                    const auto one = text::trimmed(*invited);
                    if (!one.empty())
                        out = literally(out, whole(Regex::escaped(one)), {.caseInsensitive = true}, given.name);
                }
            const MeetingPeople people(record);
            // General phrases for the other person are replaced only when they can mean one
            // person: nobody else is listed as invited and fewer than two voices were told apart.
            if (!people.inPerson() && people.others().empty() && people.voices() < 2)
                for (const auto& phrase : CallNotesPrompts::otherPersonWords()) {
                    // The loop below swaps each escaped apostrophe for a class of both signs and
                    // goes on after its closing bracket, so "other\'s" becomes "other['’]s".
                    std::string pattern = Regex::escaped(phrase);
                    // Either apostrophe matches.
                    for (size_t at = pattern.find("\\'"); at != std::string::npos; at = pattern.find("\\'", at))
                        at = pattern.replace(at, 2, "['\u2019]").find(']', at) + 1;
                    out = literally(out, whole(pattern), {.caseInsensitive = true}, given.name);
                }
        }
    }
    return out;
}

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

std::string excerpt(std::string_view text, size_t limit) {
    const std::string line = MeetingText::oneLine(text);
    // Text that fits is returned with its punctuation, and without the ellipsis.
    if (text::length(line) <= limit) return line;
    std::string cut = text::prefix(line, limit);
    // Drops the last, possibly halved word. With a limit of 12, "Hello, world again" is cut to
    // "Hello, world", then to "Hello,", and ends as "Hello…". A cut without a blank is kept whole.
    if (const size_t blank = cut.rfind(' '); blank != std::string::npos) cut.resize(blank);
    icu::UnicodeString u = icu::UnicodeString::fromUTF8(cut);
    int32_t start = 0;
    int32_t end = u.length();
    while (start < end && trimmedInExcerpt(u.char32At(start))) start = u.moveIndex32(start, 1);
    while (end > start) {
        // Moves by code point, so a character held in two UTF-16 units is never split.
        const int32_t before = u.moveIndex32(end, -1);
        if (!trimmedInExcerpt(u.char32At(before))) break;
        end = before;
    }
    std::string out;
    u.tempSubStringBetween(start, end).toUTF8String(out);
    // The ellipsis comes on top of the limit, so a result can be one character longer than
    // `limit`.
    return out + "…";
}

std::vector<Sketch> sketches(const MeetingRecord& record) {
    const std::vector<int64_t> voices = record.voices();
    if (voices.empty()) return {};
    // All indexes kept below, in `introductions` and `turnsOf`, point into this list, so it must
    // not change afterwards.
    const std::vector<MeetingSegment> turns = MeetingFiles::turns(MeetingEcho::removingEchoes(record.segments), {}, {});

    struct Introduction {
        std::string name, heard;
        size_t turn = 0;
    };
    std::map<int64_t, Introduction> introductions;
    std::map<int64_t, std::vector<size_t>> turnsOf;
    for (size_t i = 0; i < turns.size(); ++i) {
        const std::optional<int64_t> voice = record.voice(turns[i]);
        if (!voice) continue;
        turnsOf[*voice].push_back(i);
        // The first introduction of a voice stands; later ones are not looked for.
        if (introductions.count(*voice)) continue;
        if (auto match = introductionMatch(turns[i].text)) introductions[*voice] = {match->first, match->second, i};
    }

    std::vector<std::string> invited;
    // Invited names are suggested only for calls, not for meetings in the room.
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
        // A voice without turns gets an empty list here, which the steps below must allow for.
        const std::vector<size_t>& own = turnsOf[voice];
        sketch.turns = static_cast<int64_t>(own.size());

        std::optional<size_t> quoted;
        // The turn with the introduction makes the best quote, as it shows where the suggested
        // name comes from.
        if (auto found = introductions.find(voice); found != introductions.end()) quoted = found->second.turn;
        if (!quoted)
            for (size_t i : own) {
                const int64_t words = NumberedTranscript::words(turns[i].text);
                // Otherwise the first turn of middling length is quoted: with 3, 12 and 20 words
                // it is the one with 12.
                if (words >= 8 && words <= 24) {
                    quoted = i;
                    break;
                }
            }
        if (!quoted) {
            int64_t most = -1;
            for (size_t i : own) {
                const int64_t words = NumberedTranscript::words(turns[i].text);
                // As a last resort the wordiest turn is taken, and the earlier one on a tie.
                // Starting from -1 lets even a turn of no words win, so a voice with turns always
                // gets a quote.
                if (words > most) {
                    most = words;
                    quoted = i;
                }
            }
        }
        if (quoted) sketch.quote = Sketch::Quote{excerpt(turns[*quoted].text, 140), turns[*quoted].start};

        std::vector<Sketch::Suggestion> candidates;
        // The voice's own introduction goes before the invited names, so on a repeat it is the one
        // kept, along with the words it was heard in.
        if (auto found = introductions.find(voice); found != introductions.end())
            candidates.push_back({found->second.name, found->second.heard});
        for (const std::string& name : invited) candidates.push_back({name, std::nullopt});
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
            // voiceLabel() needs a segment, so a voice with no turn left gets a made-up line from
            // the other side that carries its number.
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
