/*
 * Connects the call notes controller to the rest of the application through tables of callbacks.
 * The constructor makes the controller first, then the sleep watch, the online notes and the notes
 * writing, which use what was made before them. The call monitor, the windows, the sound devices
 * and the local model arrive later through their own methods; until then the callbacks find null
 * pointers and answer with nothing. Some callbacks capture this object or raw pointers into it, so
 * the destructor clears links on the controller before the parts go.
 */
#include "CorvaneApp/Shell/CallNotesParts.hpp"

#include <unistd.h>

#include <QDBusConnection>
#include <mutex>
#include <set>

#include "CorvaneApp/Diagnostics/UsageCounts/UsageCounter.hpp"
#include "CorvaneApp/IslandController/IslandController.hpp"
#include "CorvaneApp/Meetings/CallDiagnostics.hpp"
#include "CorvaneApp/Meetings/CallWatch/CallMonitor.hpp"
#include "CorvaneApp/Meetings/LiveTranscript/LiveTranscriptActions.hpp"
#include "CorvaneApp/Meetings/LiveTranscript/LiveTranscriptWindowController.hpp"
#include "CorvaneApp/Meetings/LocalNotes/LocalNotesWriter.hpp"
#include "CorvaneApp/Meetings/NotesController/CallNotesBannerSource.hpp"
#include "CorvaneApp/Meetings/NotesController/CallNotesController.hpp"
#include "CorvaneApp/Meetings/NotesController/CallNotesTabModel.hpp"
#include "CorvaneApp/Meetings/NotesController/CallSides.hpp"
#include "CorvaneApp/Meetings/NotesWriting/NotesWriterLine.hpp"
#include "CorvaneApp/Meetings/NotesWriting/StoredNotesRules.hpp"
#include "CorvaneApp/Meetings/OnlineNotes/OnlineNotesService.hpp"
#include "CorvaneApp/Meetings/RecordingImporter/RecordingImporter.hpp"
#include "CorvaneApp/Meetings/Transcription/CallListening.hpp"
#include "CorvaneApp/Services/BlockingWork.hpp"
#include "CorvaneApp/Services/DefaultsRules/Defaults.hpp"
#include "CorvaneApp/Services/Notifications.hpp"
#include "CorvaneApp/Shell/DictationParts.hpp"
#include "CorvaneApp/Shell/OnlineNotesParts.hpp"
#include "CorvaneApp/SpeechEngine/SpeechEngineOnDemand.hpp"
#include "CorvaneApp/Widgets/Calendar/CalendarWidgetModel.hpp"
#include "CorvaneApp/Widgets/Clipboard/CorvaneCopy.hpp"
#include "CorvaneApp/Widgets/Sound/AudioProcesses.hpp"
#include "IslandKit/Motion/ReduceMotion.hpp"
#include "Platform/Accessibility/AccessibilityThread.hpp"
#include "Platform/Accessibility/AccessibleTree.hpp"
#include "Platform/Defaults/DefaultsStore.hpp"
#include "Platform/KeepAwakeHolds/LogindHolds.hpp"
#include "Platform/SessionEnd/SleepDelayLock.hpp"
#include "Platform/SessionEnd/SleepWatch.hpp"
#include "Platform/TextLanguage/Cld2TextLanguage.hpp"
#include "Platform/Windows/FrontApplication.hpp"

