#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Audio/AppMix.hpp"
#include "Platform/Audio/AudioDevices.hpp"

namespace corvane::test {

// The sound server's layer as a test sets it: writes apply at once and answer at once (unless told
// to fail), change handlers run when the test says, and every listened stream's state is kept so
// the test can play the reader's part.
class FakeAudioDevices final : public AudioDevices {
public:
    bool ready = true;
    std::vector<AudioOutputDevice> outputList;
    std::vector<AudioInputDevice> inputList;
    std::optional<std::string> current;
    std::optional<float> level;
    bool muted = false;
    bool mutable_ = true;
    std::map<std::string, std::vector<std::string>> combined;  // a combined output's own outputs
    std::vector<AudioStream> streamList;
    std::vector<RecordingStream> recordingList;
    std::map<uint32_t, pid_t> checkedProcesses;  // the playing streams' pids that check out
    bool failWrites = false;
    bool failMonitors = false;
    int volumeWrites = 0;
    std::map<uint32_t, std::shared_ptr<RenderState>> listened;  // while a monitor lives

    // The outputs and the mixer.
    bool isReady() const override { return ready; }
    std::vector<AudioOutputDevice> outputs() const override { return outputList; }
    std::vector<AudioInputDevice> inputs() const override { return inputList; }
    std::optional<std::string> currentOutputUID() const override { return current; }
    bool canMuteOutput() const override { return current && mutable_; }
    std::optional<std::string> currentInput;
    std::optional<std::string> currentInputUID() const override { return currentInput; }
    std::optional<float> outputVolume() const override { return current ? level : std::nullopt; }
    bool isOutputMuted() const override { return current && muted; }
    void setOutputVolume(float value, Done done) override;
    void setOutputMuted(bool value, Done done) override;
    void setDefaultOutput(const std::string& uid, Done done) override;
    std::vector<std::string> realOutputs(const std::string& uid) const override;
    std::vector<AudioStream> streams() const override { return streamList; }
    void setStreamVolume(uint32_t index, const std::vector<uint32_t>& channelVolumes, Done done) override;
    ListenerId observeChanges(std::function<void()> handler) override;
    ListenerId observeVolumes(std::function<void()> handler) override;
    ListenerId observeStreams(std::function<void()> handler) override;
    void removeListener(ListenerId id) override;
    std::vector<RecordingStream> recordingStreams() const override { return recordingList; }
    std::optional<pid_t> checkedProcess(uint32_t index) const override {
        const auto found = checkedProcesses.find(index);
        return found == checkedProcesses.end() ? std::nullopt : std::optional<pid_t>(found->second);
    }
    ListenerId observeRecordingStreams(std::function<void()> handler) override;

    // The listening side: monitors only; hear(), record() and microphone() keep AudioListening's.
    std::unique_ptr<Monitor> monitor(uint32_t streamIndex, std::shared_ptr<RenderState> state) override;

    // Calls the handlers of that kind.
    void tellChanges();
    void tellVolumes();
    void tellStreams();
    void tellRecordingStreams();
    // The stream with this index; fails the test's expectations through a null when absent.
    AudioStream* stream(uint32_t index);
    // Every listened stream reads once (one cycle with an output).
    void readAll(float peak = 0.5f);

private:
    std::map<ListenerId, std::function<void()>> changes_, volumes_, streams_;
    std::map<ListenerId, std::function<void()>> recordings_;
    ListenerId next_ = 0;
};

}  // namespace corvane::test
