#pragma once

#include <QMetaObject>
#include <functional>
#include <set>

#include "Dictation/HoldGesture.hpp"
#include "Dictation/HoldKey.hpp"
#include "Platform/InputWatch/GlobalInputWatch.hpp"

namespace corvane {

// Watches the dictation hold key on the whole desktop and tells when it goes down on its own, when
// it comes up, and what else happens while it is held (a scroll, a key or a click, another
// modifier). It only listens: every key, click and scroll still reaches the window in front. Main
// thread only; the watch outlives the monitor.
class HoldKeyMonitor final {
public:
    using Key = HoldKey;

    explicit HoldKeyMonitor(GlobalInputWatch& watch) : watch_(watch) {}
    ~HoldKeyMonitor() { stop(); }
    HoldKeyMonitor(const HoldKeyMonitor&) = delete;
    HoldKeyMonitor& operator=(const HoldKeyMonitor&) = delete;

    // (Re)starts for `key`; true when the desktop let the watch begin. Passes through stop() first,
    // so a restart never leaves a second watch behind.
    bool start(Key key, std::function<void()> onDown, std::function<void()> onUp,
               std::function<bool(HoldInterruption)> onInterrupt);
    // Ends watching and forgets the actions; a hold under way reports no release.
    void stop();

    // The steps, as the watch's events drive them.
    void handle(uint64_t flags);
    void handleOtherInput(HoldInterruption interruption);

    bool isRunning() const { return running_; }
    bool isDown() const { return isDown_; }
    Key key() const { return key_; }

private:
    GlobalInputWatch& watch_;
    Key key_ = Key::control;
    bool running_ = false;
    bool isDown_ = false;
    bool cancelled_ = false;
    std::set<HoldInterruption> carriedOn_;
    std::function<void()> onDown_;
    std::function<void()> onUp_;
    std::function<bool(HoldInterruption)> onInterrupt_;
    QMetaObject::Connection modifiers_;
    QMetaObject::Connection others_;
};

}  // namespace corvane
