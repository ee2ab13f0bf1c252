#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "IslandKit/Motion/MotionAnimation.hpp"
#include "Shelf/ShelfSelection.hpp"

class QGraphicsOpacityEffect;

namespace corvane {

class HoverTrace;
class IslandDropState;
class MascotView;
class PictureFormatRow;
class PlainButton;
class ProblemCard;
class ShelfIngestingTileView;
class ShelfModel;
class ShelfRailView;
class ShelfTileView;
class TextLabel;

// The Shelf tab of the open island: a rounded box with the shelf's tiles in a grid and a footer
// (count, size, "Open folder", "Clear"), or the inviting empty state; the rail to its right; the
// picture row under it while pictures are dragged over the island. The box lights while a drop
// would be taken, shows the refusal sentence while one would be refused, and a drag over empty
// shelf space draws a selection rectangle. It owns no shelf data: it reads the model and the
// island's drop state and calls the model for every action.
class ShelfSectionView final : public QWidget {
    Q_OBJECT
public:
    // `trace` hears the tiles' drags out (none: nothing is traced).
    ShelfSectionView(ShelfModel& model, IslandDropState& drop, QWidget* parent = nullptr,
                     const HoverTrace* trace = nullptr);
    ~ShelfSectionView() override;

    // Builds what the model and the drop state show now (otherwise on the next turn).
    void rebuild();
    // The desktop's wish for less motion, read at each change; none means full motion.
    void setReduceMotion(std::function<bool()> reduceMotion);
    // Whether changes move (on by default; they move only while the section is on screen).
    void setAnimated(bool animated) { animated_ = animated; }

    bool isEmptyShelf() const;
    bool isTargeted() const;
    bool showsFormats() const;
    QColor borderColor() const;
    double borderWidth() const;
    bool borderIsDashed() const;
    QColor boxFill() const;
    // How lit the box is drawn for a drag over the island, 0 to 1: it follows the targeted state
    // with the pointer's quick ease, with or without less motion.
    const MotionAnimation& lighting() const { return lighting_; }
    MotionAnimation& lighting() { return lighting_; }
    // The box's colours and line as drawn at the present lighting.
    QColor drawnBorderColor() const;
    double drawnBorderWidth() const;
    QColor drawnBoxFill() const;
    // How far the picture row has come in, 0 to 1; it fades in and out with the standard motion.
    const MotionAnimation& formatPresence() const { return formatPresence_; }
    // The box in the section's coordinates, and its padded content (the box selection's space).
    QRectF boxRect() const { return box_; }
    QRectF contentRect() const { return box_.adjusted(8, 8, -8, -8); }
    // The box's least content height: the 12-pt medium font's line, rounded up, and 99 pt.
    static double minimumContentHeight();

    const std::map<std::string, ShelfTileView*>& tiles() const { return tiles_; }
    const std::map<std::string, ShelfIngestingTileView*>& ingestingTiles() const { return ingestingTiles_; }
    // Every tile's frame in the padded content's coordinates, by item path.
    std::map<std::string, QRectF> tileFrames() const;
    ShelfRailView* rail() const { return rail_; }
    PictureFormatRow* formatRow() const { return formatRow_; }
    QWidget* emptyState() const { return empty_; }
    QWidget* footer() const { return footer_; }
    ProblemCard* notice() const { return notice_; }
    ProblemCard* errorCard() const { return errorCard_; }
    // The offer to undo the last drop that moved files here; none when there is nothing to undo.
    ProblemCard* undoCard() const { return undoCard_; }
    QString summary() const;
    PlainButton* addSelectionButton() const { return addSelection_; }
    PlainButton* openFolderButton() const { return openFolder_; }
    PlainButton* clearButton() const { return clear_; }
    // How far the grid is scrolled inside the room the island has, and how far it can go (0 while
    // every tile fits).
    double gridScroll() const { return gridScroll_; }
    double gridScrollRange() const { return gridScrollRange_; }
    void setGridScroll(double offset);
    // The band the tiles are drawn in; it cuts them off at the island's room.
    QWidget* grid() const { return grid_; }
    // The selection rectangle being drawn, in the padded content's coordinates.
    const std::optional<QRectF>& selectionBox() const { return selectionBox_; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override { return {520, heightForWidth(520)}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    class SelectionOverlay;
    // A tile's way to a new cell, held by the tile so that it goes with it.
    class TileGlide;
    struct Plan {
        double height = 0;
        double boxHeight = 0;
    };
    Plan layOut(int width, bool place);
    Plan measure(int width) const;
    void scheduleRebuild();
    bool moves() const { return animated_ && isVisible(); }
    bool reduceMotion() const { return reduceMotion_ && reduceMotion_(); }
    // A new tile comes in; a tile that left the shelf goes out and is deleted when it is gone.
    void bringIn(MotionAnimation& presence);
    void takeOut(QWidget* tile, MotionAnimation& presence);
    void syncLighting();
    void syncFormats();
    // A card that shows up (the refusal, the error) fades in with the standard motion.
    void fadeIn(QWidget* card);
    // Places a tile; while the grid changes, a tile that only moves glides to its new cell.
    void placeTile(QWidget* tile, const QRectF& frame);
    void syncTiles();
    void syncCards();
    bool boxLayerActive() const;
    void boxChanged(const QRectF& rect);

    ShelfModel& model_;
    IslandDropState& drop_;
    const HoverTrace* trace_;
    std::map<std::string, ShelfTileView*> tiles_;
    std::map<std::string, ShelfIngestingTileView*> ingestingTiles_;
    ShelfRailView* rail_ = nullptr;
    QWidget* grid_ = nullptr;
    double gridScroll_ = 0;
    double gridScrollRange_ = 0;
    double gridStep_ = 0;
    PictureFormatRow* formatRow_ = nullptr;
    QWidget* empty_ = nullptr;
    PlainButton* addSelection_ = nullptr;
    QWidget* footer_ = nullptr;
    TextLabel* summary_ = nullptr;
    PlainButton* openFolder_ = nullptr;
    PlainButton* clear_ = nullptr;
    ProblemCard* notice_ = nullptr;
    ProblemCard* errorCard_ = nullptr;
    std::optional<std::string> shownRejection_;
    std::optional<std::string> shownError_;
    ProblemCard* undoCard_ = nullptr;
    std::vector<std::string> shownUndo_;
    SelectionOverlay* overlay_ = nullptr;
    QRectF box_;
    bool rebuildQueued_ = false;
    bool animated_ = true;
    std::function<bool()> reduceMotion_;
    MotionAnimation lighting_{0};
    QColor litAccent_;
    MotionAnimation formatPresence_{0};
    QGraphicsOpacityEffect* formatFade_ = nullptr;
    bool glideMoves_ = false;
    bool placing_ = false;

    // Box selection: where the press went down, the keys held then, whether it became a rectangle.
    std::optional<QPointF> start_;
    ShelfSelection::Modifier modifier_ = ShelfSelection::Modifier::none;
    bool isBoxing_ = false;
    std::optional<QRectF> selectionBox_;
    std::set<std::string> boxBefore_;
};

}  // namespace corvane
