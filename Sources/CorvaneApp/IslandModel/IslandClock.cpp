#include "CorvaneApp/IslandModel/IslandClock.hpp"

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <cmath>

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

    // A timer of its own, stopped when the wake-up is cancelled: a wait put off again and again
    // (the wave's pump, a hover's delay) leaves no stale timer behind to wake the loop.
    std::function<void()> scheduleDisarmable(double seconds, std::function<void()> callback) override {
        if (!context_) return {};
        const int ms = int(std::clamp(std::ceil(seconds * 1000.0), 0.0, 2.0e9));
        auto* timer = new QTimer(context_.data());
        timer->setSingleShot(true);
        timer->setTimerType(ms < 2000 ? Qt::PreciseTimer : Qt::CoarseTimer);
        QObject::connect(timer, &QTimer::timeout, timer, [timer, callback = std::move(callback)] {
            // Gone once this returns, even when the callback cancels its own task.
            timer->deleteLater();
            callback();
        });
        timer->start(ms);
        return [timer = QPointer<QTimer>(timer)] {
            if (!timer) return;
            timer->stop();
            timer->deleteLater();
        };
    }

private:
    QPointer<QObject> context_;
};

}  // namespace

std::unique_ptr<IslandClock> IslandClock::eventLoop(QObject* context) {
    return std::make_unique<EventLoopClock>(context);
}

}  // namespace corvane
