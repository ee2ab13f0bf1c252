/*
 * Answers one blocking request of the notes writer by posting it to the model's thread and waiting
 * for the result on the calling thread. respond loops over ask, which polls a future; a server
 * with nothing listening is asked again after a growing pause, and other failures go back at once,
 * translated into a ModelError. The stop flag is looked at before each ask, while an answer is
 * awaited and during a pause. heard_ is kept from one request to the next, and the short silence
 * limit applies only until it is set.
 */
#include "CorvaneApp/Meetings/LocalNotes/LocalNotesModel.hpp"

#include <QMetaObject>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>

namespace corvane {

LocalModel::Options LocalNotesModel::options(const NotesModelRequest& request) {
    LocalModel::Options made;
    made.temperature = request.options.temperature.value_or(0);
    made.topK = request.options.topK;
    made.seed = request.options.seed;
    made.maxTokens = request.options.maxTokens;
    made.timeLimit = callLimit;
    made.stallLimit = stallLimit;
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
        case Kind::notListening:
            return {Case::assetsUnavailable, failure.description};
        case Kind::declined:
            return {Case::refusal, failure.description};
        case Kind::contentFilter:
            return {Case::guardrailViolation, failure.description};
        case Kind::stopped:
            return {Case::notGeneration, failure.description};
        case Kind::silent:
            // The third field is notAnswering and the fourth tooLarge. A silent server is marked
            // as not answering at all, while a timed out or unreachable one below is an ordinary
            // failed generation with both flags false.
            return {Case::otherGeneration, failure.description, true};
        case Kind::tooLarge:
            return {Case::otherGeneration, failure.description, false, true};
        case Kind::timedOut:
        case Kind::unreachable:
        case Kind::refused:
            return {Case::otherGeneration, failure.description};
    }
    return {Case::otherGeneration, failure.description};
}

NotesModelReply LocalNotesModel::respond(const NotesModelRequest& request) {
    const ModelError stopped{ModelError::Case::notGeneration, "the run was stopped"};
    double wait = firstWait;
    // waited counts the pauses taken so far: the first five asks are followed by 1, 2, 4, 8 and 16
    // s, 31 s in all, and a sixth failure finds waited equal to waits and gives up.
    for (int waited = 0;; ++waited) {
        if (stop_.load()) return stopped;
        auto given = ask(request);
        const auto* failure = std::get_if<LocalModel::Failure>(&given);
        if (!failure) {
            heard_ = true;
            return std::get<std::string>(given);
        }
        // Any answer of the server's own, an error status included, shows it is not hung.
        using Kind = LocalModel::Failure::Kind;
        if (failure->kind != Kind::notListening && failure->kind != Kind::silent && failure->kind != Kind::timedOut &&
            failure->kind != Kind::unreachable && failure->kind != Kind::stopped)
            heard_ = true;
        if (failure->kind == Kind::notListening && waited == waits) {
            // error() leaves notAnswering false for this kind, since one such failure may just be
            // a restart; the flag is set here, once the waits are used up.
            auto gone = error(*failure);
            gone.notAnswering = true;
            return gone;
        }
        if (failure->kind != Kind::notListening) return error(*failure);
        if (!pause(wait)) return stopped;
        wait *= 2;
    }
}

bool LocalNotesModel::pause(double seconds) {
    std::mutex mutex;
    // Nothing notifies this condition variable, so a wait ends by time or by a spurious wake-up,
    // and the loop checks the clock again after either.
    std::condition_variable never;
    std::unique_lock lock(mutex);
    const auto deadline = clock_->now() + Clock::duration(seconds);
    // In slices, so that a stop is seen within one.
    while (clock_->now() < deadline) {
        if (stop_.load()) return false;
        clock_->waitUntil(never, lock, std::min(deadline, clock_->now() + Clock::duration(0.05)));
    }
    // Read once more, for a stop that came during the last slice.
    return !stop_.load();
}

LocalModel::Answer LocalNotesModel::ask(const NotesModelRequest& request) {
    auto options = LocalNotesModel::options(request);
    if (listed_ && !heard_) options.silenceLimit = firstSilenceLimit;
    // Shared because a promise cannot be copied into the callbacks, and because an answer that
    // comes after ask has returned must still find it alive.
    auto promise = std::make_shared<std::promise<LocalModel::Answer>>();
    auto answer = promise->get_future();
    // The queued calls take this pointer and copies of the request and options, not this object,
    // as they may run after ask has returned.
    auto* model = &model_;
    QMetaObject::invokeMethod(
        model,
        [model, promise, request, options] {
            model->respond(request.instructions, request.prompt, options,
                           [promise](LocalModel::Answer given) { promise->set_value(std::move(given)); });
        },
        Qt::QueuedConnection);
    while (answer.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready) {
        if (!stop_.load()) continue;
        // The server's own thread calls it off; its `done` then answers with a stopped failure.
        QMetaObject::invokeMethod(
            model, [model] { model->stopAll(); }, Qt::QueuedConnection);
        // Gives the call up to 5 s to end. The result is not looked at: even a full answer
        // arriving in that time is dropped and the request counts as stopped.
        answer.wait_for(std::chrono::seconds(5));
        return LocalModel::Failure{LocalModel::Failure::Kind::stopped, "the run was stopped"};
    }
    return answer.get();
}

}  // namespace corvane
