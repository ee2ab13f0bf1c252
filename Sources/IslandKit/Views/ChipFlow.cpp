/*
 * Places items left to right at their size hints and wraps to a new row when the next one doesn't
 * fit. Measuring and placing both take their row breaks from rows(), so the height reported for a
 * width matches what setGeometry lays out there. Rows are worked out anew on each call.
 */
#include "IslandKit/Views/ChipFlow.hpp"

#include <QWidget>
#include <algorithm>
#include <cmath>
#include <limits>

namespace corvane {

ChipFlow::ChipFlow(double spacing, double rowSpacing, QWidget* parent)
    : QLayout(parent), spacing_(spacing), rowSpacing_(rowSpacing) {
    // Margins stay at zero because neither measuring nor placing counts them.
    setContentsMargins(0, 0, 0, 0);
}

ChipFlow::~ChipFlow() {
    while (QLayoutItem* item = takeAt(0)) delete item;
}

void ChipFlow::addItem(QLayoutItem* item) { items_.append(item); }

QLayoutItem* ChipFlow::itemAt(int index) const { return index >= 0 && index < items_.size() ? items_[index] : nullptr; }

QLayoutItem* ChipFlow::takeAt(int index) {
    return index >= 0 && index < items_.size() ? items_.takeAt(index) : nullptr;
}

// With a spacing of 6 and a width of 100, chips of 40, 50 and 30 break after the second: 40, then
// 96, then 132 is too wide. A row's first chip is taken however wide it is, and an empty layout
// still gives one empty row.
std::vector<ChipFlow::Row> ChipFlow::rows(double maxWidth) const {
    std::vector<Row> rows(1);
    for (int i = 0; i < items_.size(); ++i) {
        QSize ideal = items_[i]->sizeHint();
        double w = ideal.width(), h = ideal.height();
        // Fetched again on each pass, since push_back may move the rows.
        Row* last = &rows.back();
        if (!last->indices.empty()) {
            double candidate = last->width + spacing_ + w;
            if (maxWidth < candidate) {
                rows.push_back(Row{{i}, w, h});
                continue;
            }
            last->width = candidate;
        } else {
            last->width = w;
        }
        last->indices.push_back(i);
        last->height = std::max(last->height, h);
    }
    return rows;
}

QSizeF ChipFlow::sizeThatFits(double maxWidth) const {
    std::vector<Row> all = rows(maxWidth);
    double widest = 0, height = 0;
    bool any = false;
    for (const Row& row : all) {
        if (row.indices.empty()) continue;
        any = true;
        widest = std::max(widest, row.width);
    }
    for (const Row& row : all) height += row.height;
    // Can't go negative, as rows() returns at least one row.
    height += rowSpacing_ * double(all.size() - 1);
    return {any ? std::min(maxWidth, widest) : 0, height};
}

QSize ChipFlow::sizeHint() const {
    // With no limit on the width nothing wraps, so the ideal size is a single row.
    QSizeF size = sizeThatFits(std::numeric_limits<double>::infinity());
    return {int(std::ceil(size.width())), int(std::ceil(size.height()))};
}

QSize ChipFlow::minimumSize() const {
    // At least the widest chip, which never shrinks.
    int widest = 0;
    for (QLayoutItem* item : items_) widest = std::max(widest, item->sizeHint().width());
    return {widest, heightForWidth(widest)};
}

int ChipFlow::heightForWidth(int width) const { return int(std::ceil(sizeThatFits(width).height())); }

void ChipFlow::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    double y = rect.top();
    for (const Row& row : rows(rect.width())) {
        double x = rect.left();
        for (int index : row.indices) {
            QSize ideal = items_[index]->sizeHint();
            // Centres the chip in its row: 20 high in a row of 28 starts 4 lower.
            double top = y + (row.height - ideal.height()) * 0.5;
            // Only the placed point is rounded; x and y keep their fractions, so rounding errors
            // don't add up along a row.
            items_[index]->setGeometry(QRect(QPoint(int(std::lround(x)), int(std::lround(top))), ideal));
            x += ideal.width() + spacing_;
        }
        y += row.height + rowSpacing_;
    }
}

}  // namespace corvane

#include "moc_ChipFlow.cpp"
