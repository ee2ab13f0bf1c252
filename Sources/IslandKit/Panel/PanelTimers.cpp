/*
 * Turns waits given in seconds into Qt single-shot timers tied to a context object. afterOnFrame
 * chains two stages, the delay and then a FrameBeat step, and a context gone by the end of the
 * delay ends the chain there.
 */
#include "IslandKit/Panel/PanelTimers.hpp"

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <cmath>

#include "IslandKit/Panel/FrameBeat.hpp"

namespace corvane {

namespace {

class EventLoopTimers final : public PanelTimers {
public:
    explicit EventLoopTimers(QObject* context) : context_(context) {}
    void after(double seconds, std::function<void()> callback) override {
        if (!context_) return;
        // Rounded to the nearest millisecond: 0.0166 s becomes 17 ms, where a plain cast would
        // give 16.
        QTimer::singleShot(int(std::lround(seconds * 1000)), Qt::PreciseTimer, context_.data(), std::move(callback));
    }
    void afterOnFrame(double seconds, std::function<void()> callback) override {
        after(seconds, [context = context_, callback = std::move(callback)]() mutable {
            if (!context) return;
            FrameBeat::start(context.data(), [callback = std::move(callback)] {
                callback();
                return false;
            });
        });
    }

private:
    QPointer<QObject> context_;
};

}  // namespace

std::unique_ptr<PanelTimers> PanelTimers::eventLoop(QObject* context) {
    return std::make_unique<EventLoopTimers>(context);
}

}  // namespace corvane
