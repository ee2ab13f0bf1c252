#include "CorvaneApp/IslandModel/IslandClock.hpp"

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QTimerEvent>
#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "IslandKit/Panel/FrameBeat.hpp"

namespace corvane {

std::unique_ptr<IslandClock::Task> IslandClock::after(double seconds, std::function<void()> callback) {
    auto cancelled = std::make_shared<bool>(false);
    auto disarm = scheduleDisarmable(seconds, [cancelled, callback = std::move(callback)] {
        if (!*cancelled) callback();
    });
    return std::make_unique<Task>(cancelled, std::move(disarm));
}

std::unique_ptr<IslandClock::Task> IslandClock::everyFrame(std::function<void()> tick) {
    auto cancelled = std::make_shared<bool>(false);
    // Each wake-up holds the beat; the beat holds itself only weakly, so it ends with the last one.
    auto beat = std::make_shared<std::function<void()>>();
    *beat = [this, cancelled, tick = std::move(tick), self = std::weak_ptr<std::function<void()>>(beat)] {
        if (*cancelled) return;
        tick();
        if (*cancelled) return;
        if (auto next = self.lock()) schedule(frame, [next] { (*next)(); });
    };
    schedule(frame, [beat] { (*beat)(); });
    return std::make_unique<Task>(cancelled);
}

namespace {

// Runs callbacks once each from timers of its own, each taken back by the serial number it was
// armed with: the toolkit gives a fired timer's id to the next one armed, so an id alone could
// take back a stranger's wake-up.
class TimerHost final : public QObject {
public:
    struct WakeUp {
        int timer = 0;
        unsigned long long serial = 0;
    };

    using QObject::QObject;

    WakeUp arm(int ms, std::function<void()> callback) {
        const int timer = startTimer(ms, ms < 2000 ? Qt::PreciseTimer : Qt::CoarseTimer);
        if (timer == 0) return {};
        const WakeUp wakeUp{timer, ++serials_};
        armed_[timer] = {wakeUp.serial, std::move(callback)};
        return wakeUp;
    }

    void disarm(WakeUp wakeUp) {
        const auto found = armed_.find(wakeUp.timer);
        if (found == armed_.end() || found->second.serial != wakeUp.serial) return;
        armed_.erase(found);
        killTimer(wakeUp.timer);
    }

protected:
    void timerEvent(QTimerEvent* event) override {
        const int timer = event->timerId();
        const auto found = armed_.find(timer);
        if (found == armed_.end()) return QObject::timerEvent(event);
        killTimer(timer);
        // Out of the table before it runs: the callback may arm the next wake-up, or take back its own.
        std::function<void()> callback = std::move(found->second.callback);
        armed_.erase(found);
        callback();
    }

private:
    struct Armed {
        unsigned long long serial = 0;
        std::function<void()> callback;
    };
    std::unordered_map<int, Armed> armed_;
    unsigned long long serials_ = 0;
};

class EventLoopClock final : public IslandClock {
public:
    explicit EventLoopClock(QObject* context) : context_(context) {}
    Date now() const override { return Date::now(); }

    std::unique_ptr<Task> everyFrame(std::function<void()> tick) override {
        auto cancelled = std::make_shared<bool>(!context_);
        if (context_)
            FrameBeat::start(context_.data(), [cancelled, tick = std::move(tick)] {
                if (!*cancelled) tick();
                return !*cancelled;
            });
        return std::make_unique<Task>(cancelled);
    }

protected:
    void schedule(double seconds, std::function<void()> callback) override {
        if (!context_) return;
        const int ms = int(std::clamp(std::ceil(seconds * 1000.0), 0.0, 2.0e9));
        QTimer::singleShot(ms, context_.data(), std::move(callback));
    }

    // A wake-up of its own, taken back when cancelled: a wait put off again and again (the wave's
    // pump at each delivery of the tap, a hover's delay) leaves no stale timer behind to wake the
    // loop. Its timer is one of the host's rather than an object of its own, which each put-off
    // would make, and post the deletion of, anew.
    std::function<void()> scheduleDisarmable(double seconds, std::function<void()> callback) override {
        if (!context_) return {};
        if (!host_) host_ = new TimerHost(context_.data());
        const int ms = int(std::clamp(std::ceil(seconds * 1000.0), 0.0, 2.0e9));
        const auto wakeUp = host_->arm(ms, std::move(callback));
        return [host = host_, wakeUp] {
            if (host) host->disarm(wakeUp);
        };
    }

private:
    QPointer<QObject> context_;
    QPointer<TimerHost> host_;
};

}  // namespace

std::unique_ptr<IslandClock> IslandClock::eventLoop(QObject* context) {
    return std::make_unique<EventLoopClock>(context);
}

}  // namespace corvane
