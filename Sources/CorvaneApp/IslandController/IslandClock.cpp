#include "CorvaneApp/IslandController/IslandClock.hpp"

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

namespace {

class EventLoopClock final : public IslandClock {
public:
    explicit EventLoopClock(QObject* context) : context_(context) {}
    Date now() const override { return Date::now(); }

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
