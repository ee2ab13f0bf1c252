/*
 * Turns the drag and drop events of a watched object into shelf actions and into the drop state
 * the interface shows. The event filter decides on DragEnter whether it handles this drag, and
 * keeps that answer in active_ until the drag leaves or drops. While active, entering fills the
 * drop state, each move updates the picture target under the pointer, and leaving clears it all
 * again. A drop goes either to the shelf's picture conversion or to its plain accept, depending on
 * where it lands.
 */
#include "CorvaneApp/Widgets/Shelf/ShelfPanelDropTarget.hpp"

#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <algorithm>

#include "CorvaneApp/IslandModel/IslandEnvironment.hpp"
#include "CorvaneApp/IslandModel/IslandUiState.hpp"
#include "Shelf/ShelfIngest.hpp"

namespace corvane {

ShelfPanelDropTarget::ShelfPanelDropTarget(IslandShelf& shelf, IslandUiState& ui, Services services, QObject* parent)
    : QObject(parent), shelf_(shelf), ui_(ui), services_(std::move(services)) {}

// Gives nothing when the drag carries none of the watched type identifiers, which differs from a
// kind of unknown: refuses() turns down unknown but lets an absent kind through.
std::optional<ShelfDropKind> ShelfPanelDropTarget::kind(const QMimeData& data) {
    std::vector<std::string> formats, urls;
    for (const QString& format : data.formats()) formats.push_back(format.toStdString());
    for (const QUrl& url : data.urls()) urls.push_back(url.toString().toStdString());
    // A drag without URLs passes nullopt, so it stays distinct from one whose URL list is empty.
    const auto identifiers = dragTypeIdentifiers(formats, data.hasUrls() ? std::optional(urls) : std::nullopt);
    const auto& watched = ShelfDropKind::watchedTypeIdentifiers();
    const bool carries = std::any_of(identifiers.begin(), identifiers.end(), [&](const std::string& identifier) {
        return std::find(watched.begin(), watched.end(), identifier) != watched.end();
    });
    if (!carries) return std::nullopt;
    return ShelfDropKind::classify(identifiers);
}

namespace {

bool refuses(const std::optional<ShelfDropKind>& kind) {
    return kind && (kind->kind == ShelfDropKind::Case::webLink || kind->kind == ShelfDropKind::Case::text ||
                    kind->kind == ShelfDropKind::Case::unknown);
}

}  // namespace

// A drag that started from the shelf itself neither marks the panel as targeted, nor gets a
// picture offer, nor is announced. The rejection is worked out for it all the same.
void ShelfPanelDropTarget::entered(const QMimeData& data) {
    IslandDropState& drop = ui_.drop();
    const bool draggingOut = drop.isDraggingOut();
    drop.setIsDropTargeted(!draggingOut);
    const auto dropKind = kind(data);
    drop.setDropRejection(refuses(dropKind) ? std::optional(dropKind->explanation()) : std::nullopt);
    if (draggingOut || drop.dropRejection())
        drop.setPictureOffer(PictureOffer::none());
    else
        drop.setPictureOffer(services_.pictureOffer ? services_.pictureOffer(data) : PictureOffer::none());
    if (!draggingOut && services_.announce)
        services_.announce(drop.dropRejection() ? Moment::dropRefused : Moment::fileOver, "over the panel");
}

// A picture target under the pointer is looked for first and answers with a copy before the kind
// is considered. Elsewhere the kind alone decides: text gives IgnoreAction, while files or an
// absent kind give CopyAction.
Qt::DropAction ShelfPanelDropTarget::updated(const QMimeData& data, QPointF panelPoint) {
    IslandDropState& drop = ui_.drop();
    const auto target = drop.pictureTarget(panelPoint);
    if (target) {
        // Set only on a change, since this runs for every move of the pointer.
        if (drop.overPictureTarget() != target) drop.setOverPictureTarget(target);
        return Qt::CopyAction;
    }
    if (drop.overPictureTarget()) drop.setOverPictureTarget(std::nullopt);
    return refuses(kind(data)) ? Qt::IgnoreAction : Qt::CopyAction;
}

void ShelfPanelDropTarget::exited() {
    IslandDropState& drop = ui_.drop();
    drop.setIsDropTargeted(false);
    drop.setDropRejection(std::nullopt);
    drop.setPictureOffer(PictureOffer::none());
    drop.setOverPictureTarget(std::nullopt);
}

bool ShelfPanelDropTarget::performDrop(const QMimeData& data, QPointF panelPoint) {
    ui_.tab().setSelectedTab(IslandTab::shelf);
    const auto target = ui_.drop().pictureTarget(panelPoint);
    // A drop on the open panel always copies, whatever keys are held.
    const bool taken = target ? shelf_.convert(data, *target) : shelf_.accept(data, ShelfIngestGesture{true, false});
    if (services_.announce) services_.announce(taken ? Moment::fileDropped : Moment::dropRefused, "on drop");
    // Runs whether or not the shelf took the drop.
    if (services_.onSettled) services_.onSettled();
    return taken;
}

bool ShelfPanelDropTarget::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::DragEnter: {
            auto* drag = static_cast<QDragEnterEvent*>(event);
            // Corvane's own drags that carry no files (the arrange mode's chips) are not the shelf's.
            const bool ownWithoutFiles = drag->source() && !drag->mimeData()->hasUrls();
            // Without an isOpen callback the panel counts as open. The answer holds for the whole
            // drag, as later events look only at active_.
            active_ = !ownWithoutFiles && (!services_.isOpen || services_.isOpen());
            if (!active_) {
                drag->ignore();
                return true;
            }
            entered(*drag->mimeData());
            // Must follow entered(), which sets up the drop state for this drag. The event's
            // position is used as the panel point unchanged, so the watched object has to share
            // the panel's coordinates.
            const Qt::DropAction action = updated(*drag->mimeData(), drag->position());
            // Accepted even when refused, so the moves keep coming and the refusal stays shown.
            drag->setDropAction(action == Qt::IgnoreAction ? Qt::CopyAction : action);
            drag->accept();
            if (action == Qt::IgnoreAction) drag->setDropAction(Qt::IgnoreAction);
            return true;
        }
        case QEvent::DragMove: {
            if (!active_) return false;
            auto* drag = static_cast<QDragMoveEvent*>(event);
            const Qt::DropAction action = updated(*drag->mimeData(), drag->position());
            if (action == Qt::IgnoreAction) {
                // Refuses only at this position; the accepted enter keeps further moves coming.
                drag->ignore();
            } else {
                drag->setDropAction(action);
                drag->accept();
            }
            return true;
        }
        case QEvent::DragLeave:
            if (!active_) return false;
            active_ = false;
            exited();
            return true;
        case QEvent::Drop: {
            if (!active_) return false;
            // Cleared before the drop is performed, so drag events arriving from then on pass
            // through until the next enter.
            active_ = false;
            auto* drop = static_cast<QDropEvent*>(event);
            const bool taken = performDrop(*drop->mimeData(), drop->position());
            // Tells the source it was a copy even if it proposed a move, so it has no cause to
            // delete its originals.
            drop->setDropAction(Qt::CopyAction);
            if (taken)
                drop->accept();
            else
                drop->ignore();
            return true;
        }
        default:
            return QObject::eventFilter(watched, event);
    }
}

}  // namespace corvane

#include "moc_ShelfPanelDropTarget.cpp"
