#pragma once

#include <atomic>

#include "CorvaneApp/Meetings/LocalNotes/NotesModel.hpp"
#include "Platform/LocalModel/LocalModel.hpp"

namespace corvane {

// The notes writer's model over the local model layer: the writer's thread waits while the layer,
// on its own thread, asks the server. Greedy options go out as temperature 0 and the likeliest
// token; a guided call carries its schema. A set stop flag calls the open request off at once.
class LocalNotesModel final : public NotesModel {
public:
    // Seconds a call may take before it counts as a failed generation.
    static constexpr double callLimit = 300;

    LocalNotesModel(LocalModel& model, const std::atomic<bool>& stop) : model_(model), stop_(stop) {}

    NotesModelReply respond(const NotesModelRequest& request) override;

    static LocalModel::Options options(const NotesModelRequest& request);
    static ModelError error(const LocalModel::Failure& failure);

private:
    LocalModel& model_;
    const std::atomic<bool>& stop_;
};

}  // namespace corvane
