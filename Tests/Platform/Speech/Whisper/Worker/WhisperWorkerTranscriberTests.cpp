#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <future>
#include <thread>

#include "Platform/Speech/Whisper/Worker/WhisperWorkerTranscriber.hpp"

namespace corvane {
namespace {

const std::filesystem::path kStandIn = STAND_IN_WORKER;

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

// What the stand-in's relay counted: what the program sent, then what the worker sent.
using Said = std::pair<std::string, std::string>;
Said framesSoFar(const WhisperWorkerTranscriber& model) {
    TranscriptionRequest request;
    request.language = "frames";
    const auto heard = model.transcribe({}, request);
    if (heard.segments.size() != 2) return {};
    return {heard.segments[0].text, heard.segments[1].text};
}

// The model asks giveUp before each of its steps, and the worker answers from what it has read: a
// request of a thousand steps costs the socket no frame beyond the request and its answer.
TEST(WhisperWorkerTranscriberTests, TheModelsStepsCrossNoFrames) {
    const WhisperWorkerTranscriber model(kStandIn, "model");
    TranscriptionRequest request;
    request.language = "steps";
    request.giveUp = [] { return false; };
    const auto heard = model.transcribe(std::vector<float>(160, 0.0f), request);
    EXPECT_FALSE(heard.givenUp);
    EXPECT_EQ(heard.draftTaken, 1000);
    EXPECT_EQ(framesSoFar(model), Said("transcribe 2", "ready 1, transcribed 1"));
}

// The program asks giveUp on the caller's thread, as it did when the model ran there, and its first
// yes cancels the request in the worker while the model decodes: the request then ends with the
// model's given-up answer, and one cancel went however often giveUp would have said yes again.
TEST(WhisperWorkerTranscriberTests, AGiveUpCancelsTheRequestWhileTheModelDecodes) {
    const WhisperWorkerTranscriber model(kStandIn, "model");
    std::atomic<bool> finalWanted{false};
    std::atomic<int> askedAfterYes{0};
    std::atomic<bool> elsewhere{false};
    auto spin = std::async(std::launch::async, [&] {
        const auto caller = std::this_thread::get_id();
        TranscriptionRequest request;
        request.language = "spin";
        bool said = false;
        request.giveUp = [&] {
            if (std::this_thread::get_id() != caller) elsewhere = true;
            if (said) ++askedAfterYes;
            said = finalWanted.load();
            return said;
        };
        return model.transcribe(std::vector<float>(160, 0.0f), request);
    });
    TranscriptionRequest waiting;
    waiting.language = "spinning";
    EXPECT_EQ(model.transcribe({}, waiting).language, "spinning");  // the model is decoding the first
    finalWanted = true;
    const auto heard = spin.get();
    EXPECT_TRUE(heard.givenUp);
    EXPECT_GE(heard.draftTaken, 1);
    EXPECT_EQ(askedAfterYes.load(), 0);
    EXPECT_FALSE(elsewhere.load());
    EXPECT_EQ(framesSoFar(model), Said("transcribe 3, cancel 1", "ready 1, transcribed 2"));
    // The worker goes on serving, and a request that is never given up is not cancelled.
    TranscriptionRequest plain;
    plain.language = "en";
    plain.giveUp = [] { return false; };
    EXPECT_FALSE(model.transcribe(std::vector<float>(160, 0.0f), plain).givenUp);
    EXPECT_EQ(framesSoFar(model).first, "transcribe 5, cancel 1");
}

// A giveUp that throws leaves its request: the caller gets the exception, and the worker is told to
// stop decoding for nobody.
TEST(WhisperWorkerTranscriberTests, ARequestTheCallerLeavesIsCancelled) {
    const WhisperWorkerTranscriber model(kStandIn, "model");
    std::atomic<bool> leave{false};
    auto spin = std::async(std::launch::async, [&] {
        TranscriptionRequest request;
        request.language = "spin";
        request.giveUp = [&] {
            if (leave) throw std::runtime_error("the caller left");
            return false;
        };
        return model.transcribe(std::vector<float>(160, 0.0f), request);
    });
    TranscriptionRequest waiting;
    waiting.language = "spinning";
    model.transcribe({}, waiting);
    leave = true;
    try {
        spin.get();
        ADD_FAILURE() << "the request its caller left came back";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "the caller left");
    }
    waiting.language = "spun";
    EXPECT_EQ(model.transcribe({}, waiting).language, "spun");  // the spin ended in the worker
    EXPECT_EQ(framesSoFar(model).first, "transcribe 4, cancel 1");
    TranscriptionRequest plain;
    plain.language = "en";
    EXPECT_EQ(model.transcribe(std::vector<float>(160, 0.0f), plain).language, "en");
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

// A worker that goes in the middle of a request fails it, the next request is heard by a new
// worker, and a worker's end leaves no process behind.
TEST(WhisperWorkerTranscriberTests, AWorkerThatGoesFailsItsRequestAndANewOneHearsTheNext) {
    pid_t pid = -1;
    pid_t first = -1;
    {
        const WhisperWorkerTranscriber model(kStandIn, "model");
        pid = first = model.process();
        TranscriptionRequest request;
        request.language = "die";
        for (int attempt = 0; attempt < 2; ++attempt) {
            try {
                model.transcribe(std::vector<float>(16, 0.0f), request);
                ADD_FAILURE() << "a request of a worker that went came back";
            } catch (const TranscriberLost& error) {
                EXPECT_STREQ(error.what(), "The speech model stopped working.");
            }
        }
        EXPECT_EQ(model.detectLanguage(std::vector<float>(16, 0.0f)).front().first, "en");
        request.language = "en";
        EXPECT_EQ(model.transcribe(std::vector<float>(16, 0.0f), request).language, "en");
        pid = model.process();
        EXPECT_NE(pid, first);
        EXPECT_EQ(::kill(first, 0), -1);  // the dead one was reaped
        EXPECT_EQ(errno, ESRCH);
        // A worker killed from outside in the middle of a request is replaced as well. The request
        // must be in that worker when it is killed: one sent after its death was noticed would go to
        // the new worker.
        auto spin = std::async(std::launch::async, [&] {
            TranscriptionRequest spinning;
            spinning.language = "spin";  // never answered while giveUp says no: only the death ends it
            spinning.giveUp = [] { return false; };
            return model.transcribe(std::vector<float>(160, 0.0f), spinning);
        });
        TranscriptionRequest waiting;
        waiting.language = "spinning";
        EXPECT_EQ(model.transcribe({}, waiting).language, "spinning");
        ASSERT_EQ(::kill(pid, SIGKILL), 0);
        EXPECT_THROW(spin.get(), TranscriberLost);
        request.language = "en";
        EXPECT_EQ(model.transcribe(std::vector<float>(16, 0.0f), request).language, "en");
        EXPECT_NE(model.process(), pid);
        pid = model.process();
    }
    EXPECT_EQ(::kill(pid, 0), -1);
    EXPECT_EQ(errno, ESRCH);
    {
        const WhisperWorkerTranscriber model(kStandIn, "model");
        pid = model.process();
        EXPECT_EQ(::kill(pid, 0), 0);
    }
    EXPECT_EQ(::kill(pid, 0), -1);
    EXPECT_EQ(errno, ESRCH);
}

// A worker that serves its first start and then dies at once, as each new one does, is started
// again only so often: after that every request fails for good, not as lost, and says why.
struct QuickEnd {
    const char* name;
    const char* script;  // run as the worker with a fresh folder: $1 marks that it started once
    int lostRequests;    // requests lost before the transcriber stops starting workers
};
void PrintTo(const QuickEnd& quickEnd, std::ostream* out) { *out << quickEnd.name; }

class WorkersThatDieAtOnce : public ::testing::TestWithParam<QuickEnd> {};

TEST_P(WorkersThatDieAtOnce, AreStartedAFewTimesAndThenNoMore) {
    const auto folder = std::filesystem::temp_directory_path() /
                        ("corvane-quick-end-" + std::to_string(::getpid()) + "-" + GetParam().name);
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const auto script = folder / "worker";
    {
        std::ofstream out(script);
        out << "#!/bin/sh\n" << GetParam().script << "\n";
    }
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    ::setenv("STAND_IN_WORKER", kStandIn.c_str(), 1);
    {
        const WhisperWorkerTranscriber model(script, folder / "started");
        TranscriptionRequest request;
        request.language = "die";
        int lost = 0;
        std::string failure;
        for (int attempt = 0; attempt < 10 && failure.empty(); ++attempt) {
            try {
                model.transcribe(std::vector<float>(16, 0.0f), request);
                ADD_FAILURE() << "a request of a worker that went came back";
            } catch (const TranscriberLost&) {
                ++lost;
            } catch (const std::runtime_error& error) {
                failure = error.what();
            }
        }
        EXPECT_EQ(lost, GetParam().lostRequests);
        EXPECT_EQ(failure.rfind("The speech model's worker kept stopping: ", 0), 0u) << failure;
        request.language = "en";
        try {
            model.transcribe(std::vector<float>(16, 0.0f), request);
            ADD_FAILURE() << "a transcriber that stopped starting workers heard a request";
        } catch (const TranscriberLost&) {
            ADD_FAILURE() << "the failure for good came as lost";
        } catch (const std::runtime_error& error) {
            EXPECT_EQ(error.what(), failure);
        }
    }
    std::filesystem::remove_all(folder);
}

INSTANTIATE_TEST_SUITE_P(
    WhisperWorkerTranscriberTests, WorkersThatDieAtOnce,
    ::testing::Values(
        // Each worker dies on the request it gets: three die without answering.
        QuickEnd{"dieOnRequest", "exec \"$STAND_IN_WORKER\" model", WhisperWorkerTranscriber::kQuickEndsAllowed},
        // The first serves (and dies on its request); no later one starts.
        QuickEnd{"cannotStart", "[ -e \"$1\" ] && exit 1\n: > \"$1\"\nexec \"$STAND_IN_WORKER\" model", 1},
        // The later ones start and fail to read the model.
        QuickEnd{"cannotLoad",
                 "if [ -e \"$1\" ]; then exec \"$STAND_IN_WORKER\" fail-load; fi\n: > \"$1\"\n"
                 "exec \"$STAND_IN_WORKER\" model",
                 1}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace corvane
