/*
 * Names the socket files, builds their address, and provides the write loop and peer lookup for
 * connected sockets.
 */
#include "Socket/SocketPath.hpp"

#include <cerrno>
#include <cstring>

#include "Foundation/Locations.hpp"
#include "Socket/SocketError.hpp"

namespace corvane {

namespace SocketPath {

std::string defaultPath() { return (locations::applicationSupport() / "bridge.sock").string(); }

std::string listening(bool demo) {
    if (demo) return (locations::applicationSupport() / "bridge-demo.sock").string();
    return defaultPath();
}

}  // namespace SocketPath

sockaddr_un makeSocketAddress(std::string_view path) {
    static_assert(sizeof(sockaddr_un::sun_path) >= kSocketPathCapacity);
    // 103 bytes pass and 104 do not, as the terminating zero needs the last place.
    if (path.size() >= kSocketPathCapacity) throw SocketError::pathTooLong(path.size(), kSocketPathCapacity);
    sockaddr_un address;
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    // No terminator is copied; the zero fill above supplies it.
    std::memcpy(address.sun_path, path.data(), path.size());
    return address;
}

bool writeAll(int fd, std::string_view bytes) {
    size_t written = 0;
    while (written < bytes.size()) {
        // If 4 of 10 bytes were taken, the next call starts at offset 4 with the remaining 6.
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

std::optional<uid_t> socketPeerUser(int fd) {
    ucred credentials{};
    socklen_t size = sizeof credentials;
    // A result of another size would leave the structure partly filled, so it counts as unknown.
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0 || size != sizeof credentials)
        return std::nullopt;
    return credentials.uid;
}

}  // namespace corvane
