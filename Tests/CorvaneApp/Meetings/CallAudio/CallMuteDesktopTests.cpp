// The mute watcher against a real call window: a GTK window of the tests on a private display with
// the accessibility bus, its button clicked as a person would (XTest through xdotool).
#include <atspi/atspi.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

#include "CorvaneApp/Meetings/CallAudio/CallMuteWatcher.hpp"
#include "Platform/Accessibility/AccessibilityThread.hpp"
#include "Platform/Accessibility/AccessibleTree.hpp"
#include "Support/ChildProcess.hpp"
#include "Support/Services/PrivateDisplay.hpp"
#include "Support/TestEnvironment.hpp"
#include "Support/Wait.hpp"

namespace corvane {
namespace {

using namespace std::chrono_literals;

// The connection libatspi reads application `pid` through: its socket, and whether it is the
// application's own rather than the accessibility bus. On the accessibility thread.
struct ReadThrough {
    // Stays -1 while no application of that process has been found, a value no real descriptor
    // takes.
    int socket = -1;
    bool own = false;
};
// Looks through the desktop's children for those whose process id is `pid`. The loop does not stop
// at a match, so the last of several wins, and with none the result is -1 and false.
ReadThrough connectionOf(pid_t pid) {
    ReadThrough out;
    AtspiAccessible* desktop = atspi_get_desktop(0);
    if (!desktop) return out;
    DBusConnection* bus = desktop->parent.app ? desktop->parent.app->bus : nullptr;
    for (guint i = 0; desktop->children && i < desktop->children->len; ++i) {
        auto* application = static_cast<AtspiAccessible*>(g_ptr_array_index(desktop->children, i));
        // These checks come first because the lines below read the connection straight out of the
        // child's own fields.
        if (!application || !application->parent.app || !application->parent.app->bus) continue;
        GError* error = nullptr;
        const guint owner = atspi_accessible_get_process_id(application, &error);
        if (error) g_clear_error(&error);
        if (static_cast<pid_t>(owner) != pid) continue;
        // The descriptor is borrowed: the connection still owns it, so nobody here may close it.
        dbus_connection_get_unix_fd(application->parent.app->bus, &out.socket);
        out.own = application->parent.app->bus != bus;
    }
    g_object_unref(desktop);
    return out;
}

// Whether the program's default main context, the one the main thread's event loop runs, watches
// `socket`.
bool defaultContextWatches(int socket) {
    GMainContext* context = g_main_context_default();
    // A context that cannot be acquired belongs to another thread. Answering true then makes the
    // test fail instead of passing on something it never looked at.
    if (!g_main_context_acquire(context)) return true;
    gint priority = 0;
    // GLib wants prepare, query and check in this order by the thread that owns the context.
    // Nothing is polled or dispatched here, so asking does not run the program's callbacks.
    g_main_context_prepare(context, &priority);
    std::vector<GPollFD> polled(64);
    gint timeout = 0;
    gint count = g_main_context_query(context, priority, &timeout, polled.data(), gint(polled.size()));
    // The query returns how many entries it needs, even past the room given. With 100 sources the
    // first call fills 64 and returns 100, so the list grows and is asked for again.
    if (count > gint(polled.size())) {
        polled.resize(size_t(count));
        count = g_main_context_query(context, priority, &timeout, polled.data(), count);
    }
    g_main_context_check(context, priority, polled.data(), count);
    g_main_context_release(context);
    // Only the first `count` entries were filled. The rest are zeroed and would pass for
    // descriptor 0.
    return std::any_of(polled.begin(), polled.begin() + count, [&](const GPollFD& fd) { return fd.fd == socket; });
}

// The bus's tree, counting the searches made in it (each begins with the application's windows).
class SearchCountingTree final : public AccessibleTree {
public:
    explicit SearchCountingTree(std::unique_ptr<AccessibleTree> tree) : tree_(std::move(tree)) {}
    // Atomic because the tests read it from their own thread while searches are made on another.
    std::atomic<int> searches{0};

