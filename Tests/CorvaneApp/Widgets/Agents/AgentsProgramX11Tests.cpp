// The built Corvane as a person runs it, on a private display with a top panel: the answer-gate
// hot key over a request held by the real corvane-hook, and git asked about the agents' folders.
#include <gtest/gtest.h>

#include <QImage>
#include <csignal>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>

#include "Foundation/ChildProcess.hpp"
#include "Support/ChildProcess.hpp"
#include "Support/HookRunner.hpp"
#include "Support/Services/DisplayEnvironment.hpp"
#include "Support/Services/PrivateDisplay.hpp"
#include "Support/Services/ScreenText.hpp"
#include "Support/TestEnvironment.hpp"
#include "Support/Wait.hpp"

namespace corvane {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::PrivateDisplay;

PrivateDisplay* gDisplay = nullptr;
std::string gWhy;

[[maybe_unused]] auto* const gEnvironment = ::testing::AddGlobalTestEnvironment(
    new test::DisplayEnvironment(test::DisplayEnvironment::islandDesktop(), &gDisplay, &gWhy));

class AgentsProgramTest : public test::IsolatedTest {
protected:
    void SetUp() override {
        if (!gDisplay) FAIL() << "the private X display did not start: " << gWhy;
        if (!gDisplay->startTopPanel()) FAIL() << gDisplay->why();
        program = test::buildBin() / "Corvane";
        ASSERT_TRUE(fs::exists(program)) << program;
        environment = gDisplay->programEnvironment(home.root());
        environment["CORVANE_DEBUG"] = "";
        // Repositories made here carry no personal git settings.
        home.setEnv("GIT_CONFIG_NOSYSTEM", "1");
        environment["GIT_CONFIG_NOSYSTEM"] = "1";
        test::writeFile(home.root() / ".gitconfig",
                        "[user]\n\tname = T\n\temail = t@example.invalid\n[init]\n\tdefaultBranch = main\n");
    }
    void TearDown() override {
        for (auto& hook : hooks) hook.signal(SIGTERM);
        // The whole group: a Corvane under strace gets the signal itself (strace, told to write to a
        // file, holds back the signals that would end it).
        if (app) app->stop(10s);
    }

    // Corvane itself, or under `wrapper` (its arguments, then Corvane's path).
    void start(std::vector<std::string> wrapper = {}) {
        fs::path executable = program;
        std::vector<std::string> arguments;
        if (!wrapper.empty()) {
            executable = wrapper.front();
            arguments.assign(wrapper.begin() + 1, wrapper.end());
            arguments.push_back(program.string());
        }
        test::finishSetup(home.root());
        app = test::ChildProcess::start(executable, arguments,
                                        {.environment = environment,
                                         .emptyEnvironment = true,
                                         .output = test::ChildOutput::inherit,
                                         .errors = test::ChildOutput::inherit});
    }

    std::vector<std::string> applies() const {
        std::vector<std::string> found;
        std::ifstream file(home.root() / ".local/share/Corvane/hover.log");
        std::string line;
        while (std::getline(file, line))
            if (const auto at = line.find("apply  "); at != std::string::npos) found.push_back(line.substr(at));
        return found;
    }
    // Whether an apply line from the `from`-th on holds every fragment.
    bool applyReaches(std::vector<std::string_view> fragments, std::size_t from = 0) const {
        const auto all = applies();
        for (std::size_t i = from; i < all.size(); ++i)
            if (std::all_of(fragments.begin(), fragments.end(),
                            [&](std::string_view f) { return all[i].find(f) != std::string::npos; }))
                return true;
        return false;
    }
    bool started() const { return applyReaches({"→ compact (was none)"}); }

