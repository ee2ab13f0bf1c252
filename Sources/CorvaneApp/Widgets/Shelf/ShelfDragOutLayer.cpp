#include "CorvaneApp/Widgets/Shelf/ShelfDragOutLayer.hpp"

#include <QCoreApplication>
#include <QDrag>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QWidget>
#include <algorithm>
#include <memory>
#include <utility>

#include "CorvaneApp/Widgets/Shelf/ShelfThumbnails.hpp"

namespace corvane {

namespace {

// The files of a drag out; notes whether a receiver asked for them once the drop was made. A file
// manager takes them only after the drop, so a drop that never asked delivered nothing.
struct Handover {
    bool dropped = false;
    bool taken = false;
};

class DragOutData final : public QMimeData {
public:
    // Outlives the data, which goes with the drag.
    std::shared_ptr<Handover> handover = std::make_shared<Handover>();

protected:
    QVariant retrieveData(const QString& type, QMetaType preferred) const override {
        if (handover->dropped) handover->taken = true;
        return QMimeData::retrieveData(type, preferred);
    }
};

// Sees the pointer moves of a running drag. The platform's drag loop takes every move through a
// filter on the application that swallows it; a filter installed after that one runs before it,
// so this one is put in place once the loop runs and only looks.
class DragMoveWatch final : public QObject {
public:
    explicit DragMoveWatch(std::function<void(QPoint)> seen) : seen_(std::move(seen)) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::MouseMove) seen_(static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
        return false;
    }

private:
    std::function<void(QPoint)> seen_;
};

}  // namespace

ShelfDragOutLayer::ShelfDragOutLayer(QWidget* tile) : QObject(tile), tile_(tile) {
    tile->installEventFilter(this);
    iconFor = [](const std::filesystem::path& path) { return ShelfThumbnails::icon(path, 64); };
    runDrag = [this](QDrag& drag) { return drag.exec(offered_, Qt::CopyAction); };
}

ShelfDragOutLayer::Modifier ShelfDragOutLayer::modifierOf(Qt::KeyboardModifiers modifiers) {
    if (modifiers & Qt::ControlModifier) return Modifier::toggle;
    if (modifiers & Qt::ShiftModifier) return Modifier::extend;
    return Modifier::none;
}

bool ShelfDragOutLayer::claims(QPoint point) const {
    if (!tile_->rect().contains(point)) return false;
    return !(point.x() >= tile_->width() - removeCorner && point.y() < removeCorner);
}

ShelfDragOperation ShelfDragOutLayer::operationOf(Qt::DropAction action) {
    switch (action) {
        case Qt::CopyAction:
            return {ShelfDragOperation::copy};
        case Qt::LinkAction:
            return {ShelfDragOperation::link};
        case Qt::MoveAction:
        case Qt::TargetMoveAction:
            return {ShelfDragOperation::move};
        default:
            return {ShelfDragOperation::declined};
    }
}

bool ShelfDragOutLayer::eventFilter(QObject* watched, QEvent* event) {
    if (watched != tile_) return false;
    switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() != Qt::LeftButton || !claims(mouse->position().toPoint())) return false;
            secondClick_ = event->type() == QEvent::MouseButtonDblClick;
            pressed(mouse);
            return true;
        }
        case QEvent::MouseMove: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (!press_) return false;
            moved(mouse);
            return true;
        }
        case QEvent::MouseButtonRelease: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() != Qt::LeftButton || (!press_ && !secondClick_)) return false;
            releasedWith(mouse);
            return true;
        }
        default:
            return false;
    }
}

void ShelfDragOutLayer::pressed(QMouseEvent* event) {
    press_ = Press{event->position(), secondClick_ ? 2 : 1};
    // The second press of a double click is kept but not reported.
    if (!secondClick_) onPress(modifierOf(event->modifiers()));
}

void ShelfDragOutLayer::moved(QMouseEvent* event) {
    const QPointF delta = event->position() - press_->at;
    if (delta.x() * delta.x() + delta.y() * delta.y() < dragDistance * dragDistance) return;
    press_.reset();
    secondClick_ = false;
    // A file manager makes a move of anything it is offered as one between folders of the same
    // disk, whatever keys are held: the drag offers it only when Shift is held as it starts.
    offered_ = Qt::CopyAction | Qt::LinkAction;
    if (event->modifiers() & Qt::ShiftModifier) offered_ |= Qt::MoveAction;
    beginDrag();
}

void ShelfDragOutLayer::releasedWith(QMouseEvent* event) {
    const auto press = std::exchange(press_, std::nullopt);
    if (std::exchange(secondClick_, false)) {
        onOpen();
        return;
    }
    if (press) onRelease(modifierOf(event->modifiers()));
}

