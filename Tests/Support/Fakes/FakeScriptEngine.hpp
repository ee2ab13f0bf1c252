#pragma once

#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Scripting/ScriptEngine.hpp"

namespace corvane::test {

// A script engine that answers each script with what the test's `answer` gives for its text, and
// records which scripts started and finished, in order, and how many ran at once. `answer` runs
// on the caller's thread outside the engine's lock, so it may block to hold a script up.
class FakeScriptEngine final : public ScriptEngine {
public:
    using Answer = std::function<Result(const std::string& source)>;

    explicit FakeScriptEngine(Answer answer) : answer_(std::move(answer)) {}

    bool isAvailable() const override { return true; }
    Result run(const std::string& source) override;

    std::vector<std::string> started() const;
    std::vector<std::string> finished() const;
    int running() const;
    int mostAtOnce() const;

    // Answers the engine gives.
    static Result ok(std::optional<std::string> text = std::nullopt);
    static Result error(std::optional<long long> number, std::optional<std::string> briefMessage = std::nullopt,
                        std::optional<std::string> details = std::nullopt);

private:
    Answer answer_;
    mutable std::mutex mutex_;
    std::vector<std::string> started_;
    std::vector<std::string> finished_;
    int running_ = 0;
    int mostAtOnce_ = 0;
};

}  // namespace corvane::test
