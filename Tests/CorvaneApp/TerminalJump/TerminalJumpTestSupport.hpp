#pragma once

#include <sys/stat.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "CorvaneApp/Services/ScriptRunner.hpp"
#include "CorvaneApp/TerminalJump/TerminalJumpService.hpp"
#include "Foundation/AtomicFile.hpp"
#include "Support/TestEnvironment.hpp"

namespace corvane::test {

// A prompt with everything a shell would take apart: quotes, expansions, separators, new lines.
inline const std::string kTrickyPrompt =
    "it's \"quoted\" $HOME `date` \\ back\\slash; rm -rf / && echo\nsecond line\n\n";

// Writes an executable script.
inline void writeScript(const std::filesystem::path& path, const std::string& text) {
    writeFile(path, text);
    ::chmod(path.c_str(), 0755);
}

// A stand-in for the agent's program: records its working folder and arguments, then waits.
inline void writeRecorder(const std::filesystem::path& bin, const std::filesystem::path& record) {
    writeScript(bin / "claude",
                "#!/bin/sh\n"
                "out='" +
                    record.string() +
                    "'\n"
                    "pwd > \"$out.tmp\"\n"
                    "for a in \"$@\"; do printf '%s\\0' \"$a\" >> \"$out.tmp\"; done\n"
                    "mv \"$out.tmp\" \"$out\"\n");
}

struct Recorded {
    std::string folder;
    std::vector<std::string> arguments;
};

inline std::optional<Recorded> readRecord(const std::filesystem::path& record) {
    auto text = readWholeFile(record);
    if (!text) return std::nullopt;
    Recorded out;
    auto newline = text->find('\n');
    out.folder = text->substr(0, newline);
    size_t start = newline + 1;
    while (start < text->size()) {
        auto end = text->find('\0', start);
        out.arguments.push_back(text->substr(start, end - start));
        start = end + 1;
    }
    return out;
}

inline TerminalJumpService::Dependencies with(std::shared_ptr<WindowSystem> windows,
                                              std::shared_ptr<ScriptRunner> scripts = nullptr) {
    TerminalJumpService::Dependencies dependencies;
    dependencies.windows = std::move(windows);
    dependencies.scripts = std::move(scripts);
    return dependencies;
}

inline AgentSession sessionWith(std::optional<TerminalInfo> terminal, std::optional<JumpTarget> target) {
    AgentSession session;
    session.id = "s1";
    session.terminal = std::move(terminal);
    session.jumpTarget = std::move(target);
    return session;
}

}  // namespace corvane::test
