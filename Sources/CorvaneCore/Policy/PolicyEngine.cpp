#include "Policy/PolicyEngine.hpp"

#include "Foundation/Log.hpp"
#include "Policy/RiskAssessor.hpp"
#include "Sessions/PermissionRequest.hpp"

namespace corvane {

std::optional<std::string> PolicyVerdict::rule() const {
    if (const auto* a = std::get_if<Allow>(&value)) return a->rule;
    if (const auto* d = std::get_if<Deny>(&value)) return d->rule;
    return std::nullopt;
}

std::optional<std::string> PolicyVerdict::risk() const {
    if (const auto* a = std::get_if<Ask>(&value)) return a->risk;
    return std::nullopt;
}

namespace {

template <typename AssessRisk>
PolicyVerdict evaluateWith(const PermissionRequest& request, const Policy& policy, AssessRisk assessRisk) {
    // The subject is normalized once: a command can be very long.
    const auto subject = PolicyRule::subject(request);
    for (const auto& rule : policy.deny)
        if (rule.matches(request.toolName, subject)) return PolicyVerdict::deny(rule.text);
    if (auto risk = assessRisk()) return PolicyVerdict::ask(risk->reason);
    for (const auto& rule : policy.allow)
        if (rule.allows(request, subject)) return PolicyVerdict::allow(rule.text);
    return PolicyVerdict::ask();
}

}  // namespace

PolicyVerdict PolicyEngine::evaluate(const PermissionRequest& request, const Policy& policy) {
    return evaluateWith(request, policy, [&] { return RiskAssessor::assess(request); });
}

PolicyVerdict PolicyEngine::evaluate(const PermissionRequest& request, const Policy& policy,
                                     const std::filesystem::path& personalPolicyFile) {
    return evaluateWith(request, policy, [&] { return RiskAssessor::assess(request, personalPolicyFile); });
}

GateDecision PolicyEngine::plan(const PermissionRequest& request, const std::optional<std::string>& projectRoot) const {
    auto loaded = store_.load(projectRoot);
    for (const auto& problem : loaded.problems) {
        (void)problem;  // the line names a path and a file's contents: private
        Log::policy().error(kPrivate);
    }
    GateDecision decision;
    decision.verdict = evaluate(request, loaded.policy, store_.globalFilePath());
    decision.askTimeout = loaded.policy.askTimeout.value_or(Policy::defaultAskTimeout);
    return decision;
}

}  // namespace corvane
