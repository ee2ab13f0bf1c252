/*
 * Turns the audio of one hold at a time into text through a speech engine. begin() takes the
 * prepared hold if its languages match, or makes one, and starts a feeder thread that moves audio
 * from the input stream to the analyzer. Results come back through post_ and fill one take per
 * locale; a race between the takes picks the live preview and the final text. finish() waits for
 * the analyzer's end or a time limit, then complete() hands over the text and schedules preparing
 * the next hold.
 */
#include "CorvaneApp/Dictation/SpeechSession.hpp"

#include <QCoreApplication>
#include <QMetaObject>
#include <QTimer>
#include <atomic>
#include <cstdio>

#include "CorvaneApp/Dictation/DictationEvents.hpp"

namespace corvane {

// Posted and delayed work keeps only a weak pointer to this and checks owner before touching the
// session, so work that runs after the session is gone does nothing.
struct SpeechSession::Alive {
    SpeechSession* owner;
};

// One locale's transcript and how sure the engine was of it. The final confidence is weighted by
// length and counts final results only: 0.9 over 10 characters and 0.6 over 20 give (9 + 12) / 30
// = 0.7. With no characters counted it is 0.
struct SpeechSession::Take {
    std::string localeIdentifier;
    std::string module;
    DictationTranscript transcript;
    double weighted = 0;
    int64_t characters = 0;
    double liveConfidence = 0;

    double finalConfidence() const { return characters >= 1 ? weighted / static_cast<double>(characters) : 0; }
};

// Shared with the feeder thread, which keeps the hold and its analyzer alive until its last call
// on them, even after the session has let go.
struct SpeechSession::Hold {
    std::string languages;  // what it was made for: the locales and the vocabulary
    std::string locale;
    std::optional<std::string> secondary;
    std::vector<std::string> vocabulary;
    std::vector<Take> takes;
    std::unique_ptr<SpeechAnalyzer> analyzer;
    std::optional<AnalyzerInputStream> input;
    // Set by the session and read on the feeder thread, hence atomic.
    std::atomic<bool> cancelled{false};
    bool heardToEnd = false;
    // Set once the text is being handed over or the hold is abandoned. Results, the analyzer's end
    // and the time limit that arrive later check it and do nothing.
    bool completed = false;
    std::function<void(std::string)> done;
};

namespace {

// Joins everything a hold is made for, so one comparison tells whether a prepared hold fits: en_US
// without a secondary and with the word Codex gives "en_US||Codex". The order of the vocabulary
// counts too.
std::string languagesKey(const std::string& locale, const std::optional<std::string>& secondary,
                         const std::vector<std::string>& vocabulary) {
    std::string key = locale + "|" + secondary.value_or("");
    for (const auto& word : vocabulary) key += "|" + word;
    return key;
}

std::string candidateList(const std::vector<TranscriptRace::Candidate>& candidates) {
    std::string list;
    for (const auto& candidate : candidates) {
        char confidence[32];
        std::snprintf(confidence, sizeof confidence, "%.3f", candidate.confidence);
        if (!list.empty()) list += " · ";
        list += candidate.localeIdentifier + " " + confidence;
    }
    return list;
}

SpeechModule moduleFor(const std::string& locale, const std::string& name) {
    SpeechModule module;
    module.name = name;
    module.locale = locale;
    module.kind = SpeechModule::Kind::speech;
    module.volatileResults = true;
    return module;
}

}  // namespace

SpeechSession::SpeechSession(SpeechEngine& engine, Log log, Post post, After after)
    : engine_(engine),
      log_(std::move(log)),
      post_(std::move(post)),
      after_(std::move(after)),
      alive_(std::make_shared<Alive>(Alive{this})) {
    if (!post_) {
        // The engine may call from a thread of its own; the queued call moves the work to the
        // application object's thread.
        post_ = [](std::function<void()> work) {
            QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(work), Qt::QueuedConnection);
        };
    }
    if (!after_) {
        after_ = [](int milliseconds, std::function<void()> work) {
            QTimer::singleShot(milliseconds, QCoreApplication::instance(), std::move(work));
        };
    }
}

SpeechSession::~SpeechSession() {
    // Comes first, so anything already posted finds no owner. A finish still waiting then never
    // gets its callback.
    alive_->owner = nullptr;
    if (hold_) retire(hold_, true);
    hold_.reset();
    prepared_.reset();
    for (auto& feeder : feeders_) {
        // Wakes a feeder blocked in pop(), without which the join could wait forever. The join
        // itself is needed because destroying a joinable std::thread ends the program.
        feeder.input.cancel();
        if (feeder.thread.joinable()) feeder.thread.join();
    }
}

