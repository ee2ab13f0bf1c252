#pragma once

#include <QColor>

#include "Island/CompactIsland.hpp"
#include "LunetkaKit/Theme/Theme.hpp"
#include "LunetkaKit/Zedor/ZedorShapes.hpp"

namespace corvane {

// The mascot's colour roles, each a design token.
enum class ZedorTint { body, working, attention, done, error, assistant, resting };

QColor zedorTintColour(ZedorTint tint, ColorScheme scheme = ColorScheme::dark);

// The face the compact island's mascot wears: chosen from the slot its leading side shows and four
// facts about the computer.
struct ZedorFace {
    struct Ambient {
        bool isListening = false;
        bool batteryCritical = false;
        bool meetingSoon = false;
        bool isOffline = false;
        bool operator==(const Ambient&) const = default;
    };

    ZedorExpression expression = ZedorExpression::attentive;
    ZedorTint tint = ZedorTint::working;
    ZedorMotion motion = ZedorMotion::breathing;
    // Drawn faded (60 %): the computer is offline and nothing else speaks.
    bool isDimmed = false;

    bool operator==(const ZedorFace&) const = default;

    // Listening wins over everything; a just-finished session over the battery; for the agents a
    // question over the battery; for any other slot the battery, then a meeting, then being offline.
    static ZedorFace resolve(const CompactSlot& slot, const Ambient& ambient);
};

}  // namespace corvane
