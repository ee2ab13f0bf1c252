#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Audio/AnalyzerInput.hpp"
#include "CorvaneApp/Dictation/HoldKeyMonitor.hpp"
#include "CorvaneApp/Dictation/SpeechSession.hpp"
#include "CorvaneApp/Services/Microphone/AudioCapture.hpp"
#include "Dictation/AudioInputSelection.hpp"
#include "Dictation/DictationHoldNotice.hpp"
#include "Dictation/DictationReadiness.hpp"
#include "Dictation/FocusTarget.hpp"
#include "Dictation/HoldGesture.hpp"

namespace corvane {

class AudioDevices;
class CleanupService;
class DefaultsStore;
class FocusProbe;
class GlobalInputWatch;
class SpeechEngine;
class TypeService;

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
        // The hold flow's: the typist, the look at the focus, the process of the active window,
        // the log's form of a dictated text, and a name for a process. None of them: copy only.
        TypeService* typist = nullptr;
        FocusProbe* focus = nullptr;
        std::function<std::optional<int32_t>()> frontProcess;
        std::function<std::string(std::string_view)> redact;
        std::function<std::optional<std::string>(int32_t)> applicationName;
        // Seconds on a monotonic clock; none: the steady clock.
        std::function<double()> now;
    };

    // How a silent hold is told to the person.
    struct SilentHold {
        std::string device;
        SilentCapture cause = SilentCapture::tooShort;
        bool operator==(const SilentHold&) const = default;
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
    static std::string describe(const HoldKeyWatchHealth& health);
    void refreshReadiness();
    // Reads the microphones again and resolves the chosen one against them.
    void lookForInputs();
    // The language the system follows, which dictation listens for while none is chosen.
    std::string systemLocale() const { return parts_.currentLocale(); }
    // Nothing asks for a microphone on this desktop; `done` runs once the languages are prepared.
    void requestMicrophoneAccess(std::function<void()> done);

    // What the hold flow reads and writes.
    const DictationReadiness& readiness() const { return readiness_; }
    std::optional<HoldKeyFault> holdKeyFault() const { return holdKeyFault_; }
    bool canWatchHoldKey() const { return readiness_.canWatchHoldKey; }
    const HoldKeyWatchHealth& holdKeyHealth() const { return holdKeyHealth_; }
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

    // The hold's state as the island and the settings read it.
    DictationRoute route() const { return route_; }
    const std::optional<std::string>& destinationName() const { return destinationName_; }
    bool isListening() const { return isListening_; }
    bool isFinishing() const { return isFinishing_; }
    bool isCleaning() const { return isCleaning_; }
    bool showsIndicator() const { return showsIndicator_; }
    const std::string& liveText() const { return liveText_; }
    const std::vector<double>& inputLevels() const { return inputLevels_; }
    const std::optional<std::string>& lastTranscript() const { return lastTranscript_; }
    const std::optional<SilentHold>& heardNothing() const { return heardNothing_; }
    const std::optional<DictationHoldNotice>& holdNotice() const { return holdNotice_; }
    const HoldGesture& gesture() const { return gesture_; }
    int holdGeneration() const { return holdGeneration_; }

    // The music player a hold pauses while it listens and resumes after it; the media widget's
    // model stands behind it in the application.
    struct Music {
        virtual ~Music() = default;
        // Whether the followed player plays now; none without a player.
        virtual std::optional<bool> isPlaying() const = 0;
        // Asks the players again; `done` runs on the main thread once the answers are in.
        virtual void refresh(std::function<void()> done) = 0;
        virtual void togglePlay() = 0;
    };
    // Set by the application; none pauses nothing.
    Music* media = nullptr;
    static constexpr double musicPauseDelay = 1;
    bool didPauseMusic() const { return didPauseMusic_; }
    // A pause is waiting for the hold's first second of listening to pass.
    bool musicPauseWaiting() const { return !musicPauseTimer_.isNull(); }

    std::function<void(const std::string&)> onCopyTranscript;
    // The island's hold on the keyboard: typed keys go to the window that has it, and while the
    // island does, dictated words would land in the island. None: the island never holds it.
    struct IslandKeyboard {
        std::function<bool()> holds;
        std::function<void()> release;  // back to the window in front before the island took it
    };
    IslandKeyboard islandKeyboard;
    std::function<void()> onChooseInput;
    std::function<void()> onChooseLanguage;
    std::function<void(bool)> onListeningChanged;
    // Opens Corvane's Permissions page, where typing is allowed.
    std::function<void()> onOpenPermissions;

    // The indicator and the notice a hold leaves; `notBefore` on the model's clock.
    void setIndicator(bool show, std::optional<double> notBefore = std::nullopt);
    void clearHoldNotice();
    void showNotice(const DictationHoldNotice& notice, std::optional<double> notBefore = std::nullopt);
    void revealNotice(const DictationHoldNotice& notice);
    void dismissHoldNotice();
    void fixHoldNotice();
    void chooseInput();
    // The overlay's Esc on the silent-hold card.
    void endSilentHold();

    // The vocabulary handed to every hold's speech session.
    static const std::vector<std::string>& vocabulary();
    static constexpr double stallAfter = 12;

signals:
    void holdKeyFaultChanged();
    void readinessChanged();
    void settingsChanged();
    void holdChanged();
    void liveChanged();
    void noticeChanged();
    void indicatorChanged();

private:
    // A piece of main-thread work of one of the two queues, told when it is done.
    using Step = std::function<void(std::function<void()> done)>;
    struct Queue {
        std::deque<Step> steps;
        bool running = false;
        int serial = 0;  // raised when the queue is dropped, so a late `done` is ignored
    };
    void enqueue(Queue& queue, Step step);
    void pump(Queue& queue);

    double now() const { return parts_.now(); }
    void handle(const HoldGesture::Event& event);
    void beginListening(std::function<void()> done);
    void finishListening(HoldGesture::Finish finish, HoldInterruptions interruptions, std::function<void()> done);
    void discardListening(HoldGesture::Discard discard, std::function<void()> done);
    void recoverFromStall();
    void dropSettlingHold();
    void endHoldInPlace();
    void startFocusProbe();
    void probeFocus(int serial, std::optional<int32_t> front);
    // Looks again in `waitMs`, for `leftMs` in all.
    void awaitKeyboardBack(int serial, int waitMs, int leftMs);
    bool islandHoldsKeyboard() const { return islandKeyboard.holds && islandKeyboard.holds(); }
    void startWatchdog();
    void tickLive();
    void stopTimers();
    void setListening(bool on);
    void schedulePauseMusic();
    void pauseMusicIfWanted();
    void resumeMusicIfPaused();
    void stopShowingListening();
    void setLiveText(const std::string& text);

    // One finished hold with what it keeps of its own: the route, destination and process at the
    // moment it finished, which a newer hold may replace before this one is delivered.
    struct Delivery {
        std::string text;
        float peak = 0;
        double listenedFor = 0;
        HoldGesture::Finish reason = HoldGesture::Finish::released;
        HoldInterruptions interruptions;
        DictationRoute route = DictationRoute::type;
        std::optional<std::string> destinationName;
        std::optional<int32_t> destinationPID;
        // The focus at the hold's start was a password field.
        bool intoPassword = false;
    };
    void deliver(Delivery delivery);
    void runDelivery(const Delivery& delivery, std::function<void()> done);
    void typeOut(const std::string& text, const Delivery& delivery, std::function<void()> done);
    void typeNow(const std::string& text, const Delivery& delivery, bool tidyFailed, std::function<void()> done);
    DictationRoute settledRoute(const Delivery& delivery);
    void setStatus(std::optional<std::string> line);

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
    HoldKeyWatchHealth holdKeyHealth_{HoldKeyWatchHealth::Live{}};
    std::optional<HoldKeyFault> holdKeyFault_;
    std::optional<HoldKeyFault> notifiedHoldKeyFault_;
    std::unique_ptr<AudioCapture> capture_;
    std::unique_ptr<SpeechSession> session_;

    DictationRoute route_ = DictationRoute::type;
    std::optional<std::string> destinationName_;
    std::optional<int32_t> destinationPID_;
    bool intoPassword_ = false;
    int probeSerial_ = 0;
    bool isListening_ = false;
    bool isFinishing_ = false;
    bool isCleaning_ = false;
    bool showsIndicator_ = false;
    std::string liveText_;
    std::vector<double> inputLevels_;
    std::optional<std::string> lastTranscript_;
    std::optional<SilentHold> heardNothing_;
    std::optional<DictationHoldNotice> holdNotice_;
    std::optional<double> listeningSince_;
    HoldGesture gesture_;
    HoldInterruptions interruptions_;
    int holdGeneration_ = 0;
    std::optional<double> finishStartedAt_;
    bool didPauseMusic_ = false;
    QPointer<QTimer> musicPauseTimer_;
    int musicResumeSerial_ = 0;  // raised to forget a resume still waiting for the players' answer
    QTimer watchdog_;
    QTimer liveTicker_;
    QPointer<QTimer> revealTimer_;
    QPointer<QTimer> noticeRevealTimer_;
    QPointer<QTimer> noticeCloseTimer_;
    Queue chain_;
    Queue deliveries_;
};

}  // namespace corvane
