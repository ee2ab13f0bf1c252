/*
 * Checks that lastPathComponent gives the last name of a path, working on the text alone.
 */
#include <gtest/gtest.h>

#include "Foundation/Paths.hpp"

namespace corvane {
namespace {

TEST(Paths, LastPathComponent) {
    struct Case {
        const char* path;
        const char* expected;
    };
    // Slashes at the end are skipped before the name is taken. A path of slashes only gives a
    // single "/", and an empty path stays empty.
    const Case cases[] = {
        {"/home/ana/Projects/corvane", "corvane"},
        {"/home/ana/Projects/corvane/", "corvane"},
        {"/home/ana/Projects/corvane///", "corvane"},
        {"relative/notes.md", "notes.md"},
        {"notes.md", "notes.md"},
        {"/", "/"},
        {"//", "/"},
        {"", ""},
        {"/usr/bin/Claude", "Claude"},
        {"/a b/c d", "c d"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(lastPathComponent(c.path), c.expected);
    }
}

}  // namespace
}  // namespace corvane
