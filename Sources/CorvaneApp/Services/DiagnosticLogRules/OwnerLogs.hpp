#pragma once

#include <atomic>

namespace corvane {

// The gate of the application's diagnostic file logs: they write a line only while it is open.
// The process entry makes the one gate, opens it first thing and hands it to every log; nothing
// closes it there. Tests make their own. The broken-pipe log does not use it. Read from any thread.
class OwnerLogs {
public:
    void open() { open_.store(true); }
    void close() { open_.store(false); }
    bool isOpen() const { return open_.load(); }

private:
    std::atomic<bool> open_{false};
};

}  // namespace corvane
