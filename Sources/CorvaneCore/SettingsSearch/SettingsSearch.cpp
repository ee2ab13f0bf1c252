#include "SettingsSearch/SettingsSearch.hpp"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <algorithm>

namespace corvane::SettingsSearch {

namespace {

// Case folding without a locale, then the canonical decomposition with its non-spacing marks
// (the accents) left out.
icu::UnicodeString folded(std::string_view text) {
    icu::UnicodeString source = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), int32_t(text.size())));
    source.foldCase(U_FOLD_CASE_DEFAULT);
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(status);
    icu::UnicodeString decomposed = U_SUCCESS(status) ? nfd->normalize(source, status) : source;
    if (U_FAILURE(status)) decomposed = source;
    icu::UnicodeString result;
    for (int32_t i = 0; i < decomposed.length();) {
        UChar32 c = decomposed.char32At(i);
        i += U16_LENGTH(c);
        if (u_charType(c) == U_NON_SPACING_MARK) continue;
        result.append(c);
    }
    status = U_ZERO_ERROR;
    const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
    if (U_SUCCESS(status)) {
        icu::UnicodeString composed = nfc->normalize(result, status);
        if (U_SUCCESS(status)) return composed;
    }
    return result;
}

bool isWordCharacter(UChar32 c) {
    int32_t mask = U_GET_GC_MASK(c);
    return (mask & (U_GC_L_MASK | U_GC_M_MASK | U_GC_N_MASK)) != 0;
}

bool beginsWith(const std::string& word, const std::string& prefix) {
    return word.size() >= prefix.size() && word.compare(0, prefix.size(), prefix) == 0;
}

// Points for one query word against one list: `prefixPoints` when a word of the list begins with
// it, one more when some word of the list (not necessarily that one) equals it.
std::optional<int> tier(const std::string& query, const std::vector<std::string>& list, int prefixPoints) {
    bool begins = std::any_of(list.begin(), list.end(), [&](const std::string& w) { return beginsWith(w, query); });
    if (!begins) return std::nullopt;
    bool equal = std::find(list.begin(), list.end(), query) != list.end();
    return prefixPoints + (equal ? 1 : 0);
}

}  // namespace

std::vector<std::string> words(std::string_view text) {
    icu::UnicodeString folding = folded(text);
    std::vector<std::string> result;
    icu::UnicodeString current;
    auto flush = [&] {
        if (current.isEmpty()) return;
        std::string word;
        current.toUTF8String(word);
        result.push_back(std::move(word));
        current.remove();
    };
    for (int32_t i = 0; i < folding.length();) {
        UChar32 c = folding.char32At(i);
        i += U16_LENGTH(c);
        if (isWordCharacter(c))
            current.append(c);
        else
            flush();
    }
    flush();
    return result;
}

std::optional<int> score(std::string_view query, std::string_view title, const std::vector<std::string>& keywords,
                         std::string_view page) {
    std::vector<std::string> queryWords = words(query);
    if (queryWords.empty()) return std::nullopt;
    std::vector<std::string> titleWords = words(title);
    std::vector<std::string> keywordWords;
    for (const auto& keyword : keywords)
        for (auto& word : words(keyword)) keywordWords.push_back(std::move(word));
    std::vector<std::string> pageWords = words(page);

    int total = 0;
    for (const auto& word : queryWords) {
        if (!titleWords.empty() && beginsWith(titleWords.front(), word)) {
            total += titleWords.front() == word ? 9 : 8;
            continue;
        }
        if (auto points = tier(word, titleWords, 6)) {
            total += *points;
            continue;
        }
        if (auto points = tier(word, keywordWords, 4)) {
            total += *points;
            continue;
        }
        if (auto points = tier(word, pageWords, 2)) {
            total += *points;
            continue;
        }
        return std::nullopt;
    }
    return total;
}

}  // namespace corvane::SettingsSearch
