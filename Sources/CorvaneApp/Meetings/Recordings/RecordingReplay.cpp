/*
 * Turns a command line into one reading of a recording and prints its course to standard output.
 * The arguments become a request. `run` then builds the speech engine, the services and the
 * reader, and starts the reading from inside Qt's event loop. Progress and newly heard lines pass
 * through a printer, which remembers what it has shown, and go out through `say` with the time of
 * day. The outcome ends the loop and is turned into closing lines and a process status. The engine
 * and reader are gone before the wait for background work, which in turn comes before the
 * application object goes.
 */
#include "CorvaneApp/Meetings/Recordings/RecordingReplay.hpp"

#include <unicode/datefmt.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QTimer>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "CorvaneApp/Meetings/Recordings/RecordingEvents.hpp"
#include "CorvaneApp/Meetings/Recordings/RecordingTrack.hpp"
#include "CorvaneApp/SpeechEngine/SpeechEngineOnDemand.hpp"
#include "Foundation/AtomicFile.hpp"
#include "Foundation/BackgroundWork.hpp"
#include "MeetingStore/MeetingFiles.hpp"
#include "MeetingStore/MeetingFixedLines.hpp"
#include "MeetingStore/MeetingNotesPage.hpp"
#include "Platform/Defaults/DefaultsStore.hpp"
#include "Platform/TextLanguage/Cld2TextLanguage.hpp"
#include "Text/Text.hpp"

