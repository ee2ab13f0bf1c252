/*
 * Checks how error codes and caught exceptions turn into one plain sentence, and which of them
 * count as a refused permission. A code has meaning only together with its domain, and whatever is
 * not recognised gets the fallback sentence. The table covers pairs of domain and code; the second
 * test covers the standard error types, which must lead to the same sentences.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <future>
#include <stdexcept>

#include "Text/PlainProblem.hpp"

namespace corvane {
namespace {

constexpr const char* kSpace = "Your computer is out of space.";
constexpr const char* kGone = "It's no longer where it was.";
constexpr const char* kReadOnly = "That disk can't be changed.";
constexpr const char* kFallback = "Try again in a moment.";

TEST(PlainProblem, Table) {
    struct Case {
        std::string_view domain;
        int code;
        std::string sentence;
        bool permission;
    };
    const auto files = PlainProblem::fileDomain;
    const auto posix = PlainProblem::posixDomain;
    // Each row checks both the sentence and the permission flag. The flag is true exactly where
    // the sentence is notAllowed(), so the two answers must change together.
    const Case cases[] = {
        {files, 640, kSpace, false},
        {posix, ENOSPC, kSpace, false},
        {files, 513, PlainProblem::notAllowed(), true},
        {files, 257, PlainProblem::notAllowed(), true},
        {posix, EACCES, PlainProblem::notAllowed(), true},
        {posix, EPERM, PlainProblem::notAllowed(), true},
        {files, 4, kGone, false},
        {files, 260, kGone, false},
        {posix, ENOENT, kGone, false},
        {files, 642, kReadOnly, false},
        {posix, EROFS, kReadOnly, false},
        {posix, EIO, kFallback, false},
        // The right code in another domain means nothing.
        {"network", 640, kFallback, false},
        {files, EACCES, kFallback, false},
        {files, ENOENT, kFallback, false},
        {"", 0, kFallback, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.domain) + " " + std::to_string(c.code));
        EXPECT_EQ(PlainProblem::file(c.domain, c.code), c.sentence);
        EXPECT_EQ(PlainProblem::isPermission(c.domain, c.code), c.permission);
    }
}

TEST(PlainProblem, CaughtErrors) {
    namespace fs = std::filesystem;
    std::error_code missing;
    // With an error_code argument file_size does not throw: it returns the largest value and fills
    // the code, here for a missing path.
    EXPECT_EQ(fs::file_size("/nonexistent/for/sure", missing), static_cast<uintmax_t>(-1));
    EXPECT_EQ(PlainProblem::file(missing), kGone);

    try {
        // The kernel lets nobody create folders here, but which error it reports may vary, so the
        // test compares two answers and expects no fixed sentence.
        fs::create_directories("/proc/1/not-allowed/x");
        FAIL() << "expected a refusal";
    } catch (const fs::filesystem_error& error) {
        // Through the base type no code is visible, so the sentence must come from the error's
        // actual type.
        const std::exception& plain = error;
        EXPECT_EQ(PlainProblem::file(plain), PlainProblem::file(error.code()));
    }
    const std::system_error denied(EACCES, std::generic_category());
    EXPECT_TRUE(PlainProblem::isPermission(denied));
    EXPECT_EQ(PlainProblem::file(denied), PlainProblem::notAllowed());
    // A non-POSIX category with a POSIX-looking number is not a refusal.
    const std::system_error futureError(std::make_error_code(std::future_errc::no_state));
    EXPECT_FALSE(PlainProblem::isPermission(futureError));
    EXPECT_EQ(PlainProblem::file(futureError), kFallback);
    // A runtime_error carries no code at all, so it gets the fallback and is no refusal.
    EXPECT_EQ(PlainProblem::file(std::runtime_error("x")), kFallback);
    EXPECT_FALSE(PlainProblem::isPermission(std::runtime_error("x")));
    for (const auto& text : {PlainProblem::notAllowed(), PlainProblem::fallback()}) {
        EXPECT_EQ(text.back(), '.');
        EXPECT_NE(text.front(), ' ');
    }
}

}  // namespace
}  // namespace corvane
