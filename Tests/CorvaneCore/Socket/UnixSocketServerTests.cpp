#include <gtest/gtest.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <future>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "Socket/SocketError.hpp"
#include "Socket/SocketPath.hpp"
#include "Socket/UnixSocketClient.hpp"
#include "Socket/UnixSocketServer.hpp"
#include "Support/SocketTestSupport.hpp"
#include "Support/SpeedGoal.hpp"
#include "Support/TestEnvironment.hpp"
#include "Support/Wait.hpp"
#include "Wire/BridgeCodec.hpp"

namespace corvane {
namespace {

using test::line;
using test::nextItem;
using test::RawClient;
using test::samplePayload;
using test::SocketFolder;
using test::waitUntil;

const TransportEvent::Envelope* asEnvelope(const std::optional<TransportEvent>& event) {
    return event ? std::get_if<TransportEvent::Envelope>(&event->value) : nullptr;
}
const TransportEvent::Disconnected* asDisconnected(const std::optional<TransportEvent>& event) {
    return event ? std::get_if<TransportEvent::Disconnected>(&event->value) : nullptr;
}

class UnixSocketServerTest : public ::testing::Test {
protected:
    SocketFolder folder;
    std::string path = folder.path("bridge.sock");
};

TEST_F(UnixSocketServerTest, CreatesAPrivateFolderAndSocketReplacingAStaleFile) {
    std::string nested = folder.path("a/b/bridge.sock");
    test::writeFile(folder.root() / "stale.sock", "left over by a crashed run");
    UnixSocketServer first(nested);
    first.start();
    EXPECT_EQ(test::modeOf(folder.root() / "a"), 0700u);
    EXPECT_EQ(test::modeOf(folder.root() / "a/b"), 0700u);
    struct stat info {};
    ASSERT_EQ(::stat(nested.c_str(), &info), 0);
    EXPECT_TRUE(S_ISSOCK(info.st_mode));
    EXPECT_EQ(info.st_mode & 07777, 0600u);

    UnixSocketServer second(folder.path("stale.sock"));
    ASSERT_NO_THROW(second.start());
    ASSERT_EQ(::stat(folder.path("stale.sock").c_str(), &info), 0);
    EXPECT_TRUE(S_ISSOCK(info.st_mode));
    RawClient client(folder.path("stale.sock"));
    EXPECT_TRUE(client.connected());
}

TEST_F(UnixSocketServerTest, ExistingFolderKeepsItsMode) {
    ASSERT_EQ(::chmod(folder.root().c_str(), 0750), 0);
    UnixSocketServer server(path);
    server.start();
    EXPECT_EQ(test::modeOf(folder.root()), 0750u);
}

TEST_F(UnixSocketServerTest, APathOf103BytesStartsAndOneOf104IsRefused) {
    std::string base = folder.root().string() + "/";
    std::string fits = base + std::string(103 - base.size(), 's');
    std::string tooLong = base + std::string(104 - base.size(), 't');
    ASSERT_EQ(fits.size(), 103u);

    UnixSocketServer good(fits);
    EXPECT_NO_THROW(good.start());
    EXPECT_TRUE(good.isAccepting());

    UnixSocketServer bad(tooLong);
    try {
        bad.start();
        ADD_FAILURE() << "started";
    } catch (const SocketError& error) {
        EXPECT_EQ(error.value(), SocketError::Case(SocketError::PathTooLong{104, 104}));
    }
    EXPECT_FALSE(bad.isAccepting());
}

TEST_F(UnixSocketServerTest, ASecondServerTakesThePathOver) {
    UnixSocketServer first(path);
    first.start();
    UnixSocketServer second(path);
    second.start();
    RawClient client(path);
    ASSERT_TRUE(client.connected());
    client.write(line(BridgeEnvelope::hello()));
    EXPECT_TRUE(asEnvelope(nextItem(second.events())));
    EXPECT_FALSE(first.events().popFor(std::chrono::milliseconds(100)));
    EXPECT_TRUE(first.isAccepting());  // still listening, on a socket nobody can reach
}

TEST_F(UnixSocketServerTest, TheSameEnvelopesWhateverTheChunking) {
    UnixSocketServer server(path);
    server.start();
    auto payload = samplePayload("chunks");
    std::string bytes = line(BridgeEnvelope::hello()) + "\n" + line(BridgeEnvelope::hookPayload(payload));

    struct Case {
        const char* name;
        size_t chunk;
    } cases[] = {{"one write", bytes.size()}, {"a byte at a time", 1}, {"seven bytes at a time", 7}};
    uint64_t expectedID = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RawClient client(path);
        ASSERT_TRUE(client.connected());
        for (size_t at = 0; at < bytes.size(); at += c.chunk) {
            ASSERT_TRUE(client.write(std::string_view(bytes).substr(at, c.chunk)));
            if (c.chunk < bytes.size()) std::this_thread::yield();
        }
        client.close();

        auto first = nextItem(server.events());
        auto second = nextItem(server.events());
        auto third = nextItem(server.events());
        ASSERT_TRUE(asEnvelope(first));
        ASSERT_TRUE(asEnvelope(second));
        ASSERT_TRUE(asDisconnected(third));
        EXPECT_EQ(asEnvelope(first)->envelope, BridgeEnvelope::hello());
        EXPECT_EQ(asEnvelope(second)->envelope, BridgeEnvelope::hookPayload(payload));
        EXPECT_EQ(asEnvelope(first)->connection->id(), expectedID);
        EXPECT_EQ(asEnvelope(second)->connection, asEnvelope(first)->connection);
        EXPECT_EQ(asDisconnected(third)->connection, asEnvelope(first)->connection);
        EXPECT_TRUE(asDisconnected(third)->connection->isClosed());
        ++expectedID;
    }
    EXPECT_EQ(server.connectionCount(), 0u);
}

TEST_F(UnixSocketServerTest, AMalformedLineAfterAGoodOneInTheSameReadYieldsNeither) {
    UnixSocketServer server(path);
    server.start();
    RawClient client(path);
    client.write(line(BridgeEnvelope::hello()) + "{\"nothing\":{}}\n");
    EXPECT_TRUE(asDisconnected(nextItem(server.events())));
    EXPECT_EQ(client.readToEnd(), "");
}

TEST_F(UnixSocketServerTest, AnOverlongLineDropsThatConnectionAndTheServerGoesOn) {
    UnixSocketServer server(path);
    server.start();
    RawClient waiting(path);
    waiting.write(line(BridgeEnvelope::hello()));
    auto waitingEvent = nextItem(server.events());
    ASSERT_TRUE(asEnvelope(waitingEvent));

    {
        RawClient flooding(path);
        std::string flood(BridgeCodec::maxLineBytes + 1, 'x');
        std::thread writer([&] { flooding.write(flood); });
        auto dropped = nextItem(server.events());
        ASSERT_TRUE(asDisconnected(dropped));
        EXPECT_NE(asDisconnected(dropped)->connection->id(), asEnvelope(waitingEvent)->connection->id());
        writer.join();
    }

    RawClient next(path);
    next.write(line(BridgeEnvelope::hookPayload(samplePayload("after"))));
    auto event = nextItem(server.events());
    ASSERT_TRUE(asEnvelope(event));
    EXPECT_EQ(asEnvelope(event)->envelope.asHookPayload()->cwd, "/tmp/project/after");
    EXPECT_EQ(server.connectionCount(), 2u);  // the waiting hook is untouched
}

TEST_F(UnixSocketServerTest, APeerOfAnotherUserIsClosedWithoutAnyEvent) {
    std::atomic<int> accepted{0};
    UnixSocketServerOptions options;
    options.peerUser = [&](int fd) -> std::optional<uid_t> {
        if (accepted++ == 0) return ::getuid() + 1;
        return socketPeerUser(fd);
    };
    UnixSocketServer server(path, options);
    server.start();

    RawClient stranger(path);
    stranger.write(line(BridgeEnvelope::hello()) + line(BridgeEnvelope::hookPayload(samplePayload("x"))));
    EXPECT_EQ(stranger.readToEnd(), "");
    EXPECT_FALSE(server.events().popFor(std::chrono::milliseconds(100)));

    RawClient friendly(path);
    friendly.write(line(BridgeEnvelope::hello()));
    auto event = nextItem(server.events());
    ASSERT_TRUE(asEnvelope(event));
    EXPECT_EQ(asEnvelope(event)->connection->id(), 0u);
}

TEST_F(UnixSocketServerTest, ARealSecondUserIsRefused) {
    if (::getuid() != 0) GTEST_SKIP() << "needs root to run a client as another user";
    test::LogCapture log;
    UnixSocketServer server(path);
    server.start();
    // Let the other user reach the socket, so that only the peer check stands in the way.
    ASSERT_EQ(::chmod(folder.root().c_str(), 0755), 0);
    ASSERT_EQ(::chmod(path.c_str(), 0777), 0);

    std::string bytes = line(BridgeEnvelope::hello()) + line(BridgeEnvelope::hookPayload(samplePayload("nobody")));
    sockaddr_un address = makeSocketAddress(path);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(2);
        int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        if (fd < 0 || ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) ::_exit(3);
        writeAll(fd, bytes);
        pollfd entry{fd, POLLIN, 0};
        char byte;
        if (::poll(&entry, 1, 5000) != 1) ::_exit(4);
        ssize_t count = ::read(fd, &byte, 1);
        // Closed on us: an end of file, or a reset since our lines were never read.
        ::_exit(count == 0 || (count < 0 && errno == ECONNRESET) ? 0 : 5);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_FALSE(server.events().popFor(std::chrono::milliseconds(100)));
    EXPECT_TRUE(log.contains("bridge", "refused"));
}

TEST_F(UnixSocketServerTest, AnAnswerIsWrittenOnceAndNothingAfterTheClose) {
    UnixSocketServer server(path);
    server.start();
    RawClient client(path);
    client.write(line(BridgeEnvelope::hookPayload(samplePayload("gate", true))));
    auto event = nextItem(server.events());
    ASSERT_TRUE(asEnvelope(event));
    auto connection = asEnvelope(event)->connection;

    connection->send(BridgeEnvelope::ack());
    connection->close();
    connection->send(BridgeEnvelope::directive(HookDirective{HookDirective::Action::allow, {}, {}}));
    connection->close();
    EXPECT_TRUE(connection->isClosed());
    EXPECT_EQ(client.readToEnd(), line(BridgeEnvelope::ack()));
    EXPECT_TRUE(asDisconnected(nextItem(server.events())));
}

// Only the reader closes a descriptor; close() from elsewhere shuts the socket down. A plain
// close() would leave the reader blocked in read() while the hook keeps its end open.
TEST_F(UnixSocketServerTest, ClosingFromAnotherThreadWakesTheReaderWhichReleasesTheConnection) {
    UnixSocketServer server(path);
    server.start();
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        RawClient held(path);  // a hook that keeps its end open
        held.write(line(BridgeEnvelope::hello()));
        auto event = nextItem(server.events());
        ASSERT_TRUE(asEnvelope(event));
        auto connection = asEnvelope(event)->connection;
        connection->close();

        auto end = nextItem(server.events(), 2);
        ASSERT_TRUE(asDisconnected(end)) << "the reader was not woken";
        EXPECT_EQ(asDisconnected(end)->connection, connection);
        EXPECT_EQ(held.readToEnd(), "");

        // The next hook gets a connection of its own and nothing of it reaches the old one.
        RawClient next(path);
        next.write(line(BridgeEnvelope::hookPayload(samplePayload("next"))));
        next.close();
        auto payload = nextItem(server.events());
        ASSERT_TRUE(asEnvelope(payload));
        EXPECT_NE(asEnvelope(payload)->connection, connection);
        auto nextEnd = nextItem(server.events());
        ASSERT_TRUE(asDisconnected(nextEnd));
        EXPECT_EQ(asDisconnected(nextEnd)->connection, asEnvelope(payload)->connection);
    }
    EXPECT_EQ(server.connectionCount(), 0u);
}

