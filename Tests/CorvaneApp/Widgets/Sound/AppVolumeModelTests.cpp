#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "CorvaneApp/ShellRules/OwnerLogs.hpp"
#include "CorvaneApp/Widgets/Sound/AppVolumeModel.hpp"
#include "Platform/Defaults/DefaultsStore.hpp"
#include "Support/Fakes/FakeAudioDevices.hpp"
#include "Support/Island/HandClock.hpp"
#include "Support/TestEnvironment.hpp"

namespace corvane {
namespace {

using T = AudioOutputDevice::Transport;
constexpr uint32_t kFull = AudioDevices::kNormalVolume;

class FakeRunning final : public RunningApplications {
public:
    explicit FakeRunning(std::map<pid_t, RunningApp> apps) : apps_(std::move(apps)) {}
    std::optional<RunningApp> ofProcess(pid_t pid) override {
        auto found = apps_.find(pid);
        if (found == apps_.end()) return std::nullopt;
        return found->second;
    }
    std::vector<RunningApp> all() override {
        std::vector<RunningApp> list;
        for (const auto& [pid, app] : apps_) list.push_back(app);
        return list;
    }
    std::optional<pid_t> parentOf(pid_t) override { return std::nullopt; }

private:
    std::map<pid_t, RunningApp> apps_;
};

class AppVolumeModelTest : public test::IsolatedTest {
protected:
    AppVolumeModelTest()
        : defaults(home.root() / "defaults.json"),
          clock(Date{1'800'000'000}),
          diagnostics(home.root() / "appvolume.log"),
          held(home.root() / "held-volumes.json") {
        OwnerLogs::gate.store(true);
        audio.outputList = {{"speakers", "Speakers", T::builtIn}, {"phones", "Headphones", T::usb}};
        audio.current = "speakers";
        audio.level = 1;
        apps[10] = RunningApp{10, "org.alpha", "Alpha", "alpha-icon", true};
        apps[20] = RunningApp{20, "org.beta", "Beta", "", true};
        apps[30] = RunningApp{30, "org.gamma", "Gamma", "", true};
        apps[40] = RunningApp{40, "tool", "tool", "", false};
        apps[50] = RunningApp{50, "corvane", "Corvane", "", true};
        apps[60] = RunningApp{60, "speech-dispatcher", "speech", "", true};
        apps[11] = apps[10];
        apps[11].pid = 11;
    }
    ~AppVolumeModelTest() override { OwnerLogs::gate.store(false); }

    void play(uint32_t index, pid_t pid, bool running = true) {
        audio.streamList.push_back({index, pid, std::nullopt, "player", running, "speakers", {kFull, kFull}});
    }
    void quiet(uint32_t index) {
        std::erase_if(audio.streamList, [&](const AudioStream& s) { return s.index == index; });
    }

    std::unique_ptr<AppVolumeModel> makeModel(bool enabled = true) {
        defaults.set(AppVolumeModel::kEnabledKey, enabled);
        AppVolumeModel::Services services;
        services.devices = &audio;
        services.defaults = &defaults;
        services.clock = &clock;
        services.running = [this] { return std::make_unique<FakeRunning>(apps); };
        services.diagnostics = &diagnostics;
        services.held = &held;
        services.isSelf = [](const RunningApp& app) { return app.id == "corvane"; };
        return std::make_unique<AppVolumeModel>(std::move(services));
    }

    // The log's lines without their time of day.
    std::vector<std::string> lines() const {
        std::ifstream in(diagnostics.file());
        std::vector<std::string> result;
        for (std::string line; std::getline(in, line);) result.push_back(line.substr(line.find("  ") + 2));
        return result;
    }
    bool logged(const std::string& text) const {
        for (const auto& line : lines())
            if (line == text) return true;
        return false;
    }
    bool loggedStart(const std::string& text) const {
        for (const auto& line : lines())
            if (line.starts_with(text)) return true;
        return false;
    }
    uint32_t volumeOf(uint32_t index) { return audio.stream(index)->channelVolumes.at(0); }
    AudibleApp alpha() const { return AudibleApp("org.alpha", {10}, "Alpha"); }

    test::FakeAudioDevices audio;
    DefaultsStore defaults;
    test::HandClock clock;
    AppVolumeDiagnostics diagnostics;
    HeldVolumes held;
    std::map<pid_t, RunningApp> apps;
};

TEST_F(AppVolumeModelTest, AudibleApplicationsAndTheRecentlyQuiet) {
    play(1, 10);
    play(2, 20);
    play(3, 40);         // not a regular application
    play(4, 50);         // this program
    play(5, 60);         // a system service
    play(6, 30, false);  // paused
    auto model = makeModel();
    model->start();
    ASSERT_EQ(model->apps().size(), 2u);
    EXPECT_TRUE(logged("audible: Alpha[org.alpha] pids=[10], Beta[org.beta] pids=[20]")) << lines().size();
    EXPECT_EQ(model->icon("org.alpha"), "alpha-icon");

    quiet(2);
    clock.advance(2);
    EXPECT_EQ(model->recentlyQuiet(), (std::vector<AudibleApp>{AudibleApp("org.beta", {20}, "Beta")}));
    const size_t count = lines().size();
    clock.advance(10);
    EXPECT_EQ(lines().size(), count) << "passes that change nothing write nothing";

    // At the next change of the list 29.9 s after going quiet it stays; 30 s or more, it goes.
    clock.advance(19.9);  // 29.9 s after it went quiet
    play(7, 30);
    model->refresh();
    EXPECT_EQ(model->recentlyQuiet().size(), 1u);
    clock.advance(0.2);  // 30.1 s
    quiet(7);
    model->refresh();
    EXPECT_TRUE(model->recentlyQuiet().size() == 1u && model->recentlyQuiet()[0].bundleID == "org.gamma");

    quiet(1);
    model->refresh();
    EXPECT_TRUE(logged("audible: (nothing)"));
    EXPECT_EQ(model->shownSlots(4), 2);
}

TEST_F(AppVolumeModelTest, LevelsHoldTheStreamsAndPutThemBack) {
    play(1, 10);
    auto model = makeModel();
    model->start();
    EXPECT_EQ(model->tap("org.alpha"), nullptr) << "full level needs no hold";

    model->setGain(0.5f, alpha());
    ASSERT_NE(model->tap("org.alpha"), nullptr);
    EXPECT_EQ(volumeOf(1), kFull / 2);
    EXPECT_TRUE(logged("org.alpha: pids [10] → 1 stream(s) [1]"));
    EXPECT_TRUE(logged("org.alpha: tap running (sink inputs=[1], out=speakers)"));
    EXPECT_EQ(held.holds().size(), 1u);

    const size_t count = lines().size();
    model->setGain(0.25f, alpha());
    EXPECT_EQ(volumeOf(1), kFull / 4);
    EXPECT_EQ(lines().size(), count) << "a new level is no new hold";

    model->setGain(0.9995f, alpha());
    EXPECT_EQ(model->tap("org.alpha"), nullptr);
    EXPECT_EQ(volumeOf(1), kFull);
    EXPECT_TRUE(held.holds().empty());

    model->toggleMute(alpha());
    ASSERT_NE(model->tap("org.alpha"), nullptr);
    EXPECT_EQ(volumeOf(1), 0u);
    model->toggleMute(alpha());
    EXPECT_EQ(model->tap("org.alpha"), nullptr);
    EXPECT_EQ(volumeOf(1), kFull);
    EXPECT_EQ(model->gain("org.alpha"), 0.9995f) << "the stored gain never changed";

    // A level the person changed meanwhile is left as it is.
    model->setGain(0.5f, alpha());
    audio.stream(1)->channelVolumes = {kFull / 3, kFull / 3};
    model->setGain(1, alpha());
    EXPECT_EQ(volumeOf(1), kFull / 3);
}

TEST_F(AppVolumeModelTest, TheWatchdogBacksOutOrSeesDelivery) {
    play(1, 10);
    auto model = makeModel();
    model->start();
    model->setGain(0.5f, alpha());
    clock.advance(2.4);
    EXPECT_NE(model->tap("org.alpha"), nullptr) << "the first round of the output may take its time";
    clock.advance(0.4);
    EXPECT_TRUE(logged("org.alpha: no buffers after 2800ms — backing out"));
    EXPECT_EQ(model->tap("org.alpha"), nullptr);
    EXPECT_EQ(model->failures().at("org.alpha"), AppVolumeModel::levelNotApplied());
    EXPECT_EQ(volumeOf(1), kFull);
    model->refresh();
    EXPECT_EQ(model->tap("org.alpha"), nullptr) << "a failed application gets no new attempt";

    model->setGain(0.4f, alpha());
    EXPECT_TRUE(model->failures().empty());
    audio.readAll(0.032f);  // a tone at half scale, heard through 0.4 of the volume
    clock.advance(0.4);
    EXPECT_TRUE(loggedStart("org.alpha: delivering in=0.5000 out=0.0320 src=1×256B dst=1×256B calls=1"))
        << lines().back();
    audio.readAll();
    clock.advance(1.6);  // the poll at 2 s keeps the hold: its count advances
    audio.readAll();
    clock.advance(0.4);
    EXPECT_TRUE(loggedStart("org.alpha: +2s "));
    EXPECT_NE(model->tap("org.alpha"), nullptr);
}

TEST_F(AppVolumeModelTest, SupervisionAbandonsAStalledHoldAndRebuildsOnChanges) {
    play(1, 10);
    auto model = makeModel();
    model->start();
    model->setGain(0.5f, alpha());
    audio.readAll();
    clock.advance(2);  // first supervision: kept
    ASSERT_NE(model->tap("org.alpha"), nullptr);
    clock.advance(2);  // nothing read since
    EXPECT_TRUE(logged("org.alpha: supervise → abandon (calls=1 advancing=false output=true)"));
    EXPECT_EQ(model->tap("org.alpha"), nullptr);
    EXPECT_EQ(volumeOf(1), kFull);

    // The default output changes: failures are cleared and the hold is made on the new output.
    audio.current = "phones";
    audio.tellChanges();
    ASSERT_NE(model->tap("org.alpha"), nullptr);
    EXPECT_EQ(model->tap("org.alpha")->outputUID(), "phones");
    audio.current = "speakers";
    audio.tellChanges();
    EXPECT_TRUE(logged("org.alpha: output moved phones → speakers, rebuilding"));
    EXPECT_EQ(model->tap("org.alpha")->outputUID(), "speakers");
    EXPECT_EQ(volumeOf(1), kFull / 2);
    audio.tellChanges();
    EXPECT_EQ(model->tap("org.alpha")->outputUID(), "speakers") << "an unchanged output does nothing";

    // A second process of the application.
    audio.readAll();
    play(2, 11);
    clock.advance(2);
    EXPECT_TRUE(logged("org.alpha: processes changed [10] → [10, 11], rebuilding"));
    EXPECT_EQ(model->tap("org.alpha")->tappedPIDs(), (std::vector<pid_t>{10, 11}));
    EXPECT_EQ(volumeOf(2), kFull / 2);

    // Switching off lets every application play at its own level; the levels stay.
    model->setEnabled(false);
    EXPECT_EQ(model->tap("org.alpha"), nullptr);
    EXPECT_EQ(volumeOf(1), kFull);
    EXPECT_EQ(volumeOf(2), kFull);
    EXPECT_EQ(model->gain("org.alpha"), 0.5f);
    EXPECT_EQ(defaults.value(AppVolumeModel::kEnabledKey), nlohmann::json(false));
}

TEST_F(AppVolumeModelTest, ACombinedOutputIsRefusedAndFailsOpen) {
    audio.outputList.push_back({"both", "Both", T::aggregate});
    audio.combined["both"] = {"speakers", "phones"};
    audio.current = "both";
    play(1, 10);
    auto model = makeModel();
    model->start();
    model->setGain(0.5f, alpha());
    EXPECT_EQ(model->failures().at("org.alpha"), AppVolumeTap::multiOutputRefusal());
    EXPECT_EQ(AppVolumeTap::multiOutputRefusal(), "Per-app volume doesn't work with a combined output yet.");
    EXPECT_TRUE(logged("org.alpha: 2 real outputs behind both — refusing, fail open"));
    EXPECT_EQ(volumeOf(1), kFull);
    EXPECT_TRUE(audio.listened.empty());

    audio.current = "speakers";
    audio.tellChanges();
    EXPECT_TRUE(model->failures().empty());
    EXPECT_NE(model->tap("org.alpha"), nullptr);
}

TEST_F(AppVolumeModelTest, OlderLevelsAreReadUntilTheFirstSave) {
    defaults.set(AppVolumeModel::kOlderGainsKey, {{"org.alpha", 0.25}});
    defaults.set(AppVolumeModel::kOlderMutedKey, {"org.beta"});
    auto model = makeModel();
    EXPECT_EQ(model->gain("org.alpha"), 0.25f);
    EXPECT_TRUE(model->muted().contains("org.beta"));
    model->setGain(0.5f, AudibleApp("org.gamma", {30}, "Gamma"));
    for (const char* key : {AppVolumeModel::kGainsKey, AppVolumeModel::kMutedKey, AppVolumeModel::kBeforeMuteKey,
                            AppVolumeModel::kPlayersCarriedOverKey})
        EXPECT_TRUE(defaults.contains(key)) << key;
    EXPECT_EQ(defaults.value(AppVolumeModel::kGainsKey)->at("org.alpha"), 0.25);
    EXPECT_EQ(defaults.value(AppVolumeModel::kOlderGainsKey), nlohmann::json({{"org.alpha", 0.25}}));

    // A stored dictionary with a value that is not a number counts for nothing.
    defaults.set(AppVolumeModel::kGainsKey, {{"org.alpha", 0.25}, {"org.beta", "loud"}});
    EXPECT_EQ(makeModel()->gain("org.alpha"), 1.0f);
}

TEST_F(AppVolumeModelTest, HoldsNeverOutliveTheProgram) {
    play(1, 10);
    play(2, 20);
    {
        auto model = makeModel();
        model->start();
        model->setGain(0.5f, alpha());
        model->setGain(0.3f, AudibleApp("org.beta", {20}, "Beta"));
        EXPECT_EQ(volumeOf(2), static_cast<uint32_t>(std::lround(kFull * 0.3)));
    }
    EXPECT_EQ(volumeOf(1), kFull) << "quitting puts back";
    EXPECT_EQ(volumeOf(2), kFull);

    // A crash leaves the journal behind: the next start puts back what still has our volume.
    nlohmann::json journal = {
        {"holds",
         {{{"stream", 1}, {"pid", 10}, {"former", {kFull, kFull}}, {"applied", {kFull / 2, kFull / 2}}},
          {{"stream", 2}, {"pid", 20}, {"former", {kFull, kFull}}, {"applied", {kFull / 4, kFull / 4}}}}}};
    std::ofstream(home.root() / "left.json") << journal.dump();
    audio.stream(1)->channelVolumes = {kFull / 2, kFull / 2};
    audio.stream(2)->channelVolumes = {kFull / 5, kFull / 5};  // changed by the person since
    audio.ready = false;
    auto model = makeModel(false);
    model->recoverLeftoverHolds(home.root() / "left.json");
    EXPECT_EQ(volumeOf(1), kFull / 2) << "nothing before the server has answered";
    audio.ready = true;
    audio.tellChanges();
    EXPECT_EQ(volumeOf(1), kFull);
    EXPECT_EQ(volumeOf(2), kFull / 5);
    EXPECT_FALSE(std::filesystem::exists(home.root() / "left.json"));
}

}  // namespace
}  // namespace corvane
