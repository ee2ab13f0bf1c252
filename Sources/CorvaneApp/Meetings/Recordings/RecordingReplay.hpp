#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "CorvaneApp/Meetings/Recordings/RecordingReader.hpp"
#include "Foundation/Date.hpp"
#include "MeetingStore/RecordingImport.hpp"
#include "Platform/TextLanguage/TextLanguage.hpp"

namespace corvane {

class DefaultsStore;

// One recording read into a new call from the command line, without any window, display or bus:
// "--notes-from-recording FILE [--speed N] [--started ISO-DATE]", at the engine's pace unless a
// speed is asked for. Every step and diagnostic line is
// printed with the time of day in front; the status is 0 when the call and its notes were saved,
// of the whole recording.
struct RecordingReplay {
    struct Request {
        std::filesystem::path file;
        double speed = RecordingImport::enginePace;
        std::optional<Date> startedAt;
        bool operator==(const Request&) const = default;
    };

    // From the arguments after the program's name; none without a file after the switch.
    static std::optional<Request> requested(const std::vector<std::string>& arguments);
    // The number a speed argument gives: the whole argument as a number, else nothing.
    static std::optional<double> number(const std::string& text);

    // Gives the reader its notes writer once the application exists; what it answers is kept for
    // as long as the reading runs.
    using NotesWriting = std::function<std::shared_ptr<void>(RecordingReader::Services&, RecordingReader::Log)>;

    // Reads the recording with a core application of its own (no instance lock, socket or display)
    // and answers the exit status. `settings` is the store the speech setup reads; without
    // `notes` the page says what was heard.
    static int run(const Request& request, int argc, char** argv, DefaultsStore& settings, NotesWriting notes = {});

    // The exit status of a reading: 0 only for a call saved with all of its recording heard; a
    // call saved in part, a failure or a stop is 1.
    static int status(const RecordingReader::Outcome& outcome);
    // The lines printed at the end of a reading: what was saved, or why not; a call in which nothing
    // was heard says so, as its notes page does.
    static std::vector<std::string> ending(const RecordingReader::Outcome& outcome);
    // The lines under "saved:": which engine heard the words (`heardWith`, the engine's own
    // account), and, when it stood in for the model chosen, why, for the person.
    static std::vector<std::string> heardLines(const MeetingRecord& record, const std::string& heardWith);

    // The speech setup without the notes controller: the call language of the settings
    // (dictation.locale, en_US when absent) when the engine has its model.
    static std::optional<RecordingReader::Speech> speechSetup(SpeechEngine& engine, const DefaultsStore& settings,
                                                              const RecordingReader::Log& log);

    // The reader's services on this computer alone: PocketSphinx through one transcription track,
    // and a notes page of what was heard.
    static RecordingReader::Services services(std::shared_ptr<SpeechEngine> engine,
                                              std::shared_ptr<TextLanguage> languages, DefaultsStore& settings,
                                              std::string timeZone);
    // The zone call folders are named in: TZ, else the system's.
    static std::string timeZone();

    // The progress lines: the stage when it changes, and a line per five minutes heard.
    class Printer {
    public:
        std::vector<std::string> lines(const RecordingImport::Progress& progress);
        // The newest transcript lines as the reader reports them: each line once, the first time it
        // is among them ("heard 0:03: Good morning."), so that a reading shows its words as they come.
        std::vector<std::string> heard(const std::vector<MeetingSegment>& newest);

    private:
        std::optional<RecordingImport::Stage> stage_;
        int64_t minutes_ = 0;
        std::set<std::pair<double, std::string>> heard_;
    };

    // The time of day in the locale's medium style, two blanks and `text`, flushed at once.
    static void say(const std::string& text);
    static std::string timeOfDay(Date at);
};

}  // namespace corvane
