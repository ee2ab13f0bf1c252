#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <numeric>

#include "Foundation/UniqueFd.hpp"
#include "Platform/RecordingSound/RecordingFile.hpp"
#include "Platform/RecordingSound/RecordingSoundEntries.hpp"
#include "Support/ChildProcess.hpp"
#include "Support/TestEnvironment.hpp"

namespace corvane {
namespace {

class RecordingFileTest : public test::IsolatedTest {
protected:
    std::filesystem::path made(const std::string& name, const std::string& program,
                               const std::vector<std::string>& arguments) {
        auto run = test::ChildProcess::run(program, arguments, {}, std::chrono::seconds(60));
        EXPECT_EQ(run.exitStatus, 0) << program << ": " << run.err;
        return home.root() / name;
    }
    // Two seconds of a 440 Hz tone at 0.5 on the left and silence on the right, 44.1 kHz.
    std::filesystem::path stereoTone(const std::string& name) {
        return made(name, "sox",
                    {"-n", "-r", "44100", "-c", "2", "-b", "16", (home.root() / name).string(), "synth", "2", "sine",
                     "440", "sine", "440", "remix", "1", "2v0", "vol", "0.5"});
    }
    // Two seconds of a tone, 16 kHz mono, 16 bits: 64 000 bytes of sound behind a 44-byte header.
    std::filesystem::path monoTone(const std::string& name) {
        return made(
            name, "sox",
            {"-n", "-r", "16000", "-c", "1", "-b", "16", (home.root() / name).string(), "synth", "2", "sine", "440"});
    }
    // Every frame the file gives, a chunk at a time, up to its end; a chunk that cannot be decoded
    // fails the test.
    static int64_t readAll(RecordingFile& file) {
        int64_t total = 0;
        try {
            for (auto chunk = file.read(4096); !chunk.empty(); chunk = file.read(4096)) {
                for (float s : chunk) EXPECT_TRUE(std::isfinite(s) && std::fabs(s) <= 1.0F);
                total += static_cast<int64_t>(chunk.size());
            }
        } catch (const RecordingFile::ReadError& error) {
            ADD_FAILURE() << "read stopped after " << total << " frames: " << error.what();
            return total;
        }
        EXPECT_TRUE(file.atEnd());
        return total;
    }
    // Writes `value` as the little-endian 32-bit word at `at`.
    static void patch32(std::string& bytes, size_t at, uint32_t value) {
        ASSERT_LE(at + 4, bytes.size());
        for (int i = 0; i < 4; ++i) bytes[at + size_t(i)] = static_cast<char>((value >> (8 * i)) & 0xFF);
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
        auto chunk = file->read(8000);
        EXPECT_LE(chunk.size(), 8000U);
        total += static_cast<int64_t>(chunk.size());
        if (chunk.empty()) break;
    }
    EXPECT_NEAR(static_cast<double>(total), file->seconds() * 16000, 16);
    EXPECT_TRUE(file->read(8000).empty());
}

TEST_F(RecordingFileTest, ChannelsAreAveragedIntoOne) {
    auto file = RecordingFile::open(stereoTone("tone.wav"));
    ASSERT_TRUE(file);
    EXPECT_EQ(file->channels(), 2U);
    EXPECT_EQ(file->sampleRate(), 44100);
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
    EXPECT_NEAR(static_cast<double>(total), 88200, 2048);
}

TEST_F(RecordingFileTest, WhatOnlyLooksLikeARecordingOpensNothing) {
    // A listening socket that the playlist names: nothing may connect to it.
    UniqueFd listener(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    ASSERT_TRUE(listener);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(listener.get(), reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener.get(), 4), 0);
    socklen_t length = sizeof address;
    ::getsockname(listener.get(), reinterpret_cast<sockaddr*>(&address), &length);
    const std::string port = std::to_string(ntohs(address.sin_port));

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
    int accepted = ::accept(listener.get(), nullptr, nullptr);
    EXPECT_LT(accepted, 0) << "the playlist's address was asked";
    if (accepted >= 0) ::close(accepted);
}

TEST_F(RecordingFileTest, AnMp3IsReadWhole) {
    auto wav = monoTone("tone.wav");
    auto path =
        made("tone.mp3", "ffmpeg",
             {"-loglevel", "error", "-i", wav.string(), "-c:a", "libmp3lame", (home.root() / "tone.mp3").string()});
    auto file = RecordingFile::open(path);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->sampleRate(), 16000);
    EXPECT_EQ(file->channels(), 1U);
    EXPECT_NEAR(file->seconds(), 2, 0.1);
    // The encoder's delay and padding add part of a frame at either end.
    EXPECT_NEAR(static_cast<double>(readAll(*file)), 32000, 1152);
    ASSERT_TRUE(RecordingSound::length(path));
    EXPECT_NEAR(*RecordingSound::length(path), 2, 0.1);
}

// A file cut short is read as far as it goes, and a header cut short opens nothing: neither reads
// past what is there.
TEST_F(RecordingFileTest, ACutFileIsReadAsFarAsItGoes) {
    const std::string wave = test::readFile(monoTone("tone.wav"));
    auto wav = home.root() / "tone.wav";
    auto mp3 =
        made("tone.mp3", "ffmpeg",
             {"-loglevel", "error", "-i", wav.string(), "-c:a", "libmp3lame", (home.root() / "tone.mp3").string()});
    const std::string layer3 = test::readFile(mp3);
    ASSERT_EQ(wave.size(), 44U + 64000U);
    struct Case {
        std::string name;
        std::string bytes;
        bool opens;
        double frames;
        double within;
    };
    const std::vector<Case> cases = {
        // Half the sound after the header: the header still states two seconds.
        {"half.wav", wave.substr(0, 44 + 32000), true, 16000, 1},
        // An odd byte: the last sample is half there.
        {"odd.wav", wave.substr(0, 44 + 1001), true, 500, 1},
        // A header and no sound: it opens, holding nothing.
        {"header-only.wav", wave.substr(0, 44), true, 0, 0},
        {"cut-header.wav", wave.substr(0, 30), false, 0, 0},
        {"riff-only.wav", wave.substr(0, 4), false, 0, 0},
        // Half of an MP3, cut in the middle of a frame.
        {"half.mp3", layer3.substr(0, layer3.size() / 2 + 7), true, 16000, 1500},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::writeFile(home.root() / c.name, c.bytes);
        auto file = RecordingFile::open(home.root() / c.name);
        ASSERT_EQ(file != nullptr, c.opens);
        if (!file) continue;
        EXPECT_NEAR(static_cast<double>(readAll(*file)), c.frames, c.within);
    }
}

// Sizes and rates in a header come from whoever made the file: a header that states more than the
// file holds is read for what it holds, one whose rate or channels cannot be is refused.
TEST_F(RecordingFileTest, AHeaderIsNotTakenAtItsWord) {
    const std::string wave = test::readFile(monoTone("tone.wav"));
    ASSERT_EQ(wave.substr(36, 4), "data");
    struct Case {
        std::string name;
        size_t at;
        uint32_t value;
        bool opens;
    };
    const std::vector<Case> cases = {
        {"riff-size.wav", 4, 0xFFFFFFFFU, true},
        {"data-size.wav", 40, 0xFFFFFFF0U, true},
        {"no-data-size.wav", 40, 0, true},
        {"rate.wav", 24, 0xFFFFFFFFU, false},
        {"no-rate.wav", 24, 0, false},
        {"byte-rate.wav", 28, 0xFFFFFFFFU, true},
        {"channels.wav", 22, 0xFFFFU | (16U << 16), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string bytes = wave;
        if (c.at == 22)
            patch32(bytes, 20, 1U | ((c.value & 0xFFFFU) << 16));
        else
            patch32(bytes, c.at, c.value);
        test::writeFile(home.root() / c.name, bytes);
        auto file = RecordingFile::open(home.root() / c.name);
        ASSERT_EQ(file != nullptr, c.opens);
        if (!file) continue;
        EXPECT_EQ(file->sampleRate(), 16000);
        EXPECT_LE(file->seconds(), 2.01);
        EXPECT_GE(file->frames(), 0);
        EXPECT_LE(readAll(*file), 32000);
    }
}

// A recording whose header states close to four gigabytes of sound, 37 hours of it, in a sparse
// file: its length is what it states, and reading it begins at once without holding it all.
TEST_F(RecordingFileTest, AHugeStatedLengthIsMeasuredAndReadInChunks) {
    std::string bytes = test::readFile(monoTone("tone.wav"));
    const uint32_t data = 0xFFFFFFF0U;
    patch32(bytes, 4, data + 36);
    patch32(bytes, 40, data);
    const auto path = home.root() / "long.wav";
    test::writeFile(path, bytes);
    std::filesystem::resize_file(path, 44 + std::uintmax_t(data));
    const double stated = double(data) / 32000;
    auto file = RecordingFile::open(path);
    ASSERT_TRUE(file);
    EXPECT_NEAR(file->seconds(), stated, 1);
    EXPECT_NEAR(static_cast<double>(file->frames()), stated * 16000, 16000);
    for (int chunk = 0; chunk < 4; ++chunk) EXPECT_EQ(file->read(16000).size(), 16000U);
    EXPECT_FALSE(file->atEnd());
    const auto length = RecordingSound::length(path);
    ASSERT_TRUE(length);
    EXPECT_NEAR(*length, stated, 1);
}

// What is not a regular file is refused at once: a FIFO would hold the open until a writer came,
// a device would be read forever. A link to a recording still opens.
TEST_F(RecordingFileTest, OnlyARegularFileIsOpenedAndNothingElseIsWaitedFor) {
    const auto fifo = home.root() / "held.wav";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const auto linkToFifo = home.root() / "link-to-held.wav";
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
        EXPECT_EQ(RecordingSound::isRegularFile(c.path), c.opens);
        EXPECT_EQ(RecordingFile::open(c.path) != nullptr, c.opens);
        EXPECT_EQ(RecordingSound::length(c.path).has_value(), c.opens);
    }
}

}  // namespace
}  // namespace corvane
