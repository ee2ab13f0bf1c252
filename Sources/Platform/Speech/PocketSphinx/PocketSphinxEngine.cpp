#include "PocketSphinxEngine.hpp"

#include <malloc.h>
#include <pocketsphinx.h>
#include <pthread.h>
#include <sphinxbase/err.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <utility>

#include "Foundation/BackgroundWork.hpp"
#include "Platform/ResidentPages/ResidentPages.hpp"
#include "Platform/Speech/AnalyzerHost.hpp"

namespace corvane {
namespace fs = std::filesystem;

namespace {

constexpr int kRate = PocketSphinxModels::kRate;
constexpr double kFrameSeconds = 0.01;
constexpr size_t kGuessSamples = kRate / 10;  // a guess after each 100 ms of audio

using ModelFiles = PocketSphinxModels::Files;

bool isFiller(const std::string& word) {
    return word.empty() || word == "<s>" || word == "</s>" || word == "<sil>" || word.front() == '[' ||
           word.front() == '<' || word.front() == '+';
}

// "word(2)" is the dictionary's second pronunciation of "word".
std::string spelled(std::string word) {
    if (const auto open = word.find('('); open != std::string::npos && open > 0 && word.back() == ')')
        word.resize(open);
    if (word == "i" || word.rfind("i'", 0) == 0) word[0] = 'I';
    return word;
}

std::vector<PocketSphinxEngine::Segment> bestSegments(ps_decoder_t* decoder, bool withConfidence) {
    std::vector<PocketSphinxEngine::Segment> segments;
    logmath_t* math = ps_get_logmath(decoder);
    for (ps_seg_t* seg = ps_seg_iter(decoder); seg; seg = ps_seg_next(seg)) {
        const char* raw = ps_seg_word(seg);
        PocketSphinxEngine::Segment out{raw ? raw : "", 0, 0, std::nullopt};
        ps_seg_frames(seg, &out.startFrame, &out.endFrame);
        if (withConfidence && !isFiller(out.word)) {
            int32 acoustic = 0, language = 0, backoff = 0;
            out.confidence = logmath_exp(math, ps_seg_prob(seg, &acoustic, &language, &backoff));
        }
        segments.push_back(std::move(out));
    }
    return segments;
}

bool heardWords(ps_decoder_t* decoder) {
    int32 score = 0;
    const char* guess = ps_get_hyp(decoder, &score);
    return guess && *guess;
}

}  // namespace

struct PocketSphinxEngine::Shared {
    std::mutex mutex;
    std::condition_variable changed;
    int liveDecoders = 0;
    // The program's own pages as they were before the first of the live decoders.
    std::shared_ptr<const ResidentPages> pagesBefore;
    // The decoders a quick module may follow, by group and locale.
    SpeechHubs hubs;
};

namespace sphinxdetail {

struct Worker {
    SpeechModule module;
    std::mutex mutex;
    std::condition_variable ready;
    std::deque<SpeechAnalyzer::Samples> queue;
    size_t queuedSamples = 0;  // in `queue`
    bool inputDone = false;
    bool stop = false;
    double timeBase = 0;  // seconds of the analyzer's timeline at this module's first input
    bool dated = false;
    std::shared_ptr<SpeechHub> hub;  // set when quick modules may follow this one
};

struct AnalyzerState {
    std::shared_ptr<AnalyzerHost> host;
    std::shared_ptr<PocketSphinxEngine::Shared> engine;

    std::mutex mutex;  // what follows
    std::map<std::string, std::shared_ptr<Worker>> workers;
    std::vector<SpeechModule> modules;
    std::optional<double> start;
    size_t samplesFed = 0;
    bool finishing = false;
    bool finishedSent = false;
    int running = 0;  // workers whose threads have not ended