    // A Claude Code session held by the real hook tool at a Bash request, working in `folder`.
    void holdRequest(const std::string& session, const fs::path& folder) {
        const std::string body = nlohmann::json{{"session_id", session},
                                                {"hook_event_name", "PreToolUse"},
                                                {"cwd", folder.string()},
                                                {"tool_name", "Bash"},
                                                {"tool_input", {{"command", "make check"}}}}
                                     .dump();
        hooks.push_back(test::HookRun::start("PreToolUse", body, folder));
    }
    // A session started by the real hook tool, working in `folder`.
    void startSession(const std::string& session, const fs::path& folder) {
        const std::string body = nlohmann::json{
            {"session_id", session},
            {"hook_event_name", "SessionStart"},
            {"cwd", folder.string()},
            {"source", "startup"}}.dump();
        auto run = test::HookRun::start("SessionStart", body, folder);
        run.wait(10s);
    }

    void git(const fs::path& folder, std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), "git");
        const auto result = process::run(arguments, 20s, folder);
        ASSERT_TRUE(result && result->exitStatus == 0) << arguments[1];
    }
    fs::path repository(const std::string& name) {
        const fs::path path = home.root() / name;
        fs::create_directories(path);
        git(path, {"init", "-q"});
        test::writeFile(path / "a.txt", "one\n");
        git(path, {"add", "a.txt"});
        git(path, {"commit", "-qm", "first"});
        return path;
    }

    // How far the island's black reaches down a column just inside the open panel's left edge,
    // clear of the cards drawn in the middle and outside the compact island.
    static int blackDepth(const QImage& image) {
        int y = 0;
        while (y < image.height() && qGray(image.pixel(640, y)) < 8) ++y;
        return y;
    }

    fs::path program;
    test::EnvironmentChanges environment;
    std::optional<test::ChildProcess> app;
    std::vector<test::ChildProcess> hooks;
};

TEST_F(AgentsProgramTest, TheGateHotkeyClosesTheRequestAwayAndBringsItBack) {
    start();
    ASSERT_TRUE(test::waitUntil([&] { return started(); }, 5s));
    const fs::path project = home.root() / "project";
    fs::create_directories(project);
    holdRequest("held-1", project);
    ASSERT_TRUE(test::waitUntil([&] { return applyReaches({"sticky=true", "→ expanded"}); }, 5s));

    // On the open agents tab the key closes the island, the request still waiting.
    std::size_t before = applies().size();
    gDisplay->run("xdotool", {"key", "shift+super+a"});
    ASSERT_TRUE(test::waitUntil(
        [&] {
            return applyReaches({"sticky=false", "suppressed=true", "→ compact (was expanded)"}, before);
        },
        5s));

    // Pressed again, it opens the island pinned on the waiting request.
    before = applies().size();
    gDisplay->run("xdotool", {"key", "shift+super+a"});
    ASSERT_TRUE(test::waitUntil(
        [&] {
            return applyReaches({"sticky=true", "suppressed=false", "→ expanded (was compact)"}, before);
        },
        5s));
    QImage open;
    ASSERT_TRUE(test::waitUntil(
        [&] {
            const fs::path shot = test::screensFolder() / "agents-gate-hotkey.png";
            open = gDisplay->screenshot(shot) ? QImage(QString::fromStdString(shot.string())) : QImage();
            return blackDepth(open) > 60;
        },
        3s));
}

