#pragma once

#include <string>

namespace corvane {

struct HandNotesSource {
    // An application that plays sound now, offered as the source when notes are started by hand.
    struct Player {
        std::string appId;
        std::string name;

        bool operator==(const Player&) const = default;
    };
};

}  // namespace corvane
