#include "CorvaneApp/Meetings/NotesController/CallNotesController.hpp"

#include <QString>
#include <algorithm>

#include "CorvaneApp/Meetings/LiveCall/CallNotesLive.hpp"
#include "CorvaneApp/Meetings/NotesController/CallAppQuitWatch.hpp"
#include "CorvaneApp/Meetings/RecentCalls.hpp"
#include "CorvaneApp/Services/DefaultsRules/Defaults.hpp"
#include "Platform/Defaults/DefaultsStore.hpp"

namespace corvane {

namespace {

constexpr std::string_view autoStartKey = "meetings.autoStart";

}  // namespace

CallNotesController::CallNotesController(Services services, QObject* parent)
    : QObject(parent),
      services_(std::move(services)),
      keeper_(services_.storeRoot, services_.clock, services_.log),
      flow_(MeetingNotesFlow(MeetingNotesFlow::shortestKept)),
      cleanUp_(keeper_.store, services_.defaults,
               {.log = services_.log,
                .summarise = [this](const MeetingRecord& record, const std::filesystem::path& folder,
                                    bool announce) { summarise(record, folder, announce); },
                .removed = [this] { refreshViews(); },
                .switchChanged = [this] { emit seenSwitchChanged(); },
                .carryOn = [this](const MeetingRecord& record,
                                  const std::filesystem::path& folder) { return keepForResume(record, folder); }}) {}

// The timers hold the controller only weakly and the chain's steps die with it.
CallNotesController::~CallNotesController() = default;

bool CallNotesController::switchedOn() const { return cleanUp_.switchedOn(); }

bool CallNotesController::autoStart() const {
    return services_.defaults && Defaults::boolValue(*services_.defaults, autoStartKey, false);
}

Date CallNotesController::now() const { return services_.clock ? services_.clock->now() : Date::now(); }

void CallNotesController::log(const std::string& line) const {
    if (services_.log) services_.log(line);
}

void CallNotesController::start() {
    cleanUp_.watchSwitch();
    if (!switchedOn()) return;
    cleanUp_.cleanUpAtLaunch();
}

// A restart during a call: the call an earlier run saved is still fresh, so its notes continue in
// the same folder when the detector finds the call again, rather than ending at launch and starting
// over in a second one.
bool CallNotesController::keepForResume(const MeetingRecord& record, const std::filesystem::path& folder) {
    if (heldForResume_ || record.appId.empty() || !links.callToResume) return false;
    const std::optional<OngoingCall> call = links.callToResume();
    if (!call || call->appId != record.appId) return false;
    heldForResume_ = folder;
    keeper_.folder = folder;
    keeper_.record = record;
    flow_.rememberUnfinished(record.appId, now(), record.startedAt);
    if (services_.clock) {
        QPointer<CallNotesController> self(this);
        resumeWait_ = services_.clock->after(MeetingNotesFlow::sameMeetingWindow, [self] {
            if (self) self->finishHeldForResume();
        });
    }
    return true;
}

void CallNotesController::finishHeldForResume() {
    resumeWait_.reset();
    if (!heldForResume_) return;
    const std::filesystem::path folder = *heldForResume_;
    heldForResume_.reset();
    // Taken up by notes of the call that came back: nothing is left to finish.
    if (keeper_.folder != folder || keeper_.recordIsLive) return;
    log("notes: the call left going did not come back");
    const std::optional<MeetingRecord> record = keeper_.store.loadRecord(folder);
    keeper_.folder.reset();
    keeper_.record.reset();
    if (record && !record->endedAt) cleanUp_.finishLeft(*record, folder);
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

#include "moc_CallNotesController.cpp"
