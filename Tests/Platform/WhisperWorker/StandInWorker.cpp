// A Whisper worker over a scripted model, for the tests of the program's side: started as the
// real worker is, with the "folder" naming what it plays.
//   fail-load   says it cannot read the model
//   end         ends before saying anything
//   model       serves the model below
// The model answers with what it was asked, so the test sees the request cross whole. Its
// language words script it: "ask" asks giveUp until the answer is yes, "wait" holds the request
// until a request of "release" has come, "die" ends the worker in the middle of the request.
#include <unistd.h>

#include <condition_variable>
#include <csignal>
#include <mutex>
#include <stdexcept>
#include <string>

#include "Platform/WhisperWorker/WhisperWire.hpp"
#include "Platform/WhisperWorker/WhisperWorkerServer.hpp"

namespace {

using namespace corvane;

class EchoModel final : public WhisperTranscriber {
public:
    Transcription transcribe(std::span<const float> samples, const TranscriptionRequest& request) const override {
        Transcription out;
        out.language = request.language;
        if (request.language == "die") ::_exit(3);
        if (request.language == "fail") throw std::runtime_error("the model could not decode this");
        if (request.language == "wait") {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [&] { return released_; });
        }
        if (request.language == "release") {
            {
                std::lock_guard lock(mutex_);
                released_ = true;
            }
            changed_.notify_all();
        }
        if (request.language == "ask") {
            int asked = 1;
            while (!request.giveUp()) ++asked;
            out.givenUp = true;
            out.draftTaken = asked;
        }
        double sum = 0;
        for (float s : samples) sum += s;
        TranscribedSegment segment{0, double(samples.size()) / kRate, std::to_string(sum), {}};
        for (const auto& word : request.vocabulary) segment.tokens.push_back({" " + word, 0.5});
        out.segments.push_back(segment);
        out.tokens = request.draft;
        out.tokens.push_back(request.audioContext);
        out.tokens.push_back(request.timestamps ? 1 : 0);
        out.noSpeechProbability = request.giveUp ? 1.0 : 0.0;
        return out;
    }
    std::vector<std::pair<std::string, double>> detectLanguage(std::span<const float> samples) const override {
        return {{"en", 0.75}, {"de", double(samples.size())}};
    }

private:
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    mutable bool released_ = false;
};

}  // namespace

int main(int argc, char** argv) {
    std::signal(SIGPIPE, SIG_IGN);
    const std::string plays = argc > 1 ? argv[1] : "";
    if (plays == "fail-load")
        return WhisperWire::writeFrame(STDIN_FILENO, WhisperWire::Kind::loadFailed, 0, "The folder holds no model.")
                   ? 1
                   : 2;
    if (plays != "model") return 1;
    EchoModel model;
    if (!WhisperWire::writeFrame(STDIN_FILENO, WhisperWire::Kind::ready, 0, {})) return 1;
    serveWhisperRequests(STDIN_FILENO, model);
    ::_exit(0);
}
