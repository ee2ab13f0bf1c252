// Drags out of the island and drops outside the drop box: a shelf item dragged out keeps the island
// open and shrinks the catcher to the shelf's rail, where Trash and Downloads take it; any other
// drop goes to a picture target or the shelf. Every route reports the drop taken only when
// the shelf really took it.
#include <QMimeData>
#include <cstdlib>

#include "CorvaneApp/IslandController/IslandPointer.hpp"
#include "CorvaneApp/IslandModel/HoverTrace.hpp"
#include "CorvaneApp/IslandModel/IslandEnvironment.hpp"
#include "CorvaneApp/IslandModel/IslandUiState.hpp"
#include "CorvaneApp/IslandModel/Moments.hpp"
#include "CorvaneApp/Pointer/DesktopPointer.hpp"
#include "IslandKit/Panel/IslandPanel.hpp"
#include "IslandKit/Panel/PanelWindow.hpp"
#include "Shelf/ShelfRailLayout.hpp"

namespace corvane {

namespace {

std::string describe(const QRectF& r) {
    return "(" + std::to_string(r.x()) + ", " + std::to_string(r.y()) + ", " + std::to_string(r.width()) + ", " +
           std::to_string(r.height()) + ")";
}

}  // namespace

bool IslandPointer::shelfHasDestinations() const {
    const IslandShelf* shelf = c_.shelf();
    return shelf && (shelf->itemCount() > 0 || shelf->isIngesting());
}

void IslandPointer::pinForDragOut() {
    IslandUiState& ui = c_.uiState();
    ui.drop().setIsDraggingOut(true);
    const auto rail = ui.drop().railFrame();
    armedRail_.reset();
    if (rail) armedRail_ = ArmedRail{*rail, shelfHasDestinations()};
    if (catcher_ && catcher_->window() && rail) {
        const auto screens = c_.screens();
        const auto notched =
            IslandScreenChoice::notched(screens, c_.displaySettings(), ScreenFacts::mainIndex(screens));
        if (notched) {
            const IslandRect& f = screens[*notched].frame;
            const QRect panel = PanelOverlay::windowFrame(QRect(int(f.x), int(f.y), int(f.width), int(f.height)));
            catcher_->setCoverage(DropCatcher::Coverage::railOnly);
            if (IslandPanel* panel = c_.panel(); panel && panel->expandedContent())
                catcher_->island = panel->expandedContent()->window();
            catcher_->reshape(QRectF(panel.topLeft() + rail->topLeft(), rail->size()).toRect());
        }
    }
    pinForDrag();
    dragOutWatch_.reset();
    watchForDragOutEnd(dragOutLooks);
}

// The drag belongs to the window system, which tells the shelf nothing when it ends elsewhere: the
// left button going up ends it, and 15 s of a held button end it all the same. The button is read
// from the server at once, while the drop that the same release makes may still wait in the
// toolkit's queue: the drag ends on the second look that finds the button up, and a drop on the
// rail meanwhile still goes where its tile says.
void IslandPointer::watchForDragOutEnd(int looksLeft, bool seenUp) {
    QPointer<IslandPointer> self(this);
    dragOutWatch_ = c_.clock().after(dragOutLook, [self, looksLeft, seenUp] {
        if (!self) return;
        const bool held = self->desktop_ && self->desktop_->leftButtonDown();
        if ((held || !seenUp) && looksLeft > 1) {
            self->watchForDragOutEnd(looksLeft - 1, !held);
            return;
        }
        self->endDragOut();
        self->settleAfterDrag(true);
    });
}

void IslandPointer::endDragOut() {
    if (!c_.uiState().drop().isDraggingOut()) return;
    dragOutWatch_.reset();
    c_.uiState().drop().setIsDraggingOut(false);
    // No tile stays lit once the drag is over.
    c_.uiState().drop().setOverRailDestination(std::nullopt);
    armedRail_.reset();
    if (catcher_) {
        catcher_->setCoverage(DropCatcher::Coverage::cutout);
        catcher_->shrinkToNotch();
    }
}

std::optional<ShelfRailDestination> IslandPointer::railDestination(QPoint point) const {
    // While a shelf item is dragged out the catcher is the rail itself.
    if (c_.uiState().drop().isDraggingOut()) {
        if (!armedRail_) return std::nullopt;
        return ShelfRailLayout::destination(point.x(), point.y(), armedRail_->frame.width(), armedRail_->frame.height(),
                                            armedRail_->hasDestinations);
    }
    // Trash and Downloads take only the shelf's own items on their way out: a drop from elsewhere
    // on the rail lands on the shelf.
    return std::nullopt;
}

bool IslandPointer::routeDrop(const QMimeData& data, QPoint point, ShelfIngestGesture gesture) {
    const auto destination = railDestination(point);
    if (std::getenv("CORVANE_DEBUG")) {
        const auto screens = c_.screens();
        const auto catching = IslandScreenChoice::catching(screens, c_.displaySettings());
        const auto rail = c_.uiState().drop().railFrame();
        const std::string line = "drop at (" + std::to_string(point.x()) + ", " + std::to_string(point.y()) +
                                 ") | measured rail = " + (rail ? describe(*rail) : std::string("nil")) +
                                 " | windowHeight = " + std::to_string(catching ? screens[*catching].frame.height : 0) +
                                 " | routed = " + (destination ? std::string(toString(*destination)) : "tray");
        HoverTrace::note(c_.trace(), [&line] { return line; });
    }
    IslandShelf* shelf = c_.shelf();
    if (destination == ShelfRailDestination::trash || destination == ShelfRailDestination::downloads) {
        if (!shelf) return false;
        shelf->clearLastError();
        const std::vector<std::string> files = shelf->shelfURLs(data);
        if (files.empty()) return false;
        return destination == ShelfRailDestination::trash ? shelf->recycle(files) : shelf->moveOut(files);
    }
    // A shelf item dropped back never converts; anything else converts on a picture target.
    std::optional<PictureTarget> picture;
    if (!c_.uiState().drop().isDraggingOut()) picture = pictureTargetAt(point);
    const bool taken = shelf && (picture ? shelf->convert(data, *picture) : shelf->accept(data, gesture));
    if (c_.moments())
        c_.moments()->announce(taken ? Moment::fileDropped : Moment::dropRefused, std::string("on drop"),
                               c_.clock().now());
    return taken;
}

}  // namespace corvane