TEST_F(UnixSocketServerTest, AfterStopNothingConnectsAndTheAcceptThreadHasEnded) {
    auto server = std::make_unique<UnixSocketServer>(path);
    server->start();
    RawClient held(path);
    held.write(line(BridgeEnvelope::hello()));
    auto event = nextItem(server->events());
    ASSERT_TRUE(asEnvelope(event));
    auto connection = asEnvelope(event)->connection;

    // A listener that is only closed leaves accept() blocked on Linux; stop() must not hang.
    auto stopped = std::make_shared<std::promise<void>>();
    std::thread([raw = server.get(), stopped] {
        raw->stop();
        stopped->set_value();
    }).detach();
    if (stopped->get_future().wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
        server.release();  // still blocked; leave it rather than wait forever
        FAIL() << "stop() did not end the accept thread";
    }
    EXPECT_FALSE(server->isAccepting());
    EXPECT_EQ(server->connectionCount(), 0u);
    EXPECT_TRUE(server->events().isFinished());
    while (server->events().tryPop()) {
    }
    EXPECT_FALSE(server->events().pop());  // the stream has ended
    EXPECT_EQ(held.readToEnd(), "");
    connection->send(BridgeEnvelope::ack());  // writes nothing, raises nothing

    RawClient late(path);
    EXPECT_FALSE(late.connected());
    EXPECT_THROW(UnixSocketClient::send(path, {BridgeEnvelope::hello()}, false, 1), SocketError);
    server->stop();                              // twice is harmless
    EXPECT_TRUE(std::filesystem::exists(path));  // the next start removes it
    server.reset();
}

