#include "CorvaneApp/Meetings/OnlineNotes/OnlineNotesService.hpp"

#include <QNetworkAccessManager>
#include <QPointer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>

#include "CallNotes/CallNotesPrompts.hpp"
#include "CallNotes/MeetingPageRewrites.hpp"
#include "CallNotes/OnlineNotesAssembly.hpp"
#include "CallNotes/OnlineNotesRedo.hpp"
#include "CorvaneApp/Meetings/OnlineNotes/OnlineNotesEvents.hpp"
#include "CorvaneApp/Meetings/OnlineNotes/OnlineNotesTransport.hpp"
#include "CorvaneApp/Services/BlockingWork.hpp"
#include "MeetingStore/CallLanguage.hpp"
#include "MeetingStore/MeetingFixedLines.hpp"
#include "MeetingStore/MeetingNotesPage.hpp"
#include "MeetingStore/NumberedTranscript.hpp"
#include "Platform/Defaults/DefaultsStore.hpp"

namespace corvane {

namespace {

std::optional<bool> storedFlag(const DefaultsStore* defaults, std::string_view key) {
    if (!defaults) return std::nullopt;
    const auto value = defaults->value(key);
    if (!value || !value->is_boolean()) return std::nullopt;
    return value->get<bool>();
}

std::string elapsedSince(std::chrono::steady_clock::time_point start) {
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    char text[32];
    std::snprintf(text, sizeof text, "%.1fs", seconds);
    return text;
}

std::string what(const std::exception& error) { return error.what(); }

void keptHere(const OnlineNotesRoute& chosen, const OnlineNotesService::Log& log,
              std::function<void(OnlineNotesService::Attempt)> done) {
    const auto reason = chosen.reason().value_or(OnlineNotesRoute::Reason::noToken);
    if (log) log(eventLine(OnlineNotesEvent::notOnline, OnlineNotesRoute::logName(reason)));
    done(OnlineNotesService::Attempt{OnlineNotesService::Attempt::Local{reason}});
}

}  // namespace

// One pass over the due calls, folder after folder; each folder's try may wait for the service.
struct OnlineNotesService::Pass {
    std::vector<std::filesystem::path> folders;
    size_t next = 0;
    std::function<void()> done;
};

OnlineNotesService::OnlineNotesService(Services services, QObject* parent)
    : QObject(parent), services_(std::move(services)) {
    if (!services_.clock) {
        ownClock_ = IslandClock::eventLoop(this);
        services_.clock = ownClock_.get();
    }
    store_ = services_.storeRoot.empty() ? MeetingStore() : MeetingStore(services_.storeRoot);
    // Without rules of the caller's, a redone page still takes the names given to the voices.
    if (!services_.rules) services_.rules = std::make_shared<MeetingPageRewrites>(services_.reader);
    // The program always hands its transport over the shared network access; a service made
    // without one (a test's) sends on an access of its own.
    if (!services_.transport) {
        auto access = std::make_shared<QNetworkAccessManager>();
        auto transport = std::make_shared<OnlineNotesTransport>(*access);
        services_.transport = [access, transport](const std::string& prompt, const std::string& endpoint,
                                                  const std::string& token,
                                                  std::function<void(OnlineNotes::Reply)> done) {
            transport->send(prompt, endpoint, token, std::move(done));
        };
    }
}

OnlineNotesService::~OnlineNotesService() = default;

Date OnlineNotesService::now() const { return services_.clock->now(); }

void OnlineNotesService::logPass(const std::string& line) const {
    if (services_.log) services_.log(line);
}

bool OnlineNotesService::isOn() const {
    return storedFlag(services_.defaults, OnlineNotesSetting::hiddenSwitchKey).value_or(true);
}

std::optional<bool> OnlineNotesService::setting(const DefaultsStore* defaults) {
    return storedFlag(defaults, OnlineNotesSetting::defaultsKey);
}

OnlineNotesService::Offering OnlineNotesService::offering() const {
    Offering made;
    made.exists = isOn() && hasServer && hasServer();
    made.settingOn = OnlineNotesSetting::isOn(setting(services_.defaults));
    made.blocked = !(access && access());
    return made;
}

void OnlineNotesService::start() {
    if (!isOn() || started_) return;
    started_ = true;
    if (watchPath) {
        QPointer<OnlineNotesService> self(this);
        watchPath([self](bool satisfied) {
            if (!self) return;
            const auto was = self->isOnline_;
            self->isOnline_ = satisfied;
            if (OnlineNotesRedo::shouldStart(was, satisfied)) self->redoWaiting();
        });
    }
    planNextLook();
}

void OnlineNotesService::wokeUp() { planNextLook(); }

void OnlineNotesService::refreshed(std::function<void()> then) {
    if (!refreshAccess) return then();
    QPointer<OnlineNotesService> self(this);
    refreshAccess([self, then = std::move(then)] {
        if (self) then();
    });
}

OnlineNotesRoute OnlineNotesService::route(const Measured& measured) const {
    return OnlineNotesRoute::decide(conditions(measured));
}

// Only the person's choice, never made, keeps the notes here: everything else would let them go.
bool OnlineNotesService::waitsForChoice(const Measured& measured) const {
    auto given = conditions(measured);
    if (given.setting) return false;
    given.setting = true;
    return OnlineNotesRoute::decide(given).isOnline();
}

OnlineNotesConditions OnlineNotesService::conditions(const Measured& measured) const {
    OnlineNotesConditions conditions;
    conditions.hiddenSwitch = isOn();
    conditions.setting = setting(services_.defaults);
    conditions.hasToken = access && access().has_value();
    conditions.hasServer = hasServer && hasServer();
    conditions.online = isOnline_.value_or(true);
    conditions.words = measured.words;
    conditions.promptSize = OnlineNotes::size(measured.prompt);
    return conditions;
}

// The conditions the route checks before the text's own come in their fixed order first, so a
// route they rule out is the one the measured call would get.
std::optional<OnlineNotesRoute> OnlineNotesService::routeBeforeText(bool mayAsk) const {
    Measured enough;
    enough.words = OnlineNotesRoute::fewestWords;
    auto given = conditions(enough);
    given.online = true;
    auto asked = given;
    if (mayAsk && askChoice && services_.defaults && !given.setting) asked.setting = true;
    if (OnlineNotesRoute::decide(asked).isOnline()) return std::nullopt;
    return OnlineNotesRoute::decide(given);
}

void OnlineNotesService::measure(const MeetingRecord& record, std::function<void(Measured)> then) {
    BlockingWork::run(
        this,
        [record, reader = services_.reader, built = promptsBuilt_] {
            std::optional<std::string> language;
            if (reader) {
                const auto check = CallLanguage::check(record, reader);
                if (check.decision) language = check.decision->name;
            }
            Measured measured{CallNotesPrompts::cloud(record, language), NumberedTranscript(record).wordCount()};
            ++*built;
            return measured;
        },
        std::move(then));
}

// The question is put once: the answer is stored as the setting, so it is never asked again,
// and every write that came meanwhile waits for the same answer.
void OnlineNotesService::choose(std::function<void()> then) {
    choiceWaiting_.push_back(std::move(then));
    if (choiceWaiting_.size() > 1) return;
    QPointer<OnlineNotesService> self(this);
    askChoice([self](bool online) {
        if (!self) return;
        if (self->services_.defaults) self->services_.defaults->set(OnlineNotesSetting::defaultsKey, online);
        self->logPass(eventLine(online ? OnlineNotesEvent::chosenByPerson : OnlineNotesEvent::keptLocalByChoice));
        auto waiting = std::move(self->choiceWaiting_);
        self->choiceWaiting_.clear();
        for (auto& then : waiting) then();
    });
}

void OnlineNotesService::write(const MeetingRecord& record, Log log, std::function<void(Attempt)> done) {
    if (!isOn()) return done(Attempt{Attempt::Local{OnlineNotesRoute::Reason::hiddenSwitchOff}});
    QPointer<OnlineNotesService> self(this);
    refreshed([self, record, log = std::move(log), done = std::move(done)]() mutable {
        if (!self) return;
        if (const auto settled = self->routeBeforeText(true)) return keptHere(*settled, log, std::move(done));
        self->measure(record, [self, record, log, done](Measured measured) mutable {
            if (self->askChoice && self->services_.defaults && self->waitsForChoice(measured)) {
                self->choose([self, record, log, done]() mutable {
                    // The answer is stored now: this write goes the chosen way without asking again.
                    if (self) self->write(record, log, std::move(done));
                });
                return;
            }
            const auto chosen = self->route(measured);
            const auto pair = chosen.isOnline() && self->access ? self->access() : std::nullopt;
            if (chosen.isOnline() && pair) {
                self->ask(record, measured.prompt, *pair, log, [self, done = std::move(done)](Attempt attempt) {
                    if (self && std::holds_alternative<Attempt::Written>(attempt.value)) self->redoWaiting();
                    done(std::move(attempt));
                });
                return;
            }
            keptHere(chosen, log, std::move(done));
        });
    });
}

void OnlineNotesService::ask(const MeetingRecord& record, const std::string& prompt, const Access& access, Log log,
                             std::function<void(Attempt)> done) {
    const auto start = std::chrono::steady_clock::now();
    if (log)
        log(eventLine(OnlineNotesEvent::asking, std::to_string(OnlineNotes::size(prompt)),
                      std::to_string(record.segments.size())));
    QPointer<OnlineNotesService> self(this);
    services_.transport(
        prompt, access.first, access.second,
        [self, record, start, log = std::move(log), done = std::move(done)](OnlineNotes::Reply reply) {
            if (!self) return;
            const auto elapsed = elapsedSince(start);
            const auto say = [&](const std::string& line) {
                if (log) log(line);
            };
            if (const auto* notes = std::get_if<OnlineNotes::Reply::Notes>(&reply.value)) {
                const auto draft = OnlineNotes::parse(notes->text);
                if (!draft) {
                    say(eventLine(OnlineNotesEvent::answerUnreadable, std::to_string(OnlineNotes::size(notes->text)),
                                  elapsed));
                    return done(Attempt{Attempt::Failed{}});
                }
                auto made = OnlineNotes::notes(*draft, record);
                say(eventLine(OnlineNotesEvent::answered, notes->model.value_or("model unnamed"), elapsed,
                              std::to_string(made.tally.kept), std::to_string(made.tally.dropped),
                              made.notes.title() ? std::string_view() : kNoTitle));
                if (made.notes.isEmpty()) {
                    say(eventLine(OnlineNotesEvent::nothingHeldUp));
                    return done(Attempt{Attempt::Failed{}});
                }
                return done(Attempt{Attempt::Written{std::move(made.notes), notes->model}});
            }
            if (std::holds_alternative<OnlineNotes::Reply::Offline>(reply.value)) {
                say(eventLine(OnlineNotesEvent::offline, elapsed));
                return done(Attempt{Attempt::Local{OnlineNotesRoute::Reason::offline}});
            }
            say(eventLine(OnlineNotesEvent::failedWrittenLocally, reply.logName(), elapsed));
            done(Attempt{Attempt::Failed{}});
        });
}

// MARK: the single redo

void OnlineNotesService::redo(const std::filesystem::path& folder, Log log, std::function<void(Redo)> done) {
    if (!isOn()) return done(Redo{Redo::NotSent{OnlineNotesRoute::Reason::hiddenSwitchOff}});
    // A pass is trying this folder: the redo waits for its end, so that two requests and two
    // earlier pages never race in one folder.
    if (passBusy_.count(folder)) {
        QPointer<OnlineNotesService> self(this);
        afterPass_[folder].push_back([self, folder, log = std::move(log), done = std::move(done)]() mutable {
            if (self) self->redo(folder, std::move(log), std::move(done));
        });
        return;
    }
    const auto record = store_.keptRecord(folder);
    if (!record || !record->endedAt) return done(Redo{Redo::Failed{}});
    redoBusy_.insert(folder);
    QPointer<OnlineNotesService> self(this);
    refreshed([self, folder, record = *record, log = std::move(log), done = std::move(done)]() mutable {
        if (!self) return;
        if (const auto settled = self->routeBeforeText(false))
            return self->redoMeasured(folder, record, *settled, {}, std::move(log), std::move(done));
        self->measure(record, [self, folder, record, log, done](Measured measured) mutable {
            self->redoMeasured(folder, record, self->route(measured), measured.prompt, std::move(log), std::move(done));
        });
    });
}

void OnlineNotesService::redoMeasured(const std::filesystem::path& folder, const MeetingRecord& record,
                                      const OnlineNotesRoute& chosen, const std::string& text, Log log,
                                      std::function<void(Redo)> done) {
    QPointer<OnlineNotesService> self(this);
    const auto pair = chosen.isOnline() && access ? access() : std::nullopt;
    if (!chosen.isOnline() || !pair) {
        const auto reason = chosen.reason().value_or(OnlineNotesRoute::Reason::noToken);
        if (log) log(eventLine(OnlineNotesEvent::redoNotSent, OnlineNotesRoute::logName(reason)));
        release(folder);
        if (reason == OnlineNotesRoute::Reason::offline) return done(Redo{Redo::Offline{}});
        return done(Redo{Redo::NotSent{reason}});
    }
    if (log) log(eventLine(OnlineNotesEvent::redoAsked));
    ask(record, text, *pair, log, [self, folder, record, log, done = std::move(done)](Attempt attempt) {
        if (!self) return;
        if (const auto* written = std::get_if<Attempt::Written>(&attempt.value)) {
            const auto page = self->store_.notesPage(folder);
            const bool hadNotes = page && MeetingFiles::hasNotes(*page);
            const bool saved = self->saveWritten(folder, record, *written, hadNotes, log);
            self->release(folder);
            // The service answers again: the waiting line gets its pass. Not after a failed
            // save, which a pass would only repeat.
            if (!saved) return done(Redo{Redo::Failed{}});
            self->redoWaiting();
            return done(Redo{Redo::Written{}});
        }
        self->release(folder);
        if (std::holds_alternative<Attempt::Local>(attempt.value)) return done(Redo{Redo::Offline{}});
        done(Redo{Redo::Failed{}});
    });
}

bool OnlineNotesService::saveWritten(const std::filesystem::path& folder, const MeetingRecord& record,
                                     const Attempt::Written& written, bool hadNotes, const Log& log) {
    const auto say = [&](const std::string& line) {
        if (log) log(line);
    };
    const auto writer = MeetingNotesWriter::online(written.model, Date::now());
    std::optional<std::string> kept;
    try {
        store_.setWaitingLine(std::nullopt, folder);
        if (hadNotes) kept = store_.keepEarlierNotes(folder);
        const auto page = MeetingFiles::notesPage(record, written.notes, std::nullopt, std::nullopt, writer,
                                                  std::nullopt, services_.reader, services_.timeZone);
        store_.saveNotes(page, folder, *services_.rules);
    } catch (const std::exception& error) {
        // The writer record stays as stored, still waiting: the notes are not lost for good.
        say(eventLine(OnlineNotesEvent::writingAgainFailed, what(error)));
        return false;
    }
    save(folder, writer, log);
    try {
        store_.saveTopic(written.notes.title(), folder, services_.timeZone);
    } catch (const std::exception& error) {
        say(eventLine(OnlineNotesEvent::titleNotSaved, what(error)));
    }
    say(eventLine(kept ? OnlineNotesEvent::writtenAgainKeptLocal : OnlineNotesEvent::writtenAgain));
    if (onRedone) onRedone(folder, written.notes, !hadNotes);
    return true;
}

void OnlineNotesService::release(const std::filesystem::path& folder) {
    redoBusy_.erase(folder);
    if (passBusy_.erase(folder) == 0) return;
    auto waiting = afterPass_.find(folder);
    if (waiting == afterPass_.end()) return;
    auto redos = std::move(waiting->second);
    afterPass_.erase(waiting);
    for (auto& redo : redos) redo();
}

// MARK: passes over the waiting line

void OnlineNotesService::redoWaiting() {
    if (!isOn()) return;
    if (redoing_) {
        redoAgain_ = true;
        return;
    }
    redoing_ = true;
    runPasses();
}

void OnlineNotesService::runPasses() {
    ++passesBegun_;
    QPointer<OnlineNotesService> self(this);
    redoNow([self] {
        if (!self) return;
        // A request during the pass is served by one more, not by the next trigger.
        if (self->redoAgain_) {
            self->redoAgain_ = false;
            return self->runPasses();
        }
        self->redoing_ = false;
        self->planNextLook();
    });
}

void OnlineNotesService::redoNow(std::function<void()> done) {
    if (!isOn()) return done();
    QPointer<OnlineNotesService> self(this);
    refreshed([self, done = std::move(done)]() mutable {
        const auto at = self->now();
        const MeetingStore store = self->store_;
        BlockingWork::run(
            self,
            [store, at] {
                std::vector<std::filesystem::path> folders;
                for (const auto& [folder, record] : OnlineNotesRedo::waiting(store.calls(), at))
                    folders.push_back(folder);
                return folders;
            },
            [self, done = std::move(done)](std::vector<std::filesystem::path> folders) mutable {
                if (!self) return;
                auto pass = std::make_shared<Pass>(Pass{std::move(folders), 0, std::move(done)});
                if (!pass->folders.empty())
                    self->logPass(eventLine(OnlineNotesEvent::meetingsWaiting, std::to_string(pass->folders.size())));
                self->nextFolder(pass);
            });
    });
}

void OnlineNotesService::endFolder(std::shared_ptr<Pass> pass, bool goOn) {
    if (goOn) return nextFolder(std::move(pass));
    pass->next = pass->folders.size();
    nextFolder(std::move(pass));
}

void OnlineNotesService::nextFolder(std::shared_ptr<Pass> pass) {
    while (pass->next < pass->folders.size()) {
        if (!isOn()) break;
        const auto folder = pass->folders[pass->next++];
        // A single redo of this folder runs: it stays due for a later pass.
        if (redoBusy_.count(folder)) continue;
        const auto record = store_.keptRecord(folder);
        if (!record || !record->notesWriter || !OnlineNotesRedo::isDue(*record->notesWriter, now())) continue;
        if (const auto settled = routeBeforeText(false)) {
            if (tryFolder(pass, folder, *record, *settled, {})) continue;
            return;
        }
        // The folder is the pass's while its text is measured: a single redo waits for it.
        passBusy_.insert(folder);
        QPointer<OnlineNotesService> self(this);
        measure(*record, [self, pass, folder, record = *record](Measured measured) {
            if (!self->isOn()) {
                self->release(folder);
                pass->next = pass->folders.size();
                return self->nextFolder(pass);
            }
            if (!self->tryFolder(pass, folder, record, self->route(measured), measured.prompt)) return;
            self->release(folder);
            self->nextFolder(pass);
        });
        return;
    }
    auto done = std::move(pass->done);
    pass->done = nullptr;
    if (done) done();
}

bool OnlineNotesService::tryFolder(std::shared_ptr<Pass> pass, const std::filesystem::path& folder,
                                   const MeetingRecord& record, const OnlineNotesRoute& chosen,
                                   const std::string& text) {
    const Log log = services_.log;
    const auto writer = *record.notesWriter;
    const auto reasonName =
        std::string(OnlineNotesRoute::logName(chosen.reason().value_or(OnlineNotesRoute::Reason::noToken)));
    switch (OnlineNotesRedo::step(chosen, writer)) {
        case OnlineNotesRedo::Step::stop:
            logPass(eventLine(OnlineNotesEvent::writingAgainStopped, reasonName));
            pass->next = pass->folders.size();
            return true;
        case OnlineNotesRedo::Step::leave:
            logPass(eventLine(OnlineNotesEvent::leftLocal, reasonName));
            stopWaiting(folder, writer, log);
            return true;
        case OnlineNotesRedo::Step::send:
            break;
    }
    const auto pair = access ? access() : std::nullopt;
    if (!pair) {
        pass->next = pass->folders.size();
        return true;
    }
    auto tried = writer;
    tried.onlineTries += 1;
    save(folder, tried, log);
    passBusy_.insert(folder);
    QPointer<OnlineNotesService> self(this);
    ask(record, text, *pair, log, [self, pass, folder, record, tried, log](Attempt attempt) {
        if (!self) return;
        bool goOn = false;
        if (const auto* written = std::get_if<Attempt::Written>(&attempt.value)) {
            // A failed save ends the pass as a failed try would, the try counted as stored.
            goOn = self->saveWritten(folder, record, *written, !tried.noNotesYet.has_value(), log);
        } else if (std::holds_alternative<Attempt::Local>(attempt.value)) {
            self->save(folder, OnlineNotesRedo::afterFailedTry(tried, true, Date::now()), log);
        } else if (!tried.noNotesYet) {
            self->stopWaiting(folder, tried, log);
        } else {
            const auto after = OnlineNotesRedo::afterFailedTry(tried, false, self->now());
            if (after.waitsForOnline)
                self->wait(folder, after, log);
            else
                self->stopWaiting(folder, tried, log);
        }
        self->release(folder);
        self->endFolder(pass, goOn);
    });
    return false;
}

void OnlineNotesService::save(const std::filesystem::path& folder, const MeetingNotesWriter& writer, const Log& log) {
    try {
        store_.saveNotesWriter(writer, folder);
    } catch (const std::exception& error) {
        if (log) log(eventLine(OnlineNotesEvent::writerNotSaved, what(error)));
    }
}

void OnlineNotesService::wait(const std::filesystem::path& folder, const MeetingNotesWriter& writer, const Log& log) {
    save(folder, writer, log);
    const auto why = writer.noNotesYet ? std::string(toString(*writer.noNotesYet)) : std::string("online");
    if (log)
        log(writer.notBefore ? eventLine(OnlineNotesEvent::stillWaitingUntil, why, meetingDateText(*writer.notBefore))
                             : eventLine(OnlineNotesEvent::stillWaiting, why));
    try {
        store_.setWaitingLine(writer, folder);
    } catch (const std::exception& error) {
        if (log) log(eventLine(OnlineNotesEvent::waitingLineNotChanged, what(error)));
    }
}

void OnlineNotesService::stopWaiting(const std::filesystem::path& folder, const MeetingNotesWriter& writer,
                                     const Log& log) {
    save(folder, OnlineNotesRedo::stopped(writer), log);
    try {
        store_.setWaitingLine(std::nullopt, folder);
    } catch (const std::exception& error) {
        if (log) log(eventLine(OnlineNotesEvent::waitingLineNotRemoved, what(error)));
    }
}

// MARK: the next look

void OnlineNotesService::planNextLook() {
    if (!isOn()) return;
    const auto at = now();
    const MeetingStore store = store_;
    QPointer<OnlineNotesService> self(this);
    BlockingWork::run(
        this, [store, at] { return OnlineNotesRedo::nextLook(store.calls(), at); },
        [self](std::optional<Date> look) {
            if (!self) return;
            self->wake_.reset();
            self->plannedWait_.reset();
            if (!look) return;
            const double delay =
                std::clamp(look->secondsSince1970 - self->now().secondsSince1970, shortestWait, longestWait);
            self->plannedWait_ = delay;
            self->wake_ = self->services_.clock->after(delay, [self] {
                if (!self) return;
                self->wake_.reset();
                self->plannedWait_.reset();
                self->redoWaiting();
            });
        });
}

}  // namespace corvane

#include "moc_OnlineNotesService.cpp"
