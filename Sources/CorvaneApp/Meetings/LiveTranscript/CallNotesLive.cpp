/*
 * Keeps the followed call as plain values and passes each change on at once, with no gathering.
 * The public methods copy the present value, change the copy and give it to a private setter,
 * which compares, stores and then signals, so listeners read the new value. Changes meant for one
 * call are first matched by folder. Where a method sets several values, their order decides what a
 * listener sees in between.
 */
#include "CorvaneApp/Meetings/LiveTranscript/CallNotesLive.hpp"

#include <utility>

#include "Foundation/Date.hpp"

namespace corvane {

CallNotesLive::CallNotesLive(QObject* parent) : QObject(parent) {}

CallNotesLive::CallNotesLive(std::optional<MeetingRecord> record, std::optional<std::filesystem::path> folder,
                             std::optional<CallLive::Outcome> outcome, std::vector<CallLive::Hearing> hearing,
                             QObject* parent)
    : QObject(parent), folder_(std::move(folder)), record_(std::move(record)), outcome_(std::move(outcome)) {
    for (auto& heard : hearing) hearing_[heard.speaker] = std::move(heard);
}

void CallNotesLive::follow(const std::optional<MeetingRecord>& record,
                           const std::optional<std::filesystem::path>& folder) {
    // The record goes first, so a listener to folderChanged already finds the new call's record.
    // Following the same folder again also clears the outcome and the words.
    setRecord(record);
    setFolder(folder);
    setOutcome(std::nullopt);
    setHearing({});
}

void CallNotesLive::hear(const std::string& text, MeetingSpeaker side) {
    // Working on a copy lets the setter compare old with new: the same words heard twice keep
    // their start and signal nothing.
    auto hearing = hearing_;
    if (text.empty()) {
        hearing.erase(side);
    } else {
        auto found = hearing.find(side);
        // The words keep the moment they began while the same utterance grows.
        const Date since = found != hearing.end() ? found->second.since : Date::now();
        hearing[side] = CallLive::Hearing{side, text, since};
    }
    setHearing(std::move(hearing));
}

void CallNotesLive::hold(std::vector<MeetingSegment> lines, MeetingSpeaker side) {
    // The final lines join the record before the side's words are erased, so there is no moment in
    // which views show neither. An empty list still ends the words.
    if (record_ && !lines.empty()) {
        auto record = *record_;
        for (auto& line : lines) record.segments.push_back(std::move(line));
        setRecord(record);
    }
    auto hearing = hearing_;
    hearing.erase(side);
    setHearing(std::move(hearing));
}

void CallNotesLive::settle(const std::filesystem::path& folder, CallLive::Outcome outcome,
                           std::optional<std::string> title) {
    if (!isFollowed(folder)) return;
    // A missing title leaves the topic as it is.
    if (record_ && title && record_->topic != title) {
        auto record = *record_;
        record.topic = std::move(title);
        setRecord(record);
    }
    setHearing({});
    // The outcome comes last, so its listeners find the title in place and no words left.
    setOutcome(std::move(outcome));
}

void CallNotesLive::retitle(const std::filesystem::path& folder, std::optional<std::string> title) {
    // Here a missing title clears the topic, unlike in settle.
    if (!isFollowed(folder) || !record_ || record_->topic == title) return;
    auto record = *record_;
    record.topic = std::move(title);
    setRecord(record);
}

void CallNotesLive::rename(const std::vector<MeetingVoiceName>& names, const std::filesystem::path& folder) {
    if (!isFollowed(folder) || !record_) return;
    auto record = *record_;
    record.replaceNames(names);
    setRecord(record);
}

void CallNotesLive::failed(const std::string& reason) {
    // Needs no folder and replaces an outcome set earlier.
    setHearing({});
    setOutcome(CallLive::Outcome{CallLive::Outcome::Failed{reason}});
}

bool CallNotesLive::isFollowed(const std::filesystem::path& folder) const {
    // Only the last path component counts: /a/call and /b/call are the same call here. Before a
    // folder is known nothing matches.
    return folder_ && folder_->filename() == folder.filename();
}

void CallNotesLive::setFolder(const std::optional<std::filesystem::path>& folder) {
    if (folder == folder_) return;
    folder_ = folder;
    emit folderChanged();
}

void CallNotesLive::setRecord(const std::optional<MeetingRecord>& record) {
    // Compares whole records by content, so an equal copy causes no redraw.
    if (record == record_) return;
    record_ = record;
    emit recordChanged();
}

void CallNotesLive::setOutcome(const std::optional<CallLive::Outcome>& outcome) {
    if (outcome == outcome_) return;
    outcome_ = outcome;
    emit outcomeChanged();
}

void CallNotesLive::setHearing(std::map<MeetingSpeaker, CallLive::Hearing> hearing) {
    if (hearing == hearing_) return;
    hearing_ = std::move(hearing);
    emit hearingChanged();
}

}  // namespace corvane
