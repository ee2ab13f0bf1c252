/*
 * Wraps ICU regular expressions for UTF-8 text. make() compiles a pattern once into a shared
 * Compiled, and each search runs a matcher made from it under a work limit and a stack limit.
 * Matching and searching read the caller's bytes in place, so positions are byte offsets, while
 * replaceAll() works on a UTF-16 copy. A search that fails or hits a limit reports gaveUp, which
 * callers must keep apart from finding nothing. Searcher keeps its matcher for repeated searches.
 */
#include "Text/Regex.hpp"

#include <unicode/regex.h>
#include <unicode/utext.h>

namespace corvane {

// Matchers refer to the pattern without owning it, so this must outlive every matcher made from
// it.
struct Regex::Compiled {
    std::unique_ptr<icu::RegexPattern> pattern;
    int32_t workLimit = kDefaultWorkLimit;
};

Regex::~Regex() = default;

std::string Regex::escaped(std::string_view text) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size() * 2);
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        // Letters and digits stay bare because a backslash would give many of them a meaning, as
        // in \d or \1. Bytes from 0x80 up are parts of longer UTF-8 characters, which a backslash
        // in between would break.
        if (byte >= 0x80 || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) {
            out += c;
        } else if (byte < 0x20 || byte == 0x7F) {
            // Control characters are written as two hex digits: a line feed, 0x0A, becomes \x{0A}.
            out += "\\x{";
            out += hex[byte >> 4];
            out += hex[byte & 0xF];
            out += '}';
        } else {
            // The remaining ASCII, punctuation and space, is literal after a backslash: "a.b"
            // becomes "a\.b".
            out += '\\';
            out += c;
        }
    }
    return out;
}

std::optional<Regex> Regex::make(std::string_view pattern, Options options, int32_t workLimit) {
    uint32_t flags = 0;
    if (options.caseInsensitive) flags |= UREGEX_CASE_INSENSITIVE;
    if (options.dotMatchesLineSeparators) flags |= UREGEX_DOTALL;
    if (options.anchorsMatchLines) flags |= UREGEX_MULTILINE;
    UErrorCode status = U_ZERO_ERROR;
    UParseError parseError{};
    auto source = icu::UnicodeString::fromUTF8(icu::StringPiece(pattern.data(), static_cast<int32_t>(pattern.size())));
    std::unique_ptr<icu::RegexPattern> compiled(icu::RegexPattern::compile(source, flags, parseError, status));
    // A pattern that ICU cannot compile gives none, so a Regex made here holds a usable pattern.
    if (U_FAILURE(status) || !compiled) return std::nullopt;
    auto holder = std::make_shared<Compiled>();
    holder->pattern = std::move(compiled);
    holder->workLimit = workLimit;
    return Regex(std::move(holder));
}

namespace {

bool timedOut(UErrorCode status) {
    return status == U_REGEX_TIME_OUT || status == U_REGEX_STACK_OVERFLOW || status == U_REGEX_STOPPED_BY_CALLER;
}

// Owns the opened text and the matcher that reads it. The matcher goes first, since it still
// refers to the text.
struct Utf8Matcher {
    UText* text = nullptr;
    std::unique_ptr<icu::RegexMatcher> matcher;
    ~Utf8Matcher() {
        matcher.reset();
        if (text) utext_close(text);
    }
};

// Points a new matcher at the input without copying it, so the input must outlive `m`. After a
// false return `m` may be half filled; its destructor copes with that.
bool open(Utf8Matcher& m, const icu::RegexPattern& pattern, int32_t workLimit, std::string_view input) {
    UErrorCode status = U_ZERO_ERROR;
    m.text = utext_openUTF8(nullptr, input.data(), static_cast<int64_t>(input.size()), &status);
    if (U_FAILURE(status)) return false;
    m.matcher.reset(pattern.matcher(status));
    if (U_FAILURE(status) || !m.matcher) return false;
    m.matcher->reset(m.text);
    // ICU counts this limit in steps of its engine, not in clock time. The stack limit below is in
    // bytes and bounds the memory kept for backtracking.
    m.matcher->setTimeLimit(workLimit, status);
    m.matcher->setStackLimit(8 * 1024 * 1024, status);
    return U_SUCCESS(status);
}

// Copies out the match the matcher stands on, so it may be called only after find() has succeeded.
Regex::Match current(icu::RegexMatcher& matcher, std::string_view input) {
    Regex::Match match;
    match.outcome = Regex::Outcome::matched;
    UErrorCode status = U_ZERO_ERROR;
    int32_t count = matcher.groupCount();
    // groupCount() leaves out group 0, the whole match, hence the <=.
    for (int32_t g = 0; g <= count; ++g) {
        int64_t start = matcher.start64(g, status);
        int64_t end = matcher.end64(g, status);
        // A group that took no part starts at -1 and still gets an empty slot, so indexes match
        // group numbers: (a)|(b) on "b" gives "b", none, "b".
        if (U_FAILURE(status) || start < 0) {
            match.groups.emplace_back(std::nullopt);
            // A failure left in the status would make ICU refuse the groups that follow.
            status = U_ZERO_ERROR;
            continue;
        }
        match.groups.emplace_back(
            std::string(input.substr(static_cast<size_t>(start), static_cast<size_t>(end - start))));
        if (g == 0) {
            match.start = static_cast<size_t>(start);
            match.end = static_cast<size_t>(end);
        }
    }
    return match;
}

}  // namespace