// Falls back to en_US when the engine has no match for the preferred locale; the answer is still
// empty when it lacks that as well.
std::optional<std::string> SpeechSession::resolvedLocale(const std::string& preferred) const {
    if (auto found = engine_.supportedLocale(preferred, SpeechModule::Kind::speech)) return found;
    return engine_.supportedLocale("en_US", SpeechModule::Kind::speech);
}

void SpeechSession::prepareModel(const std::string& locale) { engine_.prepare(moduleFor(locale, "prepare")); }

std::optional<AnalyzerFormat> SpeechSession::analyzerFormat(const std::vector<std::string>& locales) const {
    std::vector<SpeechModule> modules;
    for (size_t i = 0; i < locales.size(); ++i) modules.push_back(moduleFor(locales[i], "m" + std::to_string(i)));
    auto format = engine_.bestFormat(modules);
    if (!format) return std::nullopt;
    return AnalyzerFormat{static_cast<double>(format->rate), static_cast<unsigned>(format->channels),
                          AnalyzerFormat::Sample::int16};
}

std::shared_ptr<SpeechSession::Hold> SpeechSession::makeHold(const std::string& locale,
                                                             std::optional<std::string> secondary,
                                                             std::vector<std::string> vocabulary) {
    auto hold = std::make_shared<Hold>();
    hold->languages = languagesKey(locale, secondary, vocabulary);
    hold->locale = locale;
    hold->secondary = secondary;
    hold->vocabulary = vocabulary;
    // A secondary equal to the primary still makes a take of its own.
    std::vector<std::string> locales{locale};
    if (secondary) locales.push_back(*secondary);
    std::vector<SpeechModule> modules;
    for (size_t i = 0; i < locales.size(); ++i) {
        Take take;
        take.localeIdentifier = locales[i];
        // The index keeps the names apart when both locales are the same, as in take0-en_US and
        // take1-en_US, so apply() can give each result to one take.
        take.module = "take" + std::to_string(i) + "-" + locales[i];
        modules.push_back(moduleFor(locales[i], take.module));
        hold->takes.push_back(std::move(take));
    }
    SpeechContext context;
    context.vocabulary = std::move(vocabulary);
    // The person waits for the last words once the key is up.
    context.lastWordsAwaited = true;
    // Each take hears its own locale's language: which one the model hears would only hold the
    // words back.
    context.spokenLanguageWanted = false;
    std::weak_ptr<Alive> alive = alive_;
    // The hold owns the analyzer that these handlers are given to; a shared pointer in them could
    // keep the hold alive through itself.
    std::weak_ptr<Hold> weakHold = hold;
    Post post = post_;
    SpeechAnalyzer::Handlers handlers;
    handlers.result = [alive, weakHold, post](const SpeechResult& result) {
        post([alive, weakHold, result] {
            auto owner = alive.lock();
            auto hold = weakHold.lock();
            if (owner && owner->owner && hold) owner->owner->apply(hold, result);
        });
    };
    handlers.failed = [alive, weakHold, post](const std::string&, const std::string& error) {
        post([alive, weakHold, error] {
            auto owner = alive.lock();
            if (owner && owner->owner && weakHold.lock()) owner->owner->lastError_ = error;
        });
    };
    handlers.finished = [alive, weakHold, post] {
        post([alive, weakHold] {
            auto owner = alive.lock();
            auto hold = weakHold.lock();
            if (!owner || !owner->owner || !hold) return;
            hold->heardToEnd = true;
            // When finish() has not been called yet there is no done, and heardToEnd lets it
            // complete at once later.
            if (hold->done && !hold->completed) owner->owner->complete(hold);
        });
    };
    hold->analyzer = engine_.analyze(std::move(modules), std::move(context), std::move(handlers));
    return hold;
}

