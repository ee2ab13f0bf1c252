#pragma once

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Foundation/Date.hpp"
#include "MeetingStore/MeetingRecord.hpp"

// The core's side of reading a sound recording into a new call: which files count as sound, the
// new call's title and start, and the progress value the reader fills while it works.
namespace corvane::RecordingImport {

// The pace a reading is told at until the engine's own has been measured, and the in-app reading's.
inline constexpr double speed = 6;
// The pace of a reading from the command line unless one is asked for: nothing is played to anyone,
// so the reading goes as fast as the engine hears, its backlog the only brake.
inline constexpr double enginePace = 1000;
inline constexpr std::array<std::string_view, 17> soundExtensions = {"m4a",  "mp3", "wav", "aif", "aiff", "aifc",
                                                                     "caf",  "aac", "m4b", "mp4", "mov",  "flac",
                                                                     "opus", "ogg", "oga", "amr", "3gp"};
inline constexpr std::string_view fallbackTitle = "Recording";

enum class Stage { opening = 0, listening = 1, voices = 2, notes = 3 };

struct Step {
    enum class State { done, now, later };
    std::string text;
    State state = State::later;
    std::optional<std::string> detail;
    bool operator==(const Step&) const = default;
};

struct Progress {
    Stage stage = Stage::opening;
    std::string fileName;
    double seconds = 0;
    double heard = 0;
    bool tellsVoices = true;
    double speed = RecordingImport::speed;

    // Clamps: seconds to at least 0, heard to 0…seconds, speed to at least 1 (NaN to 0, 0, 1).
    static Progress make(Stage stage, std::string fileName, double seconds, double heard, bool tellsVoices,
                         double speed);

    // Share of the estimated work done, 0 to 0.99: a reading never shows 100 % before it ends.
    double fraction() const;
    int percent() const;
    double timeLeft() const;
    std::string timeLeftSentence() const;
    std::string timeLeftShort() const;
    std::string doing() const;
    std::string heardWords() const;
    std::vector<Step> steps() const;

    bool operator==(const Progress&) const = default;
};

bool isSound(const std::filesystem::path& path);

// The call title made from a recording's file path; `fallbackTitle` when the name yields none.
std::string title(std::string_view filePath);

// The start of a call read from a recording: the file's own recording date, else its modification
// date less the length, never later than `now` less the length.
Date startedAt(std::optional<Date> recorded, std::optional<Date> modified, double seconds, Date now);

// "1:35" below two minutes, else "%lld min".
std::string length(double seconds);

std::string unreadable(std::string_view fileName);
// The sentence of a recording that ended early, as a file cut or changed while it was read: how
// much was read of how much.
std::string readInPart(std::string_view fileName, double read, double seconds);
// The sentence of a recording read whole whose transcription stopped taking its sound at `heard`
// seconds: what was said from there on is not in the transcript.
std::string transcribedInPart(std::string_view fileName, double heard, double seconds);
// The sentence of a recording some stretches of which were not heard (the transcriber went while
// decoding them): which ones, "not heard from 0:12 to 0:18", so the person knows what the notes miss.
std::string notHeard(std::string_view fileName, const std::vector<MeetingUnheard>& stretches);
// Whether sound read up to `read` seconds falls short of a length of `seconds`: by more than the
// last chunk or a rounding of the length could account for.
bool endedEarly(double read, double seconds);
// Nothing is at the path given.
std::string missing(std::string_view fileName);

}  // namespace corvane::RecordingImport
