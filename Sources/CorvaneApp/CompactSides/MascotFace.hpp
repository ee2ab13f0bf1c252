#pragma once

#include <QColor>

#include "Island/CompactIsland.hpp"
#include "IslandKit/Mascot/MascotShapes.hpp"
#include "IslandKit/Theme/Theme.hpp"

namespace corvane {

// The mascot's colour roles, each a design token.
enum class MascotTint { body, working, attention, done, error, assistant, resting };

QColor mascotTintColour(MascotTint tint, ColorScheme scheme = ColorScheme::dark);

// The face the compact island's mascot wears: chosen from the slot its leading side shows and four
// facts about the computer.
struct MascotFace {
    struct Ambient {
        bool isListening = false;
        bool batteryCritical = false;
        bool meetingSoon = false;
        bool isOffline = false;
        bool operator==(const Ambient&) const = default;
    };

    MascotExpression expression = MascotExpression::attentive;
    MascotTint tint = MascotTint::working;
    MascotMotion motion = MascotMotion::breathing;
    // Drawn faded (60 %): the computer is offline and nothing else speaks.
    bool isDimmed = false;

    bool operator==(const MascotFace&) const = default;

    // Listening wins over everything; a just-finished session over the battery; for the agents a
    // question over the battery; for any other slot the battery, then a meeting, then being offline.
    static MascotFace resolve(const CompactSlot& slot, const Ambient& ambient);
};

}  // namespace corvane
