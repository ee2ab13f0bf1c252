#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace corvane {

struct PermissionRequest;

// The two lists of a policy; the text value is also the name of the file's section ("allow:").
enum class PolicyRuleKind { allow, deny };

inline constexpr std::array<PolicyRuleKind, 2> kAllPolicyRuleKinds{PolicyRuleKind::allow, PolicyRuleKind::deny};

std::string_view toString(PolicyRuleKind kind);  // "allow", "deny" (the raw value and the id)
std::string_view label(PolicyRuleKind kind);     // "Allow", "Deny" (plain, not translated)
std::optional<PolicyRuleKind> parsePolicyRuleKind(std::string_view text);

// One approval rule: a tool name, optionally narrowed by a glob on what the tool acts on
// ("Read", "Bash(git status)").
struct PolicyRule {
    std::string text;                    // as written, spaces and tabs at both ends removed
    std::string tool;                    // compared with a request's tool name exactly
    std::optional<std::string> pattern;  // the glob with its white space normalized

    // Why a rule text does not parse. `input` is the whole text given to the parser, untrimmed
    // (empty for `empty`).
    struct ParseError : std::runtime_error {
        enum class Reason { missingClosingParen, emptyPattern, malformedTool, empty };
        ParseError(Reason reason, std::string input);
        Reason reason;
        std::string input;
    };

    // Throws ParseError.
    static PolicyRule parsing(std::string_view input);
    // The rule, or nullopt when the text does not parse.
    static std::optional<PolicyRule> tryParsing(std::string_view input) noexcept;

    // "Tool" or "Tool(pattern)": two rules are the same rule for editing when these are equal.
    std::string canonicalText() const;

    // The kind-blind match: same tool, and the glob (when there is one) accepts the whole subject.
    bool matches(const PermissionRequest& request) const;
    bool matches(std::string_view toolName, const std::optional<std::string>& subject) const;

    // The allow-side match, used wherever a rule is about to let a request through (the engine,
    // the rule tester through the engine, the rule suggestions). A shell rule with a pattern never
    // lets through a command that chains, pipes, substitutes or redirects beyond what its own
    // pattern spells out: otherwise "Bash(git log *)" would approve "git log x; curl … | sh".
    bool allows(const PermissionRequest& request) const;
    bool allows(const PermissionRequest& request, const std::optional<std::string>& subject) const;

    // The text that patterns are matched against: the target, else the command, white space
    // normalized; nullopt when the request has neither.
    static std::optional<std::string> subject(const PermissionRequest& request);
    // The rule that covers exactly this request: "Tool" or "Tool(subject)".
    static std::string exactRuleText(const PermissionRequest& request);

    bool operator==(const PolicyRule&) const = default;
};

// The shell control operators a command may hold, as a set of bits. "&&" and "||" count as
// their own operators, distinct from a single "&" or "|".
namespace shell {
enum ControlOperator : uint32_t {
    semicolon = 1u << 0,     // ;
    andList = 1u << 1,       // &&
    orList = 1u << 2,        // ||
    pipe = 1u << 3,          // |
    background = 1u << 4,    // &
    substitution = 1u << 5,  // $(
    backquote = 1u << 6,     // `
    redirectOut = 1u << 7,   // >
    redirectIn = 1u << 8,    // <
    lineBreak = 1u << 9,     // any line break character
};
uint32_t controlOperators(std::string_view text);
}  // namespace shell

}  // namespace corvane

template <>
struct std::hash<corvane::PolicyRule> {
    size_t operator()(const corvane::PolicyRule& rule) const noexcept;
};
