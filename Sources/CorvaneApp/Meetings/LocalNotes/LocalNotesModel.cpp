#include "CorvaneApp/Meetings/LocalNotes/LocalNotesModel.hpp"

#include <QMetaObject>
#include <chrono>
#include <future>
#include <memory>

namespace corvane {

LocalModel::Options LocalNotesModel::options(const NotesModelRequest& request) {
    LocalModel::Options made;
    made.temperature = request.options.temperature.value_or(0);
    made.topK = request.options.topK;
    made.seed = request.options.seed;
    made.maxTokens = request.options.maxTokens;
    made.timeLimit = callLimit;
    made.schemaName = request.schemaName;
    made.schema = request.schema;
    return made;
}

ModelError LocalNotesModel::error(const LocalModel::Failure& failure) {
    using Kind = LocalModel::Failure::Kind;
    using Case = ModelError::Case;
    switch (failure.kind) {
        case Kind::contextExceeded:
            return {Case::exceededContextWindowSize, failure.description};
        case Kind::rateLimited:
            return {Case::rateLimited, failure.description};
        case Kind::loading:
            return {Case::assetsUnavailable, failure.description};
        case Kind::declined:
            return {Case::refusal, failure.description};
        case Kind::contentFilter:
            return {Case::guardrailViolation, failure.description};
        case Kind::stopped:
            return {Case::notGeneration, failure.description};
        case Kind::timedOut:
        case Kind::unreachable:
        case Kind::refused:
            return {Case::otherGeneration, failure.description};
    }
    return {Case::otherGeneration, failure.description};
}

NotesModelReply LocalNotesModel::respond(const NotesModelRequest& request) {
    if (stop_.load()) return ModelError{ModelError::Case::notGeneration, "the run was stopped"};
    auto promise = std::make_shared<std::promise<LocalModel::Answer>>();
    auto answer = promise->get_future();
    auto* model = &model_;
    QMetaObject::invokeMethod(
        model,
        [model, promise, request] {
            model->respond(request.instructions, request.prompt, options(request),
                           [promise](LocalModel::Answer given) { promise->set_value(std::move(given)); });
        },
        Qt::QueuedConnection);
    while (answer.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready) {
        if (!stop_.load()) continue;
        // The server's own thread calls it off; its `done` then answers with a stopped failure.
        QMetaObject::invokeMethod(
            model, [model] { model->stopAll(); }, Qt::QueuedConnection);
        answer.wait_for(std::chrono::seconds(5));
        return ModelError{ModelError::Case::notGeneration, "the run was stopped"};
    }
    auto given = answer.get();
    if (const auto* failure = std::get_if<LocalModel::Failure>(&given)) return error(*failure);
    return std::get<std::string>(given);
}

}  // namespace corvane
