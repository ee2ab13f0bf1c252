/*
 * Runs each script through the test's answer function and keeps count around it. One mutex guards
 * the lists and counters, so scripts may run on several threads while the test reads copies from
 * another.
 */
#include "Support/Fakes/FakeScriptEngine.hpp"

#include <algorithm>

namespace corvane::test {

ScriptEngine::Result FakeScriptEngine::run(const std::string& source) {
    {
        // This scope ends before the answer is asked for. Holding the lock longer would let one
        // script run at a time and block the readers while an answer waits.
        std::lock_guard lock(mutex_);
        started_.push_back(source);
        ++running_;
        // Two overlapping runs raise this to 2, and it stays 2 after both end.
        mostAtOnce_ = std::max(mostAtOnce_, running_);
    }
    Result result = answer_(source);
    std::lock_guard lock(mutex_);
    --running_;
    // Scripts are listed in the order their answers return, which can differ from the order they
    // started.
    finished_.push_back(source);
    return result;
}

std::vector<std::string> FakeScriptEngine::started() const {
    std::lock_guard lock(mutex_);
    return started_;
}

std::vector<std::string> FakeScriptEngine::finished() const {
    std::lock_guard lock(mutex_);
    return finished_;
}

int FakeScriptEngine::running() const {
    std::lock_guard lock(mutex_);
    return running_;
}

int FakeScriptEngine::mostAtOnce() const {
    std::lock_guard lock(mutex_);
    return mostAtOnce_;
}

ScriptEngine::Result FakeScriptEngine::ok(std::optional<std::string> text) {
    Result result;
    result.kind = Result::Kind::ok;
    result.text = std::move(text);
    return result;
}

ScriptEngine::Result FakeScriptEngine::error(std::optional<long long> number, std::optional<std::string> briefMessage,
                                             std::optional<std::string> details) {
    Result result;
    result.kind = Result::Kind::error;
    result.number = number;
    result.briefMessage = std::move(briefMessage);
    result.details = std::move(details);
    return result;
}

}  // namespace corvane::test
