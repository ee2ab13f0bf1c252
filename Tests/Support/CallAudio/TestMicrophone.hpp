#pragma once

#include <cstddef>
#include <memory>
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
    void receive(const float* samples, std::size_t floats, unsigned channels) override;

    // The drained buffers; finished once the microphone goes.
    AnalyzerStream stream;

private:
    CaptureBuffer buffer_{192000 * 8};
    double rate_ = 0;
    std::unique_ptr<AudioDevices::Monitor> handle_;
    std::unique_ptr<AudioWorker> drain_;
};

}  // namespace corvane::test
