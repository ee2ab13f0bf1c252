/*
 * Tracks whether the person is muted in a call, using up to two loops that feed one gate. start()
 * makes the gate and gives each loop a share of it. The button loop sends its tree work to the
 * accessibility thread and waits for each result, while the microphone loop asks for the app's
 * recording state directly. Both write timed observations with a cutoff, and log the first known
 * state and later changes. stop() ends the loops and leaves the gate readable.
 */
#include "CorvaneApp/Meetings/CallAudio/CallMuteWatcher.hpp"

#include "CallWatch/CallGlyph.hpp"
#include "CorvaneApp/Meetings/CallAudio/AudioWorker.hpp"
#include "CorvaneApp/Meetings/CallAudio/CallMuteReader.hpp"
#include "Platform/Accessibility/AccessibilityThread.hpp"

namespace corvane {

CallMuteWatcher::CallMuteWatcher(Services services, Log log)
    : services_(std::move(services)), log_(std::move(log)), gate_(std::make_shared<CallMuteGate>(services_.clock)) {}

CallMuteWatcher::~CallMuteWatcher() { stop(); }

void CallMuteWatcher::start(const OngoingCall& call) {
    stop();
    // A new gate keeps the previous call's observations out of this one. Ownership is shared, so a
    // gate handed out earlier stays valid for its holder.
    gate_ = std::make_shared<CallMuteGate>(services_.clock);
    auto gate = gate_;
    if (call.byHand && services_.isOnMicrophone)
        micLoop_ = std::make_unique<AudioWorker>(
            services_.clock, "mute-mic",
            [this, appId = call.appId, gate](AudioWorker& self) { watchMicrophone(self, appId, gate); });
    if (services_.thread && services_.tree)
        loop_ = std::make_unique<AudioWorker>(services_.clock, "mute-button",
                                              [this, call, gate](AudioWorker& self) { watchButton(self, call, gate); });
}

void CallMuteWatcher::stop() {
    // Both loops are asked to stop before either is let go, so their last waits overlap instead of
    // adding up.
    if (loop_) loop_->requestStop();
    if (micLoop_) micLoop_->requestStop();
    loop_.reset();
    micLoop_.reset();
}

void CallMuteWatcher::watchButton(AudioWorker& self, const OngoingCall& call,
                                  const std::shared_ptr<CallMuteGate>& gate) {
    AccessibilityThread& thread = *services_.thread;
    AccessibleTree& tree = *services_.tree;
    const auto family =
        CallGlyph::isBrowser(call.appId) ? CallMuteLabels::Family::browser : CallMuteLabels::Family::app;
    // The reader is made, used and let go on the accessibility thread only.
    std::shared_ptr<CallMuteReader> reader;
    // The call application's object on the bus, found afresh whenever it shows no window.
    const auto findApplication = [&] {
        // The first owned application wins. With no match, or no ownsCall, the reader stays as it
        // was, which is empty before the first find.
        for (auto& application : tree.applications())
            if (services_.ownsCall && services_.ownsCall(application.pid, call.appId)) {
                // The same object again keeps its reader, with its back-off and its notes told.
                if (!reader || reader->application().get() != application.element.get())
                    reader = std::make_shared<CallMuteReader>(tree, application.element, family, services_.clock);
                return;
            }
    };
    // The lambdas given to the thread capture locals by reference, which holds only because get()
    // keeps this frame in place until they have run.
    const bool trusted = thread
                             .run([&] {
                                 if (!tree.answers()) return false;
                                 findApplication();
                                 return true;
                             })
                             .get();
    if (!trusted) {
        log_("mute: can't see the call's mute button without the accessibility bus");
        gate->setButtonUnseen(true);
        return;
    }
    if (!reader) return;
    std::optional<bool> known;
    while (!self.stopRequested()) {
        // Taken before the look, so that waiting for the accessibility thread doesn't date the
        // reading late. With a time of 1000 s, the cutoff passed on is 940 s.
        const Date at = services_.clock->date();
        bool cannotSee = false;
        const auto look = thread
                              .run([&] {
                                  auto seen = reader->look();
                                  // Asked before findApplication(), which may replace the reader
                                  // that has just looked.
                                  cannotSee = reader->cannotSee();
                                  if (reader->foundNoWindow()) findApplication();
                                  return seen;
                              })
                              .get();
        if (self.stopRequested()) break;
        gate->setButtonUnseen(cannotSee);
        gate->observeButton(look.muted, at, at.addingSeconds(-kRemembered));
        if (look.note) log_("mute: " + *look.note);
        // An unknown reading leaves known alone, so muted, unknown, muted logs one line. known
        // starts empty, so the first definite reading is logged too.
        if (look.muted && look.muted != known) {
            log_(*look.muted ? "you: muted" : "you: unmuted");
            known = look.muted;
        }
        if (!self.wait(kLookPeriod)) break;
    }
    // Each break out of the loop leads here, so the reader is let go on its own thread before this
    // one ends.
    thread.run([&] { reader.reset(); }).wait();
}

void CallMuteWatcher::watchMicrophone(AudioWorker& self, const std::string& appId,
                                      const std::shared_ptr<CallMuteGate>& gate) {
    auto observe = [&](bool on) {
        const Date at = services_.clock->date();
        gate->observeOffMicrophone(!on, at, at.addingSeconds(-kRemembered));
    };
    // An unknown answer counts as on the microphone: only a clear absence silences the person.
    bool on = services_.isOnMicrophone(appId).value_or(true);
    observe(on);
    log_(on ? "you: the app is on the microphone" : "you: the app is off the microphone");
    while (self.wait(kMicrophonePeriod)) {
        const bool now = services_.isOnMicrophone(appId).value_or(true);
        // Each answer goes to the gate, but only a change is logged: after a start on the
        // microphone, on, on, off makes three observations and one line.
        observe(now);
        if (now != on) {
            log_(now ? "you: the app took the microphone" : "you: the app let go of the microphone");
            on = now;
        }
    }
}

}  // namespace corvane