QPixmap ShelfDragOutLayer::fan(const std::vector<std::filesystem::path>& files, QPoint* hotSpot) const {
    std::vector<QImage> pictures;
    for (const auto& each : files) {
        QImage picture = (file && each == *file && !image.isNull()) ? image : (iconFor ? iconFor(each) : QImage());
        if (picture.isNull()) {
            picture = QImage(1, 1, QImage::Format_ARGB32_Premultiplied);
            picture.fill(Qt::transparent);
        }
        pictures.push_back(picture);
    }
    // Each picture fitted to a 64-pt square, its centre 4 pt right and down of the one before.
    std::vector<QSizeF> sizes;
    for (const QImage& picture : pictures) {
        const QSizeF size = picture.size() / picture.devicePixelRatio();
        if (size.width() > 0 && size.height() > 0) {
            const double scale = std::min(64 / size.width(), 64 / size.height());
            sizes.emplace_back(std::max(1.0, size.width() * scale), std::max(1.0, size.height() * scale));
        } else {
            sizes.emplace_back(std::max(1.0, size.width()), std::max(1.0, size.height()));
        }
    }
    const int steps = std::max(0, int(files.size()) - 1);
    const double extent = 64 + 4 * steps;
    const double ratio = tile_ ? tile_->devicePixelRatioF() : 1.0;
    QPixmap pixmap(QSize(int(std::ceil(extent * ratio)), int(std::ceil(extent * ratio))));
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    {
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // The last file lies underneath, the pressed one on top.
        for (int i = int(pictures.size()) - 1; i >= 0; --i) {
            const QPointF centre(32 + 4 * i, 32 + 4 * i);
            const QRectF frame(centre.x() - sizes[i].width() / 2, centre.y() - sizes[i].height() / 2, sizes[i].width(),
                               sizes[i].height());
            painter.drawImage(frame, pictures[i]);
        }
    }
    if (hotSpot) *hotSpot = QPoint(32, 32);
    return pixmap;
}

void ShelfDragOutLayer::beginDrag() {
    if (!file) return;
    std::vector<std::filesystem::path> files = dragged ? dragged() : std::vector<std::filesystem::path>{};
    if (files.empty()) files = {*file};
    inFlight_ = files;
    auto* data = new DragOutData;
    QList<QUrl> urls;
    for (const auto& each : files) urls.append(QUrl::fromLocalFile(QString::fromStdString(each.string())));
    data->setUrls(urls);
    // The receiver asks for the files after exec() has returned, and the platform deletes the drag
    // once the receiver reports the drop finished: the drag lives on the heap, held by the window
    // rather than the tile, which the shelf may rebuild meanwhile.
    QPointer<QDrag> drag = new QDrag(tile_->window());
    drag->setMimeData(data);
    QPoint hotSpot;
    drag->setPixmap(fan(files, &hotSpot));
    drag->setHotSpot(hotSpot);
    connect(drag, &QDrag::actionChanged, this, [this](Qt::DropAction answer) { onAnswer(answer); });
    auto watch = std::make_unique<DragMoveWatch>([this](QPoint at) { onMove(at); });
    QTimer::singleShot(0, watch.get(),
                       [watch = watch.get()] { QCoreApplication::instance()->installEventFilter(watch); });
    onBegin();
    const Qt::DropAction action = runDrag ? runDrag(*drag) : Qt::IgnoreAction;
    watch.reset();
    // Inside Corvane a drag of shelf files is only ever a copy, whatever the receiver answered.
    if (drag && drag->target() && action != Qt::IgnoreAction) {
        end(Qt::CopyAction);
        return;
    }
    if (action == Qt::IgnoreAction || !drag) {
        end(Qt::IgnoreAction);
        return;
    }
    // Another application answered: what it did counts once it has taken the files and finished.
    data->handover->dropped = true;
    // A next drag may start meanwhile; this one ends with its own files.
    const auto settle = [this, drag, files, handover = data->handover, action,
                         settled = std::make_shared<bool>(false)] {
        if (std::exchange(*settled, true)) return;
        if (inFlight_ == files) inFlight_.clear();
        onEnd(files, operationOf(handover->taken ? action : Qt::IgnoreAction));
        if (drag) drag->deleteLater();
    };
    connect(drag, &QObject::destroyed, this, settle);
    QTimer::singleShot(finishWait, this, settle);
}

void ShelfDragOutLayer::end(Qt::DropAction action) {
    const auto carried = std::exchange(inFlight_, {});
    onEnd(carried, operationOf(action));
}

}  // namespace corvane

#include "moc_ShelfDragOutLayer.cpp"
