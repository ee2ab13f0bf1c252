#pragma once

#include <sys/types.h>

#include <optional>
#include <string>

#include "CorvaneApp/Widgets/Sound/AudioProcesses.hpp"

namespace corvane {

// What a playing stream says of itself: the process the sound server names for it, and the
// application id and name its client gave.
struct StreamClaim {
    pid_t pid = 0;
    std::optional<std::string> appId;
    std::string appName;
    bool operator==(const StreamClaim&) const = default;
};

// The application whose level row a playing stream belongs to; none for a stream of another
// user's process, of a process that is gone, or of a desktop service.
//
// A process with a window of its own (or an entry shown in menus) is its own application. A
// process without one belongs to the nearest such application above it only while the stream
// speaks for that application: the process runs the same program (a helper of the browser), or the
// stream's id or name is the application's. Anything else started there (a player run from a
// terminal) is an application of its own, named by the stream's application name: the installed
// entry with the stream's id, else the entry whose id or Name is that name, else the process's own
// entry, else the name itself (the program's name when the stream gives none).
std::optional<RunningApp> applicationOfStream(const StreamClaim& stream, RunningApplications& running);

}  // namespace corvane
