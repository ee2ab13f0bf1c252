#pragma once

#include <sys/types.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Foundation/UniqueFd.hpp"
#include "Wire/BridgeEnvelope.hpp"
#include "Wire/HookDirective.hpp"

namespace corvane {

struct UnixSocketClientOptions {
    // Reads the user id of the listening process (SO_PEERCRED gives the user that called
    // listen()); nullopt when it cannot be read. Tests replace it.
    std::function<std::optional<uid_t>(int fd)> peerUser;
    // Where set, a socket that cannot be made or reached is reported here (its errno) with a
    // nullopt return instead of a SocketError: the hook tool's common case when no application
    // runs, kept off the exception path, whose first use is slow in a static binary.
    int* unreachable = nullptr;
};

// The hook tool's end of the bridge: one synchronous call per hook event.
namespace UnixSocketClient {

// Connects to `path` within kConnectDeadline, checks that the listening process runs as this
// user, writes `envelopes` as lines within kWriteDeadline and, when `awaitDirective`, waits up to
// `timeout` seconds for the first directive.
// Returns that directive, or nullopt (an ack, a close, a time-out, a failed write or read, a
// malformed reply, a listener of another user: then nothing is written at all).
// Throws SocketError (create, pathTooLong, connect; EAGAIN past the connect deadline; create and
// connect reported through `options.unreachable` instead where it is set) before anything is
// written, and the codec's
// error for an envelope that cannot be encoded. The socket is always closed before returning.
std::optional<HookDirective> send(const std::string& path, const std::vector<BridgeEnvelope>& envelopes,
                                  bool awaitDirective, double timeout, const UnixSocketClientOptions& options = {});

// The same call in two halves, so that a caller can learn whether anybody listens before it does
// the work of making its envelopes. `connect` connects within kConnectDeadline and checks the
// listener's user: an empty descriptor for a listener of another user (nothing may be written to
// it), and the same errors as `send` otherwise. `exchange` then writes the envelopes within
// kWriteDeadline (all of them in one write where the socket takes it) and waits as `send` does;
// it closes the connection before returning.
UniqueFd connect(const std::string& path, const UnixSocketClientOptions& options = {});
std::optional<HookDirective> exchange(UniqueFd connection, const std::vector<BridgeEnvelope>& envelopes,
                                      bool awaitDirective, double timeout);

// How long connecting may take: an application that is stopped (not dead) leaves its listen
// backlog full, and an unbounded connect() would hang every later hook with it.
inline constexpr double kConnectDeadline = 2;
// How long writing all envelopes may take: a listener that accepts and never reads would
// otherwise hold a large call in send() for good.
inline constexpr double kWriteDeadline = 5;

// The read chunk of the wait for a directive.
inline constexpr size_t kReadChunk = 8192;

}  // namespace UnixSocketClient

}  // namespace corvane
