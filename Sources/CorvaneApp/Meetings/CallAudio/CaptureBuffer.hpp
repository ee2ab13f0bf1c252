#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <vector>

namespace corvane {

// The hand-off from the listening thread to a drain: the listening thread only try-locks and
// appends into room reserved up front (about 8 s), and counts the frames of a read it cannot store
// whole; the drain swaps in an equally reserved spare and puts as many zeros as were dropped at
// the batch's end, so the reader never allocates or waits and the stream keeps time.
class CaptureBuffer {
public:
    explicit CaptureBuffer(size_t capacity);

    // Listening thread. `heardAt` is the time just after the last sample, when known.
    void write(const float* samples, size_t floats, unsigned channels, std::optional<double> heardAt = std::nullopt);
    // Drain: the batch (with zeros for what was dropped) into `spare`'s place; `spare` comes back
    // empty with its room. The time of the last stored read, or none.
    std::optional<double> take(std::vector<float>& batch);

    size_t capacity() const { return capacity_; }
    float peak() const { return peak_.load(std::memory_order_relaxed); }
    uint64_t callbacks() const { return callbacks_.load(std::memory_order_relaxed); }
    int64_t droppedNow() const { return dropped_.load(std::memory_order_relaxed); }
    // Test hook: holds the lock as a drain would, so a write finds it busy.
    std::mutex& lockForTests() { return mutex_; }

private:
    const size_t capacity_;
    std::mutex mutex_;
    std::vector<float> pending_;
    std::optional<double> lastTime_;
    std::atomic<int64_t> dropped_{0};
    std::atomic<uint64_t> callbacks_{0};
    std::atomic<float> peak_{0};
};

}  // namespace corvane
