/*
 * Drives both ends of Unix stream sockets in tests: a client that sends raw bytes, a listener that
 * handles one connection on its own thread, and readers bound by a deadline. Each reader fixes the
 * deadline once and gives poll only the time left, so data that trickles in cannot stretch the
 * wait. On a timeout readToEnd drops what came and gives nullopt, while the free functions return
 * the partial bytes.
 */
#include "Support/SocketTestSupport.hpp"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <stdexcept>

#include "Socket/SocketPath.hpp"
#include "Wire/BridgeCodec.hpp"

namespace corvane::test {

RawClient::RawClient(const std::string& path) {
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return;
    sockaddr_un address = makeSocketAddress(path);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return;
    }
    // Set only once connect has succeeded, so after either failure connected() is false.
    fd_ = fd;
}

RawClient::~RawClient() { close(); }

void RawClient::close() {
    if (fd_ >= 0) ::close(fd_);
    // Back to -1, so that the destructor after an explicit close() does not close a number the
    // process has since reused.
    fd_ = -1;
}

bool RawClient::write(std::string_view bytes) { return fd_ >= 0 && writeAll(fd_, bytes); }

std::optional<std::string> RawClient::readToEnd(double timeout) {
    std::string received;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeout);
    char chunk[4096];
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return std::nullopt;
        pollfd entry{fd_, POLLIN, 0};
        // poll ignores a negative descriptor, so an unconnected client waits out the timeout here
        // and gets nullopt.
        if (::poll(&entry, 1, static_cast<int>(left.count())) <= 0) return std::nullopt;
        ssize_t count = ::read(fd_, chunk, sizeof chunk);
        if (count <= 0) return received;
        received.append(chunk, static_cast<size_t>(count));
    }
}

ScriptedListener::ScriptedListener(const std::string& path, std::function<void(int fd)> serve) {
    ::unlink(path.c_str());
    listenFD_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address = makeSocketAddress(path);
    if (::bind(listenFD_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listenFD_, 4) != 0)
        throw std::runtime_error("scripted listener failed");
    // The socket already listens, so a client may connect before the thread reaches accept4. The
    // thread closes the connection once serve returns, so serve must leave it open.
    thread_ = std::thread([fd = listenFD_, serve = std::move(serve)] {
        int connection = ::accept4(fd, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0) return;
        serve(connection);
        ::close(connection);
    });
}

// The shutdown wakes an accept4 that no client ever reached, which would otherwise block the join.
ScriptedListener::~ScriptedListener() {
    ::shutdown(listenFD_, SHUT_RDWR);
    if (thread_.joinable()) thread_.join();
    ::close(listenFD_);
}

HookPayload samplePayload(const std::string& tag, bool wantsDirective) {
    HookPayload payload;
    payload.source = "claude-code";
    payload.eventName = "PreToolUse";
    payload.wantsDirective = wantsDirective;
    payload.cwd = "/tmp/project/" + tag;
    payload.payload = R"({"session_id":")" + tag + R"("})";
    payload.receivedAt = Date::fromMilliseconds(1'700'000'000'000);
    return payload;
}

std::string line(const BridgeEnvelope& envelope) { return BridgeCodec::encodeLine(envelope); }

std::string readAvailable(int fd, double timeout) {
    std::string received;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeout);
    char chunk[4096];
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return received;
        pollfd entry{fd, POLLIN, 0};
        if (::poll(&entry, 1, static_cast<int>(left.count())) <= 0) return received;
        ssize_t count = ::read(fd, chunk, sizeof chunk);
        if (count <= 0) return received;
        received.append(chunk, static_cast<size_t>(count));
    }
}

std::string readExactly(int fd, size_t count, double timeout) {
    std::string received;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeout);
    char chunk[4096];
    while (received.size() < count) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        pollfd entry{fd, POLLIN, 0};
        if (::poll(&entry, 1, static_cast<int>(left.count())) <= 0) break;
        // The cap leaves bytes beyond count in the socket for the next read: for 5000, at most
        // 4096 come first, then 904 after a full chunk.
        ssize_t got = ::read(fd, chunk, std::min(sizeof chunk, count - received.size()));
        if (got <= 0) break;
        received.append(chunk, static_cast<size_t>(got));
    }
    return received;
}

size_t openDescriptorCount() {
    size_t count = 0;
    // The iterator's own open folder is counted too, so compare two results.
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) ++count;
    return count;
}

}  // namespace corvane::test