// Out of descriptors, accept() fails with EMFILE; the loop rests and serves the hook once a
// descriptor is free again, instead of ending and leaving the application deaf.
// The server's socket threads that have begun to run, by the name each gives itself first.
size_t runningSocketThreads() {
    size_t running = 0;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream comm(task.path() / "comm");
        std::string name;
        std::getline(comm, name);
        running += name == "bridge-socket";
    }
    return running;
}

TEST_F(UnixSocketServerTest, TheAcceptLoopSurvivesRunningOutOfDescriptors) {
    test::LogCapture log;
    UnixSocketServerOptions options;
    options.acceptRetryPause = 0.02;
    UnixSocketServer server(path, options);
    server.start();
    // Only the accepts are to starve: a thread that is still starting when the limit drops would
    // meet it in the runtime's own work (the sanitizers open pipes there).
    const unsigned cores = std::thread::hardware_concurrency();
    const size_t threads = cores >= 4 ? 3 : cores > 1 ? 2 : 1;
    ASSERT_TRUE(test::waitUntil([&] { return runningSocketThreads() == threads; }));

    int client = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(client, 0);
    rlimit original{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &original), 0);
    int lowestFree = ::dup(0);
    ASSERT_GE(lowestFree, 0);
    ::close(lowestFree);
    rlimit starved = original;
    starved.rlim_cur = static_cast<rlim_t>(lowestFree);  // every number below is taken
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &starved), 0);

    sockaddr_un address = makeSocketAddress(path);
    int connected = ::connect(client, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    const bool sawFailure =
        test::waitUntil([&] { return log.contains("bridge", "accept failed, retrying"); }, std::chrono::seconds(2));
    ::setrlimit(RLIMIT_NOFILE, &original);
    ASSERT_EQ(connected, 0);
    EXPECT_TRUE(sawFailure);
    EXPECT_TRUE(server.isAccepting());

    ASSERT_TRUE(writeAll(client, line(BridgeEnvelope::hello())));
    EXPECT_TRUE(asEnvelope(nextItem(server.events())));
    // An accept already waiting when the limit dropped may have held a descriptor for the first
    // hook; either way the hook after it is served, once descriptors are free again.
    RawClient next(path);
    ASSERT_TRUE(next.write(line(BridgeEnvelope::hello())));
    EXPECT_TRUE(asEnvelope(nextItem(server.events())));
    EXPECT_TRUE(log.contains("bridge", "accepting again"));
    size_t failures = 0;
    for (const auto& entry : log.lines()) failures += entry.message.find("accept failed") != std::string::npos;
    EXPECT_EQ(failures, 1u);  // one line per run of failures, not one per retry
    ::close(client);
}

