#include "Socket/UnixSocketClient.hpp"

#include <poll.h>
#include <sched.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cmath>

#include "Foundation/UniqueFd.hpp"
#include "Socket/SocketError.hpp"
#include "Socket/SocketPath.hpp"
#include "Wire/BridgeCodec.hpp"

namespace corvane::UnixSocketClient {

namespace {

using Clock = std::chrono::steady_clock;

// How long a caller waiting for the application's answer keeps looking before it sleeps. A rule
// answers within a few tens of microseconds; a process that slept on an idle processor takes about
// as long again to be woken, which an agent waits through on every blocking call.
constexpr auto kAnswerSpin = std::chrono::microseconds(200);

Clock::time_point deadlineIn(double seconds) {
    return Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

// Bounds the socket's blocking connect() and send() by what is left until `deadline` (on Linux a
// Unix socket's connect waits for backlog room no longer than the send time-out). False when
// nothing is left.
bool limitSendingTo(int fd, Clock::time_point deadline) {
    auto left = std::chrono::duration_cast<std::chrono::microseconds>(deadline - Clock::now()).count();
    if (left <= 0) return false;
    timeval limit{static_cast<time_t>(left / 1000000), static_cast<suseconds_t>(left % 1000000)};
    return ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit) == 0;
}

// Writes every byte by `deadline`; false when a write fails or the time is up. The first send
// does not wait: a hook call nearly always fits the socket's buffer, and then it goes out without
// the time limit being set at all. Only what is left waits, each send within the deadline.
bool writeAllBy(int fd, std::string_view bytes, Clock::time_point deadline) {
    size_t written = 0;
    for (;;) {
        ssize_t result = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (result >= 0) {
            written = static_cast<size_t>(result);
            break;
        }
        if (errno == EINTR) continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK) return false;
        break;
    }
    while (written < bytes.size()) {
        if (!limitSendingTo(fd, deadline)) return false;
        ssize_t result = ::send(fd, bytes.data() + written, bytes.size() - written, MSG_NOSIGNAL);
        if (result > 0) {
            written += static_cast<size_t>(result);
            continue;
        }
        if (result < 0 && errno == EINTR) continue;
        return false;
    }
    return true;
}

std::optional<HookDirective> readDirective(int fd, double timeout) {
    const auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                             std::chrono::duration<double>(std::max(timeout, 0.0)));
    std::string buffer;
    char chunk[kReadChunk];
    for (;;) {
        double left = std::chrono::duration<double, std::milli>(deadline - Clock::now()).count();
        if (!(left >= 1.0)) return std::nullopt;
        // An answer that is already there is read without a poll: so it is whenever the application
        // ran while this process was writing, as it always does where both share one processor.
        ssize_t count = ::recv(fd, chunk, sizeof chunk, MSG_DONTWAIT);
        // Before sleeping, a short look again and again, giving way to the application meanwhile
        // where both share one processor.
        const auto spinUntil = std::min(Clock::now() + kAnswerSpin, deadline);
        while (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && Clock::now() < spinUntil) {
            ::sched_yield();
            count = ::recv(fd, chunk, sizeof chunk, MSG_DONTWAIT);
        }
        if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // poll takes a signed 32-bit count of milliseconds; a longer wait polls again.
            int wait = left >= static_cast<double>(INT_MAX) ? INT_MAX : static_cast<int>(std::trunc(left));
            pollfd entry{fd, POLLIN, 0};
            int ready = ::poll(&entry, 1, wait);
            if (ready == 0) {
                if (wait == INT_MAX) continue;
                return std::nullopt;
            }
            if (ready < 0) return std::nullopt;
            count = ::read(fd, chunk, sizeof chunk);
        }
        if (count <= 0) return std::nullopt;
        buffer.append(chunk, static_cast<size_t>(count));
        std::vector<BridgeEnvelope> envelopes;
        try {
            envelopes = BridgeCodec::drainLines<BridgeEnvelope>(buffer);
        } catch (...) {
            return std::nullopt;
        }
        for (auto& envelope : envelopes) {
            if (const auto* directive = envelope.asDirective()) return *directive;
            if (envelope.isAck()) return std::nullopt;
        }
    }
}

}  // namespace

UniqueFd connect(const std::string& path, const UnixSocketClientOptions& options) {
    const auto unreachable = [&options](SocketError error) -> UniqueFd {
        if (!options.unreachable) throw error;
        *options.unreachable = error.errorNumber();
        return UniqueFd();
    };
    UniqueFd socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!socket) return unreachable(SocketError::create(errno));
    const int fd = socket.get();

    sockaddr_un address = makeSocketAddress(path);
    if (!limitSendingTo(fd, deadlineIn(kConnectDeadline))) return unreachable(SocketError::connect(errno));
    for (;;) {
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) break;
        if (errno == EINTR) continue;
        return unreachable(SocketError::connect(errno));
    }

    // Only an application of our own user may see the agent's hook call and answer it; for any
    // other listener the agent goes on with its own permission flow.
    auto listener = options.peerUser ? options.peerUser(fd) : socketPeerUser(fd);
    if (!listener || *listener != ::getuid()) return UniqueFd();
    return socket;
}

std::optional<HookDirective> exchange(UniqueFd connection, const std::vector<BridgeEnvelope>& envelopes,
                                      bool awaitDirective, double timeout) {
    if (!connection) return std::nullopt;
    const int fd = connection.get();
    // Every line in one write: the reader gets the whole call at once, and it costs one system
    // call instead of one per line.
    std::string lines;
    for (const auto& envelope : envelopes) lines += BridgeCodec::encodeLine(envelope);
    if (!lines.empty() && !writeAllBy(fd, lines, deadlineIn(kWriteDeadline))) return std::nullopt;
    if (!awaitDirective) return std::nullopt;
    return readDirective(fd, timeout);
}

std::optional<HookDirective> send(const std::string& path, const std::vector<BridgeEnvelope>& envelopes,
                                  bool awaitDirective, double timeout, const UnixSocketClientOptions& options) {
    UniqueFd connection = connect(path, options);
    if (!connection) return std::nullopt;
    return exchange(std::move(connection), envelopes, awaitDirective, timeout);
}

}  // namespace corvane::UnixSocketClient
