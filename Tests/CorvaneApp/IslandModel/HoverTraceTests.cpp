/*
 * Checks when a hover trace note reaches its file and how that file is kept small. With the gate
 * open, either the HoverTrace default or the CORVANE_DEBUG variable turns tracing on; otherwise
 * the message is not even built. The fixture gives every test a fresh store, gate and trace, with
 * both switches off. Trimming is exercised twice: through note at the real cap, and by calling
 * trimIfNeeded directly with caps of a few bytes.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cctype>
#include <sstream>

#include "CorvaneApp/IslandModel/HoverTrace.hpp"
#include "CorvaneApp/Services/DiagnosticLogRules/OwnerLogs.hpp"
#include "Platform/Defaults/DefaultsStore.hpp"
#include "Support/TestEnvironment.hpp"
#include "Support/TraceLines.hpp"

namespace corvane {
namespace {

class HoverTraceTest : public test::IsolatedTest {
protected:
    void SetUp() override {
        // Removed rather than set to an empty string, because an empty value already turns the
        // trace on.
        home.setEnv("CORVANE_DEBUG", std::nullopt);
        gate.open();
    }

    // The order matters: trace takes the gate and the address of the store, so both must be built
    // before it and outlive it.
    DefaultsStore defaults{home.root() / "defaults.json"};
    OwnerLogs gate;
    HoverTrace trace{gate, &defaults};
};

TEST_F(HoverTraceTest, NoMessageRunsWhileOffAndTheKeyIsReadAtEachEvent) {
    int built = 0;
    // The callback counts its own runs, so a count of 0 shows that the text is not composed while
    // the trace is off.
    trace.note([&] {
        ++built;
        return std::string("not written");
    });
    EXPECT_EQ(built, 0);
    EXPECT_FALSE(std::filesystem::exists(HoverTrace::file()));

    // The same trace object is used throughout, so a switch value cached at construction would
    // fail here.
    defaults.set("HoverTrace", true);
    trace.note([&] {
        ++built;
        return std::string("now on");
    });
    EXPECT_EQ(built, 1);
    ASSERT_TRUE(std::filesystem::exists(HoverTrace::file()));

    defaults.set("HoverTrace", false);
    trace.note([&] {
        ++built;
        return std::string("off again");
    });
    EXPECT_EQ(built, 1);
    const std::string contents = test::readFile(HoverTrace::file());
    EXPECT_NE(contents.find("now on"), std::string::npos);
    EXPECT_EQ(contents.find("off again"), std::string::npos);
}

TEST_F(HoverTraceTest, DebugVariableOwnerOnlyFileAndLineForm) {
    home.setEnv("CORVANE_DEBUG", "");
    EXPECT_TRUE(trace.isEnabled()) << "an empty value counts";
    trace.note([] { return std::string("background cursor enabled"); });
    trace.note([] { return std::string("tab → home"); });

    EXPECT_EQ(test::modeOf(HoverTrace::file()), 0600u);
    EXPECT_EQ(test::modeOf(HoverTrace::file().parent_path()), 0700u);
    std::istringstream lines(test::readFile(HoverTrace::file()));
    std::string line;
    int count = 0;
    while (std::getline(lines, line)) {
        SCOPED_TRACE(line);
        EXPECT_TRUE(test::isTraceLine(line));
        ++count;
    }
    EXPECT_EQ(count, 2);
}

TEST_F(HoverTraceTest, TheTraceStaysUnderOneMegabyteByLeavingOutItsOldestHalf) {
    home.setEnv("CORVANE_DEBUG", "1");
    const auto path = HoverTrace::file();
    std::string old;
    // A line is added only while at least 40 bytes remain, and each is shorter than that, so the
    // file starts just under the cap and a few notes push it over.
    for (int i = 0; old.size() <= HoverTrace::kCap - 40; ++i) old += "   1.00  old line " + std::to_string(i) + "\n";
    test::writeFile(path, old);
    // Fixes the starting mode whatever the umask is, so the mode check at the end tells whether
    // the cut preserved it.
    ASSERT_EQ(::chmod(path.c_str(), 0600), 0);
    struct stat before {};
    ASSERT_EQ(::stat(path.c_str(), &before), 0);

    // Lines until the file passes the cap: then it is cut once to about half.
    int notes = 0;
    while (std::filesystem::file_size(path) > HoverTrace::kCap / 2 + 4096 || notes == 0) {
        trace.note([&] { return "new line " + std::to_string(notes); });
        ++notes;
        ASSERT_LT(notes, 1000) << "never trimmed";
    }
    const std::string contents = test::readFile(path);
    // The loop stops at the first cut, so the file holds at most half the cap plus the cut note
    // and its newline. The note that brought the cut about must be among the lines kept.
    EXPECT_LE(contents.size(), HoverTrace::kCap / 2 + HoverTrace::kCutNote.size() + 1);
    EXPECT_TRUE(contents.starts_with(HoverTrace::kCutNote));
    EXPECT_EQ(contents.at(HoverTrace::kCutNote.size()), '\n');
    std::istringstream lines(contents.substr(HoverTrace::kCutNote.size() + 1));
    std::string line;
    while (std::getline(lines, line)) {
        SCOPED_TRACE(line);
        ASSERT_TRUE(test::isTraceLine(line));  // whole lines only
    }
    EXPECT_EQ(contents.find("old line 0\n"), std::string::npos);
    EXPECT_NE(contents.find("new line " + std::to_string(notes - 1) + "\n"), std::string::npos);
    struct stat after {};
    ASSERT_EQ(::stat(path.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);  // the same file, cut in place
    EXPECT_EQ(test::modeOf(path), 0600u);
}

TEST_F(HoverTraceTest, TrimmingKeepsTheNewestHalfFromALineStart) {
    const auto path = home.root() / "trace.log";
    struct Case {
        std::string contents;
        std::uintmax_t cap;
        std::string kept;
    };
    std::string note(HoverTrace::kCutNote);
    note += '\n';
    // The kept part starts at the first line start within the last cap / 2 bytes. For 15 bytes and
    // cap 14, the last 7 begin at offset 8, inside "bbbb", so the text resumes at offset 10. With
    // cap 10 the last 5 begin exactly at offset 10, and "cccc" must not be skipped. A tail without
    // a line start leaves the note alone.
    const Case cases[] = {
        {"aaaa\nbbbb\ncccc\n", 20, "aaaa\nbbbb\ncccc\n"},  // under the cap: untouched
        {"aaaa\nbbbb\ncccc\n", 14, note + "cccc\n"},       // the cut falls inside a line
        {"aaaa\nbbbb\ncccc\n", 10, note + "cccc\n"},       // the cut falls on a line start
        {"aa\nbb\ncc\ndd\nee\n", 12, note + "dd\nee\n"},  {"aaaaaaaaaaaaaaa", 10, note},  // one unending line
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.contents + " / " + std::to_string(each.cap));
        test::writeFile(path, each.contents);
        HoverTrace::trimIfNeeded(path, each.cap);
        EXPECT_EQ(test::readFile(path), each.kept);
    }
    // Trimming a file that does not exist must not create it.
    HoverTrace::trimIfNeeded(home.root() / "missing.log", 1);
    EXPECT_FALSE(std::filesystem::exists(home.root() / "missing.log"));
}

TEST_F(HoverTraceTest, ClosedGateWritesNothing) {
    home.setEnv("CORVANE_DEBUG", "1");
    gate.close();
    bool built = false;
    trace.note([&] {
        built = true;
        return std::string("x");
    });
    EXPECT_FALSE(built);
    EXPECT_FALSE(std::filesystem::exists(HoverTrace::file()));
    gate.open();
}

}  // namespace
}  // namespace corvane
