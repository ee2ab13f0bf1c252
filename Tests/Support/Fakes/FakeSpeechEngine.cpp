/*
 * Plays back scripted sentences as if it recognised speech: the sound itself is ignored, and only
 * the number of samples moves a clock. Each analyzer gets its own copy of the scripts and
 * failures; feeding, pausing and finishing lead to hear(), which finds what is due, and report(),
 * which builds the result and calls the handler. The Shared block joins engine and analyzers under
 * one mutex: it holds the counters a test reads, the switches that hold an analyzer up and the
 * condition both sides wait on.
 */
#include "FakeSpeechEngine.hpp"

#include <algorithm>
#include <sstream>

namespace corvane::test {
namespace {

constexpr double kRate = 16000;
constexpr double kSettle = 0.3;  // how far past a sentence's end its final result comes

std::vector<std::string> wordsOf(const std::string& text) {
    std::vector<std::string> words;
    std::istringstream in(text);
    for (std::string word; in >> word;) words.push_back(word);
    return words;
}

// One module's place in its locale's script. The base is the clock when it joined and means
// something once dated is set; nextSaid is the first sentence not yet final, and lastGuess the
// last unfinished text reported.
struct Listener {
    SpeechModule module;
    double base = 0;
    bool dated = false;
    size_t nextSaid = 0;
    std::string lastGuess;
    bool failed = false;
};

class FakeAnalyzer final : public SpeechAnalyzer {
public:
    FakeAnalyzer(std::shared_ptr<FakeSpeechEngine::Shared> shared,
                 std::map<std::string, std::vector<FakeSpeechEngine::Said>> scripts,
                 std::map<std::string, std::pair<double, std::string>> failures, Handlers handlers)
        : shared_(std::move(shared)),
          scripts_(std::move(scripts)),
          failures_(std::move(failures)),
          handlers_(std::move(handlers)) {
        std::lock_guard lock(shared_->mutex);
        ++shared_->live;
    }
    // An analyzer that has finished or been cancelled is not released twice, because done_ is
    // already set.
    ~FakeAnalyzer() override { cancelAndFinishNow(); }

    void feed(Samples samples, std::optional<double> start) override {
        if (done_ || !samples) return;
        // Only the first block's start counts; from then on the clock runs on samples alone.
        if (!start_) start_ = start.value_or(0.0);
        // Listeners that joined before any sound are dated before this block is added, so a first
        // block starting at 5.0 gives them a base of 5.0.
        for (auto& listener : listeners_)
            if (!listener.dated) {
                listener.dated = true;
                listener.base = clock();
            }
        fed_ += samples->size();
        hear(false);
    }

    void setModules(std::vector<SpeechModule> modules) override {
        if (done_) return;
        std::vector<Listener> kept;
        for (const auto& module : modules) {
            // A module whose name is already listening keeps its listener and thus its place in
            // the script, so changing the set neither repeats nor skips its sentences.
            auto same = std::find_if(listeners_.begin(), listeners_.end(),
                                     [&](auto& l) { return l.module.name == module.name; });
            if (same != listeners_.end())
                kept.push_back(*same);
            else
                kept.push_back({module, clock(), start_.has_value(), 0, {}, false});
        }
        listeners_ = std::move(kept);
        // A sentence already under way when a listener joins is not heard by it.
        for (auto& listener : listeners_) {
            if (listener.nextSaid != 0 || !listener.dated) continue;
            const auto& said = scripts_[listener.module.locale];
            // A listener joining at 2.0 skips a sentence that began at 1.5 but hears one that
            // begins at 2.0.
            while (listener.nextSaid < said.size() && said[listener.nextSaid].start < listener.base)
                ++listener.nextSaid;
        }
    }

    std::vector<SpeechModule> modules() const override {
        std::vector<SpeechModule> out;
        for (const auto& listener : listeners_) out.push_back(listener.module);
        return out;
    }

