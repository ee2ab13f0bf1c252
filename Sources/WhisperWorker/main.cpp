#include <malloc.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>

#include "Platform/Speech/Whisper/Model/WhisperModelTranscriber.hpp"
#include "Platform/Speech/Whisper/Worker/WhisperWire.hpp"
#include "Platform/Speech/Whisper/Worker/WhisperWorkerServer.hpp"

// corvane-whisper-worker MODEL_FOLDER, started by the speech engine module with its end of a
// stream socket as standard input: reads the model, says whether it could, then answers requests
// until the program closes the socket or goes.
int main(int argc, char** argv) {
    using namespace corvane;
    if (argc != 2) {
        std::fputs("usage: corvane-whisper-worker MODEL_FOLDER (started by Corvane)\n", stderr);
        return 2;
    }
    std::signal(SIGPIPE, SIG_IGN);
    // The model's activations come from the heap, which the worker trims itself past a budget of
    // free memory (serveWhisperRequests): the C library's own trimming and mapping of large blocks
    // would give their pages back after every request, only to fault them in again.
    ::mallopt(M_MMAP_THRESHOLD, 64 << 20);
    ::mallopt(M_TRIM_THRESHOLD, 1 << 30);
    // oneDNN and torch's layer over it keep every compiled primitive by its shapes, up to 1,024 of
    // each; as utterances of new lengths come, a call's worker grew 2.3 MB a minute for good. With
    // eight kept it stays flat at the same processor time (unless the person set them otherwise).
    ::setenv("ONEDNN_PRIMITIVE_CACHE_CAPACITY", "8", 0);
    ::setenv("LRU_CACHE_CAPACITY", "8", 0);
    constexpr int kSocket = STDIN_FILENO;
    std::unique_ptr<WhisperModelTranscriber> model;
    try {
        model = std::make_unique<WhisperModelTranscriber>(argv[1]);
    } catch (const std::exception& error) {
        WhisperWire::writeFrame(kSocket, WhisperWire::Kind::loadFailed, 0, error.what());
        return 1;
    }
    if (!WhisperWire::writeFrame(kSocket, WhisperWire::Kind::ready, 0, {})) return 1;
    serveWhisperRequests(kSocket, *model);
    // Requests may still be running on their threads: nothing of theirs is worth waiting for.
    std::fflush(nullptr);
    ::_exit(0);
}
