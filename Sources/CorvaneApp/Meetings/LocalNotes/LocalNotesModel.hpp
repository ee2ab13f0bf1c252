#pragma once

#include <atomic>
#include <memory>

#include "CorvaneApp/Meetings/LocalNotes/NotesModel.hpp"
#include "Foundation/Clock.hpp"
#include "Platform/LocalModel/LocalModel.hpp"

namespace corvane {

// The notes writer's model over the local model layer: the writer's thread waits while the layer,
// on its own thread, asks the server. Greedy options go out as temperature 0 and the likeliest
// token; a guided call carries its schema. A set stop flag calls the open request off at once.
class LocalNotesModel final : public NotesModel {
public:
    // Seconds a call may take before it counts as a failed generation.
    static constexpr double callLimit = 300;
    // A server with nothing listening (gone, or starting again) is asked again after 1, 2, 4, 8
    // and 16 s before its failure counts: at once, every part's halves would fail within a second
    // and leave the whole call unwritten.
    static constexpr double firstWait = 1;
    static constexpr int waits = 5;
    // A server that listed its model yet sends nothing back for the first request of a run is
    // taken as hung after this many seconds, not after the whole call limit; once it answered,
    // later requests have the call limit alone.
    static constexpr double firstSilenceLimit = 120;
    // A server that streams its answer and then sends nothing more for this many seconds is taken
    // as hung, on every request: while its pieces keep coming it is slow, not stuck. A server that
    // answers whole has only the limits above.
    static constexpr double stallLimit = 120;

    LocalNotesModel(LocalModel& model, const std::atomic<bool>& stop, std::shared_ptr<Clock> clock = Clock::steady())
        : model_(model), stop_(stop), clock_(std::move(clock)) {}

    NotesModelReply respond(const NotesModelRequest& request) override;
    // Whether the server listed its model when the run began: only then is its first silence cut short.
    void setServerListed(bool listed) { listed_ = listed; }

    static LocalModel::Options options(const NotesModelRequest& request);
    static ModelError error(const LocalModel::Failure& failure);

private:
    LocalModel::Answer ask(const NotesModelRequest& request);
    // False when the run was stopped during the wait.
    bool pause(double seconds);

    LocalModel& model_;
    const std::atomic<bool>& stop_;
    std::shared_ptr<Clock> clock_;
    bool listed_ = false;
    bool heard_ = false;
};

}  // namespace corvane
