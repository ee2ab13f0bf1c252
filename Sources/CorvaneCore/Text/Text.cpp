#include "Text/Text.hpp"

#include <unicode/brkiter.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>

namespace corvane::text {

namespace {

// Decodes one code point at `at`, advancing it; malformed bytes count as U+FFFD.
char32_t next(std::string_view text, size_t& at) {
    UChar32 c;
    int32_t i = static_cast<int32_t>(at);
    U8_NEXT(reinterpret_cast<const uint8_t*>(text.data()), i, static_cast<int32_t>(text.size()), c);
    at = static_cast<size_t>(i);
    return c < 0 ? 0xFFFD : static_cast<char32_t>(c);
}

// Byte offsets of every grapheme-cluster boundary, including 0 and text.size().
std::vector<size_t> boundaries(std::string_view text) {
    std::vector<size_t> result{0};
    if (text.empty()) return result;
    // ASCII needs no break rules: every byte is a cluster of its own, except that a carriage
    // return and the line feed after it are one. Most texts measured here are ASCII (commands,
    // paths), and this path costs no ICU call.
    bool ascii = true;
    for (char c : text)
        if (static_cast<unsigned char>(c) >= 0x80) {
            ascii = false;
            break;
        }
    if (ascii) {
        result.reserve(text.size() + 1);
        for (size_t at = 1; at <= text.size(); ++at)
            if (!(text[at - 1] == '\r' && at < text.size() && text[at] == '\n')) result.push_back(at);
        return result;
    }
    UErrorCode status = U_ZERO_ERROR;
    // One iterator per thread: making one costs far more than walking a short text.
    thread_local std::unique_ptr<icu::BreakIterator> iterator(
        icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    UText utext = UTEXT_INITIALIZER;
    utext_openUTF8(&utext, text.data(), static_cast<int64_t>(text.size()), &status);
    if (U_FAILURE(status) || !iterator) {
        utext_close(&utext);
        // Fall back to code points.
        size_t at = 0;
        while (at < text.size()) {
            next(text, at);
            result.push_back(at);
        }
        return result;
    }
    iterator->setText(&utext, status);
    for (int32_t b = iterator->next(); b != icu::BreakIterator::DONE; b = iterator->next())
        result.push_back(static_cast<size_t>(b));
    utext_close(&utext);
    if (result.back() != text.size()) result.push_back(text.size());
    return result;
}

}  // namespace

bool isWhiteSpace(char32_t c) {
    // ASCII first: its white space is TAB to CR and the space, and most text is ASCII.
    if (c < 0x80) return c == U' ' || (c >= U'\t' && c <= U'\r');
    return u_isUWhiteSpace(static_cast<UChar32>(c));
}

namespace {

// Whether the text is ASCII with no white space but single spaces between words, which tidy
// returns unchanged: the usual case for an agent's descriptions and commands.
bool isTidyAscii(std::string_view text) {
    if (text.empty()) return true;
    if (text.front() == ' ' || text.back() == ' ') return false;
    const char* at = text.data();
    const char* const end = at + text.size();
    bool afterSpace = false;
    if constexpr (std::endian::native == std::endian::little) {
        // Eight bytes at a time: a description of a few hundred characters is looked at before
        // every request's texts are made. A byte below 14 (white space, or a rarer control
        // character) leaves the rest to the byte loop.
        constexpr uint64_t ones = 0x0101010101010101ULL;
        constexpr uint64_t highs = 0x8080808080808080ULL;
        constexpr uint64_t lows = 0x7F7F7F7F7F7F7F7FULL;
        while (end - at >= 8) {
            uint64_t word;
            std::memcpy(&word, at, sizeof word);
            if (word & highs) return false;
            if ((word - ones * 14) & ~word & highs) break;
            // One high bit per space, exactly: with no byte past ASCII nothing carries between bytes.
            const uint64_t spaces = ~(((word ^ (ones * ' ')) & lows) + lows) & highs;
            if ((spaces & (spaces << 8)) || (afterSpace && (spaces & 0x80))) return false;
            afterSpace = (spaces >> 63) != 0;
            at += 8;
        }
    }
    char previous = afterSpace ? ' ' : 0;
    for (char c : std::string_view(at, static_cast<size_t>(end - at))) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x80 || (byte >= '\t' && byte <= '\r') || (c == ' ' && previous == ' ')) return false;
        previous = c;
    }
    return true;
}

}  // namespace

std::string tidy(std::string_view text) {
    if (isTidyAscii(text)) return std::string(text);
    std::string out;
    out.reserve(text.size());
    size_t at = 0;
    size_t wordStart = std::string_view::npos;
    auto flush = [&](size_t end) {
        if (wordStart == std::string_view::npos) return;
        if (!out.empty()) out.push_back(' ');
        out.append(text.substr(wordStart, end - wordStart));
        wordStart = std::string_view::npos;
    };
    while (at < text.size()) {
        size_t start = at;
        const auto byte = static_cast<unsigned char>(text[at]);
        // An ASCII byte is its own code point: no decoding, and white space is TAB to CR and the space.
        if (byte < 0x80) {
            ++at;
            if (byte == ' ' || (byte >= '\t' && byte <= '\r')) {
                flush(start);
            } else if (wordStart == std::string_view::npos) {
                wordStart = start;
            }
            continue;
        }
        char32_t c = next(text, at);
        if (isWhiteSpace(c)) {
            flush(start);
        } else if (wordStart == std::string_view::npos) {
            wordStart = start;
        }
    }
    flush(text.size());
    return out;
}

