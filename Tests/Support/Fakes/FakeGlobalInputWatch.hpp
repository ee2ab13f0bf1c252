#pragma once

#include "Platform/InputWatch/GlobalInputWatch.hpp"

namespace corvane::test {

// The desktop's input watch as a test drives it: granted or refused, its taps as the test says,
// and the events the test sends.
class FakeGlobalInputWatch final : public GlobalInputWatch {
public:
    bool granted = true;
    // What ownTaps() reports while running; unset, one live tap of the whole mask.
    std::optional<std::vector<HoldKeyWatchFacts>> taps;
    int starts = 0;

    bool start() override {
        ++starts;
        running_ = granted;
        return granted;
    }
    void stop() override { running_ = false; }
    bool isRunning() const override { return running_; }
    bool isGranted() const override { return granted; }
    std::vector<HoldKeyWatchFacts> ownTaps() const override {
        if (!running_) return {};
        return taps.value_or(std::vector<HoldKeyWatchFacts>{{true, eventMask}});
    }

    void sendModifiers(uint64_t flags) { emit modifiersChanged(flags); }
    void sendOther(Other kind) { emit otherInput(kind); }

private:
    bool running_ = false;
};

}  // namespace corvane::test
