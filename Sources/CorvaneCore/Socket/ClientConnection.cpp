#include "Socket/ClientConnection.hpp"

#include "Wire/BridgeCodec.hpp"
#include "Wire/BridgeEnvelope.hpp"
#include "Socket/SocketPath.hpp"

#include <sys/socket.h>
#include <unistd.h>

namespace corvane {

ClientConnection::~ClientConnection() {
    // Normally the reader has released the descriptor; this covers a connection whose reader
    // thread could not be started.
    if (!released_ && fd_ >= 0) ::close(fd_);
}

void ClientConnection::send(const BridgeEnvelope& envelope) {
    std::string line;
    try {
        line = BridgeCodec::encodeLine(envelope);
    } catch (...) {
        return;
    }
    sendLine(line);
}

void ClientConnection::sendLine(std::string_view line) {
    std::lock_guard lock(writeLock_);
    if (closed_) return;
    writeAll(fd_, line);
}

void ClientConnection::close() {
    std::lock_guard lock(writeLock_);
    if (closed_) return;
    closed_ = true;
    ::shutdown(fd_, SHUT_RDWR);
}

bool ClientConnection::isClosed() const {
    std::lock_guard lock(writeLock_);
    return closed_;
}

void ClientConnection::releaseDescriptor() {
    std::lock_guard lock(writeLock_);
    closed_ = true;
    if (released_) return;
    released_ = true;
    ::close(fd_);
}

}  // namespace corvane
