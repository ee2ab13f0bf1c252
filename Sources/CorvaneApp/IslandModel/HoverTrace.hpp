#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "Foundation/Date.hpp"

namespace corvane {

class DefaultsStore;
class OwnerLogs;

// The island's opt-in trace, "hover.log" in the application's data folder: one line per event that
// matters when the island misbehaves. It is on while CORVANE_DEBUG is present (an empty value
// counts) or the key "HoverTrace" of the settings it was given is true, read at each event, and
// writes only while the owner-logs gate is open. A line's text is built only when it is going to
// be written. The shell makes one for the process and hands it to what notes; the times of its
// lines count from its first line. Any thread.
class HoverTrace {
public:
    // `gate` is the one it writes behind, `defaults` the settings whose "HoverTrace" key switches it
    // on (none leaves only CORVANE_DEBUG); both outlive the trace.
    HoverTrace(const OwnerLogs& gate, const DefaultsStore* defaults);
    HoverTrace(const HoverTrace&) = delete;
    HoverTrace& operator=(const HoverTrace&) = delete;

    bool isEnabled() const;
    void note(const std::function<std::string()>& message) const;
    // The same through a trace that may be missing: none is off and notes nothing.
    static bool isEnabled(const HoverTrace* trace) { return trace && trace->isEnabled(); }
    static void note(const HoverTrace* trace, const std::function<std::string()>& message) {
        if (trace) trace->note(message);
    }

    // Where the trace is written: <data folder>/Corvane/hover.log.
    static std::filesystem::path file();

    // The trace stays under this size: past it, its oldest half is left out.
    static constexpr std::uintmax_t kCap = 1024 * 1024;
    // Rewrites the file at `path` in place (same file, same mode) to its newest `cap / 2` bytes
    // from a line start, after a line saying that older lines were left out, when it is larger
    // than `cap`. Failures leave the file as it is.
    static void trimIfNeeded(const std::filesystem::path& path, std::uintmax_t cap = kCap);
    static constexpr std::string_view kCutNote = "(older lines left out to keep this file small)";

private:
    const OwnerLogs& gate_;
    const DefaultsStore* const defaults_;
    mutable std::mutex mutex_;
    mutable std::optional<Date> startTime_;
};

}  // namespace corvane
