#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>

#include "Platform/Speech/SpeechEngine.hpp"

namespace corvane::test {

// A speech engine that hears what a test scripted: per locale, what is said when on the
// analyzer's timeline. Feeding moves an analyzer's clock (16 kHz mono); a listener reports a
// sentence as final once its clock is 0.3 s past the sentence's end, and, when it asked for
// guesses, the words said so far while it is inside one. Everything is reported on the feeding
// thread, before feed() returns, so tests see results in a fixed order.
class FakeSpeechEngine final : public SpeechEngine {
public:
    struct Said {
        double start = 0;
        double end = 0;
        std::string text;
        double confidence = 0.9;
        std::optional<std::string> language = std::nullopt;  // told with the final, as an engine that hears it does
        // The engine lost it (its decoder went): its final comes without words, marked lost.
        bool lost = false;
    };

    void setSpeechLocales(std::vector<std::string> locales) { speech_ = std::move(locales); }
    void setDictationLocales(std::vector<std::string> locales, std::set<std::string> installed = {}) {
        dictation_ = std::move(locales);
        installed_ = std::move(installed);
    }
    void script(const std::string& locale, std::vector<Said> said) { scripts_[locale] = std::move(said); }
    // A listener of `locale` fails once its clock reaches `seconds`.
    void failAt(const std::string& locale, double seconds, std::string error) {
        failures_[locale] = {seconds, std::move(error)};
    }
    void refusePreparing(const std::string& locale) { unprepared_.insert(locale); }
    // From now on an analyzer told to finish never does: a listener that hangs at the end.
    void neverFinish() {
        std::lock_guard lock(shared_->mutex);
        shared_->neverFinishing = true;
    }
    // Analyzers told to finish hear their input to its end and then never say they are finished,
    // as a stuck engine would; cancelling still stops them.
    void holdFinishing() {
        std::lock_guard lock(shared_->mutex);
        shared_->holdsFinishing = true;
    }
    // From now on an analyzer told to finish holds its last words, as a decoder still writing
    // them does, until releaseFinals(); cancelling still stops it. finalsHeld() counts the
    // analyzers that are holding them now.
    void holdFinals() {
        std::lock_guard lock(shared_->mutex);
        shared_->holdsFinals = true;
    }
    void releaseFinals() {
        {
            std::lock_guard lock(shared_->mutex);
            shared_->holdsFinals = false;
        }
        shared_->reported.notify_all();
    }
    int finalsHeld() const {
        std::lock_guard lock(shared_->mutex);
        return shared_->finalsHeld;
    }
    // From now on an analyzer told the input paused keeps its sentence open, as one that misses
    // the pause would.
    void ignorePauses() {
        std::lock_guard lock(shared_->mutex);
        shared_->ignoresPauses = true;
    }
    // How often analyzers were told their input paused.
    int utteranceEnds() const {
        std::lock_guard lock(shared_->mutex);
        return shared_->utteranceEnds;
    }
    // From now on cancelling an analyzer takes until releaseCancelling(): a decoder whose teardown
    // is still under way.
    void holdCancelling() {
        std::lock_guard lock(shared_->mutex);
        shared_->holdsCancelling = true;
    }
    void releaseCancelling() {
        {
            std::lock_guard lock(shared_->mutex);
            shared_->holdsCancelling = false;
        }
        shared_->reported.notify_all();
    }
    // The seconds of input every analyzer says it has not heard yet, as an engine that lags.
    void setBacklog(double seconds) {
        std::lock_guard lock(shared_->mutex);
        shared_->backlog = seconds;
    }
    // Waits until analyzers have handed out `count` results in all, at most `limit`.
    bool waitForResults(int count, std::chrono::milliseconds limit) const;

    std::vector<std::string> speechLocales() const override { return speech_; }
    std::vector<std::string> dictationLocales() const override { return dictation_; }
    std::set<std::string> installedDictationLocales() const override { return installed_; }
    std::optional<std::string> supportedLocale(const std::string& wanted, SpeechModule::Kind kind) const override {
        return speechlocale::equivalent(wanted, kind == SpeechModule::Kind::speech ? speech_ : dictation_);
    }
    std::optional<SpeechFormat> bestFormat(const std::vector<SpeechModule>& modules) const override;
    bool prepare(const SpeechModule& module) override;
    std::unique_ptr<SpeechAnalyzer> analyze(std::vector<SpeechModule> modules, SpeechContext context,
                                            SpeechAnalyzer::Handlers handlers) override;

    // From now on the engine stands another in for its model, as one whose chosen model cannot be
    // read: the hook is told why at once, on this thread, and heardBy() names both. Before, it says
    // nothing of what hears.
    void fallBack(const std::string& reason) {
        std::function<void(const std::string&)> told;
        {
            std::lock_guard lock(shared_->mutex);
            fellBack_ = reason;
            told = onFallBack_;
        }
        if (told) told(reason);
    }
    std::optional<std::string> fallBackReason() const override {
        std::lock_guard lock(shared_->mutex);
        return fellBack_;
    }
    void setOnFallBack(std::function<void(const std::string& reason)> onFallBack) override {
        std::lock_guard lock(shared_->mutex);
        onFallBack_ = std::move(onFallBack);
    }
    std::optional<SpeechHeardBy> heardBy() const override {
        std::lock_guard lock(shared_->mutex);
        if (!fellBack_) return std::nullopt;
        return SpeechHeardBy{"PocketSphinx", std::nullopt, SpeechHeardBy::Chosen{"Whisper", "fake-model", *fellBack_}};
    }

    // Analyzers not yet destroyed or cancelled, and every analysis begun, with its modules then.
    int liveAnalyzers() const;
    std::vector<std::vector<SpeechModule>> analyses() const;
    std::vector<SpeechContext> contexts() const;

    struct Shared {
        mutable std::mutex mutex;
        std::condition_variable reported;
        int live = 0;
        int results = 0;
        bool holdsFinishing = false;
        bool holdsFinals = false;
        int finalsHeld = 0;
        std::vector<std::vector<SpeechModule>> analyses;
        std::vector<SpeechContext> contexts;
        bool neverFinishing = false;
        bool ignoresPauses = false;
        int utteranceEnds = 0;
        bool holdsCancelling = false;
        double backlog = 0;
    };

private:
    bool knows(const SpeechModule& module) const;

    std::vector<std::string> speech_{"en_US"};
    std::vector<std::string> dictation_;
    std::set<std::string> installed_;
    std::map<std::string, std::vector<Said>> scripts_;
    std::map<std::string, std::pair<double, std::string>> failures_;
    std::set<std::string> unprepared_;
    std::shared_ptr<Shared> shared_ = std::make_shared<Shared>();
    std::optional<std::string> fellBack_;                 // under the shared mutex
    std::function<void(const std::string&)> onFallBack_;  // under the shared mutex
};

}  // namespace corvane::test
