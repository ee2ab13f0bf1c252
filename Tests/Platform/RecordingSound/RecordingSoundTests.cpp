/*
 * Measures small local files through RecordingSound and watches what that does to the process. The
 * first test checks that the FFmpeg libraries are mapped only once a length has been asked for,
 * then goes below length() to the entries table and runs open, decodeMore and close by hand. The
 * others hand it plain text, an empty file, a missing path and playlists. The load test has to run
 * before anything else in its process measures a recording, because it begins by expecting nothing
 * loaded.
 */
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "Foundation/UniqueFd.hpp"
#include "Platform/RecordingSound/RecordingSoundEntries.hpp"
#include "Support/ChildProcess.hpp"
#include "Support/TestEnvironment.hpp"

namespace corvane {
namespace {

// Linux lists the files mapped into the process by path here, so a loaded shared library is found
// by part of its name.
bool mapped(std::string_view library) { return test::readFile("/proc/self/maps").find(library) != std::string::npos; }

class RecordingSoundTest : public test::IsolatedTest {
protected:
    // Two seconds of a tone, 16 kHz mono.
    std::filesystem::path tone() {
        const auto path = home.root() / "tone.wav";
        const auto run = test::ChildProcess::run(
            "sox", {"-n", "-r", "16000", "-c", "1", "-b", "16", path.string(), "synth", "2", "sine", "440"}, {},
            std::chrono::seconds(60));
        EXPECT_EQ(run.exitStatus, 0) << run.err;
        return path;
    }
};

// One test for the load, since the module opens once a process: nothing of FFmpeg before.
TEST_F(RecordingSoundTest, FFmpegLoadsWithTheFirstRecordingMeasured) {
    EXPECT_FALSE(RecordingSound::tried());
    EXPECT_FALSE(mapped("libavformat.so"));
    EXPECT_FALSE(mapped("libavcodec.so"));
    const auto length = RecordingSound::length(tone());
    ASSERT_TRUE(length.has_value());
    EXPECT_NEAR(*length, 2.0, 0.01);
    EXPECT_TRUE(RecordingSound::tried());
    EXPECT_TRUE(mapped("libavformat.so"));

    const RecordingSoundEntries* entries = RecordingSound::entries();
    ASSERT_NE(entries, nullptr);
    RecordingSoundEntries::Opened opened;
    ASSERT_TRUE(entries->open(home.root() / "tone.wav", "wav", opened));
    EXPECT_EQ(opened.rate, 16000);
    EXPECT_EQ(opened.channels, 1U);
    EXPECT_EQ(opened.description, "16000 Hz, 1 ch, s16");
    std::vector<float> samples;
    std::string problem;
    RecordingSoundEntries::Decoded decoded = RecordingSoundEntries::Decoded::more;
    // One vector goes through all the calls, so each must append: 2 s at 16000 Hz in one channel
    // ends as 32000 floats. Any state but `more` leaves the loop, so a failure ends it too and
    // `problem` is printed below.
    while (decoded == RecordingSoundEntries::Decoded::more)
        decoded = entries->decodeMore(opened.sound, opened.channels, samples, problem);
    entries->close(opened.sound);
    EXPECT_EQ(decoded, RecordingSoundEntries::Decoded::ended) << problem;
    EXPECT_EQ(samples.size(), 32000U);
}

TEST_F(RecordingSoundTest, WhatIsNoRecordingHasNoLength) {
    const struct {
        const char* name;
        const char* content;
    } cases[] = {{"words.wav", "plain words, no sound"}, {"empty.mp3", ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::writeFile(home.root() / c.name, c.content);
        EXPECT_EQ(RecordingSound::length(home.root() / c.name), std::nullopt);
    }
    EXPECT_EQ(RecordingSound::length(home.root() / "missing.wav"), std::nullopt);
}

// A playlist dropped as a recording is measured as a local file only: the address it names is
// never asked.
TEST_F(RecordingSoundTest, APlaylistsAddressIsNeverAsked) {
    // Non-blocking, so that accept() below fails at once when no connection is waiting instead of
    // hanging the test.
    UniqueFd listener(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0));
    ASSERT_TRUE(listener.valid());
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(listener.get(), reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener.get(), 4), 0);
    socklen_t size = sizeof address;
    // The port was left at zero for bind, which lets the kernel pick a free one; it has to be read
    // back before the URL can name it.
    ASSERT_EQ(::getsockname(listener.get(), reinterpret_cast<sockaddr*>(&address), &size), 0);
    const std::string url = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/call.wav";
    for (const char* name : {"call.m3u", "call.m3u8"}) {
        SCOPED_TRACE(name);
        test::writeFile(home.root() / name, std::string("#EXTM3U\n#EXTINF:10,\n") + url + "\n");
        // The length is ignored on purpose: only whether a connection was made counts here.
        RecordingSound::length(home.root() / name);
        // Measuring is synchronous: a connection it made would be waiting here now.
        EXPECT_LT(::accept(listener.get(), nullptr, nullptr), 0);
    }
}

}  // namespace
}  // namespace corvane
