/*
 * Turns the mixer's values into what the sound card shows, and pointer positions into levels. The
 * functions keep no state, so they can be called in any order. The two that deal with failures
 * tell them apart by comparing whole sentences, so a caller must pass exactly the texts the
 * failures were stored with. Both percent and stepped go through shownLevel first, which deals
 * with values that are not finite.
 */
#include "CorvaneApp/Widgets/Sound/SoundCardRules.hpp"

#include <algorithm>
#include <cmath>

#include "Audio/AudioOutputMenu.hpp"

namespace corvane {

MixerPlaces SoundCardRules::places(const AppMix::Rows& rows, const std::vector<AudibleApp>& recentlyQuiet,
                                   const std::optional<std::string>& playing) {
    AppMix::Slots found = AppMix::mixSlots(rows.shown, recentlyQuiet, playing, placeLimit);
    // A negative hidden count is taken as 0, so it cannot cancel places cut here: -1 from the rows
    // and 2 from the slots give 2.
    return {std::move(found.shown), std::max<int64_t>(rows.hidden, 0) + found.hidden};
}

std::optional<CardNotice> SoundCardRules::notice(const std::vector<AppMix::MixSlot>& shown,
                                                 const std::map<std::string, std::string>& failures,
                                                 const std::string& multiOutputRefusal,
                                                 const std::string& levelNotApplied) {
    bool notApplied = false;
    for (const auto& slot : shown) {
        auto failure = failures.find(slot.app.appId);
        if (failure == failures.end()) continue;
        if (failure->second == multiOutputRefusal) return CardNotice::multiOutput;
        // Only remembered, not returned, because a later place may still hold the combined-output
        // refusal, which wins.
        if (failure->second == levelNotApplied) notApplied = true;
    }
    if (notApplied) return CardNotice::mayNeedPermission;
    return std::nullopt;
}

std::optional<std::string> SoundCardRules::failureLine(const std::string& appId,
                                                       const std::map<std::string, std::string>& failures,
                                                       const std::string& multiOutputRefusal) {
    auto failure = failures.find(appId);
    if (failure == failures.end() || failure->second == multiOutputRefusal) return std::nullopt;
    return failure->second;
}

bool SoundCardRules::drawsNothing(bool hasOutputRow, bool anyPlace, bool hasDeviceName) {
    return !hasOutputRow && !anyPlace && !hasDeviceName;
}

std::vector<AudioOutputDevice> SoundCardRules::chooserOrder(const std::vector<AudioOutputDevice>& devices,
                                                            const std::optional<std::string>& currentUID) {
    auto layout = AudioOutputMenu::layout(devices, currentUID, 3);
    std::vector<AudioOutputDevice> order = std::move(layout.shown);
    // The overflow is joined back on, so the 3 given to the layout does not shorten the list.
    order.insert(order.end(), layout.overflow.begin(), layout.overflow.end());
    return order;
}

double SoundCardRules::shownLevel(double value) {
    return std::isfinite(value) ? value : static_cast<double>(AppMix::clamp(static_cast<float>(value)));
}

long long SoundCardRules::percent(double value) {
    // The bounds keep llround within the range of long long for huge levels; 0.456 gives 45.6,
    // then 46.
    return std::llround(std::clamp(shownLevel(value) * 100.0, -1e12, 1e12));
}

std::optional<double> SoundCardRules::barLevel(double x, double width) {
    // Written as a negation so that a NaN width is refused along with zero and negative ones.
    if (!(width > 0)) return std::nullopt;
    return std::clamp(x / width, 0.0, 1.0);
}

std::optional<double> SoundCardRules::faderLevel(double y, double height) {
    if (!(height > 0)) return std::nullopt;
    // Widget y grows downward, so the level is turned over: y = 30 of 120 gives 0.75, and y = 0
    // gives 1.
    return std::clamp(1.0 - y / height, 0.0, 1.0);
}

double SoundCardRules::stepped(double value, bool up) {
    const double level = shownLevel(value);
    return up ? std::min(level + 0.05, 1.0) : std::max(level - 0.05, 0.0);
}

}  // namespace corvane
