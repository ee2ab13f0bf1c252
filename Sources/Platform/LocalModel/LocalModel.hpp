#pragma once

#include <QObject>
#include <functional>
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
        bool operator==(const Options&) const = default;
    };
    struct Failure {
        enum class Kind { timedOut, unreachable, refused };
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

signals:
    void availabilityChanged();
};

}  // namespace corvane
