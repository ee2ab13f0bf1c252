// corvane-setup: wires a coding agent's hooks to Corvane from a terminal: install, status,
// uninstall and init-policy. Results go to standard output, failures to standard error as one line
// each, and the exit status is 1 after a failure, else 0.

#include <cstdio>
#include <exception>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Foundation/AgentKind.hpp"
#include "Foundation/CommandLine.hpp"
#include "Foundation/Version.hpp"
#include "Integrations/AgentRegistry.hpp"
#include "Integrations/ClaudeStatusLineInstaller.hpp"
#include "Integrations/CodexHookInstaller.hpp"
#include "Policy/PolicyStore.hpp"
#include "Text/Localization.hpp"
#include "Wire/HookBinaryStager.hpp"

namespace corvane {
namespace {

constexpr std::string_view kDefaultSource = "claude-code";

// "corvane-setup <command> [--agent <source>] [--hook-path <path>]". The command is the first
// argument; an option the tool does not know is refused.
CommandLine readCommandLine(int argc, char** argv) {
    return CommandLine(argc, argv, {{"--help", "-h", "--version"}, {"--agent", "--hook-path"}});
}

// One line on a stream, flushed at once so that what was printed stays printed whatever follows.
void printLine(std::FILE* stream, const std::string& line) {
    std::fputs(line.c_str(), stream);
    std::fputc('\n', stream);
    std::fflush(stream);
}

void printResult(const std::string& line) { printLine(stdout, line); }
int fail(const std::string& line) {
    printLine(stderr, line);
    return 1;
}

std::string describe(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unknown error";
    }
}

// The tool's own executable, found through /proc rather than its first argument, so that the hook
// tool beside it is found also when the tool was started through PATH.
std::optional<std::filesystem::path> ownExecutable() {
    std::error_code error;
    auto path = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error || path.empty()) return std::nullopt;
    return path;
}

int initPolicy() {
    PolicyStore store(PolicyStore::defaultGlobalFilePath());
    bool wrote = false;
    try {
        wrote = store.writeTemplateIfMissing(std::nullopt);
    } catch (...) {
        return fail("Could not write policy: " + describe(std::current_exception()));
    }
    if (wrote)
        printResult("Wrote starter policy → " + store.globalFilePath().string());
    else
        printResult("Policy already exists: " + store.globalFilePath().string());
    return 0;
}

void printUsage(const std::string& source, const std::string& agents, FILE* where = stdout) {
    // Only the usage follows the person's language: the other lines are read by scripts as well.
    l10n::setUp();
    std::string text;
    text += l10n::tr("corvane-setup — wire a coding agent's hooks to the island") + "\n";
    text += "\n";
    text += l10n::tr("USAGE:") + "\n";
    text += "  corvane-setup install     [--agent " + source + "] [--hook-path " + l10n::tr("PATH") + "]\n";
    text += "  corvane-setup status      [--agent " + source + "]\n";
    text += "  corvane-setup uninstall   [--agent " + source + "]\n";
    text += "  corvane-setup init-policy   " + l10n::tr("write a starter ~/.corvane/policy.yaml") + "\n";
    text += "  corvane-setup --version\n";
    text += "\n";
    text += l10n::tr("Agents for --agent: %@ (claude-code when not given)", {agents}) + "\n";
    std::fputs(text.c_str(), where);
    std::fflush(where);
}

int install(const CommandLine& commandLine, const AgentIntegration& integration, const HookInstaller& installer) {
    std::optional<std::filesystem::path> source;
    if (auto given = commandLine.value("--hook-path"))
        source = std::filesystem::path(*given);
    else
        source = HookBinaryStager::locateSourceHook(ownExecutable());
    if (!source) return fail("Could not find the corvane-hook binary next to this tool. Pass --hook-path.");

    const std::string name(displayName(integration.kind()));
    try {
        auto staged = HookBinaryStager::stage(*source, HookBinaryStager::defaultStagedURL()).string();
        installer.install(staged);
        printResult("Installed " + name + " hooks → " + installer.configPath());
        printResult("Hook binary → " + staged);
        if (integration.kind() == AgentKind::claudeCode) {
            // "Chained" only when there was a status line of the person's own to chain.
            if (ClaudeStatusLineInstaller().install(staged))
                printResult("Status-line bridge installed (existing status line chained, display unchanged)");
            else
                printResult("Status-line bridge installed");
        }
        // Codex ignores new hooks until the person trusts them; saying only "Installed" would let
        // them believe the hooks already run.
        if (integration.kind() == AgentKind::codex && !installer.status().isInstalled())
            printResult(std::string(CodexHookInstaller::trustNotice));
    } catch (...) {
        return fail("Install failed: " + describe(std::current_exception()));
    }
    return 0;
}

int status(const AgentIntegration& integration, const HookInstaller& installer) {
    const std::string name(displayName(integration.kind()));
    auto state = installer.status();
    if (state.isInstalled())
        printResult(name + ": installed");
    else if (state.isConflict())
        printResult(name + ": conflict — " + state.detail());
    else
        printResult(name + ": not installed");
    return 0;
}

int uninstall(const AgentIntegration& integration, const HookInstaller& installer) {
    try {
        installer.uninstall();
        if (integration.kind() == AgentKind::claudeCode) ClaudeStatusLineInstaller().uninstall();
    } catch (...) {
        return fail("Uninstall failed: " + describe(std::current_exception()));
    }
    printResult("Removed " + std::string(displayName(integration.kind())) + " managed hooks from " +
                installer.configPath());
    return 0;
}

int run(const CommandLine& commandLine) {
    auto command = commandLine.command();
    const std::string source = commandLine.value("--agent").value_or(std::string(kDefaultSource));
    const AgentRegistry registry = AgentRegistry::builtIn();
    std::string known;
    for (const auto& each : registry.all()) {
        if (!known.empty()) known += ", ";
        known += each->source();
    }
    // An option the tool does not know is a mistake to be told as one (which option, then the usage,
    // on standard error, status 2), wherever it stands: run on, a mistyped switch would be taken for
    // one that did what it says.
    if (!commandLine.unknownOptions().empty()) {
        l10n::setUp();
        printLine(stderr, l10n::tr("corvane-setup: unknown option '%@'", {commandLine.unknownOptions().front()}));
        printUsage(source, known, stderr);
        return 2;
    }
    if (command == "init-policy") return initPolicy();
    if (!command && commandLine.has("--version")) {
        printResult(std::string("corvane-setup ") + kVersion);
        return 0;
    }

    // The agent is checked before the command, so an unknown agent fails even without one.
    const AgentIntegration* integration = registry.integration(source);
    if (!integration) return fail("Unknown agent '" + source + "'. Known: " + known);
    auto installer = integration->installer();

    if (command == "install") return install(commandLine, *integration, *installer);
    if (command == "status") return status(*integration, *installer);
    if (command == "uninstall") return uninstall(*integration, *installer);
    printUsage(source, known);
    return 0;
}

}  // namespace
}  // namespace corvane

int main(int argc, char** argv) {
    try {
        return corvane::run(corvane::readCommandLine(argc, argv));
    } catch (...) {
        return corvane::fail(corvane::describe(std::current_exception()));
    }
}
