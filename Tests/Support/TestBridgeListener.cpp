/*
 * Runs a small Unix-socket server on its own thread, which handles one connection at a time from
 * accept to close. Each finished connection is stored under the mutex and announced through the
 * condition variable, which is what the waiting test thread wakes on. A pipe polled beside the
 * listening socket lets the destructor end the thread.
 */
#include "Support/TestBridgeListener.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <stdexcept>

#include "Foundation/AtomicFile.hpp"
#include "Wire/BridgeCodec.hpp"

namespace corvane::test {

TestBridgeListener::TestBridgeListener(const std::filesystem::path& socketPath, Responder responder)
    : responder_(std::move(responder)) {
    createFolders(socketPath.parent_path());
    // bind fails on a path that already exists, so a socket file left by an earlier listener has
    // to go first.
    std::filesystem::remove(socketPath);
    listenFd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // A size equal to the array is refused too, which keeps room for the terminating zero: with
    // Linux's 108 bytes, 107 characters pass and 108 do not.
    if (socketPath.native().size() >= sizeof address.sun_path) throw std::runtime_error("socket path too long");
    std::strcpy(address.sun_path, socketPath.c_str());
    if (listenFd_ < 0 || ::bind(listenFd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listenFd_, 16) != 0)
        throw std::runtime_error("cannot listen on " + socketPath.string());
    if (::pipe2(wakeFd_, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    // Started last, since serve uses the listening socket and the pipe without checking them.
    thread_ = std::thread([this] { serve(); });
}

TestBridgeListener::~TestBridgeListener() {
    // Only the pipe becoming readable matters, not the byte. The join comes before the closes
    // because the thread still polls these descriptors; it also waits for a connection being
    // handled.
    char byte = 0;
    (void)!::write(wakeFd_[1], &byte, 1);
    thread_.join();
    ::close(listenFd_);
    ::close(wakeFd_[0]);
    ::close(wakeFd_[1]);
}

bool TestBridgeListener::waitForConnections(size_t count, std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, limit, [&] { return connections_.size() >= count; });
}

std::vector<TestBridgeListener::Connection> TestBridgeListener::connections() const {
    std::lock_guard lock(mutex_);
    return connections_;
}

void TestBridgeListener::serve() {
    for (;;) {
        pollfd fds[2] = {{listenFd_, POLLIN, 0}, {wakeFd_[0], POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) continue;
        // Looked at before the socket, so a shutdown wins over a connection still waiting to be
        // accepted.
        if (fds[1].revents) return;
        int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        handle(fd);
        ::close(fd);
    }
}

void TestBridgeListener::handle(int fd) {
    using Clock = std::chrono::steady_clock;
    Connection connection;
    std::string buffer;
    char chunk[8192];
    std::optional<Clock::time_point> payloadAt;
    bool answered = false;
    // One deadline for the whole connection, not for each read, so a hook that keeps sending
    // cannot hold the thread past it.
    const auto limit = Clock::now() + std::chrono::seconds(10);
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(limit - Clock::now()).count();
        pollfd entry{fd, POLLIN, 0};
        if (left <= 0 || ::poll(&entry, 1, static_cast<int>(left)) <= 0) break;
        ssize_t n = ::read(fd, chunk, sizeof chunk);
        // End of file and a read error both count as the hook's close. The time is measured only
        // if a payload came before.
        if (n <= 0) {
            connection.closedByHook = true;
            if (payloadAt) connection.secondsToClose = std::chrono::duration<double>(Clock::now() - *payloadAt).count();
            break;
        }
        buffer.append(chunk, static_cast<size_t>(n));
        try {
            for (auto& envelope : BridgeCodec::drainLines<BridgeEnvelope>(buffer)) {
                connection.envelopes.push_back(envelope);
                const auto* payload = envelope.asHookPayload();
                // Envelopes are recorded even after the answer, but only one reply is sent. When
                // the responder gives nothing, a later payload asks it again and restarts the
                // clock.
                if (!payload || answered) continue;
                payloadAt = Clock::now();
                if (auto reply = responder_(*payload)) {
                    (void)!::send(fd, reply->data(), reply->size(), MSG_NOSIGNAL);
                    answered = true;
                }
            }
        } catch (...) {
            connection.malformed = true;
            break;
        }
        if (answered) break;
    }
    // Locked only to publish, so connections() and waitForConnections never wait on a slow hook,
    // and see a connection only once it has ended.
    std::lock_guard lock(mutex_);
    connections_.push_back(std::move(connection));
    changed_.notify_all();
}

}  // namespace corvane::test
