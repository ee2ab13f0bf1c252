#pragma once

#include <QObject>
#include <optional>
#include <string>

#include "CorvaneApp/Meetings/RecordingReading.hpp"
#include "MeetingStore/MeetingNotesFlow.hpp"

namespace corvane {

class RecentCalls;

// What the Calls tab reads of the notes controller: the recent calls, the flow's hand button and
// whether notes are being taken, the recording being read, and the tab's actions. Each part the
// running program lacks answers "absent", and the card then shows what it shows without it: no
// take-notes button, no add-recording button, no reading row, opening that does nothing.
// changed() fires when the flow, the hand button or the reading change; the recent calls signal
// for themselves.
class CallsTabModel : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual RecentCalls* recentCalls() const = 0;
    virtual bool takingNotes() const { return false; }
    virtual std::optional<MeetingNotesFlow::HandButton> handButton() const { return std::nullopt; }
    virtual std::optional<RecordingReading> reading() const { return std::nullopt; }
    // Whether the model can open a call, the Calls page and a recording; false leaves them inert.
    virtual bool opensCalls() const { return false; }
    virtual bool addsRecordings() const { return false; }

    virtual void showCall(const std::string& folder) { (void)folder; }
    // The Calls page on its newest call.
    virtual void showCallsPage() {}
    virtual void pressHandButton() {}
    virtual void addRecording() {}
    // Stops reading the recording being read; not the notes of a call, which go on.
    virtual void stopReading() {}
    // Set by the island so opening a call closes it.
    std::function<void()> onNavigateAway;

signals:
    void changed();
};

// The model as the program has it before the notes controller: the store's recent calls alone.
class RecentCallsTabModel final : public CallsTabModel {
    Q_OBJECT
public:
    explicit RecentCallsTabModel(RecentCalls& recentCalls, QObject* parent = nullptr)
        : CallsTabModel(parent), recentCalls_(&recentCalls) {}
    RecentCalls* recentCalls() const override { return recentCalls_; }

private:
    RecentCalls* recentCalls_;
};

}  // namespace corvane
