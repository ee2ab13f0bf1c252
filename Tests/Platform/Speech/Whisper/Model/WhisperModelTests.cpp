// Whisper-tiny from the hub transcribing the LibriVox clips of pocketsphinx-testdata, checked
// against their transcription.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <future>
#include <nlohmann/json.hpp>
#include <span>

#include "Platform/ModelFiles/SafetensorsHeader.hpp"
#include "Platform/Speech/Whisper/Model/WhisperModel.hpp"
#include "Support/ChildProcess.hpp"
#include "Support/HubModel.hpp"
#include "Support/LibriVox.hpp"
#include "Support/SpokenWords.hpp"
#include "Support/TestEnvironment.hpp"
#include "Support/WavFile.hpp"

namespace corvane {
namespace {

struct Clip {
    std::string name;
    std::vector<float> samples;
    std::vector<std::string> words;
};

// Every clip with the words of its line in the transcription.
std::vector<Clip> clips() {
    std::vector<Clip> found;
    for (const auto& clip : test::libriVoxClips())
        found.push_back({clip.file.stem().string(), test::readWavAsFloats(clip.file), test::spokenWords(clip.words)});
    return found;
}

using test::wordErrorRate;

// English, with one option changed.
TranscriptionRequest inEnglish(const std::function<void(TranscriptionRequest&)>& change = {}) {
    TranscriptionRequest options;
    options.language = "en";
    if (change) change(options);
    return options;
}

const std::vector<std::string> kFiles{"config.json", "generation_config.json", "model.safetensors",
                                      "vocab.json",  "added_tokens.json",      "merges.txt"};

class WhisperModelTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        const auto hub = test::fetchHubModel("openai/whisper-tiny", kFiles);
        why_ = hub.why;
        if (hub) model_ = WhisperModel::load(hub.folder).release();
        clips_ = new std::vector<Clip>(clips());
    }
    static void TearDownTestSuite() {
        delete model_;
        delete clips_;
    }
    void SetUp() override {
        ASSERT_TRUE(model_) << why_;
        ASSERT_EQ(clips_->size(), 5u) << "pocketsphinx-testdata's LibriVox clips are missing";
    }
    static inline WhisperModel* model_ = nullptr;
    static inline std::vector<Clip>* clips_ = nullptr;
    static inline std::string why_;
};

TEST_F(WhisperModelTest, HearsReadSpeechWithFewWordsWrong) {
    std::size_t said = 0;
    double errors = 0;
    for (const auto& clip : *clips_) {
        const auto transcript = model_->transcribe(clip.samples, inEnglish());
        const auto heard = test::spokenWords(transcript.text());
        const double rate = wordErrorRate(clip.words, heard);
        SCOPED_TRACE(clip.name + ": " + transcript.text());
        EXPECT_LE(rate, 0.25);
        errors += rate * static_cast<double>(clip.words.size());
        said += clip.words.size();
    }
    EXPECT_LE(errors / static_cast<double>(said), 0.10);
}

TEST_F(WhisperModelTest, SegmentsLieInsideTheAudioInOrder) {
    for (const auto& clip : *clips_) {
        SCOPED_TRACE(clip.name);
        const double duration = static_cast<double>(clip.samples.size()) / WhisperModel::kRate;
        const auto transcript = model_->transcribe(clip.samples, inEnglish());
        ASSERT_FALSE(transcript.segments.empty());
        double previousEnd = 0;
        for (const auto& segment : transcript.segments) {
            EXPECT_GE(segment.start, previousEnd);
            EXPECT_GT(segment.end, segment.start);
            EXPECT_LE(segment.end, duration);
            EXPECT_FALSE(segment.text.empty());
            for (const auto& token : segment.tokens) {
                EXPECT_GT(token.probability, 0.0);
                EXPECT_LE(token.probability, 1.0);
            }
            previousEnd = segment.end;
        }
        // The speech starts within the first second and its last segment ends near the end.
        EXPECT_LT(transcript.segments.front().start, 1.0);
        EXPECT_GT(transcript.segments.back().end, duration - 1.5);
    }
}

