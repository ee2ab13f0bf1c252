/*
 * Mirrors the sound server's default output in cached values and reports differences through
 * signals and callbacks. Server notices lead to a fresh reading, which is compared with the cache
 * before anything is emitted. Picking an output and sliding the volume change the cache first and
 * then ask the server, while muting waits for the answer. A refused pick is rolled back.
 */
#include "CorvaneApp/Widgets/Sound/AudioOutputModel.hpp"

#include "Audio/AudioOutputMenu.hpp"
#include "CorvaneApp/IslandModel/Moments.hpp"
#include "CorvaneApp/Services/ConsentRules/ConsentServices.hpp"
#include "UsageCounts/UsageEvent.hpp"

namespace corvane {

AudioOutputModel::AudioOutputModel(AudioOutputs& devices, IslandClock& clock, Moments* moments, UsageCounts* usage,
                                   QObject* parent)
    : QObject(parent), audio_(devices), clock_(clock), moments_(moments), usage_(usage) {}

AudioOutputModel::~AudioOutputModel() {
    *alive_ = false;
    // The listeners capture this object, so they must be gone before it is.
    for (auto id : listeners_) audio_.removeListener(id);
}

void AudioOutputModel::start() {
    refresh();
    // A second start() only reads again; without this check each change would be handled twice.
    if (!listeners_.empty()) return;
    listeners_.push_back(audio_.observeChanges([this] { refresh(); }));
    listeners_.push_back(audio_.observeVolumes([this] { readLevel(); }));
}

void AudioOutputModel::refresh() {
    // The list is replaced before the current output is adopted, so a currentChanged handler that
    // asks for the device's name finds a newly connected one.
    auto devices = audio_.outputs();
    if (devices != devices_) {
        devices_ = std::move(devices);
        emit devicesChanged();
        changed();
    }
    adoptCurrent(audio_.currentOutputUID(), true);
    const bool canMute = audio_.canMuteOutput();
    if (canMute != canMute_) {
        canMute_ = canMute;
        emit canMuteChanged();
    }
    readLevel();
}

void AudioOutputModel::adoptCurrent(const std::optional<std::string>& uid, bool announces) {
    const std::optional<std::string> old = currentUID_;
    if (uid != currentUID_) {
        currentUID_ = uid;
        emit currentChanged();
        changed();
    }
    // Only a move from one known output to another counts as a switch. The first reading, or an
    // output returning after there was none, sets no time and announces nothing.
    if (!uid || !old || *uid == *old) return;
    setRouteChangedAt(clock_.now());
    if (announces && moments_) moments_->announce(Moment::outputSwitched, std::nullopt, clock_.now());
    routeChanged();
}

void AudioOutputModel::readLevel() {
    const auto volume = audio_.outputVolume();
    if (volume != volume_) {
        volume_ = volume;
        emit volumeChanged();
        changed();
    }
    const bool muted = audio_.isOutputMuted();
    if (muted != isMuted_) {
        isMuted_ = muted;
        emit isMutedChanged();
        changed();
    }
    if (!isMuted_) levelBeforeMute_.reset();
}

void AudioOutputModel::select(const AudioOutputDevice& device) {
    if (currentUID_ == device.uid) return;
    // Noted before the pick is shown, so that a refusal can restore both the output and the time
    // of the last switch.
    const auto previousUID = currentUID_;
    const auto previousAt = routeChangedAt_;
    adoptCurrent(device.uid, false);
    std::weak_ptr<bool> alive = alive_;
    audio_.setDefaultOutput(device.uid, [this, alive, previousUID, previousAt](bool ok) {
        // alive_ has its only strong reference in this object, so an expired pointer means `this`
        // must not be used.
        if (alive.expired()) return;
        if (!ok) {
            if (currentUID_ != previousUID) {
                currentUID_ = previousUID;
                emit currentChanged();
                changed();
            }
            setRouteChangedAt(previousAt);
            routeChanged();
            return;
        }
        // Announced on success only, which is why the adoption above was silent. The refresh()
        // below finds the same output and does not announce it twice.
        if (moments_) moments_->announce(Moment::outputSwitched, std::string("picked"), clock_.now());
        if (usage_) usage_->record(UsageEvent::used(UsageEvent::Feature::outputSwitched));
        refresh();
    });
}

void AudioOutputModel::toggleMute() {
    if (!canMute_) return;
    const bool wasMuted = isMuted_;
    const auto noted = volume_;
    std::weak_ptr<bool> alive = alive_;
    audio_.setOutputMuted(!wasMuted, [this, alive, wasMuted, noted](bool ok) {
        if (alive.expired() || !ok) return;
        // Muting at 0.6 notes 0.6. Unmuting offers that level along with the current volume to
        // levelToRestore(), and the volume is written only if it returns one.
        if (!wasMuted) {
            levelBeforeMute_ = noted;
        } else if (auto level = OutputMute::levelToRestore(audio_.outputVolume(), levelBeforeMute_)) {
            audio_.setOutputVolume(*level);
        }
        // Comes after the restore, because reading an unmuted output clears levelBeforeMute_.
        readLevel();
    });
}

// The cache is not touched; the new level shows once a volume notice leads to readLevel().
void AudioOutputModel::setVolume(float level) { audio_.setOutputVolume(level); }

void AudioOutputModel::slideVolume(float level) {
    // Shown at once; the server's reading follows. A level the person chose is no longer one to
    // return to after unmuting.
    levelBeforeMute_.reset();
    if (volume_ != level) {
        volume_ = level;
        emit volumeChanged();
        changed();
    }
    audio_.setOutputVolume(level);
}

bool AudioOutputModel::hasRow() const {
    return AudioOutputMenu::layout(devices_, currentUID_, 3).shown.size() > 1 || volume_.has_value();
}

std::optional<std::string> AudioOutputModel::currentDeviceName() const {
    if (!currentUID_) return std::nullopt;
    for (const auto& device : devices_)
        if (device.uid == *currentUID_) return device.name;
    // The current output may be missing from the list, and then has no name.
    return std::nullopt;
}

AudioOutputDevice::Transport AudioOutputModel::currentTransport() const {
    if (currentUID_)
        for (const auto& device : devices_)
            if (device.uid == *currentUID_) return device.transport;
    return AudioOutputDevice::Transport::unknown;
}

void AudioOutputModel::routeChanged() {
    if (onRouteChange) onRouteChange();
}

void AudioOutputModel::setRouteChangedAt(std::optional<Date> at) {
    // A rollback to the same time, or to none when none was set, stays silent.
    if (at == routeChangedAt_) return;
    routeChangedAt_ = at;
    emit routeChangedAtChanged();
    changed();
}

void AudioOutputModel::changed() {
    if (onChange) onChange();
}

}  // namespace corvane

#include "moc_AudioOutputModel.cpp"
