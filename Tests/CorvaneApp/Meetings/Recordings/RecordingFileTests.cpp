/*
 * Opens sound files made on the spot by sox, flite and ffmpeg, and checks rate, channels, length,
 * date and the samples read from them. RecordingFile::open gives null for what it refuses;
 * otherwise read() is called again and again for mono samples until an empty chunk marks the end.
 * The later tests offer things that merely carry a recording's name, such as playlists, a FIFO or
 * a device, and check that they are refused without a connection or a wait.
 */
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <numeric>

#include "CorvaneApp/Meetings/RecordingSound/RecordingSoundEntries.hpp"
#include "CorvaneApp/Meetings/Recordings/RecordingFile.hpp"
#include "Foundation/UniqueFd.hpp"
#include "Support/ChildProcess.hpp"
#include "Support/TestEnvironment.hpp"

namespace corvane {
namespace {

class RecordingFileTest : public test::IsolatedTest {
protected:
    // The program writes the file itself, so its arguments must name the same path as `name` does.
    // A failing program is recorded, but the path is still returned and the test goes on.
    std::filesystem::path made(const std::string& name, const std::string& program,
                               const std::vector<std::string>& arguments) {
        auto run = test::ChildProcess::run(program, arguments, {}, std::chrono::seconds(60));
        EXPECT_EQ(run.exitStatus, 0) << program << ": " << run.err;
        return home.root() / name;
    }
    // Two seconds of a 440 Hz tone at 0.5 on the left and silence on the right, 44.1 kHz.
    std::filesystem::path stereoTone(const std::string& name) {
        // Two sines are made, remix passes the first through and takes the second at volume 0,
        // then vol halves the result.
        return made(name, "sox",
                    {"-n", "-r", "44100", "-c", "2", "-b", "16", (home.root() / name).string(), "synth", "2", "sine",
                     "440", "sine", "440", "remix", "1", "2v0", "vol", "0.5"});
    }
};

TEST_F(RecordingFileTest, AWaveIsReadAsMonoAtItsOwnRate) {
    auto path =
        made("talk.wav", "flite",
             {"-voice", "rms", "-t", "The weekly numbers look good.", "-o", (home.root() / "talk.wav").string()});
    auto file = RecordingFile::open(path);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->sampleRate(), 16000);
    EXPECT_EQ(file->channels(), 1U);
    EXPECT_GT(file->seconds(), 1);
    EXPECT_EQ(file->recordedAt(), std::nullopt);
    int64_t total = 0;
    while (!file->atEnd()) {
        // The size asked for is an upper limit; a chunk may be shorter, so the samples are added
        // up rather than assumed.
        auto chunk = file->read(8000);
        EXPECT_LE(chunk.size(), 8000U);
        total += static_cast<int64_t>(chunk.size());
        // Ends the loop even if atEnd() were to stay false, so that a file giving no more samples
        // can't hang the test.
        if (chunk.empty()) break;
    }
    // Sixteen samples at 16 kHz are one millisecond.
    EXPECT_NEAR(static_cast<double>(total), file->seconds() * 16000, 16);
    EXPECT_TRUE(file->read(8000).empty());
}

TEST_F(RecordingFileTest, ChannelsAreAveragedIntoOne) {
    auto file = RecordingFile::open(stereoTone("tone.wav"));
    ASSERT_TRUE(file);
    EXPECT_EQ(file->channels(), 2U);
    EXPECT_EQ(file->sampleRate(), 44100);
    // One second of the tone holds 440 periods, so its peak is surely among these samples. Adding
    // the channels, or taking the left one alone, would give 0.5 instead of 0.25.
    auto samples = file->read(44100);
    ASSERT_EQ(samples.size(), 44100U);
    float peak = 0;
    for (float s : samples) peak = std::max(peak, std::fabs(s));
    EXPECT_NEAR(peak, 0.25F, 0.01F) << "half the left channel's 0.5, the right being silent";
}

TEST_F(RecordingFileTest, AnMpeg4RecordingKnowsWhenItWasMade) {
    auto wav = stereoTone("tone.wav");
    auto path = made("talk.m4a", "ffmpeg",
                     {"-loglevel", "error", "-i", wav.string(), "-metadata", "creation_time=2024-05-02T10:15:00Z",
                      (home.root() / "talk.m4a").string()});
    auto file = RecordingFile::open(path);
    ASSERT_TRUE(file);
    ASSERT_TRUE(file->recordedAt());
    EXPECT_EQ(file->recordedAt()->iso8601(), "2024-05-02T10:15:00Z");
    EXPECT_NEAR(file->seconds(), 2, 0.1);
    size_t total = 0;
    for (auto chunk = file->read(22050); !chunk.empty(); chunk = file->read(22050)) total += chunk.size();
    // Two seconds at 44.1 kHz are 88200 samples. AAC codes frames of 1024 samples and pads the
    // ends, so the total may be off by two frames.
    EXPECT_NEAR(static_cast<double>(total), 88200, 2048);
}

TEST_F(RecordingFileTest, WhatOnlyLooksLikeARecordingOpensNothing) {
    // A listening socket that the playlist names: nothing may connect to it.
    UniqueFd listener(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    ASSERT_TRUE(listener);
    sockaddr_in address{};
    // The port stays 0 from the zeroed struct, so bind picks a free one; getsockname then reads it
    // back for the playlist.
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(listener.get(), reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener.get(), 4), 0);
    socklen_t length = sizeof address;
    ::getsockname(listener.get(), reinterpret_cast<sockaddr*>(&address), &length);
    const std::string port = std::to_string(ntohs(address.sin_port));

    // The list below names this real tone, so following the list would give sound. Null shows that
    // it wasn't followed.
    auto wav = stereoTone("tone.wav");
    struct Case {
        std::string name;
        std::string contents;
    } cases[] = {
        {"notes.mp3", "These are words, not sound.\n"},
        {"stream.m4a",
         "#EXTM3U\n#EXT-X-TARGETDURATION:10\n#EXTINF:10,\nhttp://127.0.0.1:" + port + "/segment.ts\n#EXT-X-ENDLIST\n"},
        {"list.wav", "ffconcat version 1.0\nfile '" + wav.string() + "'\n"},
        {"empty.wav", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::writeFile(home.root() / c.name, c.contents);
        EXPECT_EQ(RecordingFile::open(home.root() / c.name), nullptr);
    }
    EXPECT_EQ(RecordingFile::open(home.root() / "missing.wav"), nullptr);
    // The socket is non-blocking, so this returns at once. The kernel completes a connection in
    // the backlog before anyone accepts it, so one made during open would still be found here.
    int accepted = ::accept(listener.get(), nullptr, nullptr);
    EXPECT_LT(accepted, 0) << "the playlist's address was asked";
    if (accepted >= 0) ::close(accepted);
}

// What is not a regular file is refused at once: a FIFO would hold the open until a writer came,
// a device would be read forever. A link to a recording still opens.
TEST_F(RecordingFileTest, OnlyARegularFileIsOpenedAndNothingElseIsWaitedFor) {
    // Everything made here ends in .wav, so a refusal can't be due to the name.
    const auto fifo = home.root() / "held.wav";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const auto linkToFifo = home.root() / "link-to-held.wav";
    // Links are judged by what they point to: this one must be refused and the link to the tone
    // must open.
    std::filesystem::create_symlink(fifo, linkToFifo);
    const auto folder = home.root() / "folder.wav";
    std::filesystem::create_directory(folder);
    const auto tone = stereoTone("tone.wav");
    const auto linkToTone = home.root() / "link-to-tone.wav";
    std::filesystem::create_symlink(tone, linkToTone);
    struct Case {
        std::filesystem::path path;
        bool opens;
    };
    const std::vector<Case> cases = {
        {fifo, false}, {linkToFifo, false}, {folder, false}, {"/dev/zero", false}, {home.root() / "missing.wav", false},
        {tone, true},  {linkToTone, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.string());
        // The three entry points must agree on each path. The FIFO has no writer, so an ordinary
        // blocking open of it would hang the test here.
        EXPECT_EQ(RecordingSound::isRegularFile(c.path), c.opens);
        EXPECT_EQ(RecordingFile::open(c.path) != nullptr, c.opens);
        EXPECT_EQ(RecordingSound::length(c.path).has_value(), c.opens);
    }
}

}  // namespace
}  // namespace corvane
