/*
 * Pins how byte counts are written: decimal units, rounding, and the number of decimals each unit
 * gets. The language of the words comes from l10n::setUp and the decimal sign from the locale
 * argument, so a test sets both.
 */
#include <gtest/gtest.h>

#include <string>

#include "Support/TestEnvironment.hpp"
#include "Text/ByteFormat.hpp"
#include "Text/Localization.hpp"

using namespace corvane;

namespace {

class ByteFormatTest : public corvane::test::IsolatedTest {
protected:
    // The chosen language outlives a test, so it goes back to English for whatever runs next.
    void TearDown() override { l10n::setUp("en"); }
};

TEST_F(ByteFormatTest, DecimalUnitsWithTheirDecimals) {
    l10n::setUp("en");
    struct Row {
        long long bytes;
        const char* locale;
        const char* text;
    };
    // KB takes no decimals, MB up to one, GB and TB up to two: 16777217 becomes 16.8 MB.
    const Row rows[] = {
        {0, "en_US", "0 bytes"},
        {1, "en_US", "1 byte"},
        {999, "en_US", "999 bytes"},
        {1000, "en_US", "1 KB"},
        {1499, "en_US", "1 KB"},
        {262145, "en_US", "262 KB"},
        {999499, "en_US", "999 KB"},
        {999500, "en_US", "1 MB"},  // 1000 KB is written in the next unit
        {1500000, "en_US", "1.5 MB"},
        {2000000, "en_US", "2 MB"},  // trailing zeros dropped
        {16777217, "en_US", "16.8 MB"},
        {2340000000, "en_US", "2.34 GB"},
        {2300000000, "en_US", "2.3 GB"},
        {1500000000000, "en_US", "1.5 TB"},
        {1500000, "de_DE", "1,5 MB"},
        {2340000000, "de_DE", "2,34 GB"},
        {1234567890123, "de_DE", "1,23 TB"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.bytes);
        EXPECT_EQ(text::byteCount(row.bytes, row.locale), row.text);
    }
}

TEST_F(ByteFormatTest, CountedBytesInSpanish) {
    l10n::setUp("es");
    // Zero takes the plural word; just 1 takes the singular.
    EXPECT_EQ(text::byteCount(0, "es_ES"), "0 bytes");
    EXPECT_EQ(text::byteCount(1, "es_ES"), "1 byte");
    EXPECT_EQ(text::byteCount(1500000, "es_ES"), "1,5 MB");
}

}  // namespace
