// A Whisper worker over a scripted model, for the tests of the program's side: started as the
// real worker is, with the "folder" naming what it plays.
//   fail-load   says it cannot read the model
//   end         ends before saying anything
//   model       serves the model below
// The model answers with what it was asked, so the test sees the request cross whole. Its
// language words script it: "wait" holds the request until a request of "release" has come, "die"
// ends the worker in the middle of the request, "steps" asks giveUp a thousand times as a decoder
// would before each step, "spin" asks it until it says yes, "spinning" waits until a spin runs and
// "spun" until none does. Every frame passes a relay that counts them by kind, and "frames" answers
// with those counts: the first segment what the program sent, the second what the worker did.
#include <sys/socket.h>
#include <unistd.h>

#include <condition_variable>
#include <csignal>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>

#include "Platform/Speech/Whisper/Worker/WhisperWire.hpp"
#include "Platform/Speech/Whisper/Worker/WhisperWorkerServer.hpp"

namespace {

using namespace corvane;
using WhisperWire::Kind;

class FrameCounts {
public:
    void add(bool fromProgram, Kind kind) {
        std::lock_guard lock(mutex_);
        ++(fromProgram ? program_ : worker_)[kind];
    }
    std::string said(bool byProgram) const {
        std::lock_guard lock(mutex_);
        std::string out;
        for (const auto& [kind, count] : byProgram ? program_ : worker_)
            out += (out.empty() ? "" : ", ") + name(kind) + " " + std::to_string(count);
        return out;
    }

private:
    static std::string name(Kind kind) {
        switch (kind) {
            case Kind::ready:
                return "ready";
            case Kind::loadFailed:
                return "loadFailed";
            case Kind::transcribe:
                return "transcribe";
            case Kind::detect:
                return "detect";
            case Kind::cancel:
                return "cancel";
            case Kind::transcribed:
                return "transcribed";
            case Kind::detected:
                return "detected";
            case Kind::failed:
                return "failed";
        }
        return "?";
    }
    mutable std::mutex mutex_;
    std::map<Kind, int> program_, worker_;
};

FrameCounts counts;

// Passes whole frames from one end to the other, counting each before it goes on: by the time the
// model hears a request, every frame the program sent before it has been counted.
void relay(int from, int to, bool fromProgram) {
    WhisperWire::FrameReader reader(from);
    try {
        while (auto frame = reader.next()) {
            counts.add(fromProgram, frame->kind);
            if (!WhisperWire::writeFrame(to, frame->kind, frame->id, frame->payload)) break;
        }
    } catch (const WhisperWire::Error&) {
    }
    ::shutdown(to, SHUT_WR);
}

class EchoModel final : public WhisperTranscriber {
public:
    Transcription transcribe(std::span<const float> samples, const TranscriptionRequest& request) const override {
        Transcription out;
        out.language = request.language;
        if (request.language == "die") ::_exit(3);
        if (request.language == "fail") throw std::runtime_error("the model could not decode this");
        if (request.language == "frames") {
            out.segments.push_back({0, 0, counts.said(true), {}});
            out.segments.push_back({0, 0, counts.said(false), {}});
            return out;
        }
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
        if (request.language == "steps" && request.giveUp) {
            for (int step = 0; step < 1000; ++step) {
                ++out.draftTaken;
                if (request.giveUp()) {
                    out.givenUp = true;
                    break;
                }
            }
        }
        if (request.language == "spin" && request.giveUp) {
            {
                std::lock_guard lock(mutex_);
                ++spinning_;
            }
            changed_.notify_all();
            do ++out.draftTaken;
            while (!request.giveUp());
            out.givenUp = true;
            {
                std::lock_guard lock(mutex_);
                --spinning_;
            }
            changed_.notify_all();
        }
        if (request.language == "spinning" || request.language == "spun") {
            const bool running = request.language == "spinning";
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [&] { return (spinning_ > 0) == running; });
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
    mutable int spinning_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
    std::signal(SIGPIPE, SIG_IGN);
    const std::string plays = argc > 1 ? argv[1] : "";
    if (plays == "fail-load")
        return WhisperWire::writeFrame(STDIN_FILENO, Kind::loadFailed, 0, "The folder holds no model.") ? 1 : 2;
    if (plays != "model") return 1;
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return 1;
    std::thread(relay, STDIN_FILENO, ends[0], true).detach();
    std::thread(relay, ends[0], STDIN_FILENO, false).detach();
    EchoModel model;
    if (!WhisperWire::writeFrame(ends[1], Kind::ready, 0, {})) return 1;
    serveWhisperRequests(ends[1], model);
    ::_exit(0);
}
