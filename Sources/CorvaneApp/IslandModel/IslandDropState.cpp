/*
 * Holds the state of the island's drag and drop and tells observers when a part of it changes. The
 * setters pass their field, the new value and the matching signal to assign(), which does the
 * comparing, storing and signalling. The fields are independent: setting one never adjusts
 * another, so callers keep them consistent. pictureTarget() is the one place that combines several
 * of them.
 */
#include "CorvaneApp/IslandModel/IslandDropState.hpp"

#include <utility>

namespace corvane {

template <typename T>
void IslandDropState::assign(T& field, T value, void (IslandDropState::*changed)()) {
    // Two empty optionals are equal, so clearing a field that is already empty stays silent.
    if (field == value) return;
    // Stored before the signal, so a directly connected slot that calls the getter sees the new
    // value.
    field = std::move(value);
    emit(this->*changed)();
}

void IslandDropState::setIsDropTargeted(bool value) {
    assign(isDropTargeted_, value, &IslandDropState::isDropTargetedChanged);
}
// While a rejection is held, pictureTarget() answers none; an empty optional lifts that.
void IslandDropState::setDropRejection(std::optional<std::string> value) {
    assign(dropRejection_, std::move(value), &IslandDropState::dropRejectionChanged);
}
void IslandDropState::setRailFrame(std::optional<QRectF> value) {
    assign(railFrame_, std::move(value), &IslandDropState::railFrameChanged);
}
void IslandDropState::setOverRailDestination(std::optional<ShelfRailDestination> value) {
    assign(overRailDestination_, std::move(value), &IslandDropState::overRailDestinationChanged);
}
void IslandDropState::setIsDraggingOut(bool value) {
    assign(isDraggingOut_, value, &IslandDropState::isDraggingOutChanged);
}
void IslandDropState::setFileInHand(bool value) { assign(fileInHand_, value, &IslandDropState::fileInHandChanged); }
void IslandDropState::setDropBox(std::optional<DropBox::Phase> value) {
    assign(dropBox_, std::move(value), &IslandDropState::dropBoxChanged);
}
void IslandDropState::setPocketOffer(DropOffer value) {
    assign(pocketOffer_, std::move(value), &IslandDropState::pocketOfferChanged);
}
void IslandDropState::setOverPocketTarget(std::optional<DropBoxTarget> value) {
    assign(overPocketTarget_, std::move(value), &IslandDropState::overPocketTargetChanged);
}
void IslandDropState::setPocketNote(std::optional<DropBoxNote> value) {
    assign(pocketNote_, std::move(value), &IslandDropState::pocketNoteChanged);
}
void IslandDropState::setDropWork(std::optional<DropWorkGlance> value) {
    assign(dropWork_, std::move(value), &IslandDropState::dropWorkChanged);
}
void IslandDropState::setPocketFrame(std::optional<QRectF> value) {
    assign(pocketFrame_, std::move(value), &IslandDropState::pocketFrameChanged);
}
void IslandDropState::setPictureOffer(PictureOffer value) {
    assign(pictureOffer_, std::move(value), &IslandDropState::pictureOfferChanged);
}
void IslandDropState::setPictureRowFrame(std::optional<QRectF> value) {
    assign(pictureRowFrame_, std::move(value), &IslandDropState::pictureRowFrameChanged);
}
// Kept as given: it is not worked out from pictureTarget() here, and a new offer or row frame
// leaves it as it was.
void IslandDropState::setOverPictureTarget(std::optional<PictureTarget> value) {
    assign(overPictureTarget_, std::move(value), &IslandDropState::overPictureTargetChanged);
}

std::optional<PictureTarget> IslandDropState::pictureTarget(QPointF panelPoint) const {
    // The rejection counts by being present, whatever its text says.
    if (isDraggingOut_ || dropRejection_ || !pictureRowFrame_) return std::nullopt;
    const QRectF& row = *pictureRowFrame_;
    // The point and the row share panel coordinates, so neither is converted; the row goes over as
    // x, y, width and height.
    return pictureOffer_.target(panelPoint.x(), panelPoint.y(), {row.x(), row.y(), row.width(), row.height()});
}

}  // namespace corvane

#include "moc_IslandDropState.cpp"
