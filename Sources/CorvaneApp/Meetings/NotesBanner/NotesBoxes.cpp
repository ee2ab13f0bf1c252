/*
 * Paints the rounded backgrounds behind the banner's content and holds that content in a one-item
 * layout. The layout's margins keep the content clear of the painted edge, and both boxes ask to
 * expand across the width. The notes card also keeps a live flag that picks its colours at the
 * next paint.
 */
#include "CorvaneApp/Meetings/NotesBanner/NotesBoxes.hpp"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "IslandKit/Theme/Theme.hpp"

namespace corvane {

namespace {

// Replaces the colour's own alpha instead of multiplying it.
QColor faded(QColor colour, double opacity) {
    colour.setAlphaF(float(opacity));
    return colour;
}

// With null content the layout and its margins are still set, so the box keeps its padding.
// Otherwise the layout makes the content a child of the box, which then owns it.
void frame(QWidget* box, QWidget* content, int horizontal, int vertical) {
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(horizontal, vertical, horizontal, vertical);
    layout->setSpacing(0);
    if (content) layout->addWidget(content);
    box->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

}  // namespace

NotesCardBox::NotesCardBox(QWidget* content, bool live, QWidget* parent) : QWidget(parent), live_(live) {
    frame(this, content, 10, 10);
}

void NotesCardBox::setLive(bool live) {
    if (live == live_) return;
    live_ = live;
    update();
}

void NotesCardBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF outer(rect());
    QPainterPath shape;
    shape.addRoundedRect(outer, 14, 14);
    const QColor violet = Theme::assistant();
    if (live_) {
        QLinearGradient fill(outer.topLeft(), outer.topRight());
        fill.setColorAt(0, faded(violet, 0.14));
        fill.setColorAt(1, faded(violet, 0.05));
        painter.fillPath(shape, fill);
    } else {
        painter.fillPath(shape, faded(Qt::white, 0.06));
    }
    // A 1-point pen straddles its path. Running it half a point inside the edge, with the radius
    // cut from 14 to 13.5, keeps the whole line within the widget instead of clipping its outer
    // half.
    QPainterPath inner;
    inner.addRoundedRect(outer.adjusted(0.5, 0.5, -0.5, -0.5), 13.5, 13.5);
    painter.setPen(QPen(live_ ? faded(violet, 0.28) : faded(Qt::white, 0.08), 1));
    painter.drawPath(inner);
}

BannerBox::BannerBox(QWidget* content, QWidget* parent) : QWidget(parent) { frame(this, content, 10, 7); }

void BannerBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 8, 8);
    painter.fillPath(shape, faded(Qt::white, 0.06));
}

}  // namespace corvane

#include "moc_NotesBoxes.cpp"
