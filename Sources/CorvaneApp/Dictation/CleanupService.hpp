#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "OnDeviceModel/ModelAvailability.hpp"

namespace corvane {

class LocalModel;

// Tidies a dictated text with the local model before it is typed, and keeps the answer only when
// it passes the tidy-up's checks; otherwise the words are typed as said and `lastRejection` holds
// the sentence for the notice. Used on the main thread; the dictation controller owns one.
class CleanupService {
public:
    // The instructions kept for the next answer; each session answers once.
    struct Session {
        std::string instructions;
        int serial = 0;
        bool operator==(const Session&) const = default;
    };
    using Log = std::function<void(const std::string&)>;
    using Done = std::function<void(std::string)>;

    // `model` outlives the service. `drillHidesModel`: the outage drill makes the model look
    // switched off.
    CleanupService(LocalModel& model, bool drillHidesModel, Log log);
    ~CleanupService();

    // How long an answer may take before the tidy-up counts as failed: a server that hangs would
    // otherwise hold up every later delivery, which run one after another.
    static double answerLimit(int budget) { return 10.0 + 0.1 * budget; }

    // `done` gets the text to type, always, on the main thread; never before this returns.
    void clean(std::string text, std::string instructions, Done done);
    const std::optional<std::string>& lastRejection() const { return lastRejection_; }
    // Makes the session for the instructions ready ahead of use. Nothing is sent: the person's
    // server keeps its model loaded.
    void prewarm(const std::string& instructions);
    // The layer's last answer, or switched off under the drill; never waits on the network.
    ModelAvailability systemAvailability() const;
    const std::optional<Session>& session() const { return session_; }

private:
    const Session& sessionFor(const std::string& instructions);
    void retire();

    LocalModel& model_;
    const bool drillHidesModel_;
    Log log_;
    std::optional<Session> session_;
    std::optional<std::string> lastRejection_;
    int sessionsMade_ = 0;
    // Tells an answer arriving after the service went that there is no one to tell.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace corvane
