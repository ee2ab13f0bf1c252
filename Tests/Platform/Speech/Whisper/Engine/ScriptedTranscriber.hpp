#pragma once

#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "Platform/Speech/Whisper/Engine/WhisperTranscriber.hpp"

namespace corvane::test {

// Whether a decode is an utterance's final: a guess may be given up for a final, a final never.
inline bool isFinal(const TranscriptionRequest& request) { return !request.giveUp; }

// A transcriber whose answers a test writes: each call is recorded, and the answer comes from
// `answer` (by default one word per started second of audio: "one", "two"…). A test may hold the
// calls at a gate to play a slow model.
class ScriptedTranscriber final : public WhisperTranscriber {
public:
    struct Call {
        std::size_t samples = 0;
        TranscriptionRequest request;
    };

    std::function<Transcription(std::span<const float>, const TranscriptionRequest&)> answer;

    Transcription transcribe(std::span<const float> samples, const TranscriptionRequest& request) const override {
        std::unique_lock lock(mutex_);
        calls_.push_back({samples.size(), request});
        changed_.notify_all();
        changed_.wait(lock, [&] { return open_; });
        lock.unlock();
        return answer ? answer(samples, request) : counted(samples.size());
    }
    std::vector<std::pair<std::string, double>> detectLanguage(std::span<const float>) const override {
        std::lock_guard lock(mutex_);
        ++detections_;
        return spoken;
    }
    // What the language detection hears, most likely first.
    std::vector<std::pair<std::string, double>> spoken = {{"en", 1.0}};

    static Transcription counted(std::size_t samples) {
        static const char* names[] = {"one", "two", "three", "four", "five", "six", "seven", "eight", "nine", "ten"};
        Transcription out;
        out.language = "en";
        const double seconds = double(samples) / kRate;
        TranscribedSegment segment{0, seconds, "", {}};
        for (int i = 0; i < int(std::ceil(seconds)) && i < 10; ++i) {
            segment.tokens.push_back({std::string(" ") + names[i], 0.9});
            segment.text += (i ? " " : "") + std::string(names[i]);
        }
        out.segments.push_back(segment);
        return out;
    }

    std::vector<Call> calls() const {
        std::lock_guard lock(mutex_);
        return calls_;
    }
    // How often the language was asked apart from a transcription (which encodes the audio again).
    int detections() const {
        std::lock_guard lock(mutex_);
        return detections_;
    }
    void hold() {
        std::lock_guard lock(mutex_);
        open_ = false;
    }
    void release() {
        {
            std::lock_guard lock(mutex_);
            open_ = true;
        }
        changed_.notify_all();
    }

private:
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    mutable std::vector<Call> calls_;
    mutable int detections_ = 0;
    bool open_ = true;
};

// Sound a cutter takes for speech: a tone whose loudness rises and falls four times a second, like
// syllables, over faint hiss; and the faint hiss alone for pauses.
inline std::vector<int16_t> syllables(double seconds, double amplitude = 8000) {
    std::vector<int16_t> out(std::size_t(seconds * 16000));
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = double(i) / 16000;
        const double envelope = std::abs(std::sin(2 * M_PI * 2 * t));
        out[i] = int16_t(amplitude * envelope * std::sin(2 * M_PI * 300 * t) + ((i * 7919) % 21) - 10);
    }
    return out;
}

inline std::vector<int16_t> hush(double seconds) {
    std::vector<int16_t> out(std::size_t(seconds * 16000));
    for (std::size_t i = 0; i < out.size(); ++i) out[i] = int16_t(((i * 7919) % 21) - 10);
    return out;
}

inline std::vector<int16_t> joined(std::initializer_list<std::vector<int16_t>> parts) {
    std::vector<int16_t> out;
    for (const auto& part : parts) out.insert(out.end(), part.begin(), part.end());
    return out;
}

}  // namespace corvane::test
