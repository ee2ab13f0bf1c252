#pragma once

#include <QElapsedTimer>
#include <QPointer>
#include <QSize>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "CorvaneApp/IslandModel/ScreenFacts.hpp"
#include "Island/DropKinds.hpp"
#include "Shelf/ShelfIngest.hpp"

class QMimeData;

namespace corvane {

class PanelWindowLayer;

// The drop catcher's content: the window's drag destination and hover source.
class DropCatcherView final : public QWidget {
    Q_OBJECT
public:
    struct Callbacks {
        // The drag's own data, told just before `onEnter` once this window holds the drag
        // (`entering`), and again at each of its moves.
        std::function<void(const QMimeData&, bool entering)> onContent;
        std::function<void(const ShelfDropKind&)> onEnter;
        std::function<bool(const QMimeData&, QPoint, ShelfIngestGesture)> onDrop;
        std::function<bool(QPoint)> onDragMoved;
        std::function<void()> onSettle;
        std::function<void(bool)> onHover;
        std::function<void()> onClick;
    };

    DropCatcherView(Callbacks callbacks, bool overrideRedirect);

    bool reportedInside() const { return reportedInside_; }
    void withdrawHover();
    // Black where the resting catcher stands over the island's centre, nothing elsewhere.
    void setDrawsCentre(bool draws);
    // Shows the part of `window` the catcher stands over, kept current as that window repaints;
    // null shows nothing again.
    void showBeneath(QWidget* window);
    // The copies of the window beneath made since the catcher was made.
    int copiesMade() const { return copiesMade_; }
    // While set, the window stands only where `shape` (in the desktop's coordinates) says, read
    // again each time the window beneath repaints: the shape it copies moves as that window does.
    void followShape(std::function<QRegion()> shape);
    static ShelfDropKind kindOf(const QMimeData& data);
    // Whether presses and the pointer's crossings reach this window. A drag's source looks for its
    // target where windows take input, so the window catches drags only while it does.
    void setTakesInput(bool takes);
    bool takesInput() const { return takesInput_; }

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void reportHover();
    void applyShape();

    Callbacks callbacks_;
    // What the drag under way holds, read once when it enters: every read asks the source and
    // waits for its answer on this thread, and a source that is ending its drag never answers.
    std::optional<ShelfDropKind> enteredKind_;
    bool reportedInside_ = false;
    bool drawsCentre_ = false;
    // A new window takes input everywhere until told otherwise.
    bool takesInput_ = true;
    // A window manager copies the input region onto its frame only when told of a change after it
    // took the window in, which is over by the first paint after each showing.
    bool inputRegionPending_ = false;
    QPointer<QWidget> beneath_;
    // Whether the window beneath was painted in its last update request, and whether the copy
    // being made is what paints it now.
    bool beneathPainted_ = false;
    bool copying_ = false;
    int copiesMade_ = 0;
    std::function<QRegion()> shape_;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// One invisible window over the island that catches drags and drops: the resting centre, a strip
// across the island's column while a file is held, the drop box with its margins while that is
// open, and the whole column while something is dragged over it. Sizes are in the desktop's
// coordinates (y downwards).
class DropCatcher final : public QObject {
    Q_OBJECT
public:
    enum class Coverage { cutout, reach, pocket, panel, overPocket, railOnly };

    struct Screens {
        std::function<std::optional<ScreenFacts>()> catching;
        std::function<std::optional<ScreenFacts>()> notched;
    };

    static constexpr double abandonAfter = 1.5;
    static constexpr int abandonLookMilliseconds = 400;

    DropCatcher(Screens screens, DropCatcherView::Callbacks callbacks, PanelWindowLayer* layer,
                QObject* parent = nullptr);
    ~DropCatcher() override;

    // Whether the drag is still in the person's hand. An X drag source says nothing while the
    // pointer rests, so a drag held still over the box would pass for abandoned without it.
    void setDragHeld(std::function<bool()> held) { dragHeld_ = std::move(held); }

    // Places the window on the catching screen (again after the screens change).
    void install();
    // `open`: the island is expanded, and no longer black where the catcher rests: the catcher
    // shows the island's window beneath it (`island`) instead of the closed island's black.
    void islandShown(bool visible, bool open = false);
    void rest();
    void cover();
    void shrinkToNotch();
    void setCoverage(Coverage coverage) { coverage_ = coverage; }
    // A button held anywhere on the desktop may be a drag starting: while it is, the resting
    // catcher takes input so the drag finds it; otherwise presses and hover reach the island below.
    void setButtonHeld(bool held);
    // Whether the window takes input now: a drag may be under way or the catcher stands wider than
    // its rest over the island.
    bool takesInput() const;
    void reshape(const QRect& frame);
    // Back above the island's panel, which a rebuild put on top.
    void restack() {
        if (view_ && view_->isVisible()) view_->raise();
    }

    bool reaching = false;
    bool pocketing = false;
    // The island's window, which a catcher over its rail copies where no compositor lets it be
    // see-through.
    QPointer<QWidget> island;
    // The island's outline as its window shows it now, in the desktop's coordinates: where a
    // catcher over the open drop box stands when no compositor lets it be see-through.
    std::function<QRegion()> islandShape;
    QSize pocketContent;

    Coverage coverage() const { return coverage_; }
    DropCatcherView* window() const { return view_.data(); }
    QRect restFrame(const ScreenFacts& screen) const;

private:
    void place();
    Coverage restCoverage() const;
    void startAbandonWatch();
    void noteDragMessage() { lastDragMessage_.restart(); }
    void updateLook();
    void updateInput();
    void showWindow();

    Screens screens_;
    DropCatcherView::Callbacks callbacks_;
    PanelWindowLayer* layer_;
    QPointer<DropCatcherView> view_;
    Coverage coverage_ = Coverage::cutout;
    bool onStandIn_ = true;
    bool islandVisible_ = false;
    bool islandOpen_ = false;
    bool buttonHeld_ = false;
    QElapsedTimer lastDragMessage_;
    std::function<bool()> dragHeld_;
    QTimer abandonWatch_;
};

const char* toString(DropCatcher::Coverage coverage);

}  // namespace corvane
