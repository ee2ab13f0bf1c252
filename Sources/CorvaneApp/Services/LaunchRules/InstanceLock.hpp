#pragma once

#include <filesystem>
#include <memory>
#include <string_view>

namespace corvane {

// One running application per user and socket name: an exclusive flock on "<socket name>.lock" in
// the Application Support folder, held for the life of the process. The kernel drops it when the
// process ends, however it ends, so a crash never leaves a stale lock behind. The descriptor is
// close-on-exec: terminals and agents that the application starts do not inherit the lock.
class InstanceLock final {
public:
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // The lock for the socket at `socketPath`, or nullptr when another process holds it (or the
    // lock file cannot be opened, which is logged). Never waits.
    static std::unique_ptr<InstanceLock> acquire(const std::filesystem::path& socketPath);
    static std::filesystem::path lockFile(const std::filesystem::path& socketPath);

    const std::filesystem::path& path() const { return path_; }

private:
    InstanceLock(std::filesystem::path path, int fd) : path_(std::move(path)), fd_(fd) {}
    std::filesystem::path path_;
    int fd_;
};

}  // namespace corvane