    // Called whenever a worker ends or finishing begins.
    void maybeFinished() {
        {
            std::lock_guard lock(mutex);
            if (!finishing || running > 0 || finishedSent) return;
            finishedSent = true;
        }
        host->sendFinished();
    }
};

// PocketSphinx keeps its log in one process-wide file that every decoder's set-up closes and opens
// again: decoders made at the same time on two threads close each other's file and deadlock in the
// C library's stream locks. So logging is switched off once, and decoders are made and freed one at
// a time.
std::mutex& decoderSetUp() {
    static std::mutex mutex;
    static std::once_flag quiet;
    std::call_once(quiet, [] { err_set_logfp(nullptr); });
    return mutex;
}

// The decoder's table of word ends starts this large. The library doubles a full table only when
// the next word end is saved, and asking for a hypothesis in between fails its assertion that the
// table is not full, which aborts the process. With the library's 5,000, 25 s of reading filled it
// four times, each time a moment in which a partial result could end the application. The table's
// untouched part takes no memory; continuous speech, about 3,000 word ends a second, fills this one
// in about three minutes.
constexpr const char* kBackpointers = "524288";

void runDecoder(std::shared_ptr<Worker> worker, std::shared_ptr<AnalyzerState> state, ModelFiles files) {
    ps_decoder_t* decoder = nullptr;
    {
        std::lock_guard setUp(decoderSetUp());
        cmd_ln_t* config =
            cmd_ln_init(nullptr, ps_args(), TRUE, "-hmm", files.acoustic.c_str(), "-lm", files.language.c_str(),
                        "-dict", files.dictionary.c_str(), "-latsize", kBackpointers, nullptr);
        decoder = config ? ps_init(config) : nullptr;
        if (config) cmd_ln_free_r(config);
    }
    if (!decoder) {
        state->host->sendFailure(worker->module.name,
                                 "The speech model for " + worker->module.locale + " could not be read.");
    } else {
        ps_start_utt(decoder);
        bool inUtterance = false;
        std::string lastGuess;
        size_t sinceGuess = 0;
        for (;;) {
            SpeechAnalyzer::Samples chunk;
            {
                std::unique_lock lock(worker->mutex);
                worker->ready.wait(lock, [&] { return worker->stop || worker->inputDone || !worker->queue.empty(); });
                if (worker->stop) break;
                if (worker->queue.empty()) {
                    // The end of input ends an open utterance with its final result.
                    lock.unlock();
                    ps_end_utt(decoder);
                    auto result = PocketSphinxEngine::resultOf(worker->module.name, true, bestSegments(decoder, true),
                                                               worker->timeBase);
                    if (!result.runs.empty()) state->host->tell(result, worker->hub);
                    break;
                }
                chunk = std::move(worker->queue.front());
                worker->queue.pop_front();
                if (chunk) worker->queuedSamples -= std::min(worker->queuedSamples, chunk->size());
            }
            if (!chunk) {
                // The input paused: an utterance under way ends now rather than when speech comes
                // again, so its words settle; a guess that came to nothing is told as an empty end.
                // One that heard only noise goes on, keeping the levels it learnt.
                if (inUtterance && (heardWords(decoder) || !lastGuess.empty())) {
                    ps_end_utt(decoder);
                    auto result = PocketSphinxEngine::resultOf(worker->module.name, true, bestSegments(decoder, true),
                                                               worker->timeBase);
                    if (!result.runs.empty() || !lastGuess.empty()) state->host->tell(result, worker->hub);
                    ps_start_utt(decoder);
                    inUtterance = false;
                    lastGuess.clear();
                    sinceGuess = 0;
                }
                continue;
            }
            const auto& samples = *chunk;
            for (size_t at = 0; at < samples.size(); at += kGuessSamples) {
                const size_t count = std::min(kGuessSamples, samples.size() - at);
                ps_process_raw(decoder, samples.data() + at, count, FALSE, FALSE);
                sinceGuess += count;
                const bool speaking = ps_get_in_speech(decoder);
                if (speaking) inUtterance = true;
                // An utterance ends where the decoder stops hearing speech, but only once it holds
                // words: ending one that heard only noise starts the next without the levels it
                // learnt, and that one then loses its first words.
                if (inUtterance && !speaking && heardWords(decoder)) {
                    ps_end_utt(decoder);
                    auto result = PocketSphinxEngine::resultOf(worker->module.name, true, bestSegments(decoder, true),
                                                               worker->timeBase);
                    if (!result.runs.empty()) state->host->tell(result, worker->hub);
                    ps_start_utt(decoder);
                    inUtterance = false;
                    lastGuess.clear();
                    sinceGuess = 0;
                    continue;
                }
                const bool wanted = guessesWanted(worker->module, worker->hub);
                if (wanted && inUtterance && sinceGuess >= kGuessSamples) {
                    sinceGuess = 0;
                    int32 score = 0;
                    const char* guess = ps_get_hyp(decoder, &score);
                    const std::string text = guess ? guess : "";
                    if (text != lastGuess) {
                        lastGuess = text;
                        auto result = PocketSphinxEngine::resultOf(worker->module.name, false,
                                                                   bestSegments(decoder, false), worker->timeBase);
                        state->host->tell(result, worker->hub, worker->module.volatileResults);
                    }
                }
            }
        }
        std::lock_guard setUp(decoderSetUp());
        ps_free(decoder);
    }
    bool lastDecoder = false;
    std::shared_ptr<const ResidentPages> pagesBefore;
    {
        std::lock_guard lock(state->engine->mutex);
        lastDecoder = --state->engine->liveDecoders == 0;
        if (lastDecoder) pagesBefore = std::exchange(state->engine->pagesBefore, {});
    }
    // A decoder's models and search take tens of megabytes in many small blocks, which the C
    // library keeps for the process once they are freed: with the last decoder gone they go
    // back to the system, so that memory comes back to where it was before the call or dictation.
    // So do the pages of the decoders' libraries and of the work around them that only they used.
    if (lastDecoder) {
        ::malloc_trim(0);
        if (pagesBefore) ResidentPages::releaseSince(*pagesBefore);
    }
    state->engine->changed.notify_all();
    {
        std::lock_guard lock(state->mutex);
        --state->running;
    }
    state->maybeFinished();
}

class PocketSphinxAnalyzer final : public SpeechAnalyzer {
public:
    PocketSphinxAnalyzer(std::shared_ptr<PocketSphinxEngine::Shared> engine, std::map<std::string, fs::path> folders,
                         SpeechContext context, Handlers handlers)
        : folders_(std::move(folders)), context_(std::move(context)), state_(std::make_shared<AnalyzerState>()) {
        state_->host = std::make_shared<AnalyzerHost>(std::move(handlers));
        state_->engine = std::move(engine);
    }

