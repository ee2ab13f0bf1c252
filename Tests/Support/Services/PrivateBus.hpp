#pragma once

#include <string>
#include <vector>

#include "Support/ChildProcess.hpp"
#include "Support/TestEnvironment.hpp"

namespace corvane::test {

// A private D-Bus session bus (dbus-daemon) on a socket of its own, stopped with this object. It
// starts no services on demand, so only what a test puts on it answers.
class PrivateBus {
public:
    struct Options {
        // Names no one may send to: the daemon answers every call to them with AccessDenied.
        std::vector<std::string> refusedNames;
    };
    // False, with the reason in why(), when the daemon cannot start.
    bool start(const Options& options);
    bool start() { return start(Options{}); }
    const std::string& why() const { return why_; }
    const std::string& address() const { return address_; }

private:
    TemporaryFolder folder_;
    ChildProcess daemon_;
    std::string address_;
    std::string why_;
};

}  // namespace corvane::test
