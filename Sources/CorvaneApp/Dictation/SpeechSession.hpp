#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "CorvaneApp/Services/Microphone/AudioCapture.hpp"
#include "Dictation/DictationTranscript.hpp"
#include "Platform/Speech/SpeechEngine.hpp"

namespace corvane {

// The words of one hold of the dictation key: one take per language, modules of one analyzer fed
// from the microphone's stream, a live transcript chosen among them while the key is held, and
// the winning take's final text once the analyzer has heard the stream to its end. The analyzer of
// the next hold is made ahead (`prepareHold`, a moment after the last one's words went out), so its
// decoder has loaded before the key goes down; one not used within `preparedFor` is let go, so that
// a decoder's memory is not held for a hold that may never come (the next hold then loads its own,
// hearing the sound queued meanwhile).
// Main thread only; the analyzer's results come back to it through `post`.
class SpeechSession {
public:
    using Log = std::function<void(const std::string&)>;
    using Post = std::function<void(std::function<void()>)>;
    using After = std::function<void(int milliseconds, std::function<void()>)>;

    SpeechSession(SpeechEngine& engine, Log log, Post post = {}, After after = {});
    ~SpeechSession();
    SpeechSession(const SpeechSession&) = delete;
    SpeechSession& operator=(const SpeechSession&) = delete;

    // The supported locale for `preferred`, else en_US's, else none.
    std::optional<std::string> resolvedLocale(const std::string& preferred) const;
    // Whether the locale's model files are here; nothing is downloaded, a missing model is logged.
    void prepareModel(const std::string& locale);
    // The sound the analyzer reads for these locales, none when they share none.
    std::optional<AnalyzerFormat> analyzerFormat(const std::vector<std::string>& locales) const;
    static constexpr int kPreparedFor = 30'000;  // milliseconds
    static constexpr int kPrepareAfter = 1'000;  // after a hold's words went out, milliseconds
    void setPreparedFor(int milliseconds) { preparedFor_ = milliseconds; }
    bool hasPreparedHold() const { return prepared_ != nullptr; }
    // Makes the analyzer of the next hold now.
    void prepareHold(const std::string& locale, std::optional<std::string> secondary,
                     std::vector<std::string> vocabulary);

    void begin(const std::string& locale, std::optional<std::string> secondary, std::vector<std::string> vocabulary,
               AnalyzerInputStream input);
    // The dictated text, once the analyzer heard the input to its end or `within` seconds passed.
    void finish(double within, std::function<void(std::string)> done);
    void abandon();

    const DictationTranscript& transcript() const { return transcript_; }
    const std::optional<std::string>& lastError() const { return lastError_; }
    bool isHearing() const { return hold_ != nullptr; }

private:
    struct Take;
    struct Hold;
    struct Alive;

    std::shared_ptr<Hold> makeHold(const std::string& locale, std::optional<std::string> secondary,
                                   std::vector<std::string> vocabulary);
    void apply(const std::shared_ptr<Hold>& hold, const SpeechResult& result);
    void refreshLivePreview();
    void complete(const std::shared_ptr<Hold>& hold);
    void retire(const std::shared_ptr<Hold>& hold, bool cancel);

    SpeechEngine& engine_;
    Log log_;
    Post post_;
    After after_;
    std::shared_ptr<Alive> alive_;
    std::shared_ptr<Hold> prepared_;
    int preparedFor_ = kPreparedFor;
    std::shared_ptr<Hold> hold_;
    DictationTranscript transcript_;
    std::optional<std::string> lastError_;
    std::string showingLocaleIdentifier_;
    // The threads that feed each hold's analyzer, with their input so that the end can wake them.
    struct Feeder {
        std::thread thread;
        AnalyzerInputStream input;
        std::shared_ptr<std::atomic<bool>> done;
    };
    std::vector<Feeder> feeders_;
};

}  // namespace corvane