    ~PocketSphinxAnalyzer() override { cancelAndFinishNow(); }

    void feed(Samples samples, std::optional<double> start) override {
        if (!samples) return;
        std::vector<std::shared_ptr<Worker>> workers;
        {
            std::lock_guard lock(state_->mutex);
            if (state_->finishing) return;
            if (!state_->start) state_->start = start.value_or(0.0);
            for (auto& [name, worker] : state_->workers) {
                std::lock_guard workerLock(worker->mutex);
                if (!worker->dated) {
                    worker->dated = true;
                    worker->timeBase = *state_->start + double(state_->samplesFed) / kRate;
                }
                worker->queue.push_back(samples);
                worker->queuedSamples += samples->size();
                workers.push_back(worker);
            }
            state_->samplesFed += samples->size();
        }
        for (auto& worker : workers) worker->ready.notify_one();
    }

    void setModules(std::vector<SpeechModule> modules) override {
        std::vector<std::shared_ptr<Worker>> stopped;
        {
            std::lock_guard lock(state_->mutex);
            if (state_->finishing) return;
            for (auto it = state_->workers.begin(); it != state_->workers.end();) {
                const bool kept =
                    std::any_of(modules.begin(), modules.end(), [&](auto& m) { return m.name == it->first; });
                if (kept) {
                    ++it;
                } else {
                    stopped.push_back(it->second);
                    it = state_->workers.erase(it);
                }
            }
            std::set<std::string> names;
            for (const auto& module : modules) names.insert(module.name);
            state_->host->keepFollowing(names);
            for (const auto& module : modules)
                if (!state_->workers.count(module.name) && !state_->host->follows(module.name)) startLocked(module);
            state_->modules = std::move(modules);
        }
        for (auto& worker : stopped) stopWorker(worker);
        reportFailedStarts();
    }

