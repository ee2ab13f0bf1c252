#include "SoundRules/SoundRules.hpp"

#include <algorithm>
#include <array>

namespace corvane {

namespace {

constexpr std::array kLevels{SoundLevel::off, SoundLevel::important, SoundLevel::all};

// A sound that ends this far ahead or more is taken for a long one that a new sound may play over.
constexpr double kLongSound = 10.0;

}  // namespace

std::string_view toString(SoundLevel level) {
    switch (level) {
        case SoundLevel::off:
            return "off";
        case SoundLevel::important:
            return "important";
        case SoundLevel::all:
            return "all";
    }
    return "important";
}

std::optional<SoundLevel> parseSoundLevel(std::string_view text) {
    for (SoundLevel level : kLevels)
        if (toString(level) == text) return level;
    return std::nullopt;
}

bool soundLevelPlays(SoundLevel level, const SoundTraits& sound) {
    switch (level) {
        case SoundLevel::off:
            return false;
        case SoundLevel::important:
            return sound.isImportant;
        case SoundLevel::all:
            return true;
    }
    return false;
}

SoundLevel resolveSoundLevel(const std::optional<std::string>& stored, std::optional<bool> legacyGateSound) {
    if (stored)
        if (std::optional<SoundLevel> level = parseSoundLevel(*stored)) return *level;
    return legacyGateSound.value_or(true) ? SoundLevel::important : SoundLevel::off;
}

SoundOverlap::Decision SoundOverlap::admit(const SoundTraits& sound, double length, Date now) {
    const double remaining = lastEnd.secondsSince(now);
    length = std::max(length, 0.0);
    if (!last || !(remaining > 0 && remaining < kLongSound)) {
        last = sound;
        lastStart = now;
        lastEnd = now.addingSeconds(length);
        return Now{};
    }
    if (last->rank >= sound.rank) return Skip{};
    // A sound that was itself still waiting hands its slot over; otherwise wait for the end.
    const Date start = lastStart > now ? lastStart : lastEnd;
    last = sound;
    lastStart = start;
    lastEnd = start.addingSeconds(length);
    return At{start};
}

}  // namespace corvane
