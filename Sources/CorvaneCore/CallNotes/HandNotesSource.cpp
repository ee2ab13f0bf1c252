/*
 * Picks one application from those playing, trying the front one before a fixed ordering, so the
 * same input gives the same choice.
 */
#include "CallNotes/HandNotesSource.hpp"

#include <algorithm>

namespace corvane {

std::optional<HandNotesSource::Player> HandNotesSource::app(const std::vector<Player>& playing,
                                                            const std::optional<std::string>& frontmost) {
    if (frontmost)
        for (const auto& player : playing)
            if (player.appId == *frontmost) return player;
    // For an empty list min_element returns the end iterator, which must not be dereferenced.
    if (playing.empty()) return std::nullopt;
    // min_element keeps the earliest of equal entries.
    return *std::min_element(playing.begin(), playing.end(), [](const Player& a, const Player& b) {
        if (a.name != b.name) return a.name < b.name;
        return a.appId < b.appId;
    });
}

}  // namespace corvane
