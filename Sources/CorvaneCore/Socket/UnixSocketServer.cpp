#include "Socket/UnixSocketServer.hpp"

#include <pthread.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <filesystem>
#include <map>
#include <mutex>
#include <thread>

#include "Foundation/AtomicFile.hpp"
#include "Foundation/Log.hpp"
#include "Foundation/UniqueFd.hpp"
#include "Socket/SocketError.hpp"
#include "Socket/SocketPath.hpp"
#include "Wire/BridgeCodec.hpp"

namespace corvane {

namespace {

constexpr int kBacklog = 16;
// Envelopes read and not yet taken by the consumer: past this the readers wait, so a burst of
// hook calls waits in the socket buffers and the clients rather than in this process's memory.
constexpr size_t kEventCapacity = 1024;
// How long a reader thread whose connection ended waits for the next one before it ends: making a
// thread costs more than serving a short hook call, so a burst reuses the threads it made.
constexpr auto kIdleReaderLinger = std::chrono::seconds(10);
// Past this, an idle connection gives its read buffer back, so a waiting hook costs little.
constexpr size_t kIdleBufferCapacity = 4096;

#if defined(__SANITIZE_ADDRESS__)
constexpr size_t kStackFactor = 8;  // the sanitizer's redzones make every frame several times larger
#else
constexpr size_t kStackFactor = 1;
#endif

// Failures of accept() that pass: out of descriptors or kernel memory, or a connection aborted
// before it was taken. The loop rests and goes on instead of leaving the application deaf until
// a restart. (A signal, EINTR, is retried at once.)
bool isTransientAcceptError(int error) {
    switch (error) {
        case EMFILE:
        case ENFILE:
        case ENOBUFS:
        case ENOMEM:
        case ECONNABORTED:
            return true;
        default:
            return false;
    }
}

std::string errorName(int error) {
    const char* name = ::strerrorname_np(error);
    return std::string(name ? name : "errno") + " (" + std::to_string(error) + ")";
}

}  // namespace

struct UnixSocketServer::Shared {
    std::string path;
    UnixSocketServerOptions options;

    // Guards the listener, the table, the ids and the counters; never held during I/O and never
    // together with a connection's write lock.
    mutable std::mutex lock;
    std::condition_variable changed;
    UniqueFd listener;
    bool started = false;
    bool stopping = false;
    bool accepting = false;
    std::map<uint64_t, ClientConnectionRef> connections;
    uint64_t nextID = 0;
    size_t liveReaders = 0;
    // Reader threads waiting for a next connection, and the connections handed to them.
    size_t idleReaders = 0;
    std::deque<ClientConnectionRef> handoff;
    std::condition_variable work;
    std::thread acceptThread;

    AsyncStream<TransportEvent> events;

