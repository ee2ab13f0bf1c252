#include "MeetingStore/RecordingReadingLock.hpp"

#include <fcntl.h>
#include <sys/file.h>

#include <cerrno>

#include "Foundation/UniqueFd.hpp"

namespace corvane {

bool RecordingReadingLock::isHeld(const std::filesystem::path& folder) {
    const std::filesystem::path file = folder / fileName;
    const UniqueFd fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY));
    if (!fd) return false;
    // A shared probe conflicts only with the reader's exclusive lock; closing the file lets it go.
    if (::flock(fd.get(), LOCK_SH | LOCK_NB) == 0) return false;
    return errno == EWOULDBLOCK;
}

}  // namespace corvane
