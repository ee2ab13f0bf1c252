#pragma once

#include <functional>
#include <memory>

class QObject;

namespace corvane {

// Where the presenter's waits come from: every delay runs its callback on the main thread once.
// The app uses the event loop's timers; tests use a source they advance by hand.
class PanelTimers {
public:
    virtual ~PanelTimers() = default;
    virtual void after(double seconds, std::function<void()> callback) = 0;
    // The same, and then on the next step of the animations: what the callback changes is painted
    // with that frame rather than between two. A source without that beat runs it after `seconds`.
    virtual void afterOnFrame(double seconds, std::function<void()> callback) { after(seconds, std::move(callback)); }

    // Qt timers owned by `context`: a callback never outlives it.
    static std::unique_ptr<PanelTimers> eventLoop(QObject* context);
};

}  // namespace corvane
