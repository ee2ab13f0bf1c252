// What a screen reader reads of the real Corvane on a Linux desktop: first-run setup, every page of
// the settings window, the open island and the tray menu, in English and in Spanish, walked over
// the accessibility bus of a private display (Xvfb, openbox, tint2 as the top panel). No name or
// description may speak of another system's notch, menu bar, hardware, apps or services; the
// island is the island and the menu bar's place is the top panel.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>

#include "CorvaneApp/Services/SettingsPaneRules/SettingsPane.hpp"
#include "Platform/Accessibility/AccessibilityThread.hpp"
#include "Platform/Accessibility/AccessibleTree.hpp"
#include "Support/ChildProcess.hpp"
#include "Support/Services/PrivateDisplay.hpp"
#include "Support/TestEnvironment.hpp"
#include "Support/Wait.hpp"

namespace corvane {
namespace {

using namespace std::chrono_literals;

// Words of the other system, in both languages (the search synonyms live in no accessible name).
const std::regex kOtherSystem(
    "notch|menu bar|camera|housing|\\blid\\b|built-in screen|zoom button|keychain|apple|macbook|airpods|iterm|"
    "safari|finder|spotify & apple|muesca|barra de men|c\u00e1mara|carcasa|\\btapa\\b|pantalla integrada|"
    "bot\u00f3n de zoom|llavero|mac\\b",
    std::regex::icase);

struct Language {
    const char* name;
    test::EnvironmentChanges environment;
    const char* island;    // the island's word
    const char* topPanel;  // the top panel's words
};

class LinuxWordsAccessTest : public ::testing::TestWithParam<Language> {
protected:
    // One display for the program: libatspi joins the first accessibility bus it is shown for good.
    static inline test::PrivateDisplay* shared = nullptr;

    static void SetUpTestSuite() {
        shared = new test::PrivateDisplay;
        if (!shared->start({.topPanel = true, .accessibilityBus = true})) return;
        setenv("DBUS_SESSION_BUS_ADDRESS", shared->sessionBus()->c_str(), 1);
        setenv("DISPLAY", shared->name().c_str(), 1);
    }
    static void TearDownTestSuite() {
        delete shared;
        shared = nullptr;
    }

    void SetUp() override {
        ASSERT_TRUE(shared && !shared->name().empty()) << (shared ? shared->why() : "");
        tree = AccessibilityThread::shared().run([] { return AccessibleTree::makeDefault(); }).get();
    }
    void TearDown() override {
        stop();
        AccessibilityThread::shared().run([t = std::move(tree)]() mutable { t.reset(); }).get();
    }

    void start(const std::filesystem::path& home, std::vector<std::string> arguments = {}) {
        auto environment = shared->programEnvironment(home);
        for (const auto& [key, value] : GetParam().environment) environment[key] = value;
        app = test::ChildProcess::start(test::buildBin() / "Corvane", std::move(arguments),
                                        {.environment = environment,
                                         .emptyEnvironment = true,
                                         .output = test::ChildOutput::discard,
                                         .errors = test::ChildOutput::discard});
    }
    void stop() {
        if (!app.running()) return;
        app.signal(SIGTERM);
        app.wait(10s);
    }

    // Every name and description under the program's windows, depth first.
    std::vector<std::string> texts() {
        const pid_t pid = app.pid();
        return AccessibilityThread::shared()
            .run([this, pid] {
                std::vector<std::string> found;
                for (const auto& application : tree->applications()) {
                    if (application.pid != pid) continue;
                    std::function<void(const AccessibleTree::Element&, int)> walk = [&](const auto& element,
                                                                                        int depth) {
                        auto fields = tree->fields(element, true);
                        if (!fields) return;
                        if (fields->title && !fields->title->empty()) found.push_back(*fields->title);
                        if (fields->description && !fields->description->empty()) found.push_back(*fields->description);
                        if (depth < 40)
                            for (const auto& child : fields->children) walk(child, depth + 1);
                    };
                    for (const auto& window : tree->windows(application.element)) walk(window, 0);
                }
                return found;
            })
            .get();
    }

    // The texts once they have settled: two walks in a row read the same, with something in them.
    std::vector<std::string> settledTexts(size_t atLeast) {
        std::vector<std::string> last;
        std::vector<std::string> now;
        test::waitUntil(
            [&] {
                now = texts();
                const bool same = now.size() >= atLeast && now == last;
                last = now;
                return same;
            },
            30s);
        return now;
    }

    // Adds these settings to the stored ones of a fresh home.
    static void writeDefaults(const std::filesystem::path& home, const nlohmann::json& values) {
        const auto file = home / ".config/Corvane/defaults.json";
        std::filesystem::create_directories(file.parent_path());
        nlohmann::json defaults = nlohmann::json::object();
        if (std::filesystem::exists(file)) defaults = nlohmann::json::parse(std::ifstream(file));
        defaults.update(values);
        std::ofstream(file) << defaults.dump();
    }

