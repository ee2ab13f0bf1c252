/*
 * Packs requests, samples and answers into flat byte strings and carries them as frames over a
 * descriptor. Writer appends each value's raw bytes and Reader takes them back in the same order;
 * nothing in the bytes names a field, so an encoder and its decoder must change together. A
 * payload goes from an encode function through writeFrame to the peer's FrameReader, and the
 * frame's kind tells the receiver which decode function fits. Bytes that break the layout raise
 * Error, while a failed write is a false return.
 */
#include "Platform/Speech/Whisper/Worker/WhisperWire.hpp"

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace corvane::WhisperWire {
namespace {

// Summed field by field, so no struct padding counts: 4 + 1 + 4 + 1 + 8 = 18 bytes. encodeFrame
// must write exactly these fields.
constexpr std::size_t kHeader =
    sizeof kMagic + sizeof kVersion + sizeof(std::uint32_t) + sizeof(std::uint8_t) + sizeof(std::uint64_t);

class Writer {
public:
    // The size of T is the size on the wire, so callers fix it with a cast or an explicit T.
    // memcpy is needed because the offset may not be aligned for T.
    template <class T>
    void put(T value) {
        const auto at = out_.size();
        out_.resize(at + sizeof(T));
        std::memcpy(out_.data() + at, &value, sizeof(T));
    }
    void text(std::string_view s) {
        put(static_cast<std::uint32_t>(s.size()));
        out_.append(s);
    }
    // The count is of elements, not bytes: three floats take 4 + 12 = 16 bytes.
    template <class T>
    void values(std::span<const T> v) {
        put(static_cast<std::uint32_t>(v.size()));
        const auto at = out_.size();
        out_.resize(at + v.size_bytes());
        if (!v.empty()) std::memcpy(out_.data() + at, v.data(), v.size_bytes());
    }
    std::string take() { return std::move(out_); }

private:
    std::string out_;
};

// Holds only a view, so the payload must outlive the reader. Each read is checked before at_
// advances, so at_ never passes in_.size() and the subtractions in these checks cannot wrap.
class Reader {
public:
    explicit Reader(std::string_view in) : in_(in) {}
    template <class T>
    T get() {
        need(sizeof(T));
        T value;
        std::memcpy(&value, in_.data() + at_, sizeof(T));
        at_ += sizeof(T);
        return value;
    }
    bool flag() {
        const auto value = get<std::uint8_t>();
        if (value > 1) throw Error("a flag of the Whisper worker's wire is neither 0 nor 1");
        return value == 1;
    }
    std::string text() {
        const auto length = get<std::uint32_t>();
        need(length);
        std::string s(in_.substr(at_, length));
        at_ += length;
        return s;
    }
    template <class T>
    std::vector<T> values() {
        const auto count = get<std::uint32_t>();
        // Checked against what is left before anything is allocated: a count can never ask for
        // more memory than the frame brought.
        if (count > (in_.size() - at_) / sizeof(T)) throw Error("a list runs past the end of its Whisper worker frame");
        std::vector<T> v(count);
        if (count > 0) std::memcpy(v.data(), in_.data() + at_, count * sizeof(T));
        at_ += count * sizeof(T);
        return v;
    }
    // Before a loop of `count` items of at least `least` bytes each.
    std::uint32_t count(std::size_t least) {
        const auto n = get<std::uint32_t>();
        // With 40 bytes left and items of at least 12, a count of 3 passes and 4 throws. This
        // bounds the caller's reserve and loop; the items' own lengths are still checked as they
        // are read.
        if (n > (in_.size() - at_) / least) throw Error("a list runs past the end of its Whisper worker frame");
        return n;
    }
    // Called last by each decoder: leftover bytes mean the two sides disagree about the layout.
    void end() const {
        if (at_ != in_.size()) throw Error("a Whisper worker frame holds more than its message");
    }

private:
    void need(std::size_t n) const {
        if (n > in_.size() - at_) throw Error("a Whisper worker frame ends inside its message");
    }
    std::string_view in_;
    std::size_t at_ = 0;
};

bool knownKind(std::uint8_t kind) {
    // Relies on the kinds being numbered without gaps, with ready first and failed last; a kind
    // added after failed would be refused here.
    return kind >= static_cast<std::uint8_t>(Kind::ready) && kind <= static_cast<std::uint8_t>(Kind::failed);
}

}  // namespace

std::string encodeRequest(std::span<const float> samples, const TranscriptionRequest& request) {
    Writer w;
    w.text(request.language);
    w.put<std::uint8_t>(request.timestamps ? 1 : 0);
    w.put<std::int32_t>(request.audioContext);
    // Words differ in length, so they go as a count and then one text each, not through values().
    w.put(static_cast<std::uint32_t>(request.vocabulary.size()));
    for (const auto& word : request.vocabulary) w.text(word);
    w.values(std::span<const int>(request.draft));
    w.put<std::uint8_t>(request.giveUp ? 1 : 0);
    w.put<std::uint8_t>(request.languages ? 1 : 0);
    w.put<std::int32_t>(request.threads);
    w.values(samples);
    return w.take();
}

Request decodeRequest(std::string_view payload) {
    Reader r(payload);
    Request out;
    out.request.language = r.text();
    out.request.timestamps = r.flag();
    out.request.audioContext = r.get<std::int32_t>();
    // Even an empty word takes the four bytes of its length, which makes that the smallest item.
    const auto words = r.count(sizeof(std::uint32_t));
    out.request.vocabulary.reserve(words);
    for (std::uint32_t i = 0; i < words; ++i) out.request.vocabulary.push_back(r.text());
    out.request.draft = r.values<int>();
    // Kept beside the request, whose giveUp stays empty here; the worker installs a callback when
    // this is set.
    out.asksGiveUp = r.flag();
    out.request.languages = r.flag();
    out.request.threads = r.get<std::int32_t>();
    if (out.request.threads < 1) throw Error("a Whisper request asks for fewer than one thread");
    out.samples = r.values<float>();
    r.end();
    return out;
}

std::string encodeSamples(std::span<const float> samples) {
    Writer w;
    w.values(samples);
    return w.take();
}

std::vector<float> decodeSamples(std::string_view payload) {
    Reader r(payload);
    auto samples = r.values<float>();
    r.end();
    return samples;
}

std::string encodeTranscription(const Transcription& t) {
    Writer w;
    w.text(t.language);
    w.put(t.noSpeechProbability);
    w.put(static_cast<std::uint32_t>(t.segments.size()));
    for (const auto& segment : t.segments) {
        w.put(segment.start);
        w.put(segment.end);
        w.text(segment.text);
        w.put(static_cast<std::uint32_t>(segment.tokens.size()));
        for (const auto& token : segment.tokens) {
            w.text(token.text);
            w.put(token.probability);
        }
    }
    w.values(std::span<const int>(t.tokens));
    w.put<std::int32_t>(t.draftTaken);
    w.put<std::uint8_t>(t.givenUp ? 1 : 0);
    w.put(static_cast<std::uint32_t>(t.languages.size()));
    for (const auto& [language, probability] : t.languages) {
        w.text(language);
        w.put(probability);
    }
    return w.take();
}

Transcription decodeTranscription(std::string_view payload) {
    Reader r(payload);
    Transcription t;
    t.language = r.text();
    t.noSpeechProbability = r.get<double>();
    // The smallest segment has empty text and no tokens: two doubles, a text length and a token
    // count, 8 + 8 + 4 + 4 = 24 bytes.
    const auto segments = r.count(2 * sizeof(double) + 2 * sizeof(std::uint32_t));
    t.segments.reserve(segments);
    for (std::uint32_t i = 0; i < segments; ++i) {
        TranscribedSegment segment;
        segment.start = r.get<double>();
        segment.end = r.get<double>();
        segment.text = r.text();
        const auto tokens = r.count(sizeof(std::uint32_t) + sizeof(double));
        segment.tokens.reserve(tokens);
        for (std::uint32_t k = 0; k < tokens; ++k) {
            TranscribedToken token;
            token.text = r.text();
            token.probability = r.get<double>();
            segment.tokens.push_back(std::move(token));
        }
        t.segments.push_back(std::move(segment));
    }
    t.tokens = r.values<int>();
    t.draftTaken = r.get<std::int32_t>();
    t.givenUp = r.flag();
    const auto languages = r.count(sizeof(std::uint32_t) + sizeof(double));
    t.languages.reserve(languages);
    for (std::uint32_t i = 0; i < languages; ++i) {
        // Read in a statement of its own, because C++ does not fix the order in which arguments
        // are evaluated and the probability must be read second.
        auto language = r.text();
        t.languages.emplace_back(std::move(language), r.get<double>());
    }
    r.end();
    return t;
}

std::string encodeLanguages(const std::vector<std::pair<std::string, double>>& languages) {
    Writer w;
    w.put(static_cast<std::uint32_t>(languages.size()));
    for (const auto& [language, probability] : languages) {
        w.text(language);
        w.put(probability);
    }
    return w.take();
}

std::vector<std::pair<std::string, double>> decodeLanguages(std::string_view payload) {
    Reader r(payload);
    const auto count = r.count(sizeof(std::uint32_t) + sizeof(double));
    std::vector<std::pair<std::string, double>> languages;
    languages.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        auto language = r.text();
        languages.emplace_back(std::move(language), r.get<double>());
    }
    r.end();
    return languages;
}

