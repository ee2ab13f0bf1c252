#include "CorvaneApp/Services/AppleScriptClient.hpp"
#include "Support/TestEnvironment.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

using namespace corvane;
using corvane::test::LogCapture;
using Outcome = AppleScriptClient::Outcome;

namespace {

// Answers each script by its text; "block" waits until released.
class ScriptedEngine final : public ScriptEngine {
public:
    bool isAvailable() const override { return true; }
    Result run(const std::string& source) override {
        {
            std::lock_guard lock(mutex);
            started.push_back(source);
            ++running;
            maxRunning = std::max(maxRunning, running);
        }
        Result result;
        if (source == "block") {
            std::unique_lock lock(mutex);
            wake.wait(lock, [&] { return released; });
        }
        if (source == "text") {
            result.kind = Result::Kind::ok;
            result.text = "hello";
        } else if (source == "plain" || source == "block" || source.starts_with("slow")) {
            if (source.starts_with("slow")) std::this_thread::sleep_for(std::chrono::milliseconds(30));
            result.kind = Result::Kind::ok;
        } else if (source == "refused") {
            result.kind = Result::Kind::error;
            result.briefMessage = "Not authorized to send Apple events";
            result.number = -1743;
        } else if (source == "error without number") {
            result.kind = Result::Kind::error;
            result.details = "{something}";
        } else {
            result.kind = Result::Kind::noScript;
        }
        {
            std::lock_guard lock(mutex);
            --running;
            finished.push_back(source);
        }
        return result;
    }
    void release() {
        std::lock_guard lock(mutex);
        released = true;
        wake.notify_all();
    }

    std::mutex mutex;
    std::condition_variable wake;
    bool released = false;
    int running = 0;
    int maxRunning = 0;
    std::vector<std::string> started;
    std::vector<std::string> finished;
};

}  // namespace

TEST(AppleScriptOutcome, Equality) {
    EXPECT_EQ(Outcome::failed(0), Outcome::failed(0));
    EXPECT_NE(Outcome::failed(0), Outcome::failed(-1743));
    EXPECT_NE(Outcome::ok(std::nullopt), Outcome::ok(std::string()));
    EXPECT_EQ(Outcome::ok(std::nullopt), Outcome::ok());
    EXPECT_NE(Outcome::ok(), Outcome::failed(0));
}

TEST(AppleScriptClient, WithoutAnEngineEveryScriptFailsWithCodeZeroAndNoLog) {
    LogCapture log;
    auto& client = AppleScriptClient::shared();
    EXPECT_EQ(client.perform("tell application \"Terminal\" to activate").get(), Outcome::failed(0));
    EXPECT_EQ(client.perform("").get(), Outcome::failed(0));
    EXPECT_TRUE(log.lines().empty());
}

TEST(AppleScriptClient, OutcomesOfTheEngine) {
    auto engine = std::make_shared<ScriptedEngine>();
    AppleScriptClient client(engine);
    LogCapture log;
    EXPECT_EQ(client.perform("text").get(), Outcome::ok("hello"));
    EXPECT_EQ(client.perform("plain").get(), Outcome::ok());
    EXPECT_TRUE(log.lines().empty());
    EXPECT_EQ(client.perform("nonsense").get(), Outcome::failed(0));
    EXPECT_TRUE(log.lines().empty());  // no script object: nothing logged
    EXPECT_EQ(client.perform("refused").get(), Outcome::failed(-1743));
    EXPECT_EQ(client.perform("error without number").get(), Outcome::failed(0));
    auto lines = log.lines();
    ASSERT_EQ(lines.size(), 2u);
    for (const auto& line : lines) {
        EXPECT_EQ(line.category, "app");
        EXPECT_EQ(line.level, LogLevel::error);
        EXPECT_EQ(line.message, "applescript error <private>");  // the engine's message stays out
    }
}

TEST(AppleScriptClient, ScriptsRunOneAfterAnotherInOrder) {
    auto engine = std::make_shared<ScriptedEngine>();
    AppleScriptClient client(engine);
    std::vector<std::future<Outcome>> pending;
    for (int i = 0; i < 5; ++i) pending.push_back(client.perform("slow " + std::to_string(i)));
    for (auto& p : pending) EXPECT_EQ(p.get(), Outcome::ok());
    EXPECT_EQ(engine->maxRunning, 1);
    EXPECT_EQ(engine->started, (std::vector<std::string>{"slow 0", "slow 1", "slow 2", "slow 3", "slow 4"}));
    EXPECT_EQ(engine->finished, engine->started);
}

TEST(AppleScriptClient, AStuckScriptTimesOutAndTheNextOneRuns) {
    auto engine = std::make_shared<ScriptedEngine>();
    LogCapture log;
    {
        AppleScriptClient client(engine, std::chrono::milliseconds(100));
        auto stuck = client.perform("block");
        auto next = client.perform("text");
        EXPECT_EQ(stuck.get(), Outcome::failed(AppleScriptClient::timedOutCode));
        EXPECT_EQ(next.wait_for(std::chrono::seconds(5)), std::future_status::ready);
        EXPECT_EQ(next.get(), Outcome::ok("hello"));
        EXPECT_TRUE(log.contains("app", "applescript timed out"));
    }
    engine->release();  // the abandoned script ends on its own thread; its outcome is dropped
    for (int i = 0; i < 200; ++i) {
        {
            std::lock_guard lock(engine->mutex);
            if (engine->running == 0) break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    std::lock_guard lock(engine->mutex);
    EXPECT_EQ(engine->running, 0);
}

TEST(AppleScriptClient, CallbackFormReportsExactlyOnce) {
    auto engine = std::make_shared<ScriptedEngine>();
    AppleScriptClient client(engine);
    std::promise<void> done;
    std::atomic<int> calls{0};
    Outcome seen = Outcome::ok();
    client.perform("refused", [&](Outcome outcome) {
        seen = outcome;
        ++calls;
        done.set_value();
    });
    done.get_future().wait();
    client.perform("plain").get();  // the queue has moved past the first call
    EXPECT_EQ(calls.load(), 1);
    EXPECT_EQ(seen, Outcome::failed(-1743));
}
