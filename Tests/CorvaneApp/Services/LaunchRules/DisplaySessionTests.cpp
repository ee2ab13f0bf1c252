/*
 * Decides at launch whether to use X11, keep a platform already chosen or refuse, from environment
 * variables alone. A nonempty QT_QPA_PLATFORM is kept whatever else is set; after that a nonempty
 * DISPLAY selects X11, and anything else is refused with a one-line message.
 */
#include <gtest/gtest.h>

#include <map>

#include "CorvaneApp/Services/LaunchRules/DisplaySession.hpp"
#include "Text/Localization.hpp"

namespace corvane {
namespace {

using Action = DisplaySession::Action;

struct Case {
    const char* name;
    std::map<std::string, std::string> environment;
    Action expected;
};

TEST(DisplaySessionTests, ChoosesX11OrRefusesByTheEnvironment) {
    const Case cases[] = {
        {"pure Wayland", {{"WAYLAND_DISPLAY", "wayland-0"}}, Action::refuse},
        {"nothing at all", {}, Action::refuse},
        {"empty DISPLAY", {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", "wayland-0"}}, Action::refuse},
        {"Xorg", {{"DISPLAY", ":0"}}, Action::useX11},
        {"Wayland with XWayland", {{"DISPLAY", ":1"}, {"WAYLAND_DISPLAY", "wayland-0"}}, Action::useX11},
        {"offscreen chosen", {{"QT_QPA_PLATFORM", "offscreen"}}, Action::keep},
        {"platform chosen beside X", {{"QT_QPA_PLATFORM", "xcb"}, {"DISPLAY", ":0"}}, Action::keep},
        {"empty platform", {{"QT_QPA_PLATFORM", ""}, {"WAYLAND_DISPLAY", "wayland-0"}}, Action::refuse},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The lookup is passed in, so the process's real environment plays no part. It tells an
        // unset variable (no value) from one set to empty text, and the cases require the decision
        // to treat both alike.
        const Action action = DisplaySession::decide([&c](const std::string& name) -> std::optional<std::string> {
            const auto found = c.environment.find(name);
            if (found == c.environment.end()) return std::nullopt;
            return found->second;
        });
        EXPECT_EQ(action, c.expected);
    }
}

TEST(DisplaySessionTests, TheRefusalIsOneLineNamingX11InThePersonsLanguage) {
    for (const auto& [language, words] : {std::pair{"en", "needs an X11 session"}, {"es", "necesita una sesión X11"}}) {
        SCOPED_TRACE(language);
        l10n::setUp(language);
        const std::string line = DisplaySession::refusalLine();
        EXPECT_NE(line.find(words), std::string::npos) << line;
        // Stops the test here, because calling back() on an empty string is undefined.
        ASSERT_FALSE(line.empty());
        EXPECT_EQ(line.back(), '\n');
        // The first newline is also the last character, so the message is exactly one line.
        EXPECT_EQ(line.find('\n'), line.size() - 1);
    }
    l10n::setUp("en");
    EXPECT_EQ(DisplaySession::kNoX11Status, 1);
}

}  // namespace
}  // namespace corvane
