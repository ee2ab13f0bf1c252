#include <gtest/gtest.h>
#include <unistd.h>

#include <QTimer>
#include <algorithm>

#include "CallDetection/OngoingCall.hpp"
#include "CorvaneApp/Meetings/CallWatch/CallMonitor.hpp"
#include "Platform/Defaults/DefaultsStore.hpp"
#include "Support/Fakes/FakeAudioDevices.hpp"
#include "Support/Fakes/FakeWindowSystem.hpp"
#include "Support/Island/HandClock.hpp"
#include "Support/Services/Application.hpp"
#include "Support/Sound/FakeRunningApplications.hpp"
#include "Support/TestEnvironment.hpp"

using namespace corvane;

namespace {

constexpr pid_t kCallApp = 4100;
constexpr pid_t kRecorder = 4101;  // a helper of the call app, under it in the process tree
constexpr pid_t kBrowser = 4200;
const Date kStart{1'800'000'000};

class CallMonitorTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::ensureApplication();
        processes.add(kCallApp, 1, "callapp", true);
        processes.apps[kCallApp].name = "Call App";
        processes.add(kRecorder, kCallApp, "pacat", false);
        windows.windows = {{7, kCallApp, "callapp", "CallApp", "a call", ""}};
    }

    std::unique_ptr<CallMonitor> makeMonitor(std::function<std::optional<bool>(const std::string&)> inCall = {}) {
        CallMonitor::Services services;
        services.inCall = std::move(inCall);
        services.devices = &devices;
        services.running = [this] {
            ++runningReads;
            return std::make_unique<test::FakeRunningApplications>(processes);
        };
        services.isSelf = [](const RunningApp& app) { return app.id == "corvane"; };
        services.windows = &windows;
        services.launch = [this](const std::string& id) {
            launched.push_back(id);
            return launchWorks;
        };
        services.defaults = defaults.get();
        services.clock = &clock;
        auto monitor = std::make_unique<CallMonitor>(std::move(services));
        QObject::connect(monitor.get(), &CallMonitor::callChanged, [this] { ++changes; });
        return monitor;
    }

    // The call app records from the microphone (stream 1) and plays (stream 5).
    void callAppTalks(bool plays = true) {
        devices.recordingList = {{1, kRecorder, false, "mic", false}};
        devices.streamList.clear();
        devices.checkedProcesses.clear();
        if (plays) {
            AudioStream out;
            out.index = 5;
            out.pid = kCallApp;
            out.runningOutput = true;
            devices.streamList.push_back(out);
            devices.checkedProcesses[5] = kCallApp;
        }
    }

    // One sample a second, `count` times.
    void samples(CallMonitor& monitor, int count) {
        for (int i = 0; i < count; ++i) {
            clock.advance(1);
            monitor.sample();
        }
    }

    std::optional<CallSnapshot> stored() const {
        const auto data = defaults->data(CallMonitor::savedCallKey);
        return data ? decodeCallSnapshot(*data) : std::nullopt;
    }

    size_t linesWith(std::string_view fragment) const {
        const auto lines = log.lines();
        return size_t(std::count_if(lines.begin(), lines.end(), [&](const test::LogCapture::Line& line) {
            return line.category == "call" && line.message.find(fragment) != std::string::npos;
        }));
    }

    test::LogCapture log;
    test::FakeAudioDevices devices;
    test::FakeRunningApplications processes;
    test::FakeWindowSystem windows;
    test::HandClock clock{kStart};
    std::unique_ptr<DefaultsStore> defaults = DefaultsStore::inMemory();
    std::vector<std::string> launched;
    bool launchWorks = true;
    int changes = 0;
    int runningReads = 0;
};

