/*
 * Checks the byte format spoken between the program and its speech worker, with no worker process
 * or model involved. The first tests work on message bodies in memory: they encode a value, decode
 * it and compare, then damage the bytes and expect WhisperWire::Error. The later ones work on
 * frames, the headers and payloads around those bodies, by writing raw bytes into one end of a
 * local socket pair and reading them back through a FrameReader on the other. Closing the writing
 * end matters there, because it turns a missing byte into an end of stream instead of an endless
 * wait.
 */
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <thread>

#include "Foundation/UniqueFd.hpp"
#include "Platform/Speech/Whisper/Worker/WhisperWire.hpp"

namespace corvane {
namespace {

using WhisperWire::Kind;

// The fields hold values unlike a fresh Transcription's, such as a negative token and a set
// givenUp, so one that is dropped on the way can show up. The numbers compared exactly later
// (0.125, 0.75, 1.5, 2.25) have exact binary forms.
Transcription twoSegments() {
    Transcription t;
    t.language = "en";
    t.noSpeechProbability = 0.125;
    t.segments.push_back({0.0, 1.5, "Hello there.", {{" Hello", 0.9}, {" there.", 0.75}}});
    t.segments.push_back({1.5, 2.25, "Grüße", {{" Grüße", 0.5}}});
    t.tokens = {50258, 50259, 11, -1};
    t.draftTaken = 3;
    t.givenUp = true;
    t.languages = {{"en", 0.75}, {"de", 0.125}};
    return t;
}

TEST(WhisperWireTests, RequestsAndAnswersCrossWhole) {
    TranscriptionRequest request;
    request.language = "de";
    request.timestamps = false;
    request.audioContext = 1500;
    // The empty word has to keep its place between the other two, and the last one has more bytes
    // than letters, so a length counted in letters would cut it.
    request.vocabulary = {"Corvane", "", "naïve"};
    request.draft = {1, 2, 3};
    request.giveUp = [] { return false; };
    request.languages = true;
    request.threads = 3;
    const std::vector<float> samples = {0.5f, -1.0f, 0.25f};
    const auto read = WhisperWire::decodeRequest(WhisperWire::encodeRequest(samples, request));
    EXPECT_EQ(read.samples, samples);
    EXPECT_EQ(read.request.language, "de");
    EXPECT_FALSE(read.request.timestamps);
    EXPECT_EQ(read.request.audioContext, 1500);
    EXPECT_EQ(read.request.vocabulary, request.vocabulary);
    EXPECT_EQ(read.request.draft, request.draft);
    // A function cannot cross a socket. Only the fact that one was set crosses, as asksGiveUp, and
    // the decoded request's own giveUp stays empty for the receiver to fill.
    EXPECT_TRUE(read.asksGiveUp);
    EXPECT_FALSE(read.request.giveUp);
    EXPECT_TRUE(read.request.languages);
    EXPECT_EQ(read.request.threads, 3);
    // Without a giveUp the flag must come back false; the same line also sends a request with no
    // samples through both directions.
    request.giveUp = nullptr;
    EXPECT_FALSE(WhisperWire::decodeRequest(WhisperWire::encodeRequest({}, request)).asksGiveUp);

    const auto t = WhisperWire::decodeTranscription(WhisperWire::encodeTranscription(twoSegments()));
    const auto want = twoSegments();
    EXPECT_EQ(t.language, want.language);
    EXPECT_EQ(t.noSpeechProbability, want.noSpeechProbability);
    ASSERT_EQ(t.segments.size(), 2u);
    EXPECT_EQ(t.segments[1].text, "Grüße");
    EXPECT_EQ(t.segments[1].start, 1.5);
    EXPECT_EQ(t.segments[1].end, 2.25);
    ASSERT_EQ(t.segments[0].tokens.size(), 2u);
    EXPECT_EQ(t.segments[0].tokens[1].text, " there.");
    EXPECT_EQ(t.segments[0].tokens[1].probability, 0.75);
    EXPECT_EQ(t.tokens, want.tokens);
    EXPECT_EQ(t.draftTaken, 3);
    EXPECT_TRUE(t.givenUp);

    const std::vector<std::pair<std::string, double>> languages = {{"en", 0.75}, {"fr", 0.125}};
    EXPECT_EQ(WhisperWire::decodeLanguages(WhisperWire::encodeLanguages(languages)), languages);
    EXPECT_EQ(WhisperWire::decodeSamples(WhisperWire::encodeSamples(samples)), samples);
}

// Whatever the worker sends is checked before it is believed: a message cut anywhere, one with a
// byte too many, a count past the end (which must not be allocated) or a flag of neither value.
TEST(WhisperWireTests, AMalformedMessageIsRefused) {
    TranscriptionRequest request;
    request.language = "en";
    request.vocabulary = {"word"};
    request.draft = {7};
    const std::vector<float> samples(5, 0.25f);
    // The decoders return different types, so each is wrapped in a function that drops its result
    // and lets one loop drive them all.
    const struct {
        const char* what;
        std::string bytes;
        std::function<void(std::string_view)> decode;
    } messages[] = {
        {"request", WhisperWire::encodeRequest(samples, request), [](auto b) { WhisperWire::decodeRequest(b); }},
        {"transcription", WhisperWire::encodeTranscription(twoSegments()),
         [](auto b) { WhisperWire::decodeTranscription(b); }},
        {"languages", WhisperWire::encodeLanguages({{"en", 1.0}}), [](auto b) { WhisperWire::decodeLanguages(b); }},
        {"samples", WhisperWire::encodeSamples(samples), [](auto b) { WhisperWire::decodeSamples(b); }},
    };
    for (const auto& message : messages) {
        SCOPED_TRACE(message.what);
        // The untouched message must decode first, otherwise the throws below could come from a
        // bad sample and not from the cut.
        EXPECT_NO_THROW(message.decode(message.bytes));
        // Starts at 0, so an empty message is refused too, and stops one byte short of the whole.
        for (std::size_t cut = 0; cut < message.bytes.size(); ++cut)
            EXPECT_THROW(message.decode(std::string_view(message.bytes).substr(0, cut)), WhisperWire::Error) << cut;
        // Decoding has to use up the message exactly; a single zero byte left over is an error.
        EXPECT_THROW(message.decode(message.bytes + '\0'), WhisperWire::Error);
    }
    // Read as a 32-bit count, these four bytes announce 4294967295 elements with nothing behind
    // them.
    std::string huge(4, '\xff');
    EXPECT_THROW(WhisperWire::decodeSamples(huge), WhisperWire::Error);
    EXPECT_THROW(WhisperWire::decodeLanguages(huge), WhisperWire::Error);
    // With no languages the message ends in the one-byte flag and a four-byte count of zero, so
    // the flag sits five bytes from the end whatever comes before it. In a message of 100 bytes
    // that is index 95.
    auto unranked = twoSegments();
    unranked.languages.clear();
    auto badFlag = WhisperWire::encodeTranscription(unranked);
    badFlag[badFlag.size() - 1 - sizeof(std::uint32_t)] = 2;  // givenUp, before the languages' count
    EXPECT_THROW(WhisperWire::decodeTranscription(badFlag), WhisperWire::Error);
    // A request for no thread at all is not the program's.
    request.threads = 0;
    // The same request decoded without error in the table above, so the thread count alone causes
    // the refusal.
    EXPECT_THROW(WhisperWire::decodeRequest(WhisperWire::encodeRequest(samples, request)), WhisperWire::Error);
}

// A connected pair of stream sockets, each end closed by its UniqueFd. A test resets theirs early
// to let the reader see the end of the stream.
struct Pair {
    UniqueFd ours, theirs;
    Pair() {
        int ends[2];
        EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
        ours.reset(ends[0]);
        theirs.reset(ends[1]);
    }
    // Writes on the calling thread before anything reads, so the bytes must fit the socket's
    // buffer; larger streams need a writer thread.
    void send(const std::string& bytes) {
        ASSERT_EQ(::write(theirs.get(), bytes.data(), bytes.size()), ssize_t(bytes.size()));
    }
};

// A header as a peer could write one, right or wrong in any of its fields.
std::string header(std::uint32_t length, std::uint8_t kind, std::uint64_t id = 1,
                   std::string_view magic = std::string_view(WhisperWire::kMagic, sizeof WhisperWire::kMagic),
                   std::uint8_t version = WhisperWire::kVersion) {
    // Builds the layout by hand, apart from encodeFrame, so the two can be compared: magic, one
    // byte of version, four of length, one of kind, eight of id. With a four-byte magic that makes
    // 18 bytes, the integers in the machine's own byte order.
    std::string bytes(magic);
    bytes.push_back(static_cast<char>(version));
    bytes.append(reinterpret_cast<const char*>(&length), sizeof length);
    bytes.push_back(static_cast<char>(kind));
    bytes.append(reinterpret_cast<const char*>(&id), sizeof id);
    return bytes;
}

// Every kind of frame crosses with its id and payload, and each opens with the wire's magic and
// version, as a peer of this build writes them.
TEST(WhisperWireTests, FramesCrossWithTheMagicAndVersion) {
    // The payloads include one longer than a single length byte could express and one with a zero
    // byte inside, whose size is given because a plain literal would stop there. The largest id
    // fills all eight bytes.
    const struct {
        Kind kind;
        std::uint64_t id;
        std::string payload;
    } frames[] = {
        {Kind::ready, 0, ""},
        {Kind::loadFailed, 0, "The folder holds no model."},
        {Kind::transcribe, 1, std::string(300, '\x7f')},
        {Kind::detect, 2, std::string("\0\1\2", 3)},
        {Kind::cancel, 1, ""},
        {Kind::transcribed, 1, "heard"},
        {Kind::detected, 2, "languages"},
        {Kind::failed, ~std::uint64_t(0), "why"},
    };
    std::string stream;
    for (const auto& frame : frames) {
        SCOPED_TRACE(static_cast<int>(frame.kind));
        const auto bytes = WhisperWire::encodeFrame(frame.kind, frame.id, frame.payload);
        EXPECT_EQ(bytes, header(std::uint32_t(frame.payload.size()), static_cast<std::uint8_t>(frame.kind), frame.id) +
                             frame.payload);
        stream += bytes;
    }
    Pair pair;
    pair.send(stream);
    pair.theirs.reset();
    WhisperWire::FrameReader reader(pair.ours.get());
    for (const auto& frame : frames) {
        SCOPED_TRACE(static_cast<int>(frame.kind));
        const auto read = reader.next();
        ASSERT_TRUE(read);
        EXPECT_EQ(read->kind, frame.kind);
        EXPECT_EQ(read->id, frame.id);
        EXPECT_EQ(read->payload, frame.payload);
    }
    // A stream that ends between frames is a normal end and gives nullopt; one that ends inside a
    // frame throws instead.
    EXPECT_EQ(reader.next(), std::nullopt);
}

// Frames come whole however the stream cuts them.
TEST(WhisperWireTests, FramesAreReadWholeHoweverTheStreamCutsThem) {
    Pair pair;
    const std::string payload(200000, 'x');
    const auto bytes =
        WhisperWire::encodeFrame(Kind::transcribed, 42, payload) + WhisperWire::encodeFrame(Kind::cancel, 7, {});
    // The stream may be larger than the socket's buffer, where a write blocks until someone reads,
    // so writing and reading need separate threads.
    std::thread writer([&] {
        for (std::size_t at = 0; at < bytes.size();) {
            // The steps come out as 1, 70001, 1, 70001, 1 and then the rest: offset 0 divides by
            // three, 1 does not, 70002 does, and so on. The first write thus splits the magic, and
            // the last carries the end of one frame together with the whole of the next.
            const auto step = std::min<std::size_t>(at % 3 == 0 ? 1 : 70001, bytes.size() - at);
            ASSERT_EQ(::write(pair.theirs.get(), bytes.data() + at, step), ssize_t(step));
            at += step;
        }
        pair.theirs.reset();
    });
    WhisperWire::FrameReader reader(pair.ours.get());
    auto first = reader.next();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->kind, Kind::transcribed);
    EXPECT_EQ(first->id, 42u);
    EXPECT_EQ(first->payload, payload);
    auto second = reader.next();
    ASSERT_TRUE(second);
    EXPECT_EQ(second->kind, Kind::cancel);
    EXPECT_EQ(second->id, 7u);
    EXPECT_EQ(reader.next(), std::nullopt);
    // The thread uses pair and bytes by reference, so it must finish before they go.
    writer.join();
}

// A header without the magic or of another version, a frame of no known kind or past any message's
// length, and a stream that breaks off inside a frame are refused, whatever follows them: the
// reader never takes bytes for a frame that a good one comes after.
TEST(WhisperWireTests, BadFramesAreRefused) {
    const auto good = WhisperWire::encodeFrame(Kind::transcribed, 1, "heard");
    const auto cancel = static_cast<std::uint8_t>(Kind::cancel);
    // The highest known kind; together with kind 0, one past it tests both edges of the range.
    const auto last = static_cast<std::uint8_t>(Kind::failed);
    // Entries with no good frame behind them break off early: seven bytes stop two into the
    // length, and the last one announces ten bytes of payload but brings three.
    const struct {
        const char* what;
        std::string bytes;
    } broken[] = {
        {"no magic", header(0, cancel, 1, std::string_view("\0\0\0\0", 4)) + good},
        {"another program's magic", header(0, cancel, 1, "GET ") + good},
        {"the magic's bytes turned", header(0, cancel, 1, "wWvC") + good},
        {"the magic one byte on", good.substr(1) + good},
        {"version 0", header(0, cancel, 1, std::string_view(WhisperWire::kMagic, 4), 0) + good},
        {"a later version",
         header(0, cancel, 1, std::string_view(WhisperWire::kMagic, 4), std::uint8_t(WhisperWire::kVersion + 1)) +
             good},
        {"the last version there can be", header(0, cancel, 1, std::string_view(WhisperWire::kMagic, 4), 0xff) + good},
        {"no known kind", header(0, 0) + good},
        {"a kind past the last", header(0, last + 1) + good},
        {"too long", header(WhisperWire::kMaxPayload + 1, cancel) + good},
        {"ends inside the magic", header(0, cancel).substr(0, 2)},
        {"ends after the magic", header(0, cancel).substr(0, 4)},
        {"ends after the version", header(0, cancel).substr(0, 5)},
        {"ends inside the length", header(0, cancel).substr(0, 7)},
        {"ends inside the id", header(0, cancel).substr(0, header(0, cancel).size() - 1)},
        {"ends inside the payload", header(10, cancel) + "abc"},
    };
    for (const auto& frame : broken) {
        SCOPED_TRACE(frame.what);
        Pair pair;
        pair.send(frame.bytes);
        // Without this close, next() would wait for the rest of a cut frame and the test would
        // hang.
        pair.theirs.reset();
        WhisperWire::FrameReader reader(pair.ours.get());
        EXPECT_THROW(reader.next(), WhisperWire::Error);
    }
    // A good frame before a bad one still comes; the bad one is refused after it.
    Pair pair;
    pair.send(good + header(0, cancel, 1, "GET ") + good);
    pair.theirs.reset();
    WhisperWire::FrameReader reader(pair.ours.get());
    const auto first = reader.next();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->payload, "heard");
    EXPECT_THROW(reader.next(), WhisperWire::Error);
}

TEST(WhisperWireTests, AFrameToAPeerThatWentIsNotSent) {
    Pair pair;
    // Writing to a closed stream socket raises SIGPIPE by default, which would end the process, so
    // reaching a false result also shows that the signal did not.
    pair.theirs.reset();
    EXPECT_FALSE(WhisperWire::writeFrame(pair.ours.get(), Kind::ready, 0, {}));
}

}  // namespace
}  // namespace corvane
