// The real Corvane binary with a temporary home: what a launch does to the widgets' settings.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <nlohmann/json.hpp>
#include <thread>

#include "FirstSteps/FirstSteps.hpp"
#include "Foundation/Locations.hpp"
#include "Platform/Defaults/DefaultsStore.hpp"
#include "Support/ChildProcess.hpp"
#include "Support/TestEnvironment.hpp"
#include "Support/Wait.hpp"

namespace corvane {
namespace {

namespace fs = std::filesystem;

// Fractions of a millisecond are cut off: 0.5 becomes 500 ms, 0.0005 becomes 0.
bool waitFor(const std::function<bool()>& done, double seconds) {
    return test::waitUntil(
        done, std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::duration<double>(seconds)));
}

// Whether something listens on a socket (a file left by an earlier run does not count).
bool accepts(const fs::path& socket) {
    // If no socket can be made, fd is -1 and the connect below fails too, so the answer is false.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // snprintf keeps the path within sun_path and ends it with a null, cutting a longer one.
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", socket.c_str());
    // A stream connect succeeds as soon as the other side listens, without waiting for it to
    // accept.
    const bool connected = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return connected;
}

// Runs the binary as a child process and judges it from outside, by its socket, its exit code and
// the settings file it leaves.
class WidgetLaunchTest : public test::IsolatedTest {
protected:
    void SetUp() override {
        home.setEnv("CORVANE_STATE_HOME", (home.root() / "state").string());
        home.setEnv("CORVANE_POLICY_HOME", (home.root() / "policy").string());
        fs::create_directories(home.root() / "run");
        // Replaces the folder's permissions with 0700, since a runtime directory must belong to
        // its user alone.
        fs::permissions(home.root() / "run", fs::perms::owner_all);
        // Taken after the environment is set, because the path follows it; a test that changes the
        // home has to ask again.
        file = DefaultsStore::standardFile();
    }

    // Launches the application, waits until the launch wrote `until` (when given), and ends it with
    // SIGTERM, which it takes only once its start-up is through; true when it ended cleanly.
    bool launchAndQuit(const std::vector<std::string>& arguments = {}, const char* until = nullptr,
                       std::map<std::string, std::optional<std::string>> changes = {}) {
        // emplace leaves an existing key alone, so a value passed in by the caller wins over these
        // defaults.
        changes.emplace("QT_QPA_PLATFORM", "offscreen");
        changes.emplace("XDG_RUNTIME_DIR", (home.root() / "run").string());
        test::ChildProcess app = test::ChildProcess::start(
            test::buildBin() / "Corvane", arguments,
            {.environment = changes, .folder = home.root(), .errors = test::ChildOutput::inherit});
        // The bridge's socket comes after the quit signals are taken, so a SIGTERM from here on
        // ends the application in order.
        const fs::path socket =
            locations::applicationSupport() / (changes.count("CORVANE_DEMO") ? "bridge-demo.sock" : "bridge.sock");
        // EXPECT rather than ASSERT: ASSERT cannot be used in a function that returns a value, and
        // going on lets the child still get its SIGTERM after a failed wait.
        EXPECT_TRUE(waitFor([&] { return accepts(socket); }, 20)) << socket;
        if (until) {
            EXPECT_TRUE(waitFor([&] { return settings().contains(until); }, 20)) << until;
        }
        app.signal(SIGTERM);
        // The exit code is read only once the child has finished; one still running after 20 s
        // counts as not clean.
        return waitFor([&] { return app.finished(); }, 20) && app.exitCode() == 0;
    }

    // Gives an empty object when the file is missing or does not parse, so a poll during the
    // launch simply tries again instead of throwing.
    nlohmann::json settings() const {
        std::error_code error;
        if (!fs::exists(file, error)) return nlohmann::json::object();
        auto parsed = nlohmann::json::parse(test::readFile(file), nullptr, false);
        return parsed.is_discarded() ? nlohmann::json::object() : parsed;
    }

