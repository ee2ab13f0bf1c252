#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "Foundation/Date.hpp"

namespace corvane {

// What the level and overlap rules need to know of a feedback sound: its name for the log,
// whether the "important" level lets it through, and its rank when two sounds overlap.
struct SoundTraits {
    std::string name;
    bool isImportant = false;
    int rank = 0;

    bool operator==(const SoundTraits&) const = default;
};

// How much the person wants to hear; stored under "feel.sounds" as its text value.
enum class SoundLevel { off, important, all };

std::string_view toString(SoundLevel level);
std::optional<SoundLevel> parseSoundLevel(std::string_view text);
// Whether this level lets a sound play.
bool soundLevelPlays(SoundLevel level, const SoundTraits& sound);
// The level from the stored "feel.sounds" value and the earlier version's needs-you switch: a
// stored level wins; otherwise the switch off means off, anything else important.
SoundLevel resolveSoundLevel(const std::optional<std::string>& stored, std::optional<bool> legacyGateSound);

// Keeps two feedback sounds from talking over each other. A playing sound is never cut off; one of
// equal or lower rank arriving during it is dropped; a higher one waits for its end, and of
// several waiting only the last let through plays.
struct SoundOverlap {
    struct Now {
        bool operator==(const Now&) const = default;
    };
    struct Skip {
        bool operator==(const Skip&) const = default;
    };
    struct At {
        Date start;
        bool operator==(const At&) const = default;
    };
    using Decision = std::variant<Now, Skip, At>;

    std::optional<SoundTraits> last;
    Date lastStart{-1e12};
    Date lastEnd{-1e12};

    Decision admit(const SoundTraits& sound, double length, Date now);
};

}  // namespace corvane
