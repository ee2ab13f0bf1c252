#include "CorvaneApp/IslandController/IslandClock.hpp"

#include <QAbstractAnimation>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <cmath>

namespace corvane {

std::unique_ptr<IslandClock::Task> IslandClock::after(double seconds, std::function<void()> callback) {
    auto cancelled = std::make_shared<bool>(false);
    schedule(seconds, [cancelled, callback = std::move(callback)] {
        if (!*cancelled) callback();
    });
    return std::make_unique<Task>(cancelled);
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

// An animation without an end that only ticks: Qt steps every running animation in one timer
// event, and the panel paints what they changed after it.
class FrameBeat final : public QAbstractAnimation {
public:
    FrameBeat(QObject* parent, std::shared_ptr<bool> cancelled, std::function<void()> tick)
        : QAbstractAnimation(parent), cancelled_(std::move(cancelled)), tick_(std::move(tick)) {}

    void begin() {
        // Starting sets the time to zero at once; the first tick is the timer's.
        starting_ = true;
        start();
        starting_ = false;
    }
    int duration() const override { return -1; }

protected:
    void updateCurrentTime(int) override {
        if (starting_ || ended_) return;
        if (!*cancelled_) tick_();
        if (*cancelled_) {
            ended_ = true;
            stop();
            deleteLater();
        }
    }

private:
    std::shared_ptr<bool> cancelled_;
    std::function<void()> tick_;
    bool starting_ = false;
    bool ended_ = false;
};

class EventLoopClock final : public IslandClock {
public:
    explicit EventLoopClock(QObject* context) : context_(context) {}
    Date now() const override { return Date::now(); }

    std::unique_ptr<Task> everyFrame(std::function<void()> tick) override {
        auto cancelled = std::make_shared<bool>(!context_);
        if (context_) (new FrameBeat(context_.data(), cancelled, std::move(tick)))->begin();
        return std::make_unique<Task>(cancelled);
    }

protected:
    void schedule(double seconds, std::function<void()> callback) override {
        if (!context_) return;
        const int ms = int(std::clamp(std::ceil(seconds * 1000.0), 0.0, 2.0e9));
        QTimer::singleShot(ms, context_.data(), std::move(callback));
    }

private:
    QPointer<QObject> context_;
};

}  // namespace

std::unique_ptr<IslandClock> IslandClock::eventLoop(QObject* context) {
    return std::make_unique<EventLoopClock>(context);
}

}  // namespace corvane
