#pragma once

#include <filesystem>
#include <functional>
#include <string>

namespace corvane {

// The island's opt-in trace, "hover.log" in the application's data folder: one line per event that
// matters when the island misbehaves. It is on while CORVANE_DEBUG is present (an empty value
// counts) or the defaults key "HoverTrace" is true, read at each event, and writes only while the
// owner-logs gate is open. A line's text is built only when it is going to be written.
class HoverTrace {
public:
    HoverTrace() = delete;

    static bool isEnabled();
    static void note(const std::function<std::string()>& message);

    // Where the trace is written: <data folder>/Corvane/hover.log.
    static std::filesystem::path file();
};

}  // namespace corvane