namespace corvane {

namespace {

// One writer for the controller's lines: the file is cut down and appended under its lock. None
// without the owner's logs.
std::function<void(const std::string&)> meetingsLogOf(const OwnerLogs* ownerLogs) {
    // Gives an empty function, so whoever receives the log has to allow for one that cannot be
    // called.
    if (!ownerLogs) return nullptr;
    // Shared, because the function is copied to both the controller and the online notes, and all
    // copies must write through the one log.
    std::shared_ptr<DiagnosticLog> log(new DiagnosticLog(CallDiagnostics::writer(*ownerLogs, CallDiagnostics::file())));
    return [log](const std::string& line) { log->write(line); };
}

// The online notes service's answer in the form the notes page reads.
NotesPageWriting::Online routedOnline(OnlineNotesService::Attempt attempt) {
    using Online = NotesPageWriting::Online;
    Online routed;
    // The attempt is taken by value so that the notes and the model's name can be moved out of it.
    // A local answer keeps its reason; whatever is neither written nor local becomes a failure
    // without details.
    if (auto* written = std::get_if<OnlineNotesService::Attempt::Written>(&attempt.value))
        routed.value = Online::Written{std::move(written->notes), std::move(written->model)};
    else if (auto* kept = std::get_if<OnlineNotesService::Attempt::Local>(&attempt.value))
        routed.value = Online::Local{kept->reason};
    else
        routed.value = Online::Failed{};
    return routed;
}

}  // namespace

// The processes of the call being recorded, for the mute watcher's thread.
struct CallNotesParts::CallProcesses {
    // Guards both fields below together, so that a reader never matches one call's application
    // against another call's processes.
    std::mutex lock;
    std::string appId;
    std::set<pid_t> pids;
};

// The order matters: the later steps use model_, and the online notes also take sleep_, which
// holdSleepWhileTakingNotes() makes.
CallNotesParts::CallNotesParts(Hooks hooks) : defaults_(hooks.defaults), clock_(hooks.clock) {
    const auto meetingsLog = meetingsLogOf(hooks.ownerLogs);
    makeNotesModel(hooks, meetingsLog);
    redrawIslandOnChange();
    holdSleepWhileTakingNotes();
    makeOnlineNotes(hooks, meetingsLog);
    giveNotesWriting(hooks);
}

// Fills the whole table before the controller is made, since the table is moved into it. The
// callbacks capture this object and look at windows_, installed_ and sides_ when they run, so
// parts that arrive later take effect without a new table.
void CallNotesParts::makeNotesModel(const Hooks& hooks, std::function<void(const std::string&)> meetingsLog) {
    CallNotesController::Services services;
    services.defaults = hooks.defaults;
    services.clock = hooks.clock;
    services.log = std::move(meetingsLog);
    // The players are named by their desktop-entry ids, and so is the application in front.
    services.frontApplication = [this]() -> std::optional<std::string> {
        // Both are set by connect(); before that no application is reported as being in front.
        if (!windows_ || !installed_) return std::nullopt;
        const auto front = frontApplication(*windows_, *installed_, ::getpid());
        if (!front) return std::nullopt;
        return front->id;
    };
    if (Notifications* notifications = hooks.notifications)
        services.notify = [notifications](const std::string& title, const std::string& body,
                                          const std::string& identifier, const CallNotesController::UserInfo& info) {
            notifications->post(title, body, identifier, info);
        };
    // The call's languages are looked up in the chosen Whisper model's files and Debian's
    // PocketSphinx models; the engines themselves load when a call's speech is first heard.
    auto onDemand = hooks.defaults ? std::make_shared<SpeechEngineOnDemand>(
                                         PocketSphinxModels::debianRoot(), SpeechEngineOnDemand::Module::installed(),
                                         SpeechEngineOnDemand::chosenIn(*hooks.defaults))
                                   : std::make_shared<SpeechEngineOnDemand>();
    // A folder the person chose that the choice refused is named in the call's record.
    if (hooks.defaults) onDemand->setRefusal(SpeechEngineOnDemand::refusedIn(*hooks.defaults));
    // Kept here as well, because connectSides() gives the same engine to the sides.
    engine_ = onDemand;
    services.speech = engine_;
    // The sides come with the sound server (connectSides); until then none starts.
    CallNotesController::Sides& seam = services.sides;
    seam.room = [this](const CallSpeech& speech, double offset) {
        if (sides_) sides_->room(speech, offset);
    };
    seam.call = [this](const OngoingCall& call, const CallSpeech& speech, double offset,
                       CallNotesController::Done done) {
        // With no sides there is nothing to start, but the caller is still told so that it can go
        // on.
        if (!sides_) return done();
        if (callProcesses_ && model_->links.processesOf) {
            // Fetched before the lock is taken: listing the processes reads the system's process
            // table, and the mute watcher's thread would wait on the same lock meanwhile.
            const auto pids = model_->links.processesOf(call.appId);
            std::lock_guard hold(callProcesses_->lock);
            // The application and its processes change under one lock hold. The set is a snapshot
            // from the moment the call side starts, and a process that appears later is not in it.
            callProcesses_->appId = call.appId;
            callProcesses_->pids = std::set<pid_t>(pids.begin(), pids.end());
        }
        // Comes after the processes are stored, so that a mute watcher made for this call finds
        // them from its first question.
        sides_->call(call, speech, offset, std::move(done));
    };
    seam.stop = [this](bool keeping, std::function<void(CallNotesController::SidesStopped)> done) {
        // An empty result stands for sides that never ran, and lets a stop finish before
        // connectSides() was called.
        if (!sides_) return done({});
        sides_->stop(keeping, std::move(done));
    };
    seam.look = [this](const OngoingCall& call, Date now) -> CallNotesController::Spoken {
        return sides_ ? sides_->look(call, now) : CallNotesController::Spoken{};
    };
    // A call's whole record and pages are read and written on the pool: a long call's are many
    // megabytes.
    services.aside = BlockingWork::onPool();
    model_ = std::make_unique<CallNotesController>(std::move(services));
    // Made over the controller, so it can exist only from here on.
    callsTab_ = std::make_unique<CallNotesTabModel>(*model_);
}

// The island redraws the pill and the glance whenever what they show changed.
void CallNotesParts::redrawIslandOnChange() {
    // Looks at onChange at each change rather than copying it, so the owner may set or replace it
    // after construction.
    auto changed = [this] {
        if (onChange) onChange();
    };
    model_->links.onChange = changed;
    // The controller is both sender and context here, so these connections end with it. The link
    // above is a plain function and is cleared in the destructor.
    QObject::connect(model_.get(), &CallNotesController::pillMarkChanged, model_.get(), changed);
    QObject::connect(model_.get(), &CallNotesController::flowChanged, model_.get(), changed);
}

// The login manager sleeps at once unless a delay lock is held: one is held while notes are taken,
// and let go once they stopped and were saved.
void CallNotesParts::holdSleepWhileTakingNotes() {
    sleep_ = std::make_unique<SleepWatch>();
    sleepDelay_ = std::make_unique<SleepDelayLock>();
    CallNotesController* notes = model_.get();
    SleepDelayLock* delay = sleepDelay_.get();
    // Runs at each change of the flow, not just at the start and the end, so take() can be called
    // while the lock is already held and release() when it is not.
    QObject::connect(model_.get(), &CallNotesController::flowChanged, model_.get(), [notes, delay] {
        if (notes->takingNotes())
            delay->take("Corvane", "Stopping call notes");
        else
            delay->release();
    });
    // The order is what makes the delay useful: the notes are stopped and saved first, and the
    // lock is released last, because the machine may sleep as soon as it is let go. The login
    // manager waits for a delay lock only for a limited time, so nothing slow belongs here.
    QObject::connect(sleep_.get(), &SleepWatch::goingToSleep, model_.get(), [notes, delay] {
        notes->beforeSleep();
        notes->saveNow();
        delay->release();
    });
    QObject::connect(sleep_.get(), &SleepWatch::wokeUp, model_.get(), [notes] { notes->afterWake(); });
}

// Online notes share the meetings log and the sleep watch; notes written again online reach the
// controller.
void CallNotesParts::makeOnlineNotes(const Hooks& hooks, std::function<void(const std::string&)> meetingsLog) {
    OnlineNotesParts::Hooks cloud;
    cloud.defaults = hooks.defaults;
    cloud.clock = hooks.clock;
    cloud.network = hooks.network;
    cloud.log = std::move(meetingsLog);
    // A plain pointer, so the sleep watch must have been made before this and has to outlive the
    // online notes.
    cloud.sleep = sleep_.get();
    cloudNotes_ = std::make_unique<OnlineNotesParts>(std::move(cloud));
    // Turns null when the controller is destroyed, so notes that come back from the service after
    // that are dropped.
    QPointer<CallNotesController> redone(model_.get());
    cloudNotes_->service().onRedone = [redone](const std::filesystem::path& folder, const MeetingNotes& written,
                                               bool hadNone) {
        if (redone) redone->notesRedone(folder, written, hadNone);
    };
}

// Finished calls' notes: one set of page rules for every store write, the local model once it is
// given, the clipboard and the usage counts.
void CallNotesParts::giveNotesWriting(const Hooks& hooks) {
    // One language detector for the notes pages, the local writer and the sides; setLocalModel()
    // and connectSides() use it without a check and rely on this line having run.
    languages_ = std::make_shared<Cld2TextLanguage>();
    CallNotesController::Writing writing;
    writing.rules = std::make_shared<StoredNotesRules>();
    // The page's services are put together anew for each request, so a local model given or taken
    // away through setLocalModel() counts from the next page on. With no writer line, summarize
    // stays empty.
    writing.notesPage = [this](const MeetingRecord& record, const NotesPageWriting::Log& log,
                               std::function<void(WrittenNotes)> done) {
        NotesPageWriting::Services page;
        // The lines the notes are written from are worked out on the pool before the model is
        // asked: a Stop pressed meanwhile still calls these notes off.
        if (NotesWriterLine* line = writerLine_.get())
            page.summarize = [line, ticket = line->stopTicket()](
                                 const MeetingRecord& record, bool withSecondLook, const NotesPageWriting::Log& log,
                                 std::function<void(CallNotesSummarizer::Outcome)> done) {
                line->notes(record, withSecondLook, log, std::move(done), ticket);
            };
        page.canRead = CallNotesWriter::canRead;
        page.aside = BlockingWork::onPool();
        page.reader = languages_->reader();
        page.timeZone = "";
        DefaultsStore* defaults = defaults_;
        // Read from the settings when asked, so a changed address counts without building this
        // table again. Without a settings store there is no address.
        page.modelAddress = [defaults]() -> std::optional<std::string> {
            if (!defaults) return std::nullopt;
            return defaults->string(DictationParts::localModelAddressKey);
        };
        // The online notes service first; what it keeps here goes on to the local model.
        if (cloudNotes_) {
            OnlineNotesService* online = &cloudNotes_->service();
            page.online = [online](const MeetingRecord& record, const NotesPageWriting::Log& log,
                                   std::function<void(NotesPageWriting::Online)> answered) {
                // The service's answer is turned into the page's own form on the way back, which
                // keeps NotesPageWriting free of the service's types.
                online->write(record, log, [answered = std::move(answered)](OnlineNotesService::Attempt attempt) {
                    answered(routedOnline(std::move(attempt)));
                });
            };
        }
        NotesPageWriting::notesPage(record, log, page, std::move(done));
    };
    writing.stopNotes = [this] {
        // Looked up at the time of the stop, since setLocalModel() can replace the line or leave
        // none.
        if (writerLine_) writerLine_->stop();
    };
    if (CorvaneCopy* copy = hooks.copy)
        writing.copy = [copy](const std::string& page) { copy->put(page, FormattedCopy::fromMarkdown(page)); };
    if (UsageCounter* usage = hooks.usage) writing.count = [usage](const UsageEvent& event) { usage->record(event); };
    // The table is handed over as a whole. Later additions, in setLiveWindow() and callsPage(),
    // therefore begin with a copy of the current one and change a single entry.
    model_->setWriting(std::move(writing));
}

// Can be called again with another model, or with null to take the local model away. The line is
// reset before the writer because it was made over it. A null model leaves both empty, after which
// new pages have no local summarizer and a stop does nothing.
void CallNotesParts::setLocalModel(LocalModel* model, bool drillHidesModel) {
    writerLine_.reset();
    writer_.reset();
    if (!model) return;
    // The drill flag is captured by value, so it stays as given until the next call of this
    // method.
    writer_ = std::make_unique<LocalNotesWriter>(
        *model, [drillHidesModel] { return drillHidesModel; }, languages_->reader());
    writerLine_ = std::make_unique<NotesWriterLine>(*writer_, model);
}

void CallNotesParts::setLiveWindow(IslandDisplayPolicy* policy, PanelWindowLayer* layer, ReduceMotion* motion) {
    // Starts from the table already set, so the rules, the page writing and the copy action
    // survive the change.
    CallNotesController::Writing writing = model_->writing();
    // Runs when a window is wanted, not now, so the policy, the layer and the motion setting must
    // still exist then.
    writing.window = [policy, layer, motion](CallNotesLive& live, LiveTranscriptActions actions) {
        LiveTranscriptWindowController::Services services;
        services.islandScreen = LiveTranscriptWindowController::islandScreenOf(policy);
        services.prepare = LiveTranscriptWindowController::preparedBy(layer);
        // Asked anew at each use; without a motion setting, movement is not reduced.
        services.reduceMotion = [motion] { return motion && motion->reduceMotion(); };
        return std::make_unique<LiveTranscriptWindowController>(live, std::move(actions), std::move(services));
    };
    model_->setWriting(std::move(writing));
}

CallsPage& CallNotesParts::callsPage(CallNotesLibrary::Services services) {
    // The library services count only until the page has been made. A later call returns the
    // existing page and leaves its argument unused.
    if (!model_->pages().madeCallsPage()) {
        CallNotesController::Writing writing = model_->writing();
        writing.library = std::move(services);
        model_->setWriting(std::move(writing));
    }
    return model_->pages().callsPage();
}

void CallNotesParts::showCall(const std::string& folder) { model_->pages().showCall(folder); }
void CallNotesParts::showCallsPage() { model_->pages().showCallsPage(); }

// Lends the recording reader the controller's way of writing notes. The callbacks hold the
// controller through a QPointer, because the reader may keep them longer than the controller
// lives, and each has an answer for when it is gone.
void CallNotesParts::giveReaderNotes(RecordingReader::Services& services,
                                     std::function<void(const std::string&)> log) const {
    QPointer<CallNotesController> notes(model_.get());
    DefaultsStore* defaults = defaults_;
    services.notesPage = [notes, log](const MeetingRecord& record, std::function<void(RecordingReader::Written)> done) {
        // Repacks the page, the notes, the writer and the reason for notes not written into the
        // reader's own type.
        const auto given = [done](WrittenNotes written) {
            done(RecordingReader::Written{std::move(written.page), std::move(written.notes), std::move(written.writer),
                                          std::move(written.notWritten)});
        };
        // The controller's route brings the online service and the local model with it. The line
        // below is the fallback with default services, which has neither.
        if (notes && notes->writing().notesPage) return notes->writing().notesPage(record, log, given);
        NotesPageWriting::notesPage(record, log, NotesPageWriting::Services{}, given);
    };
    services.respell = [notes, defaults, log](MeetingRecord& record, std::function<void()> done) {
        // The record stays as it was, and the reader is still called back so that it does not wait
        // forever.
        if (!notes) return done();
        const auto typed = defaults ? NotesPageWriting::typedWords(*defaults) : std::vector<std::string>{};
        // The words the person typed in the settings; without a settings store the list is empty
        // and the respelling runs with none.
        NotesPageWriting::respell(record, typed, notes->store(), log, notes.data(),
                                  [&record, done](MeetingRecord respelled) {
                                      // Writes the result into the caller's own record, which is
                                      // held by reference. The caller must keep that record alive
                                      // and in place until done is called.
                                      record = std::move(respelled);
                                      done();
                                  });
    };
    services.stopNotes = [notes] {
        if (notes && notes->writing().stopNotes) notes->writing().stopNotes();
    };
    services.saveNotes = [notes](const std::string& page, const std::filesystem::path& folder) {
        // Stands in when the controller is gone or has no rules, so the store is always given
        // some.
        const StoredNotesRules own;
        const auto rules = notes ? notes->writing().rules : nullptr;
        const MeetingStore store = notes ? notes->store() : MeetingStore();
        // The local shared pointer keeps the controller's rules alive through the save. The cast
        // gives both arms of the choice the same base type, so neither is copied.
        store.saveNotes(page, folder, rules ? *rules : static_cast<const MeetingNotesRules&>(own));
    };
}

void CallNotesParts::setImporter(RecordingImporter* importer) {
    // Remembered besides being passed on, because the destructor has to take the importer's
    // callback away.
    importer_ = importer;
    model_->pages().setImporter(importer);
}

// Makes the two sides of a call's sound once the devices and the monitor exist. From the moment
// sides_ is set, the room, call, stop and look callbacks from makeNotesModel() do real work
// instead of answering with nothing.
void CallNotesParts::connectSides(AudioDevices& devices, CallMonitor& monitor) {
    QPointer<CallMonitor> calls(&monitor);
    // Shared with the mute watchers, so the data lives on for a watcher's thread even if this
    // object lets go first.
    callProcesses_ = std::make_shared<CallProcesses>();
    CallSides::Services services;
    services.devices = &devices;
    services.engine = engine_;
    services.audioClock = Clock::steady();
    services.audioProcesses = [calls](const std::string& appId) {
        // With the monitor gone, the application has no sound processes to offer.
        return calls ? calls->audioProcesses(appId) : std::vector<CallAudioProcess>{};
    };
    services.holds = logindHolds(QDBusConnection::systemBus(), QDBusConnection::sessionBus());
    // The program's one thread for the accessibility bus, which the dictation's focus probe uses too:
    // libatspi keeps unguarded global state, and lets its elements go there only.
    AccessibilityThread* thread = &AccessibilityThread::shared();
    std::shared_ptr<CallProcesses> processes = callProcesses_;
    services.makeMute = [thread, processes](CallMuteWatcher::Log log) {
        CallMuteWatcher::Services watching;
        watching.clock = Clock::steady();
        watching.thread = thread;
        // The tree is created on the accessibility thread, and get() makes the caller wait until
        // it is there, so a watcher is never built without this step being done.
        watching.tree =
            thread->run([] { return std::shared_ptr<AccessibleTree>(AccessibleTree::makeDefault()); }).get();
        // Both the application and the process must match. With "a" stored beside the processes
        // 410 and 412, asking for 412 of "a" is true, while 500 of "a" and 412 of "b" are false.
        watching.ownsCall = [processes](pid_t pid, const std::string& appId) {
            std::lock_guard hold(processes->lock);
            return processes->appId == appId && processes->pids.count(pid) > 0;
        };
        // Whether the application records is the call monitor's to say, on the main thread only.
        watching.isOnMicrophone = [](const std::string&) -> std::optional<bool> { return std::nullopt; };
        return std::make_unique<CallMuteWatcher>(std::move(watching), std::move(log));
    };
    services.ownPid = ::getpid();
    services.reader = languages_->reader();
    // Built with hooks from the controller, which ties the sides to it: the destructor drops them
    // while the controller still exists.
    sides_ = std::make_unique<CallSides>(model_->sidesHooks(), std::move(services));
    // Finishing stops the sides, and the live window asks after the voices listener through them.
    CallNotesController* notes = model_.get();
    CallSides* sides = sides_.get();
    // Goes through the controller's own stop rather than straight to the sides, and passes on just
    // the languages from what that stop reports.
    model_->links.endSides = [notes](bool keeping, std::function<void(CallNotesController::SidesEnded)> done) {
        notes->stopSides(keeping, [done = std::move(done)](CallNotesController::SidesStopped stopped) {
            done(CallNotesController::SidesEnded{std::move(stopped.languages)});
        });
    };
    // This link and the next hold a plain pointer to the sides, so they must be cleared before
    // sides_ is reset or replaced.
    model_->links.hasVoicesListener = [sides] { return sides->listening(); };
    model_->links.onNamedAsOne = [sides] { sides->stopTellingVoicesApart(); };
}

// Clears the links that reach the sides first, then the sides, then others that lead out of this
// object, all while the controller is still there to be changed. The members themselves are
// destroyed after this body, and by then the controller can no longer call back through the links
// cleared here.
CallNotesParts::~CallNotesParts() {
    model_->links.endSides = nullptr;
    model_->links.hasVoicesListener = nullptr;
    model_->links.onNamedAsOne = nullptr;
    sides_.reset();
    // The pointer is null if the importer was never set or has already been destroyed.
    if (RecordingImporter* importer = importer_.data()) importer->onSaved = nullptr;
    model_->links.latestCall = nullptr;
    model_->links.eventNear = nullptr;
    model_->links.onChange = nullptr;
    model_->links.onNavigateAway = nullptr;
    // This link captures this object and reads installed_ and windows_, so it must not be called
    // once the members are going.
    model_->links.processesOf = nullptr;
    model_->links.isOnMicrophone = nullptr;
}

// Makes the banner source on the first call and returns that same one afterwards; the arguments of
// later calls are not looked at.
NotesBannerSource& CallNotesParts::makeBanner(LocalModel* localModel, bool drillHidesModel, CorvaneCopy* copy) {
    if (banner_) return *banner_;
    CallNotesBannerSource::Services services;
    services.localModel = localModel;
    services.drillHidesModel = drillHidesModel;
    services.clock = clock_;
    // Without a clipboard the entry stays empty, so the banner source has to allow for that.
    if (copy) services.copyText = [copy](const std::string& text) { copy->put(text); };
    // The card's and the ready card's actions are the controller's own.
    CallNotesController* notes = model_.get();
    services.openLiveWindow = [notes](bool takeKeyboard) { notes->pages().openLiveWindow(takeKeyboard); };
    services.jot = [notes](const std::string& text) { notes->jot(text); };
    services.mark = [notes] { return notes->mark(); };
    services.showNotes = [notes] { notes->pages().showNotes(); };
    services.copyNotes = [notes] { notes->pages().copyNotes(); };
    // Where the offer says notes are written follows the online service's offer too.
    if (cloudNotes_) {
        OnlineNotesService* online = &cloudNotes_->service();
        // Asks the service each time, so the offer follows a change of the setting or of the
        // service's state.
        services.online = [online] {
            const OnlineNotesService::Offering offer = online->offering();
            // The first value says the service can be used now, the second that the person has it
            // switched on. A service that exists but is blocked gives false and, with the setting
            // on, true.
            return CallNotesOffers::Online{offer.exists && !offer.blocked, offer.settingOn};
        };
    }
    banner_ = std::make_unique<CallNotesBannerSource>(*model_, std::move(services));
    return *banner_;
}

void CallNotesParts::connect(CallMonitor& monitor, WindowSystem* windows, const InstalledApplications* installed,
                             CalendarWidgetModel* calendar, IslandController* island) {
    // Kept for the front application and process lookups, which were handed out in the constructor
    // and start to give answers from here on. Either may be null.
    windows_ = windows;
    installed_ = installed;
    // The links below outlive neither side's guarantees: the monitor, the calendar and the island
    // are all held through a QPointer, so after one of them is destroyed its links answer with
    // nothing.
    QPointer<CallMonitor> calls(&monitor);
    model_->links.latestCall = [calls]() -> std::optional<OngoingCall> { return calls ? calls->call() : std::nullopt; };
    model_->links.playingApps = [calls] {
        return calls ? calls->playingApps() : std::vector<HandNotesSource::Player>{};
    };
    model_->links.siteOf = [calls](const OngoingCall& call) -> std::optional<MeetingLink::Provider> {
        return calls ? calls->site(call) : std::nullopt;
    };
    model_->links.isOnMicrophone = [calls](const std::string& appId) { return calls && calls->isOnMicrophone(appId); };
    model_->links.callToResume = [calls]() -> std::optional<OngoingCall> {
        return calls ? calls->callToResume() : std::nullopt;
    };
    QPointer<CalendarWidgetModel> events(calendar);
    model_->links.eventNear = [events](Date near, std::optional<MeetingLink::Provider> site,
                                       std::function<void(std::optional<MeetingEvent>)> done) {
        // Answered at once with no event, so that a caller waiting for the calendar can go on
        // without it.
        if (!events) return done(std::nullopt);
        events->callEvent(near, site, std::move(done));
    };
    // Every process of the call application, those with a window of their own among them.
    model_->links.processesOf = [this, known = std::make_shared<KnownProcesses>()](const std::string& appId) {
        std::vector<pid_t> pids;
        if (!installed_) return pids;
        // Processes that own a window are collected first and given to the snapshot. Without a
        // window system the set is empty, and the lookup goes on from the process table alone.
        std::set<pid_t> owners;
        if (windows_)
            for (const auto& window : windows_->clientWindows())
                if (window.pid) owners.insert(*window.pid);
        const auto running = RunningApplications::snapshot(*installed_, std::move(owners), "/proc", known);
        // One application can appear several times. If the snapshot lists a, b, a with processes
        // 10, 11, 12, asking for "a" gives 10 and 12.
        for (const auto& app : running->all())
            if (app.id == appId) pids.push_back(app.pid);
        return pids;
    };
    QPointer<IslandController> shown(island);
    // Leaving for another place closes the island if it is still there.
    model_->links.onNavigateAway = [shown] {
        if (shown) shown->collapseExplicitly();
    };
    QPointer<CallNotesController> notes(model_.get());
    // This function is stored in the monitor, which may live longer than the controller, and the
    // destructor does not take it back. The QPointer is what stops a late call change from
    // reaching a destroyed controller.
    monitor.onCallChange = [notes](const CallDetector::Change& change) {
        if (notes) notes->callChanged(change);
    };
}

void CallNotesParts::start() {
    cloudNotes_->start();
    model_->start();
}

OnlineNotesService& CallNotesParts::cloudNotes() { return cloudNotes_->service(); }

CallsTabModel& CallNotesParts::callsTab() { return *callsTab_; }

// The compact island glances at the notes only while call notes are on.
std::optional<CallNotesGlance> CallNotesParts::glance() const {
    // An unset setting counts as on, and so does having no settings store; only a stored false
    // hides the glance. It is read at each call, so a change counts from the next redraw.
    if (defaults_ && !Defaults::boolValue(*defaults_, "meetings.enabled", true)) return std::nullopt;
    return model_->glance();
}
std::optional<Date> CallNotesParts::glanceAt() const {
    // The same test as in glance(), so the time of a glance is not given while the glance itself
    // is hidden.
    if (defaults_ && !Defaults::boolValue(*defaults_, "meetings.enabled", true)) return std::nullopt;
    return model_->glanceAt();
}
MeetingNotesFlow::PillMark CallNotesParts::pillMark() const { return model_->pillMark(); }
void CallNotesParts::skipCountdown() { model_->skipCountdown(); }

std::optional<OngoingCall> CallNotesParts::inPersonCall() const {
    // With call notes switched off, a call in person is not reported either, even if the
    // controller has one.
    if (defaults_ && !Defaults::boolValue(*defaults_, "meetings.enabled", true)) return std::nullopt;
    return model_->inPersonCall();
}

}  // namespace corvane
