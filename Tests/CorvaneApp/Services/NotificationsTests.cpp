/*
 * Feeds small maps of notification info to NotificationRoute::decide and checks the route that
 * comes back. A call name beats a pane, and a pane or anchor counts only when the caller's
 * predicates know it.
 */
#include <gtest/gtest.h>

#include "CorvaneApp/Services/Notifications.hpp"

using namespace corvane;

// An unknown pane falls back to "permissions" while a known anchor is kept: "nowhere" with
// "permissionAccessibility" gives both permission values. An unknown anchor turns into nullopt and
// leaves the pane alone.
TEST(NotificationRouteRules, CallWinsThenPaneAndAnchor) {
    auto isPane = [](std::string_view pane) { return pane == "permissions" || pane == "voice"; };
    auto isAnchor = [](std::string_view anchor) { return anchor == "permissionAccessibility"; };
    using R = NotificationRoute;
    struct Case {
        const char* name;
        Notifications::UserInfo info;
        R expected;
    } cases[] = {
        {"call",
         {{"corvane.call", "2026-01-05 10.00 Standup"}, {"corvane.pane", "voice"}},
         {R::OpenCall{"2026-01-05 10.00 Standup"}}},
        {"nothing: the permissions page", {}, {R::OpenSettings{"permissions", std::nullopt}}},
        {"known pane", {{"corvane.pane", "voice"}}, {R::OpenSettings{"voice", std::nullopt}}},
        {"unknown pane, known anchor",
         {{"corvane.pane", "nowhere"}, {"corvane.anchor", "permissionAccessibility"}},
         {R::OpenSettings{"permissions", "permissionAccessibility"}}},
        {"unknown anchor",
         {{"corvane.pane", "voice"}, {"corvane.anchor", "nothing"}},
         {R::OpenSettings{"voice", std::nullopt}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(R::decide(c.info, isPane, isAnchor), c.expected);
    }
}
