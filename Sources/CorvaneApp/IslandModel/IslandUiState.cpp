/*
 * Gathers the observable state of the island in one object: tab, setup, cards, drops, pocket,
 * picture row and keyboard. Writers go through setters that store the value and then signal, so a
 * directly connected slot reads the new state. Most setters drop an equal value, but the two setup
 * models signal on every call. Two queries combine the stored fields, one telling whether setup or
 * a card has the panel and one finding the picture target under a point. Requests from the views
 * leave through callbacks that may be unset.
 */
#include "CorvaneApp/IslandModel/IslandUiState.hpp"

#include <utility>

namespace corvane {

IslandUiState::IslandUiState(QObject* parent) : QObject(parent), islandNow_(Date::now()) {}

// Compares by value, so a freshly built but equal offer, note or frame counts as no change. The
// store must come before the signal, or a directly connected slot would read the old field.
template <typename T>
void IslandUiState::assign(T& field, T value, void (IslandUiState::*changed)()) {
    if (field == value) return;
    field = std::move(value);
    emit(this->*changed)();
}

// Selecting the current tab returns at once and so leaves askingYou untouched. To end on a new tab
// with the flag set, write the tab first and the flag second; the other order loses the flag here.
void IslandUiState::setSelectedTab(IslandTab value) {
    if (selectedTab_ == value) return;
    selectedTab_ = value;
    emit selectedTabChanged();
    // Signals only if the flag was set, and runs before the callback so that the callback finds
    // the new tab and the cleared flag together.
    setAskingYou(false);
    tabChanged();
}

// A new setup run may hand over the model already held, and its card must still hear of it.
void IslandUiState::setOnboarding(std::shared_ptr<OnboardingModel> value) {
    onboarding_ = std::move(value);
    emit onboardingChanged();
}

// Bypasses assign like the setter above, so clearing a field that is already empty signals as
// well.
void IslandUiState::setOnboardingLeaving(std::shared_ptr<OnboardingModel> value) {
    onboardingLeaving_ = std::move(value);
    emit onboardingLeavingChanged();
}
void IslandUiState::setCompletionTick(bool value) {
    assign(completionTick_, value, &IslandUiState::completionTickChanged);
}
void IslandUiState::setIslandNow(Date value) { assign(islandNow_, value, &IslandUiState::islandNowChanged); }
void IslandUiState::setAskingYou(bool value) { assign(askingYou_, value, &IslandUiState::askingYouChanged); }
void IslandUiState::setIsArranging(bool value) { assign(isArranging_, value, &IslandUiState::isArrangingChanged); }
void IslandUiState::setWhatsNew(std::optional<WhatsNew::Card> value) {
    assign(whatsNew_, std::move(value), &IslandUiState::whatsNewChanged);
}
void IslandUiState::setWhatsNewLeaving(std::optional<WhatsNew::Card> value) {
    assign(whatsNewLeaving_, std::move(value), &IslandUiState::whatsNewLeavingChanged);
}
void IslandUiState::setCrashQuestion(bool value) {
    assign(crashQuestion_, value, &IslandUiState::crashQuestionChanged);
}
void IslandUiState::setCrashQuestionLeaving(bool value) {
    assign(crashQuestionLeaving_, value, &IslandUiState::crashQuestionLeavingChanged);
}
void IslandUiState::setUsageQuestion(bool value) {
    assign(usageQuestion_, value, &IslandUiState::usageQuestionChanged);
}
void IslandUiState::setUsageQuestionLeaving(bool value) {
    assign(usageQuestionLeaving_, value, &IslandUiState::usageQuestionLeavingChanged);
}
void IslandUiState::setIsDropTargeted(bool value) {
    assign(isDropTargeted_, value, &IslandUiState::isDropTargetedChanged);
}
void IslandUiState::setDropRejection(std::optional<std::string> value) {
    assign(dropRejection_, std::move(value), &IslandUiState::dropRejectionChanged);
}
// QRectF compares approximately, so a frame that differs only by rounding noise keeps the stored
// rectangle and sends no signal.
void IslandUiState::setRailFrame(std::optional<QRectF> value) {
    assign(railFrame_, std::move(value), &IslandUiState::railFrameChanged);
}
void IslandUiState::setOverRailDestination(std::optional<ShelfRailDestination> value) {
    assign(overRailDestination_, std::move(value), &IslandUiState::overRailDestinationChanged);
}
void IslandUiState::setIsDraggingOut(bool value) {
    assign(isDraggingOut_, value, &IslandUiState::isDraggingOutChanged);
}
void IslandUiState::setFileInHand(bool value) { assign(fileInHand_, value, &IslandUiState::fileInHandChanged); }
void IslandUiState::setDropPocket(std::optional<DropPocket::Phase> value) {
    assign(dropPocket_, std::move(value), &IslandUiState::dropPocketChanged);
}
void IslandUiState::setPocketOffer(DropOffer value) {
    assign(pocketOffer_, std::move(value), &IslandUiState::pocketOfferChanged);
}
void IslandUiState::setOverPocketTarget(std::optional<DropPocketTarget> value) {
    assign(overPocketTarget_, std::move(value), &IslandUiState::overPocketTargetChanged);
}
void IslandUiState::setPocketNote(std::optional<DropPocketNote> value) {
    assign(pocketNote_, std::move(value), &IslandUiState::pocketNoteChanged);
}
void IslandUiState::setDropWork(std::optional<DropWorkGlance> value) {
    assign(dropWork_, std::move(value), &IslandUiState::dropWorkChanged);
}
void IslandUiState::setPocketFrame(std::optional<QRectF> value) {
    assign(pocketFrame_, std::move(value), &IslandUiState::pocketFrameChanged);
}
void IslandUiState::setPictureOffer(PictureOffer value) {
    assign(pictureOffer_, std::move(value), &IslandUiState::pictureOfferChanged);
}
void IslandUiState::setPictureRowFrame(std::optional<QRectF> value) {
    assign(pictureRowFrame_, std::move(value), &IslandUiState::pictureRowFrameChanged);
}
void IslandUiState::setOverPictureTarget(std::optional<PictureTarget> value) {
    assign(overPictureTarget_, std::move(value), &IslandUiState::overPictureTargetChanged);
}
void IslandUiState::setKeyboardHeld(bool value) { assign(keyboardHeld_, value, &IslandUiState::keyboardHeldChanged); }
void IslandUiState::setHoldDictationThroughCollapse(bool value) {
    assign(holdDictationThroughCollapse_, value, &IslandUiState::holdDictationThroughCollapseChanged);
}
void IslandUiState::setPanelConverting(bool value) {
    assign(panelConverting_, value, &IslandUiState::panelConvertingChanged);
}

// Every shown state is paired with its leaving one, so the panel stays taken until both are
// cleared: onboarding_ empty with onboardingLeaving_ still held gives true.
bool IslandUiState::panelIsTaken() const {
    return onboarding_ || onboardingLeaving_ || whatsNew_ || whatsNewLeaving_ || crashQuestion_ ||
           crashQuestionLeaving_ || usageQuestion_ || usageQuestionLeaving_;
}

// The point and the stored row frame must share the panel's coordinates, since both are passed on
// without conversion.
std::optional<PictureTarget> IslandUiState::pictureTarget(QPointF panelPoint) const {
    // No target while an item is being dragged out, while a rejection is showing, or before the
    // row has a frame; the last test also guards the dereference below.
    if (isDraggingOut_ || dropRejection_ || !pictureRowFrame_) return std::nullopt;
    const QRectF& row = *pictureRowFrame_;
    // The row goes over as origin and size, not as two corners: a row from x 10 to x 210 is passed
    // with x 10 and width 200.
    return pictureOffer_.target(panelPoint.x(), panelPoint.y(), {row.x(), row.y(), row.width(), row.height()});
}

void IslandUiState::tabChanged() const {
    // An unset callback makes this a no-op; without the test the empty std::function would throw.
    if (tabChanged_) tabChanged_();
}

void IslandUiState::takeKeyboardForAnswer() const {
    if (takeKeyboardForAnswer_) takeKeyboardForAnswer_();
}

void IslandUiState::dismissWhatsNew() const {
    if (dismissWhatsNew_) dismissWhatsNew_();
}

void IslandUiState::answerCrashQuestion(bool send) const {
    // Only passes the choice on; crashQuestion_ itself changes through its setter.
    if (answerCrashQuestion_) answerCrashQuestion_(send);
}

void IslandUiState::answerUsageQuestion(bool share) const {
    if (answerUsageQuestion_) answerUsageQuestion_(share);
}

}  // namespace corvane
