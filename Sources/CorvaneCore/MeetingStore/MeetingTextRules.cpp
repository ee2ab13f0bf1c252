/*
 * Judges what a text says by its words: whether two texts overlap, which words carry meaning, and
 * whether a question names something concrete. The text is split into characters, which may hold
 * several code points each, and runs groups them into words. Words are folded and mostly brought
 * to NFC before they are compared, so case and spelling variants meet in one form. The question
 * rules build on each other: openQuestion needs isQuestion, cuts the text, then asks
 * saysWhatAbout, which tests each run against the vague words.
 */
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <vector>

#include "MeetingStore/MeetingText.hpp"
#include "MeetingStore/NumberedTranscript.hpp"
#include "Text/Text.hpp"

namespace corvane::MeetingText {
namespace {

UChar32 firstCodePoint(std::string_view character) {
    if (character.empty()) return 0;
    int32_t at = 0;
    UChar32 c = 0;
    U8_NEXT(reinterpret_cast<const uint8_t*>(character.data()), at, static_cast<int32_t>(character.size()), c);
    return c < 0 ? 0xFFFD : c;
}

// The first code point decides, so a base letter followed by combining accents is still a letter.
bool isLetter(std::string_view character) { return u_hasBinaryProperty(firstCodePoint(character), UCHAR_ALPHABETIC); }

// Any Unicode numeric type counts, so "½" is a number as well as "5".
bool isNumber(std::string_view character) {
    return u_getIntPropertyValue(firstCodePoint(character), UCHAR_NUMERIC_TYPE) != U_NT_NONE;
}

bool isLetterOrNumber(std::string_view character) { return isLetter(character) || isNumber(character); }

size_t codePoints(std::string_view character) {
    size_t count = 0;
    // Bytes of the form 10xxxxxx continue a code point; counting the others counts code points.
    for (unsigned char byte : character)
        if ((byte & 0xC0) != 0x80) ++count;
    return count;
}

bool isUppercase(std::string_view character) {
    if (codePoints(character) == 1) return u_hasBinaryProperty(firstCodePoint(character), UCHAR_UPPERCASE);
    // A character of several code points, such as E with a combining accent, has no single
    // property to ask for. It must stay the same when uppercased and change when lowercased; the
    // second test keeps out characters without case.
    return text::uppercased(character) == character && text::lowercased(character) != character;
}

std::string nfc(std::string_view text) { return text::nfc(text); }

// The runs of characters between separators, empty runs left out; each run as its characters.
template <typename IsSeparator>
std::vector<std::vector<std::string>> runs(std::string_view text, IsSeparator isSeparator) {
    // Only the last run can be empty while the loop works: a separator opens a new run just when
    // the last one holds something. That run is dropped at the end, so a text of separators alone
    // gives no runs.
    std::vector<std::vector<std::string>> made(1);
    for (auto& character : text::characters(text)) {
        if (isSeparator(character)) {
            if (!made.back().empty()) made.emplace_back();
        } else {
            made.back().push_back(std::move(character));
        }
    }
    if (made.back().empty()) made.pop_back();
    return made;
}

std::string joined(const std::vector<std::string>& characters) {
    std::string out;
    for (const auto& character : characters) out += character;
    return out;
}

bool isQuestionMark(std::string_view character, bool inverted) {
    // NFC turns the Greek question mark into a plain semicolon, so every semicolon counts as a
    // question mark here. The inverted mark opens a question, so callers looking for its end leave
    // it out.
    auto composed = nfc(character);
    return composed == "?" || composed == "\uFF1F" || composed == "\u061F" || composed == "\u2E2E" || composed == ";" ||
           (inverted && composed == "\u00BF");
}

bool isApostrophe(std::string_view character) { return character == "'" || character == "\u2019"; }

bool runSaysWhat(const std::vector<std::string>& run) {
    if (std::any_of(run.begin(), run.end(), [](const std::string& c) { return isNumber(c); })) return true;
    // Two characters or more without a lowercase letter pass as an acronym, such as "HR". This
    // must be read before folding, which loses the case.
    if (run.size() > 1 &&
        std::all_of(run.begin(), run.end(), [](const std::string& c) { return !isLetter(c) || isUppercase(c); }))
        return true;
    auto folded = text::folded(joined(run));
    // Only the part before the apostrophe is looked up: "doesn't" becomes "doesn", which is in the
    // vague list, so the word says nothing concrete.
    auto pieces = runs(folded, isApostrophe);
    std::string first = pieces.empty() ? folded : joined(pieces.front());
    return text::length(first) >= 4 && !vagueWords().contains(first);
}

}  // namespace

std::string line(std::string_view text) {
    std::string cleaned = clean(text);
    // Two stops at the end are enough to keep them all. The trim afterwards turns "Done ." into
    // "Done".
    if (cleaned.ends_with('.') && !cleaned.ends_with("..")) cleaned.pop_back();
    return trimmedSpaces(cleaned);
}

std::set<std::string> meaningfulWords(std::string_view text) {
    std::set<std::string> kept;
    for (const auto& run : runs(text::folded(text), [](const std::string& c) { return !isLetterOrNumber(c); })) {
        bool holdsNumber = std::any_of(run.begin(), run.end(), [](const std::string& c) { return isNumber(c); });
        // Length is counted in characters, not bytes. "Q3 plan for May" keeps "q3" for its number
        // and "plan" for its length.
        if (run.size() > 3 || holdsNumber) kept.insert(nfc(joined(run)));
    }
    return kept;
}

bool sameThing(std::string_view a, std::string_view b) {
    auto first = meaningfulWords(a);
    auto second = meaningfulWords(b);
    // A text without meaningful words matches nothing, not even itself; this also keeps the
    // division below from having a zero divisor.
    if (first.empty() || second.empty()) return false;
    size_t shared = 0;
    for (const auto& word : first) shared += second.contains(word) ? 1 : 0;
    // Dividing by the smaller set lets a short text match a longer one that contains it. Three
    // shared words out of five pass, two out of four do not.
    return static_cast<double>(shared) / static_cast<double>(std::min(first.size(), second.size())) >= 0.6;
}

std::set<std::string> stems(std::string_view text, const std::set<std::string>& leaving) {
    std::set<std::string> made;
    for (const auto& word : meaningfulWords(text)) {
        // The whole word is compared before the cut, so `leaving` must hold full folded words, not
        // stems. "budgets" and "budgeting" both become "budget".
        if (leaving.contains(word)) continue;
        made.insert(text::prefix(word, 6));
    }
    return made;
}

std::set<std::string> shortNames(std::string_view text) {
    std::set<std::string> made;
    // Splits the text unfolded, because the capitals are needed below; folding comes only when a
    // name is kept.
    auto found = runs(text, [](const std::string& c) { return !isLetterOrNumber(c); });
    if (found.size() < 2) return made;
    // The first word is skipped, as a capital there may only open the sentence. "Then Bo met HR"
    // gives "bo" and "hr"; words this short are left out by meaningfulWords unless they hold a
    // number.
    for (size_t i = 1; i < found.size(); ++i) {
        const auto& run = found[i];
        if ((run.size() == 2 || run.size() == 3) && isUppercase(run.front()))
            made.insert(nfc(text::folded(joined(run))));
    }
    return made;
}

bool isQuestion(std::string_view text) {
    auto characters = text::characters(text);
    return std::any_of(characters.begin(), characters.end(),
                       [](const std::string& c) { return isQuestionMark(c, true); });
}

bool saysWhatAbout(std::string_view text) {
    // Apostrophes stay inside a run so that runSaysWhat can drop the ending instead of judging it
    // as a word of its own.
    auto found = runs(text, [](const std::string& c) { return !isLetterOrNumber(c) && !isApostrophe(c); });
    return std::any_of(found.begin(), found.end(), runSaysWhat);
}

std::optional<std::string> openQuestion(std::string_view text) {
    if (!isQuestion(text)) return std::nullopt;
    auto characters = text::characters(text);
    std::string cut(text);
    // Searches backwards for the last closing mark and keeps everything before it, earlier
    // sentences included. If the text has only an inverted mark, nothing is cut.
    for (size_t i = characters.size(); i-- > 0;) {
        if (isQuestionMark(characters[i], false)) {
            cut.clear();
            for (size_t k = 0; k <= i; ++k) cut += characters[k];
            break;
        }
    }
    // Both tests look at the cut text, so a concrete word after the question does not help. "When
    // does this happen?" is refused because all its words are vague; "When does the launch
    // happen?" passes through "launch".
    if (NumberedTranscript::words(cut) < 3 || !saysWhatAbout(cut)) return std::nullopt;
    return cut;
}

// Entries must be in folded form and end where an apostrophe would stand, as runSaysWhat looks
// them up that way. Words under four characters need no entry, since the length test already
// refuses them.
const std::set<std::string>& vagueWords() {
    static const std::set<std::string> words = {
        "what",     "when",       "where",     "which",   "whom",    "whose",   "there",    "here",
        "this",     "that",       "these",     "those",   "they",    "them",    "their",    "your",
        "yours",    "with",       "about",     "from",    "into",    "then",    "before",   "after",
        "does",     "doesn",      "didn",      "aren",    "wasn",    "would",   "could",    "should",
        "will",     "have",       "having",    "been",    "being",   "were",    "going",    "doing",
        "done",     "make",       "made",      "makes",   "happen",  "happens", "happened", "happening",
        "come",     "comes",      "came",      "coming",  "arrive",  "arrives", "arrived",  "wait",
        "waits",    "waiting",    "take",      "takes",   "took",    "taking",  "think",    "know",
        "mean",     "means",      "want",      "like",    "feel",    "said",    "says",     "tell",
        "look",     "seem",       "seems",     "work",    "works",   "thing",   "things",   "something",
        "anything", "everything", "nothing",   "time",    "long",    "much",    "many",     "some",
        "more",     "most",       "else",      "just",    "really",  "even",    "still",    "also",
        "again",    "right",      "okay",      "well",    "though",  "other",   "same",     "first",
        "last",     "next",       "both",      "each",    "every",   "anyone",  "someone",  "everyone",
        "anybody",  "somebody",   "everybody", "guys",    "another", "others",  "como",     "cuanto",
        "cuanta",   "cuantos",    "cuantas",   "cuando",  "donde",   "adonde",  "quien",    "quienes",
        "cual",     "cuales",     "porque",    "para",    "pero",    "esto",    "esta",     "este",
        "estos",    "estas",      "esos",      "esas",    "aquello", "aqui",    "alli",     "todo",
        "toda",     "todos",      "todas",     "algo",    "nada",    "cosa",    "cosas",    "tiempo",
        "rato",     "mucho",      "mucha",     "muchos",  "muchas",  "poco",    "poca",     "pocos",
        "pocas",    "otro",       "otra",      "otros",   "otras",   "mismo",   "misma",    "entonces",
        "luego",    "ahora",      "antes",     "despues", "siempre", "nunca",   "tambien",  "verdad",
        "bien",     "vale",       "pues",      "tipo",    "veces",   "alguien", "nadie",    "vosotros",
        "ustedes",  "pasa",       "pasar",     "pasas",   "pasan",   "paso",    "pasado",   "pasaria",
        "llega",    "llegar",     "llegas",    "llegan",  "llego",   "llegue",  "espera",   "esperas",
        "esperar",  "esperan",    "esperamos", "hace",    "hacer",   "haces",   "hacen",    "hacemos",
        "hago",     "hecho",      "tiene",     "tienes",  "tener",   "tienen",  "tenemos",  "tengo",
        "puede",    "puedes",     "poder",     "pueden",  "podemos", "sabes",   "saber",    "sabe",
        "crees",    "creo",       "parece",    "quieres", "quiere",  "querer",  "estan",    "estamos",
        "estoy",    "sera",       "seria",     "eres",    "somos",   "vamos",   "dice",     "dices",
        "decir",    "dijo",       "funciona",  "queda",   "quedan",  "sale",    "salen"};
    return words;
}

}  // namespace corvane::MeetingText