namespace corvane {

namespace {

// How long the end waits for the decoders' own threads to finish.
constexpr std::chrono::milliseconds kBackgroundWorkAtExit{4000};

// The first occurrence of the flag decides, and a flag in last place has no value. The next
// argument is taken whatever it looks like: in `--speed --started` the speed text is "--started",
// which `number` refuses, so the default pace stands.
std::optional<std::string> valueAfter(const std::vector<std::string>& arguments, std::string_view flag) {
    for (size_t i = 0; i < arguments.size(); ++i)
        if (arguments[i] == flag) return i + 1 < arguments.size() ? std::optional(arguments[i + 1]) : std::nullopt;
    return std::nullopt;
}

}  // namespace

// Accepts a text only when the whole of it is a number. `strtod` would skip leading white space by
// itself, so that is refused beforehand.
std::optional<double> RecordingReplay::number(const std::string& text) {
    if (text.empty() || std::isspace(static_cast<unsigned char>(text.front())) || text.front() == '\0')
        return std::nullopt;
    const char* begin = text.c_str();
    char* end = nullptr;
    double value = std::strtod(begin, &end);
    // Measured against the string's own size, so trailing characters ("2x") and a null byte in the
    // middle both count as not a number. "inf" and "nan" do pass, and the caller has to deal with
    // them.
    if (end != begin + text.size()) return std::nullopt;
    return value;
}

std::optional<RecordingReplay::Request> RecordingReplay::requested(const std::vector<std::string>& arguments) {
    auto file = valueAfter(arguments, "--notes-from-recording");
    if (!file) return std::nullopt;
    Request request;
    // Tied to the working directory of this moment; whether the file exists is not looked at here.
    request.file = std::filesystem::absolute(*file);
    double speed = RecordingImport::enginePace;
    if (auto text = valueAfter(arguments, "--speed"))
        if (auto parsed = number(*text)) speed = *parsed;
    // NaN is handled apart because `std::max(NaN, 1.0)` gives NaN back. Lower speeds are raised:
    // 0.25 becomes 1. A text that is no number never gets here, since `speed` then keeps the
    // engine's pace.
    request.speed = std::isnan(speed) ? 1.0 : std::max(speed, 1.0);
    if (auto text = valueAfter(arguments, "--started")) request.startedAt = Date::parseISO8601(*text);
    return request;
}

// Gives a line when the stage changes and another when at least five more whole minutes have been
// heard; one call can give both, the stage first.
std::vector<std::string> RecordingReplay::Printer::lines(const RecordingImport::Progress& progress) {
    std::vector<std::string> out;
    if (!stage_ || *stage_ != progress.stage) {
        stage_ = progress.stage;
        out.push_back(text::lowercased(progress.doing()) + ", " + progress.timeLeftShort());
    }
    const auto minutes = static_cast<int64_t>(std::floor(progress.heard / 60));
    // Counted from the minute last printed, not in fixed steps of five. With `minutes_` at 5, 599
    // seconds is minute 9 and prints nothing, while 600 seconds is minute 10 and prints; after a
    // jump to 12 the next line comes at 17.
    if (minutes >= minutes_ + 5) {
        minutes_ = minutes;
        out.push_back("\u2026 " + progress.heardWords());
    }
    return out;
}

// The same lines can be handed over again in later calls, so `heard_` keeps what was printed and a
// line with the same start and text is shown once.
std::vector<std::string> RecordingReplay::Printer::heard(const std::vector<MeetingSegment>& newest) {
    std::vector<std::string> out;
    for (const auto& line : newest)
        if (heard_.emplace(line.start, line.text).second)
            out.push_back("heard " + MeetingFiles::clock(line.start) + ": " + MeetingFiles::shownLine(line.text));
    return out;
}

std::string RecordingReplay::timeOfDay(Date at) {
    std::unique_ptr<icu::DateFormat> format(icu::DateFormat::createTimeInstance(icu::DateFormat::kMedium));
    if (!format) return {};
    icu::UnicodeString text;
    // ICU counts dates in milliseconds, hence the factor.
    format->format(at.secondsSince1970 * 1000.0, text);
    std::string utf8;
    text.toUTF8String(utf8);
    return utf8;
}

void RecordingReplay::say(const std::string& text) {
    const std::string line = timeOfDay(Date::now()) + "  " + text + "\n";
    std::fputs(line.c_str(), stdout);
    // Output to a pipe or file is held back in a buffer, so without the flush the progress would
    // not show as it happens.
    std::fflush(stdout);
}

std::optional<RecordingReader::Speech> RecordingReplay::speechSetup(SpeechEngine& engine, const DefaultsStore& settings,
                                                                    const RecordingReader::Log& log) {
    std::string locale = "en_US";
    // An empty stored locale counts as none chosen.
    if (auto chosen = settings.string("dictation.locale"); chosen && !chosen->empty()) locale = *chosen;
    auto listener = CallListening::resolved(engine, locale);
    // The order matters: `prepare` is reached only with a listener that was resolved. Failing here
    // or finding no sound format below ends the same way, with one logged line and no speech.
    if (!listener || !CallListening::prepare(engine, *listener)) {
        log(eventLine(RecordingEvent::noSpeechModel, locale));
        return std::nullopt;
    }
    auto format = engine.bestFormat({CallListening::module(*listener, false)});
    if (!format) {
        log(eventLine(RecordingEvent::noSpeechModel, locale));
        return std::nullopt;
    }
    RecordingReader::Speech speech;
    speech.listeners = {*listener};
    speech.format = *format;
    speech.locales =
        CallListeners(engine.speechLocales(), engine.dictationLocales(), engine.installedDictationLocales());
    return speech;
}

// The engine and the language reader are shared into the callbacks, which keep them alive, but
// `settings` is held by plain pointer and must outlive the returned services. Callbacks not set
// here stay as `Services` has them by default.
RecordingReader::Services RecordingReplay::services(std::shared_ptr<SpeechEngine> engine,
                                                    std::shared_ptr<TextLanguage> languages, DefaultsStore& settings,
                                                    std::string timeZone) {
    RecordingReader::Services services;
    DefaultsStore* store = &settings;
    services.speechSetup = [engine, store](const RecordingReader::Log& log,
                                           std::function<void(std::optional<RecordingReader::Speech>)> done) {
        // Answers before returning, so the caller's `done` runs inside this call.
        done(speechSetup(*engine, *store, log));
    };
    services.track = RecordingTrack::factory(engine, languages->reader());
    services.notesPage = [languages, timeZone](const MeetingRecord& record,
                                               std::function<void(RecordingReader::Written)> done) {
        // Without a notes writer on this computer the page says what was heard.
        RecordingReader::Written written;
        written.page = MeetingFiles::notesPage(record, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                                               std::nullopt, languages->reader(), timeZone);
        done(std::move(written));
    };
    services.saveNotes = [](const std::string& page, const std::filesystem::path& folder) {
        writeFileAtomically(folder / std::string(MeetingStore::notesName), page);
    };
    services.timeZone = timeZone;
    return services;
}

// A non-empty TZ wins over ICU's default zone and is not checked. The leading colon POSIX allows
// is dropped: ":Europe/Paris" becomes "Europe/Paris".
std::string RecordingReplay::timeZone() {
    const char* zone = std::getenv("TZ");
    if (zone && *zone) return zone[0] == ':' ? std::string(zone + 1) : std::string(zone);
    std::unique_ptr<icu::TimeZone> local(icu::TimeZone::createDefault());
    icu::UnicodeString id;
    local->getID(id);
    std::string text;
    id.toUTF8String(text);
    return text.empty() ? "UTC" : text;
}

// Zero means the whole recording was saved. A failed or stopped reading and one saved only in part
// give 1.
int RecordingReplay::status(const RecordingReader::Outcome& outcome) {
    const auto* saved = std::get_if<RecordingReader::Saved>(&outcome);
    return saved && !saved->readInPart ? 0 : 1;
}

// The "saved:" line has to stay first, because `run` puts the engine lines right after index 0. A
// stopped reading gives no lines.
std::vector<std::string> RecordingReplay::ending(const RecordingReader::Outcome& outcome) {
    std::vector<std::string> lines;
    if (auto* saved = std::get_if<RecordingReader::Saved>(&outcome)) {
        lines.push_back("saved: " + std::to_string(saved->record.segments.size()) + " lines, " +
                        std::to_string(saved->notes ? saved->notes->todos.size() : 0) + " to-do(s)");
        if (saved->record.segments.empty()) lines.emplace_back(MeetingFiles::nothingHeardLine);
        // Saved, but not the whole recording: the status says so as well as the line.
        if (saved->readInPart) lines.push_back(*saved->readInPart);
    } else if (auto* failed = std::get_if<RecordingReader::Failed>(&outcome)) {
        lines.push_back(failed->sentence);
    }
    return lines;
}

std::vector<std::string> RecordingReplay::heardLines(const MeetingRecord& record, const std::string& heardWith) {
    std::vector<std::string> lines{"heard with: " + heardWith};
    if (record.heardBy)
        if (auto sentence = record.heardBy->fallBackSentence()) lines.push_back(*sentence);
    return lines;
}

int RecordingReplay::run(const Request& request, int argc, char** argv, DefaultsStore& settings, NotesWriting notes) {
    QCoreApplication application(argc, argv);
    // Stands as the failure status until an outcome arrives.
    int status = 1;
    {
        auto engine = std::make_shared<SpeechEngineOnDemand>(PocketSphinxModels::debianRoot(),
                                                             SpeechEngineOnDemand::Module::installed(),
                                                             SpeechEngineOnDemand::chosenIn(settings));
        engine->setRefusal(SpeechEngineOnDemand::refusedIn(settings));
        auto languages = std::make_shared<Cld2TextLanguage>();
        MeetingStore store;
        auto given = services(engine, languages, settings, timeZone());
        // The hook is called before the services are moved into the reader. What it returns is
        // held here, declared ahead of the reader so that it is destroyed after it.
        const std::shared_ptr<void> writer = notes ? notes(given, say) : nullptr;
        RecordingReader reader(store, request.speed, settings, say, std::move(given));
        RecordingReplay::Printer printer;
        reader.onProgress = [&printer](const RecordingImport::Progress& progress) {
            for (const auto& line : printer.lines(progress)) say(line);
        };
        reader.onLines = [&printer](const std::vector<MeetingSegment>& newest) {
            for (const auto& line : printer.heard(newest)) say(line);
        };
        reader.onUnheard = [](const MeetingUnheard& stretch) { say(MeetingFiles::unheardSpan(stretch)); };
        reader.onFolder = [](const std::filesystem::path& folder, const MeetingRecord&) {
            say("folder: " + folder.filename().string());
        };
        // Started from the loop because a reading can end at once, for example without a speech
        // model, and `QCoreApplication::exit` has no effect before `exec` runs: the loop would
        // then never end.
        QTimer::singleShot(0, &application, [&] {
            reader.read(request.file, request.startedAt, [&](RecordingReader::Outcome outcome) {
                const auto lines = ending(outcome);
                for (size_t i = 0; i < lines.size(); ++i) {
                    say(lines[i]);
                    // Right under the "saved:" line: which engine heard the words it counts, and
                    // why, when it is not the one chosen.
                    if (const auto* saved = std::get_if<RecordingReader::Saved>(&outcome); saved && i == 0)
                        for (const auto& line : heardLines(saved->record, engine->heardWith())) say(line);
                }
                status = RecordingReplay::status(outcome);
                QCoreApplication::exit(status);
            });
        });
        QCoreApplication::exec();
    }
    // The reader's decoders may still be freeing themselves on threads of their own and post their
    // end to the application object: it goes only once they are done, or the program ends without
    // its teardown.
    if (!BackgroundWork::waitForAll(kBackgroundWorkAtExit)) {
        // `_exit` does not flush the C streams, so buffered output is written out first.
        std::fflush(nullptr);
        ::_exit(status);
    }
    return status;
}

}  // namespace corvane