TEST_F(CallMonitorTest, StartsSavesAndEndsACall) {
    auto monitor = makeMonitor();
    monitor->start();
    callAppTalks();
    samples(*monitor, 2);
    EXPECT_FALSE(monitor->call());
    EXPECT_FALSE(stored());
    samples(*monitor, 1);
    ASSERT_TRUE(monitor->call());
    EXPECT_EQ(monitor->call()->appId, "callapp");
    EXPECT_EQ(monitor->call()->appName, "Call App");
    EXPECT_EQ(monitor->call()->startedAt, kStart.addingSeconds(1));
    EXPECT_EQ(linesWith("started callapp"), 1u);
    EXPECT_EQ(changes, 1);
    ASSERT_TRUE(stored());
    EXPECT_EQ(stored()->call, *monitor->call());
    EXPECT_EQ(stored()->seenAt, clock.now());

    // Saved again only after five quiet samples, with a fresh moment; the pill is not told.
    const Date firstSave = clock.now();
    samples(*monitor, 4);
    EXPECT_EQ(stored()->seenAt, firstSave);
    samples(*monitor, 1);
    EXPECT_EQ(stored()->seenAt, clock.now());
    EXPECT_EQ(changes, 1);

    // Playing stops: the call goes on while the microphone is held.
    callAppTalks(false);
    samples(*monitor, 6);
    EXPECT_TRUE(monitor->call());

    devices.recordingList.clear();
    const Date lost = clock.now().addingSeconds(1);
    samples(*monitor, 3);
    EXPECT_TRUE(monitor->call());
    samples(*monitor, 1);
    EXPECT_FALSE(monitor->call());
    EXPECT_EQ(changes, 2);
    EXPECT_FALSE(defaults->contains(CallMonitor::savedCallKey));
    EXPECT_EQ(
        linesWith("ended callapp after " + std::to_string(long(lost.secondsSince(kStart.addingSeconds(1)))) + "s"), 1u);
}

// A call program that says whether it is in a call is believed over its microphone: Mumble open
// but "Not connected" is no call, connecting starts one, and a disconnect ends it after the grace.
TEST_F(CallMonitorTest, AProgramThatSaysItIsInNoCallHoldsTheMicrophoneForNothing) {
    std::optional<bool> word = false;
    std::vector<std::string> asked;
    auto monitor = makeMonitor([&](const std::string& appId) {
        asked.push_back(appId);
        return word;
    });
    monitor->start();
    callAppTalks();
    samples(*monitor, 10);
    EXPECT_FALSE(monitor->call());
    EXPECT_EQ(changes, 0);
    EXPECT_FALSE(asked.empty());
    EXPECT_TRUE(std::all_of(asked.begin(), asked.end(), [](const std::string& id) { return id == "callapp"; }));
    EXPECT_EQ(linesWith("mic held by callapp, which says it is in no call"), 1u) << "said once";

    word = true;
    samples(*monitor, 3);
    ASSERT_TRUE(monitor->call());
    EXPECT_EQ(monitor->call()->appId, "callapp");

    // Server > Disconnect: the microphone stays open, the call ends once the grace is over.
    word = false;
    samples(*monitor, 3);
    EXPECT_TRUE(monitor->call());
    samples(*monitor, 1);
    EXPECT_FALSE(monitor->call());
    EXPECT_EQ(changes, 2);

    // No word from the program (no service on the bus): the microphone decides as before.
    word = std::nullopt;
    samples(*monitor, 3);
    EXPECT_TRUE(monitor->call());
}

TEST_F(CallMonitorTest, ChangesAreToldInOrder) {
    auto monitor = makeMonitor();
    std::vector<std::string> told;
    monitor->onChange = [&] { told.push_back(monitor->call() ? "change with call" : "change without call"); };
    monitor->onCallChange = [&](const CallDetector::Change& change) {
        told.push_back(change.isResumed() ? "resumed" : "call change");
        // The call is saved before anyone hears of it.
        told.push_back(defaults->contains(CallMonitor::savedCallKey) ? "saved" : "not saved");
    };
    monitor->start();
    callAppTalks();
    samples(*monitor, 3);
    EXPECT_EQ(told, (std::vector<std::string>{"change with call", "call change", "saved"}));
}

