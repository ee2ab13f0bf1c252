#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <set>

#include "CorvaneApp/Meetings/CallAudio/CallInput.hpp"

namespace corvane {

// One track's sound handed to each of its analyzers: every output gets every input once, live or
// first replaying the held last `keep` seconds from a chosen time, on the tee's own clock (frames
// taken since the first input). Every output gets the same shared buffers; nothing is copied.
class CallAudioTee {
public:
    struct Output {
        int64_t id = 0;
        AnalyzerStream stream;
    };
    explicit CallAudioTee(double keep) : keep_(keep) {}

    void push(const AnalyzerInput& input);
    Output output(std::optional<double> from = std::nullopt);
    void drop(int64_t id);
    double oldest() const;
    double latest() const;
    void end();
    // Seconds of sound the slowest output has not taken yet (its queued buffers at the newest
    // buffer's length).
    double queuedSeconds() const;

    // Read back by the tests.
    size_t heldCount() const;

private:
    struct Piece {
        AnalyzerInput input;
        int64_t start = 0;
        int64_t end = 0;
    };
    double secondsAt(int64_t frame) const { return rate_ > 0 ? static_cast<double>(frame) / rate_ : 0; }
    AnalyzerInput dated(const Piece& piece) const;

    const double keep_;
    mutable std::mutex mutex_;
    // Exactly the pieces a replay may want: a call's sound is held for `keep` seconds, no longer.
    std::deque<Piece> pieces_;
    int64_t frames_ = 0;
    double rate_ = 0;
    std::map<int64_t, AnalyzerStream> outputs_;
    std::set<int64_t> dated_;
    int64_t next_ = 0;
    bool ended_ = false;
};

}  // namespace corvane
