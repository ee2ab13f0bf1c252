/*
 * Cleans the microphone on a worker thread while another thread feeds in what the speakers played.
 * cleaning() starts the worker, which passes each accepted buffer through the remover and then the
 * gate, and pushes the result to the stream it returned. One lock covers the remover and the gate,
 * so references, cleaning and reports take turns. When the input ends or a stop comes, the held
 * tail is flushed before the output is finished.
 */
#include "CorvaneApp/Meetings/CallAudio/SpeakerEcho.hpp"

#include <pthread.h>
#include <time.h>

#include <chrono>
#include <cstdio>

#include "CorvaneApp/Meetings/CallAudio/AudioWorker.hpp"

namespace corvane {
namespace {
using namespace std::chrono_literals;
}

// This clock doesn't jump when the wall time is set, which keeps microphone and reference times
// comparable.
double SpeakerEcho::monotonicSeconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

SpeakerEcho::SpeakerEcho(std::shared_ptr<Clock> clock, HostClock hostSeconds)
    : clock_(std::move(clock)), hostSeconds_(std::move(hostSeconds)), remover_(std::make_unique<echo::EchoRemover>()) {
    remover_->keepLevels();
}

// The workers use this object's locks, remover and gate, so they are let go before any of those.
SpeakerEcho::~SpeakerEcho() { workers_.clear(); }

void SpeakerEcho::addReference(const std::vector<float>& samples, double at) {
    std::lock_guard lock(removerLock_);
    remover_->addReference(samples, at);
}

echo::EchoRemover::Report SpeakerEcho::report() const {
    std::lock_guard lock(removerLock_);
    return remover_->currentReport();
}

echo::EchoOnlyGate::Counts SpeakerEcho::gated() const {
    std::lock_guard lock(removerLock_);
    return gate_.counts();
}

std::string SpeakerEcho::gateLine(const echo::EchoOnlyGate::Counts& counts) {
    char text[128];
    // The casts keep the division from truncating. With a sampleRate of 16000, 48000 silenced of
    // 160000 samples reads "3s of 10s".
    std::snprintf(text, sizeof text, "echo: %.0fs of %.0fs silenced as echo alone",
                  double(counts.silenced) / echo::EchoRemover::sampleRate,
                  double(counts.samples) / echo::EchoRemover::sampleRate);
    return text;
}

std::optional<std::string> SpeakerEcho::unusable() const {
    std::lock_guard lock(unusableLock_);
    return unusable_;
}

std::optional<AnalyzerInput> SpeakerEcho::buffer(const std::vector<float>& samples, const AnalyzerFormat& format) {
    if (samples.empty()) return std::nullopt;
    return AnalyzerInput::fromFloats(format, samples);
}

AnalyzerStream SpeakerEcho::cleaning(AnalyzerStream microphone) {
    AnalyzerStream cleaned;
    workers_.push_back(std::make_shared<AudioWorker>(clock_, [this, microphone, cleaned](AudioWorker& self) {
        ::pthread_setname_np(::pthread_self(), "call-echo");
        std::optional<AnalyzerFormat> accepted;
        bool refused = false;
        // The microphone's buffers wake it, and so does a stop; the timeout only has a consumer
        // that went away noticed while no sound comes.
        self.onStop([microphone] { microphone.wake(); });
        while (!self.stopRequested() && !cleaned.isCancelled()) {
            auto input = microphone.popFor(1s);
            if (!input) {
                // Finished alone isn't enough to leave: buffers queued before the end still have
                // to be cleaned.
                if (microphone.isFinished() && microphone.size() == 0) break;
                continue;
            }
            if (!accepted) {
                // The first buffer settles the format for the whole stream. After a refusal all
                // later buffers pass through untouched, and unusable_ is written just once.
                if (refused || !input->format.isSixteenKilohertzMono()) {
                    if (!refused) {
                        std::lock_guard lock(unusableLock_);
                        unusable_ = input->format.description();
                    }
                    refused = true;
                    cleaned.push(std::move(*input));
                    continue;
                }
                accepted = input->format;
            }
            const std::vector<float> samples = input->firstChannel();
            // Read before taking the lock, so waiting for addReference() doesn't shift the
            // microphone's time.
            const double at = hostSeconds_();
            std::vector<float> out;
            {
                std::lock_guard lock(removerLock_);
                // The levels are those of the blocks just cleaned: taken after them.
                const std::vector<float> cleanedNow = remover_->addMicrophone(samples, at);
                out = gate_.pass(cleanedNow, remover_->takeLevels());
            }
            // Pushed outside the lock. The gate may give nothing back yet, and then no buffer is
            // made.
            if (auto made = buffer(out, *accepted)) cleaned.push(std::move(*made));
        }
        if (accepted) {
            std::vector<float> rest;
            {
                std::lock_guard lock(removerLock_);
                rest = remover_->finish();
                rest = gate_.pass(rest, remover_->takeLevels());
                // What the gate still holds comes after the remover's tail has passed through it,
                // so the samples stay in order.
                const std::vector<float> held = gate_.finish();
                rest.insert(rest.end(), held.begin(), held.end());
            }
            if (auto made = buffer(rest, *accepted)) cleaned.push(std::move(*made));
        }
        // Reached from each way out of the loop, so the consumer sees the stream end.
        cleaned.finish();
    }));
    return cleaned;
}

}  // namespace corvane
