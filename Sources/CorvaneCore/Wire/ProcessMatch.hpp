#pragma once

#include <string>
#include <string_view>

namespace corvane {

// Whether a process's command line is a given coding agent: its program, or a script runtime
// ("node", "bun", "deno") running it. Lower-casing is ASCII only, so the hook tool needs no ICU.
class ProcessMatch final {
public:
    // The command's first piece (split at U+0020, empty pieces dropped) has `programName` as its
    // lower-cased base name, or — with `prefix` — a base name that begins with `prefix`; or the
    // first piece is a script runtime and the second piece's base name is exactly `programName`.
    static bool matches(std::string_view command, std::string_view programName, std::string_view prefix = {});

    // Whether a process's short name (its stat line's) is a shell's: a shell's command line begins
    // with the shell, so it is no agent.
    static bool isShell(std::string_view name);

    // The lower-cased last path component of a piece (lastPathComponent: trailing "/" ignored).
    static std::string baseName(std::string_view piece);

    ProcessMatch() = delete;
};

}  // namespace corvane
