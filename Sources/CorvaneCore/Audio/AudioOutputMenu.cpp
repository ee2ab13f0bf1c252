#include "Audio/AudioOutputMenu.hpp"

#include <algorithm>
#include <cmath>

#include "Text/Localization.hpp"

namespace corvane {

AudioOutputMenu::Layout AudioOutputMenu::layout(const std::vector<AudioOutputDevice>& devices,
                                                const std::optional<std::string>& currentUID, int64_t limit) {
    Layout result;
    if (limit <= 0) {
        result.overflow = devices;
        return result;
    }
    std::vector<AudioOutputDevice> ordered = devices;
    if (currentUID) {
        auto current = std::find_if(ordered.begin(), ordered.end(),
                                    [&](const AudioOutputDevice& device) { return device.uid == *currentUID; });
        if (current != ordered.end()) std::rotate(ordered.begin(), current, current + 1);
    }
    const auto cut = static_cast<size_t>(std::min<int64_t>(limit, static_cast<int64_t>(ordered.size())));
    result.shown.assign(ordered.begin(), ordered.begin() + static_cast<std::ptrdiff_t>(cut));
    result.overflow.assign(ordered.begin() + static_cast<std::ptrdiff_t>(cut), ordered.end());
    return result;
}

bool OutputMute::isSilent(std::optional<float> volume, bool isMuted) {
    return isMuted || (volume && *volume < silenceThreshold);
}

std::string OutputMute::spokenLevel(float volume, bool isMuted) {
    const float scaled = volume * 100.0f;
    const long long percent = std::isfinite(scaled) ? static_cast<long long>(std::lround(scaled)) : 0;
    if (isMuted && percent < 1) return l10n::tr("muted");
    if (isMuted) return l10n::tr("muted, %lld percent", {percent});
    return l10n::tr("%lld percent", {percent});
}

std::optional<float> OutputMute::levelToRestore(std::optional<float> reported, std::optional<float> remembered) {
    if (reported && remembered && *reported < silenceThreshold && *remembered >= silenceThreshold) return remembered;
    return std::nullopt;
}

}  // namespace corvane
