#pragma once

#include <QObject>
#include <QPointF>
#include <QRectF>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "CorvaneApp/IslandModel/OnboardingModel.hpp"
#include "CorvaneApp/ShellRules/WhatsNew.hpp"
#include "Foundation/Date.hpp"
#include "Island/DropPocketValues.hpp"
#include "Island/IslandNeighbours.hpp"

namespace corvane {

// What the island shows and what the person is doing with it: the tab, the one-off cards, the
// waiting-gate flag, the shelf's and the drop box's drag state and a few keyboard and motion flags.
// The island's views read and write it and call back into the controller through its callbacks,
// so they never hold the controller. Every observed field has its own change signal, emitted only
// when the value really changes; the two setup-model fields signal on every assignment, because a
// new setup run may hand over the same model. Frames are in panel coordinates, origin top left.
// Main thread only.
class IslandUiState final : public QObject {
    Q_OBJECT
public:
    explicit IslandUiState(QObject* parent = nullptr);

    bool completionTick() const { return completionTick_; }
    Date islandNow() const { return islandNow_; }
    IslandTab selectedTab() const { return selectedTab_; }
    double panelOverflow() const { return panelOverflow_; }
    bool askingYou() const { return askingYou_; }
    bool isArranging() const { return isArranging_; }
    const std::shared_ptr<OnboardingModel>& onboarding() const { return onboarding_; }
    const std::shared_ptr<OnboardingModel>& onboardingLeaving() const { return onboardingLeaving_; }
    const std::optional<WhatsNew::Card>& whatsNew() const { return whatsNew_; }
    const std::optional<WhatsNew::Card>& whatsNewLeaving() const { return whatsNewLeaving_; }
    bool crashQuestion() const { return crashQuestion_; }
    bool crashQuestionLeaving() const { return crashQuestionLeaving_; }
    bool usageQuestion() const { return usageQuestion_; }
    bool usageQuestionLeaving() const { return usageQuestionLeaving_; }
    bool isDropTargeted() const { return isDropTargeted_; }
    const std::optional<std::string>& dropRejection() const { return dropRejection_; }
    const std::optional<QRectF>& railFrame() const { return railFrame_; }
    std::optional<ShelfRailDestination> overRailDestination() const { return overRailDestination_; }
    bool isDraggingOut() const { return isDraggingOut_; }
    bool fileInHand() const { return fileInHand_; }
    std::optional<DropPocket::Phase> dropPocket() const { return dropPocket_; }
    const DropOffer& pocketOffer() const { return pocketOffer_; }
    const std::optional<DropPocketTarget>& overPocketTarget() const { return overPocketTarget_; }
    const std::optional<DropPocketNote>& pocketNote() const { return pocketNote_; }
    std::optional<DropWorkGlance> dropWork() const { return dropWork_; }
    const std::optional<QRectF>& pocketFrame() const { return pocketFrame_; }
    const PictureOffer& pictureOffer() const { return pictureOffer_; }
    const std::optional<QRectF>& pictureRowFrame() const { return pictureRowFrame_; }
    const std::optional<PictureTarget>& overPictureTarget() const { return overPictureTarget_; }
    bool keyboardHeld() const { return keyboardHeld_; }
    bool holdDictationThroughCollapse() const { return holdDictationThroughCollapse_; }
    bool panelConverting() const { return panelConverting_; }

    void setCompletionTick(bool value);
    void setIslandNow(Date value);
    // A different tab clears askingYou first and then calls tabChanged; the same tab does neither.
    // A writer that wants a new tab with askingYou set therefore writes the tab first.
    void setSelectedTab(IslandTab value);
    // How far the expanded content overflows the panel; not observed.
    void setPanelOverflow(double value) { panelOverflow_ = value; }
    void setAskingYou(bool value);
    void setIsArranging(bool value);
    void setOnboarding(std::shared_ptr<OnboardingModel> value);
    void setOnboardingLeaving(std::shared_ptr<OnboardingModel> value);
    void setWhatsNew(std::optional<WhatsNew::Card> value);
    void setWhatsNewLeaving(std::optional<WhatsNew::Card> value);
    void setCrashQuestion(bool value);
    void setCrashQuestionLeaving(bool value);
    void setUsageQuestion(bool value);
    void setUsageQuestionLeaving(bool value);
    void setIsDropTargeted(bool value);
    void setDropRejection(std::optional<std::string> value);
    void setRailFrame(std::optional<QRectF> value);
    void setOverRailDestination(std::optional<ShelfRailDestination> value);
    void setIsDraggingOut(bool value);
    void setFileInHand(bool value);
    void setDropPocket(std::optional<DropPocket::Phase> value);
    void setPocketOffer(DropOffer value);
    void setOverPocketTarget(std::optional<DropPocketTarget> value);
    void setPocketNote(std::optional<DropPocketNote> value);
    void setDropWork(std::optional<DropWorkGlance> value);
    void setPocketFrame(std::optional<QRectF> value);
    void setPictureOffer(PictureOffer value);
    void setPictureRowFrame(std::optional<QRectF> value);
    void setOverPictureTarget(std::optional<PictureTarget> value);
    void setKeyboardHeld(bool value);
    void setHoldDictationThroughCollapse(bool value);
    void setPanelConverting(bool value);

