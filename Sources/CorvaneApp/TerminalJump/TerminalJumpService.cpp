/*
 * Brings the terminal of an agent's session to the front, or opens a new one. The public calls
 * copy the service and their arguments into a pool task, run the matching ...Now method there, and
 * post the answer back to the application's thread. jumpNow() follows the planner's strategy: a
 * script for iTerm2 and Terminal, tmux commands for a pane, or a search through the open windows,
 * by owning process first and by name second. An empty Trouble means there is nothing to tell the
 * person, not that a window was raised.
 */
#include "CorvaneApp/TerminalJump/TerminalJumpService.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QMetaObject>
#include <QThreadPool>
#include <algorithm>

#include "CorvaneApp/Services/ScriptRunner.hpp"
#include "CorvaneApp/TerminalJump/TerminalJumpRules/TerminalScripts.hpp"
#include "Foundation/AtomicFile.hpp"
#include "Foundation/ChildProcess.hpp"
#include "Foundation/Locations.hpp"
#include "Foundation/Log.hpp"
#include "SessionTexts/TerminalJumpPlanner.hpp"

namespace corvane {

namespace {

// Runs `work` off the main thread and hands its answer back on the main thread.
void offMainThread(std::function<TerminalJumpService::Trouble()> work, TerminalJumpService::Done done) {
    // Without `done` the work still runs and its answer is dropped. Without an application object
    // there is no thread to post to, so `done` then runs on the pool thread.
    QThreadPool::globalInstance()->start([work = std::move(work), done = std::move(done)] {
        auto trouble = work();
        auto* app = QCoreApplication::instance();
        if (!done) return;
        if (!app) {
            done(trouble);
            return;
        }
        QMetaObject::invokeMethod(
            app, [done, trouble] { done(trouble); }, Qt::QueuedConnection);
    });
}

std::string lowercased(std::string text) {
    // Changes ASCII letters alone, whatever the locale: 'A' is 65 and 'a' is 97, hence 32.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); });
    return text;
}

// The tmux server of the agent: the socket its environment names, when that is a socket of this
// user; otherwise tmux's default server.
std::vector<std::string> tmuxBase(std::optional<int32_t> agentPID) {
    // Each doubt below returns this plain command, so the caller always gets something it can run.
    std::vector<std::string> base{"tmux"};
    if (!agentPID) return base;
    auto variable = process::environmentOf(*agentPID, "TMUX");
    if (!variable) return base;
    auto socket = TerminalScripts::tmuxSocket(*variable);
    if (!socket) return base;
    struct stat info {};
    // lstat() does not follow links, so a symbolic link to a socket is turned down as well.
    if (::lstat(socket->c_str(), &info) != 0 || !S_ISSOCK(info.st_mode) || info.st_uid != ::getuid()) return base;
    base.insert(base.end(), {"-S", *socket});
    return base;
}

// Takes the base by value, so that selectTmuxPane() can extend the same one for each of its
// commands.
std::vector<std::string> with(std::vector<std::string> base, std::initializer_list<std::string> more) {
    base.insert(base.end(), more);
    return base;
}

}  // namespace

TerminalJumpService::TerminalJumpService() : TerminalJumpService(Dependencies{}) {}

// Fills in whatever the caller left unset. The result is const and shared, so copies of the
// service in pool tasks use the same objects.
TerminalJumpService::TerminalJumpService(Dependencies dependencies) {
    if (!dependencies.windows) dependencies.windows = std::shared_ptr<WindowSystem>(WindowSystem::makeDefault());
    if (!dependencies.openTerminal) dependencies.openTerminal = TerminalLauncher::open;
    if (!dependencies.scripts) dependencies.scripts = std::make_shared<ScriptRunner>(ScriptEngine::makeDefault());
    dependencies_ = std::make_shared<const Dependencies>(std::move(dependencies));
}

void TerminalJumpService::jump(const AgentSession& session, Done done) const {
    // The task works on a copy, so the service may be gone before the task runs.
    auto self = *this;
    offMainThread([self, session] { return self.jumpNow(session); }, std::move(done));
}

void TerminalJumpService::openTerminal(const TerminalCommand& command, Done done) const {
    auto self = *this;
    offMainThread([self, command] { return self.openTerminalNow(command); }, std::move(done));
}

void TerminalJumpService::openTerminalRunningClaude(const std::optional<std::string>& prompt, Done done) const {
    auto self = *this;
    offMainThread([self, prompt] { return self.openTerminalRunningClaudeNow(prompt); }, std::move(done));
}

TerminalJumpService::Trouble TerminalJumpService::runScript(const std::string& script, const std::string& app) const {
    // Waits for the script to end, which is why this belongs on a pool thread.
    auto outcome = dependencies_->scripts->perform(script).get();
    if (outcome.isOk()) return std::nullopt;
    auto code = std::get<ScriptRunner::Outcome::Failed>(outcome.value).code;
    Log::app().error("terminal script failed — code " + std::string(kPrivate));
    return TerminalTrouble::from(static_cast<int>(code), app);
}

// Looks for a window among the process and its ancestors, since a shell or agent has none of its
// own and its terminal is further up. The first ancestor with a window decides: the answer is
// whether that one could be activated, and the search does not go on.
bool TerminalJumpService::raiseWindowOwning(pid_t pid, const std::optional<std::string>& windowTitle) const {
    auto& windows = *dependencies_->windows;
    auto listed = windows.clientWindows();
    if (listed.empty()) return false;
    pid_t self = ::getpid();
    for (pid_t ancestor : process::lineage(pid)) {
        if (ancestor == self) break;  // our own windows never stand in for the agent's terminal
        std::vector<const WindowSystem::Window*> owned;
        // The pointers refer into `listed`, which must stay unchanged until the window is
        // activated. Windows that report no process are skipped.
        for (const auto& window : listed)
            if (window.pid && *window.pid == ancestor) owned.push_back(&window);
        if (owned.empty()) continue;
        // Terminals that serve every window from one process (gnome-terminal) cannot tell which
        // window holds the agent: prefer the one titled as the agent's terminal was, else the newest.
        const WindowSystem::Window* chosen = owned.back();
        if (windowTitle && !windowTitle->empty())
            for (const auto* window : owned)
                if (window->title == *windowTitle) chosen = window;
        return windows.activate(chosen->id);
    }
    return false;
}

// Compares instance and class name in lower case on both sides. When several windows match, the
// last one listed is taken.
bool TerminalJumpService::raiseByName(const std::string& applicationName) const {
    auto& windows = *dependencies_->windows;
    std::vector<std::string> classes;
    for (const auto& name : TerminalScripts::windowClasses(applicationName)) classes.push_back(lowercased(name));
    pid_t self = ::getpid();
    const WindowSystem::Window* chosen = nullptr;
    auto listed = windows.clientWindows();
    for (const auto& window : listed) {
        if (window.pid && *window.pid == self) continue;
        bool matches = std::find(classes.begin(), classes.end(), lowercased(window.instanceName)) != classes.end() ||
                       std::find(classes.begin(), classes.end(), lowercased(window.className)) != classes.end();
        if (matches) chosen = &window;
    }
    return chosen && windows.activate(chosen->id);
}

// The answer tells whether tmux selected the pane. Raising the terminal window afterwards is an
// extra, and its failure does not change the answer.
bool TerminalJumpService::selectTmuxPane(const std::string& pane, std::optional<int32_t> agentPID,
                                         const std::optional<std::string>& windowTitle) const {
    auto base = tmuxBase(agentPID);
    auto timeout = dependencies_->commandTimeout;
    // Both are needed: select-pane makes the pane active within its window, and select-window
    // makes that window the current one of its session.
    auto selectedWindow = process::run(with(base, {"select-window", "-t", pane}), timeout);
    auto selectedPane = process::run(with(base, {"select-pane", "-t", pane}), timeout);
    if (!selectedWindow || !selectedPane) {
        Log::app().error("jump helper failed to launch — " + std::string(kPrivate));
        return false;
    }
    bool selected = selectedPane->exitStatus == 0;

    // Bring forward the terminal that shows this pane's session: a client attached to it.
    auto session = process::run(with(base, {"display-message", "-p", "-t", pane, "#{session_id}"}), timeout);
    if (!session || session->exitStatus != 0) return selected;
    // Cuts the line feed that tmux prints, so "$3" can be compared with the client lines.
    std::string sessionID = session->output.substr(0, session->output.find('\n'));
    auto clients = process::run(with(base, {"list-clients", "-F", "#{client_pid} #{session_id}"}), timeout);
    if (!clients || clients->exitStatus != 0) return selected;
    size_t start = 0;
    while (start < clients->output.size()) {
        size_t end = clients->output.find('\n', start);
        if (end == std::string::npos) end = clients->output.size();
        std::string line = clients->output.substr(start, end - start);
        start = end + 1;
        // A line such as "4242 $3" splits into process 4242 and session "$3"; clients of other
        // sessions are passed over.
        auto space = line.find(' ');
        if (space == std::string::npos || line.substr(space + 1) != sessionID) continue;
        try {
            // stol() throws on text that is no number or is too large. The catch then skips this
            // client and tries the next.
            pid_t client = static_cast<pid_t>(std::stol(line.substr(0, space)));
            if (raiseWindowOwning(client, windowTitle)) break;
        } catch (const std::exception&) {
        }
    }
    return selected;
}

// Blocks on scripts and child processes, so it runs through offMainThread().
TerminalJumpService::Trouble TerminalJumpService::jumpNow(const AgentSession& session) const {
    auto strategy = TerminalJumpPlanner::plan(session);
    std::optional<int32_t> agentPID;
    if (session.jumpTarget) agentPID = session.jumpTarget->agentPID;
    std::optional<std::string> windowTitle;
    if (session.terminal) windowTitle = session.terminal->windowTitle;

    if (const auto* iterm = std::get_if<JumpStrategy::Iterm>(&strategy.value))
        return runScript(TerminalScripts::itermScript(iterm->tty), "iTerm");
    if (const auto* terminal = std::get_if<JumpStrategy::TerminalApp>(&strategy.value))
        return runScript(TerminalScripts::terminalScript(terminal->tty), "Terminal");
    if (const auto* tmux = std::get_if<JumpStrategy::Tmux>(&strategy.value)) {
        // The pane comes from the agent's environment: only a pane id goes to tmux.
        if (!TerminalScripts::isValidTmuxPane(tmux->pane)) {
            Log::app().error("tmux pane not usable: " + std::string(kPrivate));
            return std::nullopt;
        }
        selectTmuxPane(tmux->pane, agentPID, windowTitle);
        return std::nullopt;
    }
    if (const auto* activate = std::get_if<JumpStrategy::Activate>(&strategy.value)) {
        // Tried before the program name is checked, because finding the window by process makes no
        // use of that name.
        if (agentPID && raiseWindowOwning(*agentPID, windowTitle)) return std::nullopt;
        if (!TerminalScripts::isValidTerminalProgram(activate->app)) {
            Log::app().error("terminal program not usable: " + std::string(kPrivate));
            return TerminalTrouble::didNotOpen("Terminal");
        }
        auto name = TerminalScripts::applicationName(activate->app);
        // For "vscode" this looks for windows of "Code", which includes the classes code-oss and
        // vscodium.
        if (raiseByName(name)) return std::nullopt;
        // Never started by name: that name comes from the agent's environment.
        return TerminalTrouble::didNotOpen(name);
    }
    // For the remaining strategies raising the window is a mere attempt, and a miss is not
    // reported.
    if (agentPID) raiseWindowOwning(*agentPID, windowTitle);
    return std::nullopt;
}

TerminalJumpService::Trouble TerminalJumpService::openTerminalNow(const TerminalCommand& command) const {
    auto opened = dependencies_->openTerminal(command);
    if (opened.started) return std::nullopt;
    // The person is told a name in any case, "Terminal" when the launcher gives none.
    return TerminalTrouble::didNotOpen(opened.terminalName.empty() ? "Terminal" : opened.terminalName);
}

TerminalCommand TerminalJumpService::claudeCommand(const std::optional<std::string>& prompt,
                                                   const std::filesystem::path& workspaceRoot) {
    TerminalCommand command{workspaceRoot / "workspace", {"claude"}};
    // A prompt of blanks and tabs alone adds nothing. "fix it" is added as one argument, giving
    // "claude" and "fix it", with no splitting at the space.
    if (prompt && prompt->find_first_not_of(" \t") != std::string::npos) command.arguments.push_back(*prompt);
    return command;
}

TerminalJumpService::Trouble TerminalJumpService::openTerminalRunningClaudeNow(
    const std::optional<std::string>& prompt) const {
    auto root = locations::workspace();
    for (const char* folder : {"workspace", "tray"}) {
        // The try is inside the loop, so a failure with the first folder does not keep the second
        // from being created.
        try {
            createFolders(root / folder);
        } catch (const FileError&) {
            // The terminal then starts in the home folder instead.
        }
    }
    auto command = claudeCommand(prompt, root);
    std::error_code error;
    // With the error code the test does not throw; a folder that is missing or cannot be read
    // counts as no directory.
    if (!std::filesystem::is_directory(command.directory, error)) command.directory = locations::home();
    return openTerminalNow(command);
}

}  // namespace corvane
