#include "Policy/Credentials.hpp"

#include <algorithm>
#include <array>
#include <optional>

namespace corvane {

namespace {

bool nameCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
           c == '.';
}

bool space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Whether a name says it holds a credential: one of the words, in any case, anywhere in it.
bool secretName(std::string_view name) {
    static constexpr std::array<std::string_view, 7> kWords = {"TOKEN", "SECRET", "PASSWORD",  "PASSWD",
                                                               "KEY",   "AUTH",   "CREDENTIAL"};
    std::string upper(name);
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; });
    return std::any_of(kWords.begin(), kWords.end(),
                       [&](std::string_view word) { return upper.find(word) != std::string::npos; });
}

// The value that starts at `at`: inside its quotes when quoted (to the closing quote, or the end
// when there is none), else up to white space or a shell operator. Empty when there is none.
std::optional<Credentials::Span> valueAt(std::string_view text, size_t at) {
    if (at >= text.size()) return std::nullopt;
    const char first = text[at];
    if (first == '"' || first == '\'') {
        size_t close = text.find(first, at + 1);
        if (close == std::string_view::npos) close = text.size();
        if (close == at + 1) return std::nullopt;
        return Credentials::Span{at + 1, close};
    }
    size_t end = at;
    while (end < text.size() && !space(text[end]) &&
           std::string_view(";&|()<>").find(text[end]) == std::string_view::npos)
        ++end;
    if (end == at) return std::nullopt;
    return Credentials::Span{at, end};
}

// A header's value: from `at` to the quote that closes the argument it sits in, or to the end of
// the line.
std::optional<Credentials::Span> headerValueAt(std::string_view text, size_t at, char quote) {
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
    size_t end = at;
    while (end < text.size() && text[end] != '\n' && text[end] != '\r' && (quote == 0 || text[end] != quote)) ++end;
    if (end == at) return std::nullopt;
    return Credentials::Span{at, end};
}

}  // namespace

std::vector<Credentials::Span> Credentials::find(std::string_view text) {
    std::vector<Span> spans;
    char quote = 0;  // the quote the scan stands inside, for a header's end
    size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        // `scheme://user:password@host`: the password.
        if (c == ':' && text.substr(i, 3) == "://") {
            const size_t start = i + 3;
            size_t end = start;
            while (end < text.size() && !space(text[end]) && text[end] != '/' && text[end] != '@' && text[end] != '"' &&
                   text[end] != '\'')
                ++end;
            if (end < text.size() && text[end] == '@') {
                const size_t colon = text.find(':', start);
                if (colon != std::string_view::npos && colon < end && colon + 1 < end) {
                    spans.push_back({colon + 1, end});
                }
            }
            i = end;
            continue;
        }
        if ((c == '"' || c == '\'') && (quote == 0 || quote == c)) {
            quote = quote == 0 ? c : 0;
            ++i;
            continue;
        }
        if (!nameCharacter(c) || (i > 0 && nameCharacter(text[i - 1]))) {
            ++i;
            continue;
        }
        size_t end = i;
        while (end < text.size() && nameCharacter(text[end])) ++end;
        const std::string_view name = text.substr(i, end - i);
        if (!secretName(name) || end >= text.size()) {
            i = end;
            continue;
        }
        std::optional<Span> value;
        if (text[end] == '=') {
            // `TOKEN=value`, `--api-key=value`
            value = valueAt(text, end + 1);
        } else if (text[end] == ':' && name.front() != '-') {
            // `Authorization: Bearer …`, `X-Api-Key: …`
            value = headerValueAt(text, end + 1, quote);
        } else if (name.front() == '-' && space(text[end])) {
            // `--password value`: the next word, unless it is another option.
            size_t next = end;
            while (next < text.size() && (text[next] == ' ' || text[next] == '\t')) ++next;
            if (next < text.size() && text[next] != '-') value = valueAt(text, next);
        }
        if (value) {
            spans.push_back(*value);
            // A quoted value's closing quote is its own, not one the scan stands inside.
            const bool quoted = value->begin > end && (text[value->begin - 1] == '"' || text[value->begin - 1] == '\'');
            i = quoted ? std::min(value->end + 1, text.size()) : value->end;
            continue;
        }
        i = end;
    }
    return spans;
}

bool Credentials::present(std::string_view text) { return !find(text).empty(); }

std::string Credentials::masked(std::string_view text) {
    std::string result;
    size_t at = 0;
    for (const Span& span : find(text)) {
        result.append(text.substr(at, span.begin - at));
        result.append(kMask);
        at = span.end;
    }
    result.append(text.substr(at));
    return result;
}

}  // namespace corvane
