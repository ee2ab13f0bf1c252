/*
 * Decides whether a heard line is kept and tidies the ones that are. The entry point is kept: it
 * trims the line, drops it when it holds no words or nothing but stock phrases and credits, then
 * collapses repeats and capitalises sentence starts. Recognition compares lists of folded words,
 * so case and punctuation don't matter, while the tidying steps work on the original characters.
 * The phrase tables are built on first use and not changed afterwards.
 */
#include "CallNotes/MeetingWords.hpp"

#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <set>

#include "Text/Text.hpp"

namespace corvane::MeetingWords {
namespace {

// Gives 0 for an empty character and U+FFFD for malformed bytes, so the property tests below get a
// valid code point in both cases.
UChar32 firstOf(std::string_view character) {
    if (character.empty()) return 0;
    int32_t at = 0;
    UChar32 c = 0;
    U8_NEXT(reinterpret_cast<const uint8_t*>(character.data()), at, static_cast<int32_t>(character.size()), c);
    return c < 0 ? 0xFFFD : c;
}

bool isLetter(std::string_view c) { return u_hasBinaryProperty(firstOf(c), UCHAR_ALPHABETIC); }
// Tests the numeric type and not just decimal digits, so "½" counts as a number too.
bool isNumber(std::string_view c) { return u_getIntPropertyValue(firstOf(c), UCHAR_NUMERIC_TYPE) != U_NT_NONE; }
bool isSpace(std::string_view c) { return text::isWhiteSpace(static_cast<char32_t>(firstOf(c))); }
bool isUpper(std::string_view c) { return u_hasBinaryProperty(firstOf(c), UCHAR_UPPERCASE); }
bool isLower(std::string_view c) { return u_hasBinaryProperty(firstOf(c), UCHAR_LOWERCASE); }

std::string joined(const std::vector<std::string>& words, std::string_view between) {
    std::string out;
    for (size_t i = 0; i < words.size(); ++i) {
        if (i > 0) out += between;
        out += words[i];
    }
    return out;
}

// The stock phrases in the form isInvented looks up. They pass through the same words function as
// the heard text, so both sides are cut alike: "Don't forget to subscribe" is stored as "don t
// forget to subscribe".
const std::set<std::string>& foldedStock() {
    static const std::set<std::string> made = [] {
        std::set<std::string> folded;
        for (const auto& phrase : stockPhrases()) folded.insert(joined(words(phrase), " "));
        return folded;
    }();
    return made;
}

// Kept as word lists because an opening has to match whole words: "Subtitles by" fits "subtitles
// by Ann" but not "subtitles bypass".
const std::vector<std::vector<std::string>>& creditOpenings() {
    static const std::vector<std::vector<std::string>> made = [] {
        std::vector<std::vector<std::string>> folded;
        for (std::string_view opening :
             {"Subtitles by", "Subtitled by", "Captions by", "Captioning by", "Subt\u00edtulos por",
              "Subt\u00edtulos realizados por", "Subtitulado por", "Untertitel im Auftrag", "Untertitel der",
              "Untertitel von", "Sous-titres r\u00e9alis\u00e9s par", "Sous-titres par", "Sottotitoli creati",
              "Sottotitoli a cura di", "Legendas pela", "Legendas por"})
            folded.push_back(words(opening));
        return folded;
    }();
    return made;
}

// The volunteer subtitling community whose web address marks a credit line.
constexpr std::string_view kCommunityName = "amara";
constexpr std::string_view kCommunityDomain = "org";

}  // namespace

// A sentence has to equal one of these as a whole: "Please subscribe" is matched, "Please
// subscribe today" is not. Case and punctuation may be written freely here, since foldedStock
// folds each entry.
const std::vector<std::string>& stockPhrases() {
    static const std::vector<std::string> phrases = {"Thanks for watching",
                                                     "Thank you for watching",
                                                     "Thank you so much for watching",
                                                     "Thank you very much for watching",
                                                     "Please subscribe",
                                                     "Subscribe to my channel",
                                                     "Please subscribe to my channel",
                                                     "Subscribe to the channel",
                                                     "Please subscribe to the channel",
                                                     "Like and subscribe",
                                                     "Please like and subscribe",
                                                     "Don't forget to subscribe",
                                                     "Don't forget to like and subscribe",
                                                     "See you in the next video",
                                                     "Gracias por ver",
                                                     "Gracias por ver el v\u00eddeo",
                                                     "Gracias por ver este v\u00eddeo",
                                                     "Muchas gracias por ver",
                                                     "Muchas gracias por ver el v\u00eddeo",
                                                     "Gracias por vernos",
                                                     "Gracias por mirar",
                                                     "Suscr\u00edbete",
                                                     "Suscr\u00edbete al canal",
                                                     "Suscr\u00edbete a mi canal",
                                                     "No olvides suscribirte",
                                                     "No olvides suscribirte al canal",
                                                     "Dale like y suscr\u00edbete",
                                                     "Nos vemos en el pr\u00f3ximo v\u00eddeo",
                                                     "Hasta el pr\u00f3ximo v\u00eddeo",
                                                     "Danke f\u00fcrs Zuschauen",
                                                     "Vielen Dank f\u00fcrs Zuschauen",
                                                     "Merci d'avoir regard\u00e9",
                                                     "Merci d'avoir regard\u00e9 cette vid\u00e9o",
                                                     "Abonnez-vous",
                                                     "Grazie per la visione",
                                                     "Grazie per aver guardato",
                                                     "Iscriviti al canale",
                                                     "Obrigado por assistir",
                                                     "Obrigada por assistir",
                                                     "Inscreva-se no canal"};
    return phrases;
}

std::vector<std::string> words(std::string_view text) {
    std::vector<std::string> made;
    std::string current;
    for (const auto& character : text::characters(text::folded(text))) {
        UChar32 c = firstOf(character);
        // Marks count as part of a word, so a combining sign that stands as its own character
        // doesn't split the word around it.
        bool alphanumeric = u_isalnum(c) || u_hasBinaryProperty(c, UCHAR_ALPHABETIC) ||
                            (U_GET_GC_MASK(c) & (U_GC_M_MASK | U_GC_N_MASK)) != 0;
        if (alphanumeric) {
            current += character;
        } else if (!current.empty()) {
            made.push_back(std::move(current));
            // A moved-from string has no promised content, so it is cleared before the next word
            // is collected.
            current.clear();
        }
    }
    if (!current.empty()) made.push_back(std::move(current));
    return made;
}

std::vector<std::string> sentences(std::string_view text) {
    auto characters = text::characters(text);
    std::vector<std::string> made;
    std::string piece;
    for (size_t i = 0; i < characters.size(); ++i) {
        piece += characters[i];
        const auto& c = characters[i];
        bool closing = c == "." || c == "!" || c == "?";
        // The mark closes a piece only at the end or before white space: "3.5" stays whole, and
        // "Wait... what" is cut once, after the third dot, into "Wait..." and " what".
        if (closing && (i + 1 == characters.size() || isSpace(characters[i + 1]))) {
            made.push_back(std::move(piece));
            piece.clear();
        }
    }
    if (!piece.empty()) made.push_back(std::move(piece));
    return made;
}

bool isCredit(const std::vector<std::string>& words) {
    // Longer sentences are taken as speech even if they open like a credit.
    if (words.size() > longestCredit) return false;
    // Since words cuts a web address at its dot, the two halves are looked for as neighbours.
    // Writing the bound as i + 1 keeps an empty list from underflowing.
    for (size_t i = 0; i + 1 < words.size(); ++i)
        if (words[i] == kCommunityName && words[i + 1] == kCommunityDomain) return true;
    for (const auto& opening : creditOpenings())
        if (words.size() >= opening.size() && std::equal(opening.begin(), opening.end(), words.begin())) return true;
    return false;
}

bool isInvented(std::string_view text) {
    std::vector<std::vector<std::string>> lists;
    for (const auto& sentence : sentences(text))
        if (auto found = words(sentence); !found.empty()) lists.push_back(std::move(found));
    // all_of is true for an empty list, so without this a text with no words would count as
    // invented.
    if (lists.empty()) return false;
    // A single other sentence saves the whole text: "Thanks for watching. Let's start." is not
    // invented, and its first sentence stays as well.
    return std::all_of(lists.begin(), lists.end(), [](const std::vector<std::string>& list) {
        return foldedStock().contains(joined(list, " ")) || isCredit(list);
    });
}

// Gives "," for "no,", nothing for "no", and the whole token when it is punctuation only.
std::string trail(std::string_view token) {
    auto characters = text::characters(token);
    size_t from = characters.size();
    while (from > 0 && !isLetter(characters[from - 1]) && !isNumber(characters[from - 1])) --from;
    std::string out;
    for (size_t i = from; i < characters.size(); ++i) out += characters[i];
    return out;
}

std::string collapsingRepeats(std::string_view text) {
    std::vector<std::string> tokens = text::whiteSpacePieces(text);
    std::vector<std::optional<std::string>> keys;
    for (const auto& token : tokens) {
        auto characters = text::characters(token);
        bool letter =
            std::any_of(characters.begin(), characters.end(), [](const std::string& c) { return isLetter(c); });
        // Tokens are compared by folded words, so "No," and "no." are equal. A token without a
        // letter gets no key and can't be part of a repeat: "5 5 5" is left alone, as the numbers
        // may be meant.
        keys.push_back(letter ? std::optional<std::string>(joined(words(token), "")) : std::nullopt);
    }
    std::vector<std::string> output;
    bool collapsed = false;
    size_t i = 0;
    while (i < tokens.size()) {
        bool done = false;
        // Tries the shortest phrase first, so "no no no no" collapses as one word said four times,
        // not as a pair said twice.
        for (size_t e = 1; e <= longestRepeat && !done; ++e) {
            // Too few tokens are left for three copies, and longer phrases need even more. The 3
            // matches repeatsToCollapse; lowering that constant alone would miss repeats at the
            // end of the text.
            if (i + 3 * e > tokens.size()) break;
            bool keyed = true;
            for (size_t k = i; k < i + e; ++k) keyed = keyed && keys[k].has_value();
            if (!keyed) continue;
            // Counts the copies standing back to back, the first included. For "we can we can we
            // can go" with a phrase of two tokens it reaches 3 and stops at "go".
            size_t f = 1;
            while (i + (f + 1) * e <= tokens.size()) {
                bool same = true;
                for (size_t k = 0; k < e; ++k) same = same && keys[i + f * e + k] == keys[i + k];
                if (!same) break;
                ++f;
            }
            if (f < repeatsToCollapse) continue;
            for (size_t k = i; k + 1 < i + e; ++k) output.push_back(tokens[k]);
            const std::string& last = tokens[i + e - 1];
            std::string own = trail(last);
            std::string bare = last.substr(0, last.size() - own.size());
            // Keeps the wording of the first copy but the closing punctuation of the last: "No,
            // no, no." becomes "No.", with "No" from the first token and the dot from the third.
            output.push_back(bare + trail(tokens[i + f * e - 1]));
            i += f * e;
            collapsed = true;
            done = true;
        }
        if (!done) output.push_back(tokens[i++]);
    }
    // Returns the text with its own spacing when nothing was collapsed; otherwise the tokens are
    // joined with single spaces.
    if (!collapsed) return std::string(text);
    return joined(output, " ");
}

// Lets capitalised leave a word with its own inner capitals alone, such as "pH".
bool hasCapital(const std::vector<std::string>& characters, size_t from) {
    for (size_t k = from; k < characters.size() && !isSpace(characters[k]); ++k)
        if (isUpper(characters[k])) return true;
    return false;
}

bool endsSentence(const std::vector<std::string>& characters, size_t at) {
    // A mark at the very end of the text gives false, since no sentence follows that would need a
    // capital.
    if (at + 1 >= characters.size()) return false;
    const auto& c = characters[at];
    if ((c != "." && c != "?" && c != "!") || !isSpace(characters[at + 1])) return false;
    if (c != ".") return true;
    size_t begin = at;
    while (begin > 0 && !isSpace(characters[begin - 1])) --begin;
    // A dot counts only right after a letter. This rules out "5." and also an ellipsis, so in
    // "wait... what" the second word keeps its small letter, although sentences cuts there.
    if (begin == at || !isLetter(characters[at - 1])) return false;
    std::string letters;
    for (size_t k = begin; k < at; ++k) {
        if (characters[k] == ".") return false;
        // Only letters are collected, so an opening bracket doesn't hide an abbreviation: "(etc."
        // is looked up as "etc".
        if (isLetter(characters[k])) letters += characters[k];
    }
    static const std::set<std::string> abbreviations = {"etc", "vs", "approx", "aprox", "bzw", "usw", "cf"};
    return !abbreviations.contains(text::lowercased(letters));
}

std::string capitalised(std::string_view text, const icu::Locale& locale) {
    // Text in these languages is returned unchanged, including any Latin words in it.
    static const std::set<std::string> uncased = {"ja", "ko", "zh", "yue"};
    if (uncased.contains(locale.getLanguage()) || text.empty()) return std::string(text);
    auto characters = text::characters(text);
    std::string out;
    bool waiting = true;
    for (size_t i = 0; i < characters.size(); ++i) {
        const auto& c = characters[i];
        if (waiting) {
            // Spaces and opening punctuation are passed over while the start is still awaited:
            // "¿qué" becomes "¿Qué".
            if (!isLetter(c) && !isNumber(c)) {
                out += c;
                continue;
            }
            // The first letter or number settles the sentence start, whether or not it changes. In
            // "3 apples" the number uses it up, and "apples" stays small.
            waiting = false;
            if (isLower(c) && !hasCapital(characters, i + 1)) {
                out += text::capitalizedFirst(c, locale);
            } else {
                out += c;
            }
            continue;
        }
        out += c;
        // Checked on the input characters, so "ok. then go" sets the flag at the dot and comes out
        // as "Ok. Then go".
        if (endsSentence(characters, i)) waiting = true;
    }
    return out;
}

std::optional<std::string> kept(std::string_view text, const icu::Locale& locale) {
    std::string trimmed = text::trimmed(text);
    // The test for no words is needed beside isInvented, which gives false for a line of
    // punctuation only.
    if (words(trimmed).empty() || isInvented(trimmed)) return std::nullopt;
    // Repeats collapse first, so sentence ends are judged on the punctuation that remains.
    return capitalised(collapsingRepeats(trimmed), locale);
}

}  // namespace corvane::MeetingWords
