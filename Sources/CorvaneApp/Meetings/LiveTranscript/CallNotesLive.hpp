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

// The call being taken as its live views follow it: its folder once made, the newest record handed
// over, how its note-taking ended, and the words each side is saying that are not final yet.
// Every setter notifies only a real change. Main thread only.
class CallNotesLive final : public QObject {
    Q_OBJECT

public:
    explicit CallNotesLive(QObject* parent = nullptr);
    // Already filled (the state gallery).
    CallNotesLive(std::optional<MeetingRecord> record, std::optional<std::filesystem::path> folder,
                  std::optional<CallLive::Outcome> outcome, std::vector<CallLive::Hearing> hearing,
                  QObject* parent = nullptr);

    const std::optional<std::filesystem::path>& folder() const { return folder_; }
    const std::optional<MeetingRecord>& record() const { return record_; }
    const std::optional<CallLive::Outcome>& outcome() const { return outcome_; }
    const std::map<MeetingSpeaker, CallLive::Hearing>& hearing() const { return hearing_; }

    // A new call (or none): its record and folder; the outcome and the words heard start over.
    void follow(const std::optional<MeetingRecord>& record, const std::optional<std::filesystem::path>& folder);
    // Words one side is saying now.
    void hear(const std::string& text, MeetingSpeaker side);
    // Lines of one side became final: they join the record and that side's words heard are done.
    void hold(std::vector<MeetingSegment> lines, MeetingSpeaker side);
    // The notes were taken to their end in `folder`.
    void settle(const std::filesystem::path& folder, CallLive::Outcome outcome, std::optional<std::string> title);
    void retitle(const std::filesystem::path& folder, std::optional<std::string> title);
    void rename(const std::vector<MeetingVoiceName>& names, const std::filesystem::path& folder);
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
    void setHearing(std::map<MeetingSpeaker, CallLive::Hearing> hearing);
    bool isFollowed(const std::filesystem::path& folder) const;

    std::optional<std::filesystem::path> folder_;
    std::optional<MeetingRecord> record_;
    std::optional<CallLive::Outcome> outcome_;
    std::map<MeetingSpeaker, CallLive::Hearing> hearing_;
};

}  // namespace corvane
