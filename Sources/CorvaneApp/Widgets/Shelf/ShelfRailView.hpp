#pragma once

#include <QWidget>
#include <optional>

class QAbstractButton;

#include "Island/IslandNeighbours.hpp"
#include "IslandKit/Motion/MotionAnimation.hpp"

namespace corvane {

class IslandDropState;
class ShelfModel;

// The narrow column beside the shelf: while the shelf holds anything, a Downloads row over a Trash
// row; an empty shelf has nothing to send anywhere, so the rail is blank then. It lights the destination the island's
// drop handling finds under the pointer and reports its own frame in the panel window, which that handling hit-tests
// with ShelfRailLayout, so what is drawn and what is hit agree.
class ShelfRailView final : public QWidget {
    Q_OBJECT
public:
    ShelfRailView(ShelfModel& model, IslandDropState& drop, QWidget* parent = nullptr);

    bool hasDestinations() const;
    // A drawn row in the rail's own coordinates, while the rows are shown.
    std::optional<QRectF> rowRect(ShelfRailDestination destination) const;
    // The button over a row that the keyboard reaches: it sends the chosen items there, or every
    // item when none is chosen.
    QAbstractButton* key(ShelfRailDestination destination) const;
    // Publishes the frame now (it follows moves and resizes by itself).
    void publishFrame();
    // How lit a destination is drawn, 0 to 1: the highlight follows the pointer with its quick ease.
    const MotionAnimation& lighting(ShelfRailDestination destination) const;
    MotionAnimation& lighting(ShelfRailDestination destination);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void paintCard(QPainter& painter, const QRectF& rect, double lit) const;
    void describe();
    void syncLighting();
    void placeKeys();
    void sendWithKey(ShelfRailDestination destination);

    ShelfModel& model_;
    IslandDropState& drop_;
    // Downloads, Trash.
    MotionAnimation lighting_[2];
    QAbstractButton* downloadsKey_ = nullptr;
    QAbstractButton* trashKey_ = nullptr;
};

}  // namespace corvane