// Two hundred hooks at once: every envelope arrives once, in order per connection.
TEST_F(UnixSocketServerTest, TwoHundredSimultaneousHooks) {
    UnixSocketServer server(path);
    server.start();
    constexpr int kHooks = 200;
    constexpr int kPayloads = 3;
    std::atomic<int> failures{0};
    std::vector<std::thread> hooks;
    // Every wait below has its own deadline; the time of the whole is scripts/bench-socket-load's.
    test::SpeedGoal allServed("two hundred hooks at once, all served", std::chrono::seconds(20));
    for (int hook = 0; hook < kHooks; ++hook) {
        hooks.emplace_back([&, hook] {
            std::vector<BridgeEnvelope> envelopes{BridgeEnvelope::hello()};
            for (int n = 0; n < kPayloads; ++n)
                envelopes.push_back(
                    BridgeEnvelope::hookPayload(samplePayload(std::to_string(hook) + "-" + std::to_string(n))));
            try {
                UnixSocketClient::send(path, envelopes, false, 0);
            } catch (...) {
                ++failures;
            }
        });
    }
    for (auto& hook : hooks) hook.join();
    EXPECT_EQ(failures.load(), 0);

    std::map<uint64_t, std::vector<std::string>> byConnection;  // "hello", the payload tags, "end"
    int ended = 0;
    while (ended < kHooks) {
        auto event = nextItem(server.events(), 10);
        ASSERT_TRUE(event) << "only " << ended << " connections ended";
        if (const auto* envelope = asEnvelope(event)) {
            const auto* payload = envelope->envelope.asHookPayload();
            byConnection[envelope->connection->id()].push_back(payload ? *payload->cwd : "hello");
        } else {
            byConnection[asDisconnected(event)->connection->id()].push_back("end");
            ++ended;
        }
    }
    allServed.reached();
    ASSERT_EQ(byConnection.size(), static_cast<size_t>(kHooks));
    std::set<std::string> hooksSeen;
    for (const auto& [id, items] : byConnection) {
        SCOPED_TRACE(id);
        ASSERT_EQ(items.size(), static_cast<size_t>(kPayloads + 2));
        EXPECT_EQ(items.front(), "hello");
        EXPECT_EQ(items.back(), "end");
        std::string hook = items[1].substr(std::string("/tmp/project/").size());
        hook = hook.substr(0, hook.find('-'));
        for (int n = 0; n < kPayloads; ++n) EXPECT_EQ(items[1 + n], "/tmp/project/" + hook + "-" + std::to_string(n));
        hooksSeen.insert(hook);
    }
    EXPECT_EQ(hooksSeen.size(), static_cast<size_t>(kHooks));
}

