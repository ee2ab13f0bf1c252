#pragma once

#include <QObject>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Audio/AudioOutputDevice.hpp"
#include "CorvaneApp/IslandModel/IslandClock.hpp"
#include "CorvaneApp/IslandModel/IslandEnvironment.hpp"
#include "Platform/Audio/AudioDevices.hpp"

namespace corvane {

class Moments;
class UsageCounts;

// The desktop's sound output as the island and the sound card show it: the outputs, the default
// one with its volume and mute, and when it last switched. It follows the sound server's changes,
// switches the output and mutes on request, and tells the island when the route changed. Every
// signal fires only on a real change. Main thread only; lives as long as the process.
class AudioOutputModel final : public QObject, public IslandAudioOutput {
    Q_OBJECT
public:
    // Over the sound server's layer, on `clock`; `moments` and `usage` may be absent.
    AudioOutputModel(AudioOutputs& devices, IslandClock& clock, Moments* moments, UsageCounts* usage,
                     QObject* parent = nullptr);
    ~AudioOutputModel() override;

    // Reads everything once and follows the server from now on.
    void start();
    // Makes `device` the default output.
    void select(const AudioOutputDevice& device);
    // Mutes or unmutes the default output; unmuting at a level near zero brings back the level it
    // had when it was muted.
    void toggleMute();
    // Sets the default output's volume (the level console's slider); the change comes back as a
    // reading.
    void setVolume(float level);
    // The level console's slider: the model shows `level` at once, forgets the level it would
    // restore after unmuting, and writes the volume.
    void slideVolume(float level);

    const std::vector<AudioOutputDevice>& devices() const { return devices_; }
    const std::optional<std::string>& currentUID() const { return currentUID_; }
    bool canMute() const { return canMute_; }
    // Whether the output has a row: more than one device to offer, or a readable volume.
    bool hasRow() const;

    // The island's output neighbour.
    std::optional<Date> routeChangedAt() const override { return routeChangedAt_; }
    std::optional<float> volume() const override { return volume_; }
    bool isMuted() const override { return isMuted_; }
    std::optional<std::string> currentDeviceName() const override;
    AudioOutputDevice::Transport currentTransport() const override;

    // Called after every adopted or reverted route change.
    std::function<void()> onRouteChange;

signals:
    void devicesChanged();
    void currentChanged();
    void routeChangedAtChanged();
    void volumeChanged();
    void isMutedChanged();
    void canMuteChanged();

private:
    void refresh();
    void adoptCurrent(const std::optional<std::string>& uid, bool announces);
    void readLevel();
    void routeChanged();
    void setRouteChangedAt(std::optional<Date> at);
    void changed();

    AudioOutputs& audio_;
    IslandClock& clock_;
    Moments* moments_ = nullptr;
    UsageCounts* usage_ = nullptr;
    std::vector<AudioOutputs::ListenerId> listeners_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);

    std::vector<AudioOutputDevice> devices_;
    std::optional<std::string> currentUID_;
    std::optional<Date> routeChangedAt_;
    std::optional<float> volume_;
    bool isMuted_ = false;
    bool canMute_ = false;
    std::optional<float> levelBeforeMute_;
};

}  // namespace corvane
