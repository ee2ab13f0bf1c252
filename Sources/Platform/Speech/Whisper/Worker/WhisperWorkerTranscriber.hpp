#pragma once

#include <sys/types.h>

#include <filesystem>
#include <memory>

#include "Platform/Speech/Whisper/Engine/WhisperTranscriber.hpp"

namespace corvane {

// A Whisper model heard in a worker process of its own. torch, once loaded, cannot leave a process:
// its libraries, and the heap its start-up fills, would stay in the program's memory for good after
// the first call or dictation. In a worker they go with it, when the last of the model's users lets
// it go. The worker gets the samples and requests over a stream socket and answers each in turn;
// the program's calls block as they did on the model itself. A worker that dies fails the requests
// it had (TranscriberLost), and the next request starts a new one; workers that die before they
// answer anything, or cannot be started, three in a row, leave the transcriber failing every
// request from then on with a plain std::runtime_error.
class WhisperWorkerTranscriber final : public WhisperTranscriber {
public:
    // Starts `worker` over the model in `folder` and waits until it has read the model. Throws, with
    // the worker's own reason, when it could not (or could not be started).
    WhisperWorkerTranscriber(const std::filesystem::path& worker, const std::filesystem::path& folder);
    // Kills the worker and reaps it (and any worker before it).
    ~WhisperWorkerTranscriber() override;
    WhisperWorkerTranscriber(const WhisperWorkerTranscriber&) = delete;
    WhisperWorkerTranscriber& operator=(const WhisperWorkerTranscriber&) = delete;

    // Throw std::runtime_error when the worker fails the request or has gone.
    Transcription transcribe(std::span<const float> samples, const TranscriptionRequest& request) const override;
    std::vector<std::pair<std::string, double>> detectLanguage(std::span<const float> samples) const override;

    // The worker now serving, or the one that died when no request has come since.
    pid_t process() const;

    // How many workers in a row may die before answering anything (or fail to start) before the
    // transcriber stops starting them.
    static constexpr int kQuickEndsAllowed = 3;

    struct Link;
    struct Workers;

private:
    std::unique_ptr<Workers> workers_;
};

}  // namespace corvane
