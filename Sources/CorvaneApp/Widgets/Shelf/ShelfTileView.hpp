#pragma once

#include <QImage>
#include <QWidget>
#include <functional>
#include <string>

#include "CorvaneApp/Widgets/Shelf/ShelfModel.hpp"
#include "IslandKit/Motion/MotionAnimation.hpp"

class QGraphicsOpacityEffect;
class QMenu;

namespace corvane {

class HoverTrace;
class IslandDropState;
class ShelfDragOutLayer;
class WaitingIndicator;

// The shelf's standard motion for its grid, cards and rows: a critically damped 0.3 s spring, or a
// 0.2 s ease-in-out when the desktop asks for less motion.
MotionCurve shelfMotion(bool reduceMotion);

// How a tile looks on its way in (progress 0 to 1) or out (1 to 0): it fades and grows from 0.85
// of its size about its centre; a tile still being added only fades.
struct ShelfTileLook {
    double opacity = 1;
    double scale = 1;
};
ShelfTileLook shelfTileLook(double progress, bool fadesOnly);

// One shelf item in the grid: its thumbnail or icon in a rounded box, its name on two lines and a
// short subtitle. Presses, clicks, double clicks and drags go through its drag-out layer to the
// model; the remove button shows in the top-right corner while the pointer is over the tile; the
// context menu opens, reveals, sends or removes.
class ShelfTileView final : public QWidget {
    Q_OBJECT
public:
    // `trace` hears the drags out (none: nothing is traced).
    ShelfTileView(ShelfModel& model, IslandDropState& drop, ShelfItem item, QWidget* parent = nullptr,
                  const HoverTrace* trace = nullptr);

    const ShelfItem& item() const { return item_; }
    void setItem(const ShelfItem& item);
    bool isSelected() const;
    bool isHovering() const { return hovering_; }
    bool isIcon() const { return isIcon_; }
    const QImage& thumbnail() const { return thumbnail_; }
    ShelfDragOutLayer& dragOut() const { return *layer_; }
    QRect removeButtonRect() const { return {width() - 20, 0, 20, 20}; }
    // A press of the remove button at a global point: through the shelf's guard to the Trash.
    void pressRemove(QPointF global);
    // The picture: the folder icon at once, a file's thumbnail from the pool (its icon when none).
    void loadThumbnail();
    // The names shown on the two lines.
    QStringList nameLines() const;
    // The context menu's look and entries: open, reveal, remove.
    void fillMenu(QMenu& menu);

    static constexpr double boxHeight = 56;
    static int heightFor(int width);

    // How far the tile has come in (1 at rest); the section moves it as the tile comes and goes.
    MotionAnimation& presence() { return presence_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    std::vector<ShelfItem> targets() const;
    void setHovering(bool hovering);
    void describe();

    ShelfModel& model_;
    IslandDropState& drop_;
    const HoverTrace* trace_;
    ShelfItem item_;
    QImage thumbnail_;
    bool isIcon_ = false;
    bool hovering_ = false;
    bool removePressed_ = false;
    ShelfDragOutLayer* layer_ = nullptr;
    MotionAnimation presence_{1};
};

// A name still being added: the box with waiting dots, the name and "Adding…".
class ShelfIngestingTileView final : public QWidget {
    Q_OBJECT
public:
    explicit ShelfIngestingTileView(std::string name, QWidget* parent = nullptr);
    const std::string& name() const { return name_; }
    WaitingIndicator* indicator() const { return indicator_; }
    // How far the tile has come in (1 at rest); it only fades, its waiting dots with it.
    MotionAnimation& presence() { return presence_; }
    double opacity() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    std::string name_;
    WaitingIndicator* indicator_ = nullptr;
    QGraphicsOpacityEffect* fade_ = nullptr;
    MotionAnimation presence_{1};
};

// A file name as a tile shows it: control characters and line or paragraph separators as spaces.
QString shelfShownName(const QString& name);
// The name's two lines, as shown: what fits on the first, the rest cut in its middle on the second.
QStringList shelfNameLines(const QFont& font, const QString& name, double width);

}  // namespace corvane
