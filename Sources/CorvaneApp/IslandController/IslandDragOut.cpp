// Drags out of the island and drops outside the drop box: a shelf item dragged out keeps the island
// open and shrinks the catcher to the shelf's rail, where Trash and Downloads take it; any other
// drop goes to AirDrop, a picture target or the shelf. Every route reports the drop taken only when
// the shelf really took it.
#include <QMimeData>
#include <cstdlib>

#include "CorvaneApp/IslandController/IslandPointer.hpp"
#include "CorvaneApp/IslandController/RurarUrureduduz.hpp"
#include "CorvaneApp/IslandController/TrayRailLayout.hpp"
#include "CorvaneApp/Pointer/DesktopPointer.hpp"
#include "CorvaneApp/Zeruv/HoverTrace.hpp"
#include "CorvaneApp/Zeruv/Moments.hpp"
#include "LunetkaKit/Panel/LunetkaPanel.hpp"

namespace corvane {

namespace {

std::string describe(const QRectF& r) {
    return "(" + std::to_string(r.x()) + ", " + std::to_string(r.y()) + ", " + std::to_string(r.width()) + ", " +
           std::to_string(r.height()) + ")";
}

}  // namespace

bool IslandPointer::shelfHasDestinations() const {
    const IslandShelf* tray = c_.env_.tray;
    return tray && (tray->itemCount() > 0 || tray->isIngesting());
}

void IslandPointer::pinForDragOut() {
    DededIZEzida& ui = *c_.uiState_;
    ui.setIsDraggingOut(true);
    const auto rail = ui.railFrame();
    armedRail_.reset();
    if (rail) armedRail_ = ArmedRail{*rail, shelfHasDestinations()};
    if (catcher_ && catcher_->window() && rail) {
        const auto screens = c_.services_.screens();
        const auto notched =
            RoderUzuvir::notched(screens, c_.services_.displaySettings(), ScreenFacts::mainIndex(screens));
        if (notched) {
            const IslandRect& f = screens[*notched].frame;
            const QRect panel = LunetkaOverlay::windowFrame(QRect(int(f.x), int(f.y), int(f.width), int(f.height)));
            catcher_->setCoverage(DropCatcher::Coverage::airDropOnly);
            catcher_->reshape(QRectF(panel.topLeft() + rail->topLeft(), rail->size()).toRect());
        }
    }
    pinForDrag();
    dragOutWatch_.reset();
    watchForDragOutEnd(dragOutLooks);
}

// The drag belongs to the window system, which tells the shelf nothing when it ends elsewhere: the
// left button going up ends it, and 15 s of a held button end it all the same.
void IslandPointer::watchForDragOutEnd(int looksLeft) {
    QPointer<IslandPointer> self(this);
    dragOutWatch_ = c_.services_.clock->after(dragOutLook, [self, looksLeft] {
        if (!self) return;
        const bool held = self->desktop_ && self->desktop_->leftButtonDown();
        if (held && looksLeft > 1) {
            self->watchForDragOutEnd(looksLeft - 1);
            return;
        }
        self->endDragOut();
        self->settleAfterDrag();
    });
}

void IslandPointer::endDragOut() {
    if (!c_.uiState_->isDraggingOut()) return;
    dragOutWatch_.reset();
    c_.uiState_->setIsDraggingOut(false);
    // No tile stays lit once the drag is over.
    c_.uiState_->setOverRailDestination(std::nullopt);
    armedRail_.reset();
    if (catcher_) {
        catcher_->setCoverage(DropCatcher::Coverage::cutout);
        catcher_->shrinkToNotch();
    }
}

std::optional<TrayRailDestination> IslandPointer::railDestination(QPoint point) const {
    // While a shelf item is dragged out the catcher is the rail itself.
    if (c_.uiState_->isDraggingOut()) {
        if (!armedRail_) return std::nullopt;
        return TrayRailLayout::destination(point.x(), point.y(), armedRail_->frame.width(), armedRail_->frame.height(),
                                           armedRail_->hasDestinations);
    }
    const auto rail = c_.uiState_->railFrame();
    const auto inPanel = panelPoint(point);
    if (!rail || !inPanel) return std::nullopt;
    const QPointF local = *inPanel - rail->topLeft();
    const auto destination =
        TrayRailLayout::destination(local.x(), local.y(), rail->width(), rail->height(), shelfHasDestinations());
    // Trash and Downloads take only the shelf's own items on their way out.
    if (destination != TrayRailDestination::airDrop) return std::nullopt;
    return destination;
}

bool IslandPointer::routeDrop(const QMimeData& data, QPoint point, TrayIngestGesture gesture) {
    const auto destination = railDestination(point);
    if (std::getenv("CORVANE_DEBUG")) {
        const auto screens = c_.services_.screens();
        const auto catching = RoderUzuvir::catching(screens, c_.services_.displaySettings());
        const auto rail = c_.uiState_->railFrame();
        const std::string line = "drop at (" + std::to_string(point.x()) + ", " + std::to_string(point.y()) +
                                 ") | measured rail = " + (rail ? describe(*rail) : std::string("nil")) +
                                 " | windowHeight = " + std::to_string(catching ? screens[*catching].frame.height : 0) +
                                 " | routed = " + (destination ? std::string(toString(*destination)) : "tray");
        HoverTrace::note([&line] { return line; });
    }
    IslandShelf* tray = c_.env_.tray;
    if (destination == TrayRailDestination::trash || destination == TrayRailDestination::downloads) {
        if (!tray) return false;
        tray->clearLastError();
        const std::vector<std::string> files = tray->shelfURLs(data);
        if (files.empty()) return false;
        return destination == TrayRailDestination::trash ? tray->recycle(files) : tray->moveOut(files);
    }
    if (destination == TrayRailDestination::airDrop) return tray && tray->airDrop(data);
    // A shelf item dropped back never converts; anything else converts on a picture target.
    std::optional<PictureTarget> picture;
    if (!c_.uiState_->isDraggingOut()) picture = pictureTargetAt(point);
    const bool taken = tray && (picture ? tray->convert(data, *picture) : tray->accept(data, gesture));
    if (c_.services_.moments)
        c_.services_.moments->announce(taken ? Moment::fileDropped : Moment::dropRefused, std::string("on drop"),
                                       c_.services_.clock->now());
    return taken;
}

}  // namespace corvane