    void finishThroughEndOfInput() override {
        if (done_ || holding_) return;
        {
            std::unique_lock lock(shared_->mutex);
            // Returning here leaves the analyzer live, with no finals given and the finished
            // handler not called.
            if (shared_->neverFinishing) return;
            if (shared_->holdsFinals) {
                // The count and the wake-up let a waiting test see that the finish has got this
                // far. The wait gives up the mutex, so another thread can lift the hold or cancel.
                ++shared_->finalsHeld;
                shared_->reported.notify_all();
                shared_->reported.wait(lock, [&] { return !shared_->holdsFinals || cancelled_; });
                --shared_->finalsHeld;
            }
            // The cancel does its own release, so going on would lower the live count twice.
            if (cancelled_) return;
        }
        // Called without the lock, because report() takes the same mutex, which is not recursive.
        hear(true);
        {
            std::lock_guard lock(shared_->mutex);
            holding_ = shared_->holdsFinishing;
        }
        // The finals are out, but the analyzer stays live and unfinished; later finish calls
        // return at the top.
        if (holding_) return;
        done_ = true;
        // Released before the handler runs, so the handler no longer finds this analyzer in the
        // live count.
        release();
        if (handlers_.finished) handlers_.finished();
    }

    // A sentence under way when the input pauses is final at once, as far as the script goes.
    void endUtterance() override {
        if (done_) return;
        {
            std::lock_guard lock(shared_->mutex);
            // Pauses are counted even when the engine is set to ignore them.
            ++shared_->utteranceEnds;
            if (shared_->ignoresPauses) return;
        }
        hear(true);
    }

    void cancelAndFinishNow() override {
        {
            std::lock_guard lock(shared_->mutex);
            // Set and announced before done_ is looked at, so that a finish waiting on another
            // thread wakes up and gives up.
            cancelled_ = true;
        }
        shared_->reported.notify_all();
        if (done_) return;
        done_ = true;
        {
            std::unique_lock lock(shared_->mutex);
            // done_ is already set during this wait, so sound fed meanwhile is dropped. The
            // destructor waits here too if it has to cancel.
            shared_->reported.wait(lock, [&] { return !shared_->holdsCancelling; });
        }
        release();
    }

    double backlog() const override {
        std::lock_guard lock(shared_->mutex);
        return shared_->backlog;
    }

private:
    // Seconds on the input's timeline: a start of 5.0 and 8000 samples give 5.5.
    double clock() const { return start_.value_or(0.0) + double(fed_) / kRate; }

    void release() {
        std::lock_guard lock(shared_->mutex);
        --shared_->live;
    }

    void hear(bool toTheEnd) {
        const double now = clock();
        // done_ is looked at again for each listener, since a handler called in the loop may have
        // cancelled the analyzer.
        for (size_t index = 0; index < listeners_.size() && !done_; ++index) {
            auto& listener = listeners_[index];
            if (listener.failed) continue;
            // A failure that is due comes before any sentence due in the same pass, is told once
            // and silences this listener; the others go on.
            if (auto failure = failures_.find(listener.module.locale);
                failure != failures_.end() && now >= failure->second.first) {
                listener.failed = true;
                if (handlers_.failed) handlers_.failed(listener.module.name, failure->second.second);
                continue;
            }
            const auto& said = scripts_[listener.module.locale];
            while (listener.nextSaid < said.size()) {
                const auto& next = said[listener.nextSaid];
                // A sentence from 1.0 to 2.0 becomes final at about 2.3. With toTheEnd it is final
                // at 1.5 already, while one that has not begun by then is left alone.
                const bool over = now >= next.end + kSettle || (toTheEnd && next.start < now);
                if (over) {
                    report(listener, next, true, now);
                    ++listener.nextSaid;
                    listener.lastGuess.clear();
                    continue;
                }
                if (listener.module.volatileResults && now > next.start) report(listener, next, false, now);
                // Sentences go in order: nothing later is looked at until this one is final.
                break;
            }
        }
    }

