#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "CorvaneApp/Settings/SettingsRules/GeneralTexts.hpp"
#include "Support/TestEnvironment.hpp"
#include "Support/Wait.hpp"
#include "Text/Localization.hpp"

// POSIX leaves it to the program to declare this. It stands outside the namespaces so that it
// names the C library's variable, which spawn() passes on to give children the test's environment.
extern char** environ;

namespace corvane {
namespace {

namespace fs = std::filesystem;
using test::waitUntil;

TEST(GeneralTexts, SoundLevelNames) {
    l10n::setUp("en");
    const std::vector<std::pair<SoundLevel, std::string>> table = {
        {SoundLevel::off, "Off"}, {SoundLevel::important, "Only important"}, {SoundLevel::all, "All"}};
    for (const auto& [level, name] : table) EXPECT_EQ(GeneralTexts::soundsName(level), name);
}

TEST(GeneralTexts, ScreenTextsFollowTheSwitch) {
    l10n::setUp("en");
    EXPECT_TRUE(GeneralTexts::screenExplanation(false).starts_with("The island goes to a screen other than"));
    // These two texts describe where the island goes when it doesn't follow the main display, and
    // they must not speak of laptop parts.
    for (const std::string& text :
         {GeneralTexts::screenExplanation(false), GeneralTexts::followsMainDisplaySubtitle(false)}) {
        EXPECT_EQ(text.find("lid"), std::string::npos) << text;
        EXPECT_EQ(text.find("built-in"), std::string::npos) << text;
    }
    EXPECT_TRUE(GeneralTexts::screenExplanation(true).starts_with("The island goes wherever your main display is"));
    EXPECT_EQ(GeneralTexts::followsMainDisplaySubtitle(true), "Follows the display set as main");
    EXPECT_EQ(GeneralTexts::followsMainDisplaySubtitle(false), "Goes to another screen when there is one");
    EXPECT_EQ(GeneralTexts::hidesWhenIdleSubtitle(false), "Always in the middle of the top panel");
    EXPECT_EQ(GeneralTexts::hidesWhenIdleSubtitle(true),
              "Hidden until you dictate, a call starts, an agent needs you or you move the pointer to the top");
}

TEST(GeneralTexts, LanguageMenuStoresAndNames) {
    // Spanish is set so that translation shows: only the automatic entry changes with the
    // interface language, while English and Español keep their own names in both.
    l10n::setUp("es");
    struct Case {
        AppLanguage language;
        std::optional<std::string> stored;
        std::string name;
    };
    const std::vector<Case> table = {{AppLanguage::automatic, std::nullopt, "Automático"},
                                     {AppLanguage::english, "english", "English"},
                                     {AppLanguage::spanish, "spanish", "Español"}};
    for (const Case& c : table) {
        SCOPED_TRACE(std::string(toString(c.language)));
        // Automatic is stored as no value at all, so nullopt here means that the key is absent.
        EXPECT_EQ(GeneralTexts::storedLanguage(c.language), c.stored);
        EXPECT_EQ(GeneralTexts::languageMenuName(c.language), c.name);
        // What is stored reads back as the same choice.
        EXPECT_EQ(AppLanguages::fromStoredValue(c.stored), c.language);
    }
    l10n::setUp("en");
    EXPECT_EQ(GeneralTexts::languageMenuName(AppLanguage::automatic), "Automatic");
    // Whatever is not one of the two stored names falls back to automatic, including the word
    // automatic itself, which is never what gets stored.
    for (const std::string odd : {"automatic", "french", ""})
        EXPECT_EQ(AppLanguages::fromStoredValue(odd), AppLanguage::automatic) << odd;
}

TEST(GeneralTexts, NeedsRestartWhenTheChoiceResolvesElsewhere) {
    struct Case {
        std::string running;
        AppLanguage choice;
        std::vector<std::string> desktop;
        bool needsRestart;
    };
    // The choice is first resolved to a language and then compared with the running one. An
    // explicit choice ignores the desktop: Spanish running with Spanish chosen needs no restart
    // under en_GB. Automatic takes the first desktop entry, so es-MX before en resolves to Spanish
    // and an English program must restart, while en_US before es resolves to English. With an
    // empty desktop list automatic means English.
    const std::vector<Case> table = {
        {"en", AppLanguage::automatic, {}, false},
        {"en", AppLanguage::spanish, {}, true},
        {"es", AppLanguage::spanish, {"en_GB"}, false},
        {"es", AppLanguage::english, {"es_ES"}, true},
        {"en", AppLanguage::automatic, {"es-MX", "en"}, true},
        {"es", AppLanguage::automatic, {"es_AR"}, false},
        {"es", AppLanguage::automatic, {"ES"}, false},
        // A code that merely begins with the letters is not Spanish.
        {"en", AppLanguage::automatic, {"est"}, false},
        {"es", AppLanguage::automatic, {"en_US", "es"}, true},
        // A process with no language runs in English.
        {"", AppLanguage::english, {}, false},
    };
    for (const Case& c : table) {
        SCOPED_TRACE(c.running + " " + std::string(toString(c.choice)) + " " +
                     (c.desktop.empty() ? "-" : c.desktop.front()));
        EXPECT_EQ(GeneralTexts::needsRestart(c.running, c.choice, c.desktop), c.needsRestart);
    }
}

TEST(GeneralTexts, NotesAndWidgetNames) {
    l10n::setUp("en");
    const auto crash = GeneralTexts::crashReportNotes();
    // The size is asserted, not just expected, because the lines below index into the list.
    ASSERT_EQ(crash.size(), 3u);
    EXPECT_TRUE(crash[0].starts_with("A crash report is what a fix needs"));
    EXPECT_EQ(crash[2],
              "Off until you turn it on. Turning it off stops it at once and deletes any report not sent yet.");
    const auto usage = GeneralTexts::usageCountsNotes();
    ASSERT_EQ(usage.size(), 3u);
    EXPECT_TRUE(usage[2].starts_with("A random number made when you say yes"));
    EXPECT_EQ(GeneralTexts::usageCountsSubtitle(),
              "Which features get used and where setup stops, so we know what to fix. Never what you type, say, "
              "copy or see.");
    const std::vector<std::string_view> names = {"Agents",  "Media",  "Sound",      "Per-app volume", "Calendar",
                                                 "Battery", "System", "Repository", "Clipboard"};
    // Comparing vectors also checks the order, so moving a name fails as well as renaming one.
    EXPECT_EQ(GeneralTexts::reportedWidgetNames(), names);
}

// The relaunch script run as the program runs it: /bin/sh with the script, a stand-in program
// that leaves a marker, and the id of a process to wait for.
class RelaunchScript : public test::IsolatedTest {
protected:
    void SetUp() override {
        program = home.root() / "stand-in";
        marker = home.root() / "relaunched";
        test::writeFile(program, "#!/bin/sh\necho started > '" + marker.string() + "'\n");
        fs::permissions(program, fs::perms::owner_all);
    }
    // The check for a positive id matters: kill with -1 would signal every process the user may
    // signal. Tests that have already reaped the shell set it back to -1, since the system may
    // give a reaped id to another process.
    void TearDown() override {
        if (shell > 0) {
            ::kill(shell, SIGKILL);
            ::waitpid(shell, nullptr, 0);
        }
    }

