/*
 * Pins each permission state to its numeric value, raw string and display label, and checks that
 * the raw string parses back to the same state. A second test gives the parser near misses, such
 * as a label or another letter case, and expects no value.
 */
#include <gtest/gtest.h>

#include "Diagnostics/PermissionState.hpp"

namespace corvane {
namespace {

TEST(PermissionStateTests, RawValuesAndLabelsInCaseOrder) {
    struct Case {
        PermissionState state;
        const char* raw;
        const char* label;
    };
    const Case cases[] = {
        {PermissionState::allowed, "allowed", "allowed"},
        {PermissionState::notAllowed, "notAllowed", "not allowed"},
        {PermissionState::notAsked, "notAsked", "not asked"},
        {PermissionState::restricted, "restricted", "restricted"},
        {PermissionState::asksOnFirstUse, "asksOnFirstUse", "asks on first use"},
        {PermissionState::notWorking, "notWorking", "on, but not working"},
    };
    int order = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.raw);
        // The rows double as the expected enum order: the count starts at 0, so allowed must be 0
        // and notWorking 5. Swapping two enumerators fails here.
        EXPECT_EQ(static_cast<int>(c.state), order++);
        EXPECT_EQ(toString(c.state), c.raw);
        EXPECT_EQ(label(c.state), c.label);
        EXPECT_EQ(parsePermissionState(c.raw), c.state);
    }
}

TEST(PermissionStateTests, OnlyExactRawValuesParse) {
    EXPECT_EQ(parsePermissionState("not allowed"), std::nullopt);
    EXPECT_EQ(parsePermissionState("Allowed"), std::nullopt);
    EXPECT_EQ(parsePermissionState(""), std::nullopt);
}

}  // namespace
}  // namespace corvane
