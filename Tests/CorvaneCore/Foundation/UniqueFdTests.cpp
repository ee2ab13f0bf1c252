/*
 * Real descriptors are handed to the guard, and the kernel is then asked whether each number is
 * still open, so the tests see the actual close and not just the guard's own state. Each test
 * takes one way ownership can end or pass on: scope exit, release, reset, move and explicit close.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <utility>

#include "Foundation/UniqueFd.hpp"

namespace corvane {
namespace {

// F_GETFD fails on a number that is not open. The kernel reuses freed numbers, so a test must open
// nothing between the expected close and this check.
bool isOpen(int fd) { return ::fcntl(fd, F_GETFD) >= 0; }

int openNull() {
    int fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    EXPECT_GE(fd, 0);
    return fd;
}

TEST(UniqueFd, ClosesItsDescriptorWhenItGoesAway) {
    int fd = openNull();
    {
        UniqueFd owned(fd);
        EXPECT_TRUE(owned);
        EXPECT_EQ(owned.get(), fd);
    }
    EXPECT_FALSE(isOpen(fd));
    EXPECT_FALSE(UniqueFd());
    EXPECT_FALSE(UniqueFd(-1).valid());
}

TEST(UniqueFd, ReleaseHandsTheDescriptorBackOpen) {
    int fd = openNull();
    {
        UniqueFd owned(fd);
        EXPECT_EQ(owned.release(), fd);
        EXPECT_FALSE(owned);
        EXPECT_EQ(owned.get(), -1);
    }
    EXPECT_TRUE(isOpen(fd));
    ::close(fd);
}

TEST(UniqueFd, ResetClosesTheOldDescriptorAndTakesTheNew) {
    int first = openNull();
    int second = openNull();
    UniqueFd owned(first);
    owned.reset(second);
    EXPECT_FALSE(isOpen(first));
    EXPECT_TRUE(isOpen(second));
    EXPECT_EQ(owned.get(), second);
    owned.reset();
    EXPECT_FALSE(isOpen(second));
    EXPECT_FALSE(owned);
}

TEST(UniqueFd, MovingPassesOwnershipSoTheDescriptorIsClosedOnce) {
    int fd = openNull();
    UniqueFd source(fd);
    UniqueFd target(std::move(source));
    EXPECT_FALSE(source);
    EXPECT_EQ(target.get(), fd);
    { UniqueFd gone(std::move(source)); }  // an empty guard closes nothing
    EXPECT_TRUE(isOpen(fd));

    int other = openNull();
    UniqueFd assigned(other);
    assigned = std::move(target);  // the assigned guard's own descriptor is closed first
    EXPECT_FALSE(isOpen(other));
    EXPECT_TRUE(isOpen(fd));
    EXPECT_EQ(assigned.get(), fd);
    EXPECT_FALSE(target);
}

TEST(UniqueFd, CloseReportsTheResultAndEmptiesTheGuard) {
    int ends[2];
    ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
    UniqueFd readEnd(ends[0]);
    UniqueFd writeEnd(ends[1]);
    EXPECT_EQ(writeEnd.close(), 0);
    EXPECT_FALSE(writeEnd);
    EXPECT_FALSE(isOpen(ends[1]));
    // Closing the old number a second time would give -1, or close whatever had taken that number
    // since.
    EXPECT_EQ(writeEnd.close(), 0);  // nothing left to close
    char byte;
    // A read reports end of file only once the last write end is closed. With one still open, this
    // read on an empty pipe would block and not fail.
    EXPECT_EQ(::read(readEnd.get(), &byte, 1), 0);  // the writer is gone: end of file
}

}  // namespace
}  // namespace corvane
