#include <gtest/gtest.h>
#include <signal.h>

#include <cerrno>
#include <future>
#include <thread>

#include "Platform/WhisperWorker/WhisperWorkerTranscriber.hpp"

namespace corvane {
namespace {

const std::filesystem::path kStandIn = STAND_IN_WORKER;

// Turns the constructor's exception into text, so that a failed start compares as a string; a
// worker that does start gives "started", which matches none of the expected messages.
std::string startFailure(const std::filesystem::path& worker, const std::string& plays) {
    try {
        WhisperWorkerTranscriber model(worker, plays);
    } catch (const std::runtime_error& error) {
        return error.what();
    }
    return "started";
}

TEST(WhisperWorkerTranscriberTests, AWorkerThatCannotReadItsModelSaysWhy) {
    EXPECT_EQ(startFailure(kStandIn, "fail-load"), "The folder holds no model.");
    EXPECT_EQ(startFailure(kStandIn, "end"), "The speech model could not be read: its worker ended before reading it.");
    EXPECT_NE(startFailure(kStandIn.string() + "-missing", "model").find("could not be started"), std::string::npos);
}

TEST(WhisperWorkerTranscriberTests, RequestsCrossToTheWorkersModelAndBack) {
    const WhisperWorkerTranscriber model(kStandIn, "model");
    TranscriptionRequest request;
    // Each field gets a value that can be told apart in the echo, so one that is lost or swapped
    // on the way shows up below.
    request.language = "en";
    request.timestamps = false;
    request.audioContext = 321;
    request.vocabulary = {"Corvane"};
    request.draft = {5, 6};
    const std::vector<float> samples(16000, 0.25f);
    const auto heard = model.transcribe(samples, request);
    EXPECT_EQ(heard.language, "en");
    ASSERT_EQ(heard.segments.size(), 1u);
    EXPECT_EQ(heard.segments[0].text, "4000.000000");
    EXPECT_EQ(heard.segments[0].end, 1.0);
    ASSERT_EQ(heard.segments[0].tokens.size(), 1u);
    EXPECT_EQ(heard.segments[0].tokens[0].text, " Corvane");
    // The echo is the draft 5 and 6, then the audio context 321, then 0 because timestamps are
    // off.
    EXPECT_EQ(heard.tokens, (std::vector<int>{5, 6, 321, 0}));
    EXPECT_EQ(heard.noSpeechProbability, 0.0);  // no giveUp went with it
    EXPECT_EQ(model.detectLanguage(samples),
              (std::vector<std::pair<std::string, double>>{{"en", 0.75}, {"de", 16000.0}}));
    // A request the model fails says why, and the worker goes on serving.
    request.language = "fail";
    try {
        model.transcribe(samples, request);
        ADD_FAILURE() << "the failed request came back as heard";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "the model could not decode this");
    }
    request.language = "en";
    EXPECT_EQ(model.transcribe(samples, request).segments.size(), 1u);
}

// The model asks giveUp where it computes; the program's callback answers on the caller's thread,
// as it did when the model ran there.
TEST(WhisperWorkerTranscriberTests, TheModelsQuestionsOfGivingUpAreAnsweredByTheCaller) {
    const WhisperWorkerTranscriber model(kStandIn, "model");
    TranscriptionRequest request;
    request.language = "ask";
    int asked = 0;
    const auto caller = std::this_thread::get_id();
    bool elsewhere = false;
    request.giveUp = [&] {
        elsewhere |= std::this_thread::get_id() != caller;
        return ++asked == 4;
    };
    const auto heard = model.transcribe(std::vector<float>(160, 0.0f), request);
    EXPECT_TRUE(heard.givenUp);
    EXPECT_EQ(heard.draftTaken, 4);
    EXPECT_EQ(asked, 4);
    EXPECT_FALSE(elsewhere);
}

// Both sides of a call transcribe at once: the first request waits in the worker for the second.
TEST(WhisperWorkerTranscriberTests, RequestsOfTwoThreadsRunAtOnce) {
    const WhisperWorkerTranscriber model(kStandIn, "model");
    const auto ask = [&](std::string language) {
        TranscriptionRequest request;
        request.language = std::move(language);
        return model.transcribe(std::vector<float>(320, 0.5f), request).language;
    };
    auto waiting = std::async(std::launch::async, ask, "wait");
    EXPECT_EQ(ask("release"), "release");
    EXPECT_EQ(waiting.get(), "wait");
}

// A worker that goes in the middle of a request fails it and every later one, and a worker's end
// leaves no process behind.
TEST(WhisperWorkerTranscriberTests, AWorkerThatGoesFailsItsRequestsAndIsReaped) {
    pid_t pid = -1;
    {
        const WhisperWorkerTranscriber model(kStandIn, "model");
        pid = model.process();
        TranscriptionRequest request;
        request.language = "die";
        // The first attempt loses its worker while waiting for the answer, the second finds it
        // already gone; both must give the same message.
        for (int attempt = 0; attempt < 2; ++attempt) {
            try {
                model.transcribe(std::vector<float>(16, 0.0f), request);
                ADD_FAILURE() << "a request of a worker that went came back";
            } catch (const std::runtime_error& error) {
                EXPECT_STREQ(error.what(), "The speech model stopped working.");
            }
        }
        EXPECT_THROW(model.detectLanguage(std::vector<float>(16, 0.0f)), std::runtime_error);
    }
    // Signal 0 delivers nothing and only looks the process up. An ended child nobody has waited
    // for would still be found, so ESRCH shows that it was reaped too.
    EXPECT_EQ(::kill(pid, 0), -1);
    EXPECT_EQ(errno, ESRCH);
    {
        const WhisperWorkerTranscriber model(kStandIn, "model");
        pid = model.process();
        // The worker is there while its transcriber lives, so the ESRCH below comes from the
        // destructor and not from a worker that had ended earlier.
        EXPECT_EQ(::kill(pid, 0), 0);
    }
    EXPECT_EQ(::kill(pid, 0), -1);
    EXPECT_EQ(errno, ESRCH);
}

}  // namespace
}  // namespace corvane
