/*
 * Pins the permission kinds: their order, their raw names, the way back from a raw name, and their
 * display names in English and Spanish. Display names follow the language set last, so the fixture
 * sets English around each test.
 */
#include <gtest/gtest.h>

#include <map>

#include "CorvaneApp/Services/ServiceRules/PermissionKind.hpp"
#include "Text/Localization.hpp"

using namespace corvane;

class PermissionKindTest : public ::testing::Test {
protected:
    void SetUp() override { l10n::setUp("en"); }
    // Puts English back even when a test that switched to Spanish stops at a failed assertion.
    void TearDown() override { l10n::setUp("en"); }
};

TEST_F(PermissionKindTest, TableOfTheFiveKinds) {
    struct Row {
        PermissionKind kind;
        const char* raw;
        const char* systemName;
    } rows[] = {
        {PermissionKind::screenRecording, "screenRecording", "The screen and the speakers' sound (X11, PulseAudio)"},
        {PermissionKind::accessibility, "accessibility", "Synthetic input (XTest)"},
        {PermissionKind::inputMonitoring, "inputMonitoring", "Keyboard events (XInput 2)"},
        {PermissionKind::microphone, "microphone", "Microphone"},
        {PermissionKind::calendar, "calendar", "Calendars"},
    };
    // The loop below indexes both lists up to 5, so another size has to stop the test here.
    ASSERT_EQ(PermissionKinds::allCases.size(), 5u);
    for (size_t i = 0; i < 5; ++i) {
        const auto& r = rows[i];
        SCOPED_TRACE(r.raw);
        EXPECT_EQ(PermissionKinds::allCases[i], r.kind);
        EXPECT_EQ(toString(r.kind), r.raw);
        EXPECT_EQ(parsePermissionKind(r.raw), r.kind);
        EXPECT_EQ(systemName(r.kind), r.systemName);
    }
    // Parsing is exact: a capital letter or a plural is enough to be refused.
    EXPECT_FALSE(parsePermissionKind("Calendar").has_value());
    EXPECT_FALSE(parsePermissionKind("calendars").has_value());
}

TEST_F(PermissionKindTest, SpanishNamesEveryKind) {
    std::map<PermissionKind, std::string> english;
    // Collected while English is still set, because systemName answers in the language current at
    // the call.
    for (auto kind : PermissionKinds::allCases) english[kind] = systemName(kind);
    l10n::setUp("es");
    EXPECT_EQ(systemName(PermissionKind::screenRecording),
              "La pantalla y el sonido de los altavoces (X11, PulseAudio)");
    for (auto kind : PermissionKinds::allCases) {
        SCOPED_TRACE(std::string(toString(kind)));
        EXPECT_NE(systemName(kind), english[kind]);
    }
}