// Makes a hold ahead of the key so that begin() can take it over, and lets it go after
// preparedFor_ if nobody did. A hold prepared earlier is replaced.
void SpeechSession::prepareHold(const std::string& locale, std::optional<std::string> secondary,
                                std::vector<std::string> vocabulary) {
    prepared_ = makeHold(locale, std::move(secondary), std::move(vocabulary));
    // A tenth of a second of silence makes the decoder load now rather than at the key, once the
    // engine is loaded: before the first hold, nothing of the recogniser loads.
    if (prepared_->analyzer && engine_.loaded())
        prepared_->analyzer->feed(std::make_shared<const std::vector<int16_t>>(1600, 0));
    std::weak_ptr<Alive> alive = alive_;
    std::weak_ptr<Hold> weakHold = prepared_;
    after_(preparedFor_, [alive, weakHold] {
        auto owner = alive.lock();
        auto hold = weakHold.lock();
        // A hold that begin() took, or a newer one that replaced it, no longer matches, so an old
        // timer cannot drop the wrong one.
        if (!owner || !owner->owner || !hold || owner->owner->prepared_ != hold) return;
        owner->owner->prepared_.reset();
        owner->owner->log_(eventLine(DictationEvent::preparedHoldLetGo));
    });
}

void SpeechSession::begin(const std::string& locale, std::optional<std::string> secondary,
                          std::vector<std::string> vocabulary, AnalyzerInputStream input) {
    // A hold still open is cancelled without calling its done.
    if (hold_) retire(hold_, true);
    transcript_.reset();
    lastError_.reset();
    std::shared_ptr<Hold> hold;
    if (prepared_ && prepared_->languages == languagesKey(locale, secondary, vocabulary)) {
        hold = std::move(prepared_);
    } else {
        // A prepared hold for other languages is of no use to this one and is dropped before the
        // new one is made.
        prepared_.reset();
        hold = makeHold(locale, secondary, std::move(vocabulary));
    }
    hold_ = hold;
    showingLocaleIdentifier_ = locale;
    hold->input = input;
    if (!hold->analyzer) {
        // The caller learns of the failure from lastError_. The hold stays in place without a
        // feeder, and finish() completes it at once.
        lastError_ = "no analyzer";
        return;
    }
    // Feeders of earlier holds that are over are joined here, so they never pile up.
    std::erase_if(feeders_, [](Feeder& feeder) {
        // The feeder sets this flag as its last act, so the join below has next to nothing to wait
        // for.
        if (!feeder.done->load()) return false;
        feeder.thread.join();
        return true;
    });
    auto done = std::make_shared<std::atomic<bool>>(false);
    // Feeding runs on its own thread because pop() waits for audio. The loop ends when the input
    // is over or cancelled.
    std::thread thread([hold, input, done] {
        while (auto piece = input.pop()) {
            if (hold->cancelled) break;
            if (const auto* samples = std::get_if<std::shared_ptr<const std::vector<int16_t>>>(&piece->samples)) {
                hold->analyzer->feed(*samples);
            }
        }
        // A cancelled hold throws the rest away. Otherwise the analyzer works through what it was
        // fed, and its finished handler is what completes the hold.
        if (hold->cancelled) {
            hold->analyzer->cancelAndFinishNow();
        } else {
            hold->analyzer->finishThroughEndOfInput();
        }
        done->store(true);
    });
    // The feeder keeps its own handle on the input so the destructor can wake the thread after the
    // hold has left hold_.
    feeders_.push_back({std::move(thread), input, done});
}

void SpeechSession::apply(const std::shared_ptr<Hold>& hold, const SpeechResult& result) {
    // Results are posted, so some arrive after their hold was replaced or completed; they must not
    // change the new hold's words.
    if (hold != hold_ || hold->completed) return;
    for (auto& take : hold->takes) {
        if (take.module != result.module) continue;
        take.transcript.apply(result.text(), result.isFinal);
        // Averages the confidence of the runs by their length, passing over runs without one: 0.8
        // over 5 and 0.5 over 10 give (4 + 5) / 15 = 0.6.
        double sum = 0;
        int64_t count = 0;
        for (const auto& run : result.runs) {
            if (!run.confidence) continue;
            const auto n = static_cast<int64_t>(run.text.size());
            sum += *run.confidence * static_cast<double>(n);
            count += n;
        }
        // A result without any confidence leaves the last live value standing.
        if (count > 0) {
            take.liveConfidence = sum / static_cast<double>(count);
            // Results that are not final are superseded by later ones, so adding them here would
            // count the same words twice.
            if (result.isFinal) {
                take.weighted += sum;
                take.characters += count;
            }
        }
    }
    refreshLivePreview();
}

