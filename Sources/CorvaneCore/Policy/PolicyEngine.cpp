/*
 * Decides whether a request is allowed, denied or put to the person. The plan overloads take the
 * person's and the project's policies from the store and add the ask time-out, while the evaluate
 * overloads judge against a single policy. All of them end in the same evaluateWith template and
 * differ in how risk is assessed. The first match settles the verdict, so the order of the passes
 * there is the policy's precedence.
 */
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

// The person's rules, then the project's (null when none): the order Policy::merging gives.
template <typename AssessRisk>
PolicyVerdict evaluateWith(const PermissionRequest& request, const Policy& global, const Policy* project,
                           AssessRisk assessRisk) {
    // The subject is normalized once: a command can be very long.
    const auto subject = PolicyRule::subject(request);
    // The deny rules of both files are tried before anything else, so an allow rule in one file
    // can't override a deny in the other. The person's file comes first, so its rule is the one
    // named when both match.
    for (const Policy* policy : {&global, project}) {
        if (!policy) continue;
        for (const auto& rule : policy->deny)
            if (rule.matches(request.toolName, subject)) return PolicyVerdict::deny(rule.text);
    }
    // Runs only when no deny rule matched. It stands before the allow pass, so a request with a
    // risk finding is asked about even when an allow rule would match it.
    if (auto risk = assessRisk()) return PolicyVerdict::ask(risk->reason);
    for (const Policy* policy : {&global, project}) {
        if (!policy) continue;
        for (const auto& rule : policy->allow)
            if (rule.allows(request, subject)) return PolicyVerdict::allow(rule.text);
    }
    // Nothing matched: the person is asked, with no risk reason.
    return PolicyVerdict::ask();
}

// For a single policy, which may already be a merged one; a null project makes both passes skip
// the second entry.
template <typename AssessRisk>
PolicyVerdict evaluateWith(const PermissionRequest& request, const Policy& policy, AssessRisk assessRisk) {
    return evaluateWith(request, policy, nullptr, std::move(assessRisk));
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
    // The parsed files as kept by the store, not a merged copy: a decision copies no rule.
    return plan(request, store_.loadShared(projectRoot));
}

GateDecision PolicyEngine::plan(const PermissionRequest& request, const PolicyStore::SharedLoad& loaded) const {
    // Problems are only logged; the decision goes on with the policies that `loaded` holds.
    for (const auto& problem : loaded.problems) {
        (void)problem;  // the line names a path and a file's contents: private
        Log::policy().error(kPrivate);
    }
    // Borrowed for this call only; `loaded` keeps the policy alive. Null means there is no project
    // policy.
    const Policy* project = loaded.project.get();
    GateDecision decision;
    decision.verdict = evaluateWith(request, *loaded.global, project,
                                    [&] { return RiskAssessor::assess(request, store_.globalFilePath()); });
    // The same preference as in Policy::merging. It tests whether a value is set, not whether it
    // is nonzero: a project's 0 wins over the person's 120, and 300 applies only when neither sets
    // one.
    auto askTimeout = project && project->askTimeout ? project->askTimeout : loaded.global->askTimeout;
    decision.askTimeout = askTimeout.value_or(Policy::defaultAskTimeout);
    return decision;
}

}  // namespace corvane
