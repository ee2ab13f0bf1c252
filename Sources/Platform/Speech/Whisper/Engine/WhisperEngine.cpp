#include "WhisperEngine.hpp"

#include <malloc.h>
#include <pthread.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <utility>

#include "Foundation/BackgroundWork.hpp"
#include "Platform/ResidentPages/ResidentPages.hpp"
#include "Platform/Speech/AnalyzerHost.hpp"

namespace corvane {

namespace {

constexpr int kRate = WhisperTranscriber::kRate;
constexpr int kFullContext = 1500;  // encoder frames of 30 s
// The window after the speech in a context sized to the audio (as the model sizes one): 3 s, so
// that the model hears that the speech has ended.
constexpr int kFramesAfterSpeech = 150;
constexpr const char* kNoModel = "No speech model is installed for this language.";

bool isSpecial(const std::string& text) {
    return text.size() >= 4 && text.rfind("<|", 0) == 0 && text.compare(text.size() - 2, 2, "|>") == 0;
}

bool isSpace(char c) { return c == ' ' || c == '\n' || c == '\t' || c == '\r'; }

std::size_t characters(const std::string& text) {
    return std::size_t(std::count_if(text.begin(), text.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

struct Word {
    std::string text;
    double probabilities = 0;
    int tokens = 0;
};

// A segment's words: from its tokens where it has them (a token that starts with a space starts a
// word, and each token counts towards the confidence of the words it adds to), else from its text.
std::vector<Word> wordsOf(const TranscribedSegment& segment) {
    std::vector<Word> words;
    bool open = false;
    if (segment.tokens.empty()) {
        for (char c : segment.text) {
            if (isSpace(c)) {
                open = false;
            } else {
                if (!open) words.emplace_back();
                open = true;
                words.back().text += c;
            }
        }
        return words;
    }
    for (const auto& token : segment.tokens) {
        if (isSpecial(token.text)) continue;
        const Word* counted = nullptr;
        for (char c : token.text) {
            if (isSpace(c)) {
                open = false;
                continue;
            }
            if (!open) words.emplace_back();
            open = true;
            auto& word = words.back();
            word.text += c;
            if (counted != &word) {
                word.probabilities += std::clamp(token.probability, 0.0, 1.0);
                ++word.tokens;
                counted = &word;
            }
        }
    }
    return words;
}

// At most `count` words from the end of `text`.
std::string lastWords(const std::string& text, std::size_t count) {
    std::size_t at = text.size();
    for (std::size_t words = 0; at > 0;) {
        while (at > 0 && isSpace(text[at - 1])) --at;
        while (at > 0 && !isSpace(text[at - 1])) --at;
        if (++words == count) break;
    }
    while (at < text.size() && isSpace(text[at])) ++at;
    return text.substr(at);
}

constexpr std::size_t kPreviousWords = 40;

}  // namespace

namespace whisperdetail {

struct Lane {
    SpeechModule module;
    std::shared_ptr<SpeechHub> hub;
    bool guessed = false;  // a guess was told for the open utterance
    std::string lastGuess;
};

}  // namespace whisperdetail

struct WhisperEngine::Shared {
    Loader load;
    std::mutex loading;  // one load at a time; a second analyzer waits for the first's model
    mutable std::mutex mutex;
    std::condition_variable changed;
    std::weak_ptr<const WhisperTranscriber> model;
    int live = 0;
    // The program's own pages as they were before the first of the live listeners.
    std::shared_ptr<const ResidentPages> pagesBefore;
    SpeechHubs hubs;
    // What an analysis is handed to when the model cannot hear it, and why the latest one was.
    std::shared_ptr<SpeechEngine> fallback;
    std::optional<std::string> fellBack;
    std::function<void(const std::string&)> onFallBack;

    std::shared_ptr<const WhisperTranscriber> acquire(std::string& problem) {
        std::lock_guard load(loading);
        {
            std::lock_guard lock(mutex);
            if (auto held = model.lock()) return held;
        }
        std::shared_ptr<const WhisperTranscriber> made;
        try {
            made = this->load ? this->load() : nullptr;
        } catch (const std::exception& error) {
            problem = error.what();
        }
        if (!made && problem.empty()) problem = "The speech model could not be read.";
        std::lock_guard lock(mutex);
        model = made;
        // A model read afresh hears as chosen again.
        if (made) fellBack.reset();
        return made;
    }
};

namespace whisperdetail {

struct AnalyzerState {
    std::shared_ptr<AnalyzerHost> host;
    std::shared_ptr<WhisperEngine::Shared> engine;
    WhisperEngine::Tuning tuning;
    SpeechContext context;
    bool multilingual = false;  // the model tells the languages apart

    std::mutex mutex;  // what follows
    std::condition_variable ready;
    std::deque<SpeechAnalyzer::Samples> queue;  // a null entry marks a pause
    size_t unheard = 0;                         // samples fed that the cutter has not taken yet
    bool inputDone = false;
    bool stop = false;
    std::map<std::string, std::shared_ptr<Lane>> lanes;
    std::vector<SpeechModule> modules;
    std::optional<double> start;
    bool finishing = false;
    std::vector<std::string> failedAtStart;
    // The fallback's analyzer once the analysis was handed to it, and whether it has finished.
    std::shared_ptr<SpeechAnalyzer> standIn;
    bool standInFinished = false;

    bool stopped() {
        std::lock_guard lock(mutex);
        return stop;
    }
    // Whether something waits that a guess would only hold up: the end of the input or of an
    // utterance (a final), or the analyzer's end.
    bool finalWanted() {
        std::lock_guard lock(mutex);
        return stop || inputDone || std::find(queue.begin(), queue.end(), nullptr) != queue.end();
    }
    std::vector<std::shared_ptr<Lane>> currentLanes() {
        std::lock_guard lock(mutex);
        std::vector<std::shared_ptr<Lane>> out;
        for (auto& [name, lane] : lanes) out.push_back(lane);
        return out;
    }
    double timeline(std::size_t sample) {
        std::lock_guard lock(mutex);
        return start.value_or(0.0) + double(sample) / kRate;
    }
};

// One analyzer's decoding, on its own thread.
class Listening {
public:
    Listening(std::shared_ptr<AnalyzerState> state, std::shared_ptr<const WhisperTranscriber> model)
        : state_(std::move(state)), model_(std::move(model)), cutter_(cuttingOf(*state_)) {}

    void run() {
        for (;;) {
            std::deque<SpeechAnalyzer::Samples> items;
            bool done = false;
            {
                std::unique_lock lock(state_->mutex);
                const auto woken = [&] { return state_->stop || state_->inputDone || !state_->queue.empty(); };
                // A guess held back for the guesses' share is made when its time comes, input or not.
                if (held_)
                    state_->ready.wait_until(lock, nextGuess_, woken);
                else
                    state_->ready.wait(lock, woken);
                if (state_->stop) return;
                items.swap(state_->queue);
                done = state_->inputDone;
            }
            while (!items.empty()) {
                const auto item = items.front();
                try {
                    if (item) {
                        keep(*item);
                        for (auto& utterance : cutter_.feed(*item)) final(utterance);
                        std::lock_guard lock(state_->mutex);
                        state_->unheard -= std::min(state_->unheard, item->size());
                    } else {
                        ended(cutter_.close());
                    }
                } catch (...) {
                    // What this pass had not taken yet goes back, for whatever hears it instead.
                    items.pop_front();
                    std::lock_guard lock(state_->mutex);
                    // The item that failed is kept (keep()): it is no longer the queue's.
                    if (item) state_->unheard -= std::min(state_->unheard, item->size());
                    state_->queue.insert(state_->queue.begin(), items.begin(), items.end());
                    throw;
                }
                items.pop_front();
                heardThrough();
                if (state_->stopped()) return;
            }
            if (done) {
                ended(cutter_.close());
                return;
            }
            guessIfDue();
        }
    }

    // The input not heard for certain yet (its first sample's index in the stream, and the samples):
    // what another engine hears when this model fails before it has told all of it.
    std::size_t unheardStart() const { return keptStart_; }
    const std::vector<int16_t>& unheard() const { return kept_; }

private:
    static UtteranceCutter::Tuning cuttingOf(const AnalyzerState& state) {
        auto cutting = state.tuning.cutting;
        if (state.context.lastWordsAwaited && cutting.shortPauseSeconds <= 0)
            cutting.shortPauseSeconds = state.tuning.awaitedShortPauseSeconds;
        return cutting;
    }

    std::string languageOf(const SpeechModule& module) const { return speechlocale::language(module.locale); }

    // Whether finals tell the language the model hears.
    bool tellsLanguage() const { return state_->multilingual && state_->context.spokenLanguageWanted; }

    // A final decoded once the input has ended is the one someone waits for, where they do.
    bool awaited() const {
        if (!state_->context.lastWordsAwaited) return false;
        std::lock_guard lock(state_->mutex);
        return state_->inputDone;
    }

    void keep(const std::vector<int16_t>& samples) { kept_.insert(kept_.end(), samples.begin(), samples.end()); }

    // Input before the open utterance, or before the end of what was fed less an utterance's lead
    // when none is open, has been told: it needs keeping no more.
    void heardThrough() {
        // An utterance starts a little before its first frames of speech, once they have come.
        const auto& cutting = state_->tuning.cutting;
        const std::size_t lead = std::size_t((cutting.leadSeconds + std::max(cutting.padSeconds, 0.0)) * kRate) +
                                 std::size_t(std::max(cutting.startFrames, 0) + 1) * UtteranceCutter::kFrame;
        const std::size_t fed = keptStart_ + kept_.size();
        std::size_t through =
            cutter_.open() ? cutter_.growingStart() - cutter_.growingBefore().size() : (fed > lead ? fed - lead : 0);
        through = std::clamp(through, keptStart_, fed);
        kept_.erase(kept_.begin(), kept_.begin() + std::ptrdiff_t(through - keptStart_));
        keptStart_ = through;
    }

    // The encoder frames a final of `frames` is heard with; 0 leaves the model to size the context
    // to the audio.
    int finalContext(int frames) const {
        const auto& tuning = state_->tuning;
        if (tuning.finalContext > 0 || tuning.unawaitedFinalContext <= 0 || state_->context.lastWordsAwaited)
            return std::min(kFullContext, tuning.finalContext);
        if (frames >= tuning.shortTurnFrames) return std::min(kFullContext, frames + kFramesAfterSpeech);
        return std::min(kFullContext, std::max(tuning.unawaitedFinalContext, frames + kFramesAfterSpeech));
    }

    // Guesses are decoded as finals are, timestamps and all, so that each decode of an utterance
    // hands the next its tokens as a draft: the decoder then checks what it wrote before in one
    // pass and writes only what the speech added, and the final after the release is quick.
    Transcription decode(std::span<const float> samples, std::size_t utteranceStart, const std::string& language,
                         bool isFinal) {
        TranscriptionRequest request;
        request.language = language;
        request.timestamps = isFinal || state_->tuning.drafts;
        request.vocabulary = state_->context.vocabulary;
        // What was said just before, read as the text this speech follows: an utterance of a word
        // or two heard alone is otherwise taken for anything.
        if (const auto said = previous_.find(language); said != previous_.end() && state_->tuning.previousText)
            request.vocabulary.push_back(said->second);
        // The final's words may be told in the language heard: ranked from the same encoding.
        request.languages = isFinal && tellsLanguage();
        request.threads = isFinal && awaited() ? std::max(1, state_->tuning.awaitedThreads) : 1;
        const int frames = int((samples.size() + 319) / 320);
        request.audioContext =
            isFinal ? finalContext(frames) : std::min(kFullContext, frames + state_->tuning.guessContextMargin);
        if (draftStart_ != utteranceStart) {
            drafts_.clear();
            draftStart_ = utteranceStart;
        }
        if (const auto found = drafts_.find(language); found != drafts_.end()) request.draft = found->second;
        // A guess running when the key comes up would hold the final back by as long as it has
        // left: it gives up instead, and the final starts at once.
        // The request holds the state weakly: a transcriber that keeps its requests would otherwise
        // keep the state, and through it itself, alive for good.
        if (!isFinal)
            request.giveUp = [weak = std::weak_ptr(state_)] {
                const auto state = weak.lock();
                return state && state->finalWanted();
            };
        auto heard = model_->transcribe(samples, request);
        if (heard.givenUp) {
            // What the guess had written when it gave up still saves the final those steps.
            auto& draft = drafts_[language];
            if (heard.tokens.size() > draft.size()) draft = heard.tokens;
            return heard;
        }
        if (isFinal || !state_->tuning.drafts)
            drafts_.erase(language);
        else
            drafts_[language] = heard.tokens;
        return heard;
    }

    void ended(std::optional<UtteranceCutter::Utterance> utterance) {
        if (utterance) return final(*utterance);
        // No utterance was open: a lane that told a guess of one ends it without words.
        for (auto& lane : state_->currentLanes()) {
            if (!lane->guessed) continue;
            SpeechResult empty;
            empty.module = lane->module.name;
            empty.isFinal = true;
            tell(*lane, empty);
        }
    }

    void final(const UtteranceCutter::Utterance& utterance) {
        try {
            heardFinal(utterance);
        } catch (const TranscriberLost&) {
            // The model went in the middle of the utterance: it is lost, and the next one is heard
            // by the model brought back. Every lane is told which audio went unheard, so that the
            // call can say so where it would have had these words; a guess told of it ends.
            if (state_->stopped()) return;
            const double start = state_->timeline(utterance.start);
            const double duration = double(utterance.samples.size()) / kRate;
            for (auto& lane : state_->currentLanes()) {
                SpeechResult lost;
                lost.module = lane->module.name;
                lost.isFinal = true;
                lost.lost = true;
                lost.rangeStart = start;
                lost.rangeDuration = duration;
                tell(*lane, lost);
            }
            drafts_.clear();
            lastGuess_ = cutter_.fed();
        }
    }

    void heardFinal(const UtteranceCutter::Utterance& utterance) {
        // Heard with its padding, and told with the words of its own range.
        std::vector<float> samples;
        samples.reserve(utterance.before.size() + utterance.samples.size() + utterance.after.size());
        samples.insert(samples.end(), utterance.before.begin(), utterance.before.end());
        samples.insert(samples.end(), utterance.samples.begin(), utterance.samples.end());
        samples.insert(samples.end(), utterance.after.begin(), utterance.after.end());
        const std::size_t heardStart = utterance.start - utterance.before.size();
        const double start = state_->timeline(heardStart);
        const double duration = double(samples.size()) / kRate;
        WhisperEngine::OwnRange own;
        if (utterance.beforeIsNeighbours) own.from = state_->timeline(utterance.start);
        if (utterance.afterIsNeighbours) own.to = state_->timeline(utterance.start + utterance.samples.size());
        std::map<std::string, Transcription> heard;  // by language: lanes of one language decode once
        std::optional<std::string> spoken;           // the language the model hears, once asked
        for (auto& lane : state_->currentLanes()) {
            const auto language = languageOf(lane->module);
            auto found = heard.find(language);
            if (found == heard.end())
                found = heard.emplace(language, decode(samples, heardStart, language, true)).first;
            if (state_->stopped()) return;
            auto result =
                WhisperEngine::resultOf(lane->module.name, true, found->second, start, duration, state_->tuning, own);
            if (!result.runs.empty() && tellsLanguage()) {
                if (!spoken) spoken = spokenLanguage(found->second, samples, language);
                result.language = spoken;
            }
            if (!result.runs.empty() || lane->guessed) tell(*lane, result);
        }
        for (const auto& [language, transcription] : heard) {
            const auto text = transcription.text();
            if (!text.empty()) previous_[language] = lastWords(text, kPreviousWords);
        }
        lastGuess_ = cutter_.fed();
    }

    // The language the model hears in the utterance: the likeliest, when it is sure enough of it,
    // else the module's own.
    std::string spokenLanguage(const Transcription& heard, std::span<const float> samples, const std::string& own) {
        // A transcriber that ranks no languages with its words is asked apart.
        const auto likely = heard.languages.empty() ? model_->detectLanguage(samples) : heard.languages;
        if (!likely.empty() && likely.front().second >= state_->tuning.sureOfLanguage) return likely.front().first;
        return own;
    }

    void guessIfDue() {
        try {
            guess();
        } catch (const TranscriberLost&) {
            // A guess the model went in the middle of is worth nothing; the final asks again.
            drafts_.clear();
        }
    }

    void guess() {
        held_ = false;
        if (!cutter_.open()) return;
        if (cutter_.growingStart() != guessing_) {
            guessing_ = cutter_.growingStart();
            lastGuess_ = guessing_;
        }
        const double every =
            state_->context.lastWordsAwaited ? state_->tuning.guessSeconds : state_->tuning.unawaitedGuessSeconds;
        if (double(cutter_.fed() - lastGuess_) < every * kRate) return;
        held_ = std::chrono::steady_clock::now() < nextGuess_;
        if (held_) return;
        {
            // Input that came meanwhile is cut first: a guess of older audio is worth nothing.
            std::lock_guard lock(state_->mutex);
            if (!state_->queue.empty()) return;
        }
        lastGuess_ = cutter_.fed();
        // With the padding before it, as its final will be heard, so that the final takes the
        // guess's tokens as its draft.
        const auto before = cutter_.growingBefore();
        const auto growing = cutter_.growing();
        std::vector<float> samples(before.begin(), before.end());
        samples.insert(samples.end(), growing.begin(), growing.end());
        const std::size_t heardStart = cutter_.growingStart() - before.size();
        const double start = state_->timeline(heardStart);
        const double duration = double(samples.size()) / kRate;
        std::map<std::string, Transcription> heard;
        const auto begun = std::chrono::steady_clock::now();
        for (auto& lane : state_->currentLanes()) {
            if (!guessesWanted(lane->module, lane->hub)) continue;
            const auto language = languageOf(lane->module);
            auto found = heard.find(language);
            if (found == heard.end())
                found = heard.emplace(language, decode(samples, heardStart, language, false)).first;
            if (state_->stopped() || found->second.givenUp) return;
            auto result =
                WhisperEngine::resultOf(lane->module.name, false, found->second, start, duration, state_->tuning);
            if (result.text() == lane->lastGuess) continue;
            lane->lastGuess = result.text();
            lane->guessed = true;
            state_->host->tell(result, lane->hub, lane->module.volatileResults);
        }
        const auto took = std::chrono::steady_clock::now() - begun;
        const double share = std::clamp(
            state_->context.lastWordsAwaited ? state_->tuning.awaitedGuessShare : state_->tuning.guessShare, 0.01, 1.0);
        nextGuess_ = std::chrono::steady_clock::now() +
                     std::chrono::duration_cast<std::chrono::steady_clock::duration>(took * (1.0 / share - 1.0));
    }

    void tell(Lane& lane, const SpeechResult& result) {
        lane.guessed = false;
        lane.lastGuess.clear();
        state_->host->tell(result, lane.hub);
    }

    std::shared_ptr<AnalyzerState> state_;
    std::shared_ptr<const WhisperTranscriber> model_;
    UtteranceCutter cutter_;
    std::size_t guessing_ = std::size_t(-1);  // the start of the utterance guessed at
    std::size_t lastGuess_ = 0;
    std::chrono::steady_clock::time_point nextGuess_;  // no guess before, for the guesses' share
    bool held_ = false;                                // a guess is due at nextGuess_
    // The tokens of the last guess by language, and the start of the utterance they were heard in.
    std::map<std::string, std::vector<int>> drafts_;
    std::map<std::string, std::string> previous_;  // the last final's words by language
    std::size_t draftStart_ = std::size_t(-1);
    // The input from `keptStart_` on, as it came: the open utterance and what follows it.
    std::vector<int16_t> kept_;
    std::size_t keptStart_ = 0;
};

// A model's reason as one line for the person: a worker's may carry its library's backtrace after
// the first line.
std::string firstLine(const std::string& problem) {
    std::string line = problem.substr(0, problem.find_first_of("\r\n"));
    while (!line.empty() && line.back() == ' ') line.pop_back();
    return line.empty() ? problem : line;
}

// The analysis goes on with the engine's fallback, which hears the input not heard yet (`unheard`,
// from the stream's sample `from`) and all that comes after, under the same modules' names and
// through the same hubs. False when there is no fallback or it has a model for none of the modules.
bool handOver(const std::shared_ptr<AnalyzerState>& state, const std::string& problem, std::vector<int16_t> unheard,
              std::size_t from) {
    auto& engine = *state->engine;
    if (!engine.fallback) return false;
    std::vector<SpeechModule> modules;
    std::map<std::string, std::shared_ptr<SpeechHub>> hubs;
    {
        std::lock_guard lock(state->mutex);
        if (state->stop) return false;
        modules = state->modules;
        for (const auto& [name, lane] : state->lanes) hubs[name] = lane->hub;
    }
    std::vector<SpeechModule> heard;
    std::vector<std::string> lost;
    for (auto module : modules) {
        const auto locale = engine.fallback->supportedLocale(module.locale, module.kind);
        if (locale) module.locale = *locale;
        if (locale && engine.fallback->prepare(module))
            heard.push_back(module);
        else
            lost.push_back(module.name);
    }
    if (heard.empty() || engine.fallback->bestFormat(heard) != SpeechFormat{kRate, 1}) return false;
    for (const auto& name : lost) state->host->sendFailure(name, problem);
    // Its quick modules are heard by the fallback now: the hubs they followed tell nothing more.
    state->host->keepFollowing({});

    SpeechAnalyzer::Handlers handlers;
    handlers.result = [host = state->host, hubs](const SpeechResult& result) {
        const auto hub = hubs.find(result.module);
        host->tell(result, hub == hubs.end() ? nullptr : hub->second);
    };
    handlers.failed = [host = state->host](const std::string& module, const std::string& error) {
        host->sendFailure(module, error);
    };
    handlers.finished = [weak = std::weak_ptr(state)] {
        if (auto held = weak.lock()) {
            {
                std::lock_guard lock(held->mutex);
                held->standInFinished = true;
            }
            held->ready.notify_all();
        }
    };
    std::shared_ptr<SpeechAnalyzer> standIn = engine.fallback->analyze(heard, state->context, std::move(handlers));
    std::function<void(const std::string&)> told;
    const auto reason = firstLine(problem);
    {
        std::lock_guard lock(engine.mutex);
        engine.fellBack = reason;
        told = engine.onFallBack;
    }
    if (told) told(reason);

    std::size_t at = from;
    bool first = true;
    const auto give = [&](const SpeechAnalyzer::Samples& samples) {
        standIn->feed(samples, first ? std::optional(state->timeline(at)) : std::nullopt);
        first = false;
        at += samples->size();
    };
    if (!unheard.empty()) give(std::make_shared<const std::vector<int16_t>>(std::move(unheard)));
    {
        std::lock_guard lock(state->mutex);
        state->standIn = standIn;
    }
    for (;;) {
        std::deque<SpeechAnalyzer::Samples> items;
        bool done = false;
        {
            std::unique_lock lock(state->mutex);
            state->ready.wait(lock, [&] { return state->stop || state->inputDone || !state->queue.empty(); });
            if (state->stop) break;
            items.swap(state->queue);
            done = state->inputDone;
        }
        for (const auto& item : items) {
            if (item) {
                give(item);
                std::lock_guard lock(state->mutex);
                state->unheard -= std::min(state->unheard, item->size());
            } else {
                standIn->endUtterance();
            }
        }
        if (done) {
            standIn->finishThroughEndOfInput();
            std::unique_lock lock(state->mutex);
            state->ready.wait(lock, [&] { return state->stop || state->standInFinished; });
            break;
        }
    }
    {
        std::lock_guard lock(state->mutex);
        state->standIn.reset();
    }
    // Cancelled: the host already lets no handler run; the fallback's threads end here.
    standIn->cancelAndFinishNow();
    standIn.reset();
    return true;
}

void listen(std::shared_ptr<AnalyzerState> state, bool firstListener) {
    // A call side's listener is named after its side (its group reads "me@…" or "them@…").
    const std::string side = state->context.group.substr(0, state->context.group.find('@'));
    std::string thread = side.empty() ? "whisper" : "whisper-" + side;
    thread.resize(std::min<size_t>(thread.size(), 15));
    ::pthread_setname_np(::pthread_self(), thread.c_str());
    if (firstListener) {
        // Read here rather than where the analysis was asked for, which for a dictation is the
        // main thread: the page map of every loaded file is no work for it. Until this listener
        // ends, no other can be the last.
        auto snapshot = std::make_shared<const ResidentPages>(ResidentPages::now());
        std::lock_guard lock(state->engine->mutex);
        if (!state->engine->pagesBefore) state->engine->pagesBefore = std::move(snapshot);
    }
    std::string problem;
    std::vector<int16_t> unheard;
    std::size_t unheardStart = 0;
    auto model = state->engine->acquire(problem);
    if (model) {
        Listening listening(state, model);
        try {
            listening.run();
        } catch (const std::exception& error) {
            // The model failed in the middle (its worker gave up): what was heard stays told, and
            // the rest is heard by the fallback, or fails as it would without a model.
            problem = error.what();
            if (problem.empty()) problem = "The speech model stopped working.";
            unheard = listening.unheard();
            unheardStart = listening.unheardStart();
        }
        model.reset();
    }
    if (!problem.empty() && handOver(state, problem, std::move(unheard), unheardStart)) problem.clear();
    if (!problem.empty()) {
        std::vector<std::string> names;
        {
            std::lock_guard lock(state->mutex);
            for (const auto& module : state->modules) names.push_back(module.name);
        }
        for (const auto& name : names) state->host->sendFailure(name, problem);
        // Nothing will hear what still comes: it is dropped rather than kept until the end.
        std::unique_lock lock(state->mutex);
        while (!state->stop && !state->inputDone) {
            state->queue.clear();
            state->unheard = 0;
            state->ready.wait(lock);
        }
    }
    bool finish = false;
    {
        std::lock_guard lock(state->mutex);
        finish = !state->stop;
    }
    if (finish) state->host->sendFinished();
    bool last = false;
    std::shared_ptr<const ResidentPages> pagesBefore;
    {
        std::lock_guard lock(state->engine->mutex);
        last = --state->engine->live == 0;
        if (last) pagesBefore = std::exchange(state->engine->pagesBefore, {});
    }
    // The model was let go with the last listener: what the C library kept of its buffers and of
    // the decoding's goes back to the system, and so do the pages of the libraries and of the work
    // around the model that only the listeners used (PocketSphinx's for other languages, a model
    // held in this process).
    if (last) {
        ::malloc_trim(0);
        if (pagesBefore) ResidentPages::releaseSince(*pagesBefore);
    }
    state->engine->changed.notify_all();
}

class WhisperAnalyzer final : public SpeechAnalyzer {
public:
    WhisperAnalyzer(std::shared_ptr<WhisperEngine::Shared> engine, WhisperEngine::Tuning tuning,
                    std::vector<std::string> languages, SpeechContext context, Handlers handlers)
        : languages_(std::move(languages)), state_(std::make_shared<AnalyzerState>()) {
        state_->host = std::make_shared<AnalyzerHost>(std::move(handlers));
        state_->engine = std::move(engine);
        state_->tuning = tuning;
        state_->multilingual = languages_.size() > 1;
        state_->context = std::move(context);
    }

    ~WhisperAnalyzer() override { cancelAndFinishNow(); }

    void begin() {
        bool first = false;
        {
            std::lock_guard lock(state_->engine->mutex);
            first = state_->engine->live++ == 0;
        }
        BackgroundWork::start([state = state_, first] { listen(state, first); });
    }

    void feed(Samples samples, std::optional<double> start) override {
        if (!samples) return;
        {
            std::lock_guard lock(state_->mutex);
            if (state_->finishing) return;
            if (!state_->start) state_->start = start.value_or(0.0);
            state_->unheard += samples->size();
            state_->queue.push_back(std::move(samples));
        }
        state_->ready.notify_one();
    }

    void setModules(std::vector<SpeechModule> modules) override {
        std::shared_ptr<SpeechAnalyzer> standIn;
        std::vector<SpeechModule> handed;
        {
            std::lock_guard lock(state_->mutex);
            if (state_->finishing) return;
            if ((standIn = state_->standIn)) {
                state_->modules = modules;
                handed = std::move(modules);
            }
        }
        if (standIn) {
            // Heard by the fallback now: in its locales.
            const auto& fallback = *state_->engine->fallback;
            for (auto& module : handed)
                if (auto locale = fallback.supportedLocale(module.locale, module.kind)) module.locale = *locale;
            return standIn->setModules(std::move(handed));
        }
        {
            std::lock_guard lock(state_->mutex);
            if (state_->finishing) return;
            std::set<std::string> names;
            for (const auto& module : modules) names.insert(module.name);
            std::erase_if(state_->lanes, [&](auto& entry) { return !names.count(entry.first); });
            state_->host->keepFollowing(names);
            for (const auto& module : modules)
                if (!state_->lanes.count(module.name) && !state_->host->follows(module.name)) startLocked(module);
            state_->modules = std::move(modules);
        }
        reportFailedStarts();
    }

    std::vector<SpeechModule> modules() const override {
        std::lock_guard lock(state_->mutex);
        return state_->modules;
    }

    void finishThroughEndOfInput() override {
        {
            std::lock_guard lock(state_->mutex);
            if (state_->finishing) return;
            state_->finishing = true;
            state_->inputDone = true;
            state_->host->keepFollowing({});
        }
        state_->ready.notify_one();
    }

    void endUtterance() override {
        {
            std::lock_guard lock(state_->mutex);
            if (state_->finishing) return;
            state_->queue.push_back(nullptr);
        }
        state_->ready.notify_one();
    }

    void cancelAndFinishNow() override {
        state_->host->cancel();
        {
            std::lock_guard lock(state_->mutex);
            state_->finishing = true;
            state_->stop = true;
            state_->queue.clear();
            state_->unheard = 0;
            state_->host->keepFollowing({});
        }
        state_->ready.notify_one();
    }

    double backlog() const override {
        std::shared_ptr<SpeechAnalyzer> standIn;
        double own = 0;
        {
            std::lock_guard lock(state_->mutex);
            own = double(state_->unheard) / kRate;
            standIn = state_->standIn;
        }
        return own + (standIn ? standIn->backlog() : 0.0);
    }

private:
    // With the state's mutex held.
    void startLocked(const SpeechModule& module) {
        const auto language = speechlocale::language(module.locale);
        if (module.kind != SpeechModule::Kind::speech ||
            std::find(languages_.begin(), languages_.end(), language) == languages_.end()) {
            state_->failedAtStart.push_back(module.name);
            return;
        }
        auto& engine = *state_->engine;
        if (state_->host->followIfDecoded(engine.hubs, state_->context.group, module)) return;
        auto lane = std::make_shared<Lane>();
        lane->module = module;
        lane->hub = AnalyzerHost::hubFor(engine.hubs, state_->context.group, module);
        state_->lanes[module.name] = lane;
    }

    void reportFailedStarts() {
        std::vector<std::string> failed;
        {
            std::lock_guard lock(state_->mutex);
            failed.swap(state_->failedAtStart);
        }
        for (const auto& name : failed) state_->host->sendFailure(name, kNoModel);
    }

    std::vector<std::string> languages_;
    std::shared_ptr<AnalyzerState> state_;
};

}  // namespace whisperdetail

WhisperEngine::WhisperEngine(Loader load, std::vector<std::string> languages, std::unique_ptr<SpeechEngine> fallback,
                             Tuning tuning)
    : languages_(std::move(languages)),
      fallback_(std::move(fallback)),
      tuning_(tuning),
      shared_(std::make_shared<Shared>()) {
    shared_->load = std::move(load);
    shared_->fallback = fallback_;
    std::sort(languages_.begin(), languages_.end());
}

WhisperEngine::~WhisperEngine() {
    std::unique_lock lock(shared_->mutex);
    shared_->changed.wait_for(lock, std::chrono::seconds(5), [&] { return shared_->live == 0; });
}

namespace {

bool knows(const std::vector<std::string>& languages, const std::string& locale) {
    return std::find(languages.begin(), languages.end(), speechlocale::language(locale)) != languages.end();
}

}  // namespace

bool WhisperEngine::covers(const std::string& locale) const { return knows(languages_, locale); }

std::vector<std::string> WhisperEngine::offeredLocales(const std::vector<std::string>& languages,
                                                       const std::vector<std::string>& others) {
    std::vector<std::string> locales;
    for (const auto& language : languages) locales.push_back(localeOf(language));
    for (const auto& locale : others)
        if (!knows(languages, locale)) locales.push_back(locale);
    std::sort(locales.begin(), locales.end());
    locales.erase(std::unique(locales.begin(), locales.end()), locales.end());
    return locales;
}

std::optional<std::string> WhisperEngine::modelLocale(const std::vector<std::string>& languages,
                                                      const std::string& wanted, SpeechModule::Kind kind) {
    // The model hears a language whatever its region: the one locale offered for it.
    if (kind == SpeechModule::Kind::speech && knows(languages, wanted)) return localeOf(speechlocale::language(wanted));
    return std::nullopt;
}

std::vector<std::string> WhisperEngine::speechLocales() const {
    return offeredLocales(languages_, fallback_ ? fallback_->speechLocales() : std::vector<std::string>{});
}

std::optional<std::string> WhisperEngine::supportedLocale(const std::string& wanted, SpeechModule::Kind kind) const {
    if (auto locale = modelLocale(languages_, wanted, kind)) return locale;
    return fallback_ ? fallback_->supportedLocale(wanted, kind) : std::nullopt;
}

std::optional<SpeechFormat> WhisperEngine::bestFormat(const std::vector<SpeechModule>& modules) const {
    const bool all = std::all_of(modules.begin(), modules.end(), [&](const SpeechModule& module) {
        return module.kind == SpeechModule::Kind::speech && covers(module.locale);
    });
    if (all && !languages_.empty()) return SpeechFormat{kRate, 1};
    return fallback_ ? fallback_->bestFormat(modules) : std::nullopt;
}

bool WhisperEngine::prepare(const SpeechModule& module) {
    if (module.kind == SpeechModule::Kind::speech && covers(module.locale)) return true;
    return fallback_ && fallback_->prepare(module);
}

std::unique_ptr<SpeechAnalyzer> WhisperEngine::analyze(std::vector<SpeechModule> modules, SpeechContext context,
                                                       SpeechAnalyzer::Handlers handlers) {
    const bool all =
        std::all_of(modules.begin(), modules.end(), [&](const SpeechModule& module) { return covers(module.locale); });
    if (!all && fallback_) return fallback_->analyze(std::move(modules), std::move(context), std::move(handlers));
    auto analyzer = std::make_unique<whisperdetail::WhisperAnalyzer>(shared_, tuning_, languages_, std::move(context),
                                                                     std::move(handlers));
    analyzer->setModules(std::move(modules));
    analyzer->begin();
    return analyzer;
}

std::optional<std::string> WhisperEngine::fallBackReason() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->fellBack;
}

void WhisperEngine::setOnFallBack(std::function<void(const std::string& reason)> onFallBack) {
    std::lock_guard lock(shared_->mutex);
    shared_->onFallBack = std::move(onFallBack);
}

bool WhisperEngine::modelLoaded() const {
    std::lock_guard lock(shared_->mutex);
    return !shared_->model.expired();
}

int WhisperEngine::liveAnalyzers() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->live;
}

std::string WhisperEngine::localeOf(const std::string& language) {
    // The region each language is most often spoken in, for the languages a region is usual for.
    static const std::map<std::string, std::string> regions = {
        {"ar", "EG"}, {"bg", "BG"}, {"ca", "ES"}, {"cs", "CZ"}, {"da", "DK"}, {"de", "DE"}, {"el", "GR"}, {"en", "US"},
        {"es", "ES"}, {"et", "EE"}, {"fa", "IR"}, {"fi", "FI"}, {"fr", "FR"}, {"he", "IL"}, {"hi", "IN"}, {"hr", "HR"},
        {"hu", "HU"}, {"id", "ID"}, {"it", "IT"}, {"ja", "JP"}, {"ko", "KR"}, {"lt", "LT"}, {"lv", "LV"}, {"ms", "MY"},
        {"nl", "NL"}, {"no", "NO"}, {"pl", "PL"}, {"pt", "BR"}, {"ro", "RO"}, {"ru", "RU"}, {"sk", "SK"}, {"sl", "SI"},
        {"sr", "RS"}, {"sv", "SE"}, {"th", "TH"}, {"tr", "TR"}, {"uk", "UA"}, {"vi", "VN"}, {"zh", "CN"}};
    const auto found = regions.find(language);
    return found == regions.end() ? language : language + "_" + found->second;
}

SpeechResult WhisperEngine::resultOf(const std::string& module, bool isFinal, const Transcription& transcription,
                                     double start, double duration, const Tuning& tuning, const OwnRange& own) {
    SpeechResult result;
    result.module = module;
    result.isFinal = isFinal;
    result.rangeStart = start;
    result.rangeDuration = duration;

    double logProbability = 0;
    int tokens = 0;
    for (const auto& segment : transcription.segments)
        for (const auto& token : segment.tokens)
            if (!isSpecial(token.text)) {
                logProbability += std::log(std::max(token.probability, 1e-9));
                ++tokens;
            }
    if (transcription.noSpeechProbability > tuning.noSpeechProbability &&
        (tokens == 0 || logProbability / tokens < tuning.unsureLogProbability))
        return result;

    for (const auto& segment : transcription.segments) {
        const auto words = wordsOf(segment);
        if (words.empty()) continue;
        // A segment without times of its own stands for the whole utterance.
        double from = std::clamp(segment.start, 0.0, duration);
        double to = std::clamp(segment.end, 0.0, duration);
        if (to <= from) {
            from = 0;
            to = duration;
        }
        std::size_t length = 0;
        for (const auto& word : words) length += characters(word.text);
        double at = from;
        for (const auto& word : words) {
            const double span = (to - from) * double(characters(word.text)) / double(std::max<std::size_t>(1, length));
            SpeechRun run;
            run.text = word.text;
            if (word.tokens > 0) run.confidence = word.probabilities / word.tokens;
            run.start = start + at;
            run.end = start + at + span;
            at += span;
            // Where the audio heard reaches into a neighbour's range, a word wholly in it is the
            // neighbour's, told there. A long utterance is cut where it is quietest, between
            // words; and a word cut off by the padding's edge keeps the side it starts on.
            if ((own.from && *run.end <= *own.from) || (own.to && *run.start >= *own.to)) continue;
            result.runs.push_back(std::move(run));
        }
    }
    for (std::size_t i = 0; i + 1 < result.runs.size(); ++i) result.runs[i].text += ' ';
    if (!result.runs.empty()) {
        result.rangeStart = *result.runs.front().start;
        result.rangeDuration = *result.runs.back().end - result.rangeStart;
    }
    return result;
}

}  // namespace corvane