// With a delivery handler, each turn's events go there instead of the stream. A call the handler
// answers and closes ends at once, its end in a later turn; one it leaves open is watched, and its
// later lines and its end arrive as they come.
TEST_F(UnixSocketServerTest, ADeliveryHandlerGetsTheTurnsAndMayAnswerAndClose) {
    std::mutex lock;
    std::vector<std::string> seen;  // "<connection id>:hello", ":payload <cwd>", ":end", in delivery order
    std::map<uint64_t, ClientConnectionRef> open;
    UnixSocketServerOptions options;
    options.deliver = [&](std::vector<TransportEvent>& batch) {
        std::lock_guard guard(lock);
        for (auto& event : batch) {
            if (const auto* envelope = std::get_if<TransportEvent::Envelope>(&event.value)) {
                std::string id = std::to_string(envelope->connection->id());
                const auto* payload = envelope->envelope.asHookPayload();
                if (!payload) {
                    seen.push_back(id + ":hello");
                    continue;
                }
                seen.push_back(id + ":payload " + *payload->cwd);
                if (payload->wantsDirective) {
                    envelope->connection->send(BridgeEnvelope::ack());
                    envelope->connection->close();
                } else {
                    open[envelope->connection->id()] = envelope->connection;
                }
            } else {
                seen.push_back(std::to_string(std::get<TransportEvent::Disconnected>(event.value).connection->id()) +
                               ":end");
            }
        }
    };
    UnixSocketServer server(path, options);
    server.start();
    auto seenSoFar = [&] {
        std::lock_guard guard(lock);
        return seen;
    };

    struct Case {
        const char* name;
        std::vector<std::string> pieces;  // written one after the other
    } cases[] = {
        {"all at once", {line(BridgeEnvelope::hello()) + line(BridgeEnvelope::hookPayload(samplePayload("a", true)))}},
        {"hello first", {line(BridgeEnvelope::hello()), line(BridgeEnvelope::hookPayload(samplePayload("b", true)))}},
    };
    uint64_t id = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RawClient hook(path);
        for (const auto& piece : c.pieces) {
            ASSERT_TRUE(hook.write(piece));
            // The pieces must arrive apart, as a slow writer sends them; the server reports nothing
            // per piece, so a short gap separates them.
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        EXPECT_EQ(hook.readToEnd(), line(BridgeEnvelope::ack()));
        std::string tag = c.pieces.size() == 1 ? "a" : "b";
        std::string at = std::to_string(id);
        ASSERT_TRUE(waitUntil([&] { return seenSoFar().size() == 3; }));
        EXPECT_EQ(seenSoFar(),
                  (std::vector<std::string>{at + ":hello", at + ":payload /tmp/project/" + tag, at + ":end"}));
        EXPECT_TRUE(waitUntil([&] { return server.connectionCount() == 0; }));
        std::lock_guard guard(lock);
        seen.clear();
        ++id;
    }

    // Left open by the handler: the connection stays, its next line comes in a later turn.
    RawClient held(path);
    ASSERT_TRUE(held.write(line(BridgeEnvelope::hookPayload(samplePayload("c")))));
    ASSERT_TRUE(waitUntil([&] { return seenSoFar().size() == 1; }));
    EXPECT_EQ(server.connectionCount(), 1u);
    ASSERT_TRUE(held.write(line(BridgeEnvelope::hookPayload(samplePayload("d")))));
    held.close();
    ASSERT_TRUE(waitUntil([&] { return seenSoFar().size() == 3; }));
    EXPECT_EQ(seenSoFar(), (std::vector<std::string>{"2:payload /tmp/project/c", "2:payload /tmp/project/d", "2:end"}));
    EXPECT_EQ(server.connectionCount(), 0u);
    EXPECT_FALSE(server.events().tryPop());  // nothing went to the stream
}