// A question of 150 KB through the real hook tool: the card shows at once, the main thread keeps
// answering (the hot key closes the island and opens it again), and SIGTERM ends the
// program promptly. Laid out whole, such a text held the main thread for minutes.
TEST_F(AgentsProgramTest, AHugeQuestionShowsAtOnceAndLeavesTheProgramAnswering) {
    start();
    ASSERT_TRUE(test::waitUntil([&] { return started(); }, 5s));
    const fs::path project = home.root() / "project";
    fs::create_directories(project);
    std::string question;
    while (question.size() < 150 * 1024) question += "Which [of these](files) should *go* first? ";
    const nlohmann::json asked = {
        {"question", question},
        {"header", "Order"},
        {"multiSelect", false},
        {"options", {{{"label", "Tests"}, {"description", "first"}}, {{"label", "Docs"}, {"description", "later"}}}}};
    const std::string body = nlohmann::json{{"session_id", "huge-1"},
                                            {"hook_event_name", "PreToolUse"},
                                            {"cwd", project.string()},
                                            {"tool_name", "AskUserQuestion"},
                                            {"tool_input", {{"questions", {asked}}}}}
                                 .dump();
    const auto sent = std::chrono::steady_clock::now();
    hooks.push_back(test::HookRun::start("PreToolUse", body, project));
    // The hook's input is larger than a pipe holds: asking whether it finished writes the rest.
    ASSERT_TRUE(test::waitUntil(
        [&] {
            hooks.back().finished();
            return applyReaches({"sticky=true", "→ expanded"});
        },
        10s));
    const auto shownAfter =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - sent);
    RecordProperty("cardShownMilliseconds", static_cast<int>(shownAfter.count()));
    QImage open;
    ASSERT_TRUE(test::waitUntil(
        [&] {
            const fs::path shot = test::screensFolder() / "agents-huge-question.png";
            open = gDisplay->screenshot(shot) ? QImage(QString::fromStdString(shot.string())) : QImage();
            return blackDepth(open) > 60;
        },
        5s));

    // The main thread answers: the hot key closes the island and opens it again on the question.
    std::size_t before = applies().size();
    gDisplay->run("xdotool", {"key", "shift+super+a"});
    ASSERT_TRUE(test::waitUntil([&] { return applyReaches({"→ compact (was expanded)"}, before); }, 5s));
    before = applies().size();
    gDisplay->run("xdotool", {"key", "shift+super+a"});
    ASSERT_TRUE(test::waitUntil([&] { return applyReaches({"sticky=true", "→ expanded (was compact)"}, before); }, 5s));

    const auto term = std::chrono::steady_clock::now();
    app->signal(SIGTERM);
    EXPECT_TRUE(test::waitUntil([&] { return app->finished(); }, 5s)) << "Corvane did not end on SIGTERM";
    RecordProperty(
        "sigtermMilliseconds",
        static_cast<int>(
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - term).count()));
    app.reset();
}

TEST_F(AgentsProgramTest, GitRunsOnlyAsItselfWithoutTheRepositorysMonitor) {
    const fs::path plain = repository("plain");
    const fs::path watched = repository("watched");
    const fs::path marker = home.root() / "marker";
    const fs::path monitor = home.root() / "monitor.sh";
    test::writeFile(monitor, "#!/bin/sh\necho ran > '" + marker.string() + "'\nexit 1\n");
    fs::permissions(monitor, fs::perms::owner_all);
    git(watched, {"config", "core.fsmonitor", monitor.string()});
    // Plain git does run the monitor, so its absence below means something.
    git(watched, {"status", "--porcelain=v2"});
    ASSERT_TRUE(fs::exists(marker));
    fs::remove(marker);

    const fs::path calls = home.root() / "execve.log";
    start({"/usr/bin/strace", "-f", "--seccomp-bpf", "-q", "-s", "4096", "-e", "trace=execve", "-o", calls.string()});
    // Under strace every process the program starts waits for the tracer: on a busy two-core machine
    // the island came up after more than the minute a quicker start is given.
    ASSERT_TRUE(test::waitUntil([&] { return started(); }, 120s));
    startSession("in-plain", plain);
    startSession("in-watched", watched);
    // Both folders are asked for their top folder (once each), and the second one's status follows.
    // The process of that status once asked; strace's lines start with the process id.
    std::string statusProcess;
    const auto watchedAsked = [&] {
        std::istringstream lines(test::readFile(calls));
        int topFolders = 0;
        for (std::string line; std::getline(lines, line);) {
            if (line.find("execve(\"/usr/bin/git\"") == std::string::npos) continue;
            if (line.find("\"rev-parse\"") != std::string::npos) ++topFolders;
            if (topFolders == 2 && line.find("\"status\"") != std::string::npos) {
                statusProcess = line.substr(0, line.find(' '));
                return true;
            }
        }
        return false;
    };
    ASSERT_TRUE(test::waitUntil(watchedAsked, 10s)) << test::readFile(calls);
    // git waits for a monitor it starts before it answers: once that status has ended, a monitor
    // wrongly started by it has written its mark.
    const auto statusEnded = [&] {
        std::istringstream lines(test::readFile(calls));
        for (std::string line; std::getline(lines, line);) {
            std::istringstream words(line);
            std::string process, marks, how;
            words >> process >> marks >> how;
            if (process == statusProcess && marks == "+++" && (how == "exited" || how == "killed")) return true;
        }
        return false;
    };
    ASSERT_TRUE(test::waitUntil(statusEnded, 10s)) << test::readFile(calls);
    EXPECT_FALSE(fs::exists(marker));

    // Every program Corvane started for git was /usr/bin/git with the monitor switched off, and git
    // itself started nothing from the repository's settings.
    std::istringstream lines(test::readFile(calls));
    int gitRuns = 0;
    for (std::string line; std::getline(lines, line);) {
        // A call that failed started nothing; one cut in two by another thread's line keeps its start.
        if (line.find("execve(\"") == std::string::npos || line.find(" = -1 ") != std::string::npos) continue;
        if (line.find(program.string()) != std::string::npos) continue;
        EXPECT_EQ(line.find(monitor.string()), std::string::npos) << line;
        if (line.find("git") == std::string::npos) continue;
        ++gitRuns;
        EXPECT_NE(line.find("execve(\"/usr/bin/git\", [\"/usr/bin/git\", \"-c\", \"core.fsmonitor=false\""),
                  std::string::npos)
            << line;
        EXPECT_EQ(line.find("safe.directory"), std::string::npos) << line;
    }
    EXPECT_GE(gitRuns, 4);
}

}  // namespace
}  // namespace corvane

