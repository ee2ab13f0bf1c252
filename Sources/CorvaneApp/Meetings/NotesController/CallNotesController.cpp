#include "CorvaneApp/Meetings/NotesController/CallNotesController.hpp"

#include <QCoreApplication>
#include <QString>
#include <algorithm>

#include "CorvaneApp/Meetings/LiveCall/CallNotesLive.hpp"
#include "CorvaneApp/Meetings/NotesController/CallNotesEvents.hpp"
#include "CorvaneApp/Meetings/RecentCalls.hpp"
#include "CorvaneApp/Meetings/Transcription/CallListening.hpp"
#include "CorvaneApp/Services/DefaultsRules/Defaults.hpp"
#include "Platform/Defaults/DefaultsStore.hpp"

namespace corvane {

namespace {

constexpr std::string_view autoStartKey = "meetings.autoStart";

// The notes-ready notice of online notes written again.
void postReady(const CallNotesServices& services, const std::filesystem::path& folder, const MeetingRecord& record,
               const MeetingNotes& notes, int64_t todos) {
    if (!services.notify) return;
    const auto notice =
        CallNotesPanel::readyNotice(record, CallNotesPanel::ready(record, notes), todos, services.calendar);
    if (!notice) return;
    const std::string name =
        folder.filename().empty() ? folder.parent_path().filename().string() : folder.filename().string();
    services.notify(notice->title, notice->body, "meetings.notesReady." + name,
                    CallNotesServices::UserInfo{{"corvane.call", name}});
}

}  // namespace

CallNotesController::CallNotesController(Services services, QObject* parent)
    : QObject(parent),
      services_(std::move(services)),
      keeper_(services_.storeRoot, services_.clock, services_.log,
              [this](const std::string& appId) -> std::optional<MeetingLink::Provider> {
                  const auto call = current(std::nullopt, appId);
                  return call ? call->site : std::nullopt;
              }),
      driver_(services_.clock, links, services_.log),
      face_(services_.clock, {.markNow = [this] { return flow().pillMark(now(), isMuted_); },
                              .idle = [this] { return flow().phase().is<MeetingNotesFlow::Phase::Idle>(); },
                              .changed =
                                  [this] {
                                      if (links.onChange) links.onChange();
                                  }}),
      ending_(services_, keeper_,
              {.flow = [this]() -> const MeetingNotesFlow& { return flow(); },
               .send = [this](const MeetingNotesFlow::Event& event) { send(event); },
               .endSides =
                   [this](bool keeping, std::function<void(SidesEnded)> done) {
                       if (!links.endSides) return done(SidesEnded{});
                       links.endSides(keeping, std::move(done));
                   },
               .sidesSettled =
                   [this] {
                       if (health_.yoursMissing || health_.theirsMissing || health_.theirsNotAllowed) {
                           health_ = CallChannelHealth{};
                           emit healthChanged();
                       }
                       clearSpeechFallBack();
                       if (startCheck_) {
                           startCheck_.reset();
                           emit startCheckChanged();
                       }
                   },
               .voicesSettled = [this] { splittingVoices_ = false; },
               .summarise = [this](const MeetingRecord& record, const std::filesystem::path& folder,
                                   bool announce) { summarise(record, folder, announce); },
               .enqueue = [this](CallNotesEnding::Step step) { driver_.enqueue(std::move(step)); },
               .refreshViews = [this] { refreshViews(); },
               .remove = [this](const std::filesystem::path& folder) { cleanUp_.remove(folder); }}),
      timers_(services_, links, driver_.flow(),
              {.send = [this](const MeetingNotesFlow::Event& event) { send(event); },
               .lastWords = [this] { return keeper_.lastWords(); }}),
      cleanUp_(keeper_.store(), services_.defaults,
               {.log = services_.log,
                .summarise = [this](const MeetingRecord& record, const std::filesystem::path& folder,
                                    bool announce) { summarise(record, folder, announce); },
                .removed = [this] { refreshViews(); },
                .switchChanged = [this] { emit seenSwitchChanged(); },
                .carryOn = [this](const MeetingRecord& record,
                                  const std::filesystem::path& folder) { return keepForResume(record, folder); },
                .aside = services_.aside}),
      pages_(*this) {
    // The parts' observables are the controller's own.
    connect(&driver_, &CallNotesFlowDriver::flowChanged, this, &CallNotesController::flowChanged);
    connect(&driver_, &CallNotesFlowDriver::callEventChanged, this, &CallNotesController::callEventChanged);
    connect(&face_, &CallNotesIslandFace::markChanged, this, &CallNotesController::pillMarkChanged);
    connect(&face_, &CallNotesIslandFace::glanceChanged, this, &CallNotesController::glanceChanged);
    connect(&face_, &CallNotesIslandFace::glanceAtChanged, this, &CallNotesController::glanceAtChanged);
    connect(&ending_, &CallNotesEnding::readyNotesChanged, this, &CallNotesController::readyNotesChanged);
    connect(&ending_, &CallNotesEnding::readyOutcomeChanged, this, &CallNotesController::readyOutcomeChanged);
    connect(&ending_, &CallNotesEnding::readyWaitingChanged, this, &CallNotesController::readyWaitingChanged);
    // The call's speech handed from the chosen model to PocketSphinx: told on an analyzer's thread,
    // said on the card from the main thread's next turn.
    if (services_.speech)
        services_.speech->setOnFallBack([self = QPointer<CallNotesController>(this)](const std::string& reason) {
            auto* app = QCoreApplication::instance();
            if (!app) return;
            QMetaObject::invokeMethod(
                app,
                [self, reason] {
                    if (self) self->speechFellBack(reason);
                },
                Qt::QueuedConnection);
        });
}

// The timers hold the controller only weakly and the chain's steps die with it.
CallNotesController::~CallNotesController() {
    if (services_.speech) services_.speech->setOnFallBack({});
}

void CallNotesController::clearSpeechFallBack() {
    if (!speechFallBack_) return;
    speechFallBack_.reset();
    emit healthChanged();
}

void CallNotesController::speechFellBack(const std::string& reason) {
    auto heard = services_.speech ? CallListening::heardBy(*services_.speech) : std::nullopt;
    if (!heard || !heard->fallBack)
        heard = MeetingHeardBy{MeetingHeardBy::pocketSphinx, std::nullopt,
                               MeetingHeardBy::FallBack{MeetingHeardBy::whisper, std::nullopt, reason}};
    auto sentence = heard->fallBackSentence();
    if (sentence == speechFallBack_) return;
    speechFallBack_ = std::move(sentence);
    emit healthChanged();
}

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
    keeper_.keep(folder, record);
    driver_.rememberUnfinished(record.appId, now(), record.startedAt);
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
    if (!keeper_.keeps(folder) || keeper_.recordIsLive()) return;
    log(eventLine(CallNotesEvent::leftGoingGone));
    keeper_.letGo();
    // The record is read again as it stands on disk, aside: a long call's is many megabytes.
    QPointer<CallNotesController> self(this);
    BlockingWork::runAside(
        services_.aside, [store = keeper_.store(), folder] { return store.loadRecord(folder); },
        [self, folder](std::optional<MeetingRecord> record) {
            if (self && record && !record->endedAt) self->cleanUp_.finishLeft(std::move(*record), folder);
        });
}

