/*
 * Turns policy text into a Policy in a single pass, carrying one piece of state from line to line:
 * the list that the last section key opened. Each line passes the tab check, comment stripping and
 * trimming, and is then read either as an indented rule item or as an unindented key. Rule items
 * go to PolicyRule::parsing, whose errors are thrown on as ParseError with the line number added.
 * The first fault ends the pass by throwing, so the caller gets a whole policy or none.
 */
#include "Policy/PolicyParser.hpp"

#include <charconv>

#include "Policy/PolicyText.hpp"
#include "Text/Localization.hpp"

namespace corvane {

namespace {

using Kind = PolicyParser::ParseError::Kind;
using RuleReason = PolicyRule::ParseError::Reason;

// The arguments follow the order of the placeholders: the line number, then the key where the text
// has a second one. For badRule the key holds the rule's text, and a missing reason reads as an
// empty rule.
std::string sentence(Kind kind, long long line, const std::string& key, std::optional<RuleReason> reason) {
    switch (kind) {
        case Kind::tabIndentation:
            return l10n::tr("line %lld: tabs aren't allowed here. Indent with spaces instead.", {line});
        case Kind::expectedKey:
            return l10n::tr("line %lld: a setting name followed by a colon should be here, like “allow:”.", {line});
        case Kind::unknownKey:
            return l10n::tr(
                "line %lld: “%@” isn't a setting Corvane knows. The ones it knows are version, ask_timeout, allow "
                "and deny.",
                {line, key});
        case Kind::missingValue:
            return l10n::tr("line %lld: “%@” needs a value after the colon.", {line, key});
        case Kind::invalidValue:
            return l10n::tr("line %lld: Corvane can't read the value of “%@”.", {line, key});
        case Kind::inlineListValue:
            return l10n::tr("line %lld: put each “%@” rule on its own line below it, starting with a dash.",
                            {line, key});
        case Kind::listItemOutsideList:
            return l10n::tr("line %lld: a line starting with a dash belongs under allow: or deny:.", {line});
        case Kind::badRule:
            switch (reason.value_or(RuleReason::empty)) {
                case RuleReason::empty:
                    return l10n::tr("line %lld: this rule is empty.", {line});
                case RuleReason::missingClosingParen:
                    return l10n::tr("line %lld: “%@” is missing a closing bracket.", {line, key});
                case RuleReason::emptyPattern:
                    return l10n::tr(
                        "line %lld: “%@” has empty brackets. Write the tool on its own, like Bash, or put what to "
                        "match inside them.",
                        {line, key});
                case RuleReason::malformedTool:
                    return l10n::tr(
                        "line %lld: “%@” doesn't start with a tool name. A rule looks like Read, or Bash(git status).",
                        {line, key});
            }
            break;
    }
    return {};
}

bool startsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

// An optional "+" or "-" and one or more decimal digits, within a signed 64-bit integer.
std::optional<int64_t> parseInteger(std::string_view text) {
    std::string_view digits = text;
    bool negative = false;
    // from_chars takes a leading minus but no plus, so the sign comes off here and only a minus is
    // put back.
    if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) {
        negative = digits.front() == '-';
        digits.remove_prefix(1);
    }
    if (digits.empty()) return std::nullopt;
    // This also refuses a second sign: "+-5" leaves "-5" here, which from_chars would accept.
    for (char c : digits)
        if (c < '0' || c > '9') return std::nullopt;
    // Parse with the sign attached so that the most negative value stays in range.
    std::string signedDigits = negative ? "-" + std::string(digits) : std::string(digits);
    int64_t value = 0;
    auto [end, error] = std::from_chars(signedDigits.data(), signedDigits.data() + signedDigits.size(), value);
    // 9223372036854775808 is out of range and gives nullopt; the same digits after a minus still
    // fit.
    if (error != std::errc() || end != signedDigits.data() + signedDigits.size()) return std::nullopt;
    return value;
}

}  // namespace

// The base class is initialized before the members, so the sentence reads the key before it is
// moved away.
PolicyParser::ParseError::ParseError(Kind kind, long long line, std::string key,
                                     std::optional<PolicyRule::ParseError::Reason> reason)
    : std::runtime_error(sentence(kind, line, key, reason)),
      kind(kind),
      line(line),
      key(std::move(key)),
      reason(reason) {}

// Built anew on each call, while what() keeps the sentence made when the error was constructed.
std::string PolicyParser::ParseError::description() const { return sentence(kind, line, key, reason); }

Policy PolicyParser::parse(std::string_view text) {
    Policy policy;
    // Points at the vector inside the local policy, not at its elements, so appending rules
    // doesn't invalidate it.
    std::vector<PolicyRule>* openList = nullptr;
    long long number = 0;
    for (std::string_view raw : policytext::lines(text)) {
        ++number;
        // Tested on the raw line, so a tab inside a comment is refused too.
        if (raw.find('\t') != std::string_view::npos) throw ParseError(Kind::tabIndentation, number);
        const std::string_view stripped = policytext::strippedComment(raw);
        const std::string_view content = policytext::trimmedSpacesAndTabs(stripped);
        // Blank and comment lines count towards the line number but leave the list open, so its
        // items may go on after them.
        if (content.empty()) continue;

        // Non-empty content means stripped has a first character to read. Tabs are already ruled
        // out, so a space is the only indentation to test for.
        if (stripped.front() == ' ') {
            if (!startsWith(content, "- ") || !openList) throw ParseError(Kind::listItemOutsideList, number);
            const std::string item = policytext::unquoted(policytext::trimmedSpacesAndTabs(content.substr(2)));
            try {
                openList->push_back(PolicyRule::parsing(item));
            } catch (const PolicyRule::ParseError& error) {
                throw ParseError(Kind::badRule, number, std::string(item), error.reason);
            }
            continue;
        }

        if (startsWith(content, "- ")) throw ParseError(Kind::listItemOutsideList, number);
        const size_t colon = content.find(':');
        if (colon == std::string_view::npos) throw ParseError(Kind::expectedKey, number);
        const std::string key(policytext::trimmedSpacesAndTabs(content.substr(0, colon)));
        const std::string value = policytext::unquoted(policytext::trimmedSpacesAndTabs(content.substr(colon + 1)));

        if (key == "version" || key == "ask_timeout") {
            if (value.empty()) throw ParseError(Kind::missingValue, number, key);
            auto integer = parseInteger(value);
            // Zero is a valid ask_timeout and only a negative one is refused; version has no such
            // limit.
            if (!integer || (key == "ask_timeout" && *integer < 0)) throw ParseError(Kind::invalidValue, number, key);
            if (key == "version")
                policy.version = *integer;
            else
                policy.askTimeout = static_cast<double>(*integer);
            // A plain setting closes the list: an item after "version: 1" is a fault until allow:
            // or deny: comes again.
            openList = nullptr;
        } else if (key == "allow" || key == "deny") {
            if (!value.empty()) throw ParseError(Kind::inlineListValue, number, key);
            // Nothing is cleared here, so a second "allow:" appends to the rules of the first.
            openList = key == "allow" ? &policy.allow : &policy.deny;
        } else {
            throw ParseError(Kind::unknownKey, number, key);
        }
    }
    return policy;
}

}  // namespace corvane
