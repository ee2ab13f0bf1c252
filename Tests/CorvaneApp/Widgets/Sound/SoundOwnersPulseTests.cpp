// Which row a playing stream gets, with the real peers: a private PulseAudio server, a private X
// display with openbox, a real xterm running players, and the running processes read from /proc.
#include <gtest/gtest.h>
#include <signal.h>

#include <QObject>
#include <cmath>
#include <map>
#include <sstream>

#include "CorvaneApp/Services/DiagnosticLogRules/OwnerLogs.hpp"
#include "CorvaneApp/Widgets/Sound/AppVolumeModel.hpp"
#include "Platform/Applications/InstalledApplications.hpp"
#include "Platform/Defaults/DefaultsStore.hpp"
#include "Platform/Windows/WindowSystem.hpp"
#include "Support/Services/Application.hpp"
#include "Support/Services/PrivateDisplay.hpp"
#include "Support/Services/PrivateSoundServer.hpp"
#include "Support/TestEnvironment.hpp"
#include "Support/Wait.hpp"

namespace corvane {
namespace {

using namespace std::chrono_literals;

// One sink input as pactl lists it.
struct ListedStream {
    std::string name;
    pid_t pid = 0;
    std::optional<int> percent;  // the first channel's volume as pactl prints it ("40%")
};

std::vector<ListedStream> listedStreams(const test::PrivateSoundServer& server) {
    std::vector<ListedStream> streams;
    std::istringstream listing(server.pactl({"list", "sink-inputs"}).out);
    auto quoted = [](const std::string& line) {
        const auto open = line.find('"');
        return line.substr(open + 1, line.rfind('"') - open - 1);
    };
    for (std::string line; std::getline(listing, line);) {
        if (line.starts_with("Sink Input #")) streams.emplace_back();
        if (streams.empty()) continue;
        if (line.find("application.name = ") != std::string::npos) streams.back().name = quoted(line);
        if (line.find("application.process.id = ") != std::string::npos)
            streams.back().pid = static_cast<pid_t>(std::stol(quoted(line)));
        if (const auto volume = line.find("Volume:"); volume != std::string::npos && !streams.back().percent) {
            const auto sign = line.find('%', volume);
            if (sign == std::string::npos) continue;
            const auto start = line.rfind(' ', sign) + 1;
            streams.back().percent = std::stoi(line.substr(start, sign - start));
        }
    }
    return streams;
}

class SoundOwnersPulseTest : public test::IsolatedTest {
protected:
    void SetUp() override {
        if (!display.start()) FAIL() << display.why();
        test::ensureApplication();
        gate.open();
        if (!server.start()) FAIL() << server.why();
        home.setEnv("PULSE_SERVER", server.address());
        devices = AudioDevices::pulseAudio();
        ASSERT_TRUE(test::waitUntil([&] { return devices->isReady(); }, 10s));
        clock = IslandClock::eventLoop(&context);
        windows = WindowSystem::forDisplay(display.name());
        ASSERT_TRUE(windows);
        installed = InstalledApplications::fromDesktopEntries();
        tone = home.root() / "tone.wav";
        test::PrivateSoundServer::writeTone(tone, 300);
    }
    void TearDown() override {
        // Players that left the test's process group (setsid) are ended by their own pids.
        for (pid_t pid : strays) ::kill(pid, SIGTERM);
    }

    std::unique_ptr<AppVolumeModel> makeModel(DefaultsStore& defaults, AppVolumeDiagnostics& diagnostics,
                                              HeldVolumes& held) {
        defaults.set(AppVolumeModel::kEnabledKey, true);
        AppVolumeModel::Services services;
        services.devices = devices.get();
        services.defaults = &defaults;
        services.clock = clock.get();
        services.running = [this] {
            std::set<pid_t> owners;
            for (const auto& window : windows->clientWindows())
                if (window.pid) owners.insert(*window.pid);
            return RunningApplications::snapshot(*installed, std::move(owners));
        };
        services.diagnostics = &diagnostics;
        services.held = &held;
        return std::make_unique<AppVolumeModel>(std::move(services));
    }

    // The model's row with this id.
    static std::optional<AudibleApp> row(const AppVolumeModel& model, const std::string& id) {
        for (const auto& app : model.apps())
            if (app.appId == id) return app;
        return std::nullopt;
    }
    std::vector<pid_t> pidsNamed(const std::string& name) {
        std::vector<pid_t> pids;
        for (const auto& stream : listedStreams(server))
            if (stream.name == name) pids.push_back(stream.pid);
        std::sort(pids.begin(), pids.end());
        return pids;
    }
    // Whether every stream with this name stands at `percent` as pactl prints it.
    bool namedAt(const std::string& name, int percent) {
        bool any = false;
        for (const auto& stream : listedStreams(server)) {
            if (stream.name != name) continue;
            any = true;
            if (stream.percent != percent) return false;
        }
        return any;
    }

