#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace corvane {

// Our own crash handler: on SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT or SIGTRAP the first crashing
// thread writes a raw report (signal, code, fault address, thread name, raw frames, the module
// table, version, OS release, architecture, time) into the reports folder, then the default
// action ends the process by the same signal. A watchdog reports a main thread that stops
// beating for five seconds, once per hang. No Qt: the handler itself runs on an alternate stack
// and calls only open, write, close, clock_gettime, sigaction, raise and the primed backtrace.
class CrashHandler {
public:
    struct Setup {
        std::filesystem::path folder;  // created 0700; reports are 0600
        std::string version;
        std::string osRelease;
        std::string architecture;
        double hangSeconds = 5;
    };

    // Installs the handlers for the calling thread's process and starts the watchdog, which
    // watches the calling thread. Once per process at a time; a second install while installed
    // does nothing. Call from the main thread.
    static void install(const Setup& setup);
    // Puts back the handlers that were there before and stops the watchdog.
    static void uninstall();
    static bool isInstalled();

    // The watched thread calls this from its event loop; the watchdog arms itself at the first
    // beat, so a slow start is no hang.
    static void beat();
    // How many times the watchdog has looked, for tests that wait for it.
    static unsigned long watchdogLooks();

    // The raw reports waiting in `folder`, oldest first.
    static std::vector<std::filesystem::path> reportsIn(const std::filesystem::path& folder);
};

}  // namespace corvane
