#include <gtest/gtest.h>

#include <QSignalSpy>
#include <fstream>

#include "CorvaneApp/Widgets/System/SystemStatsWidgetModel.hpp"
#include "Platform/Defaults/DefaultsStore.hpp"
#include "Support/Island/HandClock.hpp"
#include "Support/Services/Application.hpp"
#include "Support/TestEnvironment.hpp"
#include "Support/Wait.hpp"

namespace corvane {
namespace {

namespace fs = std::filesystem;

void write(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file) << text;
}

// A made-up /proc whose processor counters move by a tenth busy at every reading, with one busy
// process of ours; every reader the model makes reads it, and counts as one reading.
class StatsModelTest : public test::IsolatedTest {
protected:
    void SetUp() override {
        test::ensureApplication();
        defaults = std::make_unique<DefaultsStore>(home.root() / "defaults.json");
        write(root() / "proc/meminfo", "MemTotal: 8388608 kB\nMemAvailable: 2097152 kB\n");
        write(root() / "sys/devices/system/cpu/online", "0-1\n");
        const fs::path process = root() / "proc/100";
        write(process / "status", "Name:\tyes\nUid:\t1000\t1000\t1000\t1000\n");
        fs::create_symlink("/usr/bin/yes", process / "exe");
        setCounters(0);
    }
    fs::path root() const { return folder.path(); }
    // Reading n: the host did 10 n busy ticks of 100, yes used n seconds.
    void setCounters(int n) {
        write(root() / "proc/stat", "cpu  " + std::to_string(10 * n) + " 0 0 " + std::to_string(90 * n) + "\n");
        write(root() / "proc/100/stat",
              "100 (yes) R 1 100 100 0 -1 0 0 0 0 0 " + std::to_string(100 * n) + " 0 0 0 20 0 1 0 10 1000 10 0\n");
    }
    std::unique_ptr<SystemStatsWidgetModel> makeModel() {
        auto model = std::make_unique<SystemStatsWidgetModel>(*defaults, clock, [this] {
            SystemReader::Sources sources;
            sources.proc = root() / "proc";
            sources.sys = root() / "sys";
            sources.user = 1000;
            sources.ticksPerSecond = 100;
            sources.now = [this] { return clock.now().secondsSince1970; };
            return std::make_unique<SystemReader>(sources);
        });
        spy = std::make_unique<QSignalSpy>(model.get(), &SystemStatsWidgetModel::readingApplied);
        return model;
    }
    // Waits for the next reading to be applied, then moves the counters on for the one after.
    bool applied(int count) {
        const bool done = test::waitUntil([&] { return spy->count() >= count; });
        setCounters(++counter);
        return done && spy->count() == count;
    }

    test::TemporaryFolder folder;
    std::unique_ptr<DefaultsStore> defaults;
    test::HandClock clock{Date{1000}};
    std::unique_ptr<QSignalSpy> spy;
    int counter = 0;
};

TEST_F(StatsModelTest, OffByDefaultAndSilent) {
    auto model = makeModel();
    EXPECT_FALSE(model->isEnabled());
    model->sample();
    model->reschedule();
    EXPECT_FALSE(model->readingInFlight());
    clock.advance(60);
    EXPECT_FALSE(model->readingInFlight());
    EXPECT_EQ(spy->count(), 0);
    EXPECT_FALSE(model->stats());
    EXPECT_EQ(model->cpuByApp(), CPUByApp{});
}

TEST_F(StatsModelTest, DormantPaceWithoutSweeps) {
    defaults->set("widget.system.enabled", true);
    auto model = makeModel();
    int changes = 0;
    model->onChange = [&] { ++changes; };
    model->sample();
    model->reschedule();
    ASSERT_TRUE(applied(1));
    EXPECT_FALSE(model->stats());  // the first reading only sets the baseline
    clock.advance(5.9);
    EXPECT_FALSE(model->readingInFlight());
    clock.advance(0.1);
    ASSERT_TRUE(applied(2));
    ASSERT_TRUE(model->stats());
    EXPECT_NEAR(model->stats()->cpuPercent, 10, 1e-9);
    EXPECT_NEAR(model->stats()->memoryPercent, 75, 1e-9);
    EXPECT_NEAR(model->stats()->memoryTotalGB, 8, 1e-9);
    EXPECT_FALSE(model->stats()->gpuPercent);
    EXPECT_EQ(model->cpuByApp(), CPUByApp{});  // never swept while the panel is closed
    EXPECT_EQ(changes, 1);
}

TEST_F(StatsModelTest, OpenPanelSweepsAtTheAttentivePace) {
    defaults->set("widget.system.enabled", true);
    auto model = makeModel();
    model->sample();
    model->reschedule();
    ASSERT_TRUE(applied(1));
    // Opened 5 seconds after the last reading: one at once, with a sweep.
    clock.advance(5);
    model->setPanelVisible(true);
    EXPECT_TRUE(std::holds_alternative<CPUByApp::Measuring>(model->cpuByApp().value));
    clock.advance(0);
    ASSERT_TRUE(applied(2));
    EXPECT_TRUE(std::holds_alternative<CPUByApp::Measuring>(model->cpuByApp().value));
    clock.advance(2.9);
    EXPECT_FALSE(model->readingInFlight());
    clock.advance(0.1);
    ASSERT_TRUE(applied(3));
    const auto* breakdown = std::get_if<CPUBreakdown>(&model->cpuByApp().value);
    ASSERT_TRUE(breakdown);
    ASSERT_FALSE(breakdown->isEmpty());
    EXPECT_EQ(breakdown->name(breakdown->lines().front()), "yes");
    // yes used a second in three on one of two processors: a sixth of the machine, capped by the
    // headline of ten percent.
    EXPECT_NEAR(breakdown->lines().front().share, 10, 1e-9);

    // Closed: no more sweeps, the list keeps what it showed, the pace is six seconds again.
    model->setPanelVisible(false);
    const CPUByApp shown = model->cpuByApp();
    clock.advance(5.9);
    EXPECT_FALSE(model->readingInFlight());
    clock.advance(0.1);
    ASSERT_TRUE(applied(4));
    EXPECT_EQ(model->cpuByApp(), shown);
}

TEST_F(StatsModelTest, SwitchingOffInFlightDropsTheOldReading) {
    defaults->set("widget.system.enabled", true);
    auto model = makeModel();
    model->sample();
    model->setEnabled(false);
    EXPECT_EQ(defaults->value("widget.system.enabled"), nlohmann::json(false));
    EXPECT_FALSE(model->readingInFlight());
    model->setEnabled(true);  // samples at once: the clearing reset the in-flight flag
    EXPECT_TRUE(model->readingInFlight());
    ASSERT_TRUE(test::waitUntil([&] { return spy->count() >= 2; }));
    EXPECT_FALSE(model->readingInFlight());
    EXPECT_EQ(model->generation(), 1);
}

}  // namespace
}  // namespace corvane