    std::optional<uid_t> peerUser(int fd) const { return options.peerUser ? options.peerUser(fd) : socketPeerUser(fd); }
};

UnixSocketServer::UnixSocketServer(std::string path, UnixSocketServerOptions options)
    : shared_(std::make_shared<Shared>()) {
    shared_->path = std::move(path);
    shared_->options = std::move(options);
}

UnixSocketServer::~UnixSocketServer() { stop(); }

const std::string& UnixSocketServer::path() const { return shared_->path; }

const AsyncStream<TransportEvent>& UnixSocketServer::events() const { return shared_->events; }

size_t UnixSocketServer::connectionCount() const {
    std::lock_guard guard(shared_->lock);
    return shared_->connections.size();
}

bool UnixSocketServer::isAccepting() const {
    std::lock_guard guard(shared_->lock);
    return shared_->accepting;
}

void UnixSocketServer::start() {
    {
        std::lock_guard guard(shared_->lock);
        if (shared_->started || shared_->stopping) return;
    }
    const std::string& path = shared_->path;
    auto folder = std::filesystem::path(path).parent_path();
    if (!folder.empty()) createFolders(folder, kPrivateFolderMode);

    // A socket file left by an earlier run (or by another server still running) is replaced.
    ::unlink(path.c_str());

    UniqueFd listener(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!listener) throw SocketError::create(errno);
    sockaddr_un address = makeSocketAddress(path);
    if (::bind(listener.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        throw SocketError::bind(errno);
    ::chmod(path.c_str(), 0600);
    if (::listen(listener.get(), kBacklog) != 0) throw SocketError::listen(errno);

    shared_->events.setCapacity(kEventCapacity);
    std::lock_guard guard(shared_->lock);
    // The accept thread only borrows the number: the listener stays owned here until stop().
    shared_->acceptThread = std::thread(&UnixSocketServer::acceptLoop, shared_, listener.get());
    shared_->listener = std::move(listener);
    shared_->started = true;
    shared_->accepting = true;
}

void UnixSocketServer::stop() {
    UniqueFd listener;
    std::map<uint64_t, ClientConnectionRef> taken;
    std::thread acceptThread;
    {
        std::lock_guard guard(shared_->lock);
        if (shared_->stopping) return;
        shared_->stopping = true;
        listener = std::move(shared_->listener);
        taken.swap(shared_->connections);
        acceptThread = std::move(shared_->acceptThread);
    }
    shared_->changed.notify_all();
    shared_->work.notify_all();

    // close() alone does not wake a thread blocked in accept() on Linux (it may even accept the
    // next client); shutdown() does. The accept thread never closes the listener, so its number
    // stays ours until the thread has ended.
    if (listener) ::shutdown(listener.get(), SHUT_RDWR);
    for (auto& [id, connection] : taken) connection->close();
    shared_->events.finish();
    if (acceptThread.joinable()) acceptThread.join();
    listener.reset();

    std::unique_lock guard(shared_->lock);
    shared_->changed.wait(guard, [&] { return shared_->liveReaders == 0; });
}

void UnixSocketServer::acceptLoop(std::shared_ptr<Shared> shared, int listenFD) {
    ::pthread_setname_np(::pthread_self(), "bridge-accept");
    const uid_t ownUser = ::getuid();
    int failing = 0;  // the errno of the current run of transient failures, logged once per run
    for (;;) {
        UniqueFd accepted(::accept4(listenFD, nullptr, nullptr, SOCK_CLOEXEC));
        if (accepted && failing != 0) {
            failing = 0;
            Log::bridge().notice("accepting again");
        }
        if (!accepted) {
            int error = errno;
            std::unique_lock guard(shared->lock);
            if (shared->stopping) break;
            if (error == EINTR) continue;
            if (!isTransientAcceptError(error)) {
                guard.unlock();
                Log::bridge().fault("accept failed, no longer listening: " + errorName(error));
                break;
            }
            if (error != failing) {
                failing = error;
                guard.unlock();
                Log::bridge().error("accept failed, retrying: " + errorName(error));
                guard.lock();
            }
            auto pause = std::chrono::duration<double>(shared->options.acceptRetryPause);
            shared->changed.wait_for(guard, pause, [&] { return shared->stopping; });
            if (shared->stopping) break;
            continue;
        }

        auto user = shared->peerUser(accepted.get());
        if (!user || *user != ownUser) {
            accepted.reset();
            Log::bridge().notice("refused a connection from another user");
            continue;
        }

        ClientConnectionRef connection;
        {
            std::lock_guard guard(shared->lock);
            if (shared->stopping) break;
            uint64_t id = shared->nextID++;
            connection = std::make_shared<ClientConnection>(id, std::move(accepted));
            shared->connections.emplace(id, connection);
            ++shared->liveReaders;
        }
        bool handed = false;
        {
            std::lock_guard guard(shared->lock);
            if (shared->idleReaders > shared->handoff.size()) {
                shared->handoff.push_back(connection);
                handed = true;
            }
        }
        if (handed) {
            shared->work.notify_one();
            continue;
        }
        if (!startReader(shared, connection)) {
            Log::bridge().error("could not start a reader for a hook connection");
            {
                std::lock_guard guard(shared->lock);
                shared->connections.erase(connection->id());
                --shared->liveReaders;
            }
            connection->releaseDescriptor();
            shared->changed.notify_all();
        }
    }
    {
        std::lock_guard guard(shared->lock);
        shared->accepting = false;
    }
    shared->changed.notify_all();
}

struct UnixSocketServer::ReaderStart {
    std::shared_ptr<Shared> shared;
    ClientConnectionRef connection;
};

void* UnixSocketServer::readerEntry(void* argument) {
    std::unique_ptr<ReaderStart> start(static_cast<ReaderStart*>(argument));
    std::shared_ptr<Shared> shared = std::move(start->shared);
    ClientConnectionRef connection = std::move(start->connection);
    for (;;) {
        readLoop(shared, std::move(connection));
        std::unique_lock guard(shared->lock);
        ++shared->idleReaders;
        shared->work.wait_for(guard, kIdleReaderLinger, [&] { return !shared->handoff.empty() || shared->stopping; });
        --shared->idleReaders;
        // A connection handed over is always served, also while stopping: it counts as a live
        // reader, and stop() waits for those (it has closed the connection, so the read ends).
        if (shared->handoff.empty()) break;
        connection = std::move(shared->handoff.front());
        shared->handoff.pop_front();
    }
    return nullptr;
}

bool UnixSocketServer::startReader(const std::shared_ptr<Shared>& shared, const ClientConnectionRef& connection) {
    size_t stack = shared->options.readerStackSize ? shared->options.readerStackSize : kDefaultReaderStackSize;
    stack = std::max<size_t>(stack * kStackFactor, PTHREAD_STACK_MIN);

    pthread_attr_t attributes;
    if (::pthread_attr_init(&attributes) != 0) return false;
    ::pthread_attr_setstacksize(&attributes, stack);
    ::pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);

    auto* start = new ReaderStart{shared, connection};
    pthread_t thread;
    int result = ::pthread_create(&thread, &attributes, &readerEntry, start);
    ::pthread_attr_destroy(&attributes);
    if (result != 0) {
        delete start;
        return false;
    }
    return true;
}

void UnixSocketServer::readLoop(std::shared_ptr<Shared> shared, ClientConnectionRef connection) {
    ::pthread_setname_np(::pthread_self(), "bridge-reader");
    const int fd = connection->descriptor();
    // Both on the heap, not on the reader's small stack; the read area is not cleared first, so
    // a waiting hook costs only the pages its lines touched.
    std::unique_ptr<char[]> chunk(new char[kReadChunk]);
    std::string buffer;  // what has been read and is not yet a whole line
    for (;;) {
        ssize_t count = ::read(fd, chunk.get(), kReadChunk);
        if (count > 0) {
            buffer.append(chunk.get(), static_cast<size_t>(count));
            std::vector<BridgeEnvelope> envelopes;
            try {
                envelopes = BridgeCodec::drainLines<BridgeEnvelope>(buffer);
            } catch (...) {
                break;  // an over-long or undecodable line ends the conversation
            }
            for (auto& envelope : envelopes)
                shared->events.push(TransportEvent{TransportEvent::Envelope{std::move(envelope), connection}});
            if (buffer.empty() && buffer.capacity() > kIdleBufferCapacity) std::string().swap(buffer);
            continue;
        }
        if (count < 0 && errno == EINTR) continue;
        break;  // end of file, or a read error
    }

    {
        std::lock_guard guard(shared->lock);
        auto entry = shared->connections.find(connection->id());
        if (entry != shared->connections.end() && entry->second == connection) shared->connections.erase(entry);
    }
    connection->releaseDescriptor();
    shared->events.push(TransportEvent{TransportEvent::Disconnected{connection}});
    {
        std::lock_guard guard(shared->lock);
        --shared->liveReaders;
    }
    shared->changed.notify_all();
}

}  // namespace corvane
