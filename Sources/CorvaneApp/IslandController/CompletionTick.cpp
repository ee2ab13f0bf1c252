// The short tick on the compact island when an agent session finishes a turn.
#include "CorvaneApp/Agents/AppModel.hpp"
#include "CorvaneApp/IslandController/IslandController.hpp"
#include "CorvaneApp/IslandModel/Moments.hpp"
#include "Foundation/Log.hpp"

namespace corvane {

namespace {

constexpr double tickSeconds = 3;

}  // namespace

void IslandController::pulseTickOnCompletions() {
    if (!env_.model) return;
    // Display order, so that of several sessions finishing at once the same one always ticks.
    const std::vector<AgentSession> ordered = env_.model->state().ordered();
    std::map<std::string, AgentSession> current;
    for (const AgentSession& session : ordered) current.emplace(session.id, session);
    const AgentSession* finished = nullptr;
    for (const AgentSession& session : ordered) {
        const auto known = knownSessions_.find(session.id);
        if (session.finishedTurn(known == knownSessions_.end() ? nullptr : &known->second)) {
            finished = &session;
            break;
        }
    }
    if (!finished) {
        knownSessions_ = std::move(current);
        return;
    }
    const std::string label = finished->id.substr(0, 8) + " " + std::string(toString(finished->status));
    const Date now = services_.clock->now();
    if (!finished->finishIsNews(now))
        Log::category("moment").notice("agentFinished quiet · " + label + " answered moments ago");
    else if (services_.moments)
        services_.moments->announce(Moment::agentFinished, label, now);
    uiState_->tab().setCompletionTick(true);
    QPointer<IslandController> self(this);
    tickTask_ = services_.clock->after(tickSeconds, [self] {
        if (!self) return;
        self->uiState_->tab().setCompletionTick(false);
        // The compact island's slots read the tick: recompute them without it.
        self->apply();
    });
    knownSessions_ = std::move(current);
}

}  // namespace corvane
