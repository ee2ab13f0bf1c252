// The short tick on the compact island when an agent session finishes a turn.
#include <algorithm>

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
    const SessionOrder& order = env_.model->order();
    // Only the sessions changed since the last recompute can have finished a turn; the first
    // recompute learns every session's turns.
    std::vector<std::string> changed;
    changed.swap(changedSessions_);
    if (!knowsSessions_) {
        knowsSessions_ = true;
        for (const AgentSession& session : order.sessions()) knownTurns_[session.id] = session.turns;
        return;
    }
    std::sort(changed.begin(), changed.end());
    changed.erase(std::unique(changed.begin(), changed.end()), changed.end());
    // Display order, so that of several sessions finishing at once the same one always ticks.
    const AgentSession* finished = nullptr;
    std::optional<size_t> finishedPlace;
    AgentSession previous;  // finishing a turn reads only the turns it had
    for (const std::string& id : changed) {
        const AgentSession* session = order.find(id);
        const auto known = knownTurns_.find(id);
        if (!session) {
            if (known != knownTurns_.end()) knownTurns_.erase(known);
            continue;
        }
        if (known != knownTurns_.end()) previous.turns = known->second;
        if (session->finishedTurn(known == knownTurns_.end() ? nullptr : &previous)) {
            const size_t place = order.place(*session);
            if (!finishedPlace || place < *finishedPlace) {
                finished = session;
                finishedPlace = place;
            }
        }
        knownTurns_[id] = session->turns;
    }
    if (!finished) return;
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
}

}  // namespace corvane
