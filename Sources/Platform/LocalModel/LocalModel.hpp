#pragma once

#include <QObject>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <variant>

#include "OnDeviceModel/LocalModelAnswer.hpp"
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
        // Seconds the server may send nothing at all back before the request is given up as
        // silent; none leaves only the time limit.
        std::optional<double> silenceLimit;
        // Seconds a streamed answer may go without a new byte before it is given up as hung: tokens
        // that keep coming show a slow server at work. A server that does not stream sends its whole
        // answer at once, so this never cuts it.
        std::optional<double> stallLimit;
        // A fixed seed makes a sampled answer repeatable.
        std::optional<int> seed;
        // Guided generation: the answer is JSON that fills this record's schema.
        std::optional<std::string> schemaName;
        std::optional<nlohmann::ordered_json> schema;
        bool operator==(const Options&) const = default;
    };
    using Failure = LocalModelFailure;
    using Answer = LocalModelAnswer;
    using Done = std::function<void(Answer)>;

    using QObject::QObject;

    // The last availability found, at once: never waits on the network.
    virtual ModelAvailability availability() const = 0;
    // One plain answer to `prompt` under `instructions`; `done` runs once, on the main thread.
    virtual void respond(const std::string& instructions, const std::string& prompt, const Options& options,
                         Done done) = 0;
    // Calls off every request still open; each one's `done` runs with a `stopped` failure.
    virtual void stopAll() {}
    // Asks the server at once whether it is there; the answer comes as availabilityChanged.
    virtual void refresh() {}

signals:
    void availabilityChanged();
};

}  // namespace corvane
