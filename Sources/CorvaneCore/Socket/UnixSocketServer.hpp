#pragma once

#include <sys/types.h>

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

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
    // How long the server stops accepting after a transient failure (out of descriptors or memory).
    double acceptRetryPause = 0.1;
    // When set, each socket thread hands over its turns' transport events here, a turn at once, in
    // place of `events()`: per connection in order, a connection's end after its envelopes. It
    // runs on the socket thread, so it holds up that thread's connections while it runs, and the
    // socket threads may run it at the same time. It may wait, to hold reading back while its
    // consumer is behind, and it may answer and close connections.
    std::function<void(std::vector<TransportEvent>& batch)> deliver;
};

// The application's end of the bridge: a Unix stream socket at a per-user path. A few socket
// threads (three from four cores on, two on fewer, one on a single core) share the listener, each
// serving the connections it accepted from its own epoll set: it accepts, reads what has arrived,
// and decodes newline-delimited envelopes, which it hands on `events()` (or to the options'
// `deliver`). Peers of another user are refused. Answers are written from any thread through the
// connection.
class UnixSocketServer final {
public:
    explicit UnixSocketServer(std::string path, UnixSocketServerOptions options = {});
    ~UnixSocketServer();  // stops the server
    UnixSocketServer(const UnixSocketServer&) = delete;
    UnixSocketServer& operator=(const UnixSocketServer&) = delete;

    const std::string& path() const;

    // Creates the folder (0700), removes a stale file, binds (socket 0600), listens and starts the
    // socket threads. Throws FileError for the folder, SocketError otherwise; a failed start leaves
    // no socket open and no thread running. Once per server.
    void start();
    // Stops listening, closes every connection, finishes `events()`, and returns once the socket
    // threads have ended. Leaves the socket file for the next start to remove. Safe to call twice.
    void stop();

    // The one stream of transport events. Bounded: while it is full the socket threads wait, and
    // the next hook calls wait in the socket.
    const AsyncStream<TransportEvent>& events() const;

    // How many connections are open now.
    size_t connectionCount() const;
    // True while the server accepts connections.
    bool isAccepting() const;

    static constexpr size_t kReadChunk = 65536;

private:
    struct Shared;
    struct Loop;
    struct Reading;
    static void serve(const std::shared_ptr<Shared>& shared, Loop& loop);
    static bool acceptWaiting(Shared& shared, Loop& loop, std::map<uint64_t, std::unique_ptr<Reading>>& reading,
                              std::vector<Reading*>& touched, char* chunk, std::vector<TransportEvent>& batch);
    static bool watch(Loop& loop, Reading& reading);
    static bool readFrom(Reading& reading, char* chunk, std::vector<TransportEvent>& batch);
    static void end(Shared& shared, Loop& loop, Reading& reading, std::vector<TransportEvent>& batch);

    std::shared_ptr<Shared> shared_;
};

}  // namespace corvane
