/*
 * Records a source through AudioDevices and hands it on as 16 kHz mono buffers. Incoming pieces go
 * into the capture buffer; a worker takes them out every 0.1 s, converts them and pushes them to
 * the stream, which it finishes when it is told to stop.
 */
#include "Support/CallAudio/TestMicrophone.hpp"

#include <optional>
#include <utility>
#include <vector>

#include "CorvaneApp/Meetings/CallAudio/AudioWorker.hpp"
#include "CorvaneApp/Meetings/CallAudio/RateConverter.hpp"
#include "Foundation/Clock.hpp"

namespace corvane::test {
namespace {

const AnalyzerFormat kMono16k{16000, 1, AnalyzerFormat::Sample::float32};

}  // namespace

TestMicrophone::TestMicrophone(AudioDevices& devices, const std::string& source) {
    auto hearing = devices.record(source, *this);
    handle_ = std::move(hearing.handle);
    rate_ = hearing.rate;
    if (handle_)
        drain_ = std::make_unique<AudioWorker>(Clock::steady(), [this](AudioWorker& self) {
            // Kept outside the loop so that one converter can carry on from batch to batch.
            std::optional<RateConverter> converter;
            std::vector<float> batch;
            while (self.wait(0.1)) {
                buffer_.take(batch);
                if (auto input = RateConverter::convert(batch, rate_, converter, kMono16k)) stream.push(*input);
            }
            stream.finish();
        });
}

TestMicrophone::~TestMicrophone() {
    // The worker goes first, while the buffer and the stream it uses still exist.
    drain_.reset();
    handle_.reset();
}

std::optional<double> TestMicrophone::firstHeard() const {
    std::lock_guard lock(firstLock_);
    if (!first_ || !(rate_ > 0)) return std::nullopt;
    // heardAt belongs to the end of the piece, so its length is subtracted: 4800 frames at 48000
    // Hz heard at 12.5 give 12.4.
    return first_->first - static_cast<double>(first_->second) / rate_;
}

void TestMicrophone::receiveAt(const float* samples, std::size_t floats, unsigned channels, double heardAt) {
    {
        std::lock_guard lock(firstLock_);
        if (!first_ && floats > 0 && channels > 0) first_ = std::pair{heardAt, floats / channels};
    }
    receive(samples, floats, channels);
}

void TestMicrophone::receive(const float* samples, std::size_t floats, unsigned channels) {
    buffer_.write(samples, floats, channels);
}

}  // namespace corvane::test
