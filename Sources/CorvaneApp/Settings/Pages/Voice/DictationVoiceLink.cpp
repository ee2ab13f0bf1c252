/*
 * Joins the Voice page to the running models: state() reads them into one VoicePageState, and the
 * setters pass a change straight on. The link caches nothing and holds only references, so the
 * model, the tidy-up, the local layer and the store must outlive it. The address is the one value
 * it writes to the store itself. follow() turns the signals of two of these objects into one
 * callback that carries no detail, so a listener answers it by reading state() again.
 */
#include "CorvaneApp/Settings/Pages/Voice/DictationVoiceLink.hpp"

#include <QUrl>

#include "CorvaneApp/Dictation/CleanupService.hpp"
#include "CorvaneApp/Dictation/DictationModel.hpp"
#include "OnDeviceModel/LocalModelAddress.hpp"
#include "Platform/Defaults/DefaultsStore.hpp"
#include "Platform/LocalModel/LocalModelServer.hpp"

namespace corvane {

DictationVoiceLink::DictationVoiceLink(DictationModel& model, CleanupService& cleanup, LocalModelServer& local,
                                       DefaultsStore& defaults)
    : model_(model), cleanup_(cleanup), local_(local), defaults_(defaults) {}

std::optional<std::string> DictationVoiceLink::storedAddress(const DefaultsStore& defaults) {
    auto address = defaults.string(kAddressKey);
    if (!address || address->empty()) return std::nullopt;
    return address;
}

VoicePageState DictationVoiceLink::state() const {
    VoicePageState state;
    state.isEnabled = model_.isEnabled();
    state.holdKey = model_.holdKey();
    state.localeIdentifier = model_.localeIdentifier();
    state.secondaryLocaleIdentifier = model_.secondaryLocaleIdentifier();
    state.systemLocale = model_.systemLocale();
    state.inputDeviceUID = model_.inputDeviceUID();
    state.cleansTranscript = model_.cleansTranscript();
    state.cleanupInstructions = model_.cleanupInstructions();
    state.pausesMusic = model_.pausesMusic();
    state.availableInputs = model_.availableInputs();
    state.inputResolution = model_.inputResolution();
    state.availableLocales = model_.availableLocales();
    state.lastTranscript = model_.lastTranscript();
    state.cleanupAvailability = cleanup_.systemAvailability();
    state.readiness = model_.readiness();
    state.holdKeyFault = model_.holdKeyFault();
    state.statusMessage = model_.statusMessage();
    // No stored address becomes an empty text, and the check below counts that as local, so "none"
    // is not shown as an address on another computer.
    state.modelAddress = storedAddress(defaults_).value_or(std::string());
    // What the server layer would ask: a stored text that is no address on this computer is not.
    state.modelAddressIsLocal =
        state.modelAddress.empty() || (LocalModelAddress::usable(state.modelAddress) &&
                                       LocalModelServer::isLoopback(QUrl(QString::fromStdString(state.modelAddress))));
    state.modelAvailability = local_.availability();
    // The name is asked for only when the availability just read is ready; otherwise serverModel
    // keeps the value a new VoicePageState starts with.
    if (state.modelAvailability.isReady()) state.serverModel = local_.modelName();
    return state;
}

void DictationVoiceLink::setEnabled(bool on) { model_.setEnabled(on); }
void DictationVoiceLink::setHoldKey(HoldKey key) { model_.setHoldKey(key); }
void DictationVoiceLink::setLocaleIdentifier(const std::string& identifier) { model_.setLocaleIdentifier(identifier); }
void DictationVoiceLink::setSecondaryLocaleIdentifier(const std::string& identifier) {
    model_.setSecondaryLocaleIdentifier(identifier);
}
void DictationVoiceLink::setInputDeviceUID(const std::string& uid) { model_.setInputDeviceUID(uid); }
void DictationVoiceLink::setCleansTranscript(bool on) { model_.setCleansTranscript(on); }
void DictationVoiceLink::setCleanupInstructions(const std::string& text) { model_.setCleanupInstructions(text); }
void DictationVoiceLink::setPausesMusic(bool on) { model_.setPausesMusic(on); }

void DictationVoiceLink::setModelAddress(std::optional<std::string> address) {
    // Stored before the layer hears of it: should setAddress signal a change while it runs, a
    // listener's state() already finds the new address. The move must also stay last, since the
    // store reads the same text.
    if (address && !address->empty())
        defaults_.set(kAddressKey, *address);
    else
        defaults_.remove(kAddressKey);
    local_.setAddress(std::move(address));
}

void DictationVoiceLink::lookForInputs() { model_.lookForInputs(); }
void DictationVoiceLink::applyHotkey() { model_.applyHotkey(); }
void DictationVoiceLink::requestMicrophoneAccess(std::function<void()> done) {
    model_.requestMicrophoneAccess(std::move(done));
}

void DictationVoiceLink::follow(QObject* context, std::function<void()> changed) {
    // Each connection keeps its own copy of this lambda, and with it of the callback. An empty
    // callback is allowed and does nothing.
    auto tell = [changed] {
        if (changed) changed();
    };
    // With context as the receiver, Qt drops these connections when it is destroyed. One action
    // may raise several of the signals, so the callback has to bear being run repeatedly.
    QObject::connect(&model_, &DictationModel::settingsChanged, context, tell);
    QObject::connect(&model_, &DictationModel::readinessChanged, context, tell);
    QObject::connect(&model_, &DictationModel::holdKeyFaultChanged, context, tell);
    QObject::connect(&model_, &DictationModel::noticeChanged, context, tell);
    QObject::connect(&model_, &DictationModel::holdChanged, context, tell);
    QObject::connect(&local_, &LocalModel::availabilityChanged, context, tell);
}

}  // namespace corvane
