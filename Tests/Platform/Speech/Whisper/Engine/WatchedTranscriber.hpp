#pragma once

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "Platform/Speech/Whisper/Engine/WhisperTranscriber.hpp"

namespace corvane::test {

// A model, with word of each guess it starts (a decode that may be given up for a final) and of
// each guess that gave up before its end.
class WatchedTranscriber final : public WhisperTranscriber {
public:
    explicit WatchedTranscriber(std::shared_ptr<const WhisperTranscriber> model) : model_(std::move(model)) {}

    Transcription transcribe(std::span<const float> samples, const TranscriptionRequest& request) const override {
        if (!request.giveUp) return model_->transcribe(samples, request);
        {
            std::lock_guard lock(mutex_);
            ++guesses_;
        }
        changed_.notify_all();
        auto heard = model_->transcribe(samples, request);
        if (heard.givenUp) {
            std::lock_guard lock(mutex_);
            ++givenUp_;
        }
        return heard;
    }
    std::vector<std::pair<std::string, double>> detectLanguage(std::span<const float> samples) const override {
        {
            std::lock_guard lock(mutex_);
            ++detections_;
        }
        return model_->detectLanguage(samples);
    }
    // Detections asked apart from a transcription, each of which encodes the audio again.
    int detections() const {
        std::lock_guard lock(mutex_);
        return detections_;
    }
    int givenUp() const {
        std::lock_guard lock(mutex_);
        return givenUp_;
    }
    int guesses() const {
        std::lock_guard lock(mutex_);
        return guesses_;
    }
    // Waits up to `patience` for a guess to start beyond the first `seen`.
    bool waitForGuess(int seen, std::chrono::milliseconds patience) const {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, patience, [&] { return guesses_ > seen; });
    }

private:
    std::shared_ptr<const WhisperTranscriber> model_;
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    mutable int guesses_ = 0;
    mutable int givenUp_ = 0;
    mutable int detections_ = 0;
};

}  // namespace corvane::test
