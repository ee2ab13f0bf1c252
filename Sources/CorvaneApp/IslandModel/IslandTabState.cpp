/*
 * Keeps the tab, clock and card fields and turns real changes into signals. Most setters go
 * through one compare, store and signal helper, while a tab change also clears the asking flag and
 * then calls out through a callback. The answers of the cards are only forwarded: the card fields
 * stay as they are until a setter changes them.
 */
#include "CorvaneApp/IslandModel/IslandTabState.hpp"

#include <utility>

namespace corvane {

IslandTabState::IslandTabState(QObject* parent) : QObject(parent), islandNow_(Date::now()) {}

// The signal comes as a member pointer, so one body serves every field type. Two empty optionals
// compare equal, so clearing an empty card is silent.
template <typename T>
void IslandTabState::assign(T& field, T value, void (IslandTabState::*changed)()) {
    if (field == value) return;
    field = std::move(value);
    emit(this->*changed)();
}

void IslandTabState::setSelectedTab(IslandTab value) {
    if (selectedTab_ == value) return;
    selectedTab_ = value;
    emit selectedTabChanged();
    // Comes after the signal, so a directly connected slot sees the new tab with the old flag,
    // while the callback below sees both settled.
    setAskingYou(false);
    tabChanged();
}

void IslandTabState::setCompletionTick(bool value) {
    assign(completionTick_, value, &IslandTabState::completionTickChanged);
}
void IslandTabState::setIslandNow(Date value) { assign(islandNow_, value, &IslandTabState::islandNowChanged); }
void IslandTabState::setAskingYou(bool value) { assign(askingYou_, value, &IslandTabState::askingYouChanged); }
void IslandTabState::setIsArranging(bool value) { assign(isArranging_, value, &IslandTabState::isArrangingChanged); }
void IslandTabState::setWhatsNew(std::optional<WhatsNew::Card> value) {
    assign(whatsNew_, std::move(value), &IslandTabState::whatsNewChanged);
}
void IslandTabState::setWhatsNewLeaving(std::optional<WhatsNew::Card> value) {
    assign(whatsNewLeaving_, std::move(value), &IslandTabState::whatsNewLeavingChanged);
}
void IslandTabState::setCrashQuestion(bool value) {
    assign(crashQuestion_, value, &IslandTabState::crashQuestionChanged);
}
void IslandTabState::setCrashQuestionLeaving(bool value) {
    assign(crashQuestionLeaving_, value, &IslandTabState::crashQuestionLeavingChanged);
}
void IslandTabState::setUsageQuestion(bool value) {
    assign(usageQuestion_, value, &IslandTabState::usageQuestionChanged);
}
void IslandTabState::setUsageQuestionLeaving(bool value) {
    assign(usageQuestionLeaving_, value, &IslandTabState::usageQuestionLeavingChanged);
}

bool IslandTabState::cardIsShown() const {
    // A leaving card counts too: with crashQuestion_ false and crashQuestionLeaving_ still true
    // the answer stays true.
    return whatsNew_ || whatsNewLeaving_ || crashQuestion_ || crashQuestionLeaving_ || usageQuestion_ ||
           usageQuestionLeaving_;
}

void IslandTabState::tabChanged() const {
    if (tabChanged_) tabChanged_();
}

void IslandTabState::dismissWhatsNew() const {
    if (dismissWhatsNew_) dismissWhatsNew_();
}

void IslandTabState::answerCrashQuestion(bool send) const {
    if (answerCrashQuestion_) answerCrashQuestion_(send);
}

void IslandTabState::answerUsageQuestion(bool share) const {
    if (answerUsageQuestion_) answerUsageQuestion_(share);
}

}  // namespace corvane

#include "moc_IslandTabState.cpp"
