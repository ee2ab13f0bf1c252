#include "CorvaneApp/Meetings/CallAudio/CallMuteGate.hpp"

#include <algorithm>
#include <chrono>
#include <deque>

#include "CorvaneApp/Meetings/CallAudio/AudioWorker.hpp"

namespace corvane {

using namespace std::chrono_literals;

CallMuteGate::CallMuteGate(std::shared_ptr<Clock> clock) : clock_(std::move(clock)) {}

CallMuteGate::~CallMuteGate() {
    std::vector<std::shared_ptr<AudioWorker>> workers;
    {
        std::lock_guard lock(workersLock_);
        workers.swap(workers_);
    }
    for (auto& worker : workers) worker->requestStop();
    workers.clear();  // joins each
}

void CallMuteGate::observeButton(std::optional<bool> muted, Date at, Date forgetBefore) {
    std::lock_guard lock(timelineLock_);
    timeline_.observe(muted, at);
    timeline_.forget(forgetBefore);
}

void CallMuteGate::observeOffMicrophone(bool off, Date at, Date forgetBefore) {
    std::lock_guard lock(offMicrophoneLock_);
    offMicrophone_.observe(off, at);
    offMicrophone_.forget(forgetBefore);
}

MuteTimeline CallMuteGate::timeline() const {
    std::lock_guard lock(timelineLock_);
    return timeline_;
}

MuteTimeline CallMuteGate::offMicrophone() const {
    std::lock_guard lock(offMicrophoneLock_);
    return offMicrophone_;
}

bool CallMuteGate::isMuted(Date at) const {
    {
        std::lock_guard lock(timelineLock_);
        if (timeline_.isMuted(at)) return true;
    }
    std::lock_guard lock(offMicrophoneLock_);
    return offMicrophone_.isMuted(at);
}

AnalyzerInput CallMuteGate::judged(const AnalyzerInput& input, Date heard) const {
    if (!isMuted(heard)) return input;
    return AnalyzerInput::silence(input.format, input.frames).startingAt(input.start);
}

AnalyzerStream CallMuteGate::silencing(AnalyzerStream source) {
    AnalyzerStream output;
    auto worker = std::make_shared<AudioWorker>(
        clock_, "call-mute", [this, source, output](AudioWorker& self) { gate(self, source, output); });
    std::lock_guard lock(workersLock_);
    workers_.push_back(std::move(worker));
    return output;
}

void CallMuteGate::gate(AudioWorker& self, const AnalyzerStream& source, const AnalyzerStream& output) {
    struct Held {
        Date heard;
        AnalyzerInput input;
    };
    std::deque<Held> held;
    // A stop wakes the wait at once, and so does sound.
    self.onStop([source] { source.wake(); });
    while (!self.stopRequested() && !output.isCancelled()) {
        // While the source delivers, each arrival lets out what is due by then, so the thread wakes
        // once a piece. Only a source that stopped delivering has the wait end by itself: a little
        // after the oldest held buffer is due, so that an arrival coming as usual is there first.
        auto wait = std::chrono::milliseconds(1000);
        if (!held.empty()) {
            const double due = kHold + kLateRelease - clock_->date().secondsSince(held.front().heard);
            wait = std::clamp(
                std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::duration<double>(due)) + 1ms, 1ms,
                wait);
        }
        auto input = source.popFor(wait);
        if (!input) {
            if (source.isFinished() && source.size() == 0) break;
            // A source that stopped delivering still has its last words let through once their
            // hold is over: the track would otherwise hear them only when sound comes again.
            const Date now = clock_->date();
            while (!held.empty() && now.secondsSince(held.front().heard) >= kHold) {
                output.push(judged(held.front().input, held.front().heard));
                held.pop_front();
            }
            continue;
        }
        const Date now = clock_->date();
        held.push_back({now, std::move(*input)});
        while (!held.empty() && now.secondsSince(held.front().heard) >= kHold) {
            output.push(judged(held.front().input, held.front().heard));
            held.pop_front();
        }
        ++arrivals_;  // after the releases, so that a reader of the count sees them
    }
    if (output.isCancelled()) source.cancel();
    for (const auto& entry : held) output.push(judged(entry.input, entry.heard));
    output.finish();
}

}  // namespace corvane
