#include "CorvaneApp/Meetings/CallAudio/CallInput.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "CorvaneApp/Meetings/CallAudio/AudioWorker.hpp"

namespace corvane {
namespace {

using namespace std::chrono_literals;

constexpr float kSpeechLevel = 0.01F;

// Waits for `worker` to end, cutting it off when it has not within `seconds`.
void settle(const std::shared_ptr<AudioWorker>& worker, double seconds) {
    if (!worker) return;
    if (!worker->waitForEnd(seconds)) worker->requestStop();
    worker->join();
}

}  // namespace

CallInput::CallInput(std::shared_ptr<Clock> clock, MutedTest isMuted)
    : clock_(std::move(clock)), isMuted_(std::move(isMuted)) {}

CallInput::~CallInput() {
    std::vector<std::shared_ptr<AudioWorker>> workers;
    {
        std::lock_guard lock(mutex_);
        workers = workers_;
    }
    for (const auto& worker : workers) worker->requestStop();
    // Newest first: a pump waits on its predecessor.
    for (auto it = workers.rbegin(); it != workers.rend(); ++it) (*it)->join();
    output_.finish();
}

void CallInput::feed(AnalyzerStream source) {
    std::lock_guard lock(mutex_);
    if (closed_) return;
    auto previous = feeding_;
    feeding_ = std::make_shared<AudioWorker>(clock_, "call-input", [this, previous, source](AudioWorker& self) {
        settle(previous, kCutOff);
        pump(self, source);
    });
    workers_.push_back(feeding_);
}

void CallInput::close() {
    std::lock_guard lock(mutex_);
    if (closed_) return;
    closed_ = true;
    auto last = feeding_;
    workers_.push_back(std::make_shared<AudioWorker>(clock_, [this, last](AudioWorker&) {
        settle(last, kCloseWithin);
        output_.finish();
    }));
}

CallInput::Reading CallInput::reading() const {
    std::lock_guard lock(mutex_);
    return reading_;
}

void CallInput::pump(AudioWorker& self, const AnalyzerStream& source) {
    bool first = true;
    // Sound wakes the wait, and so does a cut-off; the timeout only has a source that neither
    // delivers nor finishes looked at now and then. A timeout shorter than the pieces would wake
    // the thread between every two.
    self.onStop([source] { source.wake(); });
    while (!self.stopRequested()) {
        auto input = source.popFor(1s);
        if (!input) {
            if (source.isFinished() && source.size() == 0) return;
            continue;
        }
        const Date now = clock_->date();
        if (first) fillGap(*input, now);
        first = false;
        const float level = input->level();
        const bool speech = level >= kSpeechLevel && !(isMuted_ && isMuted_(now));
        {
            std::lock_guard lock(mutex_);
            reading_.lastBuffer = now;
            if (level > kSoundFloor) {
                reading_.lastSound = now;
                reading_.heardAnything = true;
            }
            if (speech) reading_.lastSpeech = now;
        }
        output_.push(std::move(*input));
    }
}

void CallInput::fillGap(const AnalyzerInput& first, Date arrived) {
    std::optional<Date> last;
    {
        std::lock_guard lock(mutex_);
        last = reading_.lastBuffer;
    }
    const double rate = first.format.rate;
    if (!last || !(rate > 0)) return;
    double gap = (arrived.secondsSince1970 - last->secondsSince1970) - static_cast<double>(first.frames) / rate;
    gap = std::min(gap, kLongestGap);
    // A microsecond's slack, here as below: dates near 1.7e9 s lose the last digits a whole gap
    // would have, so a gap of exactly the shortest could read a little short or long by chance.
    if (gap + 1e-6 < kShortestGap) return;
    auto frames = static_cast<int64_t>(rate * (gap + 1e-6));
    const auto second = static_cast<int64_t>(rate);
    while (frames > 0) {
        const int64_t chunk = std::min(frames, second);
        output_.push(AnalyzerInput::silence(first.format, chunk));
        frames -= chunk;
    }
}

}  // namespace corvane
