#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "Clipboard/ClipboardHistory.hpp"
#include "Clipboard/ClipboardStore.hpp"

namespace corvane {

// Writes the clipboard history to its store on a thread of its own, so that encoding and syncing
// the whole file never holds up the caller. Writes coalesce: a history handed over while another
// is being written replaces any still waiting, and only the newest of them reaches the disk.
// flush() writes what waits on the caller's thread and returns once the file holds the newest
// history handed over (the quit path); the destructor flushes too.
class ClipboardHistoryWriter final {
public:
    // `store` must outlive the writer.
    explicit ClipboardHistoryWriter(const ClipboardStore& store);
    ~ClipboardHistoryWriter();
    ClipboardHistoryWriter(const ClipboardHistoryWriter&) = delete;
    ClipboardHistoryWriter& operator=(const ClipboardHistoryWriter&) = delete;

    // Hands a copy of the history over to be written; returns at once.
    void write(const ClipboardHistory& history);
    // Hands the history itself over, shared: the caller must not change it while holds() says the
    // writer still has it (it copies it first), so that a save costs the caller nothing however
    // long the history.
    void write(std::shared_ptr<const ClipboardHistory> history);
    // Whether `history` waits to be written or is being written now.
    bool holds(const ClipboardHistory* history) const;
    void flush();
    // How many times the file was written (for tests and measurements).
    int writes() const;

private:
    void run();
    // Writes `history`, logging a failure; with writeMutex_ held.
    void save(const ClipboardHistory& history);

    const ClipboardStore& store_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::shared_ptr<const ClipboardHistory> pending_;
    // The history being written now, if any.
    std::shared_ptr<const ClipboardHistory> saving_;
    bool stopping_ = false;
    int writes_ = 0;
    // Held while a history is written, so that an older one never lands after a newer one.
    std::mutex writeMutex_;
    std::thread thread_;
};

}  // namespace corvane
