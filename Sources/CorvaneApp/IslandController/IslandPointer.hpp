#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPoint>
#include <QRectF>
#include <QTimer>
#include <memory>
#include <optional>
#include <string>

#include "CorvaneApp/IslandController/CompactPress.hpp"
#include "CorvaneApp/IslandController/IslandPointerHost.hpp"
#include "CorvaneApp/IslandModel/IslandClock.hpp"
#include "CorvaneApp/Pointer/DropCatcher.hpp"
#include "CorvaneApp/Pointer/FullScreenFront.hpp"
#include "Island/DropBoxValues.hpp"
#include "Island/DropKinds.hpp"
#include "Island/HoverArbiter.hpp"
#include "Island/IslandNeighbours.hpp"

class QMimeData;

namespace corvane {

class DesktopPointer;
class DragHintWindow;
struct ScreenFacts;

// The island controller's hands and eyes beyond its panel: hover and the peek dwell, the file in
// hand and the drop box that follows it, the drop catcher's callbacks and the drag pin, the top-edge
// watch, the full-screen reading with its video watch, the desktop and screen observers and the
// stall note. It reaches the island only through IslandPointerHost and ends every change in its
// apply().
class IslandPointer final : public QObject {
    Q_OBJECT
public:
    static constexpr double hoverCloseDelay = 0.45;
    // How long an ignored leave waits for the island's outline to settle before the pointer is asked.
    static constexpr double leaveSettle = 0.5;
    static constexpr int leaveLooks = 4;
    static constexpr double hoverMargin = 8;
    static constexpr double fileTick = 0.1;
    static constexpr double dragPin = 15;
    static constexpr double settleDelay = 1.5;
    static constexpr double videoRepeat = 2;
    static constexpr double spaceSettle = 1;
    static constexpr double doneGlance = 3;
    static constexpr double dragOutLook = 0.1;
    static constexpr int dragOutLooks = 150;

    IslandPointer(IslandPointerHost& controller, DesktopPointer* desktop);
    ~IslandPointer() override;

    void hoverChanged(HoverArbiter::Source source, bool hovering);
    void forgetHover();
    const HoverArbiter& hover() const { return hover_; }

    void fileGesture(bool down, bool up, bool insideCorvane);
    void fileInHandChanged();
    static void learnWhatDropsOpen();
    void followPointer();
    void pocketChanged();
    const DropBox& pocket() const { return pocket_; }
    const FileInHand& fileInHand() const { return fileInHand_; }

    // The catcher's callbacks.
    void dragContent(const QMimeData& data, bool entering);
    void offer(const DropOffer& offer);
    void dragArrived(const ShelfDropKind& kind);
    bool dragMoved(QPoint point);
    void dragSettled();
    bool dropped(const QMimeData& data, QPoint point, ShelfIngestGesture gesture);

    void dropWorkEnded(const DropWorkResult& result, long long drop);
    void pinForDrag();
    void releaseDragPin();
    // A shelf item's drag out that ends with the pointer over the island leaves it open.
    void settleAfterDrag(bool afterDragOut = false);
    // IslandDragOut.cpp: a shelf item began to be dragged out of the island. The island stays
    // pinned open, the catcher shrinks to the shelf's rail so a drop there reaches Trash or
    // Downloads, and the drag's end is watched on the left button.
    void pinForDragOut();
    void endDragOut();
    // The rail destination under a point of the catcher's window.
    std::optional<ShelfRailDestination> railDestination(QPoint point) const;
    struct ArmedRail {
        QRectF frame;
        bool hasDestinations = false;
    };
    const std::optional<ArmedRail>& armedRail() const { return armedRail_; }
    int pocketDrops() const { return pocketDrops_; }
    int dropWorkRunning() const { return dropWorkRunning_; }

    void watchTopEdge(const std::optional<ScreenFacts>& screen);
    void pointerMoved();
    bool watchingTopEdge() const { return watchingTopEdge_; }

