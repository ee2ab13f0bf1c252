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

private:
    QPointer<QObject> context_;
};

}  // namespace

std::unique_ptr<IslandClock> IslandClock::eventLoop(QObject* context) {
    return std::make_unique<EventLoopClock>(context);
}

}  // namespace corvane
