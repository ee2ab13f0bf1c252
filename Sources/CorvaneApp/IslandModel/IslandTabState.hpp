#pragma once

#include <QObject>
#include <functional>
#include <optional>

#include "CorvaneApp/Views/WhatsNewRules/WhatsNew.hpp"
#include "Foundation/Date.hpp"
#include "Island/IslandNeighbours.hpp"

namespace corvane {

// The island's tab and cards: the selected tab, the waiting-gate flag, the arrange mode, the one-off
// cards (shown or leaving) and the island's clock and completion tick, with the callbacks the cards
// answer through. Each observed field signals only when its value really changes. Main thread only.
class IslandTabState final : public QObject {
    Q_OBJECT
public:
    explicit IslandTabState(QObject* parent = nullptr);

    bool completionTick() const { return completionTick_; }
    Date islandNow() const { return islandNow_; }
    IslandTab selectedTab() const { return selectedTab_; }
    double panelOverflow() const { return panelOverflow_; }
    bool askingYou() const { return askingYou_; }
    bool isArranging() const { return isArranging_; }
    const std::optional<WhatsNew::Card>& whatsNew() const { return whatsNew_; }
    const std::optional<WhatsNew::Card>& whatsNewLeaving() const { return whatsNewLeaving_; }
    bool crashQuestion() const { return crashQuestion_; }
    bool crashQuestionLeaving() const { return crashQuestionLeaving_; }
    bool usageQuestion() const { return usageQuestion_; }
    bool usageQuestionLeaving() const { return usageQuestionLeaving_; }

    void setCompletionTick(bool value);
    void setIslandNow(Date value);
    // A different tab clears askingYou first and then calls tabChanged; the same tab does neither.
    // A writer that wants a new tab with askingYou set therefore writes the tab first.
    void setSelectedTab(IslandTab value);
    // How far the expanded content overflows the panel; not observed.
    void setPanelOverflow(double value) { panelOverflow_ = value; }
    void setAskingYou(bool value);
    void setIsArranging(bool value);
    void setWhatsNew(std::optional<WhatsNew::Card> value);
    void setWhatsNewLeaving(std::optional<WhatsNew::Card> value);
    void setCrashQuestion(bool value);
    void setCrashQuestionLeaving(bool value);
    void setUsageQuestion(bool value);
    void setUsageQuestionLeaving(bool value);

    // A one-off card of this part (shown or still leaving) occupies the panel.
    bool cardIsShown() const;

    // The callbacks into the controller. Until the controller sets them they do nothing, so a
    // private instance (the settings preview) can be used by the same views.
    void setTabChanged(std::function<void()> callback) { tabChanged_ = std::move(callback); }
    void setDismissWhatsNew(std::function<void()> callback) { dismissWhatsNew_ = std::move(callback); }
    void setAnswerCrashQuestion(std::function<void(bool send)> callback) { answerCrashQuestion_ = std::move(callback); }
    void setAnswerUsageQuestion(std::function<void(bool share)> callback) {
        answerUsageQuestion_ = std::move(callback);
    }
    void tabChanged() const;
    void dismissWhatsNew() const;
    void answerCrashQuestion(bool send) const;
    void answerUsageQuestion(bool share) const;

signals:
    void completionTickChanged();
    void islandNowChanged();
    void selectedTabChanged();
    void askingYouChanged();
    void isArrangingChanged();
    void whatsNewChanged();
    void whatsNewLeavingChanged();
    void crashQuestionChanged();
    void crashQuestionLeavingChanged();
    void usageQuestionChanged();
    void usageQuestionLeavingChanged();

private:
    template <typename T>
    void assign(T& field, T value, void (IslandTabState::*changed)());

    bool completionTick_ = false;
    Date islandNow_;
    IslandTab selectedTab_ = IslandTab::home;
    double panelOverflow_ = 0;
    bool askingYou_ = false;
    bool isArranging_ = false;
    std::optional<WhatsNew::Card> whatsNew_;
    std::optional<WhatsNew::Card> whatsNewLeaving_;
    bool crashQuestion_ = false;
    bool crashQuestionLeaving_ = false;
    bool usageQuestion_ = false;
    bool usageQuestionLeaving_ = false;
    std::function<void()> tabChanged_;
    std::function<void()> dismissWhatsNew_;
    std::function<void(bool)> answerCrashQuestion_;
    std::function<void(bool)> answerUsageQuestion_;
};

}  // namespace corvane
