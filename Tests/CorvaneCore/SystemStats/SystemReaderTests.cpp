/*
 * Checks the system reader against a made-up /proc and /sys tree, so that the expected figures can
 * be worked out by hand. A test writes counter files through the fixture, calls readNow, moves its
 * clock variable and the counters, and calls readNow again, because processor and app shares come
 * from the difference between two readings. The reader keeps its baselines from call to call, so
 * the order of calls within a test decides what it may expect. Other tests feed the text parsers
 * directly or measure the machine's real /proc.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <ctime>
#include <fstream>

#include "Support/TestEnvironment.hpp"
#include "SystemStats/SystemReader.hpp"

namespace corvane {
namespace {

namespace fs = std::filesystem;

// The parent folders come first because an ofstream does not create them. An existing file is
// replaced, which is how a test moves a counter, and the temporary stream closes with the
// statement, so the text is written before the reader looks.
void write(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file) << text;
}

// A /proc and /sys of our own: the host counters and a few processes whose counters the test moves.
class ReaderFixture {
public:
    ReaderFixture() {
        // Processors 0 to 3 make four, the number by which app shares are divided.
        write(sys() / "devices/system/cpu/online", "0-3\n");
        // The first test expects 40 from these three: the busier card counts, and the connector
        // entry with its 99 does not.
        write(sys() / "class/drm/card0/device/gpu_busy_percent", "12\n");
        write(sys() / "class/drm/card1/device/gpu_busy_percent", "40\n");
        write(sys() / "class/drm/card0-HDMI-A-1/device/gpu_busy_percent", "99\n");
        // Used is total less available: 16384000 - 4096000 = 12288000 kB, or 75 percent. Working
        // from MemFree would give nearly 100.
        write(proc() / "meminfo", "MemTotal:       16384000 kB\nMemFree:  100 kB\nMemAvailable:    4096000 kB\n");
        setTicks(100, 50, 1000, 0);
    }
    fs::path proc() const { return folder_.path() / "proc"; }
    fs::path sys() const { return folder_.path() / "sys"; }

    void setTicks(uint64_t user, uint64_t system, uint64_t idle, uint64_t nice) {
        // The kernel's order is user, nice, system, idle, so nice moves from last parameter to
        // second number. The cpu0 line differs, so that reading it in place of the total would
        // show.
        write(proc() / "stat", "cpu  " + std::to_string(user) + " " + std::to_string(nice) + " " +
                                   std::to_string(system) + " " + std::to_string(idle) +
                                   " 0 0 0 0 0 0\ncpu0 1 2 3 4\n");
    }
    // One process: its stat line (times in ticks of 1/100 s) and its owner; `exe` a link target.
    void setProcess(int32_t pid, int32_t parent, const std::string& name, uid_t uid, uint64_t utime, uint64_t cutime,
                    uint64_t start, const std::string& exe) {
        const fs::path folder = proc() / std::to_string(pid);
        // utime is field 14, cutime field 16 and the start time field 22. The system times beside
        // them stay 0, so a process's seconds come from utime and cutime alone: 500 ticks are 5 s.
        write(folder / "stat", std::to_string(pid) + " (" + name + ") S " + std::to_string(parent) +
                                   " 1 1 0 -1 4194304 100 0 0 0 " + std::to_string(utime) + " 0 " +
                                   std::to_string(cutime) + " 0 20 0 1 0 " + std::to_string(start) +
                                   " 1000 100 18446744073709551615\n");
        write(folder / "status", "Name:\t" + name + "\nUmask:\t0022\nState:\tS (sleeping)\nUid:\t" +
                                     std::to_string(uid) + "\t" + std::to_string(uid) + "\t" + std::to_string(uid) +
                                     "\t" + std::to_string(uid) + "\n");
        // create_symlink fails on an existing name, and tests call this again for the same pid to
        // move its counters. The link's target need not exist.
        fs::remove(folder / "exe");
        fs::create_symlink(exe, folder / "exe");
    }
    void removeProcess(int32_t pid) { fs::remove_all(proc() / std::to_string(pid)); }

    // The reader's clock reads through this pointer, so assigning to the test's variable moves
    // time, and the variable must outlive the reader.
    SystemReader::Sources sources(double* now) const {
        SystemReader::Sources sources;
        sources.proc = proc();
        sources.sys = sys();
        sources.user = 1000;
        sources.ticksPerSecond = 100;
        sources.now = [now] { return *now; };
        // An executable under a Busy mount folder belongs to the app Busy. Others get no app and
        // are grouped by program, which gives keys such as program:yes.
        sources.application = [](int32_t, const std::string& exe) -> std::optional<ProcessApp> {
            if (exe.find("/.mount_Busy") == 0 || exe.find("/tmp/.mount_Busy") == 0) return ProcessApp{"Busy", "", ""};
            return std::nullopt;
        };
        return sources;
    }

private:
    test::TemporaryFolder folder_;
};

// Gives -1 when the reading holds no shares, so an expected 0 proves that a window was measured
// and the group got nothing in it.
double shareOf(const SystemReader::Reading& reading, const std::string& key) {
    const auto* shares = std::get_if<SystemReader::Shares>(&reading.apps);
    if (!shares) return -1;
    for (const auto& [group, share] : *shares)
        if (group.key() == key) return share;
    return 0;
}

TEST(SystemReaderTests, FiguresAndSweepsOverAProcTree) {
    ReaderFixture fixture;
    fixture.setProcess(100, 1, "yes", 1000, 500, 0, 1000, "/usr/bin/yes");
    fixture.setProcess(200, 1, "sshd", 0, 9000, 0, 1000, "/usr/sbin/sshd");
    fixture.setProcess(300, 1, "AppRun", 1000, 10, 0, 1000, "/tmp/.mount_Busy/AppRun");
    double now = 50;
    SystemReader reader(fixture.sources(&now));

    const auto first = reader.readNow({1, true});
    EXPECT_EQ(first.generation, 1);
    // A processor percentage needs an earlier reading to subtract; memory and the graphics figure
    // do not.
    EXPECT_FALSE(first.cpu);
    ASSERT_TRUE(first.memory);
    EXPECT_NEAR(first.memory->percent, 75, 1e-9);
    EXPECT_NEAR(first.memory->usedGB, 12288000.0 / 1024 / 1024, 1e-9);
    EXPECT_NEAR(first.memory->totalGB, 16384000.0 / 1024 / 1024, 1e-9);
    EXPECT_EQ(first.gpu, (SystemReader::Figure{40, std::nullopt}));
    EXPECT_TRUE(std::holds_alternative<SystemReader::Measuring>(first.apps));

    // Three seconds on: yes used 3 s on one of four processors, AppRun 1.5 s, sshd is not ours; a
    // process that started within the window counts its whole life, and one that ended is gone.
    now = 53;
    fixture.setTicks(160, 70, 1170, 0);
    fixture.setProcess(100, 1, "yes", 1000, 800, 0, 1000, "/usr/bin/yes");
    fixture.setProcess(200, 1, "sshd", 0, 99000, 0, 1000, "/usr/sbin/sshd");
    fixture.setProcess(300, 1, "AppRun", 1000, 160, 0, 1000, "/tmp/.mount_Busy/AppRun");
    fixture.setProcess(400, 100, "make", 1000, 60, 0, 5100, "/usr/bin/make");
    const auto second = reader.readNow({1, true});
    ASSERT_TRUE(second.cpu);
    // User rose by 60 ticks, system by 20 and idle by 170: 80 busy out of 250 is 32 percent.
    EXPECT_NEAR(second.cpu->percent, 32, 1e-9);
    EXPECT_EQ(second.cpu->spacing, 3);
    EXPECT_EQ(second.gpu->spacing, 3);
    // The window offers 3 s on 4 processors, 12 s in all. The 3 s of yes are 25 percent and the
    // 1.5 s of AppRun 12.5. make started at tick 5100, which is 51 s and inside the window, so its
    // whole 0.6 s counts: 5 percent.
    EXPECT_NEAR(shareOf(second, "program:yes"), 25, 1e-9);
    EXPECT_NEAR(shareOf(second, "app:Busy"), 12.5, 1e-9);
    EXPECT_NEAR(shareOf(second, "program:make"), 5, 1e-9);
    // sshd gained 900 s, which would swamp the other shares if user 0 were counted along with user
    // 1000.
    EXPECT_EQ(shareOf(second, "program:sshd"), 0);

    // Identical ticks: no processor figure. A new generation forgets the baselines.
    now = 56;
    EXPECT_FALSE(reader.readNow({1, false}).cpu);
    // The ticks move here so that the missing figure below is due to the new generation and not to
    // equal counters.
    fixture.setTicks(200, 70, 1200, 0);
    const auto fresh = reader.readNow({2, true});
    EXPECT_FALSE(fresh.cpu);
    EXPECT_EQ(fresh.gpu->spacing, std::nullopt);
    EXPECT_TRUE(std::holds_alternative<SystemReader::Measuring>(fresh.apps));
    // Without a sweep the apps are not swept, and the next sweep starts over.
    EXPECT_TRUE(std::holds_alternative<SystemReader::NotSwept>(reader.readNow({2, false}).apps));
    EXPECT_TRUE(std::holds_alternative<SystemReader::Measuring>(reader.readNow({2, true}).apps));
}

TEST(SystemReaderTests, ChildrenCollectedBetweenSweepsGoToTheirParent) {
    ReaderFixture fixture;
    fixture.setProcess(100, 1, "make", 1000, 100, 0, 1000, "/usr/bin/make");
    fixture.setProcess(101, 100, "cc1", 1000, 200, 0, 1000, "/usr/lib/gcc/cc1");
    double now = 50;
    SystemReader reader(fixture.sources(&now));
    reader.readNow({1, true});
    // cc1 used 1 s more and ended; make collected its 3 s.
    now = 52;
    fixture.removeProcess(101);
    fixture.setProcess(100, 1, "make", 1000, 100, 300, 1000, "/usr/bin/make");
    const auto reading = reader.readNow({1, true});
    // The collected time of make rose by 3 s, but 2 s of it were already in cc1's first reading.
    // The remaining 1 s out of 2 s on 4 processors is 12.5 percent.
    EXPECT_NEAR(shareOf(reading, "program:make"), 100.0 / (2 * 4), 1e-9);
    EXPECT_EQ(shareOf(reading, "program:cc1"), 0);
}

// Neither folder exists, so each figure must be absent, not zero, and nothing may throw. The apps
// still answer Measuring, as on any first sweep.
TEST(SystemReaderTests, MissingFiguresStayAbsent) {
    test::TemporaryFolder empty;
    double now = 1;
    SystemReader::Sources sources;
    sources.proc = empty.path() / "proc";
    sources.sys = empty.path() / "sys";
    sources.now = [&now] { return now; };
    SystemReader reader(sources);
    const auto reading = reader.readNow({0, true});
    EXPECT_FALSE(reading.cpu);
    EXPECT_FALSE(reading.memory);
    EXPECT_FALSE(reading.gpu);
    EXPECT_TRUE(std::holds_alternative<SystemReader::Measuring>(reading.apps));
}

TEST(SystemReaderTests, TextsOfProc) {
    // Nice, the second number, comes back last. The interrupt and steal times join system, 20 + 5
    // + 6 + 7 = 38, and the wait for input and output joins idle, 300 + 4 = 304.
    EXPECT_EQ(SystemReader::ticks("cpu  10 1 20 300 4 5 6 7 0 0\n"), (SystemReader::Ticks{10, 38, 304, 1}));
    EXPECT_EQ(SystemReader::ticks("intr 1 2 3 4 5"), std::nullopt);
    EXPECT_EQ(SystemReader::ticks("cpu 1 x 3 4"), std::nullopt);
    // Without MemAvailable no used amount can be told, and a total of zero cannot be divided by.
    EXPECT_EQ(SystemReader::memory("MemTotal: 100 kB\n"), std::nullopt);
    EXPECT_EQ(SystemReader::memory("MemTotal: 0 kB\nMemAvailable: 0 kB\n"), std::nullopt);
    EXPECT_EQ(SystemReader::onlineCount("0-3,6\n"), 5);
    EXPECT_EQ(SystemReader::onlineCount("0\n"), 1);
    EXPECT_EQ(SystemReader::onlineCount("3-1"), std::nullopt);
    EXPECT_EQ(SystemReader::cpuPercent({1, 1, 1, 1}, {1, 1, 1, 1}), std::nullopt);
    EXPECT_EQ(SystemReader::cpuPercent({0, 0, 0, 0}, {1, 0, 3, 0}), 25);
}

// The real /proc: this test spends processor time between two sweeps, and the reader charges it to
// this program.
TEST(SystemReaderTests, LiveSweepFindsThisProgramBusy) {
    SystemReader reader;
    const auto first = reader.readNow({1, true});
    ASSERT_TRUE(first.memory);
    ASSERT_TRUE(std::holds_alternative<SystemReader::Measuring>(first.apps));
    // std::clock counts this process's processor time, not time on the wall, so the loop ends
    // after 0.3 s of real work. The volatile sink keeps the compiler from dropping that work.
    const std::clock_t start = std::clock();
    volatile double sink = 0;
    while (double(std::clock() - start) / CLOCKS_PER_SEC < 0.3) sink = sink + std::sqrt(sink + 1.0);
    // The sweep's start counts on the boot clock; wait until it has moved past one tick.
    const double before = SystemReader::bootClockNow();
    while (SystemReader::bootClockNow() - before < 0.02) sink = sink + 1;
    const auto second = reader.readNow({1, true});
    ASSERT_TRUE(second.cpu);
    const auto* shares = std::get_if<SystemReader::Shares>(&second.apps);
    ASSERT_TRUE(shares);
    char self[4096] = {};
    // readlink adds no terminator; the zeroed buffer and the one byte held back supply it.
    ASSERT_GT(::readlink("/proc/self/exe", self, sizeof self - 1), 0);
    const std::string name = fs::path(self).filename().string();
    double mine = 0;
    for (const auto& [group, share] : *shares)
        if (group.name == name) mine = share;
    EXPECT_GT(mine, 0) << name;
}

}  // namespace
}  // namespace corvane
