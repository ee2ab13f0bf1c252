/*
 * Parses approval rules such as "Bash(git status)" and decides whether a permission request falls
 * under one. Parsing splits the text into a tool name and an optional glob. Matching compares the
 * tool name first, then runs fnmatch on the request's normalized target or command, under a locale
 * installed for the calling thread just for that call. allows() builds on matches() and, for Bash
 * rules with a pattern, also compares the shell operators in the request with those in the
 * pattern. Rules hold no shared state; the two locale objects are made on first use and kept.
 */
#include "Policy/PolicyRule.hpp"

#include <fnmatch.h>
#include <locale.h>
#include <unicode/utf8.h>

#include "Foundation/EnumNames.hpp"
#include "Foundation/Hashing.hpp"
#include "Policy/PolicyText.hpp"
#include "Sessions/PermissionRequest.hpp"
#include "Text/Text.hpp"

namespace corvane {

namespace {
// One table serves both directions, toString and parsePolicyRuleKind, so a name written by one is
// read back by the other.
constexpr EnumNames<PolicyRuleKind, 2> kKindNames{{
    {PolicyRuleKind::allow, "allow"},
    {PolicyRuleKind::deny, "deny"},
}};
}  // namespace

std::string_view toString(PolicyRuleKind kind) { return enumName(kKindNames, kind).value_or("allow"); }

std::string_view label(PolicyRuleKind kind) {
    switch (kind) {
        case PolicyRuleKind::allow:
            return "Allow";
        case PolicyRuleKind::deny:
            return "Deny";
    }
    return "Allow";
}

std::optional<PolicyRuleKind> parsePolicyRuleKind(std::string_view text) { return enumValue(kKindNames, text); }

namespace {

// Fixed English for what(); the policy parser words its own translated sentence from the reason
// instead.
const char* reasonText(PolicyRule::ParseError::Reason reason) {
    switch (reason) {
        case PolicyRule::ParseError::Reason::missingClosingParen:
            return "missing closing bracket";
        case PolicyRule::ParseError::Reason::emptyPattern:
            return "empty pattern";
        case PolicyRule::ParseError::Reason::malformedTool:
            return "malformed tool name";
        case PolicyRule::ParseError::Reason::empty:
            return "empty rule";
    }
    return "invalid rule";
}

bool isValidToolName(std::string_view name) { return !name.empty() && !policytext::containsWhiteSpace(name); }

// fnmatch reads the thread's character locale: under C.UTF-8 "?" and bracket expressions take one
// character, not one byte, whatever locale the process runs in. The locale object is made once
// and only ever installed per thread, so matching is safe from any thread.
locale_t utf8Locale() {
    static const locale_t locale = ::newlocale(LC_ALL_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    return locale;
}

class ThreadLocaleScope final {
public:
    // If the locale could not be made, nothing is installed and previous_ stays null. fnmatch then
    // runs under whatever locale the thread already has.
    explicit ThreadLocaleScope(locale_t locale) : previous_(locale ? ::uselocale(locale) : nullptr) {}
    ~ThreadLocaleScope() {
        if (previous_) ::uselocale(previous_);
    }
    // A copy would restore the previous locale a second time, possibly after another scope had
    // installed its own.
    ThreadLocaleScope(const ThreadLocaleScope&) = delete;
    ThreadLocaleScope& operator=(const ThreadLocaleScope&) = delete;

private:
    locale_t previous_;
};

// fnmatch works on C strings; a NUL inside the text would cut it short and let a deny rule miss
// what follows. NUL becomes U+FFFD, which "*" and "?" still cover and no ordinary pattern names.
std::string withoutNul(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == '\0')
            out += "\xEF\xBF\xBD";
        else
            out.push_back(c);
    }
    return out;
}

// The plain "C" locale: one byte is one character, so fnmatch compares bytes without first
// converting both strings to wide characters, as it does under any UTF-8 locale.
locale_t byteLocale() {
    static const locale_t locale = ::newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return locale;
}

enum class Bytes { ascii, containsNul, other };

// A NUL settles the answer at once, even after non-ASCII bytes, because it calls for replacement
// before matching. The cast matters where char is signed: bytes from 0x80 up would otherwise
// compare as negative.
Bytes classify(std::string_view text) {
    Bytes found = Bytes::ascii;
    for (char c : text) {
        if (c == '\0') return Bytes::containsNul;
        if (static_cast<unsigned char>(c) >= 0x80) found = Bytes::other;
    }
    return found;
}

// The glob must cover the whole subject: "git log *" accepts "git log -3" but not "git log", which
// lacks the space. With no flags set, "*" also runs across "/".
bool globMatches(const std::string& pattern, const std::string& subject) {
    const Bytes patternBytes = classify(pattern);
    const Bytes subjectBytes = classify(subject);
    // Text and pattern in ASCII match alike under both locales (ASCII ranges and classes are the
    // same in C and C.UTF-8); the byte-wise match is several times faster.
    if (patternBytes == Bytes::ascii && subjectBytes == Bytes::ascii) {
        ThreadLocaleScope scope(byteLocale());
        return ::fnmatch(pattern.c_str(), subject.c_str(), 0) == 0;
    }
    ThreadLocaleScope scope(utf8Locale());
    if (patternBytes != Bytes::containsNul && subjectBytes != Bytes::containsNul)
        return ::fnmatch(pattern.c_str(), subject.c_str(), 0) == 0;
    // Both sides get the same replacement, so a NUL in the pattern still matches a NUL in the
    // subject.
    return ::fnmatch(withoutNul(pattern).c_str(), withoutNul(subject).c_str(), 0) == 0;
}

}  // namespace

PolicyRule::ParseError::ParseError(Reason reason, std::string input)
    : std::runtime_error(reasonText(reason)), reason(reason), input(std::move(input)) {}

