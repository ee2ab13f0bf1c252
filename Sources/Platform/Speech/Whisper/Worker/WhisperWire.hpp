#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Platform/Speech/Whisper/Engine/WhisperTranscriber.hpp"

namespace corvane {

// What the program and its Whisper worker process say to each other over one stream socket: frames
// of a kind, the request they belong to and a payload. Both ends are built together, so numbers go
// in this machine's own order; every length read is checked against what the frame holds.
namespace WhisperWire {

// Every frame opens with these four bytes and the wire's version, so that a reader that has lost
// its place in the stream, or meets a worker of another build, stops instead of reading garbage as
// lengths. Both ends are built together: a frame of any other version is refused, not translated.
inline constexpr char kMagic[4] = {'C', 'v', 'W', 'w'};
inline constexpr std::uint8_t kVersion = 3;

enum class Kind : std::uint8_t {
    ready = 1,    // worker: the model is read
    loadFailed,   // worker: it is not; the payload says why
    transcribe,   // program: a TranscriptionRequest with its samples
    detect,       // program: samples whose languages are wanted
    cancel,       // program: the request's giveUp said yes (or the caller left it); no payload
    transcribed,  // worker: the Transcription
    detected,     // worker: the languages with their probabilities
    failed,       // worker: the request failed; the payload says why
};

// A frame's payload may hold 30 s of samples and their request; nothing sent is near this.
inline constexpr std::uint32_t kMaxPayload = 64u << 20;

class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct Frame {
    Kind kind = Kind::ready;
    std::uint64_t id = 0;
    std::string payload;
};

// A transcription request as the worker reads it: the callback goes as a flag. The program sends
// the request's cancel frame once its giveUp says yes, and the worker's callback then says yes too.
struct Request {
    std::vector<float> samples;
    TranscriptionRequest request;
    bool asksGiveUp = false;
};

std::string encodeRequest(std::span<const float> samples, const TranscriptionRequest& request);
Request decodeRequest(std::string_view payload);
std::string encodeSamples(std::span<const float> samples);
std::vector<float> decodeSamples(std::string_view payload);
std::string encodeTranscription(const Transcription& transcription);
Transcription decodeTranscription(std::string_view payload);
std::string encodeLanguages(const std::vector<std::pair<std::string, double>>& languages);
std::vector<std::pair<std::string, double>> decodeLanguages(std::string_view payload);

// The frame's bytes: its header (magic, version, payload length, kind, id) and payload.
std::string encodeFrame(Kind kind, std::uint64_t id, std::string_view payload);

// Reads whole frames from a stream descriptor, as many as the bytes read hold.
class FrameReader {
public:
    explicit FrameReader(int fd) : fd_(fd) {}
    // The next frame; nullopt once the stream ends (or fails) between frames. Throws Error for a
    // header without the magic or of another version, a frame of no known kind, one longer than
    // kMaxPayload, or a stream that ends inside a frame.
    std::optional<Frame> next();

private:
    int fd_;
    std::string buffer_;
    std::size_t at_ = 0;
};

// Writes the whole frame, whatever the socket takes at a time; false when the peer has gone.
bool writeFrame(int fd, Kind kind, std::uint64_t id, std::string_view payload);

}  // namespace WhisperWire
}  // namespace corvane
