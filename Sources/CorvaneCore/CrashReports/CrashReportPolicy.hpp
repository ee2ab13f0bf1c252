#pragma once

#include <optional>
#include <string>

namespace corvane {

// Whether crash reports can be sent at all, should be collected, and whether to ask after an
// unexpected quit.
struct CrashReportPolicy {
    // The configured address when it is usable: an installed program, and a trimmed
    // https://<key>@<host>/<project> address; nullopt otherwise. The answer is the trimmed text.
    static std::optional<std::string> usableAddress(const std::optional<std::string>& value, bool isInstalled);
    static bool shouldRun(const std::optional<std::string>& address, bool consent) { return address && consent; }
    static bool asksAfterUnexpectedQuit(bool available, bool consent, bool alreadyAsked,
                                        bool lastRunEndedUnexpectedly) {
        return available && lastRunEndedUnexpectedly && !consent && !alreadyAsked;
    }

    // Where a report is posted (the address without its key part) and the key that goes in the
    // X-Corvane-Key header.
    struct Target {
        std::string address;
        std::string key;
        bool operator==(const Target&) const = default;
    };
    static std::optional<Target> target(const std::string& usable);
};

}  // namespace corvane
