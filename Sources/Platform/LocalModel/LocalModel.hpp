#pragma once

#include <QObject>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <variant>

#include "OnDeviceModel/ModelAvailability.hpp"

namespace corvane {

// The local language model: a model server the person runs on this computer (llama.cpp's server,
// Ollama), reached at the address they set. Used on the main thread; answers arrive there too.
class LocalModel : public QObject {
    Q_OBJECT

public:
    struct Options {
        // Greedy decoding: temperature 0, only the likeliest token.
        double temperature = 0;
        int topK = 1;
        int maxTokens = 64;
        // Seconds before an unanswered request is given up; none waits as long as the server.
        std::optional<double> timeLimit;
        // A fixed seed makes a sampled answer repeatable.
        std::optional<int> seed;
        // Guided generation: the answer is JSON that fills this record's schema.
        std::optional<std::string> schemaName;
        std::optional<nlohmann::ordered_json> schema;
        bool operator==(const Options&) const = default;
    };
    struct Failure {
        enum class Kind {
            timedOut,
            unreachable,
            refused,
            // What the server's answer says went wrong.
            contextExceeded,
            rateLimited,
            loading,
            declined,
            contentFilter,
            // The request was called off here.
            stopped,
            // Nothing listens at the server's address: it is gone, or starting again.
            notListening,
        };
        Kind kind = Kind::refused;
        // Plain words for the diagnostics log.
        std::string description;
        bool operator==(const Failure&) const = default;
    };
    using Answer = std::variant<std::string, Failure>;
    using Done = std::function<void(Answer)>;

    using QObject::QObject;

    // The last availability found, at once: never waits on the network.
    virtual ModelAvailability availability() const = 0;
    // One plain answer to `prompt` under `instructions`; `done` runs once, on the main thread.
    virtual void respond(const std::string& instructions, const std::string& prompt, const Options& options,
                         Done done) = 0;
    // Calls off every request still open; each one's `done` runs with a `stopped` failure.
    virtual void stopAll() {}

signals:
    void availabilityChanged();
};

}  // namespace corvane
