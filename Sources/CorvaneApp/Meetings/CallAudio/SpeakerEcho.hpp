#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "CorvaneApp/Meetings/CallAudio/CallInput.hpp"
#include "CorvaneEcho/EchoRemover.hpp"

namespace corvane {

// The echo cleaner of one call: what the speakers played (fed by the speakers tap) taken out of
// the person's microphone. One per call, and one cleaning over the person's side input's output,
// so that a microphone restart never flushes the remover (that would leave the restart's gap out
// of its sample count and move the echo out of its delay search). The cleaned sound is silenced
// where it is the far side's leftover echo alone, which the person's recogniser would otherwise
// spend most of a core decoding.
class SpeakerEcho {
public:
    using HostClock = std::function<double()>;  // CLOCK_MONOTONIC seconds, the speakers tap's too
    static double monotonicSeconds();

    explicit SpeakerEcho(std::shared_ptr<Clock> clock, HostClock hostSeconds = &SpeakerEcho::monotonicSeconds);
    ~SpeakerEcho();
    SpeakerEcho(const SpeakerEcho&) = delete;
    SpeakerEcho& operator=(const SpeakerEcho&) = delete;

    // The microphone cleaned: 16 kHz mono 16-bit or float is cleaned, anything else passes as it
    // came and unusable() says why. Cancelling the returned stream stops the work.
    AnalyzerStream cleaning(AnalyzerStream microphone);

    void addReference(const std::vector<float>& samples, double at);
    echo::EchoRemover::Report report() const;
    // What the echo-alone gate let through and silenced so far, and its log line.
    echo::EchoOnlyGate::Counts gated() const;
    static std::string gateLine(const echo::EchoOnlyGate::Counts& counts);
    std::optional<std::string> unusable() const;

    // A buffer of `format` from float samples; none for none.
    static std::optional<AnalyzerInput> buffer(const std::vector<float>& samples, const AnalyzerFormat& format);

private:
    std::shared_ptr<Clock> clock_;
    HostClock hostSeconds_;
    mutable std::mutex removerLock_;
    std::unique_ptr<echo::EchoRemover> remover_;
    // After the remover, under its lock: what is echo alone reaches the person's recogniser as
    // silence.
    echo::EchoOnlyGate gate_;
    mutable std::mutex unusableLock_;
    std::optional<std::string> unusable_;
    std::vector<std::shared_ptr<class AudioWorker>> workers_;
};

}  // namespace corvane
