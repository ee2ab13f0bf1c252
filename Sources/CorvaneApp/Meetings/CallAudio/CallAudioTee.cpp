/*
 * Passes each pushed input on to every open output and keeps recent pieces, so that an output can
 * begin in the past. Positions are counted in frames since the first push and turned into seconds
 * with the rate. An output that asks for a starting time gets its first piece dated and the
 * following ones as they were pushed. One mutex guards the pieces, the outputs and the marks for
 * dating.
 */
#include "CorvaneApp/Meetings/CallAudio/CallAudioTee.hpp"

#include <algorithm>
#include <cmath>

namespace corvane {

AnalyzerInput CallAudioTee::dated(const Piece& piece) const {
    // The analyzer reads the start as a count on a timescale of the rate, rounded, at least 1.
    const double timescale = std::max(1.0, std::round(rate_));
    return piece.input.startingAt(static_cast<double>(piece.start) / timescale);
}

void CallAudioTee::push(const AnalyzerInput& input) {
    std::lock_guard lock(mutex_);
    const int64_t n = input.frames;
    if (rate_ == 0) rate_ = input.format.rate > 0 ? input.format.rate : 0;
    const Piece piece{input, frames_, frames_ + n};
    frames_ = piece.end;
    pieces_.push_back(piece);
    // Pieces are dropped whole, once they end before the horizon: at a rate of 16000 and a keep_
    // of 10, that is 160000 frames back. One that straddles it stays.
    const auto horizon = frames_ - static_cast<int64_t>(std::round(rate_ * keep_));
    while (!pieces_.empty() && pieces_.front().end < horizon) pieces_.pop_front();
    for (auto& [id, stream] : outputs_) {
        // The erase succeeds once per marked output, so only its next piece is dated.
        if (dated_.erase(id))
            stream.push(dated(piece));
        else
            stream.push(input);
    }
}

CallAudioTee::Output CallAudioTee::output(std::optional<double> from) {
    AnalyzerStream stream;
    std::lock_guard lock(mutex_);
    const int64_t id = next_++;
    if (from) {
        // The first piece ending after `from` is taken whole and may begin earlier: with pieces of
        // 0.5 s, 0.7 gives the one from 0.5 to 1.0. If none ends that late, the next push is dated
        // instead.
        size_t found = pieces_.size();
        for (size_t i = 0; i < pieces_.size(); ++i)
            if (secondsAt(pieces_[i].end) > *from) {
                found = i;
                break;
            }
        if (found == pieces_.size()) {
            dated_.insert(id);
        } else {
            stream.push(dated(pieces_[found]));
            for (size_t i = found + 1; i < pieces_.size(); ++i) stream.push(pieces_[i].input);
        }
    }
    // After the end an output still receives the held pieces, but is finished at once and never
    // registered.
    if (ended_) {
        dated_.erase(id);
        stream.finish();
    } else {
        outputs_.emplace(id, stream);
    }
    return {id, stream};
}

void CallAudioTee::drop(int64_t id) {
    std::lock_guard lock(mutex_);
    if (auto it = outputs_.find(id); it != outputs_.end()) {
        it->second.finish();
        outputs_.erase(it);
    }
    dated_.erase(id);
}

double CallAudioTee::oldest() const {
    std::lock_guard lock(mutex_);
    // With nothing held, this equals latest().
    return secondsAt(pieces_.empty() ? frames_ : pieces_.front().start);
}

double CallAudioTee::latest() const {
    std::lock_guard lock(mutex_);
    return secondsAt(frames_);
}

void CallAudioTee::end() {
    std::lock_guard lock(mutex_);
    ended_ = true;
    for (auto& [id, stream] : outputs_) stream.finish();
    outputs_.clear();
}

size_t CallAudioTee::heldCount() const {
    std::lock_guard lock(mutex_);
    return pieces_.size();
}

double CallAudioTee::queuedSeconds() const {
    std::lock_guard lock(mutex_);
    size_t most = 0;
    for (const auto& [id, stream] : outputs_) most = std::max(most, stream.size());
    // An estimate that takes every queued piece to be as long as the newest: 3 waiting pieces of
    // 0.4 s give 1.2 s.
    const double piece = pieces_.empty() ? 0 : pieces_.back().input.seconds();
    return static_cast<double>(most) * piece;
}

}  // namespace corvane
