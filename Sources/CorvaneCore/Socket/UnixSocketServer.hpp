#pragma once

#include <sys/types.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "Foundation/AsyncStream.hpp"
#include "Socket/ClientConnection.hpp"
#include "Wire/BridgeEnvelope.hpp"

namespace corvane {

// One item of the socket server's stream: a decoded line with its connection, or the end of a
// connection. Per connection, its envelopes come in line order and its end comes after them.
struct TransportEvent {
    struct Envelope {
        BridgeEnvelope envelope;
        ClientConnectionRef connection;
    };
    struct Disconnected {
        ClientConnectionRef connection;
    };
    std::variant<Envelope, Disconnected> value;
};

struct UnixSocketServerOptions {
    // Reads the user id of the process at the other end of an accepted socket; nullopt when it
    // cannot be read. Only peers running as this process's user are served. Tests replace it.
    std::function<std::optional<uid_t>(int fd)> peerUser;
    // How long the accept loop rests after a transient failure (out of descriptors or memory).
    double acceptRetryPause = 0.1;
    // Stack of each connection's reader thread: a thousand held gates mean a thousand readers,
    // so they run on small stacks and keep their buffers on the heap.
    size_t readerStackSize = 0;  // 0: the default below
};

// The application's end of the bridge: a Unix stream socket at a per-user path. One accept
// thread; one reader thread per connection that decodes newline-delimited envelopes and hands
// them on `events()`. Peers of another user are refused.
class UnixSocketServer final {
public:
    explicit UnixSocketServer(std::string path, UnixSocketServerOptions options = {});
    ~UnixSocketServer();  // stops the server
    UnixSocketServer(const UnixSocketServer&) = delete;
    UnixSocketServer& operator=(const UnixSocketServer&) = delete;

    const std::string& path() const;

    // Creates the folder (0700), removes a stale file, binds (socket 0600), listens and starts the
    // accept thread. Throws FileError for the folder, SocketError otherwise; a failed start leaves
    // no socket open and no thread running. Once per server.
    void start();
    // Stops listening (the listener is shut down so the blocked accept wakes), closes every
    // connection, finishes `events()`, and returns once the accept thread and the readers have
    // ended. Leaves the socket file for the next start to remove. Safe to call twice.
    void stop();

    // The one stream of transport events; unbounded, so readers never wait on the consumer.
    const AsyncStream<TransportEvent>& events() const;

    // How many connections are open now.
    size_t connectionCount() const;
    // True while the accept thread runs.
    bool isAccepting() const;

    static constexpr size_t kDefaultReaderStackSize = 128 * 1024;
    static constexpr size_t kReadChunk = 65536;

private:
    struct Shared;
    struct ReaderStart;
    static void* readerEntry(void* argument);
    static void acceptLoop(std::shared_ptr<Shared> shared, int listenFD);
    static void readLoop(std::shared_ptr<Shared> shared, ClientConnectionRef connection);
    static bool startReader(const std::shared_ptr<Shared>& shared, const ClientConnectionRef& connection);

    std::shared_ptr<Shared> shared_;
};

}  // namespace corvane
