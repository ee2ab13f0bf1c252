/*
 * Watches one scroll bar of a scroll area and announces a moment when a scroll by the person's
 * hand brings it to the start or end. An event filter notes hand-driven wheel events, and the
 * bar's pressed and released signals note a drag. Value and range changes lead to readEdge(),
 * which announces only if the edge is new and scrolling() holds at that instant.
 */
#include "CorvaneApp/Feel/ScrollEndTick.hpp"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QScrollBar>
#include <QWheelEvent>
#include <chrono>

#include "CorvaneApp/IslandModel/Moments.hpp"

namespace corvane {

namespace {

double monotonicSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Only a hand on the wheel or touchpad moves the list itself; momentum is the list coasting.
bool isHandScroll(Qt::ScrollPhase phase) {
    return phase == Qt::NoScrollPhase || phase == Qt::ScrollBegin || phase == Qt::ScrollUpdate;
}

}  // namespace

ScrollEndTick::ScrollEndTick(QAbstractScrollArea* area, Qt::Orientation axis, Moments& moments,
                             std::function<double()> seconds)
    : QObject(area), area_(area), axis_(axis), moments_(moments), seconds_(std::move(seconds)) {
    if (!seconds_) seconds_ = monotonicSeconds;
    area_->installEventFilter(this);
    area_->viewport()->installEventFilter(this);
    for (QScrollBar* scrollBar : {area_->verticalScrollBar(), area_->horizontalScrollBar()})
        scrollBar->installEventFilter(this);
    QScrollBar* watched = bar();
    connect(watched, &QScrollBar::sliderPressed, this, [this] { pressed_ = true; });
    connect(watched, &QScrollBar::sliderReleased, this, [this] { pressed_ = false; });
    connect(watched, &QScrollBar::valueChanged, this, [this] { readEdge(); });
    connect(watched, &QScrollBar::rangeChanged, this, [this] { readEdge(); });
    // The starting edge is stored without an announcement, so a list that opens at its start stays
    // silent. The content length is the range plus one page: a range of 0 to 300 with a page step
    // of 100 gives 400.
    edge_ = scrollEnd::at(watched->value() - watched->minimum(),
                          watched->maximum() - watched->minimum() + watched->pageStep(), watched->pageStep());
}

QScrollBar* ScrollEndTick::bar() const {
    return axis_ == Qt::Vertical ? area_->verticalScrollBar() : area_->horizontalScrollBar();
}

bool ScrollEndTick::scrolling() const { return pressed_ || (wheelUntil_ && seconds_() < *wheelUntil_); }

bool ScrollEndTick::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Wheel) {
        // The filter runs before the widget handles the event, so the deadline is already set when
        // the resulting value change reaches readEdge(). An event at 10.00 s counts until 10.15 s.
        if (isHandScroll(static_cast<QWheelEvent*>(event)->phase())) wheelUntil_ = seconds_() + window;
    } else if (watched == area_ && event->type() == QEvent::Show) {
        // Shown anew: no scroll of the person is under way yet.
        wheelUntil_.reset();
        pressed_ = false;
    }
    return QObject::eventFilter(watched, event);
}

void ScrollEndTick::readEdge() {
    const QScrollBar* scrollBar = bar();
    const double visible = scrollBar->pageStep();
    const auto edge = scrollEnd::at(scrollBar->value() - scrollBar->minimum(),
                                    scrollBar->maximum() - scrollBar->minimum() + visible, visible);
    if (edge == edge_) return;
    const auto earlier = edge_;
    // Stored even when nothing is announced; otherwise a programmatic jump to the end would be
    // reported at the person's next small scroll there.
    edge_ = edge;
    if (scrolling() && scrollEnd::reached(earlier, edge))
        moments_.announce(Moment::scrolledToEnd, std::string(edge == ScrollEnd::start ? "start" : "end"), Date::now());
}

}  // namespace corvane
