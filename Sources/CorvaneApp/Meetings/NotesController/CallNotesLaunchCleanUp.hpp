#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "CorvaneApp/Services/BlockingWork.hpp"
#include "MeetingStore/MeetingRecord.hpp"
#include "MeetingStore/MeetingStore.hpp"

class QFileSystemWatcher;

namespace corvane {

class DefaultsStore;

// What the notes controller does at launch and while the settings may change under it: the watch
// of the call-notes switch in the settings file (with the value last seen), the sweep of the calls
// an earlier run left unfinished, and the removal of a call's folder through the store. Main thread
// only; it outlives neither the store nor the settings it is handed. The sweep reads and writes
// whole records (a long call's is many megabytes) through the `aside` hook, and applies what it
// found back on the main thread.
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
        // Where the folders are read and written; none does it at once.
        BlockingWork::Aside aside;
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
    // From cleanUpAtLaunch() until every call it found is removed, kept or handed to `summarise`.
    bool sweeping() const { return sweeping_; }
    void remove(const std::filesystem::path& folder);
    // Ends an unfinished call's record at its last words, saves it and has its notes written.
    void finishLeft(MeetingRecord record, const std::filesystem::path& folder);

private:
    struct Found;
    // What the sweep does off the main thread: it lists, reads and removes, and leaves to the main
    // thread the log, the views and what only the controller decides.
    static std::vector<Found> sweep(const MeetingStore& store);
    void apply(std::vector<Found> found);
    // Ends and saves the records without an end aside, then has each one's notes written.
    void finishAll(std::vector<std::pair<MeetingRecord, std::filesystem::path>> left, bool endsSweep);
    void lookAtSwitch();
    void log(const std::string& line) const;

    MeetingStore& store_;
    DefaultsStore* defaults_;
    Hooks hooks_;
    bool seenSwitch_ = true;
    bool sweeping_ = false;
    std::unique_ptr<QFileSystemWatcher> switchWatch_;
    // Steps that come back from aside hold this weakly: they do nothing once the clean-up is gone.
    std::shared_ptr<CallNotesLaunchCleanUp*> self_ = std::make_shared<CallNotesLaunchCleanUp*>(this);
};

}  // namespace corvane
