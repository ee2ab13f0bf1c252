#pragma once

#include <filesystem>
#include <functional>
#include <memory>

#include "CorvaneApp/SpeechEngine/SpeechEngineEntries.hpp"
#include "Platform/Speech/PocketSphinx/PocketSphinxModels.hpp"
#include "Platform/Speech/SpeechEngine.hpp"
#include "Platform/Speech/Whisper/Choice/WhisperModelChoice.hpp"

namespace corvane {

class DefaultsStore;

// The speech engine the program hands its parts at start: it answers what can be heard from the
// installed model folders alone, and opens the speech engine module (and with it PocketSphinx)
// only when speech is first heard: an analyzer's first input, end or pause. An analyzer made
// before then waits, unopened, until then. When the module cannot be opened, speech is
// unavailable: no locale is offered, and every analyzer's modules fail with a message that says so.
//
// Where a Whisper model is chosen (asked of `choice` whenever it matters, so that a model installed
// or chosen meanwhile is heard with from the next analysis on), the model hears the languages it
// knows and PocketSphinx the rest; without one, PocketSphinx alone.
class SpeechEngineOnDemand final : public SpeechEngine {
public:
    using Choice = std::function<std::optional<WhisperModelFolder>()>;
    // The choice the settings make (WhisperModelChoice), read when asked.
    static Choice chosenIn(const DefaultsStore& defaults);
    // A model the person chose that the choice refused, and why: none when nothing was refused.
    using Refusal = std::function<std::optional<SpeechHeardBy::Chosen>()>;
    // The folder the settings name, when its model would not load (WhisperModelChoice::problemWith).
    static Refusal refusedIn(const DefaultsStore& defaults);
    // What heardBy() names as the model chosen when none heard: asked when it is read.
    void setRefusal(Refusal refusal);

    struct Module {
        // Whether the module is there to be opened, asked without opening it.
        std::function<bool()> present;
        std::function<const SpeechEngineEntries*()> open;
        static Module installed();
    };

    static constexpr const char* kUnavailable = "Speech recognition is unavailable: its engine could not be loaded.";

    explicit SpeechEngineOnDemand(std::filesystem::path modelRoot = PocketSphinxModels::debianRoot(),
                                  Module module = Module::installed(), Choice choice = {});
    ~SpeechEngineOnDemand() override;

    std::vector<std::string> speechLocales() const override;
    std::vector<std::string> dictationLocales() const override { return {}; }
    std::set<std::string> installedDictationLocales() const override { return {}; }
    std::optional<std::string> supportedLocale(const std::string& wanted, SpeechModule::Kind kind) const override;
    std::optional<SpeechFormat> bestFormat(const std::vector<SpeechModule>& modules) const override;
    bool prepare(const SpeechModule& module) override;
    std::unique_ptr<SpeechAnalyzer> analyze(std::vector<SpeechModule> modules, SpeechContext context,
                                            SpeechAnalyzer::Handlers handlers) override;
    bool loaded() const override;
    std::optional<std::string> fallBackReason() const override;
    void setOnFallBack(std::function<void(const std::string& reason)> onFallBack) override;
    std::optional<SpeechHeardBy> heardBy() const override;

    // Whether speech can be heard: the module is there and, once tried, opened.
    bool available() const;
    // Which engine heard the latest analysis, with its model's folder name: "Whisper
    // (openai--whisper-tiny)", or "PocketSphinx" (also before anything was heard, or without speech);
    // when the chosen model could not hear it, "PocketSphinx, as Whisper (…) could not be read: why".
    std::string heardWith() const;

    struct Core;

private:
    std::shared_ptr<Core> core_;
};

}  // namespace corvane