// The pattern runs from the first "(" to the last character, so inner brackets stay in it:
// "Bash(echo $(date))" gives the pattern "echo $(date)". For "Bash(git status)", open is 4 and the
// size 16, so the ten characters from index 5 are taken.
PolicyRule PolicyRule::parsing(std::string_view input) {
    using Reason = ParseError::Reason;
    const std::string_view trimmed = policytext::trimmedSpacesAndTabs(input);
    if (trimmed.empty()) throw ParseError(Reason::empty, std::string());

    const size_t open = trimmed.find('(');
    if (open == std::string_view::npos) {
        if (!isValidToolName(trimmed)) throw ParseError(Reason::malformedTool, std::string(input));
        return PolicyRule{std::string(trimmed), std::string(trimmed), std::nullopt};
    }
    // Once this passes, the ")" lies after the "(", so the length computed for the pattern below
    // can't go under zero.
    if (trimmed.back() != ')') throw ParseError(Reason::missingClosingParen, std::string(input));
    const std::string_view tool = policytext::trimmedSpacesAndTabs(trimmed.substr(0, open));
    if (!isValidToolName(tool)) throw ParseError(Reason::malformedTool, std::string(input));
    std::string pattern = text::tidy(trimmed.substr(open + 1, trimmed.size() - 1 - (open + 1)));
    if (pattern.empty()) throw ParseError(Reason::emptyPattern, std::string(input));
    return PolicyRule{std::string(trimmed), std::string(tool), std::move(pattern)};
}

std::optional<PolicyRule> PolicyRule::tryParsing(std::string_view input) noexcept {
    try {
        return parsing(input);
    } catch (...) {
        return std::nullopt;
    }
}

// Rules that differ only in spacing can share this text: "Bash (ls)" and "Bash(ls)" both give
// "Bash(ls)", although operator== tells them apart by their text field.
std::string PolicyRule::canonicalText() const { return pattern ? tool + "(" + *pattern + ")" : tool; }

bool PolicyRule::matches(const PermissionRequest& request) const {
    if (tool != request.toolName) return false;
    if (!pattern) return true;
    // The subject is worked out only here, once the tool agrees and there is a pattern to test.
    return matches(request.toolName, subject(request));
}

bool PolicyRule::matches(std::string_view toolName, const std::optional<std::string>& subject) const {
    if (tool != toolName) return false;
    if (!pattern) return true;
    // A rule with a pattern never matches a request that has neither target nor command.
    if (!subject) return false;
    return globMatches(*pattern, *subject);
}

bool PolicyRule::allows(const PermissionRequest& request) const {
    if (tool != request.toolName) return false;
    // Without a pattern the subject is never looked at, so nullopt can stand in for it and the
    // normalizing is saved.
    return allows(request, pattern ? subject(request) : std::nullopt);
}

bool PolicyRule::allows(const PermissionRequest& request, const std::optional<std::string>& subject) const {
    if (!matches(request.toolName, subject)) return false;
    if (tool != "Bash" || !pattern) return true;
    // The request's own texts, not the normalized subject: normalizing turns a line break (a
    // command separator to the shell) into a space.
    uint32_t used = 0;
    if (request.command) used |= shell::controlOperators(*request.command);
    if (request.target) used |= shell::controlOperators(*request.target);
    const uint32_t spelledOut = shell::controlOperators(*pattern);
    // Each operator in use must also occur in the pattern. "git log *" spells out none, so "git
    // log x | sh" leaves the pipe bit and is refused; "git log * | head" spells out the pipe and
    // lets "git log -3 | head" through.
    return (used & ~spelledOut) == 0;
}

std::optional<std::string> PolicyRule::subject(const PermissionRequest& request) {
    if (request.target) return text::tidy(*request.target);
    if (request.command) return text::tidy(*request.command);
    return std::nullopt;
}

std::string PolicyRule::exactRuleText(const PermissionRequest& request) {
    auto s = subject(request);
    return s ? request.toolName + "(" + *s + ")" : request.toolName;
}

namespace shell {

// Works on characters alone and knows nothing of shell quoting, so a ";" inside quotes counts as
// well.
uint32_t controlOperators(std::string_view text) {
    uint32_t found = 0;
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    int32_t i = 0;
    while (i < length) {
        UChar32 c = 0;
        // U8_NEXT moves i past the character, so bytes[i] is then the one that follows. Malformed
        // input gives a negative c, which the default case leaves out.
        U8_NEXT(bytes, i, length, c);
        const char next = i < length ? static_cast<char>(bytes[i]) : '\0';
        switch (c) {
            case ';':
                found |= semicolon;
                break;
            case '&':
                if (next == '&') {
                    found |= andList;
                    // Steps over the second "&" so that it isn't counted again as a background
                    // operator.
                    ++i;
                } else {
                    found |= background;
                }
                break;
            case '|':
                if (next == '|') {
                    found |= orList;
                    ++i;
                } else {
                    found |= pipe;
                }
                break;
            case '$':
                if (next == '(') found |= substitution;
                break;
            case '`':
                found |= backquote;
                break;
            case '>':
                found |= redirectOut;
                break;
            case '<':
                found |= redirectIn;
                break;
            default:
                if (c >= 0 && policytext::isLineBreak(static_cast<char32_t>(c))) found |= lineBreak;
                break;
        }
    }
    return found;
}

}  // namespace shell

}  // namespace corvane

size_t std::hash<corvane::PolicyRule>::operator()(const corvane::PolicyRule& rule) const noexcept {
    // These are the fields that operator== compares, so equal rules get equal hashes.
    return corvane::detail::hashAll(rule.text, rule.tool, rule.pattern);
}
