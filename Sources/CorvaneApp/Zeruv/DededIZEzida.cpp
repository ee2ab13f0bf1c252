/*
 * Holds the state the island's panel shows and announces changes to it through Qt signals. Most
 * setters go through assign, which stays silent when the value is equal; the tab and the two
 * onboarding setters do their own work. panelIsTaken and pictureTarget work out their answers from
 * the fields on each call, so there is no second copy to keep in step. The methods at the end pass
 * a request on to a stored callback.
 */
#include "CorvaneApp/Zeruv/DededIZEzida.hpp"

#include <utility>

namespace corvane {

DededIZEzida::DededIZEzida(QObject* parent) : QObject(parent), islandNow_(Date::now()) {}

// Stores a value and then emits the given signal, in that order, so a directly connected slot
// already reads the new value. An equal value returns before both, which keeps a setter that is
// called repeatedly with the same value from waking its listeners. T needs an equality operator.
template <typename T>
void DededIZEzida::assign(T& field, T value, void (DededIZEzida::*changed)()) {
    if (field == value) return;
    field = std::move(value);
    emit(this->*changed)();
}

// Choosing the tab already selected does nothing, so askingYou keeps its value then. On a real
// change selectedTabChanged goes out first, while askingYou still has its old value; then the flag
// is cleared, and the stored callback runs last, after both fields are set.
void DededIZEzida::setSelectedTab(NotchTab value) {
    if (selectedTab_ == value) return;
    selectedTab_ = value;
    emit selectedTabChanged();
    setAskingYou(false);
    tabChanged();
}

// A new setup run may hand over the model already held, and its card must still hear of it.
void DededIZEzida::setOnboarding(std::shared_ptr<OnboardingModel> value) {
    onboarding_ = std::move(value);
    emit onboardingChanged();
}

// Like setOnboarding, this signals even when the same pointer is handed over again.
void DededIZEzida::setOnboardingLeaving(std::shared_ptr<OnboardingModel> value) {
    onboardingLeaving_ = std::move(value);
    emit onboardingLeavingChanged();
}
// Setting true twice gives one signal; the value has to return to false before true is announced
// again.
void DededIZEzida::setCompletionTick(bool value) {
    assign(completionTick_, value, &DededIZEzida::completionTickChanged);
}
void DededIZEzida::setIslandNow(Date value) { assign(islandNow_, value, &DededIZEzida::islandNowChanged); }
void DededIZEzida::setAskingYou(bool value) { assign(askingYou_, value, &DededIZEzida::askingYouChanged); }
void DededIZEzida::setIsArranging(bool value) { assign(isArranging_, value, &DededIZEzida::isArrangingChanged); }
// An empty optional clears the card. Clearing it when it is already empty equals the held value
// and emits nothing.
void DededIZEzida::setWhatsNew(std::optional<WhatsNew::Card> value) {
    assign(whatsNew_, std::move(value), &DededIZEzida::whatsNewChanged);
}
void DededIZEzida::setWhatsNewLeaving(std::optional<WhatsNew::Card> value) {
    assign(whatsNewLeaving_, std::move(value), &DededIZEzida::whatsNewLeavingChanged);
}
void DededIZEzida::setCrashQuestion(bool value) { assign(crashQuestion_, value, &DededIZEzida::crashQuestionChanged); }
void DededIZEzida::setCrashQuestionLeaving(bool value) {
    assign(crashQuestionLeaving_, value, &DededIZEzida::crashQuestionLeavingChanged);
}
void DededIZEzida::setUsageQuestion(bool value) { assign(usageQuestion_, value, &DededIZEzida::usageQuestionChanged); }
void DededIZEzida::setUsageQuestionLeaving(bool value) {
    assign(usageQuestionLeaving_, value, &DededIZEzida::usageQuestionLeavingChanged);
}
void DededIZEzida::setIsDropTargeted(bool value) {
    assign(isDropTargeted_, value, &DededIZEzida::isDropTargetedChanged);
}
void DededIZEzida::setDropRejection(std::optional<std::string> value) {
    assign(dropRejection_, std::move(value), &DededIZEzida::dropRejectionChanged);
}
// QRectF compares approximately, so a frame that differs by no more than a rounding error is
// neither stored nor announced. Going from no frame to some frame, or back, does count as a
// change.
void DededIZEzida::setRailFrame(std::optional<QRectF> value) {
    assign(railFrame_, std::move(value), &DededIZEzida::railFrameChanged);
}
void DededIZEzida::setOverRailDestination(std::optional<TrayRailDestination> value) {
    assign(overRailDestination_, std::move(value), &DededIZEzida::overRailDestinationChanged);
}
void DededIZEzida::setIsDraggingOut(bool value) { assign(isDraggingOut_, value, &DededIZEzida::isDraggingOutChanged); }
void DededIZEzida::setFileInHand(bool value) { assign(fileInHand_, value, &DededIZEzida::fileInHandChanged); }
void DededIZEzida::setDropPocket(std::optional<DropPocket::Phase> value) {
    assign(dropPocket_, std::move(value), &DededIZEzida::dropPocketChanged);
}
void DededIZEzida::setPocketOffer(DropOffer value) {
    assign(pocketOffer_, std::move(value), &DededIZEzida::pocketOfferChanged);
}
void DededIZEzida::setOverPocketTarget(std::optional<DropPocketTarget> value) {
    assign(overPocketTarget_, std::move(value), &DededIZEzida::overPocketTargetChanged);
}
void DededIZEzida::setPocketNote(std::optional<DropPocketNote> value) {
    assign(pocketNote_, std::move(value), &DededIZEzida::pocketNoteChanged);
}
void DededIZEzida::setDropWork(std::optional<DropWorkGlance> value) {
    assign(dropWork_, std::move(value), &DededIZEzida::dropWorkChanged);
}
// The same approximate comparison applies here and in setPictureRowFrame.
void DededIZEzida::setPocketFrame(std::optional<QRectF> value) {
    assign(pocketFrame_, std::move(value), &DededIZEzida::pocketFrameChanged);
}
void DededIZEzida::setPictureOffer(PictureOffer value) {
    assign(pictureOffer_, std::move(value), &DededIZEzida::pictureOfferChanged);
}
void DededIZEzida::setPictureRowFrame(std::optional<QRectF> value) {
    assign(pictureRowFrame_, std::move(value), &DededIZEzida::pictureRowFrameChanged);
}
void DededIZEzida::setOverPictureTarget(std::optional<PictureTarget> value) {
    assign(overPictureTarget_, std::move(value), &DededIZEzida::overPictureTargetChanged);
}
void DededIZEzida::setKeyboardHeld(bool value) { assign(keyboardHeld_, value, &DededIZEzida::keyboardHeldChanged); }
void DededIZEzida::setHoldDictationThroughCollapse(bool value) {
    assign(holdDictationThroughCollapse_, value, &DededIZEzida::holdDictationThroughCollapseChanged);
}
void DededIZEzida::setPanelConverting(bool value) {
    assign(panelConverting_, value, &DededIZEzida::panelConvertingChanged);
}

// The leaving fields count as well: a card on its way out still holds the panel, which becomes
// free once all eight fields are empty or false.
bool DededIZEzida::panelIsTaken() const {
    return onboarding_ || onboardingLeaving_ || whatsNew_ || whatsNewLeaving_ || crashQuestion_ ||
           crashQuestionLeaving_ || usageQuestion_ || usageQuestionLeaving_;
}

// Finds the picture target under a point. There is none while something is dragged out, while a
// rejection is set, or before the row's frame is known. The point and the frame must be in the
// same panel coordinates, because both are passed on unchanged.
std::optional<PictureTarget> DededIZEzida::pictureTarget(QPointF panelPoint) const {
    if (isDraggingOut_ || dropRejection_ || !pictureRowFrame_) return std::nullopt;
    const QRectF& row = *pictureRowFrame_;
    return pictureOffer_.target(panelPoint.x(), panelPoint.y(), {row.x(), row.y(), row.width(), row.height()});
}

// Calling an empty std::function throws, hence the test before the call; the methods below keep to
// the same rule, so a callback that is not set makes the request a no-op.
void DededIZEzida::tabChanged() const {
    if (tabChanged_) tabChanged_();
}

void DededIZEzida::takeKeyboardForAnswer() const {
    if (takeKeyboardForAnswer_) takeKeyboardForAnswer_();
}

void DededIZEzida::dismissWhatsNew() const {
    if (dismissWhatsNew_) dismissWhatsNew_();
}

// The answer is only passed on: crashQuestion_ stays as it is until its setter is called, and the
// same holds for the usage question.
void DededIZEzida::answerCrashQuestion(bool send) const {
    if (answerCrashQuestion_) answerCrashQuestion_(send);
}

void DededIZEzida::answerUsageQuestion(bool share) const {
    if (answerUsageQuestion_) answerUsageQuestion_(share);
}

}  // namespace corvane