    bool answers() override { return tree_->answers(); }
    std::vector<Application> applications() override { return tree_->applications(); }
    std::vector<Element> windows(const Element& application) override {
        // Counted before the question is passed on, so a search counts from its start, whatever it
        // finds.
        ++searches;
        return tree_->windows(application);
    }
    std::optional<Fields> fields(const Element& element, bool withChildren) override {
        return tree_->fields(element, withChildren);
    }
    std::optional<Fields> outline(const Element& element) override { return tree_->outline(element); }
    std::optional<std::string> pageAddress(const Element& element) override { return tree_->pageAddress(element); }
    void forget(const Element& element) override { tree_->forget(element); }

private:
    std::unique_ptr<AccessibleTree> tree_;
};

const std::filesystem::path kFakeCall = std::filesystem::path(CORVANE_CALL_AUDIO_TESTS_FOLDER) / "fake-call.py";

class CallMuteDesktopTest : public ::testing::Test {
protected:
    // One display for the program: libatspi joins the first accessibility bus it is shown for good.
    static inline test::PrivateDisplay* shared = nullptr;
    // Bound when each test's fixture is built, after SetUpTestSuite has set `shared`.
    test::PrivateDisplay& display = *shared;
    std::optional<test::TemporaryFolder> home;
    // Declared after `home`, so it is destroyed before the folder its environment points to.
    test::ChildProcess app;
    std::mutex linesLock;
    std::vector<std::string> lines;
    std::shared_ptr<SearchCountingTree> tree;

    static void SetUpTestSuite() {
        shared = new test::PrivateDisplay;
        test::PrivateDisplay::Options options;
        options.accessibilityBus = true;
        // The display that failed to start is kept: each fixture still binds a reference to it,
        // and SetUp reports its reason.
        if (!shared->start(options)) return;
        // libatspi finds the accessibility bus through the session bus of the display.
        setenv("DBUS_SESSION_BUS_ADDRESS", shared->sessionBus()->c_str(), 1);
        // Both variables replace the values of the developer's session and are set before a test
        // first uses libatspi, which runs in this process and reads this environment.
        setenv("DISPLAY", shared->name().c_str(), 1);
    }
    static void TearDownTestSuite() {
        delete shared;
        shared = nullptr;
    }

    void SetUp() override {
        // A fatal failure in SetUp keeps the test's body from running.
        ASSERT_FALSE(display.name().empty()) << display.why();
        home.emplace();
    }

    void startApp(std::vector<std::string> arguments = {}) {
        arguments.insert(arguments.begin(), kFakeCall.string());
        // The child inherits nothing from this process: it sees the variables of the private
        // display and the test's own home alone.
        app = test::ChildProcess::start(
            "/usr/bin/python3", arguments,
            {.environment = display.programEnvironment(home->path()), .emptyEnvironment = true});
        ASSERT_TRUE(test::waitUntil([&] { return app.output().find("shown") != std::string::npos; }, 20s))
            << app.errors();
    }

    // Call it after startApp, since the process id is copied here. The log callback holds `this`,
    // so the watcher must not outlive the fixture. The tree is made on the accessibility thread
    // and also kept in the fixture, where tests read its count.
    CallMuteWatcher watcher() {
        auto& thread = AccessibilityThread::shared();
        tree = thread.run([] { return std::make_shared<SearchCountingTree>(AccessibleTree::makeDefault()); }).get();
        const pid_t pid = app.pid();
        // The call's application is recognised by process id alone, whatever its name, and the
        // microphone question is left empty, so only the button gives lines.
        return CallMuteWatcher(
            {Clock::steady(), &thread, tree, [pid](pid_t owner, const std::string&) { return owner == pid; }, {}},
            [this](const std::string& line) {
                std::lock_guard lock(linesLock);
                lines.push_back(line);
            });
    }

