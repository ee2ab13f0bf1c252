#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "Foundation/HookInstallStatus.hpp"

namespace corvane {

// A configuration file that an installer will not touch (it cannot be read, or it does not hold
// what the agent expects), or a hook path it cannot write safely. The message is a plain sentence
// for the person; the file is left as it was.
struct HookInstallError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Writes, reports and removes the managed hooks in one agent's configuration file. The file
// belongs to the person: an installer changes only the entries it owns and carries everything
// else over. Operations are synchronous file work on the caller's thread.
class HookInstaller {
public:
    virtual ~HookInstaller() = default;

    // The path of the configuration file the installer edits.
    virtual std::string configPath() const = 0;
    // Writes the managed hooks that run the hook tool at `hookBinaryPath`. Throws HookInstallError
    // or FileError; the file is then unchanged.
    virtual void install(std::string_view hookBinaryPath) const = 0;
    // Never throws; a file that cannot be read reports notInstalled.
    virtual HookInstallStatus status() const = 0;
    // Removes the managed hooks. Throws HookInstallError or FileError.
    virtual void uninstall() const = 0;
    // Adds the managed hook events that an existing install lacks; returns their names. Throws
    // like install.
    virtual std::vector<std::string> upgrade() const { return {}; }

    // A path as one word for a POSIX shell: in single quotes, each single quote written '\''.
    static std::string shellQuoted(std::string_view path);

protected:
    // Configuration files are UTF-8 text; a path that is not would make the file unreadable to
    // the agent. Throws HookInstallError.
    static void requireTextPath(std::string_view hookBinaryPath);

    HookInstaller() = default;
    HookInstaller(const HookInstaller&) = default;
    HookInstaller& operator=(const HookInstaller&) = default;
};

}  // namespace corvane
