/*
 * Checks what dictation leaves in its log file and in the program's journal. Some tests call
 * DictationDiagnostics in this process; others start a helper program through launch(), so that
 * arguments and environment reach it as they would at a real launch, and then read the file back
 * with messages(). The fixture derives both the helper's XDG_DATA_HOME and its own log path from
 * one data folder, which is why the two processes meet at the same file. The last test stands
 * apart and reads the Spanish message catalogue.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "CorvaneApp/Dictation/DictationDiagnostics.hpp"
#include "CorvaneApp/Services/DiagnosticLogRules/OwnerLogs.hpp"
#include "Foundation/Log.hpp"
#include "Support/ChildProcess.hpp"
#include "Support/TestEnvironment.hpp"

namespace corvane {
namespace {

namespace fs = std::filesystem;

class DictationDiagnosticsTest : public test::IsolatedTest {
protected:
    void SetUp() override {
        data = home.root() / "data";
        folder = data / "Corvane";
        fs::create_directories(folder);
        log = folder / "dictation.log";
    }

    // One launch of a program that logs one line, with `said` redacted.
    test::ChildRun launch(const std::string& said, std::vector<std::string> extra = {},
                          std::optional<std::string> debugVariable = std::nullopt) {
        std::vector<std::string> arguments{"--said", said};
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        test::ChildOptions options;
        options.environment["XDG_DATA_HOME"] = data.string();
        options.environment["HOME"] = home.root().string();
        // With nullopt the variable is absent, which is not the same as empty: the helper looks at
        // its presence alone, so "" and "0" both turn quoting on.
        options.environment["CORVANE_DICTATION_DEBUG"] = debugVariable;
        return test::ChildProcess::run(CORVANE_DICTATION_LOG_LINE, arguments, options);
    }

    // The message of the file's lines, after the time of day and its two spaces.
    std::vector<std::string> messages() const {
        std::vector<std::string> found;
        std::ifstream in(log);
        for (std::string line; std::getline(in, line);) {
            // The first pair of spaces ends the time, so a message that itself begins with two
            // spaces keeps them: "<time>    typed" yields "  typed". A line with no such pair is
            // returned whole.
            const auto at = line.find("  ");
            found.push_back(at == std::string::npos ? line : line.substr(at + 2));
        }
        return found;
    }

    fs::path data, folder, log;
};

TEST_F(DictationDiagnosticsTest, TheFileLivesInTheDataFolder) {
    home.setEnv("XDG_DATA_HOME", data.string());
    EXPECT_EQ(DictationDiagnostics::file(), data / "Corvane" / "dictation.log");
}

TEST_F(DictationDiagnosticsTest, Redact) {
    // Characters are counted as a reader sees them: 5+1+5+1+1+1+5 = 19 for the first text,
    // although its emoji is two code points. A run of whitespace separates words once and trailing
    // blanks add no word, so the third text has 16 characters but 3 words.
    struct Case {
        const char* text;
        const char* reduced;
    } cases[] = {
        {"héllo wörld 👋🏽 again", "<19 chars, 4 words>"},
        {"the cat sat on", "<14 chars, 4 words>"},
        {"one\ntwo\t\tthree  ", "<16 chars, 3 words>"},
        {"", "<0 chars, 0 words>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(DictationDiagnostics::redact(c.text, false), c.reduced);
        EXPECT_EQ(DictationDiagnostics::redact(c.text, true), std::string("'") + c.text + "'");
    }
}

TEST_F(DictationDiagnosticsTest, TheContentSwitch) {
    EXPECT_FALSE(DictationDiagnostics::logsContent({}, false));
    EXPECT_TRUE(DictationDiagnostics::logsContent({}, true));
    EXPECT_TRUE(DictationDiagnostics::logsContent({"--x", "--dictation-debug"}, false));
    // The switch has to match the argument exactly; a form with a value attached does not count.
    EXPECT_FALSE(DictationDiagnostics::logsContent({"--dictation-debug=1"}, false));
}

TEST_F(DictationDiagnosticsTest, ReducedByDefaultAndOwnerOnlyFromTheFirstLine) {
    const auto run = launch("héllo wörld 👋🏽 again");
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(messages(), (std::vector<std::string>{"  typed <19 chars, 4 words>"}));
    EXPECT_EQ(test::modeOf(log), 0600u);
}

TEST_F(DictationDiagnosticsTest, QuotedWhenDebuggingWasAskedAtLaunch) {
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        std::optional<std::string> variable;
    } cases[] = {
        {"argument", {"--dictation-debug"}, std::nullopt},
        {"empty variable", {}, std::string()},
        {"variable with a value", {}, std::string("0")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The comparison below takes in the whole file, so a line left by the previous case would
        // make it fail.
        fs::remove(log);
        const auto run = launch("héllo wörld 👋🏽 again", c.arguments, c.variable);
        ASSERT_EQ(run.exitStatus, 0) << run.err;
        EXPECT_EQ(messages(), (std::vector<std::string>{"  typed 'héllo wörld 👋🏽 again'"}));
        EXPECT_EQ(test::modeOf(log), 0600u);
    }
}

TEST_F(DictationDiagnosticsTest, AnOversizedFileStartsAgain) {
    // The limit is 262144 bytes and still allows that size. One byte more and the old content
    // goes, leaving the new line alone; at the limit the long line stays and the new one follows
    // it, making two.
    struct Case {
        uint64_t size;
        size_t linesAfter;
    } cases[] = {{262145, 1}, {262144, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        fs::remove(log);
        {
            std::ofstream out(log, std::ios::binary);
            out << std::string(c.size - 1, 'x') << '\n';
        }
        // The stream creates the file with whatever mode the umask gives, so owner-only access is
        // set by hand before the helper appends to it or starts it again.
        fs::permissions(log, fs::perms::owner_read | fs::perms::owner_write);
        ASSERT_EQ(launch("a b c").exitStatus, 0);
        const auto found = messages();
        ASSERT_EQ(found.size(), c.linesAfter);
        EXPECT_EQ(found.back(), "  typed <5 chars, 3 words>");
        EXPECT_EQ(test::modeOf(log), 0600u);
    }
}

TEST_F(DictationDiagnosticsTest, NoFolderNothingWritten) {
    // A missing folder is not created for the log's sake, and the launch still ends with status 0.
    fs::remove_all(folder);
    ASSERT_EQ(launch("a b c").exitStatus, 0);
    EXPECT_FALSE(fs::exists(folder));
}

TEST_F(DictationDiagnosticsTest, ALinkAtThePathIsNotFollowed) {
    const fs::path target = home.root() / "elsewhere.txt";
    test::writeFile(target, "kept\n");
    // The link leads to a file that exists and could be written, so unchanged content there shows
    // that the link itself was refused. It also has to remain a link, not be replaced by a fresh
    // log.
    fs::create_symlink(target, log);
    ASSERT_EQ(launch("a b c").exitStatus, 0);
    EXPECT_EQ(test::readFile(target), "kept\n");
    EXPECT_TRUE(fs::is_symlink(log));
}

TEST_F(DictationDiagnosticsTest, TheJournalGetsNoWordsWhileTheyAreLogged) {
    OwnerLogs gate;
    gate.open();
    {
        // Each capture lives in its own block, so the reduced line, which does reach the journal,
        // cannot be mistaken for output of the quoting instance. Both instances write to the same
        // file, hence the two messages at the end.
        test::LogCapture capture;
        DictationDiagnostics reduced(gate, false, log);
        reduced.log("  typed " + reduced.redact("secret words here"));
        EXPECT_TRUE(capture.contains("app", "dictation:   typed <17 chars, 3 words>"));
    }
    {
        test::LogCapture capture;
        DictationDiagnostics quoted(gate, true, log);
        quoted.sink()("  typed " + quoted.redact("secret words here"));
        EXPECT_FALSE(capture.contains("app", "secret"));
        EXPECT_FALSE(capture.contains("app", "dictation:"));
    }
    const auto found = messages();
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[1], "  typed 'secret words here'");
}

TEST_F(DictationDiagnosticsTest, NothingWhileTheGateIsClosed) {
    OwnerLogs gate;
    // The path is usable here, so the absent file comes from the gate, which was never opened.
    DictationDiagnostics closed(gate, false, log);
    closed.log("lost");
    EXPECT_FALSE(fs::exists(log));
}

TEST(DictationTexts, TheSpanishCatalogueSpeaksOfThisSystem) {
    std::ifstream in(CORVANE_DICTATION_PO);
    ASSERT_TRUE(in.good());
    int ids = 0;
    for (std::string line; std::getline(in, line);) {
        if (!line.starts_with("msgid ")) continue;
        ++ids;
        for (const char* word : {"Mac", "macOS", "notch", "Apple Intelligence", "System Settings", "Input Monitoring"})
            EXPECT_EQ(line.find(word), std::string::npos) << line;
    }
    // A catalogue with no matching lines would pass the loop without a single check; this bound
    // rules that out.
    EXPECT_GT(ids, 20);
}

}  // namespace
}  // namespace corvane
