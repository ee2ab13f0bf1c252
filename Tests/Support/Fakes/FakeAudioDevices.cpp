/*
 * Applies each write to the public fields directly and reports the result before the call returns.
 * Changes to the output's volume, mute state or default device also run the matching handlers,
 * after the writer has had its answer. Listeners of all four kinds draw their ids from one
 * counter, while monitors are tracked by stream index in `listened` for as long as they live.
 */
#include "Support/Fakes/FakeAudioDevices.hpp"

#include <algorithm>

namespace corvane::test {

namespace {

// Ties an entry of `listened` to its own lifetime: destroying the monitor erases the entry. It
// holds the map by reference, so it must go before the fake that made it.
class FakeMonitor final : public AudioDevices::Monitor {
public:
    FakeMonitor(std::map<uint32_t, std::shared_ptr<RenderState>>& listened, uint32_t index)
        : listened_(listened), index_(index) {}
    ~FakeMonitor() override { listened_.erase(index_); }

private:
    std::map<uint32_t, std::shared_ptr<RenderState>>& listened_;
    uint32_t index_;
};

void answer(const AudioDevices::Done& done, bool ok) {
    if (done) done(ok);
}

void callAll(const std::map<AudioDevices::ListenerId, std::function<void()>>& handlers) {
    // A handler may add or remove listeners, which could invalidate an iterator into the live map.
    // A listener removed during the pass is therefore still called in that pass.
    const auto copy = handlers;
    for (const auto& [id, handler] : copy) handler();
}

}  // namespace

void FakeAudioDevices::setOutputVolume(float value, Done done) {
    if (failWrites || !current) return answer(done, false);
    // Out-of-range values are accepted and limited, so 1.5 is stored as 1.0 and still answers
    // true.
    level = std::clamp(value, 0.0f, 1.0f);
    answer(done, true);
    tellVolumes();
}

void FakeAudioDevices::setOutputMuted(bool value, Done done) {
    if (failWrites || !canMuteOutput()) return answer(done, false);
    muted = value;
    answer(done, true);
    tellVolumes();
}

void FakeAudioDevices::setDefaultOutput(const std::string& uid, Done done) {
    const bool known = std::any_of(outputList.begin(), outputList.end(), [&](const auto& d) { return d.uid == uid; });
    if (failWrites || !known) return answer(done, false);
    current = uid;
    answer(done, true);
    tellChanges();
}

std::vector<std::string> FakeAudioDevices::realOutputs(const std::string& uid) const {
    // An output that is not a combined one stands for itself, so the list is not empty for an
    // unknown uid either.
    auto found = combined.find(uid);
    return found == combined.end() ? std::vector<std::string>{uid} : found->second;
}

void FakeAudioDevices::setStreamVolume(uint32_t index, const std::vector<uint32_t>& channelVolumes, Done done) {
    AudioStream* target = stream(index);
    if (failWrites || !target) return answer(done, false);
    target->channelVolumes = channelVolumes;
    // Counts applied writes only; a refused one has returned above. No stream handlers run here,
    // so a test that wants them calls tellStreams().
    ++volumeWrites;
    answer(done, true);
}

AudioDevices::ListenerId FakeAudioDevices::observeChanges(std::function<void()> handler) {
    changes_[++next_] = std::move(handler);
    return next_;
}

AudioDevices::ListenerId FakeAudioDevices::observeVolumes(std::function<void()> handler) {
    volumes_[++next_] = std::move(handler);
    return next_;
}

AudioDevices::ListenerId FakeAudioDevices::observeStreams(std::function<void()> handler) {
    streams_[++next_] = std::move(handler);
    return next_;
}

void FakeAudioDevices::removeListener(ListenerId id) {
    // An id is in one map at most, because the counter is shared; erasing it from the other maps
    // does nothing, and neither does an unknown id.
    changes_.erase(id);
    volumes_.erase(id);
    streams_.erase(id);
    recordings_.erase(id);
}

std::unique_ptr<AudioDevices::Monitor> FakeAudioDevices::monitor(uint32_t streamIndex,
                                                                 std::shared_ptr<RenderState> state) {
    // A refused monitor is a null pointer and leaves `listened` untouched.
    if (failMonitors || !stream(streamIndex)) return nullptr;
    listened[streamIndex] = std::move(state);
    return std::make_unique<FakeMonitor>(listened, streamIndex);
}

void FakeAudioDevices::tellChanges() { callAll(changes_); }
void FakeAudioDevices::tellVolumes() { callAll(volumes_); }
void FakeAudioDevices::tellStreams() { callAll(streams_); }

void FakeAudioDevices::tellRecordingStreams() { callAll(recordings_); }

AudioDevices::ListenerId FakeAudioDevices::observeRecordingStreams(std::function<void()> handler) {
    recordings_[++next_] = std::move(handler);
    return next_;
}

AudioStream* FakeAudioDevices::stream(uint32_t index) {
    for (auto& s : streamList)
        if (s.index == index) return &s;
    return nullptr;
}

void FakeAudioDevices::readAll(float peak) {
    const std::vector<float> samples(64, peak);
    for (auto& [index, state] : listened) state->noteRead(samples.data(), samples.size(), true);
}

}  // namespace corvane::test