    void report(Listener& listener, const FakeSpeechEngine::Said& said, bool isFinal, double now) {
        const auto words = wordsOf(said.text);
        if (words.empty()) return;
        // The words share the sentence's time equally. Two words from 1.0 to 2.0 take 0.5 each, so
        // a guess at 1.4 holds just the first, as the second starts at 1.5.
        const double step = (said.end - said.start) / double(words.size());
        SpeechResult result;
        result.module = listener.module.name;
        result.isFinal = isFinal;
        for (size_t i = 0; i < words.size(); ++i) {
            const double start = said.start + step * double(i);
            if (!isFinal && start >= now) break;
            result.runs.push_back({words[i] + (i + 1 < words.size() ? " " : ""),
                                   isFinal ? std::optional<double>(said.confidence) : std::nullopt, start,
                                   start + step});
        }
        if (result.runs.empty()) return;
        // A guess cut off mid-sentence ends with a word that was given a space for the next one.
        if (auto& last = result.runs.back().text; !last.empty() && last.back() == ' ') last.pop_back();
        result.rangeStart = said.start;
        // Taken from the last run, so a guess covers just the words it holds. It has to come
        // before the runs of a lost sentence are cleared: such a result keeps its range but has no
        // words.
        result.rangeDuration = *result.runs.back().end - said.start;
        if (isFinal && said.lost) {
            result.runs.clear();
            result.lost = true;
        }
        if (isFinal) result.language = said.language;
        if (!isFinal) {
            // Small blocks often add no new word, and the same guess is not sent again. hear()
            // clears the last guess after a final, so the next sentence may begin with the same
            // text.
            if (result.text() == listener.lastGuess) return;
            listener.lastGuess = result.text();
        }
        if (handlers_.result) handlers_.result(result);
        {
            // Counted after the handler returns, so a test woken by waitForResults() knows the
            // handler has run for the results it waited for.
            std::lock_guard lock(shared_->mutex);
            ++shared_->results;
        }
        shared_->reported.notify_all();
    }

    std::shared_ptr<FakeSpeechEngine::Shared> shared_;
    std::map<std::string, std::vector<FakeSpeechEngine::Said>> scripts_;
    std::map<std::string, std::pair<double, std::string>> failures_;
    Handlers handlers_;
    std::vector<Listener> listeners_;
    std::optional<double> start_;
    size_t fed_ = 0;
    bool done_ = false;
    bool holding_ = false;
    bool cancelled_ = false;  // under the shared mutex: a cancel from another thread ends a held final
};

}  // namespace

bool FakeSpeechEngine::knows(const SpeechModule& module) const {
    const auto& locales = module.kind == SpeechModule::Kind::speech ? speech_ : dictation_;
    return std::find(locales.begin(), locales.end(), module.locale) != locales.end();
}

std::optional<SpeechFormat> FakeSpeechEngine::bestFormat(const std::vector<SpeechModule>& modules) const {
    // One unknown module is enough for no format, and so is an empty list.
    if (modules.empty() || !std::all_of(modules.begin(), modules.end(), [&](auto& m) { return knows(m); }))
        return std::nullopt;
    return SpeechFormat{16000, 1};
}

bool FakeSpeechEngine::prepare(const SpeechModule& module) {
    // A locale can be known and still fail here, when it is marked as unprepared.
    return knows(module) && !unprepared_.count(module.locale);
}

std::unique_ptr<SpeechAnalyzer> FakeSpeechEngine::analyze(std::vector<SpeechModule> modules, SpeechContext context,
                                                          SpeechAnalyzer::Handlers handlers) {
    {
        std::lock_guard lock(shared_->mutex);
        // Copied here because the list is moved into the analyzer below.
        shared_->analyses.push_back(modules);
        shared_->contexts.push_back(context);
    }
    auto analyzer = std::make_unique<FakeAnalyzer>(shared_, scripts_, failures_, std::move(handlers));
    // No sound has been fed yet, so these listeners stay undated until the first block.
    analyzer->setModules(std::move(modules));
    return analyzer;
}

bool FakeSpeechEngine::waitForResults(int count, std::chrono::milliseconds limit) const {
    std::unique_lock lock(shared_->mutex);
    // The count is a running total over the engine's analyzers, not the results since this call.
    // Having 2 already and waiting for 3 returns after one more, or false at the limit.
    return shared_->reported.wait_for(lock, limit, [&] { return shared_->results >= count; });
}

int FakeSpeechEngine::liveAnalyzers() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->live;
}

std::vector<std::vector<SpeechModule>> FakeSpeechEngine::analyses() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->analyses;
}

std::vector<SpeechContext> FakeSpeechEngine::contexts() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->contexts;
}

}  // namespace corvane::test
