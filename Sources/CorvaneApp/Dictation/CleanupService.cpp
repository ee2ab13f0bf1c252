/*
 * Sends a dictated text to the local model and hands back either the vetted answer or the original
 * words. A session holds the instructions for one answer: clean takes the prepared one or makes
 * it, and every answer retires it and prepares a successor while the model is ready. The rejection
 * sentence describes the latest clean, so it is read after that call's callback.
 */
#include "CorvaneApp/Dictation/CleanupService.hpp"

#include <QMetaObject>

#include "CorvaneApp/Dictation/DictationEvents.hpp"
#include "Dictation/DictationHoldNotice.hpp"
#include "Dictation/TranscriptCleanup.hpp"
#include "Platform/LocalModel/LocalModel.hpp"

namespace corvane {

CleanupService::CleanupService(LocalModel& model, bool drillHidesModel, Log log)
    : model_(model), drillHidesModel_(drillHidesModel), log_(std::move(log)) {}

CleanupService::~CleanupService() { *alive_ = false; }

ModelAvailability CleanupService::systemAvailability() const {
    if (drillHidesModel_) return ModelAvailability::needsOnDeviceModel();
    return model_.availability();
}

// A session with the same instructions is reused, others replace it under the next serial.
// Prewarming "A" gives serial 1, clean with "A" uses it, and retiring it makes serial 2.
const CleanupService::Session& CleanupService::sessionFor(const std::string& instructions) {
    if (!session_ || session_->instructions != instructions) session_ = Session{instructions, ++sessionsMade_};
    return *session_;
}

void CleanupService::prewarm(const std::string& instructions) {
    if (systemAvailability().isReady()) sessionFor(instructions);
}

void CleanupService::retire() {
    if (!session_) return;
    // Copied first, because the reset destroys the session that holds the string.
    const std::string instructions = session_->instructions;
    session_.reset();
    if (systemAvailability().isReady()) sessionFor(instructions);
}

void CleanupService::clean(std::string text, std::string instructions, Done done) {
    lastRejection_.reset();
    if (!systemAvailability().isReady() || !TranscriptCleanup::isWorthCleaning(text)) {
        // Posted rather than called, so that done never runs inside clean. The model is the
        // context object, so the text still arrives if this service has gone.
        QMetaObject::invokeMethod(
            &model_, [done, text = std::move(text)] { done(text); }, Qt::QueuedConnection);
        return;
    }
    const Session& session = sessionFor(instructions);
    const int budget = TranscriptCleanup::responseBudget(text);
    LocalModel::Options options;
    options.maxTokens = budget;
    // The limit grows with the budget: 100 tokens give 10.0 + 0.1 * 100 = 20 seconds.
    options.timeLimit = answerLimit(budget);
    const std::string prompt = TranscriptCleanup::prompt(text);
    std::weak_ptr<bool> alive = alive_;
    model_.respond(session.instructions, prompt, options,
                   [this, alive, text = std::move(text), done = std::move(done)](LocalModel::Answer answer) {
                       // This check comes before any use of a member: once the service is
                       // destroyed, only the captured text and callback remain usable.
                       if (alive.expired()) return done(text);
                       if (const auto* failure = std::get_if<LocalModel::Failure>(&answer)) {
                           if (log_) log_(eventLine(DictationEvent::cleanupFailed, failure->description));
                           lastRejection_ = DictationHoldNotice::tidyingFailedSentence();
                           retire();
                           return done(text);
                       }
                       auto accepted = TranscriptCleanup::vetted(text, std::get<std::string>(answer));
                       if (!accepted) lastRejection_ = DictationHoldNotice::tidyingFailedSentence();
                       // Retired before the callback, so a clean started from done finds a fresh
                       // session.
                       retire();
                       done(accepted ? std::move(*accepted) : text);
                   });
}

}  // namespace corvane
