#include "CorvaneApp/Meetings/NotesController/CallNotesLaunchCleanUp.hpp"

#include <QFileSystemWatcher>
#include <QString>
#include <algorithm>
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

// Calls an earlier run left without notes: a short call dropped then is removed, a recording read
// only in part is removed when its folder holds nothing but this program's files, and every other one gets an end, a
// saved transcript and its notes. A recording that a reader of another process (a replay from the command line) is
// reading still is not unfinished: it is left to that reader.
void CallNotesLaunchCleanUp::cleanUpAtLaunch() {
    std::vector<std::filesystem::path> folders;
    for (auto& folder : store_.unfinishedFolders()) {
        if (RecordingReadingLock::isHeld(folder)) {
            log(eventLine(CallNotesEvent::launchStillBeingRead));
            continue;
        }
        folders.push_back(std::move(folder));
    }
    if (folders.empty()) return;
    log(eventLine(CallNotesEvent::launchUnfinished, std::to_string(folders.size())));
    for (const auto& folder : folders) {
        auto record = store_.loadRecord(folder);
        if (!record) continue;
        if (record->droppedAt) {
            remove(folder);
            continue;
        }
        if (record->recording && !record->endedAt) {
            // A file the person put beside what the reader wrote is theirs: such a folder stays.
            if (!store_.holdsOnlyOwnFiles(folder)) {
                log(eventLine(CallNotesEvent::launchPartReadKept));
                continue;
            }
            try {
                store_.remove(folder);
                log(eventLine(CallNotesEvent::launchPartReadRemoved));
            } catch (const std::exception& error) {
                log(eventLine(CallNotesEvent::launchPartReadRemoveFailed, error.what()));
            }
            continue;
        }
        if (!record->endedAt && hooks_.carryOn && hooks_.carryOn(*record, folder)) {
            log(eventLine(CallNotesEvent::launchMayGoOn));
            continue;
        }
        finishLeft(std::move(*record), folder);
    }
}

void CallNotesLaunchCleanUp::finishLeft(MeetingRecord record, const std::filesystem::path& folder) {
    if (!record.endedAt) {
        double last = 0;
        for (const auto& segment : record.segments) last = std::max(last, segment.end);
        record.endedAt = record.startedAt.addingSeconds(last);
        try {
            store_.saveTranscript(record, folder, "");
        } catch (const std::exception&) {
            // The notes are still written from the record in hand.
        }
    }
    if (hooks_.summarise) hooks_.summarise(record, folder, false);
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
