#pragma once

#include <QImage>
#include <QObject>
#include <QPixmap>
#include <QPoint>
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

#include "Shelf/ShelfIngest.hpp"
#include "Shelf/ShelfSelection.hpp"

class QDrag;
class QMouseEvent;
class QWidget;

namespace corvane {

// Owns the left button over one shelf tile: a press, a click and a double click become the tile's
// selection and open callbacks, and a move of 3 pt or more with the button held becomes a drag of
// shelf files out to any other application. The top-right 20 × 20 pt corner is left to the tile's
// remove button. It decides only when each callback fires, which files and picture a drag shows
// and which operations it offers; what the callbacks do is the tile's and the model's.
class ShelfDragOutLayer final : public QObject {
    Q_OBJECT
public:
    using Modifier = ShelfSelection::Modifier;

    // Runs the drag and answers the action the receiver took; the app runs QDrag::exec. The drag
    // is the platform's from then on: deleting it tells the layer the receiver has finished.
    using RunDrag = std::function<Qt::DropAction(QDrag& drag)>;

    std::optional<std::filesystem::path> file;
    QImage image;
    std::function<void(Modifier)> onPress = [](Modifier) {};
    std::function<void(Modifier)> onRelease = [](Modifier) {};
    std::function<std::vector<std::filesystem::path>()> dragged = [] { return std::vector<std::filesystem::path>{}; };
    std::function<void()> onBegin = [] {};
    std::function<void()> onOpen = [] {};
    // While a drag runs: each pointer position it is given (global), and each answer of the window
    // under it (Qt::IgnoreAction when that window refuses or takes no drop).
    std::function<void(QPoint)> onMove = [](QPoint) {};
    std::function<void(Qt::DropAction)> onAnswer = [](Qt::DropAction) {};
    std::function<void(const std::vector<std::filesystem::path>&, ShelfDragOperation)> onEnd =
        [](const std::vector<std::filesystem::path>&, ShelfDragOperation) {};
    // The icon of a file that is not the pressed one; the theme's icon for its type by default.
    std::function<QImage(const std::filesystem::path&)> iconFor;
    RunDrag runDrag;

    // Watches `tile`'s mouse events from now on.
    explicit ShelfDragOutLayer(QWidget* tile);

    static Modifier modifierOf(Qt::KeyboardModifiers modifiers);
    // Whether a press at `point` (tile coordinates) is the layer's: not in the remove corner.
    bool claims(QPoint point) const;
    // The actions the drag under way offers its receiver.
    Qt::DropActions offered() const { return offered_; }
    // The files of the drag under way, until its end is known.
    const std::vector<std::filesystem::path>& inFlight() const { return inFlight_; }
    // The one picture of a drag of `files`: each file's picture fitted to 64 pt, fanned 4 pt right
    // and down per file; `hotSpot` is where the pointer holds it.
    QPixmap fan(const std::vector<std::filesystem::path>& files, QPoint* hotSpot) const;
    static ShelfDragOperation operationOf(Qt::DropAction action);

    static constexpr int removeCorner = 20;
    static constexpr int dragDistance = 3;
    // How long a receiver that answered may take to ask for the files and report the drop
    // finished; one that has not asked by then received nothing.
    std::chrono::milliseconds finishWait{3000};

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void pressed(QMouseEvent* event);
    void moved(QMouseEvent* event);
    void releasedWith(QMouseEvent* event);
    void beginDrag();
    void end(Qt::DropAction action);

    QWidget* tile_;
    struct Press {
        QPointF at;
        int clicks = 1;
    };
    std::optional<Press> press_;
    bool secondClick_ = false;
    std::vector<std::filesystem::path> inFlight_;
    Qt::DropActions offered_ = Qt::CopyAction | Qt::LinkAction;
};

}  // namespace corvane