    // A one-off card (shown or still leaving) occupies the panel.
    bool panelIsTaken() const;
    // The picture chip under a point of the panel; none while an item is dragged out, while a
    // drop is refused or before the row has reported its frame.
    std::optional<PictureTarget> pictureTarget(QPointF panelPoint) const;

    // The callbacks into the controller. Until the controller sets them they do nothing, so a
    // private instance (the settings preview) can be used by the same views.
    void setTabChanged(std::function<void()> callback) { tabChanged_ = std::move(callback); }
    void setTakeKeyboardForAnswer(std::function<void()> callback) { takeKeyboardForAnswer_ = std::move(callback); }
    void setDismissWhatsNew(std::function<void()> callback) { dismissWhatsNew_ = std::move(callback); }
    void setAnswerCrashQuestion(std::function<void(bool send)> callback) { answerCrashQuestion_ = std::move(callback); }
    void setAnswerUsageQuestion(std::function<void(bool share)> callback) {
        answerUsageQuestion_ = std::move(callback);
    }
    void tabChanged() const;
    void takeKeyboardForAnswer() const;
    void dismissWhatsNew() const;
    void answerCrashQuestion(bool send) const;
    void answerUsageQuestion(bool share) const;

signals:
    void completionTickChanged();
    void islandNowChanged();
    void selectedTabChanged();
    void askingYouChanged();
    void isArrangingChanged();
    void onboardingChanged();
    void onboardingLeavingChanged();
    void whatsNewChanged();
    void whatsNewLeavingChanged();
    void crashQuestionChanged();
    void crashQuestionLeavingChanged();
    void usageQuestionChanged();
    void usageQuestionLeavingChanged();
    void isDropTargetedChanged();
    void dropRejectionChanged();
    void railFrameChanged();
    void overRailDestinationChanged();
    void isDraggingOutChanged();
    void fileInHandChanged();
    void dropPocketChanged();
    void pocketOfferChanged();
    void overPocketTargetChanged();
    void pocketNoteChanged();
    void dropWorkChanged();
    void pocketFrameChanged();
    void pictureOfferChanged();
    void pictureRowFrameChanged();
    void overPictureTargetChanged();
    void keyboardHeldChanged();
    void holdDictationThroughCollapseChanged();
    void panelConvertingChanged();

private:
    template <typename T>
    void assign(T& field, T value, void (IslandUiState::*changed)());

    bool completionTick_ = false;
    Date islandNow_;
    IslandTab selectedTab_ = IslandTab::home;
    std::function<void()> tabChanged_;
    double panelOverflow_ = 0;
    bool askingYou_ = false;
    std::function<void()> takeKeyboardForAnswer_;
    std::function<void()> dismissWhatsNew_;
    std::function<void(bool)> answerCrashQuestion_;
    std::function<void(bool)> answerUsageQuestion_;
    bool isArranging_ = false;
    std::shared_ptr<OnboardingModel> onboarding_;
    std::shared_ptr<OnboardingModel> onboardingLeaving_;
    std::optional<WhatsNew::Card> whatsNew_;
    std::optional<WhatsNew::Card> whatsNewLeaving_;
    bool crashQuestion_ = false;
    bool crashQuestionLeaving_ = false;
    bool usageQuestion_ = false;
    bool usageQuestionLeaving_ = false;
    bool isDropTargeted_ = false;
    std::optional<std::string> dropRejection_;
    std::optional<QRectF> railFrame_;
    std::optional<ShelfRailDestination> overRailDestination_;
    bool isDraggingOut_ = false;
    bool fileInHand_ = false;
    std::optional<DropPocket::Phase> dropPocket_;
    DropOffer pocketOffer_ = DropOffer::none();
    std::optional<DropPocketTarget> overPocketTarget_;
    std::optional<DropPocketNote> pocketNote_;
    std::optional<DropWorkGlance> dropWork_;
    std::optional<QRectF> pocketFrame_;
    PictureOffer pictureOffer_ = PictureOffer::none();
    std::optional<QRectF> pictureRowFrame_;
    std::optional<PictureTarget> overPictureTarget_;
    bool keyboardHeld_ = false;
    bool holdDictationThroughCollapse_ = false;
    bool panelConverting_ = false;
};

}  // namespace corvane
