/*
 * Turns the stored dictation settings into a running hold-key watch, prepared speech languages and
 * a readiness value. The constructor reads the settings and fills in missing hooks; start() then
 * sets two pieces of work going, prepare() for the languages and applyHotkey() for the key.
 * Setters store a new value, emit settingsChanged and rerun whichever of the two the change
 * touches. Both end by working out readiness from shared state: the analyzer format left by
 * prepare() and the fault left by reportHoldKeyHealth(). Since start() and the setters queue
 * prepare() on the event loop, readiness is often computed once without a format and again when
 * the languages are known.
 */
#include "CorvaneApp/Dictation/DictationModel.hpp"

#include <unicode/locid.h>

#include <QPointer>
#include <QTimer>
#include <cstdio>

#include "CorvaneApp/Dictation/CleanupService.hpp"
#include "CorvaneApp/Dictation/DictationEvents.hpp"
#include "Dictation/TranscriptCleanup.hpp"
#include "Platform/Audio/AudioDevices.hpp"
#include "Platform/Defaults/DefaultsStore.hpp"
#include "Platform/InputWatch/GlobalInputWatch.hpp"
#include "Platform/Speech/SpeechEngine.hpp"

namespace corvane {

namespace {

constexpr const char* kEnabled = "dictation.enabled";
constexpr const char* kHoldKey = "dictation.holdKey";
constexpr const char* kCleanup = "dictation.cleanup";
constexpr const char* kCleanupInstructions = "dictation.cleanupInstructions";
constexpr const char* kPausesMusic = "dictation.pausesMusic";
constexpr const char* kInputDevice = "dictation.inputDevice";
constexpr const char* kLocale = "dictation.locale";
constexpr const char* kSecondaryLocale = "dictation.locale.secondary";

// A stored value of another type counts as absent: with a default of true, a stored string "no"
// reads as true.
bool storedBool(const DefaultsStore& defaults, const char* key, bool absent) {
    auto value = defaults.value(key);
    return value && value->is_boolean() ? value->get<bool>() : absent;
}

// An empty string counts as absent, so instructions saved as "" give way to the default ones when
// the model is next constructed.
std::string storedString(const DefaultsStore& defaults, const char* key, std::string absent = {}) {
    auto value = defaults.string(key);
    return value && !value->empty() ? *value : absent;
}

const char* faultName(HoldKeyFault fault) {
    return fault == HoldKeyFault::notGranted ? "notGranted" : "grantIsNotWorking";
}

// The availability's case by name: an on-device model that may be missing, and so on.
std::string availabilityWord(const ModelAvailability& availability) { return std::string(availability.name()); }

// ICU names use underscores, such as de_DE. The C and POSIX names carry no usable language choice,
// so they become plain en_US before a speech language is looked up.
std::string icuLocale() {
    const std::string name = icu::Locale::getDefault().getName();
    if (name.empty() || name == "c" || name == "C" || name == "en_US_POSIX") return "en_US";
    return name;
}

}  // namespace

// The settings are read through parts_, since parts has already been moved from; this needs parts_
// to stay declared ahead of them in the class. A missing or unknown hold key falls back to
// control. Readiness starts as disabled and holds until the first refreshReadiness().
DictationModel::DictationModel(Parts parts, QObject* parent)
    : QObject(parent),
      parts_(std::move(parts)),
      isEnabled_(storedBool(parts_.defaults, kEnabled, false)),
      holdKey_(holdkey::fromRawValue(storedString(parts_.defaults, kHoldKey)).value_or(HoldKey::control)),
      cleansTranscript_(storedBool(parts_.defaults, kCleanup, true)),
      cleanupInstructions_(
          storedString(parts_.defaults, kCleanupInstructions, std::string(TranscriptCleanup::defaultInstructions()))),
      pausesMusic_(storedBool(parts_.defaults, kPausesMusic, false)),
      inputDeviceUID_(storedString(parts_.defaults, kInputDevice)),
      localeIdentifier_(storedString(parts_.defaults, kLocale)),
      secondaryLocaleIdentifier_(storedString(parts_.defaults, kSecondaryLocale)),
      readiness_{DictationReadiness::Blocker{DictationReadiness::Disabled{}}, false, true},
      holdMonitor_(parts_.watch) {
    // Calling an empty std::function throws, so hooks that are called unchecked get a default
    // here. notify gets none and is tested before use.
    if (!parts_.log) parts_.log = [](const std::string&) {};
    if (!parts_.currentLocale) parts_.currentLocale = icuLocale;
    if (!parts_.canType) parts_.canType = [] { return false; };
    // The microphone records on the sound server's one listening connection, when there are devices.
    if (!parts_.makeMicrophone && parts_.devices)
        parts_.makeMicrophone = [devices = parts_.devices] { return devices->microphone(); };
    // Reached only when the caller gave no factory and there are no devices to take one from.
    if (!parts_.makeMicrophone) parts_.makeMicrophone = makePulseMicrophoneEngine;
    if (!parts_.now)
        parts_.now = [] {
            // The steady clock does not jump when the system time is set, so two readings can be
            // subtracted; its zero point means nothing by itself.
            return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
        };
    // Keeps spoken words out of the log by giving only their size in bytes: "hello" is logged as
    // <5 chars>.
    if (!parts_.redact)
        parts_.redact = [](std::string_view text) { return "<" + std::to_string(text.size()) + " chars>"; };
    // With this default no process ever matches a hold's recorded one, so settledRoute() copies
    // such a hold instead of typing it.
    if (!parts_.frontProcess) parts_.frontProcess = [] { return std::optional<int32_t>{}; };
    if (!parts_.applicationName) parts_.applicationName = [](int32_t) { return std::optional<std::string>{}; };
    // Intervals are in milliseconds: a gesture tick each second while the watchdog runs, and about
    // twelve live updates a second. Neither timer is started here.
    watchdog_.setInterval(1000);
    liveTicker_.setInterval(80);
    connect(&watchdog_, &QTimer::timeout, this, [this] { handle({HoldGesture::Tick{now(), true}}); });
    connect(&liveTicker_, &QTimer::timeout, this, [this] { tickLive(); });
    // Both are handed hooks from parts_, so they must be made after the defaults above are in
    // place.
    capture_ = std::make_unique<AudioCapture>(parts_.makeMicrophone, parts_.log);
    session_ = std::make_unique<SpeechSession>(parts_.speech, parts_.log);
}

// The key watch goes first, so that a key press cannot begin a hold on a microphone that is being
// shut down.
DictationModel::~DictationModel() {
    holdMonitor_.stop();
    capture_->stop();
}

// isEnabled_ changes before anything else runs, because prepare() and applyHotkey() both read it.
// Turning dictation off cancels a hold in progress before the watch that would report its key-up
// is stopped.
void DictationModel::setEnabled(bool on) {
    if (on == isEnabled_) return;
    isEnabled_ = on;
    parts_.defaults.set(kEnabled, on);
    emit settingsChanged();
    // Queued, so the switch returns before the language work starts; with this as context, Qt
    // drops the call if the model is destroyed first.
    if (on)
        QTimer::singleShot(0, this, [this] { prepare(); });
    else
        handle({HoldGesture::Cancel{}});
    applyHotkey();
}

// The watch is given its key when it starts, so a new key means a restart through applyHotkey().
// While dictation is off the key is only stored.
void DictationModel::setHoldKey(HoldKey key) {
    if (key == holdKey_) return;
    holdKey_ = key;
    parts_.defaults.set(kHoldKey, std::string(holdkey::rawValue(key)));
    emit settingsChanged();
    applyHotkey();
}

// There is no early return for an unchanged value, so switching on again repeats the prewarm if
// the cleanup is ready.
void DictationModel::setCleansTranscript(bool on) {
    cleansTranscript_ = on;
    parts_.defaults.set(kCleanup, on);
    emit settingsChanged();
    if (on && parts_.cleanup.systemAvailability().isReady()) parts_.cleanup.prewarm(cleanupInstructions_);
}

// New instructions are not prewarmed here; typeOut() passes the current text along with the next
// words to clean.
void DictationModel::setCleanupInstructions(const std::string& text) {
    if (text == cleanupInstructions_) return;
    cleanupInstructions_ = text;
    parts_.defaults.set(kCleanupInstructions, text);
    emit settingsChanged();
}

void DictationModel::setPausesMusic(bool on) {
    pausesMusic_ = on;
    parts_.defaults.set(kPausesMusic, on);
    emit settingsChanged();
}

void DictationModel::setInputDeviceUID(const std::string& uid) {
    if (uid == inputDeviceUID_) return;
    inputDeviceUID_ = uid;
    parts_.defaults.set(kInputDevice, uid);
    // Resolved before the signal, so that listeners reading inputResolution() see the new choice.
    updateInputs();
    emit settingsChanged();
}

// An empty identifier means following the system's language. prepare() is queued, so
// resolvedLocale() still gives the old language while settingsChanged is being handled.
void DictationModel::setLocaleIdentifier(const std::string& identifier) {
    if (identifier == localeIdentifier_) return;
    localeIdentifier_ = identifier;
    parts_.defaults.set(kLocale, identifier);
    emit settingsChanged();
    QTimer::singleShot(0, this, [this] { prepare(); });
}

// An empty identifier turns the second language off at the next prepare().
void DictationModel::setSecondaryLocaleIdentifier(const std::string& identifier) {
    if (identifier == secondaryLocaleIdentifier_) return;
    secondaryLocaleIdentifier_ = identifier;
    parts_.defaults.set(kSecondaryLocale, identifier);
    emit settingsChanged();
    QTimer::singleShot(0, this, [this] { prepare(); });
}

// Emits nothing itself; callers signal when listeners need to know.
void DictationModel::updateInputs() {
    availableInputs_ = parts_.devices ? parts_.devices->inputs() : std::vector<AudioInputDevice>{};
    inputResolution_ = AudioInputSelection::resolve(inputDeviceUID_, availableInputs_);
}

void DictationModel::lookForInputs() {
    updateInputs();
    emit settingsChanged();
}

void DictationModel::start() {
    updateInputs();
    parts_.log(eventLine(DictationEvent::started, isEnabled_ ? "true" : "false", holdkey::displayName(holdKey_),
                         cleansTranscript_ ? "true" : "false", availabilityWord(parts_.cleanup.systemAvailability())));
    if (isEnabled_ && cleansTranscript_) parts_.cleanup.prewarm(cleanupInstructions_);
    QTimer::singleShot(0, this, [this] { prepare(); });
    applyHotkey();
}

// The system's language is asked for afresh on each call, so a change there is picked up by the
// next prepare().
std::string DictationModel::wantedLocale() const {
    return localeIdentifier_.empty() ? parts_.currentLocale() : localeIdentifier_;
}

// Works everything out again from the settings. Languages are resolved even while dictation is
// off, but models and the format are prepared only when it is on.
void DictationModel::prepare() {
    availableLocales_ = parts_.speech.speechLocales();
    resolvedLocale_ = session_->resolvedLocale(wantedLocale());
    resolvedSecondaryLocale_.reset();
    if (!secondaryLocaleIdentifier_.empty()) {
        auto second = session_->resolvedLocale(secondaryLocaleIdentifier_);
        // If both settings resolve to en_US, for instance, only the primary is kept.
        if (second && second != resolvedLocale_) resolvedSecondaryLocale_ = second;
    }
    // A second language alone is not enough to listen with. The old format is cleared so readiness
    // cannot rest on it.
    if (!resolvedLocale_ || !isEnabled_) {
        analyzerFormat_.reset();
        refreshReadiness();
        return;
    }
    session_->prepareModel(*resolvedLocale_);
    if (resolvedSecondaryLocale_) session_->prepareModel(*resolvedSecondaryLocale_);
    std::vector<std::string> locales{*resolvedLocale_};
    if (resolvedSecondaryLocale_) locales.push_back(*resolvedSecondaryLocale_);
    analyzerFormat_ = session_->analyzerFormat(locales);
    // One format has to serve both languages. When the pair has none, the second is dropped and
    // the primary tried alone; the stored setting stays, so the next prepare() tries the pair
    // again.
    if (!analyzerFormat_ && resolvedSecondaryLocale_) {
        parts_.log(eventLine(DictationEvent::secondaryDropped, *resolvedSecondaryLocale_));
        resolvedSecondaryLocale_.reset();
        analyzerFormat_ = session_->analyzerFormat({*resolvedLocale_});
    }
    // The next hold's decoder loads now rather than when the key goes down.
    if (analyzerFormat_) session_->prepareHold(*resolvedLocale_, resolvedSecondaryLocale_, {});
    refreshReadiness();
}

void DictationModel::applyHotkey() {
    // Any earlier watch ends first, so this can be called again to replace the key.
    holdMonitor_.stop();
    if (!isEnabled_) {
        parts_.log(eventLine(DictationEvent::holdMonitorNotStarted));
        // A watch that is off on purpose counts as live and without fault. notifiedHoldKeyFault_
        // is kept, so switching off and on with the same fault does not notify twice.
        holdKeyHealth_ = HoldKeyWatchHealth{HoldKeyWatchHealth::Live{}};
        if (holdKeyFault_) {
            holdKeyFault_.reset();
            emit holdKeyFaultChanged();
        }
        refreshReadiness();
        return;
    }
    // The watch's callbacks may outlive the model, so they hold a QPointer and check it before
    // each use.
    QPointer<DictationModel> self(this);
    const bool created = holdMonitor_.start(
        holdKey_,
        [self] {
            if (!self) return;
            self->parts_.log(eventLine(DictationEvent::holdDown));
            self->beginHold();
        },
        [self] {
            if (!self) return;
            self->parts_.log(eventLine(DictationEvent::holdUp));
            self->handleKeyUp(std::chrono::steady_clock::now());
        },
        [self](HoldInterruption interruption) { return self ? self->interrupted(interruption, "hold") : true; });
    parts_.log(eventLine(DictationEvent::holdMonitor, holdkey::displayName(holdKey_), created ? "ok" : "FAILED"));
    reportHoldKeyHealth(created);
}

std::string DictationModel::describe(const HoldKeyWatchHealth& health) {
    if (health.isLive()) return "live";
    if (std::holds_alternative<HoldKeyWatchHealth::Absent>(health.value)) return "ABSENT — no tap for this process";
    // std::get throws for any other alternative, so a new kind of health needs its own branch
    // above this line.
    const auto& inert = std::get<HoldKeyWatchHealth::Inert>(health.value);
    char text[96];
    std::snprintf(text, sizeof text, "INERT enabled=%s missingEvents=0x%llx", inert.isEnabled ? "1" : "0",
                  static_cast<unsigned long long>(inert.missingEvents));
    return text;
}

void DictationModel::reportHoldKeyHealth(bool created) {
    holdKeyHealth_ = created ? HoldKeyWatchCheck::health(parts_.watch.ownTaps(), GlobalInputWatch::eventMask)
                             : HoldKeyWatchHealth{HoldKeyWatchHealth::Absent{}};
    const bool granted = parts_.watch.isGranted();
    const auto fault = HoldKeyWatchCheck::fault(holdKeyHealth_, granted);
    // Stored before refreshReadiness(), which reads it, and signalled only on a change.
    if (fault != holdKeyFault_) {
        holdKeyFault_ = fault;
        emit holdKeyFaultChanged();
    }
    parts_.log(eventLine(DictationEvent::tapHealth, describe(holdKeyHealth_), granted ? "true" : "false",
                         fault ? faultName(*fault) : "none"));
    refreshReadiness();
    if (!fault) {
        // Forgetting the fault once it clears lets it be told again if it returns.
        notifiedHoldKeyFault_.reset();
        return;
    }
    const std::string key = holdkey::displayName(holdKey_);
    // The namespace is needed: the member statusMessage() would otherwise hide the free function.
    statusMessage_ = corvane::statusMessage(*fault, key);
    // Each fault is told once until it goes or changes, and never before first-run setup is done.
    const bool due = fault != notifiedHoldKeyFault_ && storedBool(parts_.defaults, "onboarding.completed", false);
    if (!due) return;
    // Recorded only when due, so a fault met during first-run setup is still told by a later
    // report.
    notifiedHoldKeyFault_ = fault;
    if (parts_.notify) {
        parts_.notify(notificationTitle(*fault), notificationBody(*fault, key), "dictation.inputMonitoring",
                      {{"corvane.pane", "permissions"}, {"corvane.anchor", "permissionInputMonitoring"}});
    }
}

// The wanted language stands in while none is resolved. An equal result stops here, so callers may
// refresh freely without extra signals.
void DictationModel::refreshReadiness() {
    const auto next = DictationReadiness::evaluate(
        isEnabled_, true, MicrophoneAuthorization::granted, analyzerFormat_.has_value(),
        resolvedLocale_.value_or(wantedLocale()), parts_.canType(), !holdKeyFault_.has_value());
    if (next == readiness_) return;
    readiness_ = next;
    emit readinessChanged();
}

void DictationModel::requestMicrophoneAccess(std::function<void()> done) {
    // Nothing asks for a microphone on this desktop: it is granted, and the languages are
    // prepared again as after an answer.
    prepare();
    // Runs before this call returns, as prepare() is called directly here and not queued.
    if (done) done();
}

}  // namespace corvane

#include "moc_DictationModel.cpp"
