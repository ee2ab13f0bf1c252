#pragma once

#include <QObject>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "CallWatch/CallLive.hpp"
#include "CorvaneApp/IslandModel/IslandClock.hpp"
#include "MeetingStore/MeetingRecord.hpp"

namespace corvane {

// The call whose notes are being taken, as the live transcript shows it: the record to draw (with
// the lines that are final but not yet stored merged in), shared as one snapshot with every view
// that draws it, its folder, how note-taking ended and
// the words each side is saying now. Ordinary updates of the record are gathered and handed on at
// most once per pause (0.4 s), so the panel stays calm; a new call, the call ending or being
// dropped, a line becoming final, a rename and a new title are handed on at once. Each signal
// fires only when its value really changed; every write of `hear` fires. Main thread only.
class CallNotesLive final : public QObject {
    Q_OBJECT

public:
    // How long ordinary record updates are gathered before the views see the newest.
    static constexpr double calm = 0.4;
    // The folder a preview with a record but no folder shows.
    static constexpr const char* previewFolder = "/var/empty/live";

    explicit CallNotesLive(QObject* parent = nullptr);
    // With the clock the pause runs on (tests pass a hand-driven one); `clock` must outlive this.
    explicit CallNotesLive(IslandClock& clock, QObject* parent = nullptr);
    // A model already showing the given values, for the state gallery.
    CallNotesLive(std::optional<MeetingRecord> record, std::optional<std::filesystem::path> folder,
                  std::optional<CallLive::Outcome> outcome, std::vector<CallLive::Hearing> hearing,
                  QObject* parent = nullptr);
    ~CallNotesLive() override;

    const std::optional<std::filesystem::path>& folder() const { return folder_; }
    // The record shown now, shared: a change hands on a new snapshot and never alters this one.
    const std::shared_ptr<const MeetingRecord>& record() const { return record_; }
    const std::optional<CallLive::Outcome>& outcome() const { return outcome_; }
    const std::map<MeetingSpeaker, CallLive::Hearing>& hearing() const { return hearing_; }
    // One side's final lines not yet in the record; none for a side without any.
    std::vector<MeetingSegment> held(MeetingSpeaker side) const {
        const auto found = held_.find(side);
        return found == held_.end() ? std::vector<MeetingSegment>{} : found->second;
    }

    // The newest record of the call in `folder`; nothing without both. The model keeps its own
    // snapshot of it, the one copy a change of the record costs.
    void follow(const std::optional<MeetingRecord>& record, const std::optional<std::filesystem::path>& folder);
    // The words `side` is saying now; an empty text ends them.
    void hear(const std::string& text, MeetingSpeaker side);
    // The lines of `side` that are final but not yet in the record.
    void hold(std::vector<MeetingSegment> lines, MeetingSpeaker side);
    // Notes of the call in `folder` are written (or not): how, and their title.
    void settle(const std::filesystem::path& folder, CallLive::Outcome outcome, std::optional<std::string> title);
    void retitle(const std::filesystem::path& folder, std::optional<std::string> title);
    void rename(const std::vector<MeetingVoiceName>& names, const std::filesystem::path& folder);
    // Note-taking stopped with `reason`; an outcome already set stays.
    void failed(const std::string& reason);

    // The person stopped the notes of the call followed now while the call went on; a new call
    // followed clears it.
    void notesStoppedByHand();
    bool notesStopped() const { return notesStopped_; }

    // Whether a pause is gathering updates now (for tests and traces).
    bool isGathering() const { return handing_ != nullptr; }

signals:
    void folderChanged();
    void recordChanged();
    void outcomeChanged();
    void hearingChanged();

private:
    using Snapshot = std::shared_ptr<const MeetingRecord>;
    void hand(Snapshot record);
    // The record the next change starts from: the one waiting in a pause, else the last handed.
    const Snapshot& latest() const;
    void setOutcome(std::optional<CallLive::Outcome> outcome);
    void setHearing(std::map<MeetingSpeaker, CallLive::Hearing> hearing);
    IslandClock& clock() const;

    std::unique_ptr<IslandClock> ownClock_;
    IslandClock* clock_ = nullptr;

    std::optional<std::filesystem::path> folder_;
    Snapshot record_;
    std::optional<CallLive::Outcome> outcome_;
    std::map<MeetingSpeaker, CallLive::Hearing> hearing_;
    bool notesStopped_ = false;

    Snapshot pending_;
    std::unique_ptr<IslandClock::Task> handing_;
    Snapshot handed_;
    std::map<MeetingSpeaker, std::vector<MeetingSegment>> held_;
};

}  // namespace corvane