std::string trimmed(std::string_view text) {
    size_t begin = 0;
    size_t at = 0;
    while (at < text.size()) {
        size_t start = at;
        if (!isWhiteSpace(next(text, at))) {
            begin = start;
            break;
        }
        begin = at;
    }
    size_t end = begin;
    at = begin;
    while (at < text.size()) {
        if (!isWhiteSpace(next(text, at))) end = at;
    }
    return std::string(text.substr(begin, end - begin));
}

size_t length(std::string_view text) { return boundaries(text).size() - 1; }

std::string prefix(std::string_view text, size_t count) {
    auto b = boundaries(text);
    if (count + 1 >= b.size()) return std::string(text);
    return std::string(text.substr(0, b[count]));
}

std::string suffix(std::string_view text, size_t count) {
    auto b = boundaries(text);
    if (count + 1 >= b.size()) return std::string(text);
    return std::string(text.substr(b[b.size() - 1 - count]));
}

std::string truncated(std::string_view text, size_t limit) {
    auto b = boundaries(text);
    if (b.size() - 1 <= limit) return std::string(text);
    if (limit == 0) return {};
    return std::string(text.substr(0, b[limit - 1])) + std::string(kEllipsis);
}

std::vector<std::string> characters(std::string_view text) {
    auto b = boundaries(text);
    std::vector<std::string> out;
    for (size_t i = 0; i + 1 < b.size(); ++i) out.emplace_back(text.substr(b[i], b[i + 1] - b[i]));
    return out;
}

std::string uppercased(std::string_view text) {
    auto s = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    s.toUpper(icu::Locale::getRoot());
    std::string out;
    s.toUTF8String(out);
    return out;
}

std::string lowercased(std::string_view text) {
    auto s = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    s.toLower(icu::Locale::getRoot());
    std::string out;
    s.toUTF8String(out);
    return out;
}

std::string capitalizedFirst(std::string_view text) {
    auto b = boundaries(text);
    if (b.size() < 2) return std::string(text);
    return uppercased(text.substr(0, b[1])) + std::string(text.substr(b[1]));
}

std::string uppercased(std::string_view text, const icu::Locale& locale) {
    auto s = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    s.toUpper(locale);
    std::string out;
    s.toUTF8String(out);
    return out;
}

std::string capitalizedFirst(std::string_view text, const icu::Locale& locale) {
    auto b = boundaries(text);
    if (b.size() < 2) return std::string(text);
    // Title case, so that a digraph such as "ǆ" becomes "ǅ", not "Ǆ".
    auto first = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(b[1])));
    first.toTitle(nullptr, locale, U_TITLECASE_NO_LOWERCASE | U_TITLECASE_NO_BREAK_ADJUSTMENT);
    std::string out;
    first.toUTF8String(out);
    return out + std::string(text.substr(b[1]));
}

std::vector<std::string_view> lines(std::string_view text) {
    std::vector<std::string_view> found;
    size_t start = 0;
    while (true) {
        auto end = text.find('\n', start);
        if (end == std::string_view::npos) {
            found.push_back(text.substr(start));
            return found;
        }
        found.push_back(text.substr(start, end - start));
        start = end + 1;
    }
}

std::vector<std::string> foldedWords(std::string_view text) {
    // Plain ASCII folds to its lower case, and its only letters and digits are [A-Za-z0-9]: the
    // same words without the round trip through ICU, which a long transcript pays at every line.
    if (std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
        std::vector<std::string> words;
        std::string current;
        for (const char c : text) {
            if (c >= 'A' && c <= 'Z') {
                current += static_cast<char>(c - 'A' + 'a');
            } else if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
                current += c;
            } else if (!current.empty()) {
                words.push_back(std::move(current));
                current.clear();
            }
        }
        if (!current.empty()) words.push_back(std::move(current));
        return words;
    }
    const std::string fold = folded(text);
    icu::UnicodeString bare = icu::UnicodeString::fromUTF8(icu::StringPiece(fold.data(), int32_t(fold.size())));
    std::vector<std::string> words;
    icu::UnicodeString current;
    auto flush = [&] {
        if (current.isEmpty()) return;
        std::string word;
        current.toUTF8String(word);
        words.push_back(std::move(word));
        current.remove();
    };
    for (int32_t i = 0; i < bare.length();) {
        const UChar32 c = bare.char32At(i);
        i += U16_LENGTH(c);
        // Spacing and enclosing marks the fold keeps do not split a word either.
        if ((U_GET_GC_MASK(c) & U_GC_M_MASK) != 0) continue;
        if ((U_GET_GC_MASK(c) & (U_GC_L_MASK | U_GC_N_MASK)) != 0)
            current.append(c);
        else
            flush();
    }
    flush();
    return words;
}