// Streams that never make a call, and what each leaves in the log.
TEST_F(CallMonitorTest, StreamsThatAreNoCall) {
    processes.add(4300, 1, "obs", true);
    processes.add(4400, 1, "helperd", false);  // a background process without a window
    struct Case {
        const char* name;
        std::vector<RecordingStream> recording;
        std::optional<pid_t> playingPid;
        std::string line;  // the one line it logs, once; empty for none
    };
    const Case cases[] = {
        {"recording only", {{1, kRecorder, false, "mic", false}}, std::nullopt, ""},
        {"recording the speakers while playing", {{1, kRecorder, false, "speakers.monitor", true}}, kCallApp, ""},
        {"holding a paused microphone while playing", {{1, kRecorder, true, "mic", false}}, kCallApp, ""},
        {"never a call", {{1, 4300, false, "mic", false}}, 4300, "mic held by obs, never a call"},
        {"no owner of the person's", {{1, 4400, false, "mic", false}}, 4400, "mic held by unowned helperd"},
        {"a claimed process that did not check out", {{1, std::nullopt, false, "mic", false}}, kCallApp, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::LogCapture lines;
        auto monitor = makeMonitor();
        devices.recordingList = c.recording;
        devices.streamList.clear();
        devices.checkedProcesses.clear();
        if (c.playingPid) {
            AudioStream out;
            out.index = 9;
            out.pid = *c.playingPid;
            out.runningOutput = true;
            devices.streamList.push_back(out);
            devices.checkedProcesses[9] = *c.playingPid;
        }
        samples(*monitor, 20);
        EXPECT_FALSE(monitor->call());
        EXPECT_FALSE(defaults->contains(CallMonitor::savedCallKey));
        std::vector<std::string> callLines;
        for (const auto& line : lines.lines())
            if (line.category == "call") callLines.push_back(line.message);
        EXPECT_EQ(callLines, c.line.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.line});
    }
}