    test::PrivateDisplay display;
    OwnerLogs gate;
    QObject context;
    test::PrivateSoundServer server;
    std::unique_ptr<AudioDevices> devices;
    std::unique_ptr<IslandClock> clock;
    std::unique_ptr<WindowSystem> windows;
    std::unique_ptr<InstalledApplications> installed;
    std::filesystem::path tone;
    std::vector<pid_t> strays;
};

TEST_F(SoundOwnersPulseTest, PlayersInATerminalAndWithoutOneEachGetTheirOwnRow) {
    auto environment = display.programEnvironment(home.root());
    environment["PULSE_SERVER"] = server.address();
    const std::string file = tone.string();
    // Two players with names of their own and two plain ones, all in one terminal.
    auto terminal =
        test::ChildProcess::start("/usr/bin/xterm",
                                  {"-e", "/bin/sh", "-c",
                                   "paplay --client-name=Alarm '" + file + "' & paplay --client-name=Radio '" + file +
                                       "' & paplay '" + file + "' & paplay '" + file + "' & wait"},
                                  {.environment = environment,
                                   .emptyEnvironment = true,
                                   .output = test::ChildOutput::discard,
                                   .errors = test::ChildOutput::discard});
    // One started in a session of its own: no terminal, no window anywhere above it.
    auto alone = test::ChildProcess::start("/usr/bin/setsid", {"paplay", "--client-name=X", file},
                                           {.environment = {{"PULSE_SERVER", server.address()}},
                                            .output = test::ChildOutput::discard,
                                            .errors = test::ChildOutput::discard});
    ASSERT_TRUE(test::waitUntil([&] { return !display.windowsOf(terminal.pid()).empty(); }, 15s));
    ASSERT_TRUE(test::waitUntil([&] { return listedStreams(server).size() == 5; }, 15s))
        << server.pactl({"list", "sink-inputs"}).out;
    strays = pidsNamed("X");
    ASSERT_EQ(strays.size(), 1u);

    DefaultsStore defaults(home.root() / "defaults.json");
    AppVolumeDiagnostics diagnostics(gate, home.root() / "appvolume.log");
    HeldVolumes held(home.root() / "held-volumes.json");
    auto model = makeModel(defaults, diagnostics, held);
    model->start();

    // The server tells the model of its streams one by one, so four rows may stand before the second
    // plain player's stream has joined its row: wait for all five streams' players.
    const auto players = [&] {
        size_t count = 0;
        for (const auto& app : model->apps()) count += app.pids.size();
        return count;
    };
    ASSERT_TRUE(test::waitUntil([&] { return model->apps().size() == 4 && players() == 5; }, 10s))
        << model->apps().size() << " rows, " << players() << " players";
    const std::pair<std::string, std::string> rows[] = {
        {"Alarm", "Alarm"}, {"Radio", "Radio"}, {"paplay", "paplay"}, {"X", "X"}};
    for (const auto& [id, name] : rows) {
        SCOPED_TRACE(id);
        const auto app = row(*model, id);
        ASSERT_TRUE(app);
        EXPECT_EQ(app->name, name);
        EXPECT_EQ(app->pids, pidsNamed(name));
    }
    EXPECT_EQ(row(*model, "paplay")->pids.size(), 2u) << "two streams of one application are one row";
    for (const auto& app : model->apps()) EXPECT_NE(app.name, "XTerm") << "the terminal plays nothing";

    // A level holds that row's streams alone.
    model->setGain(0.4f, *row(*model, "Radio"));
    model->setGain(0.25f, *row(*model, "X"));
    ASSERT_TRUE(test::waitUntil([&] { return namedAt("Radio", 40) && namedAt("X", 25); }, 10s))
        << server.pactl({"list", "sink-inputs"}).out;
    EXPECT_TRUE(namedAt("Alarm", 100));
    EXPECT_TRUE(namedAt("paplay", 100));
    EXPECT_EQ(defaults.value(AppVolumeModel::kGainsKey), nlohmann::json({{"Radio", 0.4f}, {"X", 0.25f}}));

    // The hold ends with the model, and the streams play as before.
    model.reset();
    devices->settle(5s);
    EXPECT_TRUE(test::waitUntil([&] { return namedAt("Radio", 100) && namedAt("X", 100); }, 10s))
        << server.pactl({"list", "sink-inputs"}).out;
}

}  // namespace
}  // namespace corvane
