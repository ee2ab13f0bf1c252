#include "Policy/PolicyFileWatch.hpp"

#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace corvane {

namespace {

// What changes the entry a folder holds under a name: it appears, goes, or is renamed either way.
constexpr uint32_t kEntryEvents = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO;
// What changes a file in place: its bytes, or its mode and times.
constexpr uint32_t kContentEvents = IN_MODIFY | IN_CLOSE_WRITE | IN_ATTRIB;
// What ends a watch: the folder itself removed, renamed or unmounted.
constexpr uint32_t kSelfEvents = IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT | IN_IGNORED;

}  // namespace

PolicyFileWatch::PolicyFileWatch(size_t mostWatches) : mostWatches_(mostWatches) {}

PolicyFileWatch::~PolicyFileWatch() {
    if (fd_ >= 0) ::close(fd_);
}

void PolicyFileWatch::reset() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    full_ = false;
    interests_.clear();
}

bool PolicyFileWatch::open() {
    if (fd_ >= 0) return true;
    if (unavailable_ || mostWatches_ == 0) return false;
    fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd_ < 0) unavailable_ = true;
    return fd_ >= 0;
}

bool PolicyFileWatch::drain() {
    if (fd_ < 0) return false;
    alignas(inotify_event) char buffer[4096];
    bool concerned = false;
    for (;;) {
        const ssize_t length = ::read(fd_, buffer, sizeof buffer);
        if (length < 0 && errno == EINTR) continue;
        if (length <= 0) break;
        for (ssize_t offset = 0; offset < length && !concerned;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + offset);
            offset += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            if (event->mask & IN_Q_OVERFLOW) {
                concerned = true;
                break;
            }
            auto found = interests_.find(event->wd);
            if (found == interests_.end()) continue;
            // A nameless event is about the watched folder itself.
            if ((event->mask & kSelfEvents) || event->len == 0) {
                concerned = true;
                break;
            }
            const std::string_view name(event->name, ::strnlen(event->name, event->len));
            concerned = std::find(found->second.begin(), found->second.end(), name) != found->second.end();
        }
        if (concerned) break;
    }
    // Whatever else is queued is stale with the watches it came from.
    if (concerned) reset();
    return concerned;
}

bool PolicyFileWatch::add(const std::string& folder, const std::string& entry, bool withContent) {
    const uint32_t mask =
        kEntryEvents | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR | IN_MASK_ADD | (withContent ? kContentEvents : 0u);
    return addWatch(folder, entry, mask);
}

bool PolicyFileWatch::addWatch(const std::string& path, const std::string& entry, uint32_t mask) {
    if (full_) return false;
    if (interests_.size() >= mostWatches_) {
        full_ = true;
        return false;
    }
    const int wd = ::inotify_add_watch(fd_, path.c_str(), mask);
    if (wd < 0) {
        // ENOSPC (the watch limit), ENOMEM, EACCES…: the file is looked at on every call instead.
        full_ = errno == ENOSPC || errno == ENOMEM;
        return false;
    }
    auto& names = interests_[wd];
    if (!entry.empty() && std::find(names.begin(), names.end(), entry) == names.end()) names.push_back(entry);
    return true;
}

bool PolicyFileWatch::watch(const std::string& path) {
    if (path.empty() || path.front() != '/' || path.back() == '/') return false;
    if (!open()) return false;
    // The entries on the way, each watched in the folder before it, from the root down: a change
    // that lands while a deeper folder is being looked at is already seen by the folder above.
    std::vector<std::string> names;
    for (size_t start = 1; start <= path.size();) {
        size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        if (end > start) {
            std::string name = path.substr(start, end - start);
            if (name == "." || name == "..") return false;
            names.push_back(std::move(name));
        }
        start = end + 1;
    }
    if (names.empty()) return false;
    std::string folder = "/";
    for (size_t i = 0; i < names.size(); ++i) {
        const bool last = i + 1 == names.size();
        if (!add(folder, names[i], last)) return false;
        const std::string next = folder.size() == 1 ? folder + names[i] : folder + "/" + names[i];
        struct stat info {};
        if (::lstat(next.c_str(), &info) != 0) {
            // Nothing there (or no way further): the watch above sees it appear.
            return errno == ENOENT || errno == ENOTDIR;
        }
        // A link is followed elsewhere, where these watches don't reach.
        if (S_ISLNK(info.st_mode)) return false;
        if (last) {
            // The file itself too: an edit made through another hard link of it leaves its event
            // there, not in this folder.
            return !S_ISREG(info.st_mode) ||
                   addWatch(next, {}, kContentEvents | IN_DELETE_SELF | IN_MOVE_SELF | IN_DONT_FOLLOW | IN_MASK_ADD);
        }
        if (!S_ISDIR(info.st_mode)) return true;  // no file below it while it stays so
        folder = next;
    }
    return true;
}

}  // namespace corvane
