#pragma once

#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "Platform/Scripting/ScriptEngine.hpp"

namespace corvane {

class SerialExecutor;

// The one place where the application runs scripts that drive other applications. Scripts run one
// at a time in the order they were handed in; each call has a time-out, so a stuck script cannot
// hold back every later one. On Linux there is no script engine and every script ends as
// failed(code 0), which callers treat as "did not open".
class ScriptRunner final {
public:
    struct Outcome {
        struct Ok {
            std::optional<std::string> text;  // absent when the result has no text form
            bool operator==(const Ok&) const = default;
        };
        struct Failed {
            long long code = 0;  // the engine's error number; 0 when it gave none
            bool operator==(const Failed&) const = default;
        };
        std::variant<Ok, Failed> value;

        static Outcome ok(std::optional<std::string> text = std::nullopt) { return {Ok{std::move(text)}}; }
        static Outcome failed(long long code) { return {Failed{code}}; }
        bool isOk() const { return std::holds_alternative<Ok>(value); }
        bool operator==(const Outcome&) const = default;
    };

    // The code a call ends with when its script did not finish in time (the engine's own number
    // for an event that timed out).
    static constexpr long long timedOutCode = -1712;
    static constexpr std::chrono::milliseconds defaultTimeout{10000};

    explicit ScriptRunner(std::shared_ptr<ScriptEngine> engine, std::chrono::milliseconds timeout = defaultTimeout);
    ~ScriptRunner();
    ScriptRunner(const ScriptRunner&) = delete;
    ScriptRunner& operator=(const ScriptRunner&) = delete;

    // Queues the script; `done` is called exactly once, on the client's own thread, with the
    // outcome. Never throws.
    void perform(std::string source, std::function<void(Outcome)> done);
    std::future<Outcome> perform(std::string source);

private:
    Outcome runOne(const std::string& source);

    std::shared_ptr<ScriptEngine> engine_;
    std::chrono::milliseconds timeout_;
    std::unique_ptr<SerialExecutor> queue_;
};

}  // namespace corvane
