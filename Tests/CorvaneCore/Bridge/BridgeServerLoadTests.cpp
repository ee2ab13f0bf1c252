#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <set>
#include <thread>

#include "BridgeTestSupport.hpp"
#include "Socket/OpenFileLimit.hpp"
#include "Socket/UnixSocketClient.hpp"
#include "Support/SpeedGoal.hpp"

namespace corvane {
namespace {

using namespace test;

class BridgeLoadTest : public BridgeServerTest {};

// A thousand gates held at once (a thousand open connections and readers), all answered.
TEST_F(BridgeLoadTest, AThousandHeldGatesAreAllAnswered) {
    constexpr size_t kGates = 1000;
    auto limit = raiseOpenFileLimit();
    if (!limit || *limit < 2 * kGates + 200) GTEST_SKIP() << "the open-file limit is too low for this test";

    auto server = startServer();
    EventLog log(server->events());
    std::vector<std::unique_ptr<RawClient>> hooks;
    // Every wait below has its own deadline; the time of the whole is scripts/bench-socket-load's.
    test::SpeedGoal allAnswered("a thousand held gates, all answered", std::chrono::seconds(60));
    for (size_t n = 0; n < kGates; ++n) {
        auto hook = std::make_unique<RawClient>(socketPath);
        ASSERT_TRUE(hook->connected()) << n;
        std::string session = "load-" + std::to_string(n % 10);
        hook->write(line(BridgeEnvelope::hello()) +
                    line(BridgeEnvelope::hookPayload(
                        hookPayload(bashRequest(session, "t" + std::to_string(n), "make"), true, project))));
        hooks.push_back(std::move(hook));
    }

    std::vector<std::pair<std::string, std::string>> held;  // session, request id
    while (held.size() < kGates) {
        auto requested = log.waitFor(isPermissionRequested, 20);
        ASSERT_TRUE(requested) << "only " << held.size() << " gates held";
        held.emplace_back(requested->sessionID, requestIDOf(*requested));
    }
    EXPECT_EQ(server->heldGateCount().get(), kGates);

    // Answer them from the back of each queue, so that every answer also moves a front.
    std::vector<std::future<bool>> answers;
    for (auto it = held.rbegin(); it != held.rend(); ++it)
        answers.push_back(server->resolve(it->first, it->second, PermissionDecision::allowOnce));
    for (auto& answer : answers) EXPECT_TRUE(answer.get());

    std::string allow = line(BridgeEnvelope::directive(HookDirective::from(PermissionDecision::allowOnce)));
    size_t answered = 0;
    for (auto& hook : hooks) answered += hook->readToEnd(10) == allow;
    EXPECT_EQ(answered, kGates);
    EXPECT_EQ(server->heldGateCount().get(), 0u);
    allAnswered.reached();
    EXPECT_TRUE(log.drain(0.1).empty());  // answers publish nothing
}

// Two hundred hook calls at once through the real client: each one's events arrive once.
TEST_F(BridgeLoadTest, TwoHundredHooksAtOnce) {
    constexpr int kHooks = 200;
    auto server = startServer();
    EventLog log(server->events());
    std::atomic<int> acked{0};
    std::vector<std::thread> hooks;
    for (int n = 0; n < kHooks; ++n) {
        hooks.emplace_back([&, n] {
            auto json =
                claudeJSON("many-" + std::to_string(n), "UserPromptSubmit", {{"prompt", "p" + std::to_string(n)}});
            auto payload = hookPayload(json, true, project);  // waits, and gets an ack
            if (!UnixSocketClient::send(socketPath, {BridgeEnvelope::hello(), BridgeEnvelope::hookPayload(payload)},
                                        true, 10))
                ++acked;
        });
    }
    for (auto& hook : hooks) hook.join();
    EXPECT_EQ(acked.load(), kHooks);
    std::multiset<std::string> sessions;
    for (int n = 0; n < kHooks; ++n) {
        auto prompt = log.waitFor([](const AgentEvent& e) { return e.kind.is<AgentEvent::PromptSubmitted>(); }, 10);
        ASSERT_TRUE(prompt);
        EXPECT_EQ(prompt->kind.as<AgentEvent::PromptSubmitted>()->prompt, "p" + prompt->sessionID.substr(5));
        sessions.insert(prompt->sessionID);
    }
    EXPECT_EQ(std::set<std::string>(sessions.begin(), sessions.end()).size(), static_cast<size_t>(kHooks));
    EXPECT_TRUE(log.drain(0.1).empty());
}

}  // namespace
}  // namespace corvane