// Copies the leading take's transcript to transcript_, which the live text is read from. A single
// take is shown without a race.
void SpeechSession::refreshLivePreview() {
    if (!hold_) return;
    const auto& takes = hold_->takes;
    if (takes.size() < 2) {
        if (!takes.empty()) transcript_ = takes.front().transcript;
        return;
    }
    std::vector<TranscriptRace::Candidate> candidates;
    for (const auto& take : takes) {
        candidates.push_back({take.localeIdentifier, take.transcript.display(), take.liveConfidence});
    }
    // The locale now showing goes into the choice, and a change of it is logged only when the
    // answer differs.
    const std::string choice = TranscriptRace::liveChoice(candidates, showingLocaleIdentifier_);
    if (choice != showingLocaleIdentifier_) {
        log_(eventLine(DictationEvent::livePreview, choice, candidateList(candidates)));
        showingLocaleIdentifier_ = choice;
    }
    // When both takes have the same locale, the first one is shown.
    for (const auto& take : takes) {
        if (take.localeIdentifier == showingLocaleIdentifier_) {
            transcript_ = take.transcript;
            return;
        }
    }
}

// Calls done with the final text once the analyzer has heard everything, or after within seconds
// with what has arrived by then. With no hold, no analyzer, or an analyzer already finished, done
// runs before this returns.
void SpeechSession::finish(double within, std::function<void(std::string)> done) {
    auto hold = hold_;
    if (!hold) {
        if (done) done(transcript_.deliverable());
        return;
    }
    hold->done = std::move(done);
    if (hold->heardToEnd || !hold->analyzer) {
        complete(hold);
        return;
    }
    std::weak_ptr<Alive> alive = alive_;
    std::weak_ptr<Hold> weakHold = hold;
    after_(static_cast<int>(within * 1000), [alive, weakHold, within] {
        auto owner = alive.lock();
        auto hold = weakHold.lock();
        // Usually the analyzer's end came first and the hold is complete, so the time limit has
        // nothing to do.
        if (!owner || !owner->owner || !hold || hold->completed) return;
        char seconds[32];
        std::snprintf(seconds, sizeof seconds, "%.1f", within);
        owner->owner->log_(eventLine(DictationEvent::finishTimedOut, seconds));
        // Stops the feeder and its analyzer first; complete() then settles for the words the takes
        // already hold.
        owner->owner->retire(hold, true);
        owner->owner->complete(hold);
    });
}

void SpeechSession::retire(const std::shared_ptr<Hold>& hold, bool cancel) {
    // The flag goes up before the input is cancelled, so the feeder that wakes finds it set and
    // cancels the analyzer instead of finishing it.
    if (cancel) hold->cancelled = true;
    // Wakes a feeder still waiting for input; it then cancels the analyzer on its own thread.
    if (hold->input && cancel) hold->input->cancel();
}

void SpeechSession::complete(const std::shared_ptr<Hold>& hold) {
    // Set before done runs, so the analyzer's end or the time limit cannot deliver the same hold
    // twice.
    hold->completed = true;
    std::vector<TranscriptRace::Candidate> candidates;
    for (const auto& take : hold->takes) {
        candidates.push_back({take.localeIdentifier, take.transcript.deliverable(), take.finalConfidence()});
    }
    const std::string primary = hold->takes.empty() ? std::string() : hold->takes.front().localeIdentifier;
    const auto winner = TranscriptRace::winner(candidates, primary);
    if (hold->takes.size() > 1) {
        log_(eventLine(DictationEvent::race, candidateList(candidates), winner ? winner->localeIdentifier : "nothing"));
    }
    // Cleared before done runs, so the callback may already begin another hold.
    if (hold == hold_) hold_.reset();
    // Without a winner, the text last shown live is delivered.
    const std::string text = winner ? winner->text : transcript_.deliverable();
    auto done = std::move(hold->done);
    if (done) done(text);
    // The next hold's decoder loads while nobody speaks, once the words are typed: making it took
    // the main thread a fifth of a second, in the middle of the typing. A hold begun before then
    // makes its own.
    std::weak_ptr<Alive> alive = alive_;
    after_(kPrepareAfter, [alive, locale = hold->locale, secondary = hold->secondary, vocabulary = hold->vocabulary] {
        auto owner = alive.lock();
        if (!owner || !owner->owner || owner->owner->hold_ || owner->owner->prepared_) return;
        owner->owner->prepareHold(locale, secondary, vocabulary);
    });
}

// Ends the hold without delivering: its done is never called. The replacement for the same
// languages is prepared right away, since no typing follows that it could hold up.
void SpeechSession::abandon() {
    if (hold_) {
        retire(hold_, true);
        auto hold = std::move(hold_);
        // The feeder may keep this hold alive for a while, and a time limit from finish() could
        // still find it; this makes that limit do nothing.
        hold->completed = true;
        prepareHold(hold->locale, hold->secondary, hold->vocabulary);
    }
    transcript_.reset();
}

}  // namespace corvane
