/*
 * Checks how an agent's terminal is brought forward or a new one opened, from pure text rules up
 * to runs with real processes. The first tests call functions that build scripts, check outside
 * input and choose command lines. The later ones drive TerminalJumpService with a FakeWindowSystem
 * whose window list the test fills in and whose activated list it reads back. Programs are
 * replaced by small shell scripts on PATH that leave a file behind, so a test sees what ran, or
 * that nothing did. PATH therefore has to be set before the call under test.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>
#include <system_error>

#include "CorvaneApp/TerminalJump/TerminalJumpRules/TerminalScripts.hpp"
#include "CorvaneApp/TerminalJump/TerminalLauncher.hpp"
#include "Foundation/ChildProcess.hpp"
#include "Support/ChildProcess.hpp"
#include "Support/Fakes/FakeScriptEngine.hpp"
#include "Support/Fakes/FakeWindowSystem.hpp"
#include "Support/Wait.hpp"
#include "TerminalJumpTestSupport.hpp"

using namespace corvane;
using namespace corvane::test;

TEST(TerminalScripts, SanitizeRemovesTheSevenCharacters) {
    // An ordinary device path holds none of the removed characters and has to come through
    // unchanged.
    EXPECT_EQ(TerminalScripts::sanitize("/dev/ttys003"), "/dev/ttys003");
    // The letters a to h are separated by single quote, double quote, newline, carriage return,
    // backslash, backtick and dollar. Getting exactly abcdefgh back shows that each is dropped and
    // that nothing is put in its place.
    EXPECT_EQ(TerminalScripts::sanitize("a'b\"c\nd\re\\f`g$h"), "abcdefgh");
    // Input made only of removed characters becomes empty, which the script builders then treat
    // like a missing tty.
    EXPECT_EQ(TerminalScripts::sanitize("\"$`"), "");
}

TEST(TerminalScripts, ItermScriptCarriesTheSanitizedTty) {
    // The tty holds a double quote and a dollar: /dev/tty"s0$03 loses both and appears in the
    // script as /dev/ttys003. A quote left in would end the AppleScript string early and turn the
    // rest into script code.
    auto script = TerminalScripts::itermScript(std::string("/dev/tty\"s0$03"));
    EXPECT_EQ(script,
              "tell application \"iTerm2\"\n"
              "  activate\n"
              "  repeat with w in windows\n"
              "    repeat with t in tabs of w\n"
              "      repeat with s in sessions of t\n"
              "        try\n"
              "          if (tty of s) is \"/dev/ttys003\" then\n"
              "            select w\n"
              "            tell t to select\n"
              "            tell s to select\n"
              "          end if\n"
              "        end try\n"
              "      end repeat\n"
              "    end repeat\n"
              "  end repeat\n"
              "end tell");
    // There are three ways to have no usable tty: absent, empty, and empty only after cleaning.
    // The third shows that emptiness is judged on the cleaned text; otherwise the script would
    // search for a session whose tty is "".
    for (const auto& tty : std::vector<std::optional<std::string>>{std::nullopt, "", "\"$`"})
        EXPECT_EQ(TerminalScripts::itermScript(tty), "tell application \"iTerm2\" to activate");
}

TEST(TerminalScripts, TerminalScriptCarriesTheSanitizedTty) {
    // The whole text is compared, so a change in indentation or line breaks fails too. Terminal
    // has the tty on the tab itself, so this script needs one loop less than the iTerm2 one.
    EXPECT_EQ(TerminalScripts::terminalScript(std::string("/dev/ttys004")),
              "tell application \"Terminal\"\n"
              "  activate\n"
              "  repeat with w in windows\n"
              "    repeat with t in tabs of w\n"
              "      try\n"
              "        if (tty of t) is \"/dev/ttys004\" then\n"
              "          set selected tab of w to t\n"
              "          set frontmost of w to true\n"
              "        end if\n"
              "      end try\n"
              "    end repeat\n"
              "  end repeat\n"
              "end tell");
    // Without a tty the search loop is left out and the application is only activated.
    EXPECT_EQ(TerminalScripts::terminalScript(std::nullopt), "tell application \"Terminal\" to activate");
}

TEST(TerminalScripts, OutsideInputIsChecked) {
    // A pane id is a percent sign followed by digits and nothing else, so a trailing space, quotes
    // or a semicolon refuse it. Length is limited as well: two digits pass and eleven do not.
    struct Pane {
        const char* text;
        bool valid;
    } panes[] = {{"%0", true},     {"%12", true},  {"%", false},    {"12", false},
                 {"%1;ls", false}, {"%1 ", false}, {"'%1'", false}, {"%12345678901", false}};
    for (const auto& p : panes) {
        // The loop runs one expectation for many rows, so the trace adds the row's text to a
        // failure message.
        SCOPED_TRACE(p.text);
        EXPECT_EQ(TerminalScripts::isValidTmuxPane(p.text), p.valid);
    }
    // Letters, dots, underscores and hyphens pass in a program name. Empty text, spaces, slashes,
    // semicolons and $( ) are refused as a whole rather than cleaned, unlike a tty.
    struct Program {
        const char* text;
        bool valid;
    } programs[] = {{"vscode", true},      {"iTerm.app", true},      {"Apple_Terminal", true},
                    {"WezTerm", true},     {"gnome-terminal", true}, {"", false},
                    {"x;rm -rf /", false}, {"$(reboot)", false},     {"a/b", false}};
    for (const auto& p : programs) {
        SCOPED_TRACE(p.text);
        EXPECT_EQ(TerminalScripts::isValidTerminalProgram(p.text), p.valid);
    }
    // The value has three fields separated by commas and only the first, the socket path, is kept.
    // It must be an absolute path: relative,1,0 gives nothing, and so does empty text.
    EXPECT_EQ(TerminalScripts::tmuxSocket("/tmp/tmux-1000/default,1234,0"), "/tmp/tmux-1000/default");
    EXPECT_EQ(TerminalScripts::tmuxSocket("relative,1,0"), std::nullopt);
    EXPECT_EQ(TerminalScripts::tmuxSocket(""), std::nullopt);
}

TEST(TerminalScripts, ApplicationNames) {
    // Some names are translated (vscode becomes Code, ghostty becomes Ghostty) and names without a
    // rule pass through, as xterm does. The .app ending is removed repeatedly, so Foo.app.app ends
    // as Foo and not Foo.app.
    struct Case {
        const char* program;
        const char* app;
    } cases[] = {{"vscode", "Code"},     {"ghostty", "Ghostty"}, {"WezTerm", "WezTerm"}, {"Hyper", "Hyper"},
                 {"iTerm.app", "iTerm"}, {"Foo.app.app", "Foo"}, {"xterm", "xterm"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.program);
        EXPECT_EQ(TerminalScripts::applicationName(c.program), c.app);
    }
    // The test searches for one entry instead of comparing the list, so further classes may be
    // added and their order is free.
    auto code = TerminalScripts::windowClasses("Code");
    EXPECT_NE(std::find(code.begin(), code.end(), "code"), code.end());
    auto wez = TerminalScripts::windowClasses("WezTerm");
    EXPECT_NE(std::find(wez.begin(), wez.end(), "org.wezfurlong.wezterm"), wez.end());
}

TEST(TerminalLauncherRules, HowEachTerminalTakesTheCommand) {
    using S = TerminalLauncher::Style;
    // The style decides how the words of a command reach the terminal. With executeFlag they
    // follow -e as separate arguments, with direct they follow the program at once, and with
    // launcher -e gets one path to a script. A name that is not known, such as something-new,
    // falls to launcher, which works even if the terminal hands the text to a shell.
    struct Case {
        const char* terminal;
        S style;
    } cases[] = {{"xterm", S::executeFlag},
                 {"uxterm", S::executeFlag},
                 {"urxvt", S::executeFlag},
                 {"konsole", S::executeFlag},
                 {"alacritty", S::executeFlag},
                 {"kitty", S::direct},
                 {"gnome-terminal.wrapper", S::launcher},
                 {"xfce4-terminal.wrapper", S::launcher},
                 {"lxterminal", S::launcher},
                 {"terminator", S::launcher},
                 {"something-new", S::launcher}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.terminal);
        EXPECT_EQ(TerminalLauncher::style(c.terminal), c.style);
    }
    // Both the folder and the .wrapper ending are dropped for display.
    EXPECT_EQ(TerminalLauncher::displayName("/usr/bin/gnome-terminal.wrapper"), "gnome-terminal");

    // The second word contains a space, so joining the words and splitting them again would give
    // three words and fail the comparisons below.
    TerminalCommand command{"/w", {"claude", "a b"}};
    EXPECT_EQ(TerminalLauncher::arguments("/usr/bin/xterm", S::executeFlag, command, std::nullopt),
              (std::vector<std::string>{"/usr/bin/xterm", "-e", "claude", "a b"}));
    EXPECT_EQ(TerminalLauncher::arguments("/usr/bin/kitty", S::direct, command, std::nullopt),
              (std::vector<std::string>{"/usr/bin/kitty", "claude", "a b"}));
    // In launcher style none of the command's own words appear among the arguments; they travel by
    // way of the script at the given path.
    EXPECT_EQ(TerminalLauncher::arguments("/usr/bin/lxterminal", S::launcher, command,
                                          std::filesystem::path("/tmp/corvane-terminal-x/launch")),
              (std::vector<std::string>{"/usr/bin/lxterminal", "-e", "/tmp/corvane-terminal-x/launch"}));
}

TEST(TerminalLauncherRules, ClaudeCommandTakesANonBlankPromptAsOneArgument) {
    // Without a prompt the command is the bare program, run in the workspace folder below the
    // given root.
    EXPECT_EQ(TerminalJumpService::claudeCommand(std::nullopt, "/ws"), (TerminalCommand{"/ws/workspace", {"claude"}}));
    // A prompt of spaces and tabs counts as blank and is left out, so no empty-looking argument is
    // passed.
    EXPECT_EQ(TerminalJumpService::claudeCommand(std::string(" \t "), "/ws"),
              (TerminalCommand{"/ws/workspace", {"claude"}}));
    // The blank test does not trim: the spaces around "fix it" stay in the argument.
    EXPECT_EQ(TerminalJumpService::claudeCommand(std::string("  fix it "), "/ws").arguments,
              (std::vector<std::string>{"claude", "  fix it "}));
    // A newline alone is not blank by this rule and is passed on, so the rule covers spaces and
    // tabs but not line breaks.
    EXPECT_EQ(TerminalJumpService::claudeCommand(std::string("\n"), "/ws").arguments,
              (std::vector<std::string>{"claude", "\n"}));
}

class TerminalLauncherTest : public IsolatedTest {};

TEST_F(TerminalLauncherTest, LauncherScriptHandsEveryWordOverUnchanged) {
    TemporaryFolder work;
    auto bin = work.path() / "bin";
    auto record = work.path() / "record";
    // The recorder takes the place of claude and notes the folder it runs in and the arguments it
    // gets.
    writeRecorder(bin, record);
    // The test's folder comes first so that its claude is found before an installed one; the
    // system folders stay for the shell tools the scripts use.
    home.setEnv("PATH", bin.string() + ":/usr/bin:/bin");
    // Spaces and both kinds of quotes in the folder name expose a quoting slip in the step that
    // changes to it.
    auto folder = work.path() / "it's a \"folder\"";
    std::filesystem::create_directories(folder);

    // The words include an empty one and one that looks like an option, both easily lost or
    // misread when a shell script passes arguments along.
    auto launcher = TerminalLauncher::writeLauncher({folder, {"claude", kTrickyPrompt, "", "--flag"}});
    ASSERT_TRUE(launcher.has_value());
    auto privateFolder = launcher->parent_path();
    // The folder and the script are open to the owner alone, and the stored word has no execute
    // bit. The words may hold a private prompt, so wider modes would show it to other users.
    EXPECT_EQ(modeOf(privateFolder), 0700u);
    EXPECT_EQ(modeOf(*launcher), 0700u);
    EXPECT_EQ(modeOf(privateFolder / "arg1"), 0600u);
    auto script = readWholeFile(*launcher);
    ASSERT_TRUE(script);
    // The script equals a fixed text whatever the command is. The words lie in files beside it,
    // such as arg1, and so are never parsed as shell code.
    EXPECT_EQ(*script, TerminalLauncher::launcherScript());  // nothing of the command is in the script

    auto shell = ChildProcess::start(*launcher, {}, {.output = ChildOutput::discard, .errors = ChildOutput::discard});
    // The script runs in a process of its own, so the record appears some time after the start.
    ASSERT_TRUE(waitUntil([&] { return std::filesystem::exists(record); }));
    auto recorded = readRecord(record);
    ASSERT_TRUE(recorded);
    EXPECT_EQ(recorded->folder, folder.string());
    // Three arguments remain after the program name, and the empty one is still an argument of its
    // own.
    EXPECT_EQ(recorded->arguments, (std::vector<std::string>{kTrickyPrompt, "", "--flag"}));
    EXPECT_FALSE(std::filesystem::exists(privateFolder));  // removed before the program started
}

TEST_F(TerminalLauncherTest, ATerminalThatGivesItsCommandToAShellStillGetsTheWordsUnchanged) {
    TemporaryFolder work;
    auto bin = work.path() / "bin";
    auto record = work.path() / "record";
    writeRecorder(bin, record);
    // A terminal of the "-e <command line>" kind.
    writeScript(bin / "lxterminal", "#!/bin/sh\n[ \"$1\" = \"-e\" ] || exit 2\nexec /bin/sh -c \"$2\"\n");
    std::filesystem::create_symlink(bin / "lxterminal", bin / "x-terminal-emulator");
    home.setEnv("PATH", bin.string() + ":/usr/bin:/bin");
    home.setEnv("CORVANE_WORKSPACE", (work.path() / "space").string());

    auto service = TerminalJumpService(with(std::make_shared<FakeWindowSystem>()));
    // An empty result means that there was no trouble; a failure would give a TerminalTrouble.
    EXPECT_EQ(service.openTerminalRunningClaudeNow(kTrickyPrompt), std::nullopt);
    ASSERT_TRUE(waitUntil([&] { return std::filesystem::exists(record); }));
    auto recorded = readRecord(record);
    ASSERT_TRUE(recorded);
    EXPECT_EQ(recorded->folder, (work.path() / "space" / "workspace").string());
    EXPECT_EQ(recorded->arguments, std::vector<std::string>{kTrickyPrompt});
    // The call also sees to a tray folder beside the workspace folder, although only the latter is
    // used as the working folder.
    EXPECT_TRUE(std::filesystem::is_directory(work.path() / "space" / "tray"));
}

TEST_F(TerminalLauncherTest, NoDesktopTerminalDidNotOpen) {
    TemporaryFolder work;
    // This folder is never created, so no terminal can be found on PATH.
    home.setEnv("PATH", (work.path() / "empty").string());
    home.setEnv("CORVANE_WORKSPACE", (work.path() / "space").string());
    auto service = TerminalJumpService(with(std::make_shared<FakeWindowSystem>()));
    // With no terminal found there is no program to name, so the trouble carries the general name
    // Terminal.
    EXPECT_EQ(service.openTerminalRunningClaudeNow(std::nullopt), TerminalTrouble::didNotOpen("Terminal"));
}

// Whether every process this test program started has ended and been reaped. The service starts
// programs only as children of its own (detached or not), so once none is left, whatever one of
// them would have written is on disk.
static bool noChildLeft() {
    // An ended child keeps its /proc entry and its parent until it is reaped, so it still counts
    // as left.
    const pid_t self = ::getpid();
    std::error_code error;
    // The error_code forms do not throw. A failed step ends the loop, and the result is then
    // false, so a scan that was cut short is never taken as proof that no child remains.
    for (std::filesystem::directory_iterator it("/proc", error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        // Only names made of digits are processes. The check also guards the std::stol below,
        // which throws on text that is not a number.
        if (name.empty() || !std::all_of(name.begin(), name.end(), [](unsigned char c) { return std::isdigit(c); }))
            continue;
        if (process::parentOf(static_cast<pid_t>(std::stol(name))) == self) return false;
    }
    return !error;
}

// The test and the service share one fake, so windows filled in after the service was built are
// seen by it. The fake has to be declared first: members are initialised in the order of
// declaration, and the service is built from it.
class TerminalJumpTest : public IsolatedTest {
protected:
    std::shared_ptr<FakeWindowSystem> windows = std::make_shared<FakeWindowSystem>();
    TerminalJumpService service{with(windows)};
};

TEST_F(TerminalJumpTest, ScriptedTerminalsDidNotOpenWithoutAnEngine) {
    // These two terminals are reached by script, and this service has no script engine. The
    // trouble names the application, not the program value: iTerm for iTerm.app, Terminal for
    // Apple_Terminal.
    EXPECT_EQ(service.jumpNow(sessionWith(TerminalInfo{"iTerm.app", "/dev/ttys001", "w0t0p0", std::nullopt}, {})),
              TerminalTrouble::didNotOpen("iTerm"));
    EXPECT_EQ(
        service.jumpNow(sessionWith(TerminalInfo{"Apple_Terminal", std::nullopt, std::nullopt, std::nullopt}, {})),
        TerminalTrouble::didNotOpen("Terminal"));

    // This engine answers each script with error -1743, which has to be reported as notAllowed and
    // not as didNotOpen.
    auto refusing = std::make_shared<ScriptRunner>(
        std::make_shared<FakeScriptEngine>([](const std::string&) { return FakeScriptEngine::error(-1743); }));
    TerminalJumpService scripted(with(windows, refusing));
    LogCapture log;
    EXPECT_EQ(scripted.jumpNow(sessionWith(TerminalInfo{"iTerm.app", "/dev/ttys001", std::nullopt, std::nullopt}, {})),
              TerminalTrouble::notAllowed("iTerm"));
    // The log line says that a code exists but hides its value behind <private>.
    EXPECT_TRUE(log.contains("app", "terminal script failed — code <private>"));
}

TEST_F(TerminalJumpTest, AgentProcessLeadsToItsTerminalWindow) {
    // A terminal-like parent with the agent as its child.
    auto terminal = ChildProcess::start("/bin/sh", {"-c", "sleep 30 & wait"},
                                        {.output = ChildOutput::discard, .errors = ChildOutput::discard});
    // The shell starts sleep in the background and stays alive in wait, so it remains the parent.
    // Sleep's pid is not known to the test and has to be read from /proc.
    pid_t agent = 0;
    ASSERT_TRUE(waitUntil([&] {
        // The file lists the children's pids separated by spaces and is empty until the shell has
        // forked, hence the polling. std::stol stops at the first space and so takes the first
        // child.
        auto children = readWholeFile("/proc/" + std::to_string(terminal.pid()) + "/task/" +
                                      std::to_string(terminal.pid()) + "/children");
        if (!children || children->empty()) return false;
        agent = static_cast<pid_t>(std::stol(*children));
        return true;
    }));
    windows->windows = {{0x10, terminal.pid(), "xterm", "XTerm", "one", ""},
                        {0x20, 99999999, "xterm", "XTerm", "other", ""},
                        {0x30, ::getpid(), "corvane", "Corvane", "ours", ""}};
    EXPECT_EQ(service.jumpNow(sessionWith(TerminalInfo{"xterm", std::nullopt, std::nullopt, std::nullopt},
                                          JumpTarget{std::nullopt, std::nullopt, std::nullopt, std::nullopt, agent})),
              std::nullopt);
    // The way up from the agent is sleep, then the shell, then this test program. Window 0x10
    // belongs to the shell and is the match; 0x30 belongs to the test program itself and must not
    // come forward, though it is an ancestor too.
    EXPECT_EQ(windows->activated, std::vector<WindowSystem::WindowId>{0x10});

    // No terminal known: the process still leads to its window.
    windows->activated.clear();
    EXPECT_EQ(service.jumpNow(sessionWith(std::nullopt, JumpTarget{{}, {}, {}, {}, agent})), std::nullopt);
    EXPECT_EQ(windows->activated, std::vector<WindowSystem::WindowId>{0x10});

    // One process serving several windows: the one titled as the agent's terminal wins.
    windows->windows = {{0x40, terminal.pid(), "gnome-terminal-server", "Gnome-terminal", "agent here", ""},
                        {0x50, terminal.pid(), "gnome-terminal-server", "Gnome-terminal", "elsewhere", ""}};
    windows->activated.clear();
    service.jumpNow(sessionWith(TerminalInfo{"gnome-terminal", std::nullopt, std::nullopt, "agent here"},
                                JumpTarget{{}, {}, {}, {}, agent}));
    // Both windows carry the same pid, so only the title agent here, the last field of the
    // terminal information, separates 0x40 from 0x50.
    EXPECT_EQ(windows->activated, std::vector<WindowSystem::WindowId>{0x40});
}

TEST_F(TerminalJumpTest, ProgramNameFindsARunningTerminalAndNeverStartsOne) {
    TemporaryFolder work;
    auto bin = work.path() / "bin";
    auto started = work.path() / "started";
    // Were anything started by name, this would record it.
    writeScript(bin / "Code", "#!/bin/sh\ntouch '" + started.string() + "'\n");
    writeScript(bin / "open", "#!/bin/sh\ntouch '" + started.string() + "'\n");
    home.setEnv("PATH", bin.string() + ":/usr/bin:/bin");

    // The program vscode leads to the application Code and from there to the class code. Both
    // windows have that class, but 0x61 belongs to this process and is passed over.
    windows->windows = {{0x60, 4242, "code", "Code", "project", ""}, {0x61, ::getpid(), "code", "Code", "ours", ""}};
    EXPECT_EQ(service.jumpNow(sessionWith(TerminalInfo{"vscode", std::nullopt, std::nullopt, std::nullopt}, {})),
              std::nullopt);
    EXPECT_EQ(windows->activated, std::vector<WindowSystem::WindowId>{0x60});

    // With no window left the service must report the trouble instead of starting the program.
    windows->windows.clear();
    windows->activated.clear();
    EXPECT_EQ(service.jumpNow(sessionWith(TerminalInfo{"vscode", std::nullopt, std::nullopt, std::nullopt}, {})),
              TerminalTrouble::didNotOpen("Code"));
    LogCapture log;
    // A name that fails the check is not repeated in the trouble, which falls back to Terminal.
    EXPECT_EQ(
        service.jumpNow(sessionWith(TerminalInfo{"x;touch /tmp/x", std::nullopt, std::nullopt, std::nullopt}, {})),
        TerminalTrouble::didNotOpen("Terminal"));
    EXPECT_TRUE(log.contains("app", "terminal program not usable"));
    EXPECT_TRUE(windows->activated.empty());
    // A missing file proves something only once no child can still write it, so the test first
    // waits for all children to end.
    ASSERT_TRUE(waitUntil(noChildLeft));
    EXPECT_FALSE(std::filesystem::exists(started));
}

TEST_F(TerminalJumpTest, NothingKnownDoesNothing) {
    // Having nothing to go by is not a failure: the result is empty and no window is touched.
    EXPECT_EQ(service.jumpNow(sessionWith(std::nullopt, std::nullopt)), std::nullopt);
    EXPECT_TRUE(windows->activated.empty());
}

TEST_F(TerminalJumpTest, APaneThatIsNotAPaneIdNeverReachesTmux) {
    TemporaryFolder work;
    auto bin = work.path() / "bin";
    auto ran = work.path() / "ran";
    writeScript(bin / "tmux", "#!/bin/sh\ntouch '" + ran.string() + "'\n");
    // The fixture built the service before this line, so PATH has to be read when the program is
    // looked up, not when the service is made.
    home.setEnv("PATH", bin.string() + ":/usr/bin:/bin");
    LogCapture log;
    EXPECT_EQ(service.jumpNow(sessionWith(std::nullopt, JumpTarget{{}, {}, std::string("%1; reboot"), {}, {}})),
              std::nullopt);
    EXPECT_TRUE(log.contains("app", "tmux pane not usable"));
    EXPECT_FALSE(std::filesystem::exists(ran));
    // A real pane id does reach it.
    service.jumpNow(sessionWith(std::nullopt, JumpTarget{{}, {}, std::string("%3"), {}, {}}));
    EXPECT_TRUE(std::filesystem::exists(ran));
}

namespace {

// Runs a tmux server of the test's own on a separate socket and ends it in the destructor, so a
// tmux session of the person running the tests is not involved.
class TmuxServer {
public:
    explicit TmuxServer(std::filesystem::path socket) : socket_(std::move(socket)) {}
    ~TmuxServer() { tmux({"kill-server"}); }
    std::optional<process::RunResult> tmux(std::vector<std::string> arguments) {
        // Each call names the socket, or tmux would talk to the default server. Reading /dev/null
        // as configuration keeps the defaults, among them that windows and panes are numbered from
        // 0, which the targets in the test rely on.
        std::vector<std::string> all{"tmux", "-S", socket_.string(), "-f", "/dev/null"};
        all.insert(all.end(), arguments.begin(), arguments.end());
        return process::run(all, std::chrono::seconds(5));
    }
    // Gives an empty string on failure, which callers cannot tell from empty output. Newlines at
    // the end are removed so that a single answer can be compared directly; those between lines
    // stay.
    std::string output(std::vector<std::string> arguments) {
        auto result = tmux(std::move(arguments));
        if (!result || result->exitStatus != 0) return {};
        auto text = result->output;
        while (!text.empty() && text.back() == '\n') text.pop_back();
        return text;
    }

private:
    std::filesystem::path socket_;
};

}  // namespace

TEST_F(TerminalJumpTest, TmuxPaneOfTheAgentBecomesTheActivePane) {
    if (!haveProgram("tmux")) FAIL() << "tmux is not installed (scripts/bootstrap installs it)";
    TemporaryFolder work;
    // Declared after the folder, so it is destroyed first and the server is stopped while its
    // socket still exists.
    TmuxServer server(work.path() / "tmux.sock");
    // No client is attached, so the size is given here. The sleep keeps the pane open, as tmux
    // closes a pane when its command ends.
    auto started = server.tmux({"new-session", "-d", "-s", "agents", "-x", "80", "-y", "24", "sleep 60"});
    if (!started || started->exitStatus != 0) FAIL() << "tmux could not start a server";
    // A second window with two panes; the agent runs in the second pane of the first window.
    ASSERT_EQ(server.tmux({"split-window", "-t", "agents:0", "sleep 60"})->exitStatus, 0);
    ASSERT_EQ(server.tmux({"new-window", "-t", "agents", "sleep 60"})->exitStatus, 0);
    auto panes = server.output({"list-panes", "-t", "agents:0", "-F", "#{pane_id} #{pane_pid}"});
    // Each line is a pane id, a space and a pid. From "%0 100" and "%1 101" the text after the
    // first newline is "%1 101", which gives pane %1 and agent 101.
    auto second = panes.substr(panes.find('\n') + 1);
    std::string paneID = second.substr(0, second.find(' '));
    pid_t agent = static_cast<pid_t>(std::stol(second.substr(second.find(' ') + 1)));
    ASSERT_TRUE(TerminalScripts::isValidTmuxPane(paneID)) << paneID;
    // Another window is made current and the other pane active in window 0, so the jump has to
    // change both.
    server.tmux({"select-window", "-t", "agents:1"});
    server.tmux({"select-pane", "-t", "agents:0.0"});
    // Were the agent's pane active already, the checks below would pass without the jump doing
    // anything.
    ASSERT_NE(server.output({"display-message", "-p", "-t", "agents", "#{pane_id}"}), paneID);

    // The hook tool records the pane in the jump target; the agent's environment names the server.
    EXPECT_EQ(service.jumpNow(sessionWith(TerminalInfo{"tmux", std::nullopt, paneID, std::nullopt},
                                          JumpTarget{{}, {}, paneID, {}, agent})),
              std::nullopt);
    EXPECT_EQ(server.output({"display-message", "-p", "-t", "agents", "#{pane_id}"}), paneID);
    // The window index shows that the session moved from window 1 back to window 0.
    EXPECT_EQ(server.output({"display-message", "-p", "-t", "agents", "#{window_index}"}), "0");

    // The same through the terminal's session id alone.
    server.tmux({"select-window", "-t", "agents:1"});
    // The jump target has no pane this time, so it comes from the terminal information. Pane
    // selection in window 0 is still as the first jump left it; what has to change back is the
    // window.
    EXPECT_EQ(service.jumpNow(sessionWith(TerminalInfo{"tmux", std::nullopt, paneID, std::nullopt},
                                          JumpTarget{{}, {}, {}, {}, agent})),
              std::nullopt);
    EXPECT_EQ(server.output({"display-message", "-p", "-t", "agents", "#{pane_id}"}), paneID);
}
