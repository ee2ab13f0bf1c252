/*
 * Moves the first channel of each read from write() to take() by swapping two vectors under a
 * short lock, with dropped frames counted outside it.
 */
#include "CorvaneApp/Meetings/CallAudio/CaptureBuffer.hpp"

#include <cmath>

namespace corvane {

CaptureBuffer::CaptureBuffer(size_t capacity) : capacity_(capacity) { pending_.reserve(capacity); }

void CaptureBuffer::write(const float* samples, size_t floats, unsigned channels, std::optional<double> heardAt) {
    callbacks_.fetch_add(1, std::memory_order_relaxed);
    if (channels < 2) channels = 1;
    const size_t frames = floats / channels;
    if (!samples || frames == 0) return;
    std::unique_lock lock(mutex_, std::try_to_lock);
    // The subtraction can't wrap, as pending_ never grows past capacity_. With room for 10 and 8
    // pending, a read of 3 frames is dropped whole.
    if (!lock.owns_lock() || capacity_ - pending_.size() < frames) {
        dropped_.fetch_add(static_cast<int64_t>(frames), std::memory_order_relaxed);
        return;
    }
    float loudest = 0;
    for (size_t i = 0; i < frames; ++i) {
        const float value = samples[i * channels];
        pending_.push_back(value);
        loudest = std::max(loudest, std::fabs(value));
    }
    if (heardAt) lastTime_ = heardAt;
    lock.unlock();
    if (loudest > peak_.load(std::memory_order_relaxed)) peak_.store(loudest, std::memory_order_relaxed);
}

std::optional<double> CaptureBuffer::take(std::vector<float>& batch) {
    batch.clear();
    // After the swap this vector is pending_, so without full room a later push_back could
    // allocate on the listening thread.
    if (batch.capacity() < capacity_) batch.reserve(capacity_);
    std::optional<double> time;
    {
        std::lock_guard lock(mutex_);
        pending_.swap(batch);
        time = lastTime_;
    }
    // The exchange reads and clears in one step, so a drop counted meanwhile lands in this batch
    // or the next.
    const int64_t dropped = dropped_.exchange(0, std::memory_order_relaxed);
    if (dropped > 0) batch.insert(batch.end(), static_cast<size_t>(dropped), 0.0F);
    return time;
}

}  // namespace corvane