// A handler may close, on the socket's thread, a connection held open since an earlier turn and
// not read in this one: its hook still gets the answer and then the end, and the server lets it go.
TEST_F(UnixSocketServerTest, AConnectionHeldFromAnEarlierTurnMayBeClosedByTheHandler) {
    std::mutex lock;
    std::vector<ClientConnectionRef> held;
    std::vector<uint64_t> ended;
    UnixSocketServerOptions options;
    options.deliver = [&](std::vector<TransportEvent>& batch) {
        std::lock_guard guard(lock);
        for (auto& event : batch) {
            if (const auto* end = std::get_if<TransportEvent::Disconnected>(&event.value)) {
                ended.push_back(end->connection->id());
                continue;
            }
            const auto& envelope = std::get<TransportEvent::Envelope>(event.value);
            const auto* payload = envelope.envelope.asHookPayload();
            if (!payload) continue;
            if (*payload->cwd == "/tmp/project/hold") {
                held.push_back(envelope.connection);
                continue;
            }
            // The other call releases every held one, then is answered itself.
            for (auto& connection : held) {
                connection->send(BridgeEnvelope::ack());
                connection->close();
            }
            held.clear();
            envelope.connection->send(BridgeEnvelope::ack());
            envelope.connection->close();
        }
    };
    UnixSocketServer server(path, options);
    server.start();

    RawClient first(path), second(path);
    ASSERT_TRUE(first.write(line(BridgeEnvelope::hookPayload(samplePayload("hold", true)))));
    ASSERT_TRUE(second.write(line(BridgeEnvelope::hookPayload(samplePayload("hold", true)))));
    ASSERT_TRUE(waitUntil([&] {
        std::lock_guard guard(lock);
        return held.size() == 2;
    }));
    RawClient releasing(path);
    ASSERT_TRUE(releasing.write(line(BridgeEnvelope::hookPayload(samplePayload("go", true)))));
    EXPECT_EQ(releasing.readToEnd(), line(BridgeEnvelope::ack()));
    EXPECT_EQ(first.readToEnd(), line(BridgeEnvelope::ack()));
    EXPECT_EQ(second.readToEnd(), line(BridgeEnvelope::ack()));
    EXPECT_TRUE(waitUntil([&] { return server.connectionCount() == 0; }));
    EXPECT_TRUE(waitUntil([&] {
        std::lock_guard guard(lock);
        auto sorted = ended;
        std::sort(sorted.begin(), sorted.end());
        return sorted == std::vector<uint64_t>{0, 1, 2};
    }));
}

