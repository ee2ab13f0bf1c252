/*
 * Turns the watch's modifier flags and other input into press, release and interruption callbacks
 * for one hold key. start() connects both signals to the two handlers, which share the state of
 * the hold under way: whether the key is down, whether the hold was cancelled, and which
 * interruptions it has already carried on through.
 */
#include "CorvaneApp/Dictation/HoldKeyMonitor.hpp"

namespace corvane {

bool HoldKeyMonitor::start(Key key, std::function<void()> onDown, std::function<void()> onUp,
                           std::function<bool(HoldInterruption)> onInterrupt) {
    stop();
    key_ = key;
    onDown_ = std::move(onDown);
    onUp_ = std::move(onUp);
    onInterrupt_ = std::move(onInterrupt);
    // On failure running_ stays false, so a later stop() does not stop a watch this monitor never
    // started.
    if (!watch_.start()) return false;
    running_ = true;
    modifiers_ = QObject::connect(&watch_, &GlobalInputWatch::modifiersChanged, &watch_,
                                  [this](quint64 flags) { handle(flags); });
    others_ = QObject::connect(&watch_, &GlobalInputWatch::otherInput, &watch_, [this](GlobalInputWatch::Other kind) {
        handleOtherInput(kind == GlobalInputWatch::Other::scroll ? HoldInterruption::scroll
                                                                 : HoldInterruption::keyOrClick);
    });
    return true;
}

void HoldKeyMonitor::stop() {
    QObject::disconnect(modifiers_);
    QObject::disconnect(others_);
    if (running_) watch_.stop();
    running_ = false;
    isDown_ = false;
    cancelled_ = false;
    carriedOn_.clear();
    onDown_ = nullptr;
    onUp_ = nullptr;
    onInterrupt_ = nullptr;
}

void HoldKeyMonitor::handle(uint64_t flags) {
    const bool keyDown = holdkey::isDown(key_, flags);
    const bool other = holdkey::hasOtherModifier(key_, flags);
    if (!isDown_) {
        if (!keyDown || other) return;  // up, or the key is part of a chord
        isDown_ = true;
        cancelled_ = false;
        carriedOn_.clear();
        if (onDown_) onDown_();
        return;
    }
    if (!keyDown) {
        isDown_ = false;
        // The interruption already ended this hold, so its release is swallowed and onUp_ hears
        // nothing.
        if (cancelled_) {
            cancelled_ = false;
            return;
        }
        if (onUp_) onUp_();
        return;
    }
    if (other) handleOtherInput(HoldInterruption::modifier);
}

void HoldKeyMonitor::handleOtherInput(HoldInterruption interruption) {
    if (!isDown_ || cancelled_) return;
    // A kind that was carried on through is not asked about again in this hold: three scrolls ask
    // once, while a click after them still asks.
    if (carriedOn_.count(interruption)) return;
    // An action may stop the monitor; what it answers still settles this hold.
    const auto ask = onInterrupt_;
    // False means the hold goes on. True, or no callback at all, marks it cancelled until the key
    // comes up.
    if (ask && !ask(interruption)) {
        carriedOn_.insert(interruption);
        return;
    }
    cancelled_ = true;
}

}  // namespace corvane
