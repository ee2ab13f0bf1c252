#pragma once

#include <QObject>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Audio/AnalyzerInput.hpp"
#include "CorvaneApp/Dictation/HoldKeyMonitor.hpp"
#include "CorvaneApp/Dictation/Microphone/AudioCapture.hpp"
#include "CorvaneApp/Dictation/SpeechSession.hpp"
#include "Dictation/AudioInputSelection.hpp"
#include "Dictation/DictationReadiness.hpp"

namespace corvane {

class AudioDevices;
class CleanupService;
class DefaultsStore;
class GlobalInputWatch;
class SpeechEngine;

// The one dictation controller of the program: its settings, read once at launch and written on
// change; the hold key's watch and its health; the languages prepared for the speech analyzer and
// the microphone; readiness. What a hold then does is the hold flow's, through the three hooks.
// Main thread only.
class DictationModel final : public QObject {
    Q_OBJECT
public:
    using Log = std::function<void(const std::string&)>;
    using Notify = std::function<void(const std::string& title, const std::string& body, const std::string& identifier,
                                      const std::map<std::string, std::string>& userInfo)>;

    // What the model works with; every reference outlives it.
    struct Parts {
        DefaultsStore& defaults;
        GlobalInputWatch& watch;
        SpeechEngine& speech;
        CleanupService& cleanup;
        AudioDevices* devices = nullptr;  // none: no inputs offered
        Log log;
        Notify notify;
        std::function<bool()> canType;               // the desktop lets us send keys
        std::function<std::string()> currentLocale;  // none: ICU's default locale, C read as en_US
        AudioCapture::MakeEngine makeMicrophone;     // none: the sound server's
    };

    explicit DictationModel(Parts parts, QObject* parent = nullptr);
    ~DictationModel() override;

    // The settings, as read at launch; the setters write them and set off what a change means.
    bool isEnabled() const { return isEnabled_; }
    HoldKey holdKey() const { return holdKey_; }
    bool cleansTranscript() const { return cleansTranscript_; }
    const std::string& cleanupInstructions() const { return cleanupInstructions_; }
    bool pausesMusic() const { return pausesMusic_; }
    const std::string& inputDeviceUID() const { return inputDeviceUID_; }
    const std::string& localeIdentifier() const { return localeIdentifier_; }
    const std::string& secondaryLocaleIdentifier() const { return secondaryLocaleIdentifier_; }
    void setEnabled(bool on);
    void setHoldKey(HoldKey key);
    void setCleansTranscript(bool on);
    void setCleanupInstructions(const std::string& text);
    void setPausesMusic(bool on);
    void setInputDeviceUID(const std::string& uid);
    void setLocaleIdentifier(const std::string& identifier);
    void setSecondaryLocaleIdentifier(const std::string& identifier);

    // Once, late in the launch.
    void start();
    // The languages, their models and the analyzer's format for them.
    void prepare();
    void applyHotkey();
    void reportHoldKeyHealth(bool created);
    static std::string describe(const EventTapHealth& health);
    void refreshReadiness();
    // Nothing asks for a microphone on this desktop; `done` runs once the languages are prepared.
    void requestMicrophoneAccess(std::function<void()> done);

    // What the hold flow reads and writes.
    const DictationReadiness& readiness() const { return readiness_; }
    std::optional<HoldKeyFault> holdKeyFault() const { return holdKeyFault_; }
    bool canWatchHoldKey() const { return readiness_.canWatchHoldKey; }
    const EventTapHealth& holdKeyHealth() const { return holdKeyHealth_; }
    const std::optional<std::string>& statusMessage() const { return statusMessage_; }
    const std::vector<AudioInputDevice>& availableInputs() const { return availableInputs_; }
    const AudioInputSelection::Resolution& inputResolution() const { return inputResolution_; }
    const std::vector<std::string>& availableLocales() const { return availableLocales_; }
    const std::optional<std::string>& resolvedLocale() const { return resolvedLocale_; }
    const std::optional<std::string>& resolvedSecondaryLocale() const { return resolvedSecondaryLocale_; }
    const std::optional<AnalyzerFormat>& analyzerFormat() const { return analyzerFormat_; }
    AudioCapture& capture() { return *capture_; }
    SpeechSession& session() { return *session_; }
    HoldKeyMonitor& holdMonitor() { return holdMonitor_; }

    // The hold flow's three entries, called by the hold key's watch. They do nothing yet beyond
    // what the watch's log says; the hold flow fills them in.
    void beginHold();
    void handleKeyUp(std::chrono::steady_clock::time_point at);
    bool interrupted(HoldInterruption interruption, const std::string& source);

signals:
    void holdKeyFaultChanged();
    void readinessChanged();
    void settingsChanged();

private:
    void updateInputs();
    std::string wantedLocale() const;

    Parts parts_;
    bool isEnabled_;
    HoldKey holdKey_;
    bool cleansTranscript_;
    std::string cleanupInstructions_;
    bool pausesMusic_;
    std::string inputDeviceUID_;
    std::string localeIdentifier_;
    std::string secondaryLocaleIdentifier_;
    std::vector<AudioInputDevice> availableInputs_;
    AudioInputSelection::Resolution inputResolution_{AudioInputSelection::SystemDefault{}};
    std::vector<std::string> availableLocales_;
    std::optional<std::string> resolvedLocale_;
    std::optional<std::string> resolvedSecondaryLocale_;
    std::optional<AnalyzerFormat> analyzerFormat_;
    DictationReadiness readiness_;
    std::optional<std::string> statusMessage_;
    HoldKeyMonitor holdMonitor_;
    EventTapHealth holdKeyHealth_{EventTapHealth::Live{}};
    std::optional<HoldKeyFault> holdKeyFault_;
    std::optional<HoldKeyFault> notifiedHoldKeyFault_;
    std::unique_ptr<AudioCapture> capture_;
    std::unique_ptr<SpeechSession> session_;
};

}  // namespace corvane
