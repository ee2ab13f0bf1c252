#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string_view>
#include <utility>
#include <vector>

#include "Foundation/UniqueFd.hpp"

namespace corvane {

struct BridgeEnvelope;

// One accepted hook connection, shared by the socket server's table, its reader thread, the
// events that carry it and the bridge server's held gates.
//
// Only the connection's own reader thread ever closes the descriptor. Every other path (the
// bridge server after its answer, the server's stop) shuts the socket down and marks it closed:
// the reader then sees the end of the stream and releases the descriptor itself. So a descriptor
// number is never released while another thread may still read or write it, and a later accept
// can never hand a new hook the number an old reader still uses.
class ClientConnection final {
public:
    ClientConnection(uint64_t id, UniqueFd fd, const void* owner = nullptr)
        : id_(id), fd_(std::move(fd)), owner_(owner) {}
    ClientConnection(const ClientConnection&) = delete;
    ClientConnection& operator=(const ClientConnection&) = delete;

    // Unique within one server, given in accept order from 0.
    uint64_t id() const { return id_; }

    // Writes the envelope as one line unless the connection is closed. An envelope that cannot be
    // encoded is not written; a failed write (a hook that has gone) is not reported.
    void send(const BridgeEnvelope& envelope);
    // Writes already encoded bytes under the same rule.
    void sendLine(std::string_view line);
    // Marks the connection closed and shuts the socket down, waking its reader. Twice is harmless.
    // On the reader's own thread, while it hands over a turn, the socket is left as it is: the
    // reader releases it at the end of that turn anyway, and the peer sees the end then.
    void close();
    bool isClosed() const;

    bool operator==(const ClientConnection& other) const { return id_ == other.id_; }

private:
    friend class UnixSocketServer;
    // The reader's turn in progress on this thread: whose connections it reads, and the ids of
    // those closed during it.
    struct Turn {
        const void* owner = nullptr;
        std::vector<uint64_t> closed;
    };
    static thread_local Turn* currentTurn;

    // The reader thread's last step: marks the connection closed and closes the descriptor.
    void releaseDescriptor();
    int descriptor() const { return fd_.get(); }

    const uint64_t id_;
    UniqueFd fd_;              // held until the reader releases it, or until the end for a reader never started
    const void* const owner_;  // identifies the reader thread that accepted it
    mutable std::mutex writeLock_;
    bool closed_ = false;
};

using ClientConnectionRef = std::shared_ptr<ClientConnection>;

}  // namespace corvane
