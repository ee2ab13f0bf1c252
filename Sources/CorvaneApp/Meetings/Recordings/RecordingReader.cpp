#include "CorvaneApp/Meetings/Recordings/RecordingReader.hpp"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/file.h>

#include <QTimer>
#include <algorithm>
#include <cmath>

#include "CallDetection/OngoingCall.hpp"
#include "CallWatch/CallVoices.hpp"
#include "CorvaneApp/Meetings/CallAudio/RateConverter.hpp"
#include "CorvaneApp/Meetings/Recordings/RecordingEvents.hpp"
#include "CorvaneApp/Meetings/Voices/CallVoiceModel.hpp"
#include "Foundation/Locations.hpp"
#include "Foundation/UniqueFd.hpp"
#include "MeetingStore/MeetingFiles.hpp"
#include "MeetingStore/RecordingReadingLock.hpp"
#include "Platform/Defaults/DefaultsStore.hpp"
#include "Platform/RecordingSound/RecordingFile.hpp"
#include "Text/Localization.hpp"

namespace corvane {

namespace {

using Steady = std::chrono::steady_clock;

double since(Steady::time_point start) { return std::chrono::duration<double>(Steady::now() - start).count(); }

// A failure's detail as the log and the command line print it: a call's file is named from the
// calls folder on ("Meetings/…/Notes.md") and anything else in the home from "~", so that a line
// pasted into a report does not carry the person's account name and folders.
std::string failure(const std::exception& error, const std::filesystem::path& meetings) {
    const std::filesystem::path name =
        meetings.has_filename() ? meetings.filename() : meetings.parent_path().filename();
    return locations::homeAsTilde(locations::shownFolder(error.what(), meetings, name.string()));
}

std::string couldNotSave() { return l10n::tr("Corvane couldn't save the notes in your Meetings folder."); }

std::string lowerExtension(const std::filesystem::path& file) {
    std::string extension = file.extension().string();
    if (!extension.empty() && extension.front() == '.') extension.erase(0, 1);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension;
}

std::optional<Date> modifiedAt(const std::filesystem::path& file) {
    std::error_code error;
    auto time = std::filesystem::last_write_time(file, error);
    if (error) return std::nullopt;
    auto system = std::chrono::file_clock::to_sys(time);
    return Date{std::chrono::duration<double>(system.time_since_epoch()).count()};
}

}  // namespace

struct RecordingReader::Run {
    std::filesystem::path file;
    std::string name;
    std::optional<Date> given;
    std::function<void(Outcome)> done;
    std::unique_ptr<RecordingFile> sound;
    RecordingImport::Progress progress;
    double seconds = 0;
    bool tellsVoices = false;
    Date start;
    Speech speech;
    MeetingRecord record;
    std::optional<std::filesystem::path> folder;
    UniqueFd reading;  // the lock that tells the launch clean-up this folder is being read
    AnalyzerStream stream;
    std::unique_ptr<Track> track;
    std::unique_ptr<CallVoiceListener> listener;
    std::optional<RateConverter> converter;
    AnalyzerFormat target;
    int64_t chunkFrames = 0;
    int64_t playedFrames = 0;
    Steady::time_point playStart;
    Steady::time_point lastReport;
    bool convertFailed = false;
    std::optional<double> endedAt;  // where the sound ended before its stated length
    // How far the transcription has heard, and when that last grew: a transcription that hears
    // nothing more for the stall limit is given up on, and what it had not heard is lost.
    double heardMost = 0;
    Steady::time_point heardAt;
    std::optional<double> lostFrom;
    QTimer* watch = nullptr;  // while finishing
    Steady::time_point notesStart;
};

RecordingReader::RecordingReader(MeetingStore store, double speed, DefaultsStore& settings, Log log, Services services,
                                 QObject* parent)
    : QObject(parent),
      store_(std::move(store)),
      speed_(std::isnan(speed) ? 1.0 : std::max(speed, 1.0)),
      settings_(settings),
      log_(log ? std::move(log) : [](const std::string&) {}),
      services_(std::move(services)) {
    if (!services_.now) services_.now = [] { return Date::now(); };
    if (!services_.voices) {
        Log voicesLog = log_;
        services_.voices = [voicesLog](double offset) {
            return std::make_unique<CallVoiceListener>(offset, voicesLog);
        };
    }
    if (!services_.respell) services_.respell = [](MeetingRecord&, std::function<void()> done) { done(); };
    if (!services_.planNextLook) services_.planNextLook = [] {};
}

RecordingReader::~RecordingReader() {
    if (run_ && run_->track) run_->track->abandon([] {});
    if (run_ && run_->listener) run_->listener->cancel();
    if (run_) run_->stream.finish();
}

std::string RecordingReader::datedFrom(bool given, bool recorded, bool modified) {
    if (given) return "the caller";
    if (recorded) return "its own date";
    if (modified) return "its last change";
    return "now";
}

void RecordingReader::report() { onProgress(run_->progress); }

void RecordingReader::end(Outcome outcome) {
    auto done = std::move(run_->done);
    run_->done = {};
    run_->reading.reset();
    if (done) done(std::move(outcome));
}

RecordingReader::Outcome RecordingReader::removed() {
    if (!run_->folder) return Stopped{};
    run_->reading.reset();
    try {
        store_.remove(*run_->folder);
        log_(eventLine(RecordingEvent::stoppedFolderRemoved));
    } catch (const std::exception& error) {
        log_(eventLine(RecordingEvent::stoppedRemoveFailed, failure(error, store_.root)));
    }
    return Stopped{};
}

// Takes the lock of a fresh folder: a launch meanwhile leaves it alone.
void RecordingReader::lock(const std::filesystem::path& folder) {
    run_->reading.reset(
        ::open((folder / RecordingReadingLock::fileName).c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (run_->reading) ::flock(run_->reading.get(), LOCK_EX | LOCK_NB);
}

// The call folder may have been renamed or deleted while the sound was read: what was heard is
// still the person's, so it goes into a fresh folder rather than being lost with the old one.
void RecordingReader::keepFolder() {
    Run& run = *run_;
    std::error_code error;
    if (std::filesystem::is_directory(*run.folder, error)) return;
    run.reading.reset();
    run.folder = store_.makeFolder(run.record, services_.timeZone);
    lock(*run.folder);
    log_(eventLine(RecordingEvent::folderWentAway));
    onFolder(*run.folder, run.record);
}

double RecordingReader::toldSpeed(double speed) {
    // At the engine's pace the time left is a guess at the usual pace until the engine's own is measured.
    return speed >= RecordingImport::enginePace ? RecordingImport::speed : speed;
}

void RecordingReader::read(const std::filesystem::path& file, std::optional<Date> startedAt,
                           std::function<void(Outcome)> done) {
    run_ = std::make_unique<Run>();
    Run& run = *run_;
    run.file = file;
    run.name = file.filename().string();
    run.given = startedAt;
    run.done = std::move(done);
    run.progress =
        RecordingImport::Progress::make(RecordingImport::Stage::opening, run.name, 0, 0, true, RecordingImport::speed);
    report();

    std::error_code error;
    if (!std::filesystem::exists(file, error) && !error) {
        log_(eventLine(RecordingEvent::fileMissing));
        end(Failed{RecordingImport::missing(run.name)});
        return;
    }
    run.sound = RecordingFile::open(file);
    if (!run.sound) {
        log_(eventLine(RecordingEvent::notSound, lowerExtension(file)));
        end(Failed{RecordingImport::unreadable(run.name)});
        return;
    }
    run.seconds = run.sound->seconds();
    // However short, a file that opens as sound is read: a short or empty one is a call in which
    // nothing was heard, saved and told as a long silent one is.
    if (!std::isfinite(run.seconds) || run.seconds < 0) {
        log_(eventLine(RecordingEvent::noSound));
        end(Failed{RecordingImport::unreadable(run.name)});
        return;
    }
    const auto modified = modifiedAt(file);
    const auto recorded = run.sound->recordedAt();
    run.start = startedAt ? *startedAt : RecordingImport::startedAt(recorded, modified, run.seconds, services_.now());
    run.tellsVoices = CallVoiceModel::isSwitchedOn(settings_);
    run.progress = RecordingImport::Progress::make(RecordingImport::Stage::opening, run.name, run.seconds, 0,
                                                   run.tellsVoices, toldSpeed(speed_));
    report();
    log_(eventLine(RecordingEvent::opened, fmt::format("{:.0f}", run.seconds),
                   datedFrom(startedAt.has_value(), recorded.has_value(), modified.has_value()),
                   fmt::format("{:.0f}", speed_)));
    if (stopped_) {
        end(Stopped{});
        return;
    }
    if (!services_.speechSetup) {
        prepared(std::nullopt);
        return;
    }
    QPointer<RecordingReader> self(this);
    services_.speechSetup(log_, [self](std::optional<Speech> speech) {
        if (self) self->prepared(std::move(speech));
    });
}

void RecordingReader::prepared(std::optional<Speech> speech) {
    Run& run = *run_;
    if (!speech || !services_.track) {
        end(Failed{l10n::tr("The speech model isn't installed for your language yet.")});
        return;
    }
    if (stopped_) {
        end(Stopped{});
        return;
    }
    run.speech = std::move(*speech);
    const OngoingCall call = OngoingCall::inPerson(run.start);
    run.record.appId = call.appId;
    run.record.appName = call.appName;
    run.record.startedAt = run.start;
    for (const auto& listener : run.speech.listeners) run.record.languages.push_back(listener.identifier);
    run.record.recording = MeetingRecording{run.name, run.seconds};
    try {
        run.folder = store_.makeFolder(run.record, services_.timeZone);
        // Held from here to the end: a launch meanwhile leaves this half-read folder alone.
        lock(*run.folder);
        store_.saveTranscript(run.record, *run.folder, services_.timeZone);
    } catch (const std::exception& error) {
        log_(eventLine(RecordingEvent::folderFailed, failure(error, store_.root)));
        end(Failed{couldNotSave()});
        return;
    }
    onFolder(*run.folder, run.record);

    std::vector<std::string> vocabulary;
    if (auto known = settings_.value("meetings.knownWords"); known && known->is_array())
        for (const auto& word : *known) {
            if (vocabulary.size() == kKnownWords) break;
            if (word.is_string()) vocabulary.push_back(word.get<std::string>());
        }
    QPointer<RecordingReader> self(this);
    run.track = services_.track(run.speech, vocabulary, log_, [self](const CallTrack::Event& event) {
        if (!self || !self->run_) return;
        MeetingRecord& record = self->run_->record;
        auto newest = [&] {
            const auto& lines = record.segments;
            size_t from = lines.size() > kNewestLines ? lines.size() - kNewestLines : 0;
            self->onLines(std::vector<MeetingSegment>(lines.begin() + static_cast<std::ptrdiff_t>(from), lines.end()));
        };
        if (auto* line = std::get_if<MeetingSegment>(&event)) {
            record.add(*line);
            newest();
        } else if (auto* listening = std::get_if<CallTrack::Listening>(&event)) {
            record.listen(MeetingSpeaker::them, listening->from, listening->language);
        } else if (auto* switched = std::get_if<CallTrack::Switched>(&event)) {
            record.switchLanguage(MeetingSpeaker::them, switched->seam, switched->language, switched->lines,
                                  switched->keptAs);
            newest();
        } else if (auto* shadow = std::get_if<MeetingShadowLine>(&event)) {
            record.addShadow(*shadow);
        } else if (auto* unheard = std::get_if<MeetingUnheard>(&event)) {
            record.addUnheard(*unheard);
            self->onUnheard(*unheard);
        }
    });
    run.track->begin(run.speech, 0, run.stream);
    if (run.tellsVoices) {
        run.listener = services_.voices(0);
        run.listener->start(run.track->copy());
    }
    run.progress.stage = RecordingImport::Stage::listening;
    report();

    run.target =
        AnalyzerFormat{static_cast<double>(run.speech.format.rate),
                       static_cast<unsigned>(std::max(run.speech.format.channels, 1)), AnalyzerFormat::Sample::float32};
    run.chunkFrames = static_cast<int64_t>(std::floor(run.sound->sampleRate() * kChunk));
    run.converter.emplace(run.sound->sampleRate(), run.target.rate);
    if (!run.converter->usable() || run.chunkFrames <= 0) {
        log_(eventLine(RecordingEvent::cannotConvert, run.sound->description(), run.target.description()));
        run.convertFailed = true;
        played();
        return;
    }
    run.playStart = Steady::now();
    run.lastReport = run.playStart;
    run.heardAt = run.playStart;
    playNext();
}

// Seconds handed on that the transcription has not heard: what still waits in the stream to it
// (half-second chunks), what waits in the track and in its engine.
double RecordingReader::behind() const {
    return static_cast<double>(run_->stream.size()) * kChunk + run_->track->behind();
}

// What the transcription has heard of the sound played so far; notes when that grew.
double RecordingReader::heardSoFar() {
    Run& run = *run_;
    const double rate = run.sound->sampleRate();
    const double played = rate > 0 ? static_cast<double>(run.playedFrames) / rate : 0;
    const double heard = std::clamp(played - behind(), 0.0, played);
    if (heard > run.heardMost) {
        run.heardMost = heard;
        run.heardAt = Steady::now();
    }
    return run.heardMost;
}

bool RecordingReader::stalled() { return since(run_->heardAt) >= services_.stalledAfter; }

void RecordingReader::cut(double from) {
    Run& run = *run_;
    run.lostFrom = from;
    log_(eventLine(RecordingEvent::transcriptionStalled, fmt::format("{:.0f}", since(run.heardAt)),
                   MeetingFiles::clock(from), MeetingFiles::clock(run.seconds)));
}

void RecordingReader::playNext() {
    Run& run = *run_;
    if (stopped_ || run.sound->atEnd()) {
        played();
        return;
    }
    QPointer<RecordingReader> self(this);
    auto later = [self](double seconds) {
        QTimer::singleShot(std::chrono::milliseconds(static_cast<int64_t>(std::ceil(seconds * 1000))), self, [self] {
            if (self) self->playNext();
        });
    };
    const double rate = run.sound->sampleRate();
    // The progress is what the transcription has heard, at the pace it hears: once a second.
    const double heard = heardSoFar();
    if (since(run.lastReport) >= 1) {
        run.lastReport = Steady::now();
        run.progress.heard = std::min(heard, run.seconds);
        if (const double elapsed = since(run.playStart); elapsed >= 10 && heard > 0)
            run.progress.speed = std::clamp(heard / elapsed, 1.0, speed_);
        report();
    }
    // Back-pressure on the transcription's own backlog, its engine's queue included: the player
    // never runs further ahead than the engine hears, whatever the speed asked.
    if (behind() > kMostAhead) {
        if (stalled()) {
            cut(heard);
            played();
            return;
        }
        later(0.1);
        return;
    }
    const double playedSeconds = static_cast<double>(run.playedFrames) / rate;
    const double due = playedSeconds / speed_;
    const double elapsed = since(run.playStart);
    if (elapsed < due) {
        later(due - elapsed);
        return;
    }
    std::vector<float> chunk;
    try {
        chunk = run.sound->read(run.chunkFrames);
    } catch (const RecordingFile::ReadError&) {
        log_(eventLine(RecordingEvent::readStopped, fmt::format("{:.0f}", playedSeconds),
                       fmt::format("{:.0f}", run.seconds)));
        played();
        return;
    }
    if (chunk.empty()) {
        played();
        return;
    }
    if (auto input = RateConverter::convert(chunk, rate, run.converter, run.target)) run.stream.push(*input);
    run.playedFrames += static_cast<int64_t>(chunk.size());
    later(0);
}

void RecordingReader::played() {
    Run& run = *run_;
    const double seconds =
        run.sound->sampleRate() > 0 ? static_cast<double>(run.playedFrames) / run.sound->sampleRate() : 0;
    // What the engine has heard, which may be less than was played.
    run.progress.heard = std::min(run.convertFailed ? seconds : heardSoFar(), run.seconds);
    report();
    run.stream.finish();
    if (stopped_ || run.convertFailed) {
        run.track->abandon([] {});
        if (run.listener) run.listener->cancel();
        Outcome outcome = removed();
        // Without a way to hand the sound on nothing can be heard: an empty call is no success.
        if (run.convertFailed && !stopped_) outcome = Failed{RecordingImport::unreadable(run.name)};
        end(std::move(outcome));
        return;
    }
    log_(eventLine(RecordingEvent::played, fmt::format("{:.0f}", seconds)));
    // A file cut or changed while it is read ends early: the call is as long as what was heard.
    // (Playing given up on a stalled transcription is not the file's end.)
    if (!run.lostFrom && RecordingImport::endedEarly(seconds, run.seconds)) {
        log_(eventLine(RecordingEvent::soundEnded, fmt::format("{:.0f}", seconds), fmt::format("{:.0f}", run.seconds)));
        run.endedAt = seconds;
        if (run.record.recording) run.record.recording->seconds = seconds;
    }
    run.progress.stage = RecordingImport::Stage::voices;
    report();
    // The finish has no limit from the end of playing: it lasts as long as the engine still hears.
    if (!run.lostFrom) watchFinishing();
    QPointer<RecordingReader> self(this);
    run.track->finish([self] {
        if (self) self->tracked();
    });
    if (run.lostFrom) run.track->stopWaiting();
}

void RecordingReader::watchFinishing() {
    Run& run = *run_;
    run.watch = new QTimer(this);
    run.watch->setInterval(250);
    QPointer<RecordingReader> self(this);
    connect(run.watch, &QTimer::timeout, this, [self] {
        if (!self || !self->run_) return;
        Run& run = *self->run_;
        // A stop pressed meanwhile ends the wait at once; the reading then ends as stopped.
        if (self->stopped_) {
            run.watch->stop();
            run.track->stopWaiting();
            return;
        }
        self->heardSoFar();
        if (!self->stalled()) return;
        run.watch->stop();
        self->cut(run.heardMost);
        run.track->stopWaiting();
    });
    run.watch->start();
}

void RecordingReader::tracked() {
    Run& run = *run_;
    if (run.watch) {
        run.watch->stop();
        run.watch->deleteLater();
        run.watch = nullptr;
    }
    run.record.endedAt = run.start.addingSeconds(run.endedAt.value_or(run.seconds));
    if (auto languages = run.track->languages(); !languages.empty()) run.record.languages = languages;
    if (auto heard = run.track->heardBy()) run.record.heardBy = std::move(heard);
    if (!run.listener) {
        numbered();
        return;
    }
    auto report = std::make_shared<std::future<CallVoiceListener::Report>>(run.listener->finish());
    auto* poll = new QTimer(this);
    poll->setInterval(20);
    QPointer<RecordingReader> self(this);
    connect(poll, &QTimer::timeout, this, [self, poll, report] {
        if (report->wait_for(std::chrono::seconds(0)) != std::future_status::ready) return;
        poll->stop();
        poll->deleteLater();
        if (!self) return;
        Run& run = *self->run_;
        auto voices = report->get();
        auto outcome = CallVoices::number(run.record, run.listener->offset(), voices.spans, run.track->words());
        std::string remarks;
        if (!outcome.talk.empty()) {
            remarks += ", talk ";
            for (size_t i = 0; i < outcome.talk.size(); ++i)
                remarks += (i ? "/" : "") + fmt::format("{:.0f}", outcome.talk[i]);
            remarks += "s";
        }
        if (outcome.reason) remarks += " (" + *outcome.reason + ")";
        self->log_(eventLine(RecordingEvent::voicesNumbered, std::to_string(outcome.people),
                             std::to_string(outcome.heard), std::to_string(outcome.folded),
                             std::to_string(outcome.split), remarks, fmt::format("{:.1f}", voices.computeSeconds),
                             fmt::format("{:.1f}", voices.loadSeconds),
                             voices.stopped ? "; stopped: " + *voices.stopped : std::string()));
        self->numbered();
    });
    poll->start();
}

void RecordingReader::numbered() {
    QPointer<RecordingReader> self(this);
    services_.respell(run_->record, [self] {
        if (self) self->respelled();
    });
}

void RecordingReader::stop() {
    if (run_ && run_->done && run_->progress.stage == RecordingImport::Stage::notes && services_.stopNotes) {
        log_(eventLine(RecordingEvent::notesStopped));
        services_.stopNotes();
        return;
    }
    stopped_ = true;
}

void RecordingReader::respelled() {
    Run& run = *run_;
    if (stopped_) {
        end(removed());
        return;
    }
    try {
        keepFolder();
        store_.saveTranscript(run.record, *run.folder, services_.timeZone);
    } catch (const std::exception& error) {
        log_(eventLine(RecordingEvent::transcriptSaveFailed, failure(error, store_.root)));
        removed();
        end(Failed{couldNotSave()});
        return;
    }
    log_(eventLine(RecordingEvent::lines, std::to_string(run.record.segments.size())));
    run.progress.stage = RecordingImport::Stage::notes;
    report();
    run.notesStart = Steady::now();
    if (!services_.notesPage) {
        written(Written{});
        return;
    }
    QPointer<RecordingReader> self(this);
    services_.notesPage(run.record, [self](Written notes) {
        if (self) self->written(std::move(notes));
    });
}

void RecordingReader::written(Written notes) {
    Run& run = *run_;
    if (stopped_) {
        end(removed());
        return;
    }
    try {
        if (!services_.saveNotes) throw std::runtime_error("no notes store");
        services_.saveNotes(notes.page, *run.folder);
        if (notes.writer) store_.saveNotesWriter(notes.writer, *run.folder);
    } catch (const std::exception& error) {
        log_(eventLine(RecordingEvent::notesSaveFailed, failure(error, store_.root)));
        end(Failed{couldNotSave()});
        return;
    }
    if (notes.writer && notes.writer->waitsForOnline && notes.writer->notBefore) services_.planNextLook();
    try {
        store_.saveTopic(notes.notes ? notes.notes->title() : std::nullopt, *run.folder, services_.timeZone);
    } catch (const std::exception& error) {
        log_(eventLine(RecordingEvent::titleNotSaved, failure(error, store_.root)));
    }
    log_(eventLine(RecordingEvent::notesSaved, fmt::format("{:.0f}", since(run.notesStart))));
    std::filesystem::path folder = *run.folder;
    // The lock goes with the reading, so the folder is an ordinary call from now on.
    run.reading.reset();
    std::error_code ignored;
    std::filesystem::remove(folder / RecordingReadingLock::fileName, ignored);
    if (notes.notWritten) log_(*notes.notWritten);
    std::optional<std::string> inPart;
    if (run.lostFrom)
        inPart = RecordingImport::transcribedInPart(run.name, *run.lostFrom, run.seconds);
    else if (run.endedAt)
        inPart = RecordingImport::readInPart(run.name, *run.endedAt, run.seconds);
    // Stretches lost on the way are told as well: the transcript is not whole there either.
    if (!run.record.unheard.empty()) {
        const auto unheard = RecordingImport::notHeard(run.name, run.record.unheard);
        inPart = inPart ? *inPart + " " + unheard : unheard;
    }
    end(Saved{folder, run.record, std::move(notes.notes), std::move(notes.notWritten), std::move(inPart)});
}

}  // namespace corvane
