#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "Foundation/Date.hpp"

namespace corvane {

// A sound or video recording opened for its sound, through FFmpeg: the first audio stream decoded
// and mixed down to one channel (the plain mean of its channels) at the file's own rate, read in
// chunks. Only local files open, and only as one of the kinds a recording is taken as, so that a
// playlist or a list of other files named like a recording opens nothing else. One thread at a time.
class RecordingFile {
public:
    // A chunk could not be decoded; what was read before stands.
    class ReadError : public std::runtime_error {
    public:
        using std::runtime_error::runtime_error;
    };

    // The FFmpeg demuxers of the seventeen recording extensions.
    static constexpr const char* kDemuxers = "mov,mp3,wav,aiff,caf,aac,flac,ogg,amr";

    ~RecordingFile();
    RecordingFile(const RecordingFile&) = delete;
    RecordingFile& operator=(const RecordingFile&) = delete;

    // None when the file cannot be opened as sound.
    static std::unique_ptr<RecordingFile> open(const std::filesystem::path& path);

    double sampleRate() const { return rate_; }
    unsigned channels() const { return channels_; }
    // The length the file declares, in seconds (0 when it declares none).
    double seconds() const { return seconds_; }
    int64_t frames() const { return static_cast<int64_t>(seconds_ * rate_); }
    // The date the recording was made, from its own metadata (creation_time).
    std::optional<Date> recordedAt() const { return recordedAt_; }
    // "44100 Hz, 2 ch, fltp", for the log.
    std::string description() const;

    // The next `frames` frames (fewer at the end) as mono floats; empty once the file is done.
    // Throws ReadError when decoding fails; the frames decoded before the failure come first.
    std::vector<float> read(int64_t frames);
    bool atEnd() const { return ended_ && pendingAt_ >= pending_.size(); }

private:
    struct Media;
    RecordingFile();
    void decodeMore();

    std::unique_ptr<Media> media_;
    double rate_ = 0;
    unsigned channels_ = 0;
    double seconds_ = 0;
    std::optional<Date> recordedAt_;
    std::vector<float> pending_;
    size_t pendingAt_ = 0;
    bool ended_ = false;
    // A failure met after some frames of a read were gathered, thrown by the next read.
    std::optional<std::string> failure_;
};

}  // namespace corvane
