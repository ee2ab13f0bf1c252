#pragma once

#include <QObject>
#include <QPointF>
#include <QRectF>
#include <optional>
#include <string>

#include "Island/DropBoxValues.hpp"
#include "Island/IslandNeighbours.hpp"

namespace corvane {

// The island's drag and drop: a drop hovering or refused, the shelf's rail and drag-out, the file
// in hand, the drop box's pocket and the picture row. Each field signals only when its value
// really changes. Frames are in panel coordinates, origin top left. Main thread only.
class IslandDropState final : public QObject {
    Q_OBJECT
public:
    explicit IslandDropState(QObject* parent = nullptr) : QObject(parent) {}

    bool isDropTargeted() const { return isDropTargeted_; }
    const std::optional<std::string>& dropRejection() const { return dropRejection_; }
    const std::optional<QRectF>& railFrame() const { return railFrame_; }
    std::optional<ShelfRailDestination> overRailDestination() const { return overRailDestination_; }
    bool isDraggingOut() const { return isDraggingOut_; }
    bool fileInHand() const { return fileInHand_; }
    std::optional<DropBox::Phase> dropBox() const { return dropBox_; }
    const DropOffer& pocketOffer() const { return pocketOffer_; }
    const std::optional<DropBoxTarget>& overPocketTarget() const { return overPocketTarget_; }
    const std::optional<DropBoxNote>& pocketNote() const { return pocketNote_; }
    std::optional<DropWorkGlance> dropWork() const { return dropWork_; }
    const std::optional<QRectF>& pocketFrame() const { return pocketFrame_; }
    const PictureOffer& pictureOffer() const { return pictureOffer_; }
    const std::optional<QRectF>& pictureRowFrame() const { return pictureRowFrame_; }
    const std::optional<PictureTarget>& overPictureTarget() const { return overPictureTarget_; }

    void setIsDropTargeted(bool value);
    void setDropRejection(std::optional<std::string> value);
    void setRailFrame(std::optional<QRectF> value);
    void setOverRailDestination(std::optional<ShelfRailDestination> value);
    void setIsDraggingOut(bool value);
    void setFileInHand(bool value);
    void setDropBox(std::optional<DropBox::Phase> value);
    void setPocketOffer(DropOffer value);
    void setOverPocketTarget(std::optional<DropBoxTarget> value);
    void setPocketNote(std::optional<DropBoxNote> value);
    void setDropWork(std::optional<DropWorkGlance> value);
    void setPocketFrame(std::optional<QRectF> value);
    void setPictureOffer(PictureOffer value);
    void setPictureRowFrame(std::optional<QRectF> value);
    void setOverPictureTarget(std::optional<PictureTarget> value);

    // The picture chip under a point of the panel; none while an item is dragged out, while a
    // drop is refused or before the row has reported its frame.
    std::optional<PictureTarget> pictureTarget(QPointF panelPoint) const;

signals:
    void isDropTargetedChanged();
    void dropRejectionChanged();
    void railFrameChanged();
    void overRailDestinationChanged();
    void isDraggingOutChanged();
    void fileInHandChanged();
    void dropBoxChanged();
    void pocketOfferChanged();
    void overPocketTargetChanged();
    void pocketNoteChanged();
    void dropWorkChanged();
    void pocketFrameChanged();
    void pictureOfferChanged();
    void pictureRowFrameChanged();
    void overPictureTargetChanged();

private:
    template <typename T>
    void assign(T& field, T value, void (IslandDropState::*changed)());

    bool isDropTargeted_ = false;
    std::optional<std::string> dropRejection_;
    std::optional<QRectF> railFrame_;
    std::optional<ShelfRailDestination> overRailDestination_;
    bool isDraggingOut_ = false;
    bool fileInHand_ = false;
    std::optional<DropBox::Phase> dropBox_;
    DropOffer pocketOffer_ = DropOffer::none();
    std::optional<DropBoxTarget> overPocketTarget_;
    std::optional<DropBoxNote> pocketNote_;
    std::optional<DropWorkGlance> dropWork_;
    std::optional<QRectF> pocketFrame_;
    PictureOffer pictureOffer_ = PictureOffer::none();
    std::optional<QRectF> pictureRowFrame_;
    std::optional<PictureTarget> overPictureTarget_;
};

}  // namespace corvane
