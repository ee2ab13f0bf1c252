/*
 * Builds rule texts from a permission request, and rule suggestions from a log of past answers.
 * For one request the exact rule goes first, then broader ones made from its subject: command
 * prefixes for Bash, folder and extension for other tools. A last filter drops wordings that hold
 * a credential. For a log, human answers are grouped by exact rule text; a group that is
 * one-sided, frequent enough and not yet covered has its first record turned back into a request
 * and sent through the same builder. Position carries meaning: the second candidate is the
 * recommended one.
 */
#include "Policy/RuleGeneralizer.hpp"

#include <algorithm>
#include <filesystem>
#include <map>

#include "Phrases/ToolPhrase.hpp"
#include "Policy/Credentials.hpp"
#include "Policy/GateLog.hpp"
#include "Policy/Policy.hpp"
#include "Sessions/PermissionRequest.hpp"
#include "Text/Localization.hpp"

namespace corvane {

namespace {

// A run of spaces yields no empty word, which is why commandCandidates may call front() on each
// word. Tabs and line breaks do not split.
std::vector<std::string> wordsAtSpaces(std::string_view text) {
    std::vector<std::string> words;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find(' ', start);
        if (end == std::string_view::npos) end = text.size();
        if (end > start) words.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    return words;
}

std::string joined(const std::vector<std::string>& words, size_t count) {
    std::string out;
    for (size_t i = 0; i < count; ++i) {
        if (i > 0) out.push_back(' ');
        out += words[i];
    }
    return out;
}

// Whether the request's own texts (before normalizing, which hides line breaks) hold a shell
// control operator.
bool requestUsesShellControl(const PermissionRequest& request) {
    uint32_t used = 0;
    if (request.command) used |= shell::controlOperators(*request.command);
    if (request.target) used |= shell::controlOperators(*request.target);
    return used != 0;
}

}  // namespace

std::vector<RuleCandidate> RuleGeneralizer::candidates(const PermissionRequest& request) {
    std::vector<RuleCandidate> list;
    list.push_back(RuleCandidate{PolicyRule::exactRuleText(request), exactSummary(request), true});
    const auto subject = PolicyRule::subject(request);
    if (subject && !subject->empty()) {
        std::vector<RuleCandidate> broader;
        if (request.toolName == "Bash") {
            // The raw texts are tested here because commandCandidates sees only the normalized
            // subject, where a line break no longer shows. A hit leaves the exact rule as the sole
            // candidate.
            if (!requestUsesShellControl(request)) broader = commandCandidates(request.toolName, *subject);
        } else {
            broader = pathCandidates(request.toolName, *subject);
        }
        list.insert(list.end(), broader.begin(), broader.end());
    }
    // Filtering comes last so that exact and broader wordings face the same test: a command with a
    // token in its last word can lose its exact rule and still keep a prefix rule.
    std::erase_if(list, [](const RuleCandidate& candidate) { return Credentials::present(candidate.text); });
    return list;
}

std::optional<RuleCandidate> RuleGeneralizer::recommended(const PermissionRequest& request) {
    auto list = candidates(request);
    if (list.empty()) return std::nullopt;
    // When the exact rule is in front, list[1] is the first broader one: the longest prefix for
    // Bash, the folder rule for a path that has one.
    return list.size() >= 2 ? list[1] : list.front();
}

std::string RuleGeneralizer::credentialSentence() {
    return l10n::tr(
        "A rule for this would keep what looks like a password or token in a file, so Corvane won't "
        "write one.");
}

std::string RuleGeneralizer::exactSummary(const PermissionRequest& request) {
    const auto subject = PolicyRule::subject(request);
    if (subject && !subject->empty())
        return request.toolName == "Bash" ? l10n::tr("Only this exact command") : l10n::tr("Only this file");
    return l10n::tr("Any use of %@", {ToolPhrase::name(request.toolName)});
}

std::vector<RuleCandidate> RuleGeneralizer::commandCandidates(std::string_view tool, std::string_view command) {
    // A command that chains, pipes, substitutes, redirects or runs in the background is never
    // generalized: no prefix rule would allow it.
    if (shell::controlOperators(command) != 0) return {};
    const auto words = wordsAtSpaces(command);
    if (words.size() < 2) return {};
    size_t prefixes = 0;
    // A prefix holds only words before the first one that starts with '-', and leaves out at least
    // the last word. For "git commit -m fix", i = 1 and i = 2 pass and i = 3 meets "-m", so
    // prefixes ends at 2; "ls -la" gives 1.
    for (size_t i = 1; i < words.size(); ++i) {
        if (words[i - 1].front() == '-') break;
        prefixes = i;
    }
    std::vector<RuleCandidate> list;
    // The example above yields "Bash(git commit *)", then "Bash(git *)". If the first word starts
    // with '-', prefixes is 0 and the loop is not entered.
    for (size_t count = prefixes; count >= 1; --count) {
        const std::string prefix = joined(words, count);
        list.push_back(
            RuleCandidate{std::string(tool) + "(" + prefix + " *)", l10n::tr("Any `%@` command", {prefix}), false});
    }
    return list;
}

std::vector<RuleCandidate> RuleGeneralizer::pathCandidates(std::string_view tool, std::string_view path) {
    if (path.empty() || path.front() != '/') return {};
    std::string_view trimmed = path;
    while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.remove_suffix(1);
    const size_t slash = trimmed.rfind('/');
    std::string_view folder = trimmed.substr(0, slash);
    while (folder.size() > 1 && folder.back() == '/') folder.remove_suffix(1);
    const std::string_view lastComponent = trimmed.substr(slash + 1);

    std::vector<RuleCandidate> list;
    if (!folder.empty() && folder != "/") {
        const std::string_view folderName = folder.substr(folder.rfind('/') + 1);
        list.push_back(RuleCandidate{std::string(tool) + "(" + std::string(folder) + "/*)",
                                     l10n::tr("Any file in %@/", {std::string(folderName)}), false});
    }
    // Only the last suffix counts: "a.tar.gz" gives "gz". std::filesystem sees no extension in
    // ".gitignore", and "notes." leaves nothing after the dot, so neither gets an extension rule.
    std::string extension = std::filesystem::path(std::string(lastComponent)).extension().string();
    if (!extension.empty()) extension.erase(0, 1);  // the leading "."
    if (!extension.empty()) {
        list.push_back(RuleCandidate{std::string(tool) + "(*." + extension + ")",
                                     l10n::tr("Any .%@ file, anywhere", {extension}), false});
    }
    return list;
}

std::string PolicySuggestion::id() const { return std::string(toString(kind)) + ":" + ruleText; }

// Makes the same choice as RuleGeneralizer::recommended, over the stored list; an empty list falls
// back to the exact text with no summary.
RuleCandidate PolicySuggestion::recommended() const {
    if (candidates.size() >= 2) return candidates[1];
    if (candidates.size() == 1) return candidates.front();
    return RuleCandidate{ruleText, std::string(), true};
}

std::optional<std::string> PolicySuggestions::soleProject(const std::vector<GateRecord>& records) {
    if (records.empty() || !records.front().projectRoot) return std::nullopt;
    const std::string& root = *records.front().projectRoot;
    // A record without a root compares unequal to any string, so a single one gives nullopt.
    for (const auto& record : records)
        if (record.projectRoot != root) return std::nullopt;
    return root;
}

std::vector<PolicySuggestion> PolicySuggestions::from(const GateLog& log, const Policy& policy, int minimumCount) {
    // Groups in the order of their newest record; each keeps the log's order (newest first).
    std::vector<std::string> order;
    std::map<std::string, std::vector<const GateRecord*>> groups;
    for (const auto& record : log.records) {
        if (!isHumanDecision(record.outcome)) continue;
        auto [it, inserted] = groups.try_emplace(record.ruleText);
        if (inserted) order.push_back(record.ruleText);
        it->second.push_back(&record);
    }

    std::vector<PolicySuggestion> suggestions;
    for (const auto& ruleText : order) {
        std::vector<GateRecord> allowed;
        std::vector<GateRecord> denied;
        // A human outcome other than allowedOnce is filed as a denial, so this split depends on
        // what isHumanDecision lets through.
        for (const GateRecord* record : groups[ruleText])
            (record->outcome == GateOutcome::allowedOnce ? allowed : denied).push_back(*record);
        // Mixed answers cancel the suggestion: five approvals and one denial give none. Past this
        // line exactly one of the two lists is filled.
        if (!allowed.empty() && !denied.empty()) continue;
        const PolicyRuleKind kind = denied.empty() ? PolicyRuleKind::allow : PolicyRuleKind::deny;
        const std::vector<GateRecord>& chosen = kind == PolicyRuleKind::allow ? allowed : denied;
        if (static_cast<long long>(chosen.size()) < static_cast<long long>(minimumCount)) continue;

        std::optional<std::string> riskReason;
        for (const auto& record : chosen) {
            if (record.riskReason) {
                riskReason = record.riskReason;
                break;
            }
        }
        // One risky record is enough to drop an allow suggestion; a deny suggestion goes on and
        // carries the reason.
        if (kind == PolicyRuleKind::allow && riskReason) continue;

        const GateRecord& representative = chosen.front();
        const PermissionRequest request = representative.asRequest();
        bool covered = false;
        for (const auto& rule : policy.rules(kind)) {
            // An allow rule covers the request only if the engine would let it through.
            covered = kind == PolicyRuleKind::allow ? rule.allows(request) : rule.matches(request);
            if (covered) break;
        }
        if (covered) continue;

        PolicySuggestion suggestion;
        suggestion.ruleText = ruleText;
        suggestion.kind = kind;
        suggestion.toolName = representative.toolName;
        suggestion.count = static_cast<int>(chosen.size());
        suggestion.lastSeen = chosen.front().decidedAt;
        for (const auto& record : chosen) suggestion.lastSeen = std::max(suggestion.lastSeen, record.decidedAt);
        suggestion.riskReason = riskReason;
        suggestion.candidates = RuleGeneralizer::candidates(request);
        // A rule that would keep a credential is never suggested.
        if (suggestion.candidates.empty() || Credentials::present(ruleText)) continue;
        suggestion.projectRoot = soleProject(chosen);
        suggestions.push_back(std::move(suggestion));
    }
    // The sort is stable, so suggestions equal in both count and date keep the order of their
    // newest records.
    std::stable_sort(suggestions.begin(), suggestions.end(), [](const PolicySuggestion& a, const PolicySuggestion& b) {
        if (a.count != b.count) return a.count > b.count;
        return a.lastSeen > b.lastSeen;
    });
    return suggestions;
}

}  // namespace corvane
