/*
 * Checks the text forms and labels of the agent kinds, and that install statuses compare by both
 * their case and their detail text.
 */
#include <gtest/gtest.h>

#include "Foundation/AgentKind.hpp"
#include "Foundation/HookInstallStatus.hpp"

using namespace corvane;

TEST(AgentKind, RoundTripsItsFourTextValues) {
    struct Case {
        AgentKind kind;
        const char* text;
        const char* name;
        const char* monogram;
    } cases[] = {
        {AgentKind::claudeCode, "claude-code", "Claude Code", "CC"},
        {AgentKind::codex, "codex", "Codex", "Cx"},
        {AgentKind::cursor, "cursor", "Cursor", "Cu"},
        {AgentKind::unknown, "unknown", "Agent", "\u00B7\u00B7"},
    };
    // Walks kAllAgentKinds beside the table, so the order of the rows must match the order of that
    // list.
    size_t i = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(kAllAgentKinds[i++], c.kind);
        EXPECT_EQ(toString(c.kind), c.text);
        EXPECT_EQ(parseAgentKind(c.text), c.kind);
        EXPECT_EQ(displayName(c.kind), c.name);
        EXPECT_EQ(monogram(c.kind), c.monogram);
    }
    // Parsing is exact about case, punctuation and trailing spaces. Text that isn't recognised
    // gives no value instead of AgentKind::unknown, which comes only from the word "unknown"
    // itself.
    for (const char* other : {"", "Claude-Code", "claude_code", "gemini", "codex "}) {
        SCOPED_TRACE(other);
        EXPECT_FALSE(parseAgentKind(other).has_value());
    }
}

TEST(HookInstallStatus, EqualityByCaseAndDetail) {
    EXPECT_EQ(HookInstallStatus::installed(), HookInstallStatus::installed());
    EXPECT_NE(HookInstallStatus::installed(), HookInstallStatus::notInstalled());
    EXPECT_EQ(HookInstallStatus::conflict("a"), HookInstallStatus::conflict("a"));
    EXPECT_NE(HookInstallStatus::conflict("a"), HookInstallStatus::conflict("b"));
    EXPECT_EQ(HookInstallStatus::conflict("a").detail(), "a");
    // A status built without arguments counts as not installed.
    EXPECT_TRUE(HookInstallStatus{}.isNotInstalled());
}
