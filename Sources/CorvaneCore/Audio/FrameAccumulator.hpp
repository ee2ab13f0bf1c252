#pragma once

#include <algorithm>
#include <cstddef>
#include <span>
#include <vector>

namespace corvane {

// Cuts a stream of samples into consecutive frames of a fixed length. Each sample belongs to
// exactly one frame; a partial frame waits for the next call. The frame buffer is made once, so
// appending never allocates: it is fed from a real-time audio thread.
class FrameAccumulator {
public:
    // A frame count below 1 is taken as 1.
    explicit FrameAccumulator(std::ptrdiff_t frameCount)
        : frameCount_(std::max<std::ptrdiff_t>(1, frameCount)), pending_(std::size_t(frameCount_), 0.0f) {}

    // Asks `sample(i)` for i from 0 to count − 1 in order and calls `onFrame` with every completed
    // frame (a view valid only during the call), once per frame, in order.
    template <typename Sample, typename OnFrame>
    void append(std::ptrdiff_t count, Sample&& sample, OnFrame&& onFrame) {
        if (count <= 0) return;
        std::ptrdiff_t index = 0;
        while (index < count) {
            const std::ptrdiff_t take = std::min(count - index, frameCount_ - filled_);
            for (std::ptrdiff_t i = 0; i < take; ++i) pending_[std::size_t(filled_ + i)] = sample(index + i);
            filled_ += take;
            index += take;
            if (filled_ == frameCount_) {
                onFrame(std::span<const float>(pending_.data(), pending_.size()));
                filled_ = 0;
            }
        }
    }

    // Forgets the partial frame.
    void reset() { filled_ = 0; }

    std::ptrdiff_t frameCount() const { return frameCount_; }
    std::ptrdiff_t filled() const { return filled_; }

private:
    std::ptrdiff_t frameCount_;
    std::vector<float> pending_;
    std::ptrdiff_t filled_ = 0;
};

}  // namespace corvane