// A busy socket is served by more than one thread, each handing over the connections it
// accepted. A handler on one thread may answer and close a connection another thread holds: that
// hook still gets its answer and then the end.
TEST_F(UnixSocketServerTest, ConnectionsSpreadOverTheSocketThreadsAndAnyMayCloseAnother) {
    if (std::thread::hardware_concurrency() < 2) GTEST_SKIP() << "one socket thread on a single core";
    std::mutex lock;
    std::map<uint64_t, std::thread::id> servedBy;
    std::vector<ClientConnectionRef> held;
    UnixSocketServerOptions options;
    options.deliver = [&](std::vector<TransportEvent>& batch) {
        // A slow handler: while one thread is in here, the next connections wake the other.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        std::lock_guard guard(lock);
        for (auto& event : batch) {
            const auto* envelope = std::get_if<TransportEvent::Envelope>(&event.value);
            const auto* payload = envelope ? envelope->envelope.asHookPayload() : nullptr;
            if (!payload) continue;
            servedBy[envelope->connection->id()] = std::this_thread::get_id();
            if (*payload->cwd == "/tmp/project/hold") {
                held.push_back(envelope->connection);
                continue;
            }
            for (auto& connection : held) {
                connection->send(BridgeEnvelope::ack());
                connection->close();
            }
            held.clear();
            envelope->connection->send(BridgeEnvelope::ack());
            envelope->connection->close();
        }
    };
    UnixSocketServer server(path, options);
    server.start();

    auto threadsServing = [&] {
        std::lock_guard guard(lock);
        std::set<std::thread::id> threads;
        for (const auto& [id, thread] : servedBy) threads.insert(thread);
        return threads.size();
    };
    // On a busy machine one thread may take many connections before the other wakes, so hooks are
    // held sixteen at a time until both threads have served some (a bound that fails the test).
    constexpr size_t kMostHeld = 256;
    std::vector<std::unique_ptr<RawClient>> holders;
    while (holders.size() < kMostHeld) {
        holders.push_back(std::make_unique<RawClient>(path));
        ASSERT_TRUE(holders.back()->write(line(BridgeEnvelope::hookPayload(samplePayload("hold", true)))));
        if (holders.size() % 16 != 0) continue;
        ASSERT_TRUE(waitUntil([&] {
            std::lock_guard guard(lock);
            return held.size() == holders.size();
        }));
        if (threadsServing() >= 2) break;
    }
    EXPECT_GE(threadsServing(), 2u);

    RawClient releasing(path);
    ASSERT_TRUE(releasing.write(line(BridgeEnvelope::hookPayload(samplePayload("go", true)))));
    EXPECT_EQ(releasing.readToEnd(), line(BridgeEnvelope::ack()));
    for (auto& holder : holders) EXPECT_EQ(holder->readToEnd(), line(BridgeEnvelope::ack()));
    EXPECT_TRUE(waitUntil([&] { return server.connectionCount() == 0; }));
}

}  // namespace
}  // namespace corvane