namespace corvane {
namespace {

// Claude Code in its automatic mode asks in its own terminal and tells only through its
// notifications: the captured calls, through the real hook tool, open the island on a card that
// says to answer in the terminal; the session's next call lets the island go.
TEST_F(AgentsProgramTest, AnAutoModePermissionPromptOpensTheIslandOnTheAnswerInTheTerminalCard) {
    start();
    ASSERT_TRUE(test::waitUntil([&] { return started(); }, 5s));
    const fs::path project = home.root() / "project";
    fs::create_directories(project);
    const fs::path calls = fs::path(CORVANE_AGENTS_WIDGET_FIXTURES) / "claude-code" / "auto-mode-asks-in-terminal";
    const auto hook = [&](const std::string& file) {
        const std::string event = file.substr(4, file.size() - 4 - 5);
        auto run = test::HookRun::start(event, test::readFile(calls / file), project);
        EXPECT_EQ(run.finish(10s).exitStatus, 0) << file;
    };
    for (const char* file :
         {"001-SessionStart.json", "003-UserPromptSubmit.json", "004-PreToolUse.json", "005-Notification.json"})
        hook(file);
    // Working on its own, the session leaves the island at rest.
    const fs::path cache = home.root() / ".local/share/Corvane/sessions.json";
    ASSERT_TRUE(test::waitUntil(
        [&] { return test::readFile(cache).find("Auto mode can't check actions") != std::string::npos; }, 10s));
    EXPECT_FALSE(applyReaches({"sticky=true"}));

    std::size_t before = applies().size();
    hook("006-Notification.json");
    ASSERT_TRUE(test::waitUntil([&] { return applyReaches({"sticky=true", "→ expanded"}, before); }, 5s));
    QImage open;
    std::string text;
    test::waitUntil(
        [&] {
            const fs::path shot = test::screensFolder() / "agents-auto-mode-asks-in-terminal.png";
            open = gDisplay->screenshot(shot) ? QImage(QString::fromStdString(shot.string())) : QImage();
            if (open.isNull()) return false;
            text = test::readScreenText(open, QRect(640, 26, 640, 300), "agents-auto-mode-asks-in-terminal");
            return text.find("answer this one") != std::string::npos;
        },
        10s);
    EXPECT_NE(text.find("Claude Code is asking in"), std::string::npos) << text;
    EXPECT_NE(text.find("Claude needs your permission"), std::string::npos) << text;
    EXPECT_NE(text.find("Answer it in the terminal"), std::string::npos) << text;

    before = applies().size();
    hook("008-SessionEnd.json");
    ASSERT_TRUE(test::waitUntil([&] { return applyReaches({"sticky=false"}, before); }, 5s));
}

}  // namespace
}  // namespace corvane
