/*
 * Fills two agent marks from SVG path strings and wraps them in a small fixed-size widget. The
 * paint functions turn the path data into a painter path fitted to a given square, and save and
 * restore the painter so that the caller's state survives. The widget keeps which mark to draw and
 * its size, and calls the matching function when it repaints.
 */
#include "CorvaneApp/GateCards/AgentMarks.hpp"

#include <QLinearGradient>
#include <QPainter>
#include <cmath>

#include "IslandKit/Symbols/SVGShape.hpp"
#include "IslandKit/Theme/Theme.hpp"

namespace corvane {

void paintClaudeMark(QPainter& painter, const QRectF& square, const QWidget* view) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(painterPath(SVGPath(std::string(kClaudeMarkPath), 24, true), square), Theme::claudeCoral(view));
    painter.restore();
}

// Unlike the other mark this takes no widget, because its gradient colours are fixed here.
void paintCodexMark(QPainter& painter, const QRectF& square) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // From near the top to near the bottom of the mark's frame.
    QLinearGradient gradient(square.left() + 0.5 * square.width(), square.top() + 0.125 * square.height(),
                             square.left() + 0.5 * square.width(), square.top() + 0.875 * square.height());
    gradient.setColorAt(0, QColor::fromRgbF(0.694f, 0.655f, 1.0f));
    gradient.setColorAt(0.5, QColor::fromRgbF(0.478f, 0.616f, 1.0f));
    gradient.setColorAt(1, QColor::fromRgbF(0.224f, 0.255f, 1.0f));
    painter.fillPath(painterPath(SVGPath(std::string(kCodexMarkPath), 24, true), square), gradient);
    painter.restore();
}

AgentMarkView::AgentMarkView(Mark mark, double size, QWidget* parent) : QWidget(parent), mark_(mark), size_(size) {
    const int side = static_cast<int>(std::ceil(size));
    setFixedSize(side, side);
    setAccessibleName(QString());
    // Clicks pass through to whatever lies beneath the mark.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

QSize AgentMarkView::sizeHint() const {
    const int side = static_cast<int>(std::ceil(size_));
    return {side, side};
}

void AgentMarkView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The widget's side is rounded up, so a fractional size is centred: 12.5 gives a 13-point
    // widget and an offset of 0.25.
    const QRectF square((width() - size_) / 2, (height() - size_) / 2, size_, size_);
    if (mark_ == Mark::claude)
        paintClaudeMark(painter, square, this);
    else
        paintCodexMark(painter, square);
}

}  // namespace corvane

#include "moc_AgentMarks.cpp"
