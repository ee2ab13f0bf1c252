#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "Policy/Policy.hpp"
#include "Policy/PolicyRule.hpp"

namespace corvane {

// Reads the line-based policy format: "version:", "ask_timeout:", and the lists "allow:" and
// "deny:" with one "- rule" item per indented line; "#" comments, quotes without escapes, no tabs.
// Stops at the first fault and names its line in a plain sentence.
class PolicyParser final {
public:
    struct ParseError : std::runtime_error {
        enum class Kind {
            tabIndentation,
            expectedKey,
            unknownKey,
            missingValue,
            invalidValue,
            inlineListValue,
            listItemOutsideList,
            badRule,
        };
        ParseError(Kind kind, long long line, std::string key = {},
                   std::optional<PolicyRule::ParseError::Reason> reason = std::nullopt);

        Kind kind;
        long long line;  // counted from 1
        // The key for unknownKey, missingValue, invalidValue and inlineListValue; the rule text
        // (after unquoting) for badRule; empty otherwise.
        std::string key;
        std::optional<PolicyRule::ParseError::Reason> reason;  // for badRule

        // The sentence for the person, in the current language.
        std::string description() const;
        bool operator==(const ParseError& other) const {
            return kind == other.kind && line == other.line && key == other.key && reason == other.reason;
        }
    };

    // Throws ParseError; no partial policy is given.
    static Policy parse(std::string_view text);

    PolicyParser() = delete;
};

}  // namespace corvane