TEST_F(WhisperModelTest, SilenceIsNoSpeechAndSpeechIs) {
    const std::vector<float> silence(3 * WhisperModel::kRate, 0.0f);
    const auto quiet = model_->transcribe(silence, inEnglish());
    EXPECT_GT(quiet.noSpeechProbability, 0.6);
    // No samples at all hear as silence, not as an error.
    EXPECT_GT(model_->transcribe({}, inEnglish()).noSpeechProbability, 0.6);
    for (const auto& clip : *clips_) {
        const auto spoken = model_->transcribe(clip.samples, inEnglish());
        EXPECT_LT(spoken.noSpeechProbability, 0.2) << clip.name;
    }
}

TEST_F(WhisperModelTest, DetectsEnglish) {
    EXPECT_TRUE(model_->multilingual());
    const auto languages = model_->languages();
    EXPECT_TRUE(std::is_sorted(languages.begin(), languages.end()));
    EXPECT_NE(std::find(languages.begin(), languages.end(), "de"), languages.end());
    for (const auto& clip : *clips_) {
        const auto detected = model_->detectLanguage(clip.samples);
        ASSERT_EQ(detected.size(), languages.size());
        EXPECT_EQ(detected.front().first, "en") << clip.name;
        EXPECT_GT(detected.front().second, 0.5);
        EXPECT_GE(detected[0].second, detected[1].second);
        // Without a language given, the transcript is decoded in the one detected.
        EXPECT_EQ(model_->transcribe(clip.samples).language, "en");
        // Ranked with the words, from the encoding they were decoded from: the same ranking as
        // detection apart, at the same context, and none when not asked.
        const auto ranked = model_->transcribe(clip.samples, inEnglish([](auto& o) { o.languages = true; }));
        ASSERT_EQ(ranked.languages.size(), detected.size()) << clip.name;
        EXPECT_EQ(ranked.languages.front().first, "en") << clip.name;
        for (std::size_t i = 0; i < detected.size(); ++i)
            EXPECT_NEAR(ranked.languages[i].second, detected[i].second, 1e-4) << clip.name << " " << detected[i].first;
        EXPECT_TRUE(model_->transcribe(clip.samples, inEnglish()).languages.empty());
    }
}

// An utterance cut where its speech stops, as the live cutter hands them on: the segment that
// closes at the audio's end is the last, where the model would otherwise say it over again.
TEST_F(WhisperModelTest, SpeechThatRunsToTheEndOfTheAudioIsSaidOnce) {
    for (const auto& clip : *clips_) {
        std::size_t end = clip.samples.size();
        while (end > 0 && std::abs(clip.samples[end - 1]) < 0.02f) --end;
        const std::span<const float> cut(clip.samples.data(), end);
        for (const int context : {0, 1500}) {
            const auto heard = model_->transcribe(cut, inEnglish([&](auto& o) { o.audioContext = context; }));
            SCOPED_TRACE(clip.name + " with context " + std::to_string(context) + ": " + heard.text());
            const auto words = test::spokenWords(heard.text());
            EXPECT_LE(words.size(), clip.words.size() + 2);
            EXPECT_LE(wordErrorRate(clip.words, words), 0.25);
            for (const auto& segment : heard.segments) EXPECT_GT(segment.end, segment.start);
        }
    }
}

