#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>

#include "Island/DropBoxValues.hpp"

// Dropped sounds and videos turned into one new file each, through FFmpeg's libraries. Every
// operation blocks its thread, keeps no state, writes exactly at the path it is given and never
// changes the source. What it finds itself throws `DropWork::Failure`; an error of the media
// library passes on as `MediaError` (or `std::system_error` for a file-system error it reports).
// On a failure a partial file may remain at the output path: that is the caller's to remove.
namespace corvane::DropMediaWork {

using Path = std::filesystem::path;

// An error FFmpeg reported, with its code and its words.
class MediaError : public std::runtime_error {
public:
    MediaError(int code, const std::string& what) : std::runtime_error(what), code_(code) {}
    int code() const { return code_; }

private:
    int code_;
};

// An MPEG-4 copy at the highest preset: H.264 at constant rate factor 18, AAC at 192 kb/s.
void mp4(const Path& video, const Path& at);
// A smaller copy: fitted inside 1280 × 720 (CRF 23, AAC 128 kb/s) when a side is over 1280, then
// at the medium preset (CRF 28, AAC 96 kb/s), each tried only while the copy is not smaller than
// the source; `alreadySmall` when none is. The container follows the output's extension.
void smaller(const Path& video, const Path& at);
// Every video stream copied as it is, without sound, subtitles or anything else; when the
// container cannot hold them as they are, re-encoded at the highest preset instead. `unreadable`
// without a video stream.
void withoutSound(const Path& video, const Path& at);
// The sound alone as AAC at 192 kb/s in an M4A file; `noSound` without a sound stream.
void m4a(const Path& file, const Path& at);
// An animated GIF of the first ten seconds: the frame nearest each k × 0.1 s, turned upright and
// fitted into 480 × 480, each shown 0.1 s, looping forever. `unreadable` for no length or when no
// frame comes.
void gif(const Path& video, const Path& at);
// 16-bit PCM at the source's rate and channel count, in a WAVE or AIFF file by the output's
// extension, written 65,536 frames at a time. `unreadable` when the source has no sound to read.
void pcm(const Path& file, AudioFormat format, const Path& at);
// The words said in a recording. No speech engine exists on this system yet: always `noSpeech`.
std::string writtenOut(const Path& recording);

}  // namespace corvane::DropMediaWork
