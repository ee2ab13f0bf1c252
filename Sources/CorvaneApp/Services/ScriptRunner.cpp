#include "CorvaneApp/Services/ScriptRunner.hpp"

#include <thread>

#include "Foundation/Log.hpp"
#include "Foundation/SerialExecutor.hpp"

namespace corvane {

ScriptRunner::ScriptRunner(std::shared_ptr<ScriptEngine> engine, std::chrono::milliseconds timeout)
    : engine_(std::move(engine)),
      timeout_(timeout),
      queue_(std::make_unique<SerialExecutor>("applescript", Clock::steady())) {}

ScriptRunner::~ScriptRunner() { queue_.reset(); }

void ScriptRunner::perform(std::string source, std::function<void(Outcome)> done) {
    queue_->post([this, source = std::move(source), done = std::move(done)] {
        Outcome outcome = runOne(source);
        if (done) done(std::move(outcome));
    });
}

std::future<ScriptRunner::Outcome> ScriptRunner::perform(std::string source) {
    auto promise = std::make_shared<std::promise<Outcome>>();
    auto future = promise->get_future();
    perform(std::move(source), [promise](Outcome outcome) { promise->set_value(std::move(outcome)); });
    return future;
}

ScriptRunner::Outcome ScriptRunner::runOne(const std::string& source) {
    if (!engine_ || !engine_->isAvailable()) return Outcome::failed(0);

    // The script runs on a thread of its own so that the queue can give up on it after the
    // time-out; a script that never returns then only keeps its own thread.
    auto result = std::make_shared<std::promise<ScriptEngine::Result>>();
    auto pending = result->get_future();
    std::thread([engine = engine_, result, source] {
        ScriptEngine::Result answer;
        try {
            answer = engine->run(source);
        } catch (...) {
            answer = ScriptEngine::Result{};
        }
        result->set_value(std::move(answer));
    }).detach();

    if (pending.wait_for(timeout_) != std::future_status::ready) {
        Log::app().error("applescript timed out");
        return Outcome::failed(timedOutCode);
    }
    ScriptEngine::Result answer = pending.get();
    switch (answer.kind) {
        case ScriptEngine::Result::Kind::noScript:
            return Outcome::failed(0);
        case ScriptEngine::Result::Kind::ok:
            return Outcome::ok(std::move(answer.text));
        case ScriptEngine::Result::Kind::error:
            break;
    }
    // The engine's message may quote the script or the other application's data: kept private.
    Log::app().error("applescript error " + std::string(kPrivate));
    return Outcome::failed(answer.number.value_or(0));
}

}  // namespace corvane
