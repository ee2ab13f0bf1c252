/*
 * Checks the ground the socket code stands on: where the socket file lies, how long its path may
 * be, how errors are told apart, how bytes are written in full and how the limit on open files is
 * raised. The path tests change the environment and so run in an isolated home. The write and
 * limit tests use real descriptors and the real process limit, and must put back what they change.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>

#include "Socket/OpenFileLimit.hpp"
#include "Socket/SocketError.hpp"
#include "Socket/SocketPath.hpp"
#include "Support/SocketTestSupport.hpp"
#include "Support/TestEnvironment.hpp"

namespace corvane {
namespace {

using test::IsolatedTest;

class SocketPathTest : public IsolatedTest {};

// The bridge has one fixed place per data folder. CORVANE_STATE_HOME does not move it, while
// XDG_DATA_HOME does, with ~/.local/share as the fallback when it is unset. The demo gets a file
// name of its own, so it does not take the path of the normal one.
TEST_F(SocketPathTest, LivesInTheApplicationSupportFolderWhateverTheStateFolder) {
    auto support = home.root() / ".local/share/Corvane";
    EXPECT_EQ(SocketPath::defaultPath(), (support / "bridge.sock").string());
    EXPECT_EQ(SocketPath::listening(false), (support / "bridge.sock").string());
    EXPECT_EQ(SocketPath::listening(true), (support / "bridge-demo.sock").string());

    home.setEnv("CORVANE_STATE_HOME", (home.root() / "state").string());
    EXPECT_EQ(SocketPath::defaultPath(), (support / "bridge.sock").string());
    EXPECT_EQ(SocketPath::listening(true), (support / "bridge-demo.sock").string());

    home.setEnv("XDG_DATA_HOME", std::nullopt);
    EXPECT_EQ(SocketPath::defaultPath(), (home.root() / ".local/share/Corvane/bridge.sock").string());
    home.setEnv("XDG_DATA_HOME", "/srv/data");
    EXPECT_EQ(SocketPath::defaultPath(), "/srv/data/Corvane/bridge.sock");
}

// The limit of 104 includes the closing zero byte, so 103 characters are the longest path that
// fits. Linux itself has room for 108, but a path of 107 is refused all the same.
TEST(SocketAddressTest, KeepsTheHundredAndFourByteRule) {
    struct Case {
        size_t length;
        bool fits;
    } cases[] = {{1, true}, {103, true}, {104, false}, {107, false}, {300, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        std::string path = "/" + std::string(c.length - 1, 'a');
        if (c.fits) {
            sockaddr_un address = makeSocketAddress(path);
            EXPECT_EQ(address.sun_family, AF_UNIX);
            EXPECT_EQ(std::string(address.sun_path), path);
            // At length 103 this is the last byte within the limit, and it must still be zero.
            EXPECT_EQ(address.sun_path[c.length], '\0');
        } else {
            try {
                makeSocketAddress(path);
                ADD_FAILURE() << "no error";
            } catch (const SocketError& error) {
                EXPECT_EQ(error.value(), SocketError::Case(SocketError::PathTooLong{c.length, 104}));
            }
        }
    }
}

TEST(SocketErrorTest, NamesItsCaseAndKeepsTheErrorNumber) {
    struct Case {
        SocketError error;
        std::string_view name;
        int32_t errorNumber;
    } cases[] = {
        {SocketError::create(EMFILE), "create", EMFILE},
        {SocketError::bind(EADDRINUSE), "bind", EADDRINUSE},
        {SocketError::listen(EINVAL), "listen", EINVAL},
        {SocketError::connect(ECONNREFUSED), "connect", ECONNREFUSED},
        {SocketError::pathTooLong(120, 104), "pathTooLong", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name));
        EXPECT_EQ(toString(c.error.value()), c.name);
        EXPECT_EQ(c.error.errorNumber(), c.errorNumber);
    }
    EXPECT_EQ(SocketError::connect(2), SocketError::connect(2));
    // The same number from a different call is a different error.
    EXPECT_FALSE(SocketError::connect(2) == SocketError::bind(2));
}

TEST(WriteAllTest, WritesEverythingAndFailsQuietlyOnAClosedPeer) {
    int pair[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
    // Writing nothing counts as success.
    EXPECT_TRUE(writeAll(pair[0], ""));

    // Far more than a socket buffer: only complete with a reader on the other side.
    std::string big(3 * 1024 * 1024, 'x');
    // A different letter every 4099 bytes makes a lost, repeated or misplaced piece show up in the
    // comparison; a run of x alone would show only a wrong length.
    for (size_t i = 0; i < big.size(); i += 4099) big[i] = static_cast<char>('a' + i % 26);
    std::string received;
    std::thread reader([&] { received = test::readAvailable(pair[1], 10); });
    EXPECT_TRUE(writeAll(pair[0], big));
    ::shutdown(pair[0], SHUT_WR);
    // The shutdown above gives the reader its end of stream. The join must come before the
    // comparison, because the thread fills the string.
    reader.join();
    EXPECT_EQ(received, big);

    // The peer has gone: an error, not SIGPIPE (which would end this test process).
    ::close(pair[1]);
    EXPECT_FALSE(writeAll(pair[0], "after the peer left\n"));
    ::close(pair[0]);
}

TEST(OpenFileLimitTest, RaisesTheSoftLimitToTheHardLimit) {
    // The limit belongs to the whole process, so the original is kept and set again at the end for
    // the tests that follow.
    rlimit original{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &original), 0);
    // The soft limit is about to be set to 256, and the hard limit must lie clearly above that for
    // a raise to be visible.
    if (original.rlim_max != RLIM_INFINITY && original.rlim_max < 512) GTEST_SKIP() << "hard limit too low to lower";
    rlimit lowered = original;
    // Only the soft limit is lowered. Lowering the hard limit could not be undone without
    // privileges.
    lowered.rlim_cur = 256;
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &lowered), 0);

    auto result = raiseOpenFileLimit();
    rlimit now{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &now), 0);
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(*result, now.rlim_cur);
    // With an unlimited hard limit the system may not grant that value, so there the test asks
    // only for more than 256.
    if (original.rlim_max != RLIM_INFINITY)
        EXPECT_EQ(now.rlim_cur, original.rlim_max);
    else
        EXPECT_GT(now.rlim_cur, 256u);
    EXPECT_EQ(raiseOpenFileLimit(), now.rlim_cur);  // already there: unchanged

    ::setrlimit(RLIMIT_NOFILE, &original);
}

}  // namespace
}  // namespace corvane
