/*
 * Exercises a text log that adds one time-stamped line per write while its gate is open. The
 * fixture opens the gate before each test and supplies a fixed clock, so the expected stamp can be
 * computed exactly. The link and size tests prepare the file on disk first and then make a single
 * write through a fresh log.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "CorvaneApp/Services/DiagnosticLogRules/DiagnosticLog.hpp"
#include "CorvaneApp/Services/DiagnosticLogRules/OwnerLogs.hpp"
#include "Support/TestEnvironment.hpp"

namespace corvane {
namespace {

// A file that cannot be opened reads as an empty string, so absence has to be checked separately.
std::string contents(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class DiagnosticLogTest : public test::IsolatedTest {
protected:
    void SetUp() override { gate.open(); }
    std::filesystem::path file() const { return home.root() / "support" / "appvolume.log"; }
    static std::time_t fixed() { return 1'800'000'000; }
    OwnerLogs gate;
};

TEST_F(DiagnosticLogTest, LinesAreTimedOwnerOnlyAndSilentWhileTheGateIsClosed) {
    DiagnosticLog log(gate, file(), DiagnosticLog::SizeRule::restartPast(65536), fixed);
    // The log was built while the gate was open, so its silence shows that the gate is asked at
    // the time of the write.
    gate.close();
    log.write("before");
    EXPECT_FALSE(std::filesystem::exists(file()));
    gate.open();
    log.write("audible: (nothing)");
    log.write("second");
    const std::string stamp = DiagnosticLog::timeOfDay(fixed());
    EXPECT_FALSE(stamp.empty());
    EXPECT_EQ(contents(file()), stamp + "  audible: (nothing)\n" + stamp + "  second\n");
    struct stat info {};
    ASSERT_EQ(::stat(file().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(DiagnosticLogTest, ALinkIsNeverWrittenThrough) {
    std::filesystem::create_directories(file().parent_path());
    const auto target = home.root() / "elsewhere.txt";
    { std::ofstream(target) << "kept\n"; }
    std::filesystem::create_symlink(target, file());
    DiagnosticLog(gate, file(), DiagnosticLog::SizeRule::restartPast(65536), fixed).write("line");
    EXPECT_EQ(contents(target), "kept\n");
}

TEST_F(DiagnosticLogTest, SizeRules) {
    std::filesystem::create_directories(file().parent_path());
    { std::ofstream(file()) << std::string(65537, 'x'); }
    // The file holds 65537 bytes, one past the limit of 65536.
    DiagnosticLog(gate, file(), DiagnosticLog::SizeRule::restartPast(65536), fixed).write("fresh");
    EXPECT_EQ(contents(file()), DiagnosticLog::timeOfDay(fixed()) + "  fresh\n") << "past the limit it starts anew";

    std::string lines;
    for (int i = 0; i < 100; ++i) lines += "line " + std::to_string(i) + "\n";
    { std::ofstream(file(), std::ios::trunc) << lines; }
    DiagnosticLog(gate, file(), DiagnosticLog::SizeRule::trimTo(200, 40), fixed).write("new");
    const std::string kept = contents(file());
    EXPECT_EQ(kept.substr(0, 8), "line 96\n") << kept;
    EXPECT_NE(kept.find("line 99\n"), std::string::npos);
    EXPECT_EQ(kept.find("line 95"), std::string::npos);
}

}  // namespace
}  // namespace corvane