    std::string said() {
        std::lock_guard lock(linesLock);
        std::string out;
        for (const auto& line : lines) out += line + "\n";
        return out;
    }
    // Compares whole lines, so "you: unmuted" never counts as "you: muted".
    size_t count(const std::string& line) {
        std::lock_guard lock(linesLock);
        return static_cast<size_t>(std::count(lines.begin(), lines.end(), line));
    }
    // Counts from the start of the test, not from this call, so a second "you: unmuted" needs
    // `times` 2. It takes linesLock at each try; a caller must not hold it.
    bool waitFor(const std::string& line, size_t times = 1, std::chrono::milliseconds limit = 15s) {
        return test::waitUntil([&] { return count(line) >= times; }, limit);
    }

    // Clicks the middle of the first window: one at x 100 and 300 wide is clicked at x 250. The
    // button has to lie there.
    void clickButton() {
        const auto windows = display.windowsOf(app.pid());
        ASSERT_FALSE(windows.empty());
        const auto& window = windows.front();
        display.run("xdotool", {"mousemove", std::to_string(window.x + window.width / 2),
                                std::to_string(window.y + window.height / 2), "click", "1"});
    }
};

TEST_F(CallMuteDesktopTest, ClicksOnTheCallsButtonAreReadAsMutedThenUnmutedOnceEach) {
    startApp();
    auto mute = watcher();
    mute.start({"fakecall", "FakeCall", Date::now(), std::nullopt, false});
    ASSERT_TRUE(waitFor("you: unmuted")) << said();
    // The person's tone goes through the gate meanwhile, in pieces of 0.1 s stamped with their time.
    AnalyzerStream tone;
    const auto gated = mute.gate()->silencing(tone);
    std::atomic<bool> feeding{true};
    std::thread feeder([&] {
        const AnalyzerFormat format{16000, 1, AnalyzerFormat::Sample::float32};
        std::vector<float> piece(1600);
        // 440 Hz makes 44 whole periods in 0.1 s, so repeated pieces join without a jump. The 0.3
        // peak, about 0.21 as a root mean square, stays above the 0.1 expected below.
        for (size_t i = 0; i < piece.size(); ++i) piece[i] = 0.3F * std::sin(2 * M_PI * 440 * double(i) / 16000);
        while (feeding) {
            tone.push(AnalyzerInput::fromFloats(format, piece).startingAt(Date::now().secondsSince1970));
            std::this_thread::sleep_for(100ms);  // the pace of a microphone, not a wait of the test
        }
        tone.finish();
    });
    std::vector<AnalyzerInput> out;
    auto collect = [&] {
        while (auto input = gated.tryPop()) out.push_back(*input);
    };
    // Each try first drains what the gate has let out, then counts it. The gate holds sound for a
    // second, so this takes longer than three pieces.
    ASSERT_TRUE(test::waitUntil([&] { return collect(), out.size() >= 3; }, 10s)) << "sound before the mute";
    // Taken before the click, so the watcher's delay in noticing counts against the tolerance
    // below.
    const Date mutedAt = Date::now();
    clickButton();
    ASSERT_TRUE(waitFor("you: muted")) << app.output();
    const Date mutedSeen = Date::now();
    ASSERT_TRUE(test::waitUntil([&] { return Date::now().secondsSince(mutedSeen) > 1.0; }, 5s));
    const Date unmutedAt = Date::now();
    clickButton();
    ASSERT_TRUE(waitFor("you: unmuted", 2)) << app.output();
    // Waits for a piece that began over a second after the second click, so that `out` holds sound
    // from beyond the muted stretch.
    ASSERT_TRUE(test::waitUntil(
        [&] { return collect(), !out.empty() && *out.back().start > unmutedAt.secondsSince1970 + 1.0; }, 10s));
    feeding = false;
    // The thread uses `feeding` and `tone` by reference, so it has to end before they do.
    feeder.join();
    mute.stop();
    EXPECT_EQ(count("you: muted"), 1U);
    // One for the state first read and one for the second click; the looks in between repeat
    // nothing.
    EXPECT_EQ(count("you: unmuted"), 2U);
    {
        std::lock_guard lock(linesLock);
        ASSERT_FALSE(lines.empty());
        // Only the beginning is compared, as the element count and the time in brackets can vary.
        EXPECT_TRUE(lines.front().starts_with("mute: found push button \"Mute myself\" (")) << lines.front();
    }
    ASSERT_EQ(mute.gate()->timeline().stretches.size(), 1U);
    // Zeros over the muted stretch, sound on both sides of it.
    std::optional<double> firstZero, lastZero;
    for (const auto& input : out)
        if (input.level() == 0) {
            if (!firstZero) firstZero = input.start;
            // The end of the piece, not its start: one at 10.0 lasting 0.1 s gives 10.1.
            lastZero = *input.start + input.seconds();
        } else if (firstZero) {
            EXPECT_GT(*input.start, *lastZero - 0.01) << "sound inside the muted stretch";
        }
    ASSERT_TRUE(firstZero && lastZero);
    EXPECT_GT(out.front().level(), 0.1F);
    EXPECT_GT(out.back().level(), 0.1F);
    std::printf("muted stretch: zeros from %+.2f s to %+.2f s of the clicks\n", *firstZero - mutedAt.secondsSince1970,
                *lastZero - unmutedAt.secondsSince1970);
    // Near on either side, because a stretch opens at the look before the one that saw the change
    // and can begin ahead of the click.
    EXPECT_NEAR(*firstZero, mutedAt.secondsSince1970, 0.5);
    EXPECT_NEAR(*lastZero, unmutedAt.secondsSince1970, 0.5);
}

// libatspi opens a GTK application's own connection on the default main context; read there by the
// main thread while the accessibility thread asks through it, it corrupted the heap. The searches
// bring it onto the accessibility thread's context.
TEST_F(CallMuteDesktopTest, TheApplicationsOwnConnectionIsReadOnTheAccessibilityThreadOnly) {
    // With no mute button to hold on to, the watcher keeps searching, and this test needs a search
    // after the connection appears.
    startApp({"Share screen"});
    auto mute = watcher();
    mute.start({"fakecall", "FakeCall", Date::now(), std::nullopt, false});
    auto& thread = AccessibilityThread::shared();
    const pid_t pid = app.pid();
    ReadThrough through;
    ASSERT_TRUE(test::waitUntil(
        [&] {
            through = thread.run([pid] { return connectionOf(pid); }).get();
            return through.own;
        },
        15s))
        << "the application never offered a connection of its own";
    // Read once the application's own connection has been seen, so a higher count means a search
    // begun since then.
    const int searches = tree->searches;
    ASSERT_TRUE(test::waitUntil([&] { return tree->searches > searches; }, 15s));
    const int socket = through.socket;
    // With -1 the check below would match no descriptor and pass without proving anything.
    ASSERT_GE(socket, 0);
    EXPECT_FALSE(thread.run([socket] { return defaultContextWatches(socket); }).get());
}

TEST_F(CallMuteDesktopTest, AWindowWithoutAMuteButtonIsToldOnce) {
    startApp({"Share screen"});
    auto mute = watcher();
    mute.start({"fakecall", "FakeCall", Date::now(), std::nullopt, false});
    // Waits for any line at all, so a wrong one shows up in the comparison below and not as a
    // timeout.
    ASSERT_TRUE(test::waitUntil(
        [&] {
            std::lock_guard lock(linesLock);
            return !lines.empty();
        },
        15s));
    // Searches go on, backing off (at 0, 1 and 3 s), and say nothing more.
    ASSERT_TRUE(test::waitUntil([&] { return tree->searches >= 3; }, 15s));
    // Declared after `mute`, so it is released before the watcher is destroyed, whose log callback
    // takes the same lock.
    std::lock_guard lock(linesLock);
    ASSERT_EQ(lines.size(), 1U);
    EXPECT_TRUE(lines.front().starts_with("mute: no mute button found (")) << lines.front();
}

}  // namespace
}  // namespace corvane
