#pragma once

#include <sys/types.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "CallDetection/OngoingCall.hpp"
#include "CorvaneApp/Meetings/CallAudio/CallMuteGate.hpp"
#include "Foundation/Clock.hpp"

namespace corvane {

class AccessibilityThread;
class AccessibleTree;
class AudioWorker;

// Finds out when the person is muted in the call and writes it into the gate's timelines: the
// call application's mute button read about every 0.3 s on the accessibility thread, and, for
// notes started by hand, whether the application holds the microphone, asked every 0.5 s.
// Driven from the main thread; its loops run on threads of their own. It never switches the
// desktop's accessibility on for everyone: a browser shows its tree when the person has it on, or
// when started with --force-renderer-accessibility.
class CallMuteWatcher {
public:
    using Log = std::function<void(const std::string&)>;  // called from the loops' threads
    struct Services {
        std::shared_ptr<Clock> clock;
        AccessibilityThread* thread = nullptr;  // where `tree` is used, and only there
        std::shared_ptr<AccessibleTree> tree;
        // Whether the process belongs to the application of the call's app id (the owner walk).
        std::function<bool(pid_t, const std::string& appId)> ownsCall;
        // Whether the application holds a recording stream of the sound server; none: unknown.
        std::function<std::optional<bool>(const std::string& appId)> isOnMicrophone;
    };
    static constexpr double kLookPeriod = 0.3;        // s after each look
    static constexpr double kMicrophonePeriod = 0.5;  // s
    static constexpr double kRemembered = 60;         // s of timeline kept

    CallMuteWatcher(Services services, Log log);
    ~CallMuteWatcher();
    CallMuteWatcher(const CallMuteWatcher&) = delete;
    CallMuteWatcher& operator=(const CallMuteWatcher&) = delete;

    // Restarts both watches for `call` with a new gate; returns at once.
    void start(const OngoingCall& call);
    // Ends both watches (waiting for a look under way, at most one search); the gate stays as it is.
    void stop();
    std::shared_ptr<CallMuteGate> gate() const { return gate_; }

private:
    void watchButton(AudioWorker& self, const OngoingCall& call, const std::shared_ptr<CallMuteGate>& gate);
    void watchMicrophone(AudioWorker& self, const std::string& appId, const std::shared_ptr<CallMuteGate>& gate);

    Services services_;
    Log log_;
    std::shared_ptr<CallMuteGate> gate_;
    std::unique_ptr<AudioWorker> loop_;
    std::unique_ptr<AudioWorker> micLoop_;
};

}  // namespace corvane