    fs::path file;
};

TEST_F(WidgetLaunchTest, AFreshLaunchSetsTheSentinelsAndCreatesNoArrangement) {
    ASSERT_TRUE(launchAndQuit({}, "keymap.tips.settled"));
    const auto stored = settings();
    // value() with a null default makes a missing key fail the comparison instead of throwing.
    EXPECT_EQ(stored.value("widget.arrangement.dashboardLayout.2026-10-01", nlohmann::json()), true);
    EXPECT_EQ(stored.value("widget.arrangement.homeSoundLayout.2026-10-01", nlohmann::json()), true);
    EXPECT_EQ(stored.value("keymap.tips.settled", nlohmann::json()), true);
    EXPECT_FALSE(stored.contains("widget.order"));
    EXPECT_FALSE(stored.contains("widget.column"));
    EXPECT_FALSE(stored.contains("keymap.tips.closed"));
    // Setup opens on a fresh launch and starts the first steps afresh with it.
    EXPECT_TRUE(stored.contains("firstSteps"));
}

TEST_F(WidgetLaunchTest, TheResetsForgetTheirWidgetsOnce) {
    {
        // The block ends the seeding store before the child opens the same file.
        DefaultsStore seed(file);
        // No sentinels are seeded, so the resets are still due. Of the six widgets only media and
        // clipboard keep their place, and the others must leave both the order and the columns.
        seed.set("widget.order", nlohmann::json{"calendar", "media", "sound", "system", "systemControls", "clipboard"});
        seed.set("widget.column", nlohmann::json{{"calendar", "trailing"},
                                                 {"media", "leading"},
                                                 {"sound", "leading"},
                                                 {"system", "full"},
                                                 {"systemControls", "trailing"},
                                                 {"clipboard", "full"}});
        // This is what makes the launch treat the person as set up before and close the tips.
        seed.set("onboarding.completed", true);
    }
    ASSERT_TRUE(launchAndQuit({}, "keymap.tips.settled"));
    const auto stored = settings();
    EXPECT_EQ(stored["widget.order"], (nlohmann::json{"media", "clipboard"}));
    EXPECT_EQ(stored["widget.column"], (nlohmann::json{{"media", "leading"}, {"clipboard", "full"}}));
    // Set up before: every tip of the shortcut map is closed.
    EXPECT_EQ(stored["keymap.tips.closed"], (nlohmann::json{"clipboard", "dictate", "tray"}));

    // Compared byte for byte, so the second launch may not add, drop or reorder anything. It has
    // no new key to wait for, and the socket alone tells that start-up is through.
    const std::string once = test::readFile(file);
    ASSERT_TRUE(launchAndQuit());
    EXPECT_EQ(test::readFile(file), once);
}

TEST_F(WidgetLaunchTest, TryTheseStartsAFreshListButNotInDemoMode) {
    // Shifts the time since 1970 to the epoch `startedAt` is stored in, so the two can be
    // compared.
    const double before = Date::now().secondsSince1970 - FirstSteps::kStoredEpochOffset;
    ASSERT_TRUE(launchAndQuit({"--try-these"}, "firstSteps"));
    const auto data = settings()["firstSteps"];
    ASSERT_TRUE(data.is_object());
    // The list is JSON inside base64 under "$data", so it takes a second parse after decoding.
    const auto bytes = base64Decode(data["$data"].get<std::string>());
    ASSERT_TRUE(bytes);
    const auto progress = nlohmann::json::parse(*bytes);
    // The window runs from 1 s before the launch to 30 s after, leaving room for a slow start:
    // with `before` at 1000, anything from 999 to 1030 passes.
    EXPECT_GE(progress["startedAt"].get<double>(), before - 1);
    EXPECT_LE(progress["startedAt"].get<double>(), before + 30);
    EXPECT_EQ(progress["done"], nlohmann::json::array());
    EXPECT_EQ(progress["copies"], 0);
    EXPECT_EQ(progress["hidden"], false);

    test::TemporaryHome demoHome;
    demoHome.setEnv("XDG_CONFIG_HOME", (home.root() / "demo-config").string());
    // Asked for again because the configuration folder has moved; the old path would still show
    // the list from the first launch.
    file = DefaultsStore::standardFile();
    ASSERT_TRUE(launchAndQuit({"--try-these"}, "keymap.tips.settled", {{"CORVANE_DEMO", "1"}}));
    // A missing file would also read as having no list; the wait for the settled key above makes
    // sure this launch did write its settings.
    EXPECT_FALSE(settings().contains("firstSteps"));
}

}  // namespace
}  // namespace corvane
