#pragma once

#include <optional>
#include <string>

#include "CorvaneApp/Meetings/CallsTab/CallsTabModel.hpp"

namespace corvane {

class CallNotesController;

// The Calls tab's model over the notes controller: the controller's recent calls, hand button,
// recording being read and actions. changed() follows the flow and the reading; opening a call
// from the tab closes the island as the controller's own navigation does.
class CallNotesTabModel final : public CallsTabModel {
    Q_OBJECT
public:
    explicit CallNotesTabModel(CallNotesController& notes, QObject* parent = nullptr);

    RecentCalls* recentCalls() const override;
    bool takingNotes() const override;
    std::optional<MeetingNotesFlow::HandButton> handButton() const override;
    std::optional<RecordingReading> reading() const override;
    bool opensCalls() const override { return true; }
    bool addsRecordings() const override;

    void showCall(const std::string& folder) override;
    void showCallsPage() override;
    void pressHandButton() override;
    void addRecording() override;
    void stopReading() override;

private:
    CallNotesController& notes_;
};

}  // namespace corvane
