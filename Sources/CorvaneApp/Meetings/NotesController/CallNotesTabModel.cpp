/*
 * Answers the Calls tab from the notes controller: the flow, the hand button and the recent calls
 * come from the controller itself, the reading and the navigation from its pages. The model stores
 * only a reference, so each answer is the controller's present one and the controller must outlive
 * its use.
 */
#include "CorvaneApp/Meetings/NotesController/CallNotesTabModel.hpp"

#include "CorvaneApp/Meetings/NotesController/CallNotesController.hpp"

namespace corvane {

CallNotesTabModel::CallNotesTabModel(CallNotesController& notes, QObject* parent)
    : CallsTabModel(parent), notes_(notes) {
    // The tab redraws with the flow (its button, whether notes are being taken) and the reading.
    connect(&notes, &CallNotesController::flowChanged, this, &CallsTabModel::changed);
    connect(&notes, &CallNotesController::readingChanged, this, &CallsTabModel::changed);
    // The link is looked up at each navigation, so one set after this model was made still counts;
    // an absent one does nothing.
    onNavigateAway = [this] {
        if (notes_.links.onNavigateAway) notes_.links.onNavigateAway();
    };
}

RecentCalls* CallNotesTabModel::recentCalls() const { return notes_.recentCalls(); }
bool CallNotesTabModel::takingNotes() const { return notes_.takingNotes(); }
std::optional<MeetingNotesFlow::HandButton> CallNotesTabModel::handButton() const { return notes_.handButton(); }
std::optional<RecordingReading> CallNotesTabModel::reading() const { return notes_.pages().reading(); }
bool CallNotesTabModel::addsRecordings() const { return notes_.pages().addsRecordings(); }
void CallNotesTabModel::showCall(const std::string& folder) { notes_.pages().showCall(folder); }
void CallNotesTabModel::showCallsPage() { notes_.pages().showCallsPage(); }
void CallNotesTabModel::pressHandButton() { notes_.pressHandButton(); }
void CallNotesTabModel::addRecording() { notes_.pages().addRecording(); }
void CallNotesTabModel::stopReading() { notes_.pages().stopReading(); }

}  // namespace corvane

#include "moc_CallNotesTabModel.cpp"
