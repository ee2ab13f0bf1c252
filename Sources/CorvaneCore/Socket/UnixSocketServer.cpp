#include "Socket/UnixSocketServer.hpp"

#include <pthread.h>
#include <sched.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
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

constexpr int kBacklog = 64;
// Envelopes read and not yet taken by the consumer: past this the socket thread waits, so a burst
// of hook calls waits in the socket buffers and the clients rather than in this process's memory.
constexpr size_t kEventCapacity = 1024;
// Past this, an idle connection gives its read buffer back, so a waiting hook costs little.
constexpr size_t kIdleBufferCapacity = 4096;
// Readiness reports taken per turn, and connections accepted per turn: a flood of new hooks
// cannot starve the ones already connected.
constexpr int kReadyPerTurn = 64;
constexpr int kAcceptsPerTurn = 64;
// Milliseconds the ends of answered connections wait for the next turn before they go alone.
constexpr int kEndsLinger = 2;

// What the two descriptors that are no connection stand for in the epoll set.
char listenerTag;
char wakeTag;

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

// The socket threads share the work of a busy socket (decoding and the policy's answers take as
// long as the socket calls themselves): three from four cores on, where two are kept busy by eight
// hooks at once, two on two or three cores, one alone on a single core. The cores are those this
// process may run on: a program pinned to a few of a large machine's cores would otherwise start
// more threads than it can run at once, and they would only take turns on the same cores.
size_t loopCount() {
    unsigned cores = std::thread::hardware_concurrency();
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (::sched_getaffinity(0, sizeof allowed, &allowed) == 0 && CPU_COUNT(&allowed) > 0)
        cores = static_cast<unsigned>(CPU_COUNT(&allowed));
    return cores >= 4 ? 3 : cores > 1 ? 2 : 1;
}

bool addListener(int poller, int listener) {
    // Exclusive: a new connection wakes one waiting thread, not all of them.
    epoll_event entry{};
    entry.events = EPOLLIN | EPOLLEXCLUSIVE;
    entry.data.ptr = &listenerTag;
    return ::epoll_ctl(poller, EPOLL_CTL_ADD, listener, &entry) == 0;
}

std::string errorName(int error) {
    const char* name = ::strerrorname_np(error);
    return std::string(name ? name : "errno") + " (" + std::to_string(error) + ")";
}

}  // namespace

struct UnixSocketServer::Shared {
    std::string path;
    UnixSocketServerOptions options;

    // Guards the flags, the table and the ids; never held during I/O and never together with a
    // connection's write lock.
    mutable std::mutex lock;
    bool started = false;
    bool stopping = false;
    bool accepting = false;
    std::map<uint64_t, ClientConnectionRef> connections;
    uint64_t nextID = 0;
    std::vector<std::unique_ptr<Loop>> loops;  // set by start(), before any socket thread runs

    // Owned here until stop(); the socket threads only borrow the number.
    UniqueFd listener;

    AsyncStream<TransportEvent> events;

    // Read once: the process's user does not change while it serves.
    const uid_t ownUser = ::getuid();

    std::optional<uid_t> peerUser(int fd) const { return options.peerUser ? options.peerUser(fd) : socketPeerUser(fd); }
    // The errno of the current run of transient accept failures, whichever thread met them: one
    // log line per run, not one per thread or retry.
    std::atomic<int> acceptFailing{0};

    bool isStopping() const {
        std::lock_guard guard(lock);
        return stopping;
    }
};

// One socket thread and its epoll set. The listener is in every set; a connection stays with the
// thread that accepted it, which alone reads it and releases its descriptor.
struct UnixSocketServer::Loop {
    UniqueFd poller;  // the epoll set
    UniqueFd wake;    // an eventfd: stop() writes to it so that the thread looks up
    std::thread thread;
};

// What the socket thread keeps of one connection it reads.
struct UnixSocketServer::Reading {
    ClientConnectionRef connection;
    std::string buffer;    // what has been read and is not yet a whole line
    bool watched = false;  // in the epoll set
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