// While no other program records from a microphone there is no call, and the sweep reads nobody's
// programs or windows, however much plays; the first microphone another program opens is read.
TEST_F(CallMonitorTest, WithNoMicrophoneRecordedNobodysProgramsAreRead) {
    struct Case {
        const char* name;
        std::vector<RecordingStream> recording;
    };
    const Case cases[] = {
        {"nothing records", {}},
        {"recording the speakers", {{1, kRecorder, false, "speakers.monitor", true}}},
        {"a paused microphone", {{1, kRecorder, true, "mic", false}}},
        {"our own microphone", {{1, ::getpid(), false, "mic", false}}},
        {"a claimed process that did not check out", {{1, std::nullopt, false, "mic", false}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto monitor = makeMonitor();
        callAppTalks();
        devices.recordingList = c.recording;
        runningReads = 0;
        samples(*monitor, 20);
        EXPECT_FALSE(monitor->call());
        EXPECT_EQ(runningReads, 0);
        callAppTalks();
        samples(*monitor, 1);
        EXPECT_GT(runningReads, 0);
    }
}

// A playing stream whose claimed process does not check out plays for nobody.
TEST_F(CallMonitorTest, UncheckedPlayingStreamCountsForNobody) {
    auto monitor = makeMonitor();
    callAppTalks();
    devices.checkedProcesses.clear();
    samples(*monitor, 10);
    EXPECT_FALSE(monitor->call());
    EXPECT_TRUE(monitor->playingApps().empty());
    EXPECT_TRUE(monitor->audioProcesses("callapp").empty());
    devices.checkedProcesses[5] = kCallApp;
    EXPECT_EQ(monitor->playingApps(), (std::vector<HandNotesSource::Player>{{"callapp", "Call App"}}));
    EXPECT_EQ(monitor->audioProcesses("callapp"), (std::vector<CallAudioProcess>{{5, "callapp"}}));
    EXPECT_TRUE(monitor->isOnMicrophone("callapp"));
    EXPECT_FALSE(monitor->isOnMicrophone("other"));
}

TEST_F(CallMonitorTest, TakesUpASavedCall) {
    struct Case {
        const char* name;
        double savedAgo;  // seconds before the start; negative lies ahead of it
        bool pending;
    };
    const Case cases[] = {
        {"saved half a minute ago", 30, true},
        {"saved a minute and a half ago", 90, false},
        {"saved two minutes ahead (clock set back)", -120, false},
    };
    const OngoingCall saved{"callapp", "Call App", kStart.addingSeconds(-600), std::nullopt, false};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::LogCapture lines;
        changes = 0;
        clock = test::HandClock(kStart);
        defaults->setData(CallMonitor::savedCallKey,
                          encodeCallSnapshot(CallSnapshot{saved, kStart.addingSeconds(-c.savedAgo)}));
        auto monitor = makeMonitor();
        // Asked before the start too: the notes' launch step may come first.
        EXPECT_EQ(monitor->callToResume(), c.pending ? std::optional<OngoingCall>(saved) : std::nullopt);
        monitor->start();
        EXPECT_EQ(lines.contains("call", "resume pending callapp, saved 30s ago"), c.pending);
        callAppTalks(false);  // holding the microphone is enough for the saved call
        samples(*monitor, 3);
        if (c.pending) {
            EXPECT_EQ(monitor->callToResume(), monitor->call()) << "found again, while it goes on";
            ASSERT_TRUE(monitor->call());
            EXPECT_EQ(monitor->call()->startedAt, saved.startedAt);
            EXPECT_TRUE(lines.contains("call", "resumed callapp at 603s"));
            EXPECT_EQ(stored()->call.startedAt, saved.startedAt);
        } else {
            EXPECT_FALSE(monitor->call());
            EXPECT_FALSE(lines.contains("call", "resume"));
        }
        devices.recordingList.clear();
        samples(*monitor, 5);
        EXPECT_EQ(monitor->callToResume(), std::nullopt);
        defaults->remove(CallMonitor::savedCallKey);
    }
}

TEST_F(CallMonitorTest, SavedCallNotFoundAgain) {
    processes.add(4500, 1, "othercall", true);
    const OngoingCall saved{"callapp", "Call App", kStart.addingSeconds(-100), std::nullopt, false};
    defaults->setData(CallMonitor::savedCallKey, encodeCallSnapshot(CallSnapshot{saved, kStart.addingSeconds(-58)}));
    auto monitor = makeMonitor();
    monitor->start();
    samples(*monitor, 3);
    EXPECT_TRUE(log.contains("call", "saved call not found again"));
    EXPECT_FALSE(monitor->call());
}

TEST_F(CallMonitorTest, QuitSavesTheMomentOrRemovesTheKey) {
    auto monitor = makeMonitor();
    monitor->saveCall();
    EXPECT_FALSE(defaults->contains(CallMonitor::savedCallKey));
    callAppTalks();
    samples(*monitor, 4);
    clock.advance(0.4);
    monitor->saveCall();
    EXPECT_EQ(stored()->seenAt, clock.now());
}

TEST_F(CallMonitorTest, BrowserSiteFromTitles) {
    processes.add(kBrowser, 1, "chromium", true);
    processes.add(kBrowser + 1, kBrowser, "chromium", false);  // its renderer holds the microphone
    windows.windows = {{8, kBrowser, "chromium", "Chromium", "Project notes", ""},
                       {9, kBrowser, "chromium", "Chromium", "Meet - abc-defg-hij", ""}};
    auto monitor = makeMonitor();
    devices.recordingList = {{1, kBrowser + 1, false, "mic", false}};
    AudioStream out;
    out.index = 5;
    out.pid = kBrowser;
    out.runningOutput = true;
    devices.streamList = {out};
    devices.checkedProcesses[5] = kBrowser;

    // Not trusted: no site, and the lookup repeats every five samples.
    samples(*monitor, 3);
    ASSERT_TRUE(monitor->call());
    EXPECT_FALSE(monitor->call()->site);
    const int changesAtStart = changes;
    windows.trusted = true;
    samples(*monitor, 4);
    EXPECT_FALSE(monitor->call()->site);
    samples(*monitor, 1);
    EXPECT_EQ(monitor->call()->site, MeetingLink::Provider::googleMeet);
    EXPECT_EQ(changes, changesAtStart + 1);
    EXPECT_EQ(log.lines().back().message, "site googleMeet");
    for (const auto& line : log.lines()) EXPECT_EQ(line.message.find("abc-defg"), std::string::npos);
    // The renderer's owner is its browser, and the titles are those of the browser's windows:
    // no pass read every process of the person.
    EXPECT_EQ(*processes.sweeps, 0);
    // Found once: no further lookups during the call, and the stored call never has it.
    const int reads = windows.clientWindowReads;
    samples(*monitor, 12);
    EXPECT_EQ(windows.clientWindowReads, reads);
    EXPECT_FALSE(stored()->call.site);
}

TEST_F(CallMonitorTest, SiteFoundAtTheStart) {
    processes.add(kBrowser, 1, "chromium", true);
    windows.windows = {{9, kBrowser, "chromium", "Chromium", "meet.google.com/abc-defg-hij - Chromium", ""}};
    windows.trusted = true;
    auto monitor = makeMonitor();
    devices.recordingList = {{1, kBrowser, false, "mic", false}};
    AudioStream out;
    out.index = 5;
    out.runningOutput = true;
    devices.streamList = {out};
    devices.checkedProcesses[5] = kBrowser;
    samples(*monitor, 3);
    ASSERT_TRUE(monitor->call());
    EXPECT_EQ(monitor->call()->site, MeetingLink::Provider::googleMeet);
    EXPECT_EQ(linesWith("site googleMeet"), 1u);
    samples(*monitor, 10);
    EXPECT_EQ(linesWith("site googleMeet"), 1u);
    EXPECT_EQ(windows.clientWindowReads, 1);
    EXPECT_FALSE(stored()->call.site);
}

TEST_F(CallMonitorTest, SiteLookedUpAtOnceWhenTrusted) {
    processes.add(kBrowser, 1, "chromium", true);
    windows.windows = {{9, kBrowser, "chromium", "Chromium", "Project notes", ""}};
    windows.trusted = true;
    auto monitor = makeMonitor();
    devices.recordingList = {{1, kBrowser, false, "mic", false}};
    AudioStream out;
    out.index = 5;
    out.runningOutput = true;
    devices.streamList = {out};
    devices.checkedProcesses[5] = kBrowser;
    samples(*monitor, 3);
    ASSERT_TRUE(monitor->call());
    EXPECT_EQ(windows.clientWindowReads, 1);
    EXPECT_FALSE(monitor->call()->site);
    EXPECT_FALSE(log.contains("call", "site"));
}

TEST_F(CallMonitorTest, BringsTheCallForward) {
    auto monitor = makeMonitor();
    EXPECT_FALSE(monitor->bringForward());
    callAppTalks();
    samples(*monitor, 3);
    ASSERT_TRUE(monitor->call());
    EXPECT_TRUE(monitor->bringForward());
    EXPECT_EQ(windows.activated, (std::vector<WindowSystem::WindowId>{7}));
    EXPECT_TRUE(launched.empty());

    // No window of its own: its desktop entry starts, and says whether it did.
    windows.windows.clear();
    EXPECT_TRUE(monitor->bringForward());
    launchWorks = false;
    EXPECT_FALSE(monitor->bringForward());
    EXPECT_EQ(launched, (std::vector<std::string>{"callapp", "callapp"}));
}

TEST_F(CallMonitorTest, SecondStartKeepsOneTimer) {
    auto monitor = makeMonitor();
    monitor->start();
    monitor->start();
    EXPECT_EQ(monitor->findChildren<QTimer*>().size(), 1);
    EXPECT_EQ(monitor->findChildren<QTimer*>().front()->interval(), 1000);
    EXPECT_EQ(monitor->findChildren<QTimer*>().front()->timerType(), Qt::CoarseTimer);
}

}  // namespace

