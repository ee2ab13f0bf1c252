#pragma once

#include <sys/socket.h>
#include <sys/types.h>
#include <sys/un.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace corvane {

// Where the bridge socket lives: "bridge.sock" (or "bridge-demo.sock") in the per-user Application
// Support folder. No environment variable moves it; CORVANE_STATE_HOME does not apply.
namespace SocketPath {

// The socket the hook tool always connects to.
std::string defaultPath();
// The socket the application listens on: the demo socket in demo mode, so that no hook reaches a
// demo run, else defaultPath().
std::string listening(bool demo);

}  // namespace SocketPath

// The longest socket path is 103 bytes plus its terminating zero. Linux would take 107, but both
// ends keep the narrower limit so that one path works everywhere the bridge runs.
inline constexpr size_t kSocketPathCapacity = 104;

// The Unix-domain address of `path`, zero-filled. Throws SocketError::pathTooLong(length, 104)
// when the path has 104 bytes or more.
sockaddr_un makeSocketAddress(std::string_view path);

// Writes every byte of `bytes` to the socket: retries after EINTR and continues after a short
// write. Uses MSG_NOSIGNAL, so a peer that has gone gives an error instead of SIGPIPE. False when a
// send writes nothing or fails otherwise; true for an empty buffer without writing.
bool writeAll(int fd, std::string_view bytes);

// The user id of the process at the other end of a connected Unix socket, read with SO_PEERCRED;
// nullopt when the kernel cannot tell. For a client this is the user that called listen().
std::optional<uid_t> socketPeerUser(int fd);

}  // namespace corvane
