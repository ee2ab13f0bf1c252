#include "CorvaneApp/Meetings/LiveTranscript/CallNotesLive.hpp"

namespace corvane {

CallNotesLive::CallNotesLive(QObject* parent) : QObject(parent) {}

CallNotesLive::CallNotesLive(std::optional<MeetingRecord> record, std::optional<std::filesystem::path> folder,
                             std::optional<CallLive::Outcome> outcome, std::vector<CallLive::Hearing> hearing,
                             QObject* parent)
    : QObject(parent), record_(std::move(record)), folder_(std::move(folder)), outcome_(std::move(outcome)) {
    for (auto& heard : hearing) hearing_[heard.speaker] = std::move(heard);
}

const std::vector<MeetingSegment>& CallNotesLive::held(MeetingSpeaker side) const {
    static const std::vector<MeetingSegment> none;
    const auto found = held_.find(side);
    return found == held_.end() ? none : found->second;
}

void CallNotesLive::follow(const std::optional<MeetingRecord>& record,
                           const std::optional<std::filesystem::path>& folder) {
    // Another call's record starts over: nothing of the last one's ending or hearing stays.
    const bool another = record && (!record_ || record_->startedAt != record->startedAt || folder != folder_);
    if (another) {
        setOutcome(std::nullopt);
        title_.reset();
        held_.clear();
        if (!hearing_.empty()) {
            hearing_.clear();
            emit hearingChanged();
        }
    }
    setFolder(folder);
    setRecord(record);
}

void CallNotesLive::hear(const std::string& text, MeetingSpeaker side) {
    const auto found = hearing_.find(side);
    if (text.empty()) {
        if (found == hearing_.end()) return;
        hearing_.erase(found);
        emit hearingChanged();
        return;
    }
    if (found != hearing_.end() && found->second.text == text) return;
    const Date since = found != hearing_.end() ? found->second.since : Date::now();
    hearing_[side] = CallLive::Hearing{side, text, since};
    emit hearingChanged();
}

void CallNotesLive::hold(std::vector<MeetingSegment> lines, MeetingSpeaker side) { held_[side] = std::move(lines); }

void CallNotesLive::settle(const std::filesystem::path& folder, CallLive::Outcome outcome,
                           std::optional<std::string> title) {
    setFolder(folder);
    title_ = std::move(title);
    setOutcome(outcome);
}

void CallNotesLive::retitle(const std::filesystem::path& folder, std::optional<std::string> title) {
    if (follows(folder)) title_ = std::move(title);
}

void CallNotesLive::rename(const std::vector<MeetingVoiceName>& names, const std::filesystem::path& folder) {
    if (!follows(folder) || !record_) return;
    MeetingRecord renamed = *record_;
    renamed.replaceNames(names);
    setRecord(renamed);
}

void CallNotesLive::failed(const std::string& reason) {
    setOutcome(CallLive::Outcome{CallLive::Outcome::Failed{reason}});
}

void CallNotesLive::setFolder(const std::optional<std::filesystem::path>& folder) {
    if (folder == folder_) return;
    folder_ = folder;
    emit folderChanged();
}

void CallNotesLive::setRecord(const std::optional<MeetingRecord>& record) {
    if (record == record_) return;
    record_ = record;
    emit recordChanged();
}

void CallNotesLive::setOutcome(const std::optional<CallLive::Outcome>& outcome) {
    if (outcome == outcome_) return;
    outcome_ = outcome;
    emit outcomeChanged();
}

bool CallNotesLive::follows(const std::filesystem::path& folder) const {
    return folder_ && folder_->lexically_normal() == folder.lexically_normal();
}

}  // namespace corvane
