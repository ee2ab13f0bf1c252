#pragma once

namespace corvane {

class OwnerLogs;

// The process's entry, in this order: the diagnostic-log gate, the broken-pipe guard, the
// what's-new page ("--whats-new-html" prints it and ends the process), the language, the usage
// and version ("--help", "--version"; an unknown option ends with status 2), then the
// application, which runs until it quits (a second instance hands its launch, a reopen or its
// corvane: links, to the first and ends). SIGTERM and SIGHUP quit through the event loop, with the
// same exit saves as any quit.
struct ProcessEntry {
    static int main(int argc, char** argv);

    // The application part of the entry: everything after the language. Its logs write behind
    // `ownerLogs`, the process's gate.
    static int runApplication(int& argc, char** argv, const OwnerLogs& ownerLogs);
};

}  // namespace corvane
