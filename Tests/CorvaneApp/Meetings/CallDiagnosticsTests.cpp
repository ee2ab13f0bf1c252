/*
 * Checks the meetings log through real files under an isolated home: where it lies, how a line
 * looks, who may read it, and when it is trimmed. Each test builds a writer from the fixture's
 * gate and a path, writes, then reads the file back. The fixture opens the gate first, because a
 * closed gate drops the line without creating a file.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "CorvaneApp/Meetings/CallDiagnostics.hpp"
#include "CorvaneApp/Services/DiagnosticLogRules/OwnerLogs.hpp"
#include "Foundation/Locations.hpp"
#include "MeetingStore/MeetingLogTrim.hpp"
#include "Support/TestEnvironment.hpp"

namespace corvane {
namespace {

namespace fs = std::filesystem;

class CallDiagnosticsTest : public test::IsolatedTest {
protected:
    void SetUp() override {
        gate.open();
        folder = home.root() / "support";
        // The writer does not create a missing folder, so tests that expect a log need this one
        // beforehand.
        fs::create_directories(folder);
        log = folder / "meetings.log";
    }

    OwnerLogs gate;
    fs::path folder;
    fs::path log;
};

TEST_F(CallDiagnosticsTest, TheLogLivesInTheDataFolder) {
    EXPECT_EQ(CallDiagnostics::file(), locations::applicationSupport() / "meetings.log");
}

TEST_F(CallDiagnosticsTest, LinesAreTimedAndTheFileIsOwnerOnly) {
    // A fixed clock makes the time prefix predictable, so the whole text can be compared.
    auto writer = CallDiagnostics::writer(gate, log, [] { return std::time_t(1'800'000'000); });
    writer.write("pretend outage on: online services answer 521");
    writer.write("second line");
    const std::string text = test::readFile(log);
    const std::string time = DiagnosticLog::timeOfDay(1'800'000'000);
    EXPECT_EQ(text, time + "  pretend outage on: online services answer 521\n" + time + "  second line\n");
    EXPECT_EQ(test::modeOf(log), 0600u);
}

TEST_F(CallDiagnosticsTest, NothingIsWrittenWhileTheGateIsClosed) {
    gate.close();
    auto writer = CallDiagnostics::writer(gate, log);
    writer.write("not kept");
    EXPECT_FALSE(fs::exists(log));
}

TEST_F(CallDiagnosticsTest, AMissingFolderIsNotMade) {
    const fs::path elsewhere = home.root() / "gone" / "meetings.log";
    auto writer = CallDiagnostics::writer(gate, elsewhere);
    writer.write("lost");
    EXPECT_FALSE(fs::exists(elsewhere.parent_path()));
}

TEST_F(CallDiagnosticsTest, TheMeetingsRuleCutsOnlyAFileOverItsCap) {
    auto writer = CallDiagnostics::writer(gate, log, [] { return std::time_t(1'800'000'000); });
    const std::string line = std::string(63, 'x') + "\n";  // 64 bytes a line
    // Whole lines must land exactly on the cap: 65,536 / 64 = 1,024 lines.
    std::string exactly;
    while (exactly.size() < MeetingLogTrim::cap) exactly += line;
    ASSERT_EQ(exactly.size(), MeetingLogTrim::cap);
    test::writeFile(log, exactly);
    writer.write("after the cap");
    // The 16 bytes are two spaces, the 13 characters of "after the cap" and the newline.
    EXPECT_EQ(fs::file_size(log), MeetingLogTrim::cap + DiagnosticLog::timeOfDay(1'800'000'000).size() + 16)
        << "exactly 65,536 bytes are kept whole";

    writer.write("one more");  // now over the cap: cut to the keep size before this line
    const std::string text = test::readFile(log);
    // The 200 bytes of slack leave room for the cut note and the new line.
    EXPECT_LT(text.size(), MeetingLogTrim::keep + 200);
    EXPECT_NE(text.find(MeetingLogTrim::cutNote), std::string::npos);
    EXPECT_TRUE(text.ends_with("  one more\n"));
    EXPECT_EQ(test::modeOf(log), 0644u) << "a file made elsewhere keeps its mode";
}

}  // namespace
}  // namespace corvane