void CallNotesController::refreshViews() {
    pages_.refresh();
    keeper_.recentCalls().refresh();
}

void CallNotesController::notesRedone(const std::filesystem::path& folder, const MeetingNotes& notes, bool replaced) {
    const std::string name =
        folder.filename().empty() ? folder.parent_path().filename().string() : folder.filename().string();
    const auto todos = int64_t(notes.todos.size());
    if (const auto* ready = flow().phase().as<MeetingNotesFlow::Phase::Ready>(); ready && ready->folder == name) {
        ending_.setReadyNotes(notes.isEmpty() ? std::nullopt : std::optional<MeetingNotes>(notes));
        if (replaced) {
            ending_.setReadyOutcome(CallNotesPanel::Ready::notes);
            keeper_.setSavedTodos(todos);
            ending_.setReadyWaiting(std::nullopt);
        }
    }
    if (replaced)
        keeper_.live().settle(folder, CallLive::Outcome{CallLive::Outcome::Saved{CallNotesPanel::Ready::notes, todos}},
                              notes.title());
    keeper_.live().retitle(folder, notes.title());
    refreshViews();
    if (!replaced) return;
    if (const auto record = keeper_.store().loadRecord(folder)) postReady(services_, folder, *record, notes, todos);
}

void CallNotesController::stop() { send({MeetingNotesFlow::Event::Stop{}}); }

void CallNotesController::setMuted(bool muted) {
    if (muted == isMuted_) return;
    isMuted_ = muted;
    emit isMutedChanged();
}

}  // namespace corvane

#include "moc_CallNotesController.cpp"
