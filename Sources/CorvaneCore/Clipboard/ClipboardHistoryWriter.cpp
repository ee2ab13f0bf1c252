/*
 * Callers leave a history in a single waiting slot, and a worker thread carries it from there to
 * the store. mutex_ guards the slots, the stop flag and the counter and is held only briefly,
 * while writeMutex_ spans a whole save. flush() takes writeMutex_ first and mutex_ inside it, an
 * order any new code must keep to avoid a deadlock.
 */
#include "Clipboard/ClipboardHistoryWriter.hpp"

#include <pthread.h>

#include <cstring>

#include "Foundation/AtomicFile.hpp"
#include "Foundation/Log.hpp"

namespace corvane {

ClipboardHistoryWriter::ClipboardHistoryWriter(const ClipboardStore& store) : store_(store) {
    thread_ = std::thread([this] { run(); });
}

ClipboardHistoryWriter::~ClipboardHistoryWriter() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
    // The worker leaves without writing what still waits, so the last history is written here,
    // after the join.
    flush();
}

void ClipboardHistoryWriter::write(const ClipboardHistory& history) {
    write(std::make_shared<const ClipboardHistory>(history));
}

void ClipboardHistoryWriter::write(std::shared_ptr<const ClipboardHistory> history) {
    {
        std::lock_guard lock(mutex_);
        pending_ = std::move(history);
    }
    wake_.notify_all();
}

bool ClipboardHistoryWriter::holds(const ClipboardHistory* history) const {
    std::lock_guard lock(mutex_);
    return history && (pending_.get() == history || saving_.get() == history);
}

void ClipboardHistoryWriter::flush() {
    std::lock_guard writing(writeMutex_);
    {
        std::lock_guard lock(mutex_);
        // Getting writeMutex_ meant waiting out any save in progress, so an empty slot here means
        // that save has ended too.
        if (!pending_) return;
        saving_ = std::move(pending_);
        pending_.reset();
    }
    // Read without mutex_, since saving_ changes only in this method, under writeMutex_.
    save(*saving_);
    // Dropped under the lock, so that holds() answering false means the writer is done with it.
    std::shared_ptr<const ClipboardHistory> done;
    // Declared after done, so it unlocks before done is destroyed; freeing a long history then
    // holds up no caller.
    std::lock_guard lock(mutex_);
    done.swap(saving_);
}

int ClipboardHistoryWriter::writes() const {
    std::lock_guard lock(mutex_);
    return writes_;
}

void ClipboardHistoryWriter::run() {
    ::pthread_setname_np(::pthread_self(), "clipboard-save");
    for (;;) {
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || pending_; });
            // Stopping wins over a waiting history.
            if (stopping_) return;
        }
        flush();
    }
}

void ClipboardHistoryWriter::save(const ClipboardHistory& history) {
    try {
        store_.save(history);
    } catch (const FileError& error) {
        // The error's own text carries the path, which stays out of the log.
        Log::widgets().error(std::string("could not save clipboard history — ") + std::strerror(error.errorNumber));
    } catch (const std::exception&) {
        Log::widgets().error("could not save clipboard history");
    }
    std::lock_guard lock(mutex_);
    ++writes_;
}

}  // namespace corvane