std::string encodeFrame(Kind kind, std::uint64_t id, std::string_view payload) {
    // Checked before the size is narrowed to 32 bits below; FrameReader refuses the same lengths.
    if (payload.size() > kMaxPayload) throw Error("a Whisper worker message is too long to send");
    Writer w;
    for (const char c : kMagic) w.put(c);
    w.put(kVersion);
    w.put(static_cast<std::uint32_t>(payload.size()));
    w.put(static_cast<std::uint8_t>(kind));
    w.put(id);
    auto out = w.take();
    out.append(payload);
    return out;
}

// Blocks until a whole frame is buffered. One read may bring several frames or part of one, so
// bytes past the returned frame stay in buffer_ for the next call.
std::optional<Frame> FrameReader::next() {
    // Makes at least `wanted` unread bytes available from at_, or returns false if the stream ends
    // or fails first.
    const auto fill = [&](std::size_t wanted) {
        while (buffer_.size() - at_ < wanted) {
            // Consumed bytes are dropped only when more must be read. This resets at_, so offsets
            // into buffer_ must be worked out again after each fill.
            if (at_ > 0) {
                buffer_.erase(0, at_);
                at_ = 0;
            }
            char chunk[65536];
            const ssize_t got = ::read(fd_, chunk, sizeof chunk);
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) return false;
            buffer_.append(chunk, static_cast<std::size_t>(got));
        }
        return true;
    };
    if (!fill(kHeader)) {
        // Unread bytes here are the start of a header that was cut off; with none left, the stream
        // ended between frames.
        if (buffer_.size() > at_) throw Error("the Whisper worker's stream ends inside a frame");
        return std::nullopt;
    }
    Reader header(std::string_view(buffer_).substr(at_, kHeader));
    for (const char c : kMagic)
        if (header.get<char>() != c) throw Error("the Whisper worker's stream holds no frame where one should start");
    if (header.get<std::uint8_t>() != kVersion)
        throw Error("a Whisper worker frame is of another version of the wire than this program's");
    // These are copied out before the second fill, which may move or reallocate the buffer that
    // header looks into.
    const auto length = header.get<std::uint32_t>();
    const auto kind = header.get<std::uint8_t>();
    const auto id = header.get<std::uint64_t>();
    if (!knownKind(kind)) throw Error("a Whisper worker frame is of no known kind");
    // Refused before filling, so that a bad length cannot make the reader buffer or wait for that
    // much.
    if (length > kMaxPayload) throw Error("a Whisper worker frame is longer than any message");
    if (!fill(kHeader + length)) throw Error("the Whisper worker's stream ends inside a frame");
    Frame frame{static_cast<Kind>(kind), id, buffer_.substr(at_ + kHeader, length)};
    // With a payload of 100 bytes at_ moves by 118; if 150 were buffered, 32 remain as the start
    // of the next frame.
    at_ += kHeader + length;
    if (at_ == buffer_.size()) {
        buffer_.clear();
        at_ = 0;
    }
    return frame;
}

// Callers sharing a descriptor must hold a lock across the call, since a frame may take several
// sends and another's bytes could land between them. An oversized payload throws before anything
// is sent; a false return may leave part of the frame sent.
bool writeFrame(int fd, Kind kind, std::uint64_t id, std::string_view payload) {
    const auto bytes = encodeFrame(kind, id, payload);
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        // MSG_NOSIGNAL makes a closed peer an error return here; otherwise SIGPIPE would by
        // default end the process.
        const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace corvane::WhisperWire
