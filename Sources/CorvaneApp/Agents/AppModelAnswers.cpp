#include <algorithm>

#include "CorvaneApp/Agents/AppModel.hpp"
#include "CorvaneApp/Services/ConsentRules/ConsentServices.hpp"
#include "CorvaneApp/Services/MainThreadHop.hpp"
#include "Foundation/Log.hpp"
#include "Platform/Defaults/DefaultsStore.hpp"
#include "Policy/GateLog.hpp"
#include "Policy/RiskAssessor.hpp"
#include "Text/Localization.hpp"

namespace corvane {

namespace {

std::set<std::string> declinedIDs(const DefaultsStore& defaults) {
    std::set<std::string> ids;
    auto stored = defaults.value(AppModel::kDeclinedSuggestionsKey);
    if (stored && stored->is_array())
        for (const auto& item : *stored)
            if (item.is_string()) ids.insert(item.get<std::string>());
    return ids;
}

}  // namespace

std::optional<AppModel::LiveGate> AppModel::liveGate(const AgentSession& clicked) const {
    if (!clicked.pendingPermission) return std::nullopt;
    auto current = state_.sessions.find(clicked.id);
    if (current == state_.sessions.end() || !current->second.pendingPermission) return std::nullopt;
    if (current->second.pendingPermission->id != clicked.pendingPermission->id) return std::nullopt;
    return LiveGate{current->second, *current->second.pendingPermission};
}

void AppModel::answer(const AgentSession& clicked, const std::string& choice,
                      const std::map<std::string, std::string>& answers) {
    auto gate = liveGate(clicked);
    if (!gate) return;
    // The bridge server is asked only after the table shows the answer.
    std::string sessionID = gate->session.id;
    std::string requestID = gate->request.id;
    QMetaObject::invokeMethod(
        this,
        [this, sessionID, requestID, choice, answers] {
            bridge_->answer(sessionID, requestID, choice, answers, [](bool) {});
        },
        Qt::QueuedConnection);
    if (usageCounts_) usageCounts_->record(UsageEvent::questionAnswered(gate->session.agent));
    Date now = Date::now();
    changeSession(sessionID, [&](SessionState& state) {
        return state.resolveGate(sessionID, requestID, PermissionDecision::allowOnce, now, std::nullopt);
    });
    changed();
}

void AppModel::resolve(const AgentSession& clicked, PermissionDecision decision, std::optional<int64_t> atQuestion) {
    auto gate = liveGate(clicked);
    if (!gate) return;
    // "Always" for a request whose every rule would keep a credential is carried out as allow
    // once: no rule is written, and the agent is not told that one was.
    const std::optional<RuleCandidate> alwaysRule =
        decision == PermissionDecision::alwaysAllow ? RuleGeneralizer::recommended(gate->request) : std::nullopt;
    if (decision == PermissionDecision::alwaysAllow && !alwaysRule) decision = PermissionDecision::allowOnce;
    const AgentSession& session = gate->session;
    bool demo = demoIDs_.count(session.id) > 0;
    if (demo) demoGateExpiry_.stop();

    if (usageCounts_ && !demo) {
        const auto answer = decision == PermissionDecision::alwaysAllow ? UsageEvent::Answer::always
                            : decision == PermissionDecision::deny      ? UsageEvent::Answer::deny
                                                                        : UsageEvent::Answer::allow;
        usageCounts_->record(
            UsageEvent::approval(session.agent, answer, RiskAssessor::assess(gate->request).has_value()));
    }
    Date now = Date::now();
    if (decision == PermissionDecision::allowOnce || decision == PermissionDecision::alwaysAllow)
        emit momentHappened("approved", std::string(toString(decision)), now);
    else if (decision == PermissionDecision::deny)
        emit momentHappened("denied", std::nullopt, now);

    // "Always allow" hands the recommended rule to the bridge server, which writes it into the
    // policy file of the gate's own project (the root it planned the request with) before it
    // settles the session's other gates. A demo session has no gate and no project to write to.
    BridgeServer::ResolveOptions options;
    if (decision == PermissionDecision::alwaysAllow && !demo) options.alwaysAllowRule = alwaysRule->text;

    std::string sessionID = session.id;
    std::string requestID = gate->request.id;
    PermissionRequest request = gate->request;
    std::optional<std::string> sessionRoot = session.cwd;
    std::string agent(toString(session.agent));
    auto post = MainThreadHop::poster(hop_);
    QMetaObject::invokeMethod(
        this,
        [this, post, sessionID, requestID, decision, options, request, sessionRoot, agent, demo] {
            bridge_->resolve(
                sessionID, requestID, decision, options,
                [post, this, request, sessionRoot, agent, decision, demo](BridgeServer::ResolveResult result) {
                    post([this, result, request, sessionRoot, agent, decision, demo] {
                        // Nothing is logged for a gate the bridge server no longer held.
                        if (!result.held && !demo) return;
                        GateOutcome outcome = gateOutcome(decision);
                        // An always-allow whose rule could not be written was carried out as allow once.
                        if (decision == PermissionDecision::alwaysAllow && result.held &&
                            result.applied == PermissionDecision::allowOnce)
                            outcome = GateOutcome::allowedOnce;
                        auto root = result.held ? result.projectRoot : sessionRoot;
                        appendGateRecord(GateRecord::from(request, outcome, agent, root, Date::now()));
                    });
                });
        },
        Qt::QueuedConnection);

    changeSession(sessionID, [&](SessionState& state) {
        return state.resolveGate(sessionID, requestID, decision, now, atQuestion);
    });
    changed();
}

void AppModel::dismissReceipt(const AgentSession& clicked) {
    if (!clicked.questionReceipt) return;
    std::string sessionID = clicked.id;  // `clicked` may be the record about to change
    Date now = Date::now();
    changeSession(sessionID, [&](SessionState& state) { return state.dismissReceipt(sessionID, now); });
    changed();
}

std::optional<PolicySuggestion> AppModel::ruleSuggestion() const {
    // Nothing decided, nothing to suggest: the person's policy is not even read.
    if (gateLog_.records.empty()) return std::nullopt;
    Policy policy = policyStore_.load(std::nullopt).policy;
    std::set<std::string> declined = declinedIDs(defaults_);
    std::optional<PolicySuggestion> best;
    for (PolicySuggestion& suggestion :
         PolicySuggestions::from(gateLog_, policy, PolicySuggestions::defaultMinimumCount)) {
        if (declined.count(suggestion.id())) continue;
        if (!best || suggestion.count > best->count) best = std::move(suggestion);
    }
    return best;
}

void AppModel::declineSuggestion(const PolicySuggestion& suggestion) {
    std::set<std::string> declined = declinedIDs(defaults_);
    declined.insert(suggestion.id());
    defaults_.set(kDeclinedSuggestionsKey, nlohmann::json(std::vector<std::string>(declined.begin(), declined.end())));
}

std::optional<std::string> AppModel::acceptSuggestion(const PolicySuggestion& suggestion,
                                                      const RuleCandidate& candidate, bool forProject) {
    if (forProject && !suggestion.projectRoot) return std::nullopt;
    try {
        policyStore_.add(candidate.text, suggestion.kind, forProject ? suggestion.projectRoot : std::nullopt);
    } catch (const std::exception& error) {
        // Declining now would tell the person a rule exists that was never written.
        Log::policy().error(std::string("could not add the suggested rule — ") + error.what());
        return l10n::tr("Corvane couldn't save that rule. Check that the policy file can be written, then try again.");
    }
    declineSuggestion(suggestion);
    return std::nullopt;
}

}  // namespace corvane
