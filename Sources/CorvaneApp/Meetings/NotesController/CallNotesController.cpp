#include "CorvaneApp/Meetings/NotesController/CallNotesController.hpp"

#include <QFileSystemWatcher>
#include <QString>
#include <algorithm>

#include "CorvaneApp/Meetings/LiveCall/CallNotesLive.hpp"
#include "CorvaneApp/Meetings/NotesController/CallAppQuitWatch.hpp"
#include "CorvaneApp/Meetings/RecentCalls.hpp"
#include "CorvaneApp/Services/DefaultsRules/Defaults.hpp"
#include "MeetingStore/RecordingReadingLock.hpp"
#include "Platform/Defaults/DefaultsStore.hpp"

namespace corvane {

namespace {

constexpr std::string_view switchKey = "meetings.enabled";
constexpr std::string_view autoStartKey = "meetings.autoStart";

}  // namespace

CallNotesController::CallNotesController(Services services, QObject* parent)
    : QObject(parent),
      services_(std::move(services)),
      keeper_(services_.storeRoot, services_.clock, services_.log),
      flow_(MeetingNotesFlow(MeetingNotesFlow::shortestKept)) {
    seenSwitch_ = switchedOn();
}

// The timers hold the controller only weakly and the chain's steps die with it.
CallNotesController::~CallNotesController() = default;

bool CallNotesController::switchedOn() const {
    return !services_.defaults || Defaults::boolValue(*services_.defaults, switchKey, true);
}

bool CallNotesController::autoStart() const {
    return services_.defaults && Defaults::boolValue(*services_.defaults, autoStartKey, false);
}

Date CallNotesController::now() const { return services_.clock ? services_.clock->now() : Date::now(); }

void CallNotesController::log(const std::string& line) const {
    if (services_.log) services_.log(line);
}

void CallNotesController::start() {
    watchSwitch();
    if (!switchedOn()) return;
    cleanUpAtLaunch();
}

// The settings store sends no notice of a change, and another program (or the person with an
// editor) may write it: its folder is watched, since the file is replaced whole on every write.
void CallNotesController::watchSwitch() {
    if (switchWatch_ || !services_.defaults) return;
    const std::filesystem::path file = services_.defaults->file();
    if (file.empty()) return;
    switchWatch_ = std::make_unique<QFileSystemWatcher>();
    const QString folder = QString::fromStdString(file.parent_path().string());
    std::error_code error;
    std::filesystem::create_directories(file.parent_path(), error);
    switchWatch_->addPath(folder);
    if (std::filesystem::exists(file, error)) switchWatch_->addPath(QString::fromStdString(file.string()));
    QPointer<CallNotesController> self(this);
    const auto look = [self, file] {
        if (!self) return;
        // A replaced file leaves the watch: it is watched again as it now stands.
        std::error_code missing;
        const QString path = QString::fromStdString(file.string());
        if (std::filesystem::exists(file, missing) && !self->switchWatch_->files().contains(path))
            self->switchWatch_->addPath(path);
        self->lookAtSwitch();
    };
    connect(switchWatch_.get(), &QFileSystemWatcher::directoryChanged, this, look);
    connect(switchWatch_.get(), &QFileSystemWatcher::fileChanged, this, look);
}

void CallNotesController::lookAtSwitch() {
    const bool on = switchedOn();
    if (on == seenSwitch_) return;
    seenSwitch_ = on;
    log(on ? "call notes switched on" : "call notes switched off");
    emit seenSwitchChanged();
}

// Calls an earlier run left without notes: a short call dropped then is removed, a recording read
// only in part is removed, and every other one gets an end, a saved transcript and its notes. A
// recording that a reader of another process (a replay from the command line) is reading still is
// not unfinished: it is left to that reader.
void CallNotesController::cleanUpAtLaunch() {
    std::vector<std::filesystem::path> folders;
    for (auto& folder : keeper_.store.unfinishedFolders()) {
        if (RecordingReadingLock::isHeld(folder)) {
            log("launch: a recording still being read, left alone");
            continue;
        }
        folders.push_back(std::move(folder));
    }
    if (folders.empty()) return;
    log("launch: " + std::to_string(folders.size()) + " unfinished call(s) to finish");
    for (const auto& folder : folders) {
        auto record = keeper_.store.loadRecord(folder);
        if (!record) continue;
        if (record->droppedAt) {
            remove(folder);
            continue;
        }
        if (record->recording && !record->endedAt) {
            try {
                keeper_.store.remove(folder);
                log("launch: a recording read only in part, removed");
            } catch (const std::exception& error) {
                log(std::string("launch: part-read recording remove FAILED: ") + error.what());
            }
            continue;
        }
        if (!record->endedAt) {
            double last = 0;
            for (const auto& segment : record->segments) last = std::max(last, segment.end);
            record->endedAt = record->startedAt.addingSeconds(last);
            try {
                keeper_.store.saveTranscript(*record, folder, "");
            } catch (const std::exception&) {
                // The notes are still written from the record in hand.
            }
        }
        summarise(*record, folder, false);
    }
}

// Only through the store, which removes nothing but a real folder directly under its root: the
// word of a meeting.json never reaches a folder a link points at.
void CallNotesController::remove(const std::filesystem::path& folder) {
    try {
        keeper_.store.remove(folder);
        log("notes: short call removed");
    } catch (const std::exception& error) {
        log(std::string("notes: short call remove FAILED: ") + error.what());
    }
    refreshViews();
}

void CallNotesController::refreshViews() {
    if (madeCallsPage_ && madeCallsPage_->showing()) madeCallsPage_->library().reload();
    keeper_.recentCalls->refresh();
}

void CallNotesController::notesRedone(const std::filesystem::path& folder, const MeetingNotes& notes, bool replaced) {
    const std::string name =
        folder.filename().empty() ? folder.parent_path().filename().string() : folder.filename().string();
    const auto todos = int64_t(notes.todos.size());
    if (const auto* ready = flow_.phase().as<MeetingNotesFlow::Phase::Ready>(); ready && ready->folder == name) {
        setReadyNotes(notes.isEmpty() ? std::nullopt : std::optional<MeetingNotes>(notes));
        if (replaced) {
            setReadyOutcome(CallNotesPanel::Ready::notes);
            keeper_.savedTodos = todos;
            setReadyWaiting(std::nullopt);
        }
    }
    if (replaced)
        keeper_.live->settle(folder, CallLive::Outcome{CallLive::Outcome::Saved{CallNotesPanel::Ready::notes, todos}},
                             notes.title());
    keeper_.live->retitle(folder, notes.title());
    refreshViews();
    if (!replaced) return;
    if (const auto record = keeper_.store.loadRecord(folder)) postReady(folder, *record, notes, todos);
}

void CallNotesController::postReady(const std::filesystem::path& folder, const MeetingRecord& record,
                                    const MeetingNotes& notes, int64_t todos) {
    if (!services_.notify) return;
    const auto notice =
        CallNotesPanel::readyNotice(record, CallNotesPanel::ready(record, notes), todos, services_.calendar);
    if (!notice) return;
    const std::string name =
        folder.filename().empty() ? folder.parent_path().filename().string() : folder.filename().string();
    services_.notify(notice->title, notice->body, "meetings.notesReady." + name, UserInfo{{"corvane.call", name}});
}

void CallNotesController::stop() { send({MeetingNotesFlow::Event::Stop{}}); }

void CallNotesController::setRecord(std::optional<MeetingRecord> record) { keeper_.setRecord(std::move(record)); }

void CallNotesController::setCallEvent(std::optional<MeetingEvent> event) {
    if (event == callEvent_) return;
    callEvent_ = std::move(event);
    emit callEventChanged();
}

void CallNotesController::setReadyNotes(std::optional<MeetingNotes> notes) {
    if (notes == readyNotes_) return;
    readyNotes_ = std::move(notes);
    emit readyNotesChanged();
}

void CallNotesController::setReadyOutcome(CallNotesPanel::Ready outcome) {
    if (outcome == readyOutcome_) return;
    readyOutcome_ = outcome;
    emit readyOutcomeChanged();
}

void CallNotesController::setReadyWaiting(std::optional<std::string> waiting) {
    if (waiting == readyWaiting_) return;
    readyWaiting_ = std::move(waiting);
    emit readyWaitingChanged();
}

void CallNotesController::setMuted(bool muted) {
    if (muted == isMuted_) return;
    isMuted_ = muted;
    emit isMutedChanged();
}

}  // namespace corvane
