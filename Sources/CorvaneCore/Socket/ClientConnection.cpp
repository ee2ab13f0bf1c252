/*
 * Sends lines over one connection and closes it, with writeLock_ guarding the closed flag, the
 * writes and the descriptor's release.
 */
#include "Socket/ClientConnection.hpp"

#include <sys/socket.h>

#include "Socket/SocketPath.hpp"
#include "Wire/BridgeCodec.hpp"
#include "Wire/BridgeEnvelope.hpp"

namespace corvane {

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
    writeAll(fd_.get(), line);
}

thread_local ClientConnection::Turn* ClientConnection::currentTurn = nullptr;

void ClientConnection::close() {
    std::lock_guard lock(writeLock_);
    if (closed_) return;
    closed_ = true;
    // Inside its own reader's turn, close() only records the id. A thread reading for another
    // owner fails this test and shuts the socket down.
    if (owner_ && currentTurn && currentTurn->owner == owner_) {
        currentTurn->closed.push_back(id_);
        return;
    }
    ::shutdown(fd_.get(), SHUT_RDWR);
}

bool ClientConnection::isClosed() const {
    std::lock_guard lock(writeLock_);
    return closed_;
}

void ClientConnection::releaseDescriptor() {
    std::lock_guard lock(writeLock_);
    // Set along with the release, so a later sendLine() or close() returns before using the
    // descriptor.
    closed_ = true;
    fd_.reset();
}

}  // namespace corvane
