/*
 * Stacks rows top to bottom without a QLayout. One routine, lay(), both measures and places, so
 * the height reported for a width is the height the rows take at it. Adding rows or padding only
 * announces a new size; the rows are placed on a resize or a layout request. Hairlines are read
 * from where the rows were last placed.
 */
#include "CorvaneApp/Meetings/CallsPage/CallNotesColumn.hpp"

#include <QEvent>
#include <QPainter>
#include <cmath>

namespace corvane {

CallNotesColumn::CallNotesColumn(QWidget* parent) : QWidget(parent) {
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void CallNotesColumn::setPadding(double top, double side, double bottom) {
    top_ = top;
    side_ = side;
    bottom_ = bottom;
    updateGeometry();
}

void CallNotesColumn::addRow(Row row) {
    // The column becomes the view's parent and so its owner; a row without a view is plain space.
    if (row.view) row.view->setParent(this);
    rows_.push_back(row);
    updateGeometry();
}

void CallNotesColumn::addSpace(double height) { addRow(Row{nullptr, height}); }

double CallNotesColumn::lay(double width, bool place) const {
    double y = top_;
    const double inner = std::max(1.0, width - 2 * side_);
    for (const auto& row : rows_) {
        // A hidden row takes no room, nor does its space.
        if (row.view && row.view->isHidden()) continue;
        y += row.above;
        if (!row.view) {
            y += row.below;
            continue;
        }
        // With inner 400, indent 20 and reach 8 the view is 396 wide and starts 12 past the side
        // padding, so it ends 8 beyond the column's right edge.
        const double room = std::max(1.0, inner - row.indent + 2 * row.reach);
        double w = room;
        if (row.natural) w = std::min(room, static_cast<double>(row.view->sizeHint().width()));
        const int rowWidth = static_cast<int>(std::floor(w));
        const double h =
            row.view->hasHeightForWidth() ? row.view->heightForWidth(rowWidth) : row.view->sizeHint().height();
        if (place) {
            double x = side_ + row.indent - row.reach;
            // Lines the right edge up with the column's, plus the reach; the indent shifts only
            // leading rows.
            if (row.natural && row.trailing) x = side_ + inner - w + row.reach;
            row.view->setGeometry(static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y)), rowWidth,
                                  static_cast<int>(std::ceil(h)));
        }
        y += std::ceil(h) + row.below;
    }
    return y + bottom_;
}

int CallNotesColumn::heightForWidth(int width) const { return static_cast<int>(std::ceil(lay(width, false))); }

QSize CallNotesColumn::sizeHint() const { return {460, heightForWidth(460)}; }

void CallNotesColumn::resizeEvent(QResizeEvent*) { lay(width(), true); }

bool CallNotesColumn::event(QEvent* event) {
    // A row that changed its size (a word row opening its field) lays the column out again.
    if (event->type() == QEvent::LayoutRequest) {
        // The parent is told of the new height, and the rows are placed at once, because an
        // unchanged own size would bring no resize event.
        updateGeometry();
        lay(width(), true);
    }
    return QWidget::event(event);
}

std::vector<QRectF> CallNotesColumn::hairlines() const {
    std::vector<QRectF> lines;
    for (const auto& row : rows_)
        if (row.hairline && row.view && !row.view->isHidden()) {
            const QRect at = row.view->geometry();
            lines.emplace_back(side_ + row.indent, at.top(), std::max(0.0, width() - 2 * side_ - row.indent), 1);
        }
    return lines;
}

void CallNotesColumn::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QColor white(255, 255, 255);
    white.setAlphaF(static_cast<float>(hairlineAlpha_));
    for (const auto& line : hairlines()) painter.fillRect(line, white);
}

}  // namespace corvane

#include "moc_CallNotesColumn.cpp"