std::string folded(std::string_view text) {
    icu::UnicodeString decomposed = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), int32_t(text.size())));
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* normalizer = icu::Normalizer2::getNFDInstance(status);
    if (U_SUCCESS(status)) decomposed = normalizer->normalize(decomposed, status);
    icu::UnicodeString kept;
    for (int32_t i = 0; i < decomposed.length();) {
        const UChar32 c = decomposed.char32At(i);
        if (u_charType(c) != U_NON_SPACING_MARK) kept.append(c);
        i += U16_LENGTH(c);
    }
    kept.foldCase();
    status = U_ZERO_ERROR;
    if (const icu::Normalizer2* nfcForm = icu::Normalizer2::getNFCInstance(status); U_SUCCESS(status)) {
        icu::UnicodeString composed = nfcForm->normalize(kept, status);
        if (U_SUCCESS(status)) kept = composed;
    }
    std::string out;
    kept.toUTF8String(out);
    return out;
}

std::string nfc(std::string_view text) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* normalizer = icu::Normalizer2::getNFCInstance(status);
    if (U_FAILURE(status)) return std::string(text);
    const auto source = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), int32_t(text.size())));
    if (normalizer->isNormalized(source, status) && U_SUCCESS(status)) return std::string(text);
    status = U_ZERO_ERROR;
    const icu::UnicodeString made = normalizer->normalize(source, status);
    if (U_FAILURE(status)) return std::string(text);
    std::string out;
    made.toUTF8String(out);
    return out;
}

bool canonicallyEqual(std::string_view a, std::string_view b) { return a == b || nfc(a) == nfc(b); }

size_t wordCount(std::string_view text) {
    if (text.empty()) return 0;
    UErrorCode status = U_ZERO_ERROR;
    // One iterator per thread: making one costs far more than walking a short line.
    thread_local std::unique_ptr<icu::BreakIterator> iterator(
        icu::BreakIterator::createWordInstance(icu::Locale::getRoot(), status));
    if (!iterator) return 0;
    UText utext = UTEXT_INITIALIZER;
    status = U_ZERO_ERROR;
    utext_openUTF8(&utext, text.data(), static_cast<int64_t>(text.size()), &status);
    if (U_FAILURE(status)) {
        utext_close(&utext);
        return 0;
    }
    iterator->setText(&utext, status);
    size_t count = 0;
    if (U_SUCCESS(status)) {
        iterator->first();
        for (int32_t end = iterator->next(); end != icu::BreakIterator::DONE; end = iterator->next())
            if (iterator->getRuleStatus() != UBRK_WORD_NONE) ++count;
    }
    utext_close(&utext);
    return count;
}

std::string trimmedSpaces(std::string_view text) {
    auto isSpace = [](char32_t c) { return c == U'\t' || u_charType(UChar32(c)) == U_SPACE_SEPARATOR; };
    size_t start = 0;
    size_t end = text.size();
    while (start < end) {
        size_t at = start;
        if (!isSpace(next(text, at))) break;
        start = at;
    }
    while (end > start) {
        // Step back to the start of the last code point.
        size_t last = end - 1;
        while (last > start && (static_cast<unsigned char>(text[last]) & 0xC0) == 0x80) --last;
        size_t at = last;
        if (!isSpace(next(text, at))) break;
        end = last;
    }
    return std::string(text.substr(start, end - start));
}

std::vector<std::string> whiteSpacePieces(std::string_view text) {
    std::vector<std::string> pieces;
    std::string current;
    for (size_t at = 0; at < text.size();) {
        const size_t begin = at;
        const char32_t c = next(text, at);
        if (isWhiteSpace(c)) {
            if (!current.empty()) pieces.push_back(std::move(current));
            current.clear();
        } else {
            current.append(text.substr(begin, at - begin));
        }
    }
    if (!current.empty()) pieces.push_back(std::move(current));
    return pieces;
}

std::vector<std::string> letterAndDigitRuns(std::string_view text) {
    std::vector<std::string> runs;
    std::string current;
    for (size_t at = 0; at < text.size();) {
        const size_t begin = at;
        const char32_t c = next(text, at);
        if ((U_GET_GC_MASK(UChar32(c)) & (U_GC_L_MASK | U_GC_N_MASK)) != 0) {
            current.append(text.substr(begin, at - begin));
        } else if (!current.empty()) {
            runs.push_back(std::move(current));
            current.clear();
        }
    }
    if (!current.empty()) runs.push_back(std::move(current));
    return runs;
}

bool isPunctuationOrMath(std::string_view character) {
    if (character.empty()) return false;
    size_t at = 0;
    const char32_t c = next(character, at);
    if (at != character.size()) return false;
    return (U_GET_GC_MASK(UChar32(c)) & U_GC_P_MASK) != 0 || u_hasBinaryProperty(UChar32(c), UCHAR_MATH);
}

}  // namespace corvane::text
