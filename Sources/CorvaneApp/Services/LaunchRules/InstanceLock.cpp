/*
 * Turns a socket path into a lock file beside it and ties the flock to an object's lifetime:
 * acquire() makes the folder, opens the file, tries the lock once and hands the descriptor to the
 * object, whose destructor closes it.
 */
#include "CorvaneApp/Services/LaunchRules/InstanceLock.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "Foundation/AtomicFile.hpp"
#include "Foundation/Log.hpp"

namespace corvane {

InstanceLock::~InstanceLock() {
    if (fd_ >= 0) ::close(fd_);  // releases the flock
}

std::filesystem::path InstanceLock::lockFile(const std::filesystem::path& socketPath) {
    // The suffix is added to the whole file name: "/a/corvane.sock" gives "/a/corvane.sock.lock".
    return socketPath.parent_path() / (socketPath.filename().string() + ".lock");
}

std::unique_ptr<InstanceLock> InstanceLock::acquire(const std::filesystem::path& socketPath) {
    std::filesystem::path path = lockFile(socketPath);
    try {
        createFolders(path.parent_path(), kPrivateFolderMode);
    } catch (const FileError& error) {
        Log::app().error(std::string("cannot create the lock folder: ") + std::strerror(error.errorNumber));
        return nullptr;
    }
    // O_NOFOLLOW makes the open fail when the file name itself is a symbolic link.
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, kPrivateFileMode);
    if (fd < 0) {
        Log::app().error(std::string("cannot open the instance lock: ") + std::strerror(errno));
        return nullptr;
    }
    int result;
    do {
        result = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    if (result != 0) {
        // Saved first because close() may change errno. EWOULDBLOCK means another holder, an
        // expected outcome, so it gets no log line.
        int error = errno;
        ::close(fd);
        if (error != EWOULDBLOCK)
            Log::app().error(std::string("cannot take the instance lock: ") + std::strerror(error));
        return nullptr;
    }
    return std::unique_ptr<InstanceLock>(new InstanceLock(std::move(path), fd));
}

}  // namespace corvane
