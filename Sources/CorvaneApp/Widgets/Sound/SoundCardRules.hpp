#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Audio/AppMix.hpp"
#include "Audio/AudioOutputDevice.hpp"

namespace corvane {

// The one notice card the mixer may show under its levels.
enum class CardNotice { multiOutput, mayNeedPermission };

// The mixer's places: the applications shown (at most four, the playing one kept) and how many
// audible applications have no place at all.
struct MixerPlaces {
    std::vector<AppMix::MixSlot> shown;
    int64_t hidden = 0;
    bool operator==(const MixerPlaces&) const = default;
};

// The rules of the sound card and its mixer, on plain values.
struct SoundCardRules {
    static constexpr int64_t placeLimit = 4;

    // The places over the mixer's shown rows (already cut at four), its recently quiet applications
    // and the playing one. The hidden count adds the audible applications the rows left out to the
    // places beyond the fourth, so five playing applications show four places and one more.
    static MixerPlaces places(const AppMix::Rows& rows, const std::vector<AudibleApp>& recentlyQuiet,
                              const std::optional<std::string>& playing);
    // The notice of the shown places' failures: the combined-output refusal wins over a level that
    // did not take; failures of applications without a place raise none.
    static std::optional<CardNotice> notice(const std::vector<AppMix::MixSlot>& shown,
                                            const std::map<std::string, std::string>& failures,
                                            const std::string& multiOutputRefusal, const std::string& levelNotApplied);
    // The failure line under an application's row: its sentence, except the combined-output
    // refusal, which the notice shows instead.
    static std::optional<std::string> failureLine(const std::string& appId,
                                                  const std::map<std::string, std::string>& failures,
                                                  const std::string& multiOutputRefusal);
    // The card draws nothing without an output row, a shown place and a current device.
    static bool drawsNothing(bool hasOutputRow, bool anyPlace, bool hasDeviceName);
    // The chooser's order: the current device first, the others as the server lists them.
    static std::vector<AudioOutputDevice> chooserOrder(const std::vector<AudioOutputDevice>& devices,
                                                       const std::optional<std::string>& currentUID);

    // A level as drawn, printed and spoken: one that is not finite counts as full; finite levels
    // keep their value (the drawing clamps them, the text does not).
    static double shownLevel(double value);
    // The level's whole percent, round(level × 100).
    static long long percent(double value);
    // A horizontal bar's level at `x` of `width` (none for an empty bar), and a vertical fader's at
    // `y` from the top of `height`: linear and clamped to 0…1.
    static std::optional<double> barLevel(double x, double width);
    static std::optional<double> faderLevel(double y, double height);
    // One accessibility step up or down from `value`, kept within 0…1.
    static double stepped(double value, bool up);
};

}  // namespace corvane