    // Returns -1 when the process can't be started, which callers rule out before using the id.
    // The first argument must be a full path, because posix_spawn doesn't search PATH. The failure
    // is an EXPECT because an ASSERT can't be used in a function that returns a value.
    static pid_t spawn(const std::vector<std::string>& arguments) {
        std::vector<char*> argv;
        for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        pid_t pid = -1;
        EXPECT_EQ(::posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ), 0) << argv[0];
        return pid;
    }

    // relaunchArguments() supplies what follows /bin/sh. The id is kept in the member so that
    // TearDown can end the shell if a test stops early.
    void relaunchAfter(pid_t waitedFor) {
        std::vector<std::string> arguments = {"/bin/sh"};
        for (auto& argument : GeneralTexts::relaunchArguments(program.string(), waitedFor))
            arguments.push_back(argument);
        shell = spawn(arguments);
        ASSERT_GT(shell, 0);
    }

    bool relaunched() const { return fs::exists(marker); }

    fs::path program;
    fs::path marker;
    pid_t shell = -1;
};

TEST_F(RelaunchScript, WaitsForARunningProcessThenStartsTheProgram) {
    // Sleeps far longer than the test waits, so the process ends when the test kills it and not by
    // itself.
    const pid_t old = spawn({"/bin/sleep", "600"});
    ASSERT_GT(old, 0);
    relaunchAfter(old);
    // The shell checks while the process runs; it must not have started the program yet.
    EXPECT_FALSE(relaunched());
    ::kill(old, SIGKILL);
    ::waitpid(old, nullptr, 0);
    ASSERT_TRUE(waitUntil([&] { return relaunched(); }, std::chrono::seconds(10)));
    int status = 0;
    ASSERT_EQ(::waitpid(shell, &status, 0), shell);
    // The shell was reaped just above, so its id must not reach TearDown.
    shell = -1;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST_F(RelaunchScript, AZombieCountsAsGone) {
    // A child that has ended but is not reaped stays a zombie, which kill -0 would still find.
    const pid_t zombie = spawn({"/bin/true"});
    ASSERT_GT(zombie, 0);
    ASSERT_TRUE(waitUntil([&] {
        // WNOWAIT looks at the ended child without reaping it, so it stays a zombie. With WNOHANG
        // the call also returns 0 while the child is still running and si_pid is then 0, hence the
        // cleared struct and the comparison.
        siginfo_t info{};
        return ::waitid(P_PID, static_cast<id_t>(zombie), &info, WEXITED | WNOWAIT | WNOHANG) == 0 &&
               info.si_pid == zombie;
    }));
    // Confirms the condition under test: signal 0 still reaches the zombie, so a script that
    // relied on this check alone would go on waiting.
    ASSERT_EQ(::kill(zombie, 0), 0);
    relaunchAfter(zombie);
    ASSERT_TRUE(waitUntil([&] { return relaunched(); }, std::chrono::seconds(10)));
    ::waitpid(zombie, nullptr, 0);
}

TEST_F(RelaunchScript, GivesUpWhileTheProcessStillRunsAfterItsChecks) {
    const pid_t old = spawn({"/bin/sleep", "600"});
    ASSERT_GT(old, 0);
    // With sh -c the first argument after the script becomes $0 and the next $1, so the program
    // and the process id must stand in this order.
    shell = spawn({"/bin/sh", "-c", GeneralTexts::relaunchScript(2), program.string(), std::to_string(old)});
    int status = 0;
    // waitpid returns 0 while the shell runs and its id once it has ended, which also reaps it.
    // The marker is looked for only after that, while the old process is still alive.
    ASSERT_TRUE(waitUntil([&] { return ::waitpid(shell, &status, WNOHANG) == shell; }, std::chrono::seconds(10)));
    shell = -1;
    EXPECT_FALSE(relaunched());
    ::kill(old, SIGKILL);
    ::waitpid(old, nullptr, 0);
}

}  // namespace
}  // namespace corvane
