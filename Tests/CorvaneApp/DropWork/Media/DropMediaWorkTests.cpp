/*
 * Puts the DropMediaWork operations to work on real clips and judges the files they write. The
 * fixture makes its sources with ffmpeg in a temporary folder, and the tests read the results back
 * with ffprobe, ImageMagick's identify or plain byte reads, so DropMediaWork is not checked by its
 * own readers. A test goes from source to operation to output path and then compares codecs,
 * sizes, rates or the container's brand. Refusals are checked through the case that the thrown
 * DropWork::Failure carries. The command-line tools must be installed, since a missing ffmpeg
 * leaves a test without its source.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "CorvaneApp/DropWork/DropWorkFailure.hpp"
#include "CorvaneApp/DropWork/Media/DropMediaWork.hpp"
#include "Support/ChildProcess.hpp"
#include "Support/TestEnvironment.hpp"

using namespace corvane;
namespace fs = std::filesystem;

namespace {

using Failure = DropWork::Failure;

// Given to each child process here, so a tool that hangs fails the test instead of stalling the
// run.
constexpr auto kLimit = std::chrono::seconds(120);

// Blank lines are dropped, so the number of entries equals the number of streams or frames the
// tool printed.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> found;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) found.push_back(line);
    return found;
}

class DropMediaWorkTest : public ::testing::Test {
protected:
    // A clip made by ffmpeg from its test sources.
    fs::path clip(const std::string& name, const std::vector<std::string>& arguments) {
        const fs::path path = folder.path() / name;
        // The output path has to come last: ffmpeg applies options to the file that follows them.
        // With -y it overwrites without asking, as nobody is there to answer.
        std::vector<std::string> all = {"-hide_banner", "-loglevel", "error", "-y"};
        all.insert(all.end(), arguments.begin(), arguments.end());
        all.push_back(path.string());
        const test::ChildRun run = test::ChildProcess::run("ffmpeg", all, {}, kLimit);
        // An ASSERT cannot stand here, because it returns without a value. After a failed run the
        // caller still gets the path and goes on with a missing or partial file.
        EXPECT_EQ(run.exitStatus, 0) << run.err;
        return path;
    }
    fs::path video(const std::string& name, double seconds, const std::string& size, bool sound,
                   const std::vector<std::string>& codec) {
        std::vector<std::string> arguments = {"-f", "lavfi", "-i",
                                              "testsrc2=size=" + size + ":rate=25:duration=" + std::to_string(seconds)};
        // The tone becomes a second input. It must be added before the codec arguments, which
        // belong to the output and so follow the last input.
        if (sound) {
            arguments.insert(
                arguments.end(),
                {"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000:duration=" + std::to_string(seconds)});
        }
        arguments.insert(arguments.end(), codec.begin(), codec.end());
        return clip(name, arguments);
    }
    fs::path out(const std::string& name) { return folder.path() / name; }

    // One line per stream: its kind and the asked entries, as ffprobe reads them.
    static std::vector<std::string> streams(const fs::path& file, const std::string& entries) {
        // With p=0 the section name is left out. The fields come in ffprobe's own order and those
        // a stream lacks are skipped: asking for codec_type,codec_name,width,height gives
        // "h264,video,640,360" for a video and "aac,audio" for a sound.
        const test::ChildRun run = test::ChildProcess::run(
            "ffprobe", {"-v", "error", "-show_entries", "stream=" + entries, "-of", "csv=p=0", file.string()}, {},
            kLimit);
        EXPECT_EQ(run.exitStatus, 0) << run.err;
        return lines(run.out);
    }
    static std::string brand(const fs::path& file) {
        const test::ChildRun run = test::ChildProcess::run(
            "ffprobe", {"-v", "error", "-show_entries", "format_tags=major_brand", "-of", "csv=p=0", file.string()}, {},
            kLimit);
        // Brands are four characters padded with spaces, so "qt  " becomes "qt". On empty output
        // find_last_not_of gives npos, npos + 1 wraps to 0, and the result is an empty string that
        // fails the caller's comparison.
        return run.out.substr(0, run.out.find_last_not_of(" \n") + 1);
    }

    // Catches Failure alone. Any other exception passes through and fails the test, so a system
    // error cannot pass for a refusal.
    static Failure::Case failureOf(const std::function<void()>& work) {
        try {
            work();
        } catch (const Failure& failure) {
            return failure.failure();
        }
        ADD_FAILURE() << "no failure";
        // Only fills the return value once the failure is recorded. No test here expects noWords,
        // so the comparison fails too.
        return Failure::Case::noWords;
    }

    // GoogleTest builds a new fixture for each test, so names such as clip.mov can be used again
    // without clashing.
    test::TemporaryFolder folder;
};

TEST_F(DropMediaWorkTest, GifTakesATenthOfASecondPerFrameFittedInto480) {
    const fs::path source = video("clip.mov", 4.2, "1280x720", true, {"-c:v", "mpeg4", "-q:v", "5", "-shortest"});
    DropMediaWork::gif(source, out("clip.gif"));
    // identify prints one line per frame, with %T the delay in hundredths of a second. So "10 480
    // 270" is a tenth of a second at 1280x720 scaled by 0.375, and 4.2 seconds make 42 lines.
    const test::ChildRun run =
        test::ChildProcess::run("identify", {"-format", "%T %w %h\n", out("clip.gif").string()}, {}, kLimit);
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    const auto frames = lines(run.out);
    EXPECT_EQ(frames.size(), 42u);
    for (const std::string& frame : frames) EXPECT_EQ(frame, "10 480 270");
}

TEST_F(DropMediaWorkTest, GifOfALongClipStopsAtTenSecondsAndTurnsRotatedVideoUpright) {
    const fs::path source = video("long.mp4", 12, "320x240", false, {"-c:v", "libx264", "-preset", "ultrafast"});
    // The streams are copied, so the stored pictures stay 320x240 and only the metadata asks for a
    // turn. Frames of 240x320 therefore show that the turn was applied to the pixels.
    const fs::path turned = clip("turned.mp4", {"-i", source.string(), "-c", "copy", "-metadata:s:v:0", "rotate=90"});
    DropMediaWork::gif(turned, out("long.gif"));
    const test::ChildRun run =
        test::ChildProcess::run("identify", {"-format", "%T %w %h\n", out("long.gif").string()}, {}, kLimit);
    const auto frames = lines(run.out);
    // Twelve seconds would give 120 frames; the cap at ten leaves 100.
    EXPECT_EQ(frames.size(), 100u);
    for (const std::string& frame : frames) EXPECT_EQ(frame, "10 240 320");
}

TEST_F(DropMediaWorkTest, Mp4IsH264AndAacInMpeg4) {
    // Neither source codec is one the result may hold, so a plain stream copy would fail the
    // check.
    const fs::path source =
        video("clip.mov", 1.5, "640x360", true, {"-c:v", "mpeg4", "-c:a", "pcm_s16le", "-shortest"});
    DropMediaWork::mp4(source, out("clip.mp4"));
    EXPECT_EQ(streams(out("clip.mp4"), "codec_type,codec_name,width,height"),
              (std::vector<std::string>{"h264,video,640,360", "aac,audio"}));
    EXPECT_EQ(brand(out("clip.mp4")), "isom");
}

TEST_F(DropMediaWorkTest, WithoutSoundCopiesTheVideoAndDropsTheSound) {
    const fs::path source = video("clip.mov", 1.5, "640x360", true, {"-c:v", "mpeg4", "-shortest"});
    DropMediaWork::withoutSound(source, out("quiet.mp4"));
    // The codec is still mpeg4, not the h264 that a new encoding gives below, which shows that the
    // stream was copied.
    EXPECT_EQ(streams(out("quiet.mp4"), "codec_type,codec_name"), (std::vector<std::string>{"mpeg4,video"}));
    EXPECT_EQ(brand(out("quiet.mp4")), "isom");

    // A stream MPEG-4 cannot hold as it is is encoded again; the extension picks QuickTime.
    const fs::path raw = video("raw.avi", 1, "320x240", true, {"-c:v", "ffv1", "-shortest"});
    DropMediaWork::withoutSound(raw, out("quiet.MOV"));
    EXPECT_EQ(streams(out("quiet.MOV"), "codec_type,codec_name"), (std::vector<std::string>{"h264,video"}));
    EXPECT_EQ(brand(out("quiet.MOV")), "qt");

    // A file with sound but no video leaves nothing to keep, so it is refused.
    const fs::path song = clip("song.wav", {"-f", "lavfi", "-i", "sine=duration=1"});
    EXPECT_EQ(failureOf([&] { DropMediaWork::withoutSound(song, out("song.mp4")); }), Failure::Case::unreadable);
}

TEST_F(DropMediaWorkTest, SoundOnlyIsAacInM4a) {
    const fs::path source = video("clip.mov", 1.5, "320x240", true, {"-c:v", "mpeg4", "-shortest"});
    DropMediaWork::m4a(source, out("clip.m4a"));
    // The single entry shows that the video is gone; 48000 is the rate of the tone that video()
    // adds.
    EXPECT_EQ(streams(out("clip.m4a"), "codec_type,codec_name,sample_rate"),
              (std::vector<std::string>{"aac,audio,48000"}));
    EXPECT_EQ(brand(out("clip.m4a")), "M4A");

    const fs::path silent = video("silent.mov", 1, "320x240", false, {"-c:v", "mpeg4"});
    EXPECT_EQ(failureOf([&] { DropMediaWork::m4a(silent, out("silent.m4a")); }), Failure::Case::noSound);
}

TEST_F(DropMediaWorkTest, PcmKeepsRateAndChannelsIn16Bits) {
    const fs::path mono = clip("mono.m4a", {"-f", "lavfi", "-i", "sine=sample_rate=44100:duration=2", "-c:a", "aac"});
    DropMediaWork::pcm(mono, AudioFormat::wav, out("mono.wav"));
    EXPECT_EQ(streams(out("mono.wav"), "codec_name,sample_rate,channels"),
              (std::vector<std::string>{"pcm_s16le,44100,1"}));

    // Longer than one block of 65,536 frames, so the blocks join.
    const fs::path stereo = clip("stereo.wav", {"-f", "lavfi", "-i", "sine=sample_rate=48000:duration=3", "-ac", "2"});
    DropMediaWork::pcm(stereo, AudioFormat::aiff, out("stereo.aiff"));
    EXPECT_EQ(streams(out("stereo.aiff"), "codec_name,sample_rate,channels,duration_ts"),
              (std::vector<std::string>{"pcm_s16be,48000,2,144000"}));
    // Plain AIFF, not AIFF-C: the form names "AIFF" and no compression chunk follows.
    {
        // An AIFF file starts with "FORM", a four-byte size and the form type, hence the type at
        // offset 8. The read below goes on from byte 12 and looks for FVER, the version chunk that
        // AIFF-C requires.
        std::ifstream in(out("stereo.aiff"), std::ios::binary);
        std::string head(12, '\0');
        in.read(head.data(), 12);
        EXPECT_EQ(head.substr(0, 4), "FORM");
        EXPECT_EQ(head.substr(8, 4), "AIFF");
        const std::string whole(std::istreambuf_iterator<char>(in), {});
        EXPECT_EQ(whole.find("FVER"), std::string::npos);
    }

    const fs::path words = folder.path() / "words.txt";
    test::writeFile(words, "not a sound\n");
    EXPECT_EQ(failureOf([&] { DropMediaWork::pcm(words, AudioFormat::wav, out("words.wav")); }),
              Failure::Case::unreadable);
}

TEST_F(DropMediaWorkTest, SmallerTriesTheLadderUntilTheCopyIsSmaller) {
    // A big, loosely compressed source gives a smaller copy in a QuickTime movie by its extension.
    const fs::path big = video("big.mov", 1, "1920x1080", true, {"-c:v", "mpeg4", "-q:v", "1", "-shortest"});
    DropMediaWork::smaller(big, out("big copy.mov"));
    EXPECT_LT(fs::file_size(out("big copy.mov")), fs::file_size(big));
    // 1280x720 is the box of hd720, the first preset on the ladder for a source 1920 wide.
    EXPECT_EQ(streams(out("big copy.mov"), "codec_type,codec_name,width,height"),
              (std::vector<std::string>{"h264,video,1280,720", "aac,audio"}));
    EXPECT_EQ(brand(out("big copy.mov")), "qt");

    // A source squeezed as far as it goes is already small.
    const fs::path tiny =
        video("tiny.mp4", 1, "320x240", false, {"-c:v", "libx264", "-crf", "51", "-preset", "veryslow"});
    EXPECT_EQ(failureOf([&] { DropMediaWork::smaller(tiny, out("tiny copy.mp4")); }), Failure::Case::alreadySmall);
    // The refusal comes after a copy was written, and that copy stays. A file at the output path
    // is thus no sign of success.
    EXPECT_TRUE(fs::exists(out("tiny copy.mp4")));
}

TEST_F(DropMediaWorkTest, WhatIsNotThereIsUnreadable) {
    const fs::path song = clip("song.wav", {"-f", "lavfi", "-i", "sine=duration=1"});
    EXPECT_EQ(failureOf([&] { DropMediaWork::gif(song, out("song.gif")); }), Failure::Case::unreadable);
    EXPECT_EQ(failureOf([&] { DropMediaWork::smaller(song, out("song.mp4")); }), Failure::Case::unreadable);
    // The sound itself can be read here, but a bare tone holds no words, so the case differs from
    // the two above.
    EXPECT_EQ(failureOf([&] { DropMediaWork::writtenOut(song); }), Failure::Case::noSpeech);
    // A missing file is the system's error, not a Failure, so callers have to handle both kinds.
    EXPECT_THROW(DropMediaWork::mp4(folder.path() / "gone.mov", out("gone.mp4")), std::system_error);
    // Bytes that are no video: unreadable, with the library's reason in the log only.
    test::LogCapture log;
    const fs::path noise = folder.path() / "noise.mov";
    test::writeFile(noise, std::string(4096, '\x5a'));
    EXPECT_EQ(failureOf([&] { DropMediaWork::mp4(noise, out("noise.mp4")); }), Failure::Case::unreadable);
    EXPECT_EQ(failureOf([&] { DropMediaWork::gif(noise, out("noise.gif")); }), Failure::Case::unreadable);
    // The words after the last colon are FFmpeg's own text for invalid data, so this check depends
    // on its wording.
    EXPECT_TRUE(log.contains("shelf", "drop box: could not open: Invalid data found when processing input"));
}

}  // namespace
