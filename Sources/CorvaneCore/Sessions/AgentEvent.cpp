/*
 * Classifies, names and hashes agent events. The answers depend on which alternative the kind's
 * variant holds: the predicates test for it, the name comes from its type, and the hash picks a
 * CaseHash overload by it. An event's own hash combines its kind with the fields around it.
 */
#include "Sessions/AgentEvent.hpp"

#include "Foundation/Hashing.hpp"

namespace corvane {

bool AgentEvent::Kind::namesAGate() const { return is<PermissionRequested>() || is<PermissionResolved>(); }

bool AgentEvent::Kind::endsTheSession() const { return is<SessionEnded>(); }

std::string_view AgentEvent::Kind::name() const {
    // decltype(c) is a const reference, which has no members to name, so decay_t reduces it to the
    // plain case type first.
    return std::visit([](const auto& c) { return std::decay_t<decltype(c)>::name; }, value);
}

namespace {

using detail::hashAll;

// There is one overload per alternative and no catch-all, so a case added to the variant without
// an overload here fails to compile in std::visit.
struct CaseHash {
    size_t operator()(const AgentEvent::SessionStarted& c) const { return hashAll(c.project, c.cwd, c.terminal); }
    size_t operator()(const AgentEvent::PromptSubmitted& c) const { return hashAll(c.prompt); }
    size_t operator()(const AgentEvent::TitleChanged& c) const { return hashAll(c.title); }
    size_t operator()(const AgentEvent::Metadata& c) const { return hashAll(c.transcriptPath); }
    size_t operator()(const AgentEvent::Activity& c) const { return hashAll(c.summary); }
    size_t operator()(const AgentEvent::StatusChanged& c) const { return hashAll(c.status); }
    size_t operator()(const AgentEvent::TurnEnded& c) const { return hashAll(c.assistantMessage); }
    size_t operator()(const AgentEvent::PermissionRequested& c) const { return hashAll(c.request); }
    size_t operator()(const AgentEvent::PermissionResolved& c) const { return hashAll(c.requestID, c.decision); }
    size_t operator()(const AgentEvent::QuestionAsked& c) const { return hashAll(c.prompt, c.untilNextEvent); }
    size_t operator()(const AgentEvent::QuestionAnswered& c) const { return hashAll(c.answer); }
    size_t operator()(const AgentEvent::JumpTargetUpdated& c) const { return hashAll(c.target); }
    size_t operator()(const AgentEvent::SessionEnded&) const { return 0; }
    size_t operator()(const AgentEvent::BackgroundTaskStarted& c) const { return hashAll(c.task); }
    size_t operator()(const AgentEvent::BackgroundTaskStopped& c) const { return hashAll(c.taskID); }
    size_t operator()(const AgentEvent::QuestionReceiptDismissed&) const { return 0; }
};

}  // namespace

}  // namespace corvane

size_t std::hash<corvane::AgentEvent::Kind>::operator()(const corvane::AgentEvent::Kind& kind) const noexcept {
    // The index tells apart cases with equal details: PromptSubmitted and TitleChanged both hash
    // just their string, but go in with index 1 and 2. It also separates the two cases without
    // fields, which both give 0.
    return corvane::detail::hashAll(kind.value.index(), std::visit(corvane::CaseHash{}, kind.value));
}

size_t std::hash<corvane::AgentEvent>::operator()(const corvane::AgentEvent& event) const noexcept {
    return corvane::detail::hashAll(event.sessionID, event.agent, event.sequence, event.timestamp, event.kind,
                                    event.questionStep);
}
