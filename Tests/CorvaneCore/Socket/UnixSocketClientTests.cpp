/*
 * Checks the client end of the bridge against real Unix sockets, with a scripted application on
 * the other side. A call connects, checks which user is listening, writes its envelopes as lines
 * and, if asked to, waits for a directive. Connecting can fail loudly with an exception or quietly
 * through an option, and the later stages end without a directive when something goes wrong. The
 * last tests hold the other side still at each stage, because no stage may block the caller for
 * good.
 */
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "Socket/SocketError.hpp"
#include "Socket/SocketPath.hpp"
#include "Socket/UnixSocketClient.hpp"
#include "Support/SocketTestSupport.hpp"
#include "Support/TestEnvironment.hpp"
#include "Support/Wait.hpp"

namespace corvane {
namespace {

using test::line;
using test::readAvailable;
using test::samplePayload;
using test::ScriptedListener;
using test::SocketFolder;

const HookDirective kAllow{HookDirective::Action::allow, std::string("fine"), std::nullopt};
const HookDirective kDeny{HookDirective::Action::deny, std::string("no"), std::nullopt};

// The hello goes first and the payload second, and the tests compare the received bytes in this
// order. The flag tells the application whether an answer is wanted; whether the client waits is a
// separate argument of the send, so the tests pass both.
std::vector<BridgeEnvelope> hookCall(bool wantsDirective) {
    return {BridgeEnvelope::hello(), BridgeEnvelope::hookPayload(samplePayload("client", wantsDirective))};
}

class UnixSocketClientTest : public ::testing::Test {
protected:
    // The folder is declared before the path because members are initialised in this order and the
    // path is built from it.
    SocketFolder folder;
    std::string path = folder.path("bridge.sock");
};

TEST_F(UnixSocketClientTest, WithNoApplicationConnectFailsAndNoDescriptorStaysOpen) {
    // The count is taken before and after, so a socket left open by a failed connect would be
    // noticed.
    size_t before = test::openDescriptorCount();
    try {
        UnixSocketClient::send(path, hookCall(true), true, 1);
        ADD_FAILURE() << "connected to nothing";
    } catch (const SocketError& error) {
        EXPECT_EQ(error.value(), SocketError::Case(SocketError::Connect{ENOENT}));
    }

    // A stale socket file with nobody listening.
    int stale = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address = makeSocketAddress(path);
    ASSERT_EQ(::bind(stale, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ::close(stale);
    try {
        UnixSocketClient::send(path, hookCall(true), true, 1);
        ADD_FAILURE() << "connected to a stale file";
    } catch (const SocketError& error) {
        EXPECT_EQ(error.value(), SocketError::Case(SocketError::Connect{ECONNREFUSED}));
    }
    EXPECT_EQ(test::openDescriptorCount(), before);
}

TEST_F(UnixSocketClientTest, WithNoApplicationTheErrorCanComeBackWithoutAThrow) {
    const size_t before = test::openDescriptorCount();
    int unreachable = 0;
    UnixSocketClientOptions options;
    // With this pointer set, a failed connect stores its error number there and the send returns
    // empty. Without it the same failure throws, as in the test above.
    options.unreachable = &unreachable;
    EXPECT_EQ(UnixSocketClient::send(path, hookCall(true), true, 1, options), std::nullopt);
    EXPECT_EQ(unreachable, ENOENT);

    int stale = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address = makeSocketAddress(path);
    ASSERT_EQ(::bind(stale, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ::close(stale);
    EXPECT_EQ(UnixSocketClient::send(path, hookCall(true), true, 1, options), std::nullopt);
    EXPECT_EQ(unreachable, ECONNREFUSED);
    EXPECT_EQ(test::openDescriptorCount(), before);
}

TEST_F(UnixSocketClientTest, APathOf104BytesIsRefusedBeforeConnecting) {
    // The slash and 103 letters make 104 bytes, one more than fits beside the closing zero. The
    // error carries the length first and the limit second.
    std::string tooLong = "/" + std::string(103, 'p');
    try {
        UnixSocketClient::send(tooLong, hookCall(false), false, 1);
        ADD_FAILURE();
    } catch (const SocketError& error) {
        EXPECT_EQ(error.value(), SocketError::Case(SocketError::PathTooLong{104, 104}));
    }
}

TEST_F(UnixSocketClientTest, WithoutAwaitingItReturnsOnceTheLinesAreWritten) {
    // Both variables are used by the script on the listener's side, so they are declared outside
    // the block and outlive the listener.
    std::atomic<bool> release{false};
    std::string received;
    {
        ScriptedListener application(path, [&](int fd) {
            // Reads nothing yet: it holds still until the test lets it go.
            test::waitUntil([&] { return release.load(); }, std::chrono::seconds(30));
            received = readAvailable(fd, 2);
        });
        auto started = std::chrono::steady_clock::now();
        // The time-out given here is the very long one for blocking hooks, and it must play no
        // part when no answer is awaited.
        EXPECT_EQ(UnixSocketClient::send(path, hookCall(false), false, HookDirective::blockingWait), std::nullopt);
        // It returns without the day-long wait and without the 30 s the application holds still,
        // with room for a busy machine.
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
        release = true;
    }
    auto expected = hookCall(false);
    // The client has long closed its end by the time the application reads. Bytes already written
    // stay readable in the socket, so the call arrives whole.
    EXPECT_EQ(received, line(expected[0]) + line(expected[1]));
}

// Lines with a hello or a payload are passed over until something decides the matter. A directive
// gives the answer, and an ack or a malformed line ends the wait with none, even if a directive
// follows. A line counts only once its newline has arrived.
TEST_F(UnixSocketClientTest, RepliesGiveTheFirstDirectiveOrNone) {
    std::string directiveLine = line(BridgeEnvelope::directive(kAllow));
    struct Case {
        const char* name;
        std::vector<std::string> writes;  // each a separate write, with a pause between
        std::optional<HookDirective> expected;
    } cases[] = {
        {"one line", {directiveLine}, kAllow},
        {"split over reads",
         {directiveLine.substr(0, 5), directiveLine.substr(5, 9), directiveLine.substr(14)},
         kAllow},
        {"hello first", {line(BridgeEnvelope::hello()) + directiveLine}, kAllow},
        {"payload first", {line(BridgeEnvelope::hookPayload(samplePayload("x"))), directiveLine}, kAllow},
        {"only the first directive", {directiveLine + line(BridgeEnvelope::directive(kDeny))}, kAllow},
        {"ack first", {line(BridgeEnvelope::ack()) + directiveLine}, std::nullopt},
        {"ack", {line(BridgeEnvelope::ack())}, std::nullopt},
        {"closed without a line", {}, std::nullopt},
        {"malformed", {"{\"directive\":{\"_0\":{\"action\":\"deferToAgent\"}}}\n", directiveLine}, std::nullopt},
        {"unfinished line then close", {directiveLine.substr(0, directiveLine.size() - 1)}, std::nullopt},
    };
    auto call = hookCall(true);
    std::string expectedBytes = line(call[0]) + line(call[1]);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string received;
        std::optional<HookDirective> result;
        {
            ScriptedListener application(path, [&](int fd) {
                // Reading the exact length of the call shows that the client wrote both lines
                // before it began to wait.
                received = test::readExactly(fd, expectedBytes.size(), 2);
                for (const auto& bytes : c.writes) {
                    // The result is not looked at, because the client may have hung up after an
                    // earlier line decided the answer.
                    writeAll(fd, bytes);
                    // The pieces must arrive apart, as a slow application sends them; the client
                    // reports nothing per piece, so a short gap separates them.
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
                }
            });
            result = UnixSocketClient::send(path, hookCall(true), true, 5);
        }
        EXPECT_EQ(result, c.expected);
        EXPECT_EQ(received, expectedBytes);
    }
}

// The client can see the data and the hang-up in the same wake-up. It has to read what is there
// before it treats the connection as ended, or the denial would be lost.
TEST_F(UnixSocketClientTest, ADirectiveWrittenTogetherWithTheCloseIsStillReturned) {
    auto call = hookCall(true);
    ScriptedListener application(path, [&](int fd) {
        test::readExactly(fd, line(call[0]).size() + line(call[1]).size(), 2);
        writeAll(fd, line(BridgeEnvelope::directive(kDeny)));
        ::shutdown(fd, SHUT_RDWR);
    });
    EXPECT_EQ(UnixSocketClient::send(path, hookCall(true), true, 5), kDeny);
}

TEST_F(UnixSocketClientTest, TimeOuts) {
    // Declared before the listener, so it is destroyed after it and the script can read it to the
    // end. Setting it in the last line frees the script, which would otherwise hold on for up to
    // 30 s.
    std::atomic<bool> done{false};
    ScriptedListener application(path, [&](int) {
        // A silent application: it answers nothing until the test lets it go.
        test::waitUntil([&] { return done.load(); }, std::chrono::seconds(30));
    });
    auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(UnixSocketClient::send(path, {}, true, 0.0005), std::nullopt);  // under a millisecond: no wait
    // No wait at all: far below the 30 s the application holds still, with room for a busy machine.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
    done = true;
}

TEST_F(UnixSocketClientTest, ASilentApplicationEndsTheWaitAtTheTimeOut) {
    std::atomic<bool> done{false};
    ScriptedListener application(path, [&](int) {
        // A silent application: it answers nothing until the test lets it go.
        test::waitUntil([&] { return done.load(); }, std::chrono::seconds(30));
    });
    auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(UnixSocketClient::send(path, hookCall(true), true, 0.3), std::nullopt);
    auto waited = std::chrono::steady_clock::now() - started;
    // Not before the time-out, and well before the application lets go after 30 s.
    EXPECT_GE(waited, std::chrono::milliseconds(290));
    EXPECT_LT(waited, std::chrono::milliseconds(300) + std::chrono::seconds(10));
    done = true;
}

TEST_F(UnixSocketClientTest, NoEnvelopesStillWaitsForTheAnswer) {
    // The starting value shows that the script really ran: it must be replaced by the empty
    // string, not merely left alone.
    std::string received = "unset";
    ScriptedListener application(path, [&](int fd) {
        // The application listens for a tenth of a second before it answers, so anything the
        // client wrote would be caught here.
        received = readAvailable(fd, 0.1);
        writeAll(fd, line(BridgeEnvelope::directive(kAllow)));
    });
    EXPECT_EQ(UnixSocketClient::send(path, {}, true, 5), kAllow);
    EXPECT_EQ(received, "");
}

// The hook checks who listens before it says anything: a listener of another user gets nothing.
TEST_F(UnixSocketClientTest, AListenerOfAnotherUserIsToldNothing) {
    std::string received = "unset";
    {
        ScriptedListener impostor(path, [&](int fd) {
            received = readAvailable(fd, 2);
            // The impostor even offers an allow, which must not come back as the answer.
            writeAll(fd, line(BridgeEnvelope::directive(kAllow)));
        });
        UnixSocketClientOptions options;
        // This option stands in for the lookup of the user behind the connection. One more than
        // our own id is sure to be a different user.
        options.peerUser = [](int) -> std::optional<uid_t> { return ::getuid() + 1; };
        EXPECT_EQ(UnixSocketClient::send(path, hookCall(true), true, 5, options), std::nullopt);
    }
    EXPECT_EQ(received, "");

    {
        ScriptedListener unknown(path, [&](int fd) { received = readAvailable(fd, 2); });
        UnixSocketClientOptions options;
        // When the user cannot be found out, the listener is treated like a stranger. The call
        // awaits no answer, which shows that the check does not depend on waiting.
        options.peerUser = [](int) -> std::optional<uid_t> { return std::nullopt; };
        EXPECT_EQ(UnixSocketClient::send(path, hookCall(false), false, 5, options), std::nullopt);
    }
    EXPECT_EQ(received, "");
}

// The call in its two halves: whether anybody listens is known before the envelopes are made,
// and the lines then go out together, as one write.
TEST_F(UnixSocketClientTest, ConnectingFirstThenExchangingWritesTheCallAtOnce) {
    const size_t before = test::openDescriptorCount();
    int unreachable = 0;
    UnixSocketClientOptions options;
    options.unreachable = &unreachable;
    // With the option set the failure gives an empty descriptor and the error number; the next
    // call, without options, throws for the same path.
    EXPECT_FALSE(UnixSocketClient::connect(path, options));
    EXPECT_EQ(unreachable, ENOENT);
    EXPECT_THROW(UnixSocketClient::connect(path), SocketError);
    // An empty descriptor is accepted and gives no answer, so a caller may pass on a failed
    // connect unchecked.
    EXPECT_EQ(UnixSocketClient::exchange(UniqueFd(), hookCall(true), true, 5), std::nullopt);

    auto call = hookCall(true);
    const std::string expectedBytes = line(call[0]) + line(call[1]);
    std::string firstRead;
    {
        ScriptedListener application(path, [&](int fd) {
            pollfd ready{fd, POLLIN, 0};
            ASSERT_EQ(::poll(&ready, 1, 5000), 1);
            // Both lines are there at the first wake-up, not the hello alone.
            std::string chunk(expectedBytes.size() * 2, '\0');
            ssize_t count = ::recv(fd, chunk.data(), chunk.size(), 0);
            ASSERT_GT(count, 0);
            firstRead.assign(chunk.data(), static_cast<size_t>(count));
            writeAll(fd, line(BridgeEnvelope::directive(kDeny)));
        });
        UniqueFd connection = UnixSocketClient::connect(path, options);
        ASSERT_TRUE(connection);
        // The exchange takes over the descriptor and closes it. The count at the end of the test
        // would show one left open.
        EXPECT_EQ(UnixSocketClient::exchange(std::move(connection), call, true, 5), kDeny);
    }
    EXPECT_EQ(firstRead, expectedBytes);

    // A listener of another user gets no connection to write to.
    std::string impostorReceived = "unset";
    {
        ScriptedListener impostor(path, [&](int fd) { impostorReceived = readAvailable(fd, 0.5); });
        UnixSocketClientOptions otherUser;
        otherUser.peerUser = [](int) -> std::optional<uid_t> { return ::getuid() + 1; };
        // The user is checked while connecting, so a refused listener never gets as far as an
        // exchange.
        EXPECT_FALSE(UnixSocketClient::connect(path, otherUser));
    }
    EXPECT_EQ(impostorReceived, "");
    EXPECT_EQ(test::openDescriptorCount(), before);
}

TEST_F(UnixSocketClientTest, AnAnswerWaitingBeforeTheCallIsWrittenIsStillTheAnswer) {
    // The application answers as soon as it accepts, before the call is even written: the answer
    // is there when the wait begins, and the call still reaches the application whole.
    auto call = hookCall(true);
    const std::string expectedBytes = line(call[0]) + line(call[1]);
    std::atomic<bool> answered{false};
    std::string received;
    {
        ScriptedListener application(path, [&](int fd) {
            writeAll(fd, line(BridgeEnvelope::directive(kAllow)));
            answered = true;
            received = test::readExactly(fd, expectedBytes.size(), 5);
        });
        UniqueFd connection = UnixSocketClient::connect(path);
        ASSERT_TRUE(connection);
        // Waiting for the flag makes sure that the answer is already in the client's socket before
        // the first byte of the call is written.
        ASSERT_TRUE(test::waitUntil([&] { return answered.load(); }, std::chrono::seconds(5)));
        EXPECT_EQ(UnixSocketClient::exchange(std::move(connection), call, true, 5), kAllow);
    }
    EXPECT_EQ(received, expectedBytes);
}

TEST_F(UnixSocketClientTest, ACallLargerThanTheSocketBufferIsWrittenWhole) {
    // The first send takes what the buffer holds; the rest goes out as the application reads it.
    auto payload = samplePayload("large");
    // One mebibyte, 1,048,576 bytes, is more than the socket takes in one go, so the write has to
    // continue after a partial send.
    payload.payload = std::string(1 << 20, 'y');
    const std::vector<BridgeEnvelope> call{BridgeEnvelope::hello(), BridgeEnvelope::hookPayload(payload)};
    const std::string expectedBytes = line(call[0]) + line(call[1]);
    std::string received;
    {
        ScriptedListener application(path, [&](int fd) { received = test::readExactly(fd, expectedBytes.size(), 30); });
        // Without awaiting, an empty result says nothing about success. The bytes received are the
        // real check.
        EXPECT_EQ(UnixSocketClient::send(path, call, false, 5), std::nullopt);
    }
    EXPECT_EQ(received.size(), expectedBytes.size());
    // Compared as a plain condition, so that a failure does not print a megabyte of text.
    EXPECT_TRUE(received == expectedBytes);
}

// A listening socket nobody accepts on, as a stopped application leaves it, with its backlog
// filled by `pending` connections that stay open.
struct StalledListener {
    // The struct owns this descriptor and the pending ones, and closes them when it goes out of
    // scope.
    int fd = -1;
    std::vector<int> pending;
    explicit StalledListener(const std::string& path) {
        fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address = makeSocketAddress(path);
        // A backlog of 0 still lets a connection or so wait, so it has to be filled by the loop
        // below.
        if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 0) != 0)
            ADD_FAILURE() << "cannot listen";
        for (int i = 0; i < 64; ++i) {
            // The sockets do not block, so the connect that finds the backlog full fails at once
            // instead of hanging the test.
            int client = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
            if (::connect(client, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
                ::close(client);
                // The first refusal means that the backlog is full. The bound of 64 is there only
                // to end the loop if that never happens.
                return;
            }
            pending.push_back(client);
        }
    }
    ~StalledListener() {
        for (int client : pending) ::close(client);
        ::close(fd);
    }
};

// The 60 s passed to the send cover the answer, not the connect, which has a deadline of its own.
// It applies whether or not an answer is awaited, and the caller sees EAGAIN.
TEST_F(UnixSocketClientTest, AFullBacklogEndsTheConnectAtItsDeadline) {
    StalledListener listener(path);
    // Without a waiting connection the backlog would not be full and the timing below would prove
    // nothing.
    ASSERT_FALSE(listener.pending.empty());
    const auto started = std::chrono::steady_clock::now();
    for (bool awaiting : {false, true}) {
        SCOPED_TRACE(awaiting);
        try {
            UnixSocketClient::send(path, hookCall(awaiting), awaiting, 60);
            ADD_FAILURE() << "connected to a full backlog";
        } catch (const SocketError& error) {
            EXPECT_EQ(error.value(), SocketError::Case(SocketError::Connect{EAGAIN}));
        }
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    // Two calls each use up the whole deadline. The lower bound, with half a second of slack,
    // shows that they really waited instead of failing at once.
    EXPECT_GE(seconds, 2 * UnixSocketClient::kConnectDeadline - 0.5);
    EXPECT_LT(seconds, 2 * UnixSocketClient::kConnectDeadline + 10);  // it once never returned
}

TEST_F(UnixSocketClientTest, APeerThatNeverReadsEndsTheWritesAtTheirDeadline) {
    int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address = makeSocketAddress(path);
    ASSERT_EQ(::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener, 4), 0);
    std::atomic<int> accepted{-1};
    // The connection is accepted so that the connect succeeds, but nobody reads from it. The
    // client's buffer fills up and the next write has to wait.
    std::thread acceptor([&] { accepted = ::accept(listener, nullptr, nullptr); });
    auto payload = samplePayload("large");
    // Five times the socket's send buffer, and no larger: the call encodes the whole payload within
    // the write deadline, which a sanitized build on a loaded machine takes seconds for at 4 MB.
    payload.payload = std::string(1 << 20, 'x');
    const auto started = std::chrono::steady_clock::now();
    // A write that runs out of time gives an empty result and no exception, even though part of
    // the call has gone out.
    EXPECT_EQ(UnixSocketClient::send(path, {BridgeEnvelope::hello(), BridgeEnvelope::hookPayload(payload)}, false, 60),
              std::nullopt);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    // Ending earlier would mean that the payload fitted in the buffers and the deadline was never
    // reached.
    EXPECT_GE(seconds, UnixSocketClient::kWriteDeadline - 0.5);
    EXPECT_LT(seconds, UnixSocketClient::kWriteDeadline + 20);  // it once never returned
    // The join comes first, so that the accepted descriptor is settled before it is closed.
    acceptor.join();
    if (accepted >= 0) ::close(accepted);
    ::close(listener);
}

TEST_F(UnixSocketClientTest, ARealListenerOfAnotherUserIsToldNothing) {
    // The tests above replace the user lookup. This one uses the real one, which needs a process
    // that can change its user.
    if (::getuid() != 0) GTEST_SKIP() << "needs root to listen as another user";
    // The child gives up root before it binds, so the folder must let other users create the
    // socket file.
    ASSERT_EQ(::chmod(folder.root().c_str(), 0777), 0);
    int report[2];
    ASSERT_EQ(::pipe(report), 0);
    sockaddr_un address = makeSocketAddress(path);
    // The listener has to be a separate process, because the user reported for a connection is
    // that of the process behind it.
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(report[0]);
        // The group must change first: once the user is no longer root, the process may not change
        // its group. The child ends through _exit with a different number for each step, so the
        // status names the step that failed and the test framework's own exit work does not run
        // twice.
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(2);
        int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 1) != 0)
            ::_exit(3);
        char ready = 'r';
        // The byte is sent after the listen, so the parent cannot connect too early.
        if (::write(report[1], &ready, 1) != 1) ::_exit(4);
        int connection = ::accept(fd, nullptr, nullptr);
        if (connection < 0) ::_exit(5);
        char bytes[64];
        pollfd entry{connection, POLLIN, 0};
        long total = 0;
        // The loop ends when the client closes, which gives a count of 0, or after 3 s of silence.
        while (::poll(&entry, 1, 3000) == 1) {
            ssize_t count = ::read(connection, bytes, sizeof bytes);
            if (count <= 0) break;
            total += count;
        }
        ::_exit(total == 0 ? 0 : 6);  // 0: the hook said nothing
    }
    ::close(report[1]);
    char ready = 0;
    // The parent has closed its own writing end, so if the child dies early this read returns 0
    // and the test fails instead of hanging.
    ASSERT_EQ(::read(report[0], &ready, 1), 1);
    ::close(report[0]);
    EXPECT_EQ(UnixSocketClient::send(path, hookCall(true), true, 5), std::nullopt);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // A child killed by a signal has no exit status, so a normal exit is asserted before the
    // status is read.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace corvane
