#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "CorvaneApp/Services/LaunchRules/InstanceLock.hpp"
#include "Support/TestEnvironment.hpp"

using namespace corvane;
namespace fs = std::filesystem;

class InstanceLockTest : public corvane::test::IsolatedTest {
protected:
    fs::path folder() const { return home.root() / "support/Corvane"; }
};

TEST_F(InstanceLockTest, OneHolderPerSocketName) {
    auto first = InstanceLock::acquire(folder() / "bridge.sock");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->path(), folder() / "bridge.sock.lock");
    EXPECT_EQ(corvane::test::modeOf(first->path()), 0600u);
    EXPECT_EQ(corvane::test::modeOf(folder()), 0700u);
    EXPECT_EQ(InstanceLock::acquire(folder() / "bridge.sock"), nullptr);
    // The demo socket has a lock of its own.
    auto demo = InstanceLock::acquire(folder() / "bridge-demo.sock");
    EXPECT_NE(demo, nullptr);
    first.reset();
    EXPECT_NE(InstanceLock::acquire(folder() / "bridge.sock"), nullptr);
}

TEST_F(InstanceLockTest, AnotherProcessCannotTakeItAndChildrenDoNotInheritIt) {
    auto lock = InstanceLock::acquire(folder() / "bridge.sock");
    ASSERT_NE(lock, nullptr);
    pid_t child = ::fork();
    if (child == 0) {
        // The child shares the descriptor until it execs; a fresh open must still be refused.
        bool refused = InstanceLock::acquire(folder() / "bridge.sock") == nullptr;
        ::_exit(refused ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    // After exec the descriptor is gone: a terminal that outlives us cannot hold the lock. The
    // pipe's write end is close-on-exec too, so its end of file says the child has exec'd.
    int ready[2];
    ASSERT_EQ(::pipe2(ready, O_CLOEXEC), 0);
    child = ::fork();
    if (child == 0) {
        ::execl("/bin/sleep", "sleep", "1", nullptr);
        ::_exit(127);
    }
    ::close(ready[1]);
    char byte;
    while (::read(ready[0], &byte, 1) > 0) {
    }
    ::close(ready[0]);
    lock.reset();
    EXPECT_NE(InstanceLock::acquire(folder() / "bridge.sock"), nullptr);
    ::kill(child, SIGTERM);
    ::waitpid(child, &status, 0);
}
