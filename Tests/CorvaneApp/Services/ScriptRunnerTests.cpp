/*
 * Checks ScriptRunner, which hands script texts to an engine one at a time and returns each
 * outcome through a future or a callback. The fake engine picks its answer by the script's text,
 * and a Latch can hold one script back until the runner's time limit passes. The tests cover how
 * engine results turn into outcomes, what is logged, the order of the queue and what happens to a
 * script queued behind a stuck one.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "CorvaneApp/Services/ScriptRunner.hpp"
#include "Support/Fakes/FakeScriptEngine.hpp"
#include "Support/TestEnvironment.hpp"
#include "Support/Wait.hpp"

using namespace corvane;
using corvane::test::FakeScriptEngine;
using corvane::test::LogCapture;
using Outcome = ScriptRunner::Outcome;

namespace {

// Holds the scripts that wait for it until the test lets them go.
class Latch {
public:
    // The predicate covers spurious wakeups and an open() that came first. Nothing sets the flag
    // back, so once the latch is open later waits return at once.
    void wait() {
        std::unique_lock lock(mutex_);
        opened_.wait(lock, [&] { return open_; });
    }
    void open() {
        std::lock_guard lock(mutex_);
        // Set under the mutex, so that a waiter cannot read the old value and then miss the
        // notification.
        open_ = true;
        opened_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable opened_;
    bool open_ = false;
};

// An engine that answers each script by its text; "block" waits until the latch opens.
std::shared_ptr<FakeScriptEngine> scriptedEngine(std::shared_ptr<Latch> latch = std::make_shared<Latch>()) {
    // The lambda shares ownership of the latch, because an abandoned script can still be waiting
    // on it after the runner is gone.
    return std::make_shared<FakeScriptEngine>([latch](const std::string& source) {
        // Once released, a blocked script goes on to the plain ok answer below.
        if (source == "block") latch->wait();
        if (source == "text") return FakeScriptEngine::ok("hello");
        // A slow script is one that takes time: the queue's order is tested against it.
        if (source.starts_with("slow")) std::this_thread::sleep_for(std::chrono::milliseconds(30));
        if (source == "plain" || source == "block" || source.starts_with("slow")) return FakeScriptEngine::ok();
        if (source == "refused") return FakeScriptEngine::error(-1743, "Not authorized to send Apple events");
        if (source == "error without number") return FakeScriptEngine::error(std::nullopt, std::nullopt, "{something}");
        return ScriptEngine::Result{};  // no script object
    });
}

}  // namespace

TEST(ScriptOutcome, Equality) {
    EXPECT_EQ(Outcome::failed(0), Outcome::failed(0));
    EXPECT_NE(Outcome::failed(0), Outcome::failed(-1743));
    // A script that returns no text is not the same as one that returns an empty text.
    EXPECT_NE(Outcome::ok(std::nullopt), Outcome::ok(std::string()));
    EXPECT_EQ(Outcome::ok(std::nullopt), Outcome::ok());
    EXPECT_NE(Outcome::ok(), Outcome::failed(0));
}

TEST(ScriptRunner, WithoutAnEngineEveryScriptFailsWithCodeZeroAndNoLog) {
    LogCapture log;
    ScriptRunner client(ScriptEngine::makeDefault());
    EXPECT_EQ(client.perform("tell application \"Terminal\" to activate").get(), Outcome::failed(0));
    EXPECT_EQ(client.perform("").get(), Outcome::failed(0));
    EXPECT_TRUE(log.lines().empty());
}

TEST(ScriptRunner, OutcomesOfTheEngine) {
    auto engine = scriptedEngine();
    ScriptRunner client(engine);
    LogCapture log;
    EXPECT_EQ(client.perform("text").get(), Outcome::ok("hello"));
    EXPECT_EQ(client.perform("plain").get(), Outcome::ok());
    EXPECT_TRUE(log.lines().empty());
    EXPECT_EQ(client.perform("nonsense").get(), Outcome::failed(0));
    EXPECT_TRUE(log.lines().empty());  // no script object: nothing logged
    EXPECT_EQ(client.perform("refused").get(), Outcome::failed(-1743));
    // An error without a number gets code 0, the same outcome as "nonsense" above, but this one is
    // logged. Together with "refused" that makes the two lines checked below.
    EXPECT_EQ(client.perform("error without number").get(), Outcome::failed(0));
    auto lines = log.lines();
    ASSERT_EQ(lines.size(), 2u);
    for (const auto& line : lines) {
        EXPECT_EQ(line.category, "app");
        EXPECT_EQ(line.level, LogLevel::error);
        EXPECT_EQ(line.message, "applescript error <private>");  // the engine's message stays out
    }
}

TEST(ScriptRunner, ScriptsRunOneAfterAnotherInOrder) {
    auto engine = scriptedEngine();
    ScriptRunner client(engine);
    std::vector<std::future<Outcome>> pending;
    // All five are queued before any result is read, which gives the runner the chance to overlap
    // or reorder them. The 30 ms each one takes would make an overlap show.
    for (int i = 0; i < 5; ++i) pending.push_back(client.perform("slow " + std::to_string(i)));
    for (auto& p : pending) EXPECT_EQ(p.get(), Outcome::ok());
    EXPECT_EQ(engine->mostAtOnce(), 1);
    EXPECT_EQ(engine->started(), (std::vector<std::string>{"slow 0", "slow 1", "slow 2", "slow 3", "slow 4"}));
    EXPECT_EQ(engine->finished(), engine->started());
}

TEST(ScriptRunner, AStuckScriptTimesOutAndTheNextOneRuns) {
    auto latch = std::make_shared<Latch>();
    auto engine = scriptedEngine(latch);
    LogCapture log;
    {
        // "text" is queued behind a script that does not end by itself, so it can only finish if
        // the runner gives up on the first one after 100 ms and moves on.
        ScriptRunner client(engine, std::chrono::milliseconds(100));
        auto stuck = client.perform("block");
        auto next = client.perform("text");
        EXPECT_EQ(stuck.get(), Outcome::failed(ScriptRunner::timedOutCode));
        EXPECT_EQ(next.wait_for(std::chrono::seconds(5)), std::future_status::ready);
        EXPECT_EQ(next.get(), Outcome::ok("hello"));
        EXPECT_TRUE(log.contains("app", "applescript timed out"));
    }
    latch->open();  // the abandoned script ends on its own thread; its outcome is dropped
    // The runner is already destroyed here while its abandoned script may still be running.
    // Waiting for the engine to count zero keeps that script from outliving the test.
    corvane::test::waitUntil([&] { return engine->running() == 0; }, std::chrono::seconds(1));
    EXPECT_EQ(engine->running(), 0);
}

TEST(ScriptRunner, CallbackFormReportsExactlyOnce) {
    auto engine = scriptedEngine();
    ScriptRunner client(engine);
    std::promise<void> done;
    // Atomic, since the callback may run on a thread other than the test's.
    std::atomic<int> calls{0};
    Outcome seen = Outcome::ok();
    client.perform("refused", [&](Outcome outcome) {
        seen = outcome;
        ++calls;
        // Set last, so that waiting on the future orders the writes above before the test reads
        // them. A second call would also make set_value throw, as a promise can be fulfilled only
        // once.
        done.set_value();
    });
    done.get_future().wait();
    client.perform("plain").get();  // the queue has moved past the first call
    EXPECT_EQ(calls.load(), 1);
    EXPECT_EQ(seen, Outcome::failed(-1743));
}
