#include "CorvaneApp/Meetings/NotesController/CallNotesLaunchCleanUp.hpp"

#include <QFileSystemWatcher>
#include <QString>
#include <algorithm>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "CorvaneApp/Meetings/NotesController/CallNotesEvents.hpp"
#include "CorvaneApp/Services/DefaultsRules/Defaults.hpp"
#include "MeetingStore/RecordingReadingLock.hpp"
#include "Platform/Defaults/DefaultsStore.hpp"

namespace corvane {

namespace {

constexpr std::string_view switchKey = "meetings.enabled";

}  // namespace

CallNotesLaunchCleanUp::CallNotesLaunchCleanUp(MeetingStore& store, DefaultsStore* defaults, Hooks hooks)
    : store_(store), defaults_(defaults), hooks_(std::move(hooks)) {
    seenSwitch_ = switchedOn();
}

CallNotesLaunchCleanUp::~CallNotesLaunchCleanUp() = default;

void CallNotesLaunchCleanUp::readSettings(DefaultsStore* defaults) {
    defaults_ = defaults;
    seenSwitch_ = switchedOn();
}

bool CallNotesLaunchCleanUp::switchedOn() const {
    return !defaults_ || Defaults::boolValue(*defaults_, switchKey, true);
}

void CallNotesLaunchCleanUp::log(const std::string& line) const {
    if (hooks_.log) hooks_.log(line);
}

// The settings store sends no notice of a change, and another program (or the person with an
// editor) may write it: its folder is watched, since the file is replaced whole on every write.
void CallNotesLaunchCleanUp::watchSwitch() {
    if (switchWatch_ || !defaults_) return;
    const std::filesystem::path file = defaults_->file();
    if (file.empty()) return;
    switchWatch_ = std::make_unique<QFileSystemWatcher>();
    const QString folder = QString::fromStdString(file.parent_path().string());
    std::error_code error;
    std::filesystem::create_directories(file.parent_path(), error);
    switchWatch_->addPath(folder);
    if (std::filesystem::exists(file, error)) switchWatch_->addPath(QString::fromStdString(file.string()));
    // The watcher is this object's own, so it never calls back into a clean-up that is gone.
    const auto look = [this, file] {
        // A replaced file leaves the watch: it is watched again as it now stands.
        std::error_code missing;
        const QString path = QString::fromStdString(file.string());
        if (std::filesystem::exists(file, missing) && !switchWatch_->files().contains(path))
            switchWatch_->addPath(path);
        lookAtSwitch();
    };
    QObject::connect(switchWatch_.get(), &QFileSystemWatcher::directoryChanged, switchWatch_.get(), look);
    QObject::connect(switchWatch_.get(), &QFileSystemWatcher::fileChanged, switchWatch_.get(), look);
}

void CallNotesLaunchCleanUp::lookAtSwitch() {
    const bool on = switchedOn();
    if (on == seenSwitch_) return;
    seenSwitch_ = on;
    log(eventLine(on ? CallNotesEvent::switchedOn : CallNotesEvent::switchedOff));
    if (hooks_.switchChanged) hooks_.switchChanged();
}

struct CallNotesLaunchCleanUp::Found {
    // A line for the log.
    std::optional<std::string> line;
    // A folder was removed, or its removal failed: the views read the store again.
    bool removed = false;
    // A call to finish, or to keep for the call that may still go on.
    std::optional<MeetingRecord> record;
    std::filesystem::path folder;
};

namespace {

// An unfinished record ends at its last words and is saved with its transcript; one that had its
// end is not saved again.
void endAndSave(const MeetingStore& store, MeetingRecord& record, const std::filesystem::path& folder) {
    if (record.endedAt) return;
    double last = 0;
    for (const auto& segment : record.segments) last = std::max(last, segment.end);
    record.endedAt = record.startedAt.addingSeconds(last);
    try {
        store.saveTranscript(record, folder, "");
    } catch (const std::exception&) {
        // The notes are still written from the record in hand.
    }
}

}  // namespace

// Calls an earlier run left without notes: a short call dropped then is removed, a recording read
// only in part is removed when its folder holds nothing but this program's files, and every other one gets an end, a
// saved transcript and its notes. A recording that a reader of another process (a replay from the command line) is
// reading still is not unfinished: it is left to that reader.
void CallNotesLaunchCleanUp::cleanUpAtLaunch() {
    sweeping_ = true;
    const std::weak_ptr<CallNotesLaunchCleanUp*> self = self_;
    BlockingWork::runAside(
        hooks_.aside, [store = store_] { return sweep(store); },
        [self](std::vector<Found> found) {
            if (const auto alive = self.lock()) (*alive)->apply(std::move(found));
        });
}

std::vector<CallNotesLaunchCleanUp::Found> CallNotesLaunchCleanUp::sweep(const MeetingStore& store) {
    std::vector<Found> found;
    const auto say = [&found](std::string line) { found.push_back(Found{std::move(line), false, std::nullopt, {}}); };
    std::vector<std::filesystem::path> folders;
    for (auto& folder : store.unfinishedFolders()) {
        if (RecordingReadingLock::isHeld(folder)) {
            say(eventLine(CallNotesEvent::launchStillBeingRead));
            continue;
        }
        folders.push_back(std::move(folder));
    }
    if (folders.empty()) return found;
    say(eventLine(CallNotesEvent::launchUnfinished, std::to_string(folders.size())));
    for (const auto& folder : folders) {
        auto record = store.loadRecord(folder);
        if (!record) continue;
        if (record->droppedAt) {
            // Only through the store, as remove() does.
            try {
                store.remove(folder);
                say(eventLine(CallNotesEvent::shortCallRemoved));
            } catch (const std::exception& error) {
                say(eventLine(CallNotesEvent::shortCallRemoveFailed, error.what()));
            }
            found.push_back(Found{std::nullopt, true, std::nullopt, {}});
            continue;
        }
        if (record->recording && !record->endedAt) {
            // A file the person put beside what the reader wrote is theirs: such a folder stays.
            if (!store.holdsOnlyOwnFiles(folder)) {
                say(eventLine(CallNotesEvent::launchPartReadKept));
                continue;
            }
            try {
                store.remove(folder);
                say(eventLine(CallNotesEvent::launchPartReadRemoved));
            } catch (const std::exception& error) {
                say(eventLine(CallNotesEvent::launchPartReadRemoveFailed, error.what()));
            }
            continue;
        }
        found.push_back(Found{std::nullopt, false, std::move(record), folder});
    }
    return found;
}

void CallNotesLaunchCleanUp::apply(std::vector<Found> found) {
    std::vector<std::pair<MeetingRecord, std::filesystem::path>> left;
    for (auto& item : found) {
        if (item.line) log(*item.line);
        if (item.removed && hooks_.removed) hooks_.removed();
        if (!item.record) continue;
        if (!item.record->endedAt && hooks_.carryOn && hooks_.carryOn(*item.record, item.folder)) {
            log(eventLine(CallNotesEvent::launchMayGoOn));
            continue;
        }
        left.emplace_back(std::move(*item.record), std::move(item.folder));
    }
    if (left.empty()) {
        sweeping_ = false;
        return;
    }
    finishAll(std::move(left), true);
}

void CallNotesLaunchCleanUp::finishLeft(MeetingRecord record, const std::filesystem::path& folder) {
    std::vector<std::pair<MeetingRecord, std::filesystem::path>> left;
    left.emplace_back(std::move(record), folder);
    finishAll(std::move(left), false);
}

void CallNotesLaunchCleanUp::finishAll(std::vector<std::pair<MeetingRecord, std::filesystem::path>> left,
                                       bool endsSweep) {
    const std::weak_ptr<CallNotesLaunchCleanUp*> self = self_;
    using Left = std::vector<std::pair<MeetingRecord, std::filesystem::path>>;
    BlockingWork::runAside(
        hooks_.aside,
        [store = store_, left = std::move(left)]() mutable {
            for (auto& [record, folder] : left) endAndSave(store, record, folder);
            return std::move(left);
        },
        [self, endsSweep](Left ended) {
            const auto alive = self.lock();
            if (!alive) return;
            CallNotesLaunchCleanUp& cleanUp = **alive;
            if (cleanUp.hooks_.summarise)
                for (const auto& [record, folder] : ended) cleanUp.hooks_.summarise(record, folder, false);
            if (endsSweep) cleanUp.sweeping_ = false;
        });
}

// Only through the store, which removes nothing but a real folder directly under its root: the
// word of a meeting.json never reaches a folder a link points at.
void CallNotesLaunchCleanUp::remove(const std::filesystem::path& folder) {
    try {
        store_.remove(folder);
        log(eventLine(CallNotesEvent::shortCallRemoved));
    } catch (const std::exception& error) {
        log(eventLine(CallNotesEvent::shortCallRemoveFailed, error.what()));
    }
    if (hooks_.removed) hooks_.removed();
}

}  // namespace corvane
