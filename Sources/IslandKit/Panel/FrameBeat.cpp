#include "IslandKit/Panel/FrameBeat.hpp"

namespace corvane {

void FrameBeat::start(QObject* parent, std::function<bool()> tick) {
    auto* beat = new FrameBeat(parent, std::move(tick));
    // Starting sets the time to zero at once; the first tick is the timer's.
    beat->starting_ = true;
    beat->QAbstractAnimation::start();
    beat->starting_ = false;
}

void FrameBeat::updateCurrentTime(int) {
    if (starting_ || ended_) return;
    if (tick_()) return;
    ended_ = true;
    stop();
    deleteLater();
}

}  // namespace corvane
