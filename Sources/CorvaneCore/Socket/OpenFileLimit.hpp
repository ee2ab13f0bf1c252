#pragma once

#include <sys/resource.h>

#include <optional>

namespace corvane {

// Raises the process's soft open-file limit to its hard limit (capped at the kernel's nr_open when
// the hard limit is unlimited). Every held permission gate keeps a socket open, and desktop
// sessions start programs with a soft limit of 1,024. Returns the soft limit in force afterwards,
// or nullopt when it cannot be read. The application calls it once at start.
std::optional<rlim_t> raiseOpenFileLimit();

}  // namespace corvane
