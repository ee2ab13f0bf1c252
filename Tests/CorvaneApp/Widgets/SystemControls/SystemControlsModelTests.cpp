/*
 * Drives the rail's model through fakes and checks what it holds, remembers, logs and tells the
 * person. In most tests `make()` ties the model's services to the fixture's fields; a test then
 * changes a field, moves the hand clock or calls a kept callback, and reads the model, the live
 * holds and the log lines. Timers run on the hand clock alone, while the wall time can be shifted
 * away from it to stand for sleep or a changed clock. The capture and recording tests build their
 * own services and run real `/bin/sh` children, so they wait for the exit to be logged or the tile
 * to go off.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "CorvaneApp/IslandModel/Moments.hpp"
#include "CorvaneApp/Widgets/SystemControls/SystemControlsEvents.hpp"
#include "CorvaneApp/Widgets/SystemControls/SystemControlsModel.hpp"
#include "Platform/Defaults/DefaultsStore.hpp"
#include "Platform/Hotkeys/HotkeyGrabber.hpp"
#include "Support/Island/HandClock.hpp"
#include "Support/LogEvents.hpp"
#include "Support/Services/Application.hpp"
#include "Support/TestEnvironment.hpp"
#include "Support/Wait.hpp"

namespace corvane {
namespace {

using Control = SystemControl;
using Kind = KeepAwakeHolds::Kind;
using KeepAwakeTimer::Choice;
using KeepAwakeTimer::TimeOfDay;

// A fixed zone, so that "until 8:00" falls on the same instant on any machine.
const DayCalendar utc{"UTC", "en_US"};

// Dereferenced without a check, so it is for well-formed literals only.
Date at(const char* iso) { return *Date::parseISO8601(iso); }

// Holds as the controller makes them, each kept until released.
struct FakeHolds {
    struct Hold {
        Kind kind;
        std::string name;
    };
    // An entry leaves only through `release`, so a hold the model forgot to give back would still
    // be counted here.
    std::map<uint32_t, Hold> live;
    // Raised before use, so the first id is 1 and 0 is left for a refusal.
    uint32_t next = 0;
    // Any value but 0 makes `create` refuse with that code and add nothing.
    int32_t refuseWith = 0;

    // The functions point back at this object, which therefore has to outlive the model they are
    // given to. As a fixture member it does, since the models are locals of the tests.
    KeepAwakeHolds functions() {
        KeepAwakeHolds power;
        power.create = [this](Kind kind, const std::string& name) -> std::pair<int32_t, uint32_t> {
            if (refuseWith != 0) return {refuseWith, 0};
            live.emplace(++next, Hold{kind, name});
            return {0, next};
        };
        // Gives 0 when a hold was there to release, and 2 for an id that is unknown or already
        // released.
        power.release = [this](uint32_t id) { return live.erase(id) == 1 ? 0 : 2; };
        return power;
    }
    // Counts rather than finds, so a hold made twice under one name shows as 2.
    size_t named(const std::string& name) const {
        size_t count = 0;
        for (const auto& [id, hold] : live) count += hold.name == name;
        return count;
    }
};

class SystemControlsModelTest : public ::testing::Test {
protected:
    void SetUp() override { test::ensureApplication(); }

    // Builds a model on the fixture's current state. Settings a test wants read at the start, such
    // as a battery cutoff, go into `defaults` before this call. It also starts the clock watch,
    // which fills `clockChanged` and `woke`.
    std::unique_ptr<SystemControlsModel> make() {
        SystemControlsServices services;
        // Wall time is the hand clock plus `wallJump`. With a jump of 1900 the model sees a time
        // 1900 seconds later although no timer has moved.
        services.now = [this] { return clock.now().addingSeconds(wallJump); };
        services.after = [this](double seconds, std::function<void()> callback) -> SystemControlsServices::Wake {
            // The task is handed over as a shared pointer, so it lives as long as the model keeps
            // it.
            return std::shared_ptr<IslandClock::Task>(clock.after(seconds, std::move(callback)));
        };
        services.log = [this](std::string_view control, const std::string& message) {
            // The two spaces between control and message are where `logged` splits the line again.
            lines.push_back(std::string(control) + "  " + message);
        };
        services.moments = &moments;
        services.calendar = utc;
        services.battery = [this] { return battery; };
        services.wifiAvailable = [this] { return networkManager; };
        services.wifi = [this]() -> std::optional<SystemControlsServices::WiFiDevice> {
            // No device is a different case from `networkManager` being false, and the person is
            // told something else for each.
            if (!hasWiFi) return std::nullopt;
            return SystemControlsServices::WiFiDevice{"wlan0", radio};
        };
        services.setWiFi = [this](bool on) -> std::optional<std::string> {
            radio = on;
            return std::nullopt;
        };
        services.isDark = [this]() -> std::optional<bool> { return dark; };
        services.setDark = [this](bool on) -> std::optional<std::string> {
            // A returned string means failure, and `dark` stays as it was.
            if (!schema) return "no org.gnome.desktop.interface schema";
            dark = on;
            return std::nullopt;
        };
        // The callback is only kept; a test calls it by hand to play the system's notice.
        services.watchClockChange = [this](std::function<void()> callback) { clockChanged = std::move(callback); };
        services.watchWake = [this](std::function<void()> callback) { woke = std::move(callback); };
        services.capturesFolder = [this] { return home.root() / "Pictures"; };
        auto model = std::make_unique<SystemControlsModel>(defaults, holds.functions(), std::move(services));
        model->onAwakeLetGo = [this] { ++letGo; };
        model->watchClock();
        return model;
    }

    // Whether a control logged the event (with these details); the lines read "<control>  <line>".
    template <test::LogEvent Event, typename... Details>
    bool logged(std::optional<Control> control, Event event, const Details&... details) const {
        return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
            const auto gap = line.find("  ");
            // A line without the two spaces matches nothing. Without a control given, the event
            // counts whichever control logged it.
            if (gap == std::string::npos || (control && line.substr(0, gap) != toString(*control))) return false;
            return test::isEventLine(std::string_view(line).substr(gap + 2), event, details...);
        });
    }
    template <test::LogEvent Event, typename... Details>
    bool logged(Event event, const Details&... details) const {
        return logged(std::nullopt, event, details...);
    }

    test::TemporaryHome home;
    DefaultsStore defaults{home.root() / "defaults.json"};
    test::HandClock clock{at("2026-06-10T10:00:00Z")};
    Moments moments;
    FakeHolds holds;
    // The charge in percent, then whether the computer runs on battery: {19, true} is 19%
    // unplugged, {80, false} is plugged in.
    SystemControlsServices::Battery battery;
    bool networkManager = true, hasWiFi = true, radio = true, dark = false, schema = true;
    std::vector<std::string> lines;
    // How often keep awake ended by itself: time up, battery cutoff or a refused hold. Turning it
    // off by hand doesn't count.
    int letGo = 0;
    // How far the wall clock jumped away from the timers' clock (a sleep, a clock change).
    double wallJump = 0;
    std::function<void()> clockChanged, woke;
};

TEST_F(SystemControlsModelTest, TilePressHoldsUntilTurnedOffAndAnnounces) {
    std::vector<std::string> heard;
    moments.listen(Moment::keepAwakeOn, [&] { heard.push_back("on"); });
    moments.listen(Moment::keepAwakeStopped, [&] { heard.push_back("stopped"); });
    auto model = make();
    model->activate(Control::awake);
    ASSERT_EQ(holds.live.size(), 1u);
    EXPECT_EQ(holds.live.begin()->second.kind, Kind::displaySleep);
    EXPECT_EQ(holds.live.begin()->second.name, "Corvane — keep awake");
    EXPECT_TRUE(model->isAwake());
    EXPECT_TRUE(model->isOn(Control::awake));
    EXPECT_EQ(model->awakeUntil(), std::nullopt);
    // A press on the tile sets no end, so no length is logged either.
    EXPECT_FALSE(logged(SystemControlsEvent::endsIn));
    EXPECT_TRUE(logged(Control::awake, SystemControlsEvent::pressedReads, "off"));
    EXPECT_TRUE(
        logged(Control::awake, SystemControlsEvent::inhibitHeld, "Inhibit(sleep:idle, screen saver)", "held", "1"));
    clock.advance(1);
    model->activate(Control::awake);
    EXPECT_TRUE(holds.live.empty());
    EXPECT_FALSE(model->isAwake());
    EXPECT_EQ(heard, (std::vector<std::string>{"on", "stopped"}));
    // The person turned it off, so the "stopped" moment is heard but the let-go callback isn't
    // called.
    EXPECT_EQ(letGo, 0);
}

TEST_F(SystemControlsModelTest, LettingTheScreenSleepHoldsOnlySystemSleep) {
    auto model = make();
    model->setLetsScreenSleep(true);
    model->toggleAwake();
    ASSERT_EQ(holds.live.size(), 1u);
    EXPECT_EQ(holds.live.begin()->second.kind, Kind::systemSleep);
    // Switching back while held makes the hold again with the other kind, keeping the end.
    model->keepAwake(Choice::lasting(60), clock.now());
    const auto end = model->awakeUntil();
    model->setLetsScreenSleep(false);
    // Still one hold: the old kind was released when the new one was made, not left beside it.
    ASSERT_EQ(holds.live.size(), 1u);
    EXPECT_EQ(holds.live.begin()->second.kind, Kind::displaySleep);
    EXPECT_EQ(model->awakeUntil(), end);
    EXPECT_TRUE(defaults.value("keepAwake.letScreenSleep").has_value());
}

TEST_F(SystemControlsModelTest, RefusedReHoldLetsGo) {
    auto model = make();
    model->keepAwake(Choice::lasting(30), clock.now());
    // Set after the first hold was granted, so it is the exchange for the other kind that gets
    // refused. The model must then stop saying it is awake and drop the end time, since nothing
    // holds the computer any more.
    holds.refuseWith = 2;
    model->setLetsScreenSleep(true);
    EXPECT_FALSE(model->isAwake());
    EXPECT_EQ(model->awakeUntil(), std::nullopt);
    EXPECT_EQ(letGo, 1);
    EXPECT_TRUE(logged(SystemControlsEvent::inhibitRefused, test::anyDetail, "refused"));
}

TEST_F(SystemControlsModelTest, TimedKeepAwakeEndsWithANote) {
    auto model = make();
    const Date start = clock.now();
    model->keepAwake(Choice::lasting(30), start);
    // The choice is in minutes and the date in seconds: 30 minutes are 1800 seconds, so the end is
    // 10:30.
    EXPECT_EQ(model->awakeUntil(), start.addingSeconds(1800));
    EXPECT_EQ(model->awakeSince(), start);
    EXPECT_TRUE(logged(Control::awake, SystemControlsEvent::endsIn, "1800"));
    // Adding time at 10:20 moves the end to 11:00 and keeps the start.
    clock.advance(1200);
    model->addAwakeTime(clock.now());
    // Half an hour is added to the end, not to the present: 10:30 becomes 11:00, which is 3600
    // seconds after the start.
    EXPECT_EQ(model->awakeUntil(), start.addingSeconds(3600));
    EXPECT_EQ(model->awakeSince(), start);
    // 1200 and 2399 make 3599 seconds, one short of the new end. The old end at 1800 passes on the
    // way and must not stop anything.
    clock.advance(2399);
    EXPECT_TRUE(model->isAwake());
    clock.advance(1);
    EXPECT_FALSE(model->isAwake());
    EXPECT_TRUE(holds.live.empty());
    // `failure` also carries plain notes, told apart by `isNote`.
    ASSERT_TRUE(model->failure());
    EXPECT_EQ(model->failure()->sentence, "Keep awake ended. Your computer can sleep again.");
    EXPECT_TRUE(model->failure()->isNote);
    EXPECT_EQ(letGo, 1);
    // The detail is how many seconds late the end was noticed; here the timer fired on the second.
    EXPECT_TRUE(logged(SystemControlsEvent::timeUp, "0"));
}

TEST_F(SystemControlsModelTest, AddedTimeAfterAnUnhandledEndStartsFromNow) {
    auto model = make();
    model->keepAwake(Choice::lasting(30), clock.now());
    // The end was at 1800 seconds and this is 1900, but the hand clock hasn't moved, so the timer
    // never ran. Added to the old end, the time would stop at 3600; counted from now it gives the
    // full half hour, to 3700.
    const Date late = clock.now().addingSeconds(1900);
    model->addAwakeTime(late);
    EXPECT_EQ(model->awakeUntil(), late.addingSeconds(1800));
}

TEST_F(SystemControlsModelTest, UntilATimeIsRememberedAcrossRestarts) {
    clock.advance(13 * 3600);  // 23:00
    {
        // The inner scope destroys this model, so what follows can come only from the stored
        // defaults.
        auto model = make();
        model->keepAwake(Choice::until(TimeOfDay(8, 0)), clock.now());
        // 8:00 has already passed at 23:00, so the end falls on the next day.
        EXPECT_EQ(model->awakeUntil(), at("2026-06-11T08:00:00Z"));
        // Stored as minutes since midnight: 8 × 60 is 480.
        EXPECT_EQ(defaults.value("keepAwake.untilMinute"), nlohmann::json(480));
    }
    // Stored numbers outside a day wrap round it: -60 becomes 1380, or 23:00, and 1500 becomes 60,
    // or 1:00. A value that isn't a number counts as nothing remembered.
    struct Case {
        nlohmann::json stored;
        std::optional<TimeOfDay> want;
    } cases[] = {{480, TimeOfDay(8, 0)}, {-60, TimeOfDay(23, 0)}, {1500, TimeOfDay(1, 0)}, {"8:00", std::nullopt}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored.dump());
        defaults.set("keepAwake.untilMinute", c.stored);
        // A new model for each case, as after a restart.
        EXPECT_EQ(make()->lastUntil(), c.want);
    }
}

TEST_F(SystemControlsModelTest, ClockChangesAndWakeEndAPassedPeriod) {
    auto model = make();
    model->keepAwake(Choice::lasting(30), clock.now());
    // The clock set back to before the start.
    clock.advance(-60);
    ASSERT_TRUE(clockChanged);
    clockChanged();
    EXPECT_FALSE(model->isAwake());
    EXPECT_TRUE(logged(SystemControlsEvent::timeUp));
    // Sleeping through the end: the timers' clock stood still, the wake notice ends it at once.
    wallJump = 0;
    // Takes back the minute, so the next period begins at 10:00 again.
    clock.advance(60);
    model->keepAwake(Choice::lasting(30), clock.now());
    ASSERT_TRUE(model->isAwake());
    // 1900 seconds on the wall against an end at 1800. The hand clock isn't advanced, so the timer
    // can't be what ends it.
    wallJump = 1900;
    ASSERT_TRUE(woke);
    woke();
    EXPECT_FALSE(model->isAwake());
    // Noticed 100 seconds late: 1900 less 1800.
    EXPECT_TRUE(logged(SystemControlsEvent::timeUp, "100"));
    // The clock set forward past the end ends it at the clock-change notice.
    wallJump = 0;
    model->keepAwake(Choice::lasting(30), clock.now());
    wallJump = 3600;
    clockChanged();
    EXPECT_FALSE(model->isAwake());
    // One for each period ended above: clock set back, wake, clock set forward.
    EXPECT_EQ(letGo, 3);
}

TEST_F(SystemControlsModelTest, BatteryCutoffRefusesAndStops) {
    defaults.set("keepAwake.batteryCutoff", 20);
    battery = {19, true};
    auto model = make();
    model->toggleAwake();
    // The battery is checked before a hold is asked for, so none is made and then released.
    EXPECT_TRUE(holds.live.empty());
    ASSERT_TRUE(model->failure());
    EXPECT_EQ(model->failure()->sentence,
              "The battery is below 20%, where keep awake stops. Plug in, or lower the cutoff in Settings.");
    EXPECT_TRUE(logged(SystemControlsEvent::notHeldBattery, "19", "20"));
    battery = {21, true};
    model->toggleAwake();
    EXPECT_TRUE(model->isAwake());
    // A start that succeeds clears the refusal shown before it.
    EXPECT_FALSE(model->failure());
    EXPECT_TRUE(model->batteryWatchRuns());
    battery = {19, true};
    // Nothing tells the model that the charge fell; its watch has to read the battery again, which
    // it does within these 30 seconds.
    clock.advance(30);
    EXPECT_FALSE(model->isAwake());
    ASSERT_TRUE(model->failure());
    EXPECT_EQ(model->failure()->sentence, "Keep awake stopped: the battery went below 20%.");
    EXPECT_EQ(model->stoppedCutoff(), 20);
    EXPECT_EQ(model->stoppedByCutoffAt(), clock.now());
    EXPECT_EQ(letGo, 1);
    // A new start, allowed on mains power, forgets the earlier stop.
    battery = {80, false};
    model->toggleAwake();
    EXPECT_EQ(model->stoppedByCutoffAt(), std::nullopt);
}

TEST_F(SystemControlsModelTest, CutoffRaisedWhileHeldStopsAtOnceAndNoneRunsNoWatch) {
    battery = {40, true};
    auto model = make();
    model->toggleAwake();
    // No cutoff is set, so there is nothing to read the battery for.
    EXPECT_FALSE(model->batteryWatchRuns());
    // 40% is below the new cutoff of 50%. The stop has to come from this call itself, as the clock
    // isn't advanced before the checks.
    model->setKeepAwakeCutoff(50);
    EXPECT_FALSE(model->isAwake());
    EXPECT_EQ(model->stoppedCutoff(), 50);
    EXPECT_EQ(defaults.value("keepAwake.batteryCutoff"), nlohmann::json(50));
}

TEST_F(SystemControlsModelTest, StopNoticeAgesOnlyWhileTheRailIsShown) {
    defaults.set("keepAwake.batteryCutoff", 30);
    battery = {35, true};
    auto model = make();
    model->toggleAwake();
    battery = {28, true};
    clock.advance(30);
    ASSERT_TRUE(model->failure());
    // 1000 seconds pass with the rail out of sight, and the notice must not have aged: its time
    // runs from the first `railShown`.
    const Date seen = clock.now().addingSeconds(1000);
    model->railShown(seen);
    model->railShown(seen.addingSeconds(299));
    EXPECT_TRUE(model->failure());
    // The notice stays at 299 seconds after it was first seen and goes at 300.
    model->railShown(seen.addingSeconds(300));
    EXPECT_FALSE(model->failure());
}

TEST_F(SystemControlsModelTest, AgentHoldLingersAfterTheAgentsStop) {
    auto model = make();
    model->agentsWorking(true);
    EXPECT_EQ(holds.named("Corvane — an agent is working"), 1u);
    EXPECT_TRUE(model->isHeldForAgents());
    // The agents' hold is kept apart from keep awake, which still reads as off.
    EXPECT_FALSE(model->isAwake());
    // Only the system is kept from sleeping; the screen may go dark while an agent works.
    EXPECT_EQ(holds.live.begin()->second.kind, Kind::systemSleep);
    clock.advance(10);
    model->agentsWorking(false);
    // Still held 119 seconds after the agents stopped. The next step makes it 150, by which time
    // the hold must be gone, so the release falls somewhere between the two.
    clock.advance(119);
    EXPECT_TRUE(model->isHeldForAgents());
    clock.advance(31);
    EXPECT_FALSE(model->isHeldForAgents());
    EXPECT_TRUE(holds.live.empty());
    // The watch has to end with the hold, or it would go on running for nothing.
    EXPECT_FALSE(model->agentWatchRuns());
}

TEST_F(SystemControlsModelTest, AgentHoldOnBatteryWaitsForMainsAndTheSettingReleasesIt) {
    battery = {80, true};
    auto model = make();
    model->agentsWorking(true);
    // The charge is high, but being on battery is enough to hold nothing. That an agent works is
    // remembered all the same.
    EXPECT_FALSE(model->isHeldForAgents());
    battery = {80, false};
    // One turn of the watch finds the mains and takes the hold, without a second `agentsWorking`
    // call.
    clock.advance(30);
    EXPECT_TRUE(model->isHeldForAgents());
    // Keep awake off leaves the agent hold alone.
    model->toggleAwake();
    // On and off again: releasing keep awake's hold must take its own id and not the agents'.
    model->toggleAwake();
    EXPECT_TRUE(model->isHeldForAgents());
    EXPECT_EQ(holds.named("Corvane — an agent is working"), 1u);
    // The agents are still at work, so it is the setting that releases the hold, at once and
    // without the linger.
    model->setAwakeWhileAgentsWork(false);
    EXPECT_FALSE(model->isHeldForAgents());
    EXPECT_TRUE(holds.live.empty());
    EXPECT_FALSE(model->agentWatchRuns());
}

TEST_F(SystemControlsModelTest, WiFiSwitchesAndSaysWhyNot) {
    auto model = make();
    // Reads the radio's state before anything is pressed; `make()` doesn't call this itself.
    model->refresh();
    EXPECT_TRUE(model->isWiFiOn());
    model->activate(Control::wifi);
    EXPECT_FALSE(radio);
    EXPECT_FALSE(model->isWiFiOn());
    EXPECT_TRUE(logged(Control::wifi, SystemControlsEvent::wifiSetPower, "false", "wlan0", "ok", "off"));
    hasWiFi = false;
    model->activate(Control::wifi);
    ASSERT_TRUE(model->failure());
    EXPECT_EQ(model->failure()->sentence, "This computer has no Wi-Fi.");
    EXPECT_TRUE(logged(SystemControlsEvent::noWiFiInterface));
    // `hasWiFi` is still false here, so this checks which sentence is given when the manager and
    // the device are both missing.
    networkManager = false;
    model->activate(Control::wifi);
    EXPECT_EQ(model->failure()->sentence, SystemControlsModel::wifiRefused());
}

TEST_F(SystemControlsModelTest, DarkFollowsTheDesktopSetting) {
    auto model = make();
    model->activate(Control::dark);
    EXPECT_TRUE(dark);
    EXPECT_TRUE(model->isDark());
    model->activate(Control::dark);
    EXPECT_FALSE(model->isDark());
    // From here `setDark` returns an error and changes nothing, so the model must go on showing
    // light rather than what was asked for.
    schema = false;
    model->activate(Control::dark);
    EXPECT_FALSE(model->isDark());
    ASSERT_TRUE(model->failure());
    EXPECT_EQ(model->failure()->sentence, "The desktop didn't change the appearance.");
}

TEST_F(SystemControlsModelTest, HotkeyWithoutADesktopIsRefusedAndOffRegistersNothing) {
    auto model = make();
    model->applyHotkey();
    // The shortcut is off, so applying it tries to register nothing and can't fail.
    EXPECT_EQ(model->hotkeyError(), std::nullopt);
    model->setHotkeyEnabled(true);
    EXPECT_TRUE(model->hotkeyError().has_value());
    // Turning it off also clears the error of the refused attempt.
    model->setHotkeyEnabled(false);
    EXPECT_EQ(model->hotkeyError(), std::nullopt);
    // The chosen keys are still there after the refusal and the switch off.
    EXPECT_EQ(model->hotkey(), (GlobalHotkey::Binding{13, 0x1900}));
}

TEST_F(SystemControlsModelTest, ScreenshotToolGetsTheWholePathWhileTheLogHidesTheName) {
    std::filesystem::create_directories(home.root() / "Pictures");
    SystemControlsServices services;
    services.log = [this](std::string_view control, const std::string& message) {
        lines.push_back(std::string(control) + "  " + message);
    };
    services.capturesFolder = [this] { return home.root() / "Pictures"; };
    std::vector<std::string> argv;
    services.screenshotCommand = [&](const std::filesystem::path& file) {
        // The shell takes the first argument after a `-c` script as `$0`, so the path reaches the
        // script whole, whatever spaces it holds.
        argv = {"-c", "printf shot > \"$0\"", file.string()};
        return std::pair<std::string, std::vector<std::string>>("/bin/sh", argv);
    };
    std::vector<std::pair<std::string, std::filesystem::path>> notices;
    services.notifySaved = [&](const std::string& title, const std::filesystem::path& file) {
        notices.emplace_back(title, file);
    };
    SystemControlsModel model(defaults, holds.functions(), std::move(services));
    model.activate(Control::capture);
    // No `clearScreen` is set on this model, so the tool is started within `activate` and its
    // arguments can be read right away.
    ASSERT_EQ(argv.size(), 3u);
    const std::filesystem::path file = argv[2];
    // As the desktop's own tool names them: "Screenshot from 2026-12-27 09-37-45.png".
    EXPECT_EQ(file.parent_path(), home.root() / "Pictures" / "Screenshots");
    EXPECT_TRUE(file.filename().string().starts_with("Screenshot from 20"));
    // The name holds the current time, so its length is compared with a sample's instead of its
    // text.
    EXPECT_EQ(file.filename().string().size(), std::string("Screenshot from 2026-12-27 09-37-45.png").size());
    // The first dot sits four characters from the end, at ".png", so the time is written without
    // dots.
    EXPECT_EQ(file.filename().string().find('.'), file.filename().string().size() - 4);
    // The child ends in its own time, and its file is looked for only after the exit has been
    // logged.
    ASSERT_TRUE(test::waitUntil([&] { return logged(Control::capture, SystemControlsEvent::toolExited, "sh", "0"); }));
    EXPECT_TRUE(std::filesystem::exists(file));
    EXPECT_EQ(notices, (std::vector<std::pair<std::string, std::filesystem::path>>{{"Screenshot saved", file}}));
    // The folder is logged but the file's name is replaced by a star, though the tool itself got
    // the real path.
    EXPECT_TRUE(logged(Control::capture, SystemControlsEvent::launched, "/bin/sh",
                       "-c printf shot > \"$0\" ~/Screenshots/*.png"));
    for (const auto& line : lines) EXPECT_EQ(line.find("Screenshot from"), std::string::npos) << line;
}

TEST_F(SystemControlsModelTest, RecordingLightsTheTileUntilASecondPressStopsIt) {
    SystemControlsServices services;
    services.log = [this](std::string_view control, const std::string& message) {
        lines.push_back(std::string(control) + "  " + message);
    };
    services.capturesFolder = [this] { return home.root() / "Pictures"; };
    services.videosFolder = [this] { return home.root(); };
    // A recorder that finishes its file when it reads "q", as ffmpeg does.
    services.recordCommand = [](const std::filesystem::path& file) {
        // The script ignores an interrupt, so what ends it is the byte on its input. It makes the
        // ".ready" file once the trap is set, then blocks in `head`, and writes "done" only after
        // that returns.
        return std::pair<std::string, std::vector<std::string>>(
            "/bin/sh",
            {"-c", "trap '' INT; : > \"$0.ready\"; head -c 1 > /dev/null; printf done > \"$0\"", file.string()});
    };
    std::vector<std::pair<std::string, std::filesystem::path>> notices;
    services.notifySaved = [&](const std::string& title, const std::filesystem::path& file) {
        notices.emplace_back(title, file);
    };
    services.after = [this](double seconds, std::function<void()> callback) -> SystemControlsServices::Wake {
        return std::shared_ptr<IslandClock::Task>(clock.after(seconds, std::move(callback)));
    };
    SystemControlsModel model(defaults, holds.functions(), std::move(services));
    model.activate(Control::record);
    EXPECT_TRUE(model.isOn(Control::record));
    auto ready = [&] {
        for (const auto& entry : std::filesystem::directory_iterator(home.root() / "Screencasts"))
            if (entry.path().extension() == ".ready") return true;
        return false;
    };
    // Pressing before the script is ready could reach it while it is still starting.
    ASSERT_TRUE(test::waitUntil(ready));
    model.activate(Control::record);
    // The second press only asks the recorder to stop. The tile stays lit until the process has
    // ended.
    ASSERT_TRUE(test::waitUntil([&] { return !model.isOn(Control::record); }));
    EXPECT_TRUE(logged(Control::record, SystemControlsEvent::stoppingRecorder));
    EXPECT_TRUE(logged(Control::record, SystemControlsEvent::toolExited, "sh", "0"));
    std::vector<std::filesystem::path> files;
    // `extension` looks at the last suffix only, so the ".webm.ready" marker isn't counted as a
    // recording.
    for (const auto& entry : std::filesystem::directory_iterator(home.root() / "Screencasts"))
        if (entry.path().extension() == ".webm") files.push_back(entry.path());
    ASSERT_EQ(files.size(), 1u);
    std::ifstream written(files.front());
    // The script writes this as its last step, so the text shows that the recorder could finish
    // its file and wasn't killed.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(written), {}), "done");
    EXPECT_EQ(notices,
              (std::vector<std::pair<std::string, std::filesystem::path>>{{"Screen recording saved", files.front()}}));
}

// A grabber that grants every key and remembers which registration holds which.
class RecordingKeyGrabber final : public HotkeyGrabber {
public:
    // From registration id to key code and modifiers, so an empty map means no key is taken from
    // the desktop.
    std::map<uint32_t, std::pair<uint32_t, uint32_t>> held;
    int32_t grab(uint32_t id, uint32_t keyCode, uint32_t modifiers) override {
        held[id] = {keyCode, modifiers};
        return kGrabbed;
    }
    void release(uint32_t id) override { held.erase(id); }
};

// The stop key is held only while a recording runs; pressing it stops the recording.
TEST_F(SystemControlsModelTest, TheStopKeyIsHeldWhileRecordingAndStopsIt) {
    // Declared before the center, which points to it, and the center before the model, so each
    // outlives its user.
    RecordingKeyGrabber grabber;
    HotkeyCenter center(&grabber);
    SystemControlsServices services;
    services.log = [this](std::string_view control, const std::string& message) {
        lines.push_back(std::string(control) + "  " + message);
    };
    services.hotkeys = &center;
    services.videosFolder = [this] { return home.root(); };
    services.recordCommand = [](const std::filesystem::path& file) {
        return std::pair<std::string, std::vector<std::string>>(
            "/bin/sh", {"-c", "trap '' INT; head -c 1 > /dev/null; printf done > \"$0\"", file.string()});
    };
    int changes = 0;
    SystemControlsModel model(defaults, holds.functions(), std::move(services));
    QObject::connect(&model, &SystemControlsModel::changed, [&] { ++changes; });
    EXPECT_EQ(model.recordingStopKeys(), std::nullopt);
    // Making the model grabs nothing; the key stays free for other programs until a recording
    // starts.
    EXPECT_TRUE(grabber.held.empty());
    model.activate(Control::record);
    ASSERT_TRUE(model.isRecording());
    EXPECT_GE(changes, 1);
    EXPECT_EQ(model.recordingStopKeys(), std::optional<std::string>("Ctrl+Alt+Shift+R"));
    ASSERT_EQ(grabber.held.size(), 1u);
    // The entry is copied, so `id` and `key` stay good after the release erases it from the map.
    const auto [id, key] = *grabber.held.begin();
    EXPECT_EQ(key, (std::pair<uint32_t, uint32_t>{15, 0x1A00}));
    ASSERT_TRUE(grabber.onPress);
    // Plays the desktop's report of a press, with the id the center registered.
    grabber.onPress(id);
    EXPECT_TRUE(logged(Control::record, SystemControlsEvent::recordStopKey));
    ASSERT_TRUE(test::waitUntil([&] { return !model.isRecording(); }));
    // Checked once the recording has ended, whichever way it was stopped: the key is given back.
    EXPECT_TRUE(grabber.held.empty());
    EXPECT_EQ(model.recordingStopKeys(), std::nullopt);
}

// The screenshot's selection waits until the island has closed, and the island is held closed
// until the tool ends; a second press meanwhile starts nothing more.
TEST_F(SystemControlsModelTest, TheScreenshotWaitsForTheIslandToCloseAndHoldsItClosed) {
    std::filesystem::create_directories(home.root() / "Pictures");
    SystemControlsServices services;
    services.log = [this](std::string_view control, const std::string& message) {
        lines.push_back(std::string(control) + "  " + message);
    };
    services.capturesFolder = [this] { return home.root() / "Pictures"; };
    // Counts how often the command is asked for, which is when a tool is about to start.
    int launches = 0;
    std::filesystem::path file;
    services.screenshotCommand = [&](const std::filesystem::path& target) {
        ++launches;
        file = target;
        // Waits for the person's selection, which the test makes by writing the go file.
        return std::pair<std::string, std::vector<std::string>>(
            "/bin/sh", {"-c", "while [ ! -e \"$0.go\" ]; do sleep 0.02; done; printf shot > \"$0\"", target.string()});
    };
    SystemControlsModel model(defaults, holds.functions(), std::move(services));
    std::vector<std::function<void()>> asked;
    // This count hides the fixture's `holds` from here on. The model above was still given the
    // fixture's fake.
    int holds = 0;
    model.clearScreen = [&](std::function<void()> ready) -> SystemControlsServices::Wake {
        // The callback is kept and not run, which leaves the island open until the test calls it.
        asked.push_back(std::move(ready));
        ++holds;
        // A shared pointer made with a deleter runs it even for a null pointer, when the last copy
        // goes. So the count falls exactly when the model lets go of what it was given.
        return std::shared_ptr<void>(nullptr, [&](void*) { --holds; });
    };
    model.activate(Control::capture);
    model.activate(Control::capture);
    // The second press came while the first was still waiting, and asked for nothing.
    EXPECT_EQ(asked.size(), 1u);
    EXPECT_EQ(launches, 0) << "no selection while the island is open";
    EXPECT_TRUE(logged(Control::capture, SystemControlsEvent::closingIslandFirst));
    EXPECT_EQ(holds, 1);

    // The island has closed: the tool starts within this call.
    asked.front()();
    EXPECT_EQ(launches, 1);
    EXPECT_EQ(holds, 1) << "the island stays closed while the tool runs";
    ASSERT_TRUE(test::waitUntil([&] { return logged(Control::capture, SystemControlsEvent::launched, "/bin/sh"); }));
    // The script's loop ends when it finds this file.
    std::ofstream(file.string() + ".go").put('\n');
    ASSERT_TRUE(test::waitUntil([&] { return logged(Control::capture, SystemControlsEvent::toolExited, "sh", "0"); }));
    // The hold on the island is already gone when the exit can be read in the log.
    EXPECT_EQ(holds, 0);
    EXPECT_TRUE(std::filesystem::exists(file));
    // The next press asks again.
    model.activate(Control::capture);
    // The end of the first capture has cleared the waiting state, so the press is taken up again.
    EXPECT_EQ(asked.size(), 2u);
}

// A tool that is cancelled or fails leaves no file, or an empty one: nothing is announced.
TEST_F(SystemControlsModelTest, OnlyAWrittenFileIsAnnounced) {
    // The exit code alone doesn't decide: two of the three scripts end with 0 and still leave
    // nothing worth announcing.
    const struct {
        const char* script;
        const char* why;
    } cases[] = {{"exit 1", "no file"}, {": > \"$0\"", "an empty file"}, {"exit 0", "a cancelled pick"}};
    for (const auto& each : cases) {
        SCOPED_TRACE(each.why);
        // Without this, the exit logged in an earlier round would satisfy the wait below before
        // this round's tool had ended.
        lines.clear();
        SystemControlsServices services;
        services.log = [this](std::string_view control, const std::string& message) {
            lines.push_back(std::string(control) + "  " + message);
        };
        services.capturesFolder = [this] { return home.root() / "Pictures"; };
        services.screenshotCommand = [&](const std::filesystem::path& file) {
            return std::pair<std::string, std::vector<std::string>>("/bin/sh", {"-c", each.script, file.string()});
        };
        int notices = 0;
        services.notifySaved = [&](const std::string&, const std::filesystem::path&) { ++notices; };
        SystemControlsModel model(defaults, holds.functions(), std::move(services));
        model.activate(Control::capture);
        // No exit code is given, since it differs between the cases.
        ASSERT_TRUE(test::waitUntil([&] { return logged(Control::capture, SystemControlsEvent::toolExited, "sh"); }));
        EXPECT_EQ(notices, 0);
    }
}

TEST_F(SystemControlsModelTest, MissingToolsSaySo) {
    SystemControlsServices services;
    services.screenshotCommand = [](const std::filesystem::path& file) {
        // Nothing is at this path, so the process can't start. The sentence is there as soon as
        // `activate` returns, without a wait.
        return std::pair<std::string, std::vector<std::string>>("/nonexistent/maim", {file.string()});
    };
    SystemControlsModel model(defaults, holds.functions(), std::move(services));
    model.activate(Control::capture);
    ASSERT_TRUE(model.failure());
    EXPECT_EQ(model.failure()->sentence, SystemControlsModel::screenshotDidNotStart());
    // No service for the display is given here, so this fails too, and its sentence takes the
    // place of the screenshot's.
    model.activate(Control::sleepDisplay);
    EXPECT_EQ(model.failure()->sentence, "The display didn't go to sleep.");
    // A tool that didn't start must not leave its tile lit.
    EXPECT_FALSE(model.isOn(Control::capture));
    EXPECT_FALSE(model.isOn(Control::sleepDisplay));
}

}  // namespace
}  // namespace corvane
