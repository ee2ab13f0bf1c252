#pragma once

#include <atomic>

namespace corvane {

// The gate of the application's diagnostic file logs: they write a line only while it is open.
// The process entry opens it first thing; nothing closes it. The broken-pipe log does not use it.
struct OwnerLogs {
    static std::atomic<bool> gate;
};

}  // namespace corvane
