#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace corvane {

// Tells a reader of a few files that one of them may have changed, without looking at the files:
// every folder on the way to a file is watched with inotify for the entry that leads on (and the
// file's own folder, and the file itself, for the file's content too), so an edit (through any of
// the file's hard links), a save by rename, a folder removed and made again, or an entry on the
// way turned into a link all leave an event. The kernel queues
// the event before the change's system call returns, so draining the queue at the start of a call
// sees every change made before it. Not thread-safe: its owner holds a lock around it.
class PolicyFileWatch final {
public:
    // mostWatches caps the folders and files watched at once (the system's own limit applies as
    // well).
    explicit PolicyFileWatch(size_t mostWatches);
    ~PolicyFileWatch();
    PolicyFileWatch(const PolicyFileWatch&) = delete;
    PolicyFileWatch& operator=(const PolicyFileWatch&) = delete;

    // Reads the pending events. True when one of them may concern a watched file; every watch is
    // then dropped, and each file must be watched again before its reader trusts what it read.
    bool drain();

    // Watches the way to an absolute path. True when from now on any change to what the path
    // names leaves an event; false when it can't (a link on the way or at the end, a relative
    // path, no inotify, or the watch limit reached): then the reader must look at the file on
    // every call.
    bool watch(const std::string& path);

    // Drops every watch (the next watch starts over).
    void reset();

    size_t watches() const { return interests_.size(); }

private:
    bool open();
    bool add(const std::string& folder, const std::string& entry, bool withContent);
    // entry empty: every event of the watch counts.
    bool addWatch(const std::string& path, const std::string& entry, uint32_t mask);

    size_t mostWatches_;
    int fd_ = -1;
    bool unavailable_ = false;  // inotify itself could not be had: never tried again
    bool full_ = false;         // a watch was refused: no more until the next reset
    // For each watch, the entry names in its folder that lead to a watched file.
    std::unordered_map<int, std::vector<std::string>> interests_;
};

}  // namespace corvane
