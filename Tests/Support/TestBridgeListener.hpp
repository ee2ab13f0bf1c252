#pragma once

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "Wire/BridgeEnvelope.hpp"

namespace corvane::test {

// A stand-in for the application on the bridge socket: it accepts hook connections one after the
// other, records what each one sent, and answers a payload with whatever the test chose.
class TestBridgeListener final {
public:
    // What one hook connection did.
    struct Connection {
        std::vector<BridgeEnvelope> envelopes;
        bool malformed = false;
        // The hook closed its end on its own (before any answer, or after it).
        bool closedByHook = false;
        // Seconds from the payload's arrival to the hook's close; negative when it did not close.
        double secondsToClose = -1;
        const HookPayload* payload() const {
            for (const auto& envelope : envelopes)
                if (const auto* found = envelope.asHookPayload()) return found;
            return nullptr;
        }
    };

    // The answer to a payload: a line to write (then the connection is closed), or nothing (the
    // listener waits for the hook to close its end).
    using Responder = std::function<std::optional<std::string>(const HookPayload&)>;

    TestBridgeListener(const std::filesystem::path& socketPath, Responder responder);
    ~TestBridgeListener();
    TestBridgeListener(const TestBridgeListener&) = delete;
    TestBridgeListener& operator=(const TestBridgeListener&) = delete;

    // Waits until `count` connections have ended; false on time-out.
    bool waitForConnections(size_t count, std::chrono::milliseconds limit = std::chrono::seconds(10));
    std::vector<Connection> connections() const;

private:
    void serve();
    void handle(int fd);

    int listenFd_ = -1;
    int wakeFd_[2] = {-1, -1};
    Responder responder_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Connection> connections_;
    std::thread thread_;
};

}  // namespace corvane::test