    std::vector<SpeechModule> modules() const override {
        std::lock_guard lock(state_->mutex);
        return state_->modules;
    }

    void finishThroughEndOfInput() override {
        std::vector<std::shared_ptr<Worker>> workers;
        {
            std::lock_guard lock(state_->mutex);
            if (state_->finishing) return;
            state_->finishing = true;
            state_->host->keepFollowing({});
            for (auto& [name, worker] : state_->workers) workers.push_back(worker);
        }
        for (auto& worker : workers) {
            {
                std::lock_guard lock(worker->mutex);
                worker->inputDone = true;
            }
            worker->ready.notify_one();
        }
        state_->maybeFinished();
    }

    void endUtterance() override {
        std::vector<std::shared_ptr<Worker>> workers;
        {
            std::lock_guard lock(state_->mutex);
            if (state_->finishing) return;
            for (auto& [name, worker] : state_->workers) {
                std::lock_guard workerLock(worker->mutex);
                // No samples: the mark where the pause is, behind what was fed.
                worker->queue.push_back(nullptr);
                workers.push_back(worker);
            }
        }
        for (auto& worker : workers) worker->ready.notify_one();
    }

    void cancelAndFinishNow() override {
        state_->host->cancel();
        std::vector<std::shared_ptr<Worker>> workers;
        {
            std::lock_guard lock(state_->mutex);
            state_->finishing = true;
            state_->host->keepFollowing({});
            for (auto& [name, worker] : state_->workers) workers.push_back(worker);
            state_->workers.clear();
        }
        for (auto& worker : workers) stopWorker(worker);
    }

    // The slowest decoder's queue.
    double backlog() const override {
        size_t most = 0;
        std::lock_guard lock(state_->mutex);
        for (const auto& [name, worker] : state_->workers) {
            std::lock_guard workerLock(worker->mutex);
            most = std::max(most, worker->queuedSamples);
        }
        return double(most) / kRate;
    }

    // With the state's mutex held.
    void startLocked(const SpeechModule& module) {
        if (state_->host->followIfDecoded(state_->engine->hubs, context_.group, module)) return;
        const auto folder = folders_.find(module.locale);
        if (folder == folders_.end()) {
            // Reported outside the lock by the worker-less path below.
            failedAtStart_.push_back(module.name);
            return;
        }
        auto worker = std::make_shared<Worker>();
        worker->module = module;
        worker->hub = AnalyzerHost::hubFor(state_->engine->hubs, context_.group, module);
        state_->workers[module.name] = worker;
        ++state_->running;
        {
            std::lock_guard lock(state_->engine->mutex);
            if (state_->engine->liveDecoders++ == 0)
                state_->engine->pagesBefore = std::make_shared<const ResidentPages>(ResidentPages::now());
        }
        // A call side's decoder is named after its side (its group reads "me@…" or "them@…").
        const std::string side = context_.group.substr(0, context_.group.find('@'));
        std::string thread = side.empty() ? "sphinx-decoder" : "sphinx-" + side;
        thread.resize(std::min<size_t>(thread.size(), 15));
        BackgroundWork::start([worker, state = state_, files = *PocketSphinxModels::files(folder->second), thread] {
            ::pthread_setname_np(::pthread_self(), thread.c_str());
            runDecoder(worker, state, files);
        });
    }

private:
    void reportFailedStarts() {
        std::vector<std::string> failed;
        {
            std::lock_guard lock(state_->mutex);
            failed.swap(failedAtStart_);
        }
        for (const auto& name : failed)
            state_->host->sendFailure(name, "No speech model is installed for this language.");
    }

