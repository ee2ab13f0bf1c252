/*
 * Runs git as a child process and turns its trimmed output into a top folder or a GitStatus.
 * Failures of the run come back as nullopt, so a caller sees no reason for them. The operation in
 * progress is not asked of git but read from marker files on disk, and status() joins the two
 * sources.
 */
#include "Git/GitRunner.hpp"

#include <fstream>
#include <iterator>
#include <set>
#include <system_error>

#include "Foundation/ChildProcess.hpp"

namespace corvane::git {

namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

}  // namespace

// Git takes -c only before the subcommand, so these must come ahead of the caller's arguments. A
// value given this way overrides the repository's own config.
std::vector<std::string> fixedArguments() { return {"-c", "core.fsmonitor=false"}; }

std::optional<std::string> runProgram(const std::string& program, const std::vector<std::string>& arguments,
                                      const std::filesystem::path& folder, Limits limits) {
    std::vector<std::string> argv{program};
    for (auto& a : fixedArguments()) argv.push_back(std::move(a));
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    process::SpawnOptions options;
    options.workingDirectory = folder;
    options.pipeOutput = true;
    // With prompts off git fails instead of waiting for credentials. Without optional locks a
    // status run skips writing back the refreshed index, so it does not get in the way of a git
    // command the person runs meanwhile.
    options.environment = {{"GIT_TERMINAL_PROMPT", "0"}, {"GIT_OPTIONAL_LOCKS", "0"}};
    options.terminationGrace = limits.grace;
    auto child = process::ChildProcess::start(argv, options);
    if (!child) return std::nullopt;
    // The deadline bounds the reading as well as the wait, so neither a child that ignores SIGTERM
    // nor a grandchild that keeps the pipe open can hold the caller past it.
    auto result = child->finish({}, process::ChildProcess::Clock::now() + limits.timeout, 1 << 20);
    if (result.timedOut || result.readFailed || result.exitStatus != 0 || result.output.empty()) return std::nullopt;
    std::string& text = result.output;
    size_t begin = 0;
    while (begin < text.size() && isSpace(text[begin])) ++begin;
    size_t end = text.size();
    while (end > begin && isSpace(text[end - 1])) --end;
    // Invalid UTF-8 is left as it is: paths and branch names are shown, never interpreted.
    return text.substr(begin, end - begin);
}

std::optional<std::filesystem::path> topLevel(const std::filesystem::path& folder, Limits limits) {
    auto output = run({"rev-parse", "--show-toplevel"}, folder, limits);
    // Output of nothing but white space passes runProgram as an empty string, hence the second
    // test.
    if (!output || output->empty()) return std::nullopt;
    return std::filesystem::path(*output);
}

std::optional<GitOperation> operation(const std::filesystem::path& root) {
    std::error_code error;
    auto dotGit = root / ".git";
    // A linked worktree or a submodule has a `.git` file instead of a folder. A missing or
    // unreadable entry is neither kind and ends in nullopt.
    auto kind = std::filesystem::status(dotGit, error).type();
    std::filesystem::path gitDirectory;
    if (kind == std::filesystem::file_type::directory) {
        gitDirectory = dotGit;
    } else if (kind == std::filesystem::file_type::regular) {
        std::ifstream file(dotGit, std::ios::binary);
        if (!file) return std::nullopt;
        std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        if (file.bad()) return std::nullopt;
        auto target = git_directory::target(text, root);
        if (!target) return std::nullopt;
        gitDirectory = *target;
    } else {
        return std::nullopt;
    }
    std::set<std::string> found;
    for (const auto& name : git_operation::markers()) {
        // An error while looking up a marker counts as the marker being absent.
        std::error_code missing;
        if (std::filesystem::exists(gitDirectory / name, missing)) found.insert(name);
    }
    return git_operation::inProgress(found);
}

// `root` must be the top folder, as from topLevel(): in a subfolder git would still answer, but
// operation() would find no `.git` there.
std::optional<GitStatus> status(const std::filesystem::path& root, Limits limits) {
    auto output = run({"status", "--porcelain=v2", "--branch"}, root, limits);
    if (!output) return std::nullopt;
    auto result = git_status_parser::parse(*output);
    result.operation = operation(root);
    return result;
}

}  // namespace corvane::git
