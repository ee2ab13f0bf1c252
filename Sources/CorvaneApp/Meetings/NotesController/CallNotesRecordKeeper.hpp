#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "CallWatch/CallLive.hpp"
#include "CorvaneApp/IslandModel/IslandClock.hpp"
#include "CorvaneApp/Meetings/Transcription/CallTrack.hpp"
#include "MeetingStore/MeetingRecord.hpp"
#include "MeetingStore/MeetingStore.hpp"

namespace corvane {

class CallNotesLive;
class RecentCalls;

// The record of the call being taken, and the work on it: what each side's track hears goes into
// the record in place (never into a copy of it), unless it was said in a pause; the words heard on
// each side are counted; the call's pauses are kept; and the record is saved a second after the
// last of a burst of changes. While the record is live, each change is handed to the live
// transcript model, which keeps its own shared snapshot. It also holds the store of call folders
// with the recent calls read from it. Main thread only.
class CallNotesRecordKeeper {
public:
    // A pause of the call being taken; `to` is absent while it lasts.
    struct Pause {
        Date from;
        std::optional<Date> to;
        bool operator==(const Pause&) const = default;
    };

    static constexpr double saveAfter = 1;

    // The meeting service a call of `appId` is known to be on now; none when unknown.
    using SiteNow = std::function<std::optional<MeetingLink::Provider>(const std::string& appId)>;

    // `storeRoot` empty is the workspace's Meetings folder; without a clock, saves are at once and
    // the live model's calm pauses run on Qt's timers.
    CallNotesRecordKeeper(const std::filesystem::path& storeRoot, IslandClock* clock,
                          std::function<void(const std::string&)> log, SiteNow siteNow = {});
    ~CallNotesRecordKeeper();
    CallNotesRecordKeeper(const CallNotesRecordKeeper&) = delete;
    CallNotesRecordKeeper& operator=(const CallNotesRecordKeeper&) = delete;

    const MeetingStore& store() const { return store_; }
    MeetingStore& store() { return store_; }
    RecentCalls& recentCalls() const { return *recentCalls_; }
    CallNotesLive& live() const { return *live_; }
    const std::optional<std::filesystem::path>& folder() const { return folder_; }
    // The record kept, read in place; every change goes through the operations below.
    const std::optional<MeetingRecord>& record() const { return record_; }
    // Whether `folder` is the folder of the call kept now.
    bool keeps(const std::filesystem::path& folder) const { return folder_ && *folder_ == folder; }
    bool recordIsLive() const { return recordIsLive_; }
    const std::vector<Pause>& pauses() const { return pauses_; }
    const std::optional<Date>& lastWords() const { return lastWords_; }
    // The words heard on each side since hearing started; a side not heard yet has no entry.
    int64_t wordsOf(MeetingSpeaker side) const;
    const std::map<MeetingSpeaker, int64_t>& wordsHeard() const { return wordsHeard_; }
    // The to-dos of the last notes saved, for the glance.
    int64_t savedTodos() const { return savedTodos_; }
    void setSavedTodos(int64_t todos) { savedTodos_ = todos; }

    // The call's folder and record, kept without the live model following them (yet).
    void keep(std::filesystem::path folder, MeetingRecord record);
    // The record replaced as a whole; the live model is told while the record is live.
    void setRecord(std::optional<MeetingRecord> next);
    // Notes of the record kept begin (again): the live model follows it from now on.
    void goLive();
    // New notes are on their way: the record kept stops being followed until they begin.
    void holdLive() { recordIsLive_ = false; }
    // The same call's notes go on: its end and drop are forgotten.
    void reopen();
    // The record's languages, in the order of its listeners.
    void listLanguages(std::vector<std::string> languages);
    // The folder and record let go of: the pending save is called off and nothing is followed.
    void letGo();
    // The counts of a fresh hearing: no words, no last words, no lines held back.
    void startHearing();

    // What a side's track heard: a finished line, the language listened to from a moment, a line
    // kept in the shadow, or a language switch with the lines heard again. Each is saved soon.
    void heard(const CallTrack::Event& event, MeetingSpeaker side);
    // A finished line: into the record unless it was said in a pause, counted, and saved soon.
    void heard(const MeetingSegment& line);
    // The lines a side holds back and the words it is hearing now, for the live model; a pause
    // hears nothing.
    void hearing(const std::vector<MeetingSegment>& held, const std::string& text, MeetingSpeaker side, bool paused);

    // The call's pauses: one opened at `from`, the open one closed at `at` (never before it began).
    void pause(Date from);
    void closePause(Date at);
    // Whether a moment of the call lies in one of its pauses (a pause holds its start, not its end).
    bool wasPaused(Date at) const;
    // The pauses over by `at` are forgotten when notes of another call begin.
    void forgetPausesOverBy(Date at);
    // The record brought into line with the flow's pause; whether it is paused now, when it changed.
    std::optional<bool> followPause(std::optional<Date> pausedSince, Date now);

    // A note typed at `at` seconds into the call; false when it added nothing.
    bool jot(const std::string& text, double at);
    // A mark at `at` seconds into the call; false without a record.
    bool mark(double at);

    // The record saved `saveAfter` seconds after the last call, or at once.
    void saveSoon();
    void saveNow();
    void cancelSave() { pendingSave_.reset(); }
    bool savePending() const { return pendingSave_ != nullptr; }

    // The fixed forms of a canned controller: rows and a live model that watch nothing.
    void showFixed(std::optional<MeetingRecord> record, std::vector<CallLive::Hearing> hearing);

private:
    // The record changed in place: the live model follows it while it is live.
    void changed();
    bool inPause(const MeetingSegment& line) const;
    std::vector<MeetingSegment> notPaused(const std::vector<MeetingSegment>& lines) const;

    MeetingStore store_;
    std::unique_ptr<RecentCalls> recentCalls_;
    std::unique_ptr<CallNotesLive> live_;

    std::optional<std::filesystem::path> folder_;
    std::optional<MeetingRecord> record_;
    bool recordIsLive_ = false;
    std::vector<Pause> pauses_;
    std::map<MeetingSpeaker, int64_t> wordsHeard_;
    std::optional<Date> lastWords_;
    std::map<MeetingSpeaker, std::vector<MeetingSegment>> heldLines_;
    int64_t savedTodos_ = 0;

    IslandClock* clock_;
    std::function<void(const std::string&)> log_;
    SiteNow siteNow_;
    std::unique_ptr<IslandClock::Task> pendingSave_;
};

}  // namespace corvane