    void refreshFullScreen();
    void watchVideo(bool on);
    bool frontIsFullScreen() const { return frontIsFullScreen_; }
    FullScreenFront& fullScreenFront() { return front_; }

    void watchMainThreadStalls();
    // A turn of the loop or the watch's tick: notes the gap since the last one when it was long.
    void noteLoopTurn();
    // After each apply: the catcher learns whether the island shows, the hint follows, the top-edge
    // watch runs while the island keeps out of the way.
    void afterApply();
    // After the panel window was rebuilt: the catcher goes back above it.
    void panelRebuilt();

    DropCatcher* catcher() const { return catcher_.get(); }
    // The hint window the controller shows through its drag hint; none when the controller was
    // given a hint of its own or there is no window system.
    DragHintWindow* dragHint() const { return hint_; }

private:
    void installCatcher();
    void watchNeighbours();
    QPoint pointer() const;
    // The drag's type identifiers, its URL list consulted where a link type hides files.
    std::vector<std::string> dragIdentifiers() const;
    static DropAbilities pocketAbilities();
    void peek(int tick);
    void hoverLeft();
    void judgeIgnoredLeave();
    void checkLeaveLater(int look);
    bool anotherWindowHasPointer() const;
    bool pointerOnIsland() const;
    void leaveMissed(const char* why);
    void fileTickLater();
    void holdPocketNote(double seconds);
    void lateDropWorkEnded(bool succeeded);
    void watchForDragOutEnd(int looksLeft, bool seenUp = false);
    bool shelfHasDestinations() const;
    // A point of the catcher's window in the panel's coordinates, on the screen that catches drags;
    // the picture target of the open shelf under it.
    std::optional<QPointF> panelPoint(QPoint point) const;
    std::optional<PictureTarget> pictureTargetAt(QPoint point) const;
    // Where a drop outside the drop box goes: the rail's tiles, a picture target, or the shelf.
    bool routeDrop(const QMimeData& data, QPoint point, ShelfIngestGesture gesture);
    bool droppedOnPocket(const QMimeData& data, QPoint point, ShelfIngestGesture gesture);
    DropBoxTarget pocketTarget(QPoint point) const;
    void endFileInHand();
    void notePocket(const char* suffix = nullptr);
    void screensChanged();
    void desktopSwitched();

    IslandPointerHost& c_;
    std::unique_ptr<DesktopPointer> ownDesktop_;
    DesktopPointer* desktop_;
    FullScreenFront front_;
    HoverArbiter hover_;
    FileInHand fileInHand_;
    // The last move of a file in hand whose stillness past the letting-go silence was noted.
    std::optional<Date> stillnessNoted_;
    DropBox pocket_;
    int pocketDrops_ = 0;
    int dropWorkRunning_ = 0;
    bool watchingTopEdge_ = false;
    // Whether the open box's offer came from the drag's own data, which a move then leaves alone.
    bool offeredFromDrag_ = false;
    bool frontIsFullScreen_ = false;
    std::string lastFullScreenReading_;
    std::unique_ptr<IslandClock::Task> hoverTask_, fileInHandWatch_, noDropGrace_, pocketExpiry_, dropWorkDoneTask_,
        dragPinTask_, settleTask_, videoWatch_, spaceSettleTask_, dragOutWatch_;
    std::optional<ArmedRail> armedRail_;
    std::unique_ptr<IslandClock::Task> leaveCheck_;
    std::unique_ptr<DropCatcher> catcher_;
    DragHintWindow* hint_ = nullptr;
    // How long a gap between the stall watch's ticks must be to be noted, in ms.
    static qint64 mainThreadBusyBound();
    QTimer stallTimer_;
    QElapsedTimer lastStallTick_;
    QMetaObject::Connection topEdgeConnection_;
    std::unique_ptr<CompactPress> compactPress_;
};

}  // namespace corvane