    static std::vector<std::string> otherSystem(const std::vector<std::string>& texts) {
        std::vector<std::string> found;
        for (const auto& text : texts)
            if (std::regex_search(text, kOtherSystem)) found.push_back(text);
        return found;
    }
    static bool speaksOf(const std::vector<std::string>& texts, const std::string& word) {
        const std::regex pattern(word, std::regex::icase);
        for (const auto& text : texts)
            if (std::regex_search(text, pattern)) return true;
        return false;
    }
    static std::string joined(const std::vector<std::string>& texts) {
        std::string all;
        for (const auto& text : texts) all += "  " + text + "\n";
        return all;
    }

    std::shared_ptr<AccessibleTree> tree;
    test::ChildProcess app;
};

TEST_P(LinuxWordsAccessTest, SetupSettingsAndTheIslandNameOnlyThisDesktop) {
    std::set<std::string> everything;
    // Each of setup's five steps, as a launch that resumes at it shows it.
    std::set<std::vector<std::string>> steps;
    for (const char* step : {"welcome", "agents", "features", "permissions", "finish"}) {
        SCOPED_TRACE(std::string("setup: ") + step);
        test::TemporaryFolder home;
        writeDefaults(home.path(), {{"onboarding.resumeStep", step}});
        start(home.path());
        const auto read = settledTexts(8);
        ASSERT_GE(read.size(), 8u) << "setup shows";
        EXPECT_TRUE(steps.insert(read).second) << "the step shows texts of its own";
        EXPECT_EQ(otherSystem(read), std::vector<std::string>{}) << joined(read);
        everything.insert(read.begin(), read.end());
        stop();
    }
    for (SettingsPane pane : kSidebarSettingsPanes) {
        const std::string stored(toString(pane));
        SCOPED_TRACE(stored);
        test::TemporaryFolder home;
        test::finishSetup(home.path());
        writeDefaults(home.path(), {{"window.pane", stored}});
        start(home.path(), {"--settings"});
        const auto read = settledTexts(20);
        ASSERT_GE(read.size(), 20u) << "the settings window shows";
        EXPECT_EQ(otherSystem(read), std::vector<std::string>{}) << joined(read);
        everything.insert(read.begin(), read.end());
        stop();
    }
    {
        SCOPED_TRACE("the open island");
        test::TemporaryFolder home;
        test::finishSetup(home.path());
        start(home.path());
        settledTexts(1);
        // A click on the mascot, at the resting island's leading side (just before the middle, where
        // the drop catcher stands), opens it.
        std::optional<test::PrivateDisplay::Window> middle;
        ASSERT_TRUE(test::waitUntil(
            [&] {
                for (const auto& window : shared->windowsOf(app.pid()))
                    if (window.viewable && window.y == 0 && window.height <= 40 && window.width < 400) middle = window;
                return middle.has_value();
            },
            10s));
        shared->run("xdotool",
                    {"mousemove", std::to_string(middle->x - 11), std::to_string(middle->height / 2), "click", "1"});
        const auto read = settledTexts(10);
        ASSERT_GE(read.size(), 10u) << "the island opens";
        EXPECT_EQ(otherSystem(read), std::vector<std::string>{}) << joined(read);
        everything.insert(read.begin(), read.end());
        stop();
    }
    {
        SCOPED_TRACE("the tray menu");
        test::TemporaryFolder home;
        test::finishSetup(home.path());
        start(home.path());
        // The icon the tray host has placed inside the top panel's strip: a small embedded window
        // (the program's other windows carry the embedding mark too).
        std::optional<test::PrivateDisplay::Window> icon;
        ASSERT_TRUE(test::waitUntil(
            [&] {
                icon.reset();
                for (unsigned long id : shared->trayIcons())
                    if (auto placed = shared->describe(id); placed && placed->viewable && placed->width > 0 &&
                                                            placed->width <= 40 && placed->height <= 40 &&
                                                            placed->y >= 0 && placed->y < 28)
                        icon = placed;
                return icon.has_value();
            },
            10s));
        const size_t closed = settledTexts(1).size();
        // A click on the icon opens the menu.
        shared->run("xdotool", {"mousemove", std::to_string(icon->x + icon->width / 2),
                                std::to_string(icon->y + icon->height / 2), "click", "1"});
        const auto read = settledTexts(closed + 5);
        ASSERT_GE(read.size(), closed + 5) << "the menu opens";
        EXPECT_EQ(otherSystem(read), std::vector<std::string>{}) << joined(read);
        everything.insert(read.begin(), read.end());
        stop();
    }
    const std::vector<std::string> all(everything.begin(), everything.end());
    EXPECT_TRUE(speaksOf(all, GetParam().island)) << joined(all);
    EXPECT_TRUE(speaksOf(all, GetParam().topPanel)) << joined(all);
}

INSTANTIATE_TEST_SUITE_P(
    Languages, LinuxWordsAccessTest,
    ::testing::Values(Language{"English", {{"LANG", "C.UTF-8"}}, "\\bisland\\b", "top panel"},
                      Language{
                          "Spanish", {{"LANG", "es_ES.UTF-8"}, {"LANGUAGE", "es"}}, "\\bisla\\b", "panel superior"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace corvane
