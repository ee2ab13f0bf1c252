#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Foundation/Date.hpp"
#include "Policy/PolicyRule.hpp"

namespace corvane {

struct PermissionRequest;
struct GateLog;
struct GateRecord;
struct Policy;

// One rule the person could add for a request, with a line saying what it covers.
struct RuleCandidate {
    std::string text;     // policy-file syntax
    std::string summary;  // in the current language
    bool isExact = false;

    const std::string& id() const { return text; }
    bool operator==(const RuleCandidate&) const = default;
};

// Turns one request into rules from the exact one to broader ones: shorter command prefixes for
// shell commands, the folder and the extension for paths. Broader shell rules are offered only
// for commands that the engine would let such a rule allow (no chaining, piping, substitution,
// redirection or backgrounding). A wording that would keep what looks like a credential (see
// Credentials) is never offered: a rule file may be committed with the project.
class RuleGeneralizer final {
public:
    // The exact candidate first when it holds no credential; empty only when every wording would
    // hold one.
    static std::vector<RuleCandidate> candidates(const PermissionRequest& request);
    // The second candidate when there are two or more, else the only one; nullopt when there is
    // none.
    static std::optional<RuleCandidate> recommended(const PermissionRequest& request);
    // Why no rule is offered for a request whose every wording holds a credential, in plain words.
    static std::string credentialSentence();

    static std::string exactSummary(const PermissionRequest& request);
    // `command` arrives normalized; longest prefix first.
    static std::vector<RuleCandidate> commandCandidates(std::string_view tool, std::string_view command);
    // The folder rule, then the extension rule, for an absolute path.
    static std::vector<RuleCandidate> pathCandidates(std::string_view tool, std::string_view path);

    RuleGeneralizer() = delete;
};

// A repeated one-off answer that could become a rule.
struct PolicySuggestion {
    std::string ruleText;
    PolicyRuleKind kind = PolicyRuleKind::allow;
    std::string toolName;
    int count = 0;
    Date lastSeen;
    std::optional<std::string> riskReason;  // never present for an allow suggestion
    std::vector<RuleCandidate> candidates;
    std::optional<std::string> projectRoot;

    // "allow:<ruleText>" or "deny:<ruleText>"; stable across launches.
    std::string id() const;
    RuleCandidate recommended() const;

    bool operator==(const PolicySuggestion&) const = default;
};

class PolicySuggestions final {
public:
    static constexpr int defaultMinimumCount = 2;

    // One suggestion per exact rule text that the person allowed once, or denied, at least
    // `minimumCount` times (never both ways) and that no rule of the same kind covers yet; higher
    // counts first, then the later last answer.
    static std::vector<PolicySuggestion> from(const GateLog& log, const Policy& policy,
                                              int minimumCount = defaultMinimumCount);
    // The project root all records share; nullopt when any has none or two differ.
    static std::optional<std::string> soleProject(const std::vector<GateRecord>& records);

    PolicySuggestions() = delete;
};

}  // namespace corvane