TEST_F(WhisperModelTest, AShortenedAudioContextHearsTheSameWords) {
    std::size_t said = 0;
    double wholeErrors = 0;
    double shortenedErrors = 0;
    for (const auto& clip : *clips_) {
        const auto whole = model_->transcribe(clip.samples, inEnglish([](auto& o) { o.audioContext = 1500; }));
        const auto shortened = model_->transcribe(clip.samples, inEnglish());
        SCOPED_TRACE(clip.name + ": " + whole.text() + " / " + shortened.text());
        const auto heardShortened = test::spokenWords(shortened.text());
        // Nearly the same words: a word or two may be spelt otherwise.
        EXPECT_LE(wordErrorRate(test::spokenWords(whole.text()), heardShortened), 0.25);
        wholeErrors +=
            wordErrorRate(clip.words, test::spokenWords(whole.text())) * static_cast<double>(clip.words.size());
        shortenedErrors += wordErrorRate(clip.words, heardShortened) * static_cast<double>(clip.words.size());
        said += clip.words.size();
    }
    // As near to what was said, over all the clips.
    EXPECT_LE(shortenedErrors / static_cast<double>(said), wholeErrors / static_cast<double>(said) + 0.05);
}

// A draft only saves steps: the words, tokens and times are those of decoding without one, and
// the draft's tokens that hold are taken, however much of it holds.
TEST_F(WhisperModelTest, ADraftChangesNoWordAndTheTokensThatHoldAreTaken) {
    const auto& clip = (*clips_)[4];
    const auto alone = model_->transcribe(clip.samples, inEnglish());
    ASSERT_GT(alone.tokens.size(), 8u) << alone.text();
    EXPECT_EQ(alone.draftTaken, 0);
    const auto start = model_->transcribe(std::span(clip.samples).first(clip.samples.size() * 4 / 5), inEnglish());
    const auto other = model_->transcribe((*clips_)[1].samples, inEnglish());
    struct Case {
        const char* what;
        std::vector<int> draft;
        int takenAtLeast;
        int takenAtMost;
    };
    const int all = int(alone.tokens.size());
    const std::vector<Case> cases{
        {"the tokens of its start", start.tokens, int(start.tokens.size()) / 2, int(start.tokens.size())},
        {"its own tokens", alone.tokens, all, all},
        // Both clips begin "He": the first timestamp and that word hold, and nothing after them.
        {"the tokens of other words", other.tokens, 0, 2},
        {"ids no model has", {-3, 1 << 30}, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto drafted = model_->transcribe(clip.samples, inEnglish([&](auto& o) { o.draft = c.draft; }));
        EXPECT_EQ(drafted.tokens, alone.tokens);
        EXPECT_EQ(drafted.text(), alone.text());
        ASSERT_EQ(drafted.segments.size(), alone.segments.size());
        for (std::size_t i = 0; i < alone.segments.size(); ++i) {
            EXPECT_DOUBLE_EQ(drafted.segments[i].start, alone.segments[i].start);
            EXPECT_DOUBLE_EQ(drafted.segments[i].end, alone.segments[i].end);
        }
        EXPECT_GE(drafted.draftTaken, c.takenAtLeast);
        EXPECT_LE(drafted.draftTaken, c.takenAtMost);
    }
}

// A decode asked to give up stops at the next question: before the encoder, inside it (whisper-tiny
// has four layers) or among the decoder's steps, with no words; never asked to, it hears as alone.
TEST_F(WhisperModelTest, ADecodeGivesUpWhenAskedAndOnlyThen) {
    const auto& clip = (*clips_)[0];
    const auto alone = model_->transcribe(clip.samples, inEnglish());
    EXPECT_FALSE(alone.givenUp);
    for (const int at : {1, 3, 8, 20}) {
        SCOPED_TRACE(at);
        int asked = 0;
        const auto heard =
            model_->transcribe(clip.samples, inEnglish([&](auto& o) { o.giveUp = [&] { return ++asked >= at; }; }));
        EXPECT_TRUE(heard.givenUp);
        EXPECT_EQ(asked, at);
        EXPECT_TRUE(heard.segments.empty());
        // Given up among the decoder's steps (the first is the sixth question), it keeps the
        // tokens written so far: the start of what it would have written.
        const auto written = std::size_t(std::max(0, at - 6));
        ASSERT_EQ(heard.tokens.size(), written);
        EXPECT_TRUE(std::equal(heard.tokens.begin(), heard.tokens.end(), alone.tokens.begin()));
    }
    int asked = 0;
    const auto kept = model_->transcribe(clip.samples, inEnglish([&](auto& o) {
                                             o.giveUp = [&] {
                                                 ++asked;
                                                 return false;
                                             };
                                         }));
    EXPECT_FALSE(kept.givenUp);
    EXPECT_GT(asked, 5 + int(alone.tokens.size()) / 2);
    EXPECT_EQ(kept.tokens, alone.tokens);
}

// A guess's context reaches only a second past its audio: at the end of the speech the model used to
// close the segment, open another where it ended and say the words again ("… first. Good morning,
// … first. . . . ."). Whatever is given, each sentence is written once. The far side of a call
// (flite's rms and awb) had its lines doubled so.
TEST_F(WhisperModelTest, SpeechThatEndsIsWrittenOnce) {
    test::TemporaryFolder folder;
    const std::vector<std::pair<std::string, std::string>> lines{
        {"rms", "Good morning, thank you for joining the call. We should talk about the garden party first."},
        {"awb", "That works. My sister will bring the cakes, and the neighbours offered their chairs."}};
    for (const auto& [voice, line] : lines) {
        SCOPED_TRACE(voice + ": " + line);
        const auto file = folder.path() / "line.wav";
        const auto flite = test::ChildProcess::run("flite", {"-voice", voice, "-t", line, "-o", file.string()}, {},
                                                   std::chrono::seconds(60));
        ASSERT_EQ(flite.exitStatus, 0) << flite.err;
        const auto spoken = test::readWavAsFloats(file);
        std::vector<float> samples(std::size_t(0.3 * WhisperModel::kRate), 0.0f);
        samples.insert(samples.end(), spoken.begin(), spoken.end());
        samples.insert(samples.end(), std::size_t(0.8 * WhisperModel::kRate), 0.0f);
        const double duration = double(samples.size()) / WhisperModel::kRate;
        const auto said = test::spokenWords(line);
        for (const int margin : {50, 150}) {
            SCOPED_TRACE(margin);
            const auto heard = model_->transcribe(
                samples, inEnglish([&](auto& o) { o.audioContext = int(samples.size() / 320) + margin; }));
            const auto words = test::spokenWords(heard.text());
            EXPECT_LE(words.size(), said.size() + 2) << heard.text();
            EXPECT_LE(wordErrorRate(said, words), 0.25) << heard.text();
            for (const auto& segment : heard.segments) EXPECT_LT(segment.start, duration) << segment.text;
        }
    }
}

TEST_F(WhisperModelTest, TwoThreadsAtOnceHearWhatOneDoes) {
    const auto& first = (*clips_)[0];
    const auto& second = (*clips_)[3];
    const auto options = inEnglish();
    const auto alone1 = model_->transcribe(first.samples, options);
    const auto alone2 = model_->transcribe(second.samples, options);
    auto together1 = std::async(std::launch::async, [&] { return model_->transcribe(first.samples, options); });
    auto together2 = std::async(std::launch::async, [&] { return model_->transcribe(second.samples, options); });
    const auto heard1 = together1.get();
    const auto heard2 = together2.get();
    EXPECT_EQ(heard1.segments, alone1.segments);
    EXPECT_EQ(heard2.segments, alone2.segments);
    EXPECT_DOUBLE_EQ(heard1.noSpeechProbability, alone1.noSpeechProbability);
}

TEST_F(WhisperModelTest, WithoutTimestampsOneSegmentHoldsTheWords) {
    const auto& clip = (*clips_)[1];
    const auto plain = model_->transcribe(clip.samples, inEnglish([](auto& o) { o.timestamps = false; }));
    ASSERT_EQ(plain.segments.size(), 1u);
    EXPECT_LE(wordErrorRate(clip.words, test::spokenWords(plain.text())), 0.25) << plain.text();
    EXPECT_THROW(model_->transcribe(clip.samples, inEnglish([](auto& o) { o.language = "xx"; })), WhisperError);
}

TEST_F(WhisperModelTest, TheVocabularyLeadsToItsSpelling) {
    const auto& clip = (*clips_)[3];  // "had he married a more amiable woman …"
    const auto prompted = model_->transcribe(clip.samples, inEnglish([](auto& o) {
                                                 o.vocabulary = {"amiable", "Dashwood"};
                                             }));
    EXPECT_NE(prompted.text().find("amiable"), std::string::npos) << prompted.text();
    // The words the prompt ends with are still heard.
    EXPECT_LE(wordErrorRate(clip.words, test::spokenWords(prompted.text())), 0.15) << prompted.text();
}

// whisper-tiny's weights written again in half precision, as some of the hub's models are.
void writeHalfPrecisionCopy(const std::filesystem::path& from, const std::filesystem::path& to) {
    const std::string file = test::readFile(from);
    const auto tensors = readSafetensorsHeader(std::as_bytes(std::span(file.data(), file.size())));
    nlohmann::json header = nlohmann::json::object();
    std::string data;
    for (const auto& [name, tensor] : tensors) {
        ASSERT_EQ(tensor.type, TensorType::float32) << name;
        const uint64_t begin = data.size();
        for (uint64_t at = tensor.begin; at < tensor.end; at += 4) {
            float value = 0;
            std::memcpy(&value, file.data() + at, 4);
            const auto half = static_cast<_Float16>(value);
            data.append(reinterpret_cast<const char*>(&half), 2);
        }
        header[name] = {{"dtype", "F16"}, {"shape", tensor.shape}, {"data_offsets", {begin, data.size()}}};
    }
    std::string json = header.dump();
    json.append((8 - json.size() % 8) % 8, ' ');
    std::string out(8, '\0');
    for (int i = 0; i < 8; ++i) out[static_cast<std::size_t>(i)] = static_cast<char>((json.size() >> (8 * i)) & 0xFF);
    test::writeFile(to, out + json + data);
}

TEST_F(WhisperModelTest, HalfPrecisionWeightsHearTheSameWords) {
    const auto hub = test::fetchHubModel("openai/whisper-tiny", kFiles);
    test::TemporaryFolder folder;
    for (const auto& name : kFiles)
        if (name != "model.safetensors") std::filesystem::copy_file(hub.file(name), folder.path() / name);
    writeHalfPrecisionCopy(hub.file("model.safetensors"), folder.path() / "model.safetensors");
    const auto half = WhisperModel::load(folder.path());
    for (const auto& clip : *clips_) {
        const auto full = model_->transcribe(clip.samples, inEnglish());
        const auto heard = half->transcribe(clip.samples, inEnglish());
        EXPECT_LE(wordErrorRate(test::spokenWords(full.text()), test::spokenWords(heard.text())), 0.15)
            << full.text() << " / " << heard.text();
    }
}

TEST(WhisperModelLoadTest, RefusesFoldersThatHoldNoModel) {
    test::TemporaryFolder folder;
    EXPECT_THROW(WhisperModel::load(folder.path()), WhisperError);
    const auto hub = test::fetchHubModel("openai/whisper-tiny", kFiles);
    ASSERT_TRUE(hub) << hub.why;
    for (const auto& name : kFiles) std::filesystem::copy_file(hub.file(name), folder.path() / name);
    // A cut weights file no longer holds the tensors its header names.
    std::filesystem::resize_file(folder.path() / "model.safetensors", 1 << 20);
    try {
        WhisperModel::load(folder.path());
        ADD_FAILURE() << "a cut weights file was accepted";
    } catch (const WhisperError& error) {
        EXPECT_NE(std::string(error.what()).find("model.safetensors"), std::string::npos) << error.what();
    }
    std::filesystem::remove(folder.path() / "config.json");
    EXPECT_THROW(WhisperModel::load(folder.path()), WhisperError);
}

}  // namespace
}  // namespace corvane
