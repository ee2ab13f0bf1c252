/*
 * Marks a run as under way with a file that holds its process id.
 */
#include "CrashReports/CleanExitMarker.hpp"

#include <unistd.h>

#include <string>
#include <system_error>

#include "Foundation/AtomicFile.hpp"

namespace corvane {

bool CleanExitMarker::beginRun() const {
    std::error_code error;
    // Checked before the write puts the file there; symlink_status lets a dangling link count as
    // present.
    const bool wasThere = std::filesystem::exists(std::filesystem::symlink_status(path_, error));
    tryWriteFileAtomically(path_, std::to_string(getpid()) + "\n");
    return wasThere;
}

void CleanExitMarker::endRun() const {
    std::error_code error;
    std::filesystem::remove(path_, error);
}

}  // namespace corvane
