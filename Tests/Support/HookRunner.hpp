#pragma once

#include <filesystem>
#include <string>

#include "Support/ChildProcess.hpp"
#include "Support/TestEnvironment.hpp"

namespace corvane::test {

// The real corvane-hook of this build, run as Claude Code runs it: in the project's folder, with the
// hook's JSON on its standard input. It runs on while the test talks to the application.
struct HookRun {
    static ChildProcess start(const std::string& event, const std::string& json, const std::filesystem::path& folder,
                              const std::string& argv0 = {}) {
        return ChildProcess::start(buildBin() / "corvane-hook", {"--source", "claude-code", "--event", event},
                                   {.environment = {{"PWD", folder.string()}},
                                    .input = json,
                                    .folder = folder,
                                    .argv0 = argv0,
                                    .errors = ChildOutput::inherit});
    }
};

}  // namespace corvane::test
