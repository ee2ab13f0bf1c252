#pragma once

#include <QObject>
#include <QPointer>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "CorvaneApp/Meetings/CallAudio/CallInput.hpp"
#include "CorvaneApp/Meetings/Transcription/CallListening.hpp"
#include "CorvaneApp/Meetings/Transcription/CallTrack.hpp"
#include "CorvaneApp/Meetings/Voices/CallVoiceListener.hpp"
#include "MeetingStore/CallLanguageFollow.hpp"
#include "MeetingStore/MeetingNotes.hpp"
#include "MeetingStore/MeetingNotesWriter.hpp"
#include "MeetingStore/MeetingRecord.hpp"
#include "MeetingStore/MeetingStore.hpp"
#include "MeetingStore/RecordingImport.hpp"
#include "Platform/Speech/SpeechEngine.hpp"

namespace corvane {

class DefaultsStore;
class RecordingFile;

// One sound file made into a new call, as if the call had been taken live: its record and folder
// in the meeting store, the file played faster than real time through one transcription track for
// the other side, its voices told apart, the person's words respelled, the notes written, and all
// of it saved. It reports its progress and newest lines, and can be stopped at fixed points; a
// stopped reading leaves no folder behind. The whole recording is the other side of a meeting in
// the room. Main thread; one reader reads one file once.
class RecordingReader final : public QObject {
public:
    struct Saved {
        std::filesystem::path folder;
        MeetingRecord record;
        std::optional<MeetingNotes> notes;
        // Why the local model wrote none, when it was asked and gave nothing usable.
        std::optional<std::string> notWritten = std::nullopt;
        // The sentence for the person when not all of the recording is in the transcript (the file
        // ended before its length, or its transcription stopped taking sound): what was lost.
        std::optional<std::string> readInPart = std::nullopt;
    };
    struct Failed {
        std::string sentence;  // for the person, already translated
    };
    struct Stopped {};
    using Outcome = std::variant<Saved, Failed, Stopped>;

    // What the speech setup gives: the listeners of the call's languages, the transcribers' form of
    // sound and the locales the engine supports.
    struct Speech {
        std::vector<CallLanguageFollow::Listener> listeners;
        SpeechFormat format;
        CallListeners locales;
    };
    // The notes as written: the text of the notes page, the notes when there are any, who wrote them.
    struct Written {
        std::string page;
        std::optional<MeetingNotes> notes;
        std::optional<MeetingNotesWriter> writer;
        std::optional<std::string> notWritten = std::nullopt;
    };

    // The transcription of the other side as the reader drives it.
    class Track {
    public:
        virtual ~Track() = default;
        virtual void begin(const Speech& speech, double offset, AnalyzerStream input) = 0;
        // A copy of the sound the track takes, from its first frame, for the voices listener.
        virtual AnalyzerStream copy() = 0;
        // Seconds of sound handed in that the transcription has not heard yet, its engine's own
        // queue included.
        virtual double behind() const = 0;
        // Hears what it was handed to the end, for as long as that takes, or until stopWaiting().
        virtual void finish(std::function<void()> done) = 0;
        // A finish under way ends now with what was heard.
        virtual void stopWaiting() = 0;
        virtual void abandon(std::function<void()> done) = 0;
        virtual std::vector<std::string> languages() const = 0;
        virtual std::vector<CallLanguageFollow::Timed> words() const = 0;
        // Which engine heard it, for the record; none when the engine does not say.
        virtual std::optional<MeetingHeardBy> heardBy() const { return std::nullopt; }
    };
    using Log = std::function<void(const std::string&)>;
    using OnEvent = std::function<void(const CallTrack::Event&)>;

    static constexpr double kChunk = 0.5;
    static constexpr size_t kNewestLines = 8;
    static constexpr size_t kKnownWords = 100;
    // How far the player may run ahead of the transcription: the reading goes at the engine's
    // pace whatever the speed asked, and what is left to hear at the end is short.
    static constexpr double kMostAhead = 30;
    // How long the transcription may hear nothing more of what it was handed before the reader
    // gives up on the rest: an engine that still decodes is waited for, however long the file.
    static constexpr double kStalledAfter = 180;

    // The other subsystems a reading runs through; each callback may answer later, on the main thread.
    struct Services {
        std::function<void(const Log& log, std::function<void(std::optional<Speech>)> done)> speechSetup;
        std::function<std::unique_ptr<Track>(const Speech& speech, std::vector<std::string> vocabulary, Log log,
                                             OnEvent onEvent)>
            track;
        std::function<std::unique_ptr<CallVoiceListener>(double offset)> voices;
        std::function<void(MeetingRecord& record, std::function<void()> done)> respell;
        std::function<void(const MeetingRecord& record, std::function<void(Written)> done)> notesPage;
        std::function<void(const std::string& page, const std::filesystem::path& folder)> saveNotes;  // throws
        // Calls off the notes being written; `notesPage` then answers with notes not written.
        std::function<void()> stopNotes;
        std::function<void()> planNextLook;
        std::function<Date()> now;
        std::string timeZone = "UTC";
        double stalledAfter = kStalledAfter;
    };

    RecordingReader(MeetingStore store, double speed, DefaultsStore& settings, Log log, Services services,
                    QObject* parent = nullptr);
    ~RecordingReader() override;

    std::function<void(const RecordingImport::Progress&)> onProgress = [](const RecordingImport::Progress&) {};
    std::function<void(const std::filesystem::path&, const MeetingRecord&)> onFolder = [](const std::filesystem::path&,
                                                                                          const MeetingRecord&) {};
    std::function<void(const std::vector<MeetingSegment>&)> onLines = [](const std::vector<MeetingSegment>&) {};
    // A stretch of the recording was not heard (the transcriber went while decoding it).
    std::function<void(const MeetingUnheard&)> onUnheard = [](const MeetingUnheard&) {};

    double speed() const { return speed_; }
    // The pace the time left is first told at for a reading asked to go at `speed`.
    static double toldSpeed(double speed);
    // The owner's stop: the reading ends with Stopped at its next look. Once its transcript is
    // saved and only the notes are being written, the notes are stopped instead and the call stays,
    // its notes not written.
    void stop();
    bool isStopped() const { return stopped_; }

    // Reads `file` once; `done` gets the outcome on the main thread.
    void read(const std::filesystem::path& file, std::optional<Date> startedAt, std::function<void(Outcome)> done);

    // The source word of the dating line.
    static std::string datedFrom(bool given, bool recorded, bool modified);

private:
    struct Run;
    void end(Outcome outcome);
    void prepared(std::optional<Speech> speech);
    void playNext();
    double behind() const;
    double heardSoFar();
    bool stalled();
    void cut(double from);
    void played();
    void watchFinishing();
    void tracked();
    void numbered();
    void respelled();
    void written(Written written);
    Outcome removed();
    void lock(const std::filesystem::path& folder);
    void keepFolder();
    void report();

    MeetingStore store_;
    double speed_;
    DefaultsStore& settings_;
    Log log_;
    Services services_;
    bool stopped_ = false;
    std::unique_ptr<Run> run_;
};

}  // namespace corvane