    static void stopWorker(const std::shared_ptr<Worker>& worker) {
        {
            std::lock_guard lock(worker->mutex);
            worker->stop = true;
            worker->queue.clear();
            worker->queuedSamples = 0;
        }
        worker->ready.notify_one();
    }

    std::map<std::string, fs::path> folders_;
    SpeechContext context_;
    std::shared_ptr<AnalyzerState> state_;
    std::vector<std::string> failedAtStart_;
};

}  // namespace sphinxdetail

using sphinxdetail::PocketSphinxAnalyzer;

PocketSphinxEngine::PocketSphinxEngine(fs::path modelRoot)
    : models_(std::move(modelRoot)), shared_(std::make_shared<Shared>()) {}

PocketSphinxEngine::~PocketSphinxEngine() {
    std::unique_lock lock(shared_->mutex);
    shared_->changed.wait_for(lock, std::chrono::seconds(5), [&] { return shared_->liveDecoders == 0; });
}

fs::path PocketSphinxEngine::debianModelRoot() { return PocketSphinxModels::debianRoot(); }

std::vector<std::string> PocketSphinxEngine::speechLocales() const { return models_.speechLocales(); }

std::optional<std::string> PocketSphinxEngine::supportedLocale(const std::string& wanted,
                                                               SpeechModule::Kind kind) const {
    return models_.supportedLocale(wanted, kind);
}

std::optional<SpeechFormat> PocketSphinxEngine::bestFormat(const std::vector<SpeechModule>& modules) const {
    return models_.bestFormat(modules);
}

bool PocketSphinxEngine::prepare(const SpeechModule& module) { return models_.prepare(module); }

std::unique_ptr<SpeechAnalyzer> PocketSphinxEngine::analyze(std::vector<SpeechModule> modules, SpeechContext context,
                                                            SpeechAnalyzer::Handlers handlers) {
    auto analyzer =
        std::make_unique<PocketSphinxAnalyzer>(shared_, models_.folders(), std::move(context), std::move(handlers));
    analyzer->setModules(std::move(modules));
    return analyzer;
}

SpeechResult PocketSphinxEngine::resultOf(const std::string& module, bool isFinal, const std::vector<Segment>& segments,
                                          double timeBase) {
    SpeechResult result;
    result.module = module;
    result.isFinal = isFinal;
    std::vector<const Segment*> words;
    for (const auto& segment : segments)
        if (!isFiller(segment.word)) words.push_back(&segment);
    for (size_t i = 0; i < words.size(); ++i) {
        const auto& word = *words[i];
        std::string text = spelled(word.word);
        if (i == 0 && !text.empty()) text[0] = char(std::toupper(static_cast<unsigned char>(text[0])));
        if (i + 1 < words.size()) text += ' ';
        const auto confidence =
            word.confidence ? std::optional<double>(std::clamp(*word.confidence, 0.0, 1.0)) : std::nullopt;
        result.runs.push_back({text, confidence, timeBase + word.startFrame * kFrameSeconds,
                               timeBase + (word.endFrame + 1) * kFrameSeconds});
    }
    if (!words.empty()) {
        result.rangeStart = timeBase + words.front()->startFrame * kFrameSeconds;
        result.rangeDuration = timeBase + (words.back()->endFrame + 1) * kFrameSeconds - result.rangeStart;
    }
    return result;
}

int PocketSphinxEngine::liveDecoders() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->liveDecoders;
}

}  // namespace corvane
