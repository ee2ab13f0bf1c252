#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "MeetingStore/MeetingRecord.hpp"
#include "MeetingStore/MeetingStore.hpp"

class QFileSystemWatcher;

namespace corvane {

class DefaultsStore;

// What the notes controller does at launch and while the settings may change under it: the watch
// of the call-notes switch in the settings file (with the value last seen), the sweep of the calls
// an earlier run left unfinished, and the removal of a call's folder through the store. Main thread
// only; it outlives neither the store nor the settings it is handed.
class CallNotesLaunchCleanUp {
public:
    struct Hooks {
        // One line for the meetings log.
        std::function<void(const std::string&)> log;
        // Writes the notes of a call left unfinished (`announce` is false at launch).
        std::function<void(const MeetingRecord& record, const std::filesystem::path& folder, bool announce)> summarise;
        // A call's folder was removed (or its removal failed): the views read the store again.
        std::function<void()> removed;
        // The switch's value differs from the one last seen.
        std::function<void()> switchChanged;
        // Whether the controller keeps an unfinished call's folder open for the call, which may
        // still go on; it then finishes it itself if the call does not come back.
        std::function<bool(const MeetingRecord& record, const std::filesystem::path& folder)> carryOn;
    };

    // `defaults` may be null: the switch then reads on and nothing is watched.
    CallNotesLaunchCleanUp(MeetingStore& store, DefaultsStore* defaults, Hooks hooks);
    ~CallNotesLaunchCleanUp();

    // The settings read from now on, with the switch's value taken as seen.
    void readSettings(DefaultsStore* defaults);

    bool switchedOn() const;
    bool seenSwitch() const { return seenSwitch_; }

    void watchSwitch();
    void cleanUpAtLaunch();
    void remove(const std::filesystem::path& folder);
    // Ends an unfinished call's record at its last words, saves it and has its notes written.
    void finishLeft(MeetingRecord record, const std::filesystem::path& folder);

private:
    void lookAtSwitch();
    void log(const std::string& line) const;

    MeetingStore& store_;
    DefaultsStore* defaults_;
    Hooks hooks_;
    bool seenSwitch_ = true;
    std::unique_ptr<QFileSystemWatcher> switchWatch_;
};

}  // namespace corvane
