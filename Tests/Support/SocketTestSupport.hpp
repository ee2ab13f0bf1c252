#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>

#include "Foundation/AsyncStream.hpp"
#include "Support/TestEnvironment.hpp"
#include "Wire/BridgeEnvelope.hpp"
#include "Wire/HookPayload.hpp"

namespace corvane::test {

// A temporary folder for sockets, named the way socket paths are passed around.
class SocketFolder {
public:
    const std::filesystem::path& root() const { return folder_.path(); }
    std::string path(const std::string& name) const { return (folder_.path() / name).string(); }

private:
    TemporaryFolder folder_;
};

// A plain client socket for driving the server byte by byte.
class RawClient {
public:
    explicit RawClient(const std::string& path);  // connects or fails the test (fd -1)
    ~RawClient();
    RawClient(const RawClient&) = delete;
    RawClient& operator=(const RawClient&) = delete;
    bool connected() const { return fd_ >= 0; }
    int fd() const { return fd_; }
    bool write(std::string_view bytes);
    // Everything until the server closes, or nullopt when it stays open past `timeout` seconds.
    std::optional<std::string> readToEnd(double timeout = 5);
    void close();

private:
    int fd_ = -1;
};

// A listener served by a test thread: binds `path`, accepts one connection and runs `serve` on it.
class ScriptedListener {
public:
    ScriptedListener(const std::string& path, std::function<void(int fd)> serve);
    ~ScriptedListener();  // waits for `serve` to finish
    ScriptedListener(const ScriptedListener&) = delete;
    ScriptedListener& operator=(const ScriptedListener&) = delete;

private:
    int listenFD_ = -1;
    std::thread thread_;
};

HookPayload samplePayload(const std::string& tag, bool wantsDirective = false);
std::string line(const BridgeEnvelope& envelope);  // the encoded line, newline included
// Reads what is there within `timeout` seconds (stops at end of file).
std::string readAvailable(int fd, double timeout);
// Reads until `count` bytes have come, the peer closes or `timeout` seconds pass.
std::string readExactly(int fd, size_t count, double timeout);
// How many descriptors this process has open.
size_t openDescriptorCount();

template <class T>
std::optional<T> nextItem(const AsyncStream<T>& stream, double seconds = 5) {
    return stream.popFor(std::chrono::duration<double>(seconds));
}

}  // namespace corvane::test