    // Only the listener does not block: accepted sockets stay blocking for the threads that write
    // answers, and the socket thread reads them with MSG_DONTWAIT.
    UniqueFd listener(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!listener) throw SocketError::create(errno);
    sockaddr_un address = makeSocketAddress(path);
    if (::bind(listener.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        throw SocketError::bind(errno);
    ::chmod(path.c_str(), 0600);
    if (::listen(listener.get(), kBacklog) != 0) throw SocketError::listen(errno);

    std::vector<std::unique_ptr<Loop>> loops;
    for (size_t index = 0; index < loopCount(); ++index) {
        auto loop = std::make_unique<Loop>();
        loop->poller.reset(::epoll_create1(EPOLL_CLOEXEC));
        if (!loop->poller) throw SocketError::create(errno);
        loop->wake.reset(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
        if (!loop->wake) throw SocketError::create(errno);
        if (!addListener(loop->poller.get(), listener.get())) throw SocketError::create(errno);
        epoll_event entry{};
        entry.events = EPOLLIN;
        entry.data.ptr = &wakeTag;
        if (::epoll_ctl(loop->poller.get(), EPOLL_CTL_ADD, loop->wake.get(), &entry) != 0)
            throw SocketError::create(errno);
        loops.push_back(std::move(loop));
    }

    shared_->events.setCapacity(kEventCapacity);
    std::lock_guard guard(shared_->lock);
    shared_->listener = std::move(listener);
    shared_->loops = std::move(loops);
    shared_->started = true;
    shared_->accepting = true;
    for (auto& loop : shared_->loops) loop->thread = std::thread(&UnixSocketServer::serve, shared_, std::ref(*loop));
}

void UnixSocketServer::stop() {
    std::map<uint64_t, ClientConnectionRef> taken;
    {
        std::lock_guard guard(shared_->lock);
        if (shared_->stopping) return;
        shared_->stopping = true;
        taken.swap(shared_->connections);
    }
    // The loops are no longer changed once stopping is set.
    for (auto& loop : shared_->loops) {
        uint64_t one = 1;
        (void)!::write(loop->wake.get(), &one, sizeof one);
    }
    // Shut down, not closed: the socket threads release each descriptor themselves.
    for (auto& [id, connection] : taken) connection->close();
    shared_->events.finish();  // a socket thread waiting for room goes on, and its pushes end
    for (auto& loop : shared_->loops)
        if (loop->thread.joinable()) loop->thread.join();

    std::lock_guard guard(shared_->lock);
    shared_->listener.reset();
    shared_->loops.clear();
    shared_->accepting = false;
}

void UnixSocketServer::serve(const std::shared_ptr<Shared>& shared, Loop& loop) {
    ::pthread_setname_np(::pthread_self(), "bridge-socket");
    const int poller = loop.poller.get();
    const int listener = shared->listener.get();
    // On the heap: a read may take a whole chunk at once.
    std::unique_ptr<char[]> chunk(new char[kReadChunk]);
    std::map<uint64_t, std::unique_ptr<Reading>> reading;
    std::vector<TransportEvent> batch;  // this turn's events, and the ends left from the last turn
    std::vector<Reading*> touched;      // connections accepted or read in this turn
    ClientConnection::Turn turn{&loop, {}};
    epoll_event ready[kReadyPerTurn];
    bool resting = false;  // the listener rests after a transient failure, until `resumeAccepting`
    std::chrono::steady_clock::time_point resumeAccepting;

    for (;;) {
        // Ends left from the last turn wait a moment for company, so that a busy socket hands them
        // over with the next calls instead of in a turn (and an executor task) of their own.
        int timeout = batch.empty() ? -1 : kEndsLinger;
        if (resting) {
            auto left =
                std::chrono::ceil<std::chrono::milliseconds>(resumeAccepting - std::chrono::steady_clock::now());
            int rest = static_cast<int>(std::max<int64_t>(left.count(), 0));
            timeout = timeout < 0 ? rest : std::min(timeout, rest);
        }
        int count = ::epoll_wait(poller, ready, kReadyPerTurn, timeout);
        if (count < 0 && errno != EINTR) {
            Log::bridge().fault("waiting on the bridge socket failed: " + errorName(errno));
            break;
        }
        if (shared->isStopping()) break;
        if (resting && std::chrono::steady_clock::now() >= resumeAccepting) {
            resting = false;
            addListener(poller, listener);
        }

        for (int index = 0; index < count; ++index) {
            void* tag = ready[index].data.ptr;
            if (tag == &wakeTag) {
                uint64_t value;
                (void)!::read(loop.wake.get(), &value, sizeof value);
            } else if (tag == &listenerTag) {
                // After a transient failure the listener rests (it is taken out of the set, so the
                // connections go on being served) and is put back after the pause.
                if (acceptWaiting(*shared, loop, reading, touched, chunk.get(), batch)) {
                    ::epoll_ctl(poller, EPOLL_CTL_DEL, listener, nullptr);
                    resting = true;
                    resumeAccepting = std::chrono::steady_clock::now() +
                                      std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                          std::chrono::duration<double>(shared->options.acceptRetryPause));
                }
            } else {
                auto* entry = static_cast<Reading*>(tag);
                if (readFrom(*entry, chunk.get(), batch)) {
                    touched.push_back(entry);
                } else {
                    uint64_t id = entry->connection->id();
                    end(*shared, loop, *entry, batch);
                    reading.erase(id);
                }
            }
        }

        if (!batch.empty()) {
            if (shared->options.deliver) {
                // Connections the handler closes are ended below, without a shutdown call each.
                struct InTurn {
                    explicit InTurn(ClientConnection::Turn* turn) { ClientConnection::currentTurn = turn; }
                    ~InTurn() { ClientConnection::currentTurn = nullptr; }
                } inTurn(&turn);
                shared->options.deliver(batch);
            } else {
                for (auto& event : batch) shared->events.push(std::move(event));
            }
            batch.clear();
        }

        // A connection answered and closed meanwhile ends now, without a turn of its own; a new one
        // still open joins the set. (A hook writes its lines as it connects, so most calls are read,
        // answered and closed before their connection ever needs watching.) The ends go with the
        // next turn, which waits at most kEndsLinger for something to happen.
        for (Reading* entry : touched) {
            if (!entry->connection->isClosed()) {
                if (entry->watched || watch(loop, *entry)) continue;
            }
            uint64_t id = entry->connection->id();
            end(*shared, loop, *entry, batch);
            reading.erase(id);
        }
        touched.clear();
        // Closed by the handler though not read in this turn (a connection held open since an
        // earlier one): not shut down, so it ends here.
        for (uint64_t id : turn.closed) {
            auto found = reading.find(id);
            if (found == reading.end()) continue;
            end(*shared, loop, *found->second, batch);
            reading.erase(found);
        }
        turn.closed.clear();
    }

    {
        std::lock_guard guard(shared->lock);
        shared->accepting = false;
    }
    // Stopping: every connection still read is released; its end is not reported, since the
    // stream has finished.
    for (auto& [id, entry] : reading) {
        entry->connection->close();
        entry->connection->releaseDescriptor();
    }
}

bool UnixSocketServer::acceptWaiting(Shared& shared, Loop& loop, std::map<uint64_t, std::unique_ptr<Reading>>& reading,
                                     std::vector<Reading*>& touched, char* chunk, std::vector<TransportEvent>& batch) {
    const uid_t ownUser = shared.ownUser;
    const int listener = shared.listener.get();
    for (int accepted = 0; accepted < kAcceptsPerTurn; ++accepted) {
        UniqueFd socket(::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC));
        if (!socket) {
            int error = errno;
            if (error == EAGAIN || error == EWOULDBLOCK) return false;
            if (error == EINTR) continue;
            if (!isTransientAcceptError(error)) {
                Log::bridge().fault("accept failed, no longer listening: " + errorName(error));
                ::epoll_ctl(loop.poller.get(), EPOLL_CTL_DEL, listener, nullptr);
                std::lock_guard guard(shared.lock);
                shared.accepting = false;
                return false;
            }
            if (shared.acceptFailing.exchange(error) != error)
                Log::bridge().error("accept failed, retrying: " + errorName(error));
            return true;
        }
        if (shared.acceptFailing.load(std::memory_order_relaxed) != 0 && shared.acceptFailing.exchange(0) != 0)
            Log::bridge().notice("accepting again");

        auto user = shared.peerUser(socket.get());
        if (!user || *user != ownUser) {
            socket.reset();
            Log::bridge().notice("refused a connection from another user");
            continue;
        }

        auto entry = std::make_unique<Reading>();
        {
            std::lock_guard guard(shared.lock);
            if (shared.stopping) return false;
            uint64_t id = shared.nextID++;
            entry->connection = std::make_shared<ClientConnection>(id, std::move(socket), &loop);
            shared.connections.emplace(id, entry->connection);
        }
        // Its lines are most likely there already: read them at once. It joins the epoll set at
        // the end of the turn, unless it has been answered and closed by then.
        Reading* raw = entry.get();
        reading.emplace(raw->connection->id(), std::move(entry));
        if (readFrom(*raw, chunk, batch)) {
            touched.push_back(raw);
        } else {
            uint64_t id = raw->connection->id();
            end(shared, loop, *raw, batch);
            reading.erase(id);
        }
    }
    return false;
}

bool UnixSocketServer::watch(Loop& loop, Reading& reading) {
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.ptr = &reading;
    if (::epoll_ctl(loop.poller.get(), EPOLL_CTL_ADD, reading.connection->descriptor(), &event) != 0) {
        Log::bridge().error("could not watch a hook connection: " + errorName(errno));
        return false;
    }
    reading.watched = true;
    return true;
}

bool UnixSocketServer::readFrom(Reading& reading, char* chunk, std::vector<TransportEvent>& batch) {
    const int fd = reading.connection->descriptor();
    for (;;) {
        ssize_t count = ::recv(fd, chunk, kReadChunk, MSG_DONTWAIT);
        if (count > 0) {
            std::vector<BridgeEnvelope> envelopes;
            try {
                // The whole lines are decoded in the chunk; only an unfinished one is kept.
                envelopes = BridgeCodec::drainLines<BridgeEnvelope>(
                    reading.buffer, std::string_view(chunk, static_cast<size_t>(count)));
            } catch (...) {
                return false;  // an over-long or undecodable line ends the conversation
            }
            for (auto& envelope : envelopes) {
                TransportEvent& event = batch.emplace_back();
                event.value.emplace<TransportEvent::Envelope>(
                    TransportEvent::Envelope{std::move(envelope), reading.connection});
            }
            if (reading.buffer.empty() && reading.buffer.capacity() > kIdleBufferCapacity)
                std::string().swap(reading.buffer);
            // The rest, if any, is read on the next turn, after the other connections had theirs.
            return true;
        }
        if (count < 0 && errno == EINTR) continue;
        if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;
        return false;  // end of file, or a read error
    }
}

void UnixSocketServer::end(Shared& shared, Loop& loop, Reading& reading, std::vector<TransportEvent>& batch) {
    const ClientConnectionRef& connection = reading.connection;
    {
        std::lock_guard guard(shared.lock);
        auto entry = shared.connections.find(connection->id());
        if (entry != shared.connections.end() && entry->second == connection) shared.connections.erase(entry);
    }
    // Out of the set before the number is released, so that a later accept of the same number
    // starts clean.
    if (reading.watched) ::epoll_ctl(loop.poller.get(), EPOLL_CTL_DEL, connection->descriptor(), nullptr);
    connection->releaseDescriptor();
    TransportEvent& event = batch.emplace_back();
    event.value.emplace<TransportEvent::Disconnected>(TransportEvent::Disconnected{connection});
}

}  // namespace corvane
