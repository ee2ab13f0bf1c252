/*
 * Decides how audible applications are listed and at what gain they play, and keeps the meters for
 * the sound passing through. AppMix's functions hold no state: mixSlots builds on rows, and
 * multiplier and needsTap both go through clamp. RenderState is shared through atomics:
 * setMultiplier stores a gain, the next render or noteRead picks it up and publishes peaks and
 * sizes, and peak, inputPeak and shape read those. Access is relaxed, so values read together may
 * stem from different calls.
 */
#include "Audio/AppMix.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <set>

#include "Text/Text.hpp"

namespace corvane {

AudibleApp::AudibleApp(std::string appId, std::vector<pid_t> pids, std::string name)
    : appId(std::move(appId)), pids(std::move(pids)), name(std::move(name)) {
    // `this->` is needed: the plain name is the parameter, which has already been moved from.
    // Sorting makes two lists of the same processes equal whatever order they came in.
    std::sort(this->pids.begin(), this->pids.end());
}

// Puts the playing application first and the rest by lowercased name, then by id, so equal names
// keep a fixed order. The lowercased name is made once per application and not again in each
// comparison.
AppMix::Rows AppMix::rows(std::vector<AudibleApp> apps, const std::optional<std::string>& playing, int64_t limit) {
    std::vector<std::pair<std::string, AudibleApp>> keyed;
    keyed.reserve(apps.size());
    // std::move is only a cast here; the application is moved when the pair is built, after its
    // name has been lowercased.
    for (auto& app : apps) keyed.emplace_back(text::lowercased(app.name), std::move(app));
    std::stable_sort(keyed.begin(), keyed.end(), [&](const auto& a, const auto& b) {
        if (playing) {
            // When both sides are the playing application this gives false, as a sort order must
            // for equal elements.
            if (a.second.appId == *playing) return b.second.appId != *playing;
            if (b.second.appId == *playing) return false;
        }
        if (a.first != b.first) return a.first < b.first;
        return a.second.appId < b.second.appId;
    });
    Rows result;
    const auto count = static_cast<int64_t>(keyed.size());
    // A limit of 0 or less means no limit. Five applications with a limit of 3 give 3 shown and 2
    // hidden; with a limit of 0 all five are shown.
    const int64_t cut = (limit > 0 && limit < count) ? limit : count;
    for (int64_t i = 0; i < cut; ++i) result.shown.push_back(std::move(keyed[static_cast<size_t>(i)].second));
    result.hidden = count - cut;
    return result;
}

// Joins both lists into one order, so idle applications are sorted among the live ones and share
// their limit. An id found in both lists is taken from the live one and not marked idle.
AppMix::Slots AppMix::mixSlots(const std::vector<AudibleApp>& live, const std::vector<AudibleApp>& idle,
                               const std::optional<std::string>& playing, int64_t limit) {
    std::set<std::string> liveIds;
    for (const auto& app : live) liveIds.insert(app.appId);
    std::vector<AudibleApp> joined = live;
    std::set<std::string> idleIds;
    for (const auto& app : idle)
        if (!liveIds.contains(app.appId)) {
            joined.push_back(app);
            idleIds.insert(app.appId);
        }
    Rows ordered = rows(std::move(joined), playing, limit);
    Slots result;
    for (auto& app : ordered.shown) {
        // Looked up before the next line moves the application, and its id with it, into the slot.
        const bool isIdle = idleIds.contains(app.appId);
        result.shown.push_back({std::move(app), isIdle});
    }
    result.hidden = ordered.hidden;
    return result;
}

float AppMix::clamp(float gain) {
    // NaN and both infinities fall back to unity. This must come first, because a comparison with
    // NaN is false and would let it through.
    if (!std::isfinite(gain)) return unity;
    if (gain <= 0) return 0;
    return std::min(gain, maxGain);
}

float AppMix::multiplier(float gain, bool isMuted) { return isMuted ? 0.0f : clamp(gain); }

// Muting needs the tap whatever the gain. Otherwise the clamped gain must differ from unity by
// more than 0.001, so tiny slider remainders do not count.
bool AppMix::needsTap(float gain, bool isMuted) {
    if (isMuted) return true;
    if (!std::isfinite(gain)) return false;
    return std::fabs(clamp(gain) - unity) > 0.001f;
}

TapAction AppMix::supervise(bool outputChanged, bool processesChanged, bool callbacksAdvancing,
                            bool hasSomewhereToWrite) {
    // A change comes first and leads to a rebuild even when the callbacks have stopped. Without a
    // change, keep needs both running callbacks and somewhere to write; lacking either gives
    // abandon.
    if (outputChanged || processesChanged) return TapAction::rebuild;
    if (callbacksAdvancing && hasSomewhereToWrite) return TapAction::keep;
    return TapAction::abandon;
}

// The threshold itself counts as reached: at a threshold of 6, five sources give rows and six give
// console. Without a threshold the answer is rows.
AppMix::Form AppMix::form(int64_t sourceCount, std::optional<int64_t> threshold) {
    return threshold && sourceCount >= *threshold ? Form::console : Form::rows;
}

namespace {

// The sound server's own clients and the desktop's services that play sound for no application
// the person runs, then the program itself.
constexpr std::array<std::string_view, 19> kSystemPrefixes{
    "com.apple.controlcenter",
    "com.apple.corespeechd",
    "com.apple.CoreSpeech",
    "com.apple.assistantd",
    "com.apple.Siri",
    "com.apple.TelephonyUtilities",
    "com.apple.audio",
    "com.apple.avconferenced",
    "com.apple.accessibility",
    "com.apple.universalaccessd",
    "com.apple.loginwindow",
    "com.apple.mediaremote",
    "systemsoundserverd",
    "com.corvane.",
    "speech-dispatcher",
    "sd_",
    "pipewire",
    "wireplumber",
    "gnome-shell",
};

}  // namespace

// Matches the start of the id with case respected, so an entry also covers longer ids:
// "pipewire-pulse" matches "pipewire".
bool AppMix::isSystemProcess(std::string_view appId) {
    for (std::string_view prefix : kSystemPrefixes)
        if (appId.starts_with(prefix)) return true;
    return false;
}

// Finds the running applications a helper id belongs to, the nearest first. For the helper
// "a.b.c.d" among "a.b" and "a.b.c" the result is "a.b.c", then "a.b".
std::vector<std::string> AppMix::owningAppIds(std::string_view helper, const std::vector<std::string>& among) {
    std::vector<std::string> parents;
    bool helperRuns = false;
    for (const auto& id : among) {
        if (id == helper) {
            helperRuns = true;
            continue;
        }
        // The dot keeps "a.bc" from counting as a child of "a.b". The size test comes first, so
        // the index is within the helper's id. The last test drops duplicates.
        if (helper.size() > id.size() && helper.starts_with(id) && helper[id.size()] == '.' &&
            std::find(parents.begin(), parents.end(), id) == parents.end())
            parents.push_back(id);
    }
    std::stable_sort(parents.begin(), parents.end(),
                     [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
    // A helper that itself runs under its full id is its own first owner, ahead of any parent.
    if (helperRuns) parents.insert(parents.begin(), std::string(helper));
    return parents;
}

std::optional<std::string> AppMix::owningAppId(std::string_view helper, const std::vector<std::string>& among) {
    auto owners = owningAppIds(helper, among);
    if (owners.empty()) return std::nullopt;
    return owners.front();
}

std::string_view toString(AppMix::Form form) { return form == AppMix::Form::console ? "console" : "rows"; }

std::optional<AppMix::Form> parseMixForm(std::string_view text) {
    if (text == "rows") return AppMix::Form::rows;
    if (text == "console") return AppMix::Form::console;
    return std::nullopt;
}

RenderState::RenderState(float multiplier) { setMultiplier(multiplier); }

// The float travels as its 32 bits in an atomic integer, so a reader sees either the old or the
// new gain, never a mixture.
float RenderState::multiplier() const { return std::bit_cast<float>(multiplierBits.load(std::memory_order_relaxed)); }

void RenderState::setMultiplier(float multiplier) {
    multiplierBits.store(std::bit_cast<uint32_t>(multiplier), std::memory_order_relaxed);
}

float RenderState::peak() const { return std::bit_cast<float>(peakBits.load(std::memory_order_relaxed)); }
float RenderState::inputPeak() const { return std::bit_cast<float>(inputPeakBits.load(std::memory_order_relaxed)); }

namespace {

float peakOf(const float* samples, size_t count) {
    float peak = 0;
    // std::max keeps its first argument when the second is NaN, so a NaN sample does not spoil the
    // peak.
    for (size_t i = 0; i < count; ++i) peak = std::max(peak, std::fabs(samples[i]));
    return peak;
}

}  // namespace

// Copies input to output with the gain applied, pairing buffers by index and measuring both sides.
// The gain is read once, so a change during the call takes effect at the next one.
void RenderState::render(const std::vector<Buffer>& input, const std::vector<Buffer>& output) {
    callbacks.fetch_add(1, std::memory_order_relaxed);
    const float gain = multiplier();
    sourceBuffers.store(static_cast<uint32_t>(input.size()), std::memory_order_relaxed);
    destinationBuffers.store(static_cast<uint32_t>(output.size()), std::memory_order_relaxed);
    sourceBytes.store(input.empty() ? 0 : input.front().bytes, std::memory_order_relaxed);
    destinationBytes.store(output.empty() ? 0 : output.front().bytes, std::memory_order_relaxed);
    float inPeak = 0;
    float outPeak = 0;
    const size_t pairs = std::min(input.size(), output.size());
    for (size_t b = 0; b < pairs; ++b) {
        const Buffer& in = input[b];
        const Buffer& out = output[b];
        if (!in.data || !out.data) continue;
        const uint32_t bytes = std::min(in.bytes, out.bytes);
        if (bytes < 4) continue;
        // Only whole 4-byte floats are handled: 10 common bytes give 2 samples.
        const size_t n = bytes / 4;
        // Measured before the output is written, so the input peak is right even when both buffers
        // share memory.
        inPeak = std::max(inPeak, peakOf(in.data, n));
        // The product is limited to full scale: 0.8 at a gain of 1.5 would be 1.2 and is written
        // as 1.0.
        for (size_t i = 0; i < n; ++i) out.data[i] = std::clamp(in.data[i] * gain, -1.0f, 1.0f);
        outPeak = std::max(outPeak, peakOf(out.data, n));
        // The output beyond the copied samples is silenced, or old data would play. With 400 bytes
        // in and 480 out, 100 samples are copied and the last 80 bytes are zeroed.
        if (out.bytes > n * 4) std::memset(reinterpret_cast<char*>(out.data) + n * 4, 0, out.bytes - n * 4);
    }
    // Output buffers with no input partner are filled with silence for the same reason.
    for (size_t b = input.size(); b < output.size(); ++b)
        if (output[b].data) std::memset(output[b].data, 0, output[b].bytes);
    peakBits.store(std::bit_cast<uint32_t>(outPeak), std::memory_order_relaxed);
    inputPeakBits.store(std::bit_cast<uint32_t>(inPeak), std::memory_order_relaxed);
}

// Updates the same meters as render for sound that is only read, without writing any samples. A
// null `samples` counts as silence, though `count` still sets the byte figures.
void RenderState::noteRead(const float* samples, size_t count, bool hasOutput) {
    callbacks.fetch_add(1, std::memory_order_relaxed);
    const float gain = multiplier();
    const float outPeak = samples ? std::min(peakOf(samples, count), 1.0f) : 0.0f;
    // What is read is what plays, after the server's volume, which scales the sound by the cube of
    // its value: the stream's own level is that undone.
    const float scale = gain * gain * gain;
    // At a gain of 0.5 the scale is 0.125, so a peak of 0.1 read here stands for 0.8 in the
    // stream. A gain of 0 gives 0 instead of a division by zero, and small scales are held to 1.
    const float inPeak = scale > 0 ? std::min(outPeak / scale, 1.0f) : 0.0f;
    const auto bytes = static_cast<uint32_t>(count * sizeof(float));
    sourceBuffers.store(1, std::memory_order_relaxed);
    sourceBytes.store(bytes, std::memory_order_relaxed);
    destinationBuffers.store(hasOutput ? 1 : 0, std::memory_order_relaxed);
    destinationBytes.store(hasOutput ? bytes : 0, std::memory_order_relaxed);
    peakBits.store(std::bit_cast<uint32_t>(outPeak), std::memory_order_relaxed);
    inputPeakBits.store(std::bit_cast<uint32_t>(inPeak), std::memory_order_relaxed);
}

std::string RenderState::shape() const {
    char line[160];
    // snprintf never writes past the buffer: a longer line would be cut short and still end
    // properly.
    std::snprintf(line, sizeof line, "in=%.4f out=%.4f src=%u×%uB dst=%u×%uB calls=%llu",
                  static_cast<double>(inputPeak()), static_cast<double>(peak()),
                  sourceBuffers.load(std::memory_order_relaxed), sourceBytes.load(std::memory_order_relaxed),
                  destinationBuffers.load(std::memory_order_relaxed), destinationBytes.load(std::memory_order_relaxed),
                  static_cast<unsigned long long>(callbacks.load(std::memory_order_relaxed)));
    return line;
}

}  // namespace corvane
