/*
 * Carries the arrange mode's drags from press to drop. A moved press that passes dragBegins leads
 * to run(), which stays in the drag's own event loop until the drop. Meanwhile a drop target asks
 * its subclass whether it takes the payload, marks itself and hands the drop on.
 */
#include "CorvaneApp/Widgets/Framework/ArrangeDrag.hpp"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QFontMetricsF>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QWidget>
#include <cmath>

#include "CorvaneApp/Widgets/WidgetViews/WidgetViewKit.hpp"
#include "IslandKit/Theme/Theme.hpp"

namespace corvane {

std::optional<std::string> dragPayload(const QMimeData* data, const char* type) {
    const QString name = QString::fromLatin1(type);
    if (!data || !data->hasFormat(name)) return std::nullopt;
    return data->data(name).toStdString();
}

namespace {

// The preview: the title in 11 pt medium with 6 pt padding on a 6 pt-radius row fill.
QPixmap preview(QWidget* source, const QString& title) {
    const QFont font = Theme::scaledFont(11, QFont::Medium);
    QFontMetricsF metrics(font);
    // Rounding up keeps the last glyph from being cut: a title 40.3 wide gives 41 + 12 = 53.
    const QSizeF size(std::ceil(metrics.horizontalAdvance(title)) + 12, std::ceil(metrics.height()) + 12);
    const qreal ratio = source->devicePixelRatioF();
    // The pixmap is sized in pixels and painted in points: 53 points at ratio 2 make 106 pixels.
    QPixmap pixmap((size * ratio).toSize());
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Theme::rowFill(source));
    painter.drawRoundedRect(QRectF(QPointF(), size), 6, 6);
    painter.setFont(font);
    painter.setPen(Theme::textPrimary(source));
    painter.drawText(QRectF(QPointF(), size), Qt::AlignCenter, title);
    return pixmap;
}

}  // namespace

void ArrangeDrag::run(QWidget* source, const char* type, const std::string& payload, const QString& title) {
    auto* data = new QMimeData;
    data->setData(QString::fromLatin1(type), QByteArray::fromStdString(payload));
    auto* drag = new QDrag(source);
    drag->setMimeData(data);
    drag->setPixmap(preview(source, title));
    // The drag runs its own event loop, in which the arrange mode may be closed.
    QPointer<ArrangeDrag> self(this);
    // A count and not a flag, as the nested loop could start a second run; the last one to end
    // emits.
    ++running_;
    drag->exec(Qt::MoveAction);
    // Once the object is gone, no member may be touched.
    if (!self) return;
    --running_;
    if (running_ == 0) emit finished();
}

bool dragBegins(const QMouseEvent* event, std::optional<QPoint>& pressedAt) {
    if (!(event->buttons() & Qt::LeftButton) || !pressedAt) return false;
    // Both axes add up: with a distance of 10, a move of 6 across and 4 down begins a drag.
    if ((event->position().toPoint() - *pressedAt).manhattanLength() < QApplication::startDragDistance()) return false;
    pressedAt.reset();
    return true;
}

void ArrangeDropTarget::dragEnterEvent(QDragEnterEvent* event) {
    if (!takesDrag(event->mimeData())) return event->ignore();
    event->acceptProposedAction();
    markDrop(true);
}

void ArrangeDropTarget::dragMoveEvent(QDragMoveEvent* event) {
    if (takesDrag(event->mimeData())) event->acceptProposedAction();
}

void ArrangeDropTarget::dragLeaveEvent(QDragLeaveEvent*) { markDrop(false); }

void ArrangeDropTarget::dropEvent(QDropEvent* event) {
    // Qt sends no leave event after a drop, so the mark is cleared here, even when the drop is
    // refused.
    markDrop(false);
    if (takeDrop(event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

}  // namespace corvane

#include "moc_ArrangeDrag.cpp"
