/*
 * Looks up names and values in one small constant table, in both directions, and expects nullopt
 * for what the table lacks.
 */
#include <gtest/gtest.h>

#include <string>

#include "Foundation/EnumNames.hpp"

namespace corvane {
namespace {

enum class Tint { red, green, blue };

// Blue has no row, so both its value and its name can serve as lookups that must fail.
constexpr EnumNames<Tint, 2> kTintNames{{
    {Tint::red, "red"},
    {Tint::green, "green"},
}};

TEST(EnumNames, BothDirectionsReadTheOneTable) {
    for (const auto& [value, name] : kTintNames) {
        SCOPED_TRACE(std::string(name));
        EXPECT_EQ(enumName(kTintNames, value), name);
        EXPECT_EQ(enumValue(kTintNames, name), value);
    }
}

TEST(EnumNames, MissingValuesAndTextsAreAbsent) {
    EXPECT_EQ(enumName(kTintNames, Tint::blue), std::nullopt);
    // Matching is exact: a capital letter, a trailing space or a mere prefix makes it fail.
    for (const char* text : {"", "Red", "red ", "blue", "gre"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(enumValue(kTintNames, text), std::nullopt);
    }
    static_assert(enumValue(kTintNames, "green") == Tint::green, "usable at compile time");
}

}  // namespace
}  // namespace corvane
