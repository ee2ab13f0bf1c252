#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace corvane {

class DefaultsStore;
class OwnerLogs;

// The island's opt-in trace, "hover.log" in the application's data folder: one line per event that
// matters when the island misbehaves. It is on while CORVANE_DEBUG is present (an empty value
// counts) or the key "HoverTrace" of the settings it was given is true, read at each event, and
// writes only while the owner-logs gate is open. A line's text is built only when it is going to
// be written.
class HoverTrace {
public:
    HoverTrace() = delete;

    // The settings whose "HoverTrace" key switches the trace on (none leaves only CORVANE_DEBUG),
    // and the gate it writes behind (none writes nothing). The owner keeps both alive until it
    // hands others or none.
    static void readSwitchFrom(const DefaultsStore* defaults, const OwnerLogs* gate);
    static bool isEnabled();
    static void note(const std::function<std::string()>& message);

    // Where the trace is written: <data folder>/Corvane/hover.log.
    static std::filesystem::path file();

    // The trace stays under this size: past it, its oldest half is left out.
    static constexpr std::uintmax_t kCap = 1024 * 1024;
    // Rewrites the file at `path` in place (same file, same mode) to its newest `cap / 2` bytes
    // from a line start, after a line saying that older lines were left out, when it is larger
    // than `cap`. Failures leave the file as it is.
    static void trimIfNeeded(const std::filesystem::path& path, std::uintmax_t cap = kCap);
    static constexpr std::string_view kCutNote = "(older lines left out to keep this file small)";
};

}  // namespace corvane
