#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvane {

struct HandNotesSource {
    // An application that plays sound now, offered as the source when notes are started by hand.
    struct Player {
        std::string appId;
        std::string name;

        bool operator==(const Player&) const = default;
    };

    // The application whose sound is the other side of notes started by hand: the front application
    // when it plays sound, else the first by name, then by identifier, then by place in the list.
    static std::optional<Player> app(const std::vector<Player>& playing, const std::optional<std::string>& frontmost);
};

}  // namespace corvane
