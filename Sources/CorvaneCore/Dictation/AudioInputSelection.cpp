/*
 * Small rules for microphone input, each a pure function of its arguments: which device to use,
 * how a peak becomes a meter level, how recent levels spread into rings, and when a recording may
 * stop.
 */
#include "Dictation/AudioInputSelection.hpp"

#include <algorithm>
#include <cmath>

#include "Text/Text.hpp"

namespace corvane {

std::optional<AudioInputDevice> AudioInputSelection::Resolution::device() const {
    if (const auto* d = std::get_if<Device>(&value)) return d->device;
    return std::nullopt;
}

AudioInputSelection::Resolution AudioInputSelection::resolve(std::string_view preferredUID,
                                                             const std::vector<AudioInputDevice>& available) {
    std::string uid = text::trimmedSpaces(preferredUID);
    if (uid.empty()) return {SystemDefault{}};
    for (const AudioInputDevice& d : available)
        if (d.uid == uid) return {Device{d}};
    // Keeps the wanted UID instead of quietly falling back to the system default.
    return {Unavailable{std::move(uid)}};
}

double MicLevel::scale(float peak) {
    // Also catches zero, whose logarithm would be minus infinity, and NaN.
    if (!std::isfinite(peak) || !(peak > 0)) return 0;
    const double decibels = 20 * std::log10(std::min(static_cast<double>(peak), 1.0));
    return std::clamp((decibels - floorDecibels) / (ceilingDecibels - floorDecibels), 0.0, 1.0);
}

std::vector<double> MicLevel::ripple(const std::vector<double>& recent, int rings) {
    if (rings <= 0) return {};
    std::vector<double> newestFirst;
    newestFirst.reserve(static_cast<size_t>(rings));
    for (int i = 0; i < rings; ++i) {
        const auto index = static_cast<long>(recent.size()) - 1 - i;
        newestFirst.push_back(index >= 0 ? recent[static_cast<size_t>(index)] : 0.0);
    }
    std::vector<double> out(newestFirst.rbegin(), newestFirst.rend());
    // Starts at the second entry so the newest level stands once, in the middle: {0.2, 0.5} with 3
    // rings gives {0, 0.2, 0.5, 0.2, 0}.
    out.insert(out.end(), newestFirst.begin() + 1, newestFirst.end());
    return out;
}

bool MicrophoneSettle::mayStop(double startedAt, bool heardFirstBuffer, double now, double ceiling) {
    // The ceiling ends the wait when no buffer ever arrives.
    return heardFirstBuffer || now - startedAt >= ceiling;
}

}  // namespace corvane
