#pragma once

#include <QObject>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Meetings/CallLive.hpp"
#include "Meetings/MeetingRecord.hpp"

namespace corvane {

// The call whose notes are being taken as the live views see it: its record and folder while
// notes are taken, how note-taking ended, and the words being heard on each side. The notes
// controller feeds it; the live transcript window and the Calls page read it. Main thread only;
// each signal fires only on a real change.
class CallNotesLive final : public QObject {
    Q_OBJECT
public:
    explicit CallNotesLive(QObject* parent = nullptr);
    // A model showing given state, for the state gallery.
    CallNotesLive(std::optional<MeetingRecord> record, std::optional<std::filesystem::path> folder,
                  std::optional<CallLive::Outcome> outcome, std::vector<CallLive::Hearing> hearing,
                  QObject* parent = nullptr);

    const std::optional<std::filesystem::path>& folder() const { return folder_; }
    const std::optional<MeetingRecord>& record() const { return record_; }
    const std::optional<CallLive::Outcome>& outcome() const { return outcome_; }
    const std::map<MeetingSpeaker, CallLive::Hearing>& hearing() const { return hearing_; }
    // The title a finished call was settled or retitled with.
    const std::optional<std::string>& title() const { return title_; }
    // Lines of one side held back until the next record hand-over.
    const std::vector<MeetingSegment>& held(MeetingSpeaker side) const;

    // Follows the record being taken in its folder; a new record clears the outcome of the last.
    void follow(const std::optional<MeetingRecord>& record, const std::optional<std::filesystem::path>& folder);
    // The words heard now on one side; the empty text clears them.
    void hear(const std::string& text, MeetingSpeaker side);
    void hold(std::vector<MeetingSegment> lines, MeetingSpeaker side);
    // Note-taking of the call in `folder` ended with `outcome`.
    void settle(const std::filesystem::path& folder, CallLive::Outcome outcome, std::optional<std::string> title);
    // A new title for the call in `folder`, when that is the one followed.
    void retitle(const std::filesystem::path& folder, std::optional<std::string> title);
    // Voice names for the record in `folder`, when that is the one followed.
    void rename(const std::vector<MeetingVoiceName>& names, const std::filesystem::path& folder);
    // Note-taking stopped with `reason`.
    void failed(const std::string& reason);

signals:
    void folderChanged();
    void recordChanged();
    void outcomeChanged();
    void hearingChanged();

private:
    void setFolder(const std::optional<std::filesystem::path>& folder);
    void setRecord(const std::optional<MeetingRecord>& record);
    void setOutcome(const std::optional<CallLive::Outcome>& outcome);
    bool follows(const std::filesystem::path& folder) const;

    std::optional<MeetingRecord> record_;
    std::optional<std::filesystem::path> folder_;
    std::optional<CallLive::Outcome> outcome_;
    std::optional<std::string> title_;
    std::map<MeetingSpeaker, CallLive::Hearing> hearing_;
    std::map<MeetingSpeaker, std::vector<MeetingSegment>> held_;
};

}  // namespace corvane
