#pragma once

#include <filesystem>
#include <string_view>

namespace corvane {

// The lock file a recording reader holds in the call folder it fills: while a reader of any
// process holds it, the folder's record is unfinished on purpose and nobody else may finish or
// remove it.
struct RecordingReadingLock {
    RecordingReadingLock() = delete;

    static constexpr std::string_view fileName = ".reading";

    // Whether a live reader holds the folder's lock now. A missing file, a link in its place or a
    // lock nobody holds (a reader that died leaves its file behind) is not held.
    static bool isHeld(const std::filesystem::path& folder);
};

}  // namespace corvane
