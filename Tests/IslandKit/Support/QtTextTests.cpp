/*
 * Checks that qs, which turns UTF-8 into a QString, and toStd, which turns it back, lose nothing.
 * One test compares each direction with a known pair, the other covers input whose length can't be
 * found from a terminator.
 */
#include <gtest/gtest.h>

#include <string>

#include "IslandKit/Support/QtText.hpp"

namespace corvane {
namespace {

TEST(QtTextTest, UnicodeCrossesBothWaysUnchanged) {
    struct Case {
        std::string utf8;
        QString qt;
    };
    const Case cases[] = {
        {"", QString()},
        {"Search", QStringLiteral("Search")},
        {"Configuración", QStringLiteral("Configuraci\u00f3n")},
        {"\u201cCheck these words\u201d \u203a", QStringLiteral("\u201cCheck these words\u201d \u203a")},
        {"\xf0\x9f\x8e\x99 notes", QString::fromUcs4(U"\U0001F399 notes")},  // outside the BMP: a surrogate pair
        {"\xe9\x9f\xb3\xe5\xa3\xb0", QStringLiteral("\u97f3\u58f0")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.utf8);
        EXPECT_EQ(qs(c.utf8), c.qt);
        EXPECT_EQ(toStd(c.qt), c.utf8);
        EXPECT_EQ(toStd(qs(c.utf8)), c.utf8);
    }
}

TEST(QtTextTest, TakesTheViewsLengthNotATerminator) {
    // The view ends after 8 characters, but ".pane" follows in memory; reading on to the NUL would
    // give "settings.pane".
    std::string_view prefix = std::string_view("settings.pane").substr(0, 8);
    EXPECT_EQ(qs(prefix), QStringLiteral("settings"));
    // The explicit 3 keeps the NUL inside the string; without it, construction would stop after
    // "a".
    const std::string withNul("a\0b", 3);
    EXPECT_EQ(qs(withNul).size(), 3);
    EXPECT_EQ(toStd(qs(withNul)), withNul);
}

}  // namespace
}  // namespace corvane
