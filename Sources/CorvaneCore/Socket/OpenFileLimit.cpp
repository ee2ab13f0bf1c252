/*
 * Works out the highest soft limit for open files and applies it, falling back to the limit
 * already in force if the change is refused.
 */
#include "Socket/OpenFileLimit.hpp"

#include <fstream>
#include <string>

#include "Foundation/Log.hpp"

namespace corvane {

namespace {
// The kernel refuses RLIM_INFINITY for open files; its own ceiling is fs.nr_open.
rlim_t kernelCeiling() {
    std::ifstream file("/proc/sys/fs/nr_open");
    unsigned long long value = 0;
    if (file >> value && value > 0) return static_cast<rlim_t>(value);
    // Used when the file cannot be read or holds no positive number.
    return 1048576;
}
}  // namespace

std::optional<rlim_t> raiseOpenFileLimit() {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return std::nullopt;
    rlim_t target = limit.rlim_max == RLIM_INFINITY ? kernelCeiling() : limit.rlim_max;
    if (limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur >= target) return limit.rlim_cur;
    // The copy keeps rlim_max, so the hard limit stays as it was; raising the soft limit up to it
    // needs no privilege.
    rlimit raised = limit;
    raised.rlim_cur = target;
    if (::setrlimit(RLIMIT_NOFILE, &raised) != 0) {
        Log::app().error("open file limit could not be raised");
        return limit.rlim_cur;
    }
    Log::app().info("open file limit raised to " + std::to_string(static_cast<unsigned long long>(target)));
    return target;
}

}  // namespace corvane
