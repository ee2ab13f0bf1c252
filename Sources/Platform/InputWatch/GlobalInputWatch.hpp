#pragma once

#include <QObject>
#include <cstdint>
#include <vector>

#include "Dictation/DictationReadiness.hpp"

namespace corvane {

// A listen-only watch of the whole desktop's keyboard and pointer, whichever window is in front:
// it never takes, delays or changes an event. It reports the modifiers that are down (the bits of
// `modifierflags`) whenever they change, and that something else happened: a key press or a
// click, or a scroll. It keeps nothing else of a key, so a typed password leaves no trace here.
// Main thread only.
class GlobalInputWatch : public QObject {
    Q_OBJECT
public:
    enum class Other { keyOrClick, scroll };

    // The event kinds the watch asks for, in the desktop-neutral bits readiness measures: mouse
    // downs (1, 3, 25), key down (10), modifier changes (12) and scrolls (22).
    static constexpr uint64_t eventMask = 0x240140a;

    using QObject::QObject;

    // Begins watching; false when the desktop refuses (no input extension), and nothing runs.
    virtual bool start() = 0;
    virtual void stop() = 0;
    virtual bool isRunning() const = 0;
    // Whether the desktop lets this program watch input at all.
    virtual bool isGranted() const = 0;
    // What the desktop has selected for this program now: one entry while running.
    virtual std::vector<HoldKeyWatchFacts> ownTaps() const = 0;

signals:
    void modifiersChanged(quint64 flags);
    void otherInput(corvane::GlobalInputWatch::Other kind);
};

}  // namespace corvane
