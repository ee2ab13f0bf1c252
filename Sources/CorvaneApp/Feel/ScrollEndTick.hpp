#pragma once

#include <QObject>
#include <functional>
#include <optional>

#include "Island/ScrollEnd.hpp"

class QAbstractScrollArea;
class QScrollBar;

namespace corvane {

class Moments;

// Announces "scrolledToEnd" when the person's own scrolling brings a list to its start or end.
// Qt's X11 backend seldom reports scroll phases, so a wheel or touchpad event that begins, updates
// or carries no phase counts as the person scrolling until `window` after the last such event, and
// a drag of the scroll bar counts while it is pressed. Momentum, animated and programmatic scrolls
// never count. Lives as a child of the scroll area it watches. Main thread only.
class ScrollEndTick final : public QObject {
public:
    static constexpr double window = 0.150;  // seconds

    // `seconds` is a steady clock in seconds (by default the monotonic clock); tests pass their own.
    ScrollEndTick(QAbstractScrollArea* area, Qt::Orientation axis, Moments& moments,
                  std::function<double()> seconds = {});

    bool scrolling() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QScrollBar* bar() const;
    void readEdge();

    QAbstractScrollArea* area_;
    Qt::Orientation axis_;
    Moments& moments_;
    std::function<double()> seconds_;
    std::optional<ScrollEnd> edge_;
    std::optional<double> wheelUntil_;
    bool pressed_ = false;
};

}  // namespace corvane