// A known call program without a window or desktop entry is an application of its own, named as
// the person knows it, even when a terminal (itself an application) started it.
TEST_F(CallMonitorTest, KnownCallProgramWithoutAWindow) {
    constexpr pid_t kTerminal = 4500;
    processes.add(kTerminal, 1, "xterm", true);
    struct Case {
        const char* id;
        pid_t parent;
        std::optional<std::string> shown;  // the call's application name; none for no call
    };
    const Case cases[] = {
        {"com.slack.Slack", kTerminal, "Slack"},
        {"slack", kTerminal, "Slack"},
        {"zoom", 1, "Zoom"},
        // Any other program without a window or entry, under no application, is nobody's.
        {"helperd", 1, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        processes.add(4501, c.parent, c.id, false);
        processes.add(4502, c.parent, c.id, false);
        devices.recordingList = {{1, 4501, false, "mic", false}};
        AudioStream out;
        out.index = 9;
        out.pid = 4502;
        out.runningOutput = true;
        devices.streamList = {out};
        devices.checkedProcesses = {{9, 4502}};
        auto monitor = makeMonitor();
        samples(*monitor, 4);
        if (!c.shown) {
            EXPECT_FALSE(monitor->call());
            continue;
        }
        ASSERT_TRUE(monitor->call());
        EXPECT_EQ(monitor->call()->appId, c.id);
        EXPECT_EQ(monitor->call()->appName, *c.shown);
        EXPECT_EQ(monitor->audioProcesses(c.id), (std::vector<CallAudioProcess>{{9, c.id}}));
        EXPECT_TRUE(monitor->isOnMicrophone(c.id));
        defaults->remove(CallMonitor::savedCallKey);
    }
}
