// Measures a Whisper model on one core: the real-time factor over the LibriVox clips joined, with
// the whole and the shortened audio context, and the peak resident memory.
//     whisper-bench <model folder> <wav>...
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <string>
#include <vector>

#include "Platform/Speech/Whisper/Model/WhisperModel.hpp"
#include "Support/WavFile.hpp"

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: whisper-bench <model folder> <wav>...\n");
        return 2;
    }
    std::vector<float> joined;
    for (int i = 2; i < argc; ++i) {
        const auto samples = corvane::test::readWavAsFloats(argv[i]);
        joined.insert(joined.end(), samples.begin(), samples.end());
    }
    const double seconds = static_cast<double>(joined.size()) / corvane::WhisperModel::kRate;
    const auto loadStart = std::chrono::steady_clock::now();
    const auto model = corvane::WhisperModel::load(argv[1]);
    const double load = std::chrono::duration<double>(std::chrono::steady_clock::now() - loadStart).count();
    std::printf("audio %.2f s, load %.2f s\n", seconds, load);
    // The contexts to try, "1500,0" unless WHISPER_CONTEXTS names others (0: sized to the audio).
    std::vector<int> contexts{1500, 0};
    if (const char* asked = std::getenv("WHISPER_CONTEXTS")) {
        contexts.clear();
        for (const char* p = asked; *p;) {
            char* end = nullptr;
            contexts.push_back(static_cast<int>(std::strtol(p, &end, 10)));
            p = *end ? end + 1 : end;
        }
    }
    for (const int context : contexts) {
        corvane::TranscriptionRequest options;
        options.language = "en";
        options.audioContext = context;
        // WHISPER_THREADS=3 computes each call on three threads, as the final a dictation waits for.
        if (const char* threads = std::getenv("WHISPER_THREADS")) options.threads = std::atoi(threads);
        const auto start = std::chrono::steady_clock::now();
        // WHISPER_CALLS=2 runs two calls of the model at once, as both sides of a call do.
        const char* calls = std::getenv("WHISPER_CALLS");
        std::future<corvane::Transcription> other;
        if (calls && std::string(calls) == "2")
            other = std::async(std::launch::async, [&] { return model->transcribe(joined, options); });
        const auto transcript = model->transcribe(joined, options);
        if (other.valid()) other.get();
        const double spent = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::printf("context %d: %.2f s, real-time factor %.3f, %zu segments\n  %s\n", context, spent, spent / seconds,
                    transcript.segments.size(), transcript.text().c_str());
    }
    // The encoder with a single decoder step: the language detected.
    const auto detectStart = std::chrono::steady_clock::now();
    const auto languages = model->detectLanguage(joined);
    const double detect = std::chrono::duration<double>(std::chrono::steady_clock::now() - detectStart).count();
    std::printf("language %s (%.2f) in %.2f s\n", languages.front().first.c_str(), languages.front().second, detect);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("peak resident memory %.0f MB\n", static_cast<double>(usage.ru_maxrss) / 1024.0);
}
