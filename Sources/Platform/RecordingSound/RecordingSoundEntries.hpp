#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "Foundation/Date.hpp"

namespace corvane {

// What the recording sound module hands the program: FFmpeg's reading of a recording's sound, in a
// library of its own that loads when a recording is first read or measured rather than at start.
// Module and program are built together; `version` and `size` guard against a stale module.
struct RecordingSoundEntries {
    static constexpr int kVersion = 2;
    int version = kVersion;
    std::size_t size = sizeof(RecordingSoundEntries);

    // An opened recording: the first audio stream's decoder and what the file declares.
    struct Opened {
        void* sound = nullptr;
        double rate = 0;
        unsigned channels = 0;
        double seconds = 0;
        std::optional<Date> recordedAt;
        // "44100 Hz, 2 ch, fltp", for the log.
        std::string description;
    };
    enum class Decoded { more, ended, failed };

    // Opens a local file as one of `demuxers` (FFmpeg's comma-separated names); false when it does
    // not open as sound.
    bool (*open)(const std::filesystem::path& path, const char* demuxers, Opened& out) = nullptr;
    // Appends the next decoded frame as mono floats (the mean of the channels); on a failure,
    // `problem` says what failed.
    Decoded (*decodeMore)(void* sound, unsigned channels, std::vector<float>& out, std::string& problem) = nullptr;
    void (*close)(void* sound) = nullptr;
    // The length a file declares in seconds, when it opens and declares one.
    std::optional<double> (*length)(const std::filesystem::path& file) = nullptr;
    // Where FFmpeg's own warnings and errors go, one line each without its line break, instead of
    // the standard error stream; FFmpeg's chatter below warnings is dropped.
    using LogLine = void (*)(bool error, const char* line);
    void (*setLog)(LogLine line) = nullptr;
};

// The program's side: the module beside the program (`<program folder>/../lib/corvane/modules`), opened on
// the first call from any thread; nothing when it cannot be opened (logged once).
namespace RecordingSound {
inline constexpr const char* kFileName = "corvane-recording-sound.so";
const RecordingSoundEntries* entries();
// Whether the module has been opened (or tried), without opening it.
bool tried();
// The length a file declares; nothing without the module, or for what is not a regular file.
std::optional<double> length(const std::filesystem::path& file);
// Whether `file` is a regular file, looked at without waiting: a FIFO, a device or a socket is
// refused before the decoder's open, which would wait for a writer or read forever.
bool isRegularFile(const std::filesystem::path& file);
}  // namespace RecordingSound

}  // namespace corvane

// The module's one exported symbol: its entries, alive until the process ends.
extern "C" const corvane::RecordingSoundEntries* corvane_recording_sound_entries();
