#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "CorvaneApp/IslandModel/IslandClock.hpp"
#include "MeetingStore/MeetingRecord.hpp"
#include "MeetingStore/MeetingStore.hpp"

namespace corvane {

class CallNotesLive;
class RecentCalls;

// What the notes controller keeps of the call being taken: the store of call folders with the
// recent calls read from it, the call's folder and record, the live transcript model following
// the record while it is live, the call's pauses, the words heard on each side, and the record's
// save a second after the last of a burst of changes. The controller changes the parts as the flow
// goes; the keeper only holds them and saves. Main thread only.
class CallNotesRecordKeeper {
public:
    // A pause of the call being taken; `to` is absent while it lasts.
    struct Pause {
        Date from;
        std::optional<Date> to;
        bool operator==(const Pause&) const = default;
    };

    static constexpr double saveAfter = 1;

    // `storeRoot` empty is the workspace's Meetings folder; without a clock, saves are at once and
    // the live model's calm pauses run on Qt's timers.
    CallNotesRecordKeeper(const std::filesystem::path& storeRoot, IslandClock* clock,
                          std::function<void(const std::string&)> log);
    ~CallNotesRecordKeeper();

    // The record, with the live model told while the record is live.
    void setRecord(std::optional<MeetingRecord> next);
    // The record saved `saveAfter` seconds after the last call, or at once.
    void saveSoon();
    void saveNow();
    void cancelSave() { pendingSave_.reset(); }
    bool savePending() const { return pendingSave_ != nullptr; }

    MeetingStore store;
    std::unique_ptr<RecentCalls> recentCalls;
    std::unique_ptr<CallNotesLive> live;

    std::optional<std::filesystem::path> folder;
    std::optional<MeetingRecord> record;
    bool recordIsLive = false;
    std::vector<Pause> pauses;
    std::map<MeetingSpeaker, int64_t> wordsHeard;
    std::optional<Date> lastWords;
    std::map<MeetingSpeaker, std::vector<MeetingSegment>> heldLines;
    // The to-dos of the last notes saved, for the glance.
    int64_t savedTodos = 0;

private:
    IslandClock* clock_;
    std::function<void(const std::string&)> log_;
    std::unique_ptr<IslandClock::Task> pendingSave_;
};

}  // namespace corvane
