/*
 * Sets one application's streams to a chosen level on the sound server and keeps a record on disk
 * from which their earlier volumes can be put back. Starting picks the streams by process, checks
 * the output, opens a listening for each stream and sets the volumes only once all are open.
 * Stopping undoes this, and every start begins with a stop. The opening may run on another thread,
 * so a run counter and a weak pointer tell a late result whether its tap has moved on or is gone.
 */
#include "CorvaneApp/Widgets/Sound/AppVolumeTap.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "CorvaneApp/Widgets/Sound/AppVolumeEvents.hpp"
#include "Foundation/AtomicFile.hpp"
#include "Foundation/JsonWriter.hpp"
#include "Foundation/Locations.hpp"
#include "Text/Localization.hpp"

namespace corvane {

std::string pidList(const std::vector<pid_t>& pids) { return fmt::format("[{}]", fmt::join(pids, ", ")); }

namespace {

std::string indexList(const std::vector<uint32_t>& indices) { return fmt::format("[{}]", fmt::join(indices, ", ")); }

}  // namespace

AppVolumeDiagnostics::AppVolumeDiagnostics(const OwnerLogs& gate, std::filesystem::path file)
    : log_(gate, std::move(file), DiagnosticLog::SizeRule::restartPast(65536)) {}

std::filesystem::path AppVolumeDiagnostics::standardFile() { return locations::applicationSupport() / "appvolume.log"; }

// The map starts empty and the file is not read here, so the first save replaces whatever an
// earlier run left. restoreLeftovers() has to run on the same file before that.
HeldVolumes::HeldVolumes(std::filesystem::path file) : file_(std::move(file)) {}

std::filesystem::path HeldVolumes::standardFile() { return locations::stateFolder() / "held-volumes.json"; }

void HeldVolumes::hold(const Hold& hold) {
    holds_[hold.stream] = hold;
    save();
}

void HeldVolumes::release(uint32_t stream) {
    if (holds_.erase(stream)) save();
}

// Rewrites the whole list each time. After the last release the file stays, with an empty "holds"
// array.
void HeldVolumes::save() const {
    nlohmann::json list = nlohmann::json::array();
    for (const auto& [stream, hold] : holds_)
        list.push_back(
            {{"stream", hold.stream}, {"pid", hold.pid}, {"former", hold.former}, {"applied", hold.applied}});
    tryWriteFileAtomically(file_, writeJson(nlohmann::json{{"holds", list}}));
}

bool HeldVolumes::sameVolume(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
    if (a.size() != b.size()) return false;
    // Both values are widened to signed 64 bits before subtracting, because 100 - 101 in unsigned
    // 32 bits would give 4294967295 instead of -1.
    for (size_t i = 0; i < a.size(); ++i)
        if (std::llabs(static_cast<long long>(a[i]) - static_cast<long long>(b[i])) > AudioDevices::kNormalVolume / 100)
            return false;
    return true;
}

int HeldVolumes::restoreLeftovers(const std::filesystem::path& file, AudioDevices& devices) {
    const auto text = readWholeFile(file);
    if (!text) return 0;
    int restored = 0;
    // Parsing without exceptions turns broken text into a discarded value, which is no object:
    // nothing is restored and the file is still removed below.
    const auto json = nlohmann::json::parse(*text, nullptr, false);
    if (json.is_object() && json.contains("holds") && json["holds"].is_array()) {
        const auto streams = devices.streams();
        for (const auto& entry : json["holds"]) {
            // A missing key or a wrong type throws, and costs only this entry.
            try {
                const auto stream = entry.at("stream").get<uint32_t>();
                const auto pid = entry.at("pid").get<pid_t>();
                const auto former = entry.at("former").get<std::vector<uint32_t>>();
                const auto applied = entry.at("applied").get<std::vector<uint32_t>>();
                // Index and pid must both match, since the index may belong to another stream by
                // now. A stream without a pid matches no entry.
                for (const auto& s : streams)
                    if (s.index == stream && s.pid == pid && sameVolume(s.channelVolumes, applied)) {
                        devices.setStreamVolume(stream, former);
                        ++restored;
                    }
            } catch (const nlohmann::json::exception&) {
            }
        }
    }
    std::error_code ignored;
    std::filesystem::remove(file, ignored);
    return restored;
}

AppVolumeTap::AppVolumeTap(std::string appId, float multiplier, AudioDevices& devices,
                           AppVolumeDiagnostics& diagnostics, HeldVolumes& held)
    : appId_(std::move(appId)),
      devices_(devices),
      diagnostics_(diagnostics),
      held_(held),
      state_(std::make_shared<RenderState>(multiplier)) {}

// stop() uses the devices and the held volumes, which are kept by reference, so both must outlive
// the tap.
AppVolumeTap::~AppVolumeTap() { stop(); }

std::string AppVolumeTap::multiOutputRefusal() {
    return l10n::tr("Per-app volume doesn't work with a combined output yet.");
}

// The level is set, never multiplied into what the stream had: a new stream of the application
// may arrive at a volume the server restored from an earlier hold (or a put-back not yet applied),
// and scaling that again would sink the level further with every stream.
std::vector<uint32_t> AppVolumeTap::levelled(const std::vector<uint32_t>& former) const {
    // Only the channel count comes from `former`: two channels at different volumes both get this
    // level, and an empty list still yields one entry.
    const uint32_t level = AudioDevices::volumeAtLevel(static_cast<double>(state_->multiplier()));
    return std::vector<uint32_t>(std::max<size_t>(former.size(), 1), level);
}

bool AppVolumeTap::start(std::vector<pid_t> pids) {
    bool holding = false;
    // The callback writes to a local by reference, so this form relies on the work running in
    // place, without an offload.
    start(std::move(pids), [&holding](bool ok) { holding = ok; });
    return holding;
}

void AppVolumeTap::start(std::vector<pid_t> pids, Opened opened) {
    // Earlier holds are given back before the streams are read below, so that the volumes noted as
    // `former` are not meant to be this tap's own level.
    stop();
    failureReason_.reset();
    std::vector<AudioStream> streams;
    for (const auto& stream : devices_.streams())
        if (stream.pid && std::find(pids.begin(), pids.end(), *stream.pid) != pids.end()) streams.push_back(stream);
    if (streams.empty()) {
        diagnostics_.log(eventLine(AppVolumeEvent::noStream, appId_, pidList(pids)));
        return opened(false);
    }
    // Sorted, so the stored list does not depend on the caller's order. stop() leaves it as it is.
    tappedPIDs_ = pids;
    std::sort(tappedPIDs_.begin(), tappedPIDs_.end());
    const auto output = devices_.currentOutputUID();
    if (!output) {
        diagnostics_.log(eventLine(AppVolumeEvent::noOutputDevice, appId_));
        return opened(false);
    }
    outputUID_ = output;
    std::vector<uint32_t> indices;
    for (const auto& stream : streams) indices.push_back(stream.index);
    diagnostics_.log(
        eventLine(AppVolumeEvent::streams, appId_, pidList(pids), std::to_string(streams.size()), indexList(indices)));

    const auto real = devices_.realOutputs(*output);
    if (real != std::vector<std::string>{*output})
        diagnostics_.log(
            eventLine(AppVolumeEvent::flattened, appId_, *output, fmt::format("{}", fmt::join(real, ", "))));
    // A single real output behind a different name is only logged above; two or more are refused.
    // The reason outlives the stop() below and is cleared by the next start().
    if (real.size() > 1) {
        failureReason_ = multiOutputRefusal();
        diagnostics_.log(eventLine(AppVolumeEvent::multiOutputRefused, appId_, std::to_string(real.size()), *output));
        diagnostics_.log(eventLine(AppVolumeEvent::volumeSkipped, appId_));
        stop();
        return opened(false);
    }

    // Each stream is listened to in turn, up to the first the server cannot give; the holds wait
    // for all of them, so a failed listening leaves no stream held.
    std::vector<uint32_t> wanted;
    for (const auto& stream : streams) wanted.push_back(stream.index);
    // stop() has just advanced the counter, so this number belongs to this start alone. If it is 5
    // here, a later stop makes run_ 6 and the result carrying 5 is dropped.
    const uint64_t run = run_;
    std::function<std::function<void()>()> work =
        [&devices = devices_, wanted, state = state_, tap = std::weak_ptr<AppVolumeTap*>(self_), run,
         streams = std::move(streams), opened = std::move(opened)]() mutable -> std::function<void()> {
        // Shared, because a std::function must be copyable and a vector of unique_ptr is not. This
        // outer part may run on a worker, so it captures what it needs and never touches the tap
        // itself.
        auto monitors = std::make_shared<std::vector<std::unique_ptr<AudioDevices::Monitor>>>();
        for (uint32_t index : wanted) {
            auto monitor = devices.monitor(index, state);
            if (!monitor) break;
            monitors->push_back(std::move(monitor));
        }
        // A stale opening's listenings end here, on the main thread.
        return [monitors, tap, run, streams = std::move(streams), opened = std::move(opened)]() mutable {
            // self_ goes away with the tap, so a failed lock means the tap was destroyed while the
            // listenings were opening.
            const auto self = tap.lock();
            if (!self || (*self)->run_ != run) return;
            (*self)->hold(std::move(streams), std::move(*monitors), std::move(opened));
        };
    };
    if (!offload_) return work()();
    // Set before the hand-over: hold() clears it, and an offload that runs the work at once would
    // otherwise leave it true.
    opening_ = true;
    offload_(std::move(work));
}

void AppVolumeTap::hold(std::vector<AudioStream> streams, std::vector<std::unique_ptr<AudioDevices::Monitor>> monitors,
                        Opened opened) {
    opening_ = false;
    // Opening ended at the first failure, so the number of monitors is also the index of the
    // failed stream: with three streams and one monitor, streams[1] failed.
    if (monitors.size() < streams.size()) {
        diagnostics_.log(
            eventLine(AppVolumeEvent::monitorFailed, appId_, std::to_string(streams[monitors.size()].index)));
        monitors.clear();
        stop();
        return opened(false);
    }
    // The stream list is the one the main thread read when the opening began; a stream gone since
    // fails its volume write, which the server's copy corrects.
    std::vector<uint32_t> indices;
    for (size_t i = 0; i < streams.size(); ++i) {
        const AudioStream& stream = streams[i];
        indices.push_back(stream.index);
        monitors_.push_back(std::move(monitors[i]));
        // The pid is present, because start() picks only streams that have one.
        HeldVolumes::Hold hold{stream.index, *stream.pid, stream.channelVolumes, levelled(stream.channelVolumes)};
        holds_[stream.index] = hold;
        // Recorded before the volume changes, so a crash between the two calls cannot leave a
        // changed stream without a record, provided the file could be written.
        held_.hold(hold);
        devices_.setStreamVolume(stream.index, hold.applied);
    }
    state_->callbacks.store(0, std::memory_order_relaxed);
    diagnostics_.log(eventLine(AppVolumeEvent::tapRunning, appId_, indexList(indices), *outputUID_));
    // Kept last, since the callback may destroy the tap and no member may be touched after it.
    opened(true);
}

void AppVolumeTap::setMultiplier(float multiplier) {
    state_->setMultiplier(multiplier);
    // During an opening there are no holds yet; hold() then reads the new multiplier through
    // levelled(). `former` stays untouched, so stop() still returns to the original volume.
    for (auto& [index, hold] : holds_) {
        hold.applied = levelled(hold.former);
        held_.hold(hold);
        devices_.setStreamVolume(index, hold.applied);
    }
}

void AppVolumeTap::stop() {
    // An opening still under way is dropped when it comes back.
    ++run_;
    opening_ = false;
    monitors_.clear();
    if (!holds_.empty()) {
        const auto streams = devices_.streams();
        // A stream is written only if it stands at the applied or the former volume. The latter
        // covers a listing that does not show the change yet. With a former volume of 100 % and 40
        // % applied, a stream found at 70 % was changed elsewhere and is left alone.
        for (const auto& [index, hold] : holds_) {
            for (const auto& stream : streams)
                if (stream.index == index && (HeldVolumes::sameVolume(stream.channelVolumes, hold.applied) ||
                                              HeldVolumes::sameVolume(stream.channelVolumes, hold.former)))
                    devices_.setStreamVolume(index, hold.former);
            // Released even when the stream is gone or was left alone, so the next start does not
            // try it again.
            held_.release(index);
        }
        holds_.clear();
    }
    outputUID_.reset();
}

}  // namespace corvane