Regex::Match Regex::firstMatch(std::string_view input) const {
    Utf8Matcher m;
    if (!open(m, *compiled_->pattern, compiled_->workLimit, input)) return Match{Outcome::gaveUp, {}, 0, 0};
    UErrorCode status = U_ZERO_ERROR;
    bool found = m.matcher->find(status);
    if (timedOut(status) || U_FAILURE(status)) return Match{Outcome::gaveUp, {}, 0, 0};
    if (!found) return Match{};
    return current(*m.matcher, input);
}

struct Regex::Searcher::State {
    // Shares ownership of the pattern, so a Searcher may outlive the Regex it came from. It is
    // released after the destructor's body has dropped the matcher.
    std::shared_ptr<const Compiled> compiled;
    UText* text = nullptr;
    std::unique_ptr<icu::RegexMatcher> matcher;
    ~State() {
        matcher.reset();
        if (text) utext_close(text);
    }
};

// Does the costly setup once. If it fails, the matcher stays null and search() answers gaveUp.
Regex::Searcher::Searcher(const Regex& regex) : state_(std::make_unique<State>()) {
    state_->compiled = regex.compiled_;
    UErrorCode status = U_ZERO_ERROR;
    state_->matcher.reset(state_->compiled->pattern->matcher(status));
    if (U_FAILURE(status)) {
        state_->matcher.reset();
        return;
    }
    state_->matcher->setTimeLimit(state_->compiled->workLimit, status);
    state_->matcher->setStackLimit(8 * 1024 * 1024, status);
    if (U_FAILURE(status)) state_->matcher.reset();
}

// These members are defined here because the unique_ptr needs the complete State to destroy it.
Regex::Searcher::~Searcher() = default;
Regex::Searcher::Searcher(Searcher&&) noexcept = default;
Regex::Searcher& Regex::Searcher::operator=(Searcher&&) noexcept = default;

Regex::Outcome Regex::Searcher::search(std::string_view input) {
    // The first test covers a Searcher that has been moved from.
    if (!state_ || !state_->matcher) return Outcome::gaveUp;
    UErrorCode status = U_ZERO_ERROR;
    // The text object is reused too: opening it again over the new input allocates nothing.
    state_->text = utext_openUTF8(state_->text, input.data(), static_cast<int64_t>(input.size()), &status);
    if (U_FAILURE(status)) return Outcome::gaveUp;
    // The matcher is pointed at the new input before anything is read, so an earlier call's input
    // need not still exist.
    state_->matcher->reset(state_->text);
    bool found = state_->matcher->find(status);
    if (timedOut(status) || U_FAILURE(status)) return Outcome::gaveUp;
    return found ? Outcome::matched : Outcome::noMatch;
}

std::vector<Regex::Match> Regex::allMatches(std::string_view input, bool* gaveUp) const {
    std::vector<Match> matches;
    if (gaveUp) *gaveUp = false;
    Utf8Matcher m;
    if (!open(m, *compiled_->pattern, compiled_->workLimit, input)) {
        if (gaveUp) *gaveUp = true;
        return matches;
    }
    for (;;) {
        // Each round starts with a clean status. When one fails, the matches found so far are
        // still returned, and gaveUp tells the caller that the list may be incomplete. ICU moves
        // on after an empty match by itself, so such patterns also reach the end.
        UErrorCode status = U_ZERO_ERROR;
        bool found = m.matcher->find(status);
        if (U_FAILURE(status)) {
            if (gaveUp) *gaveUp = true;
            break;
        }
        if (!found) break;
        matches.push_back(current(*m.matcher, input));
    }
    return matches;
}

Regex::Replacement Regex::replaceAll(std::string_view input, std::string_view replacementTemplate) const {
    UErrorCode status = U_ZERO_ERROR;
    auto source = icu::UnicodeString::fromUTF8(icu::StringPiece(input.data(), static_cast<int32_t>(input.size())));
    auto replacement = icu::UnicodeString::fromUTF8(
        icu::StringPiece(replacementTemplate.data(), static_cast<int32_t>(replacementTemplate.size())));
    // The matcher refers to `source` without copying it, so `source` has to live until the tail is
    // appended.
    std::unique_ptr<icu::RegexMatcher> matcher(compiled_->pattern->matcher(source, status));
    if (U_FAILURE(status) || !matcher) return Replacement{Outcome::gaveUp, std::string(input)};
    matcher->setTimeLimit(compiled_->workLimit, status);
    matcher->setStackLimit(8 * 1024 * 1024, status);
    icu::UnicodeString result;
    bool any = false;
    while (matcher->find(status)) {
        if (U_FAILURE(status)) break;
        any = true;
        // Adds the text since the previous match and then the filled template, where $1 stands for
        // a group: (\d+)/(\d+) with "$2-$1" turns "12/34" into "34-12".
        matcher->appendReplacement(result, replacement, status);
        if (U_FAILURE(status)) break;
    }
    // find() also returns false on failure, so the status decides here. The caller then gets the
    // whole input back, not a half-replaced text.
    if (U_FAILURE(status)) return Replacement{Outcome::gaveUp, std::string(input)};
    // Adds what follows the last match, or the entire input when there was none.
    matcher->appendTail(result);
    std::string out;
    result.toUTF8String(out);
    return Replacement{any ? Outcome::matched : Outcome::noMatch, std::move(out)};
}

}  // namespace corvane
