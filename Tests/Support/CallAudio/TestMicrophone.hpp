#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "CorvaneApp/Meetings/CallAudio/CallInput.hpp"
#include "CorvaneApp/Meetings/CallAudio/CaptureBuffer.hpp"
#include "Platform/Audio/AudioDevices.hpp"

namespace corvane::test {

// A microphone of the tests: a source of the sound server recorded on the listening thread and
// drained into 16 kHz mono float buffers every 0.1 s, as a call side's microphone is.
class TestMicrophone final : public AudioDevices::SampleReceiver {
public:
    TestMicrophone(AudioDevices& devices, const std::string& source);
    ~TestMicrophone() override;

    // False when the server refused to record the source.
    bool recording() const { return handle_ != nullptr; }
    // When the first sample was heard, in CLOCK_MONOTONIC seconds (the steady clock's); none
    // before the first piece came. The server may begin the recording a while after it said the
    // stream is ready (a suspended source waking on a busy machine), and the stream's own time
    // begins here.
    std::optional<double> firstHeard() const;
    void receive(const float* samples, std::size_t floats, unsigned channels) override;
    void receiveAt(const float* samples, std::size_t floats, unsigned channels, double heardAt) override;

    // The drained buffers; finished once the microphone goes.
    AnalyzerStream stream;

private:
    CaptureBuffer buffer_{192000 * 8};
    double rate_ = 0;
    mutable std::mutex firstLock_;
    std::optional<std::pair<double, std::size_t>> first_;  // the first piece's time and frames
    std::unique_ptr<AudioDevices::Monitor> handle_;
    std::unique_ptr<AudioWorker> drain_;
};

}  // namespace corvane::test
