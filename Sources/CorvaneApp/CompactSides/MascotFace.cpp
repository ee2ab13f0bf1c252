/*
 * Chooses the mascot's face from the compact slot and the ambient facts, and separately turns a
 * face's colour role into a theme colour. The face carries only the role, so the colour scheme
 * matters only at lookup.
 */
#include "CorvaneApp/CompactSides/MascotFace.hpp"

#include "IslandKit/Theme/Theme.hpp"

namespace corvane {

// Only the body role passes `scheme` on; the other roles ignore it.
QColor mascotTintColour(MascotTint tint, ColorScheme scheme) {
    switch (tint) {
        case MascotTint::body:
            return Theme::mascotBody(scheme);
        case MascotTint::working:
            return Theme::running();
        case MascotTint::attention:
            return Theme::needs();
        case MascotTint::done:
            return Theme::done();
        case MascotTint::error:
            return Theme::danger();
        case MascotTint::assistant:
            return Theme::assistant();
        case MascotTint::resting:
            return Theme::resting();
    }
    // Reached only by a value outside the enumerators, as each case returns.
    return Theme::mascotBody(scheme);
}

MascotFace MascotFace::resolve(const CompactSlot& slot, const Ambient& ambient) {
    using E = MascotExpression;
    using M = MascotMotion;
    if (ambient.isListening) return {E::attentive, MascotTint::assistant, M::working, false};
    if (slot.is<CompactSlot::CompletionTick>()) return {E::happy, MascotTint::done, M::still, false};
    // Null for any other kind of slot. Each path inside returns, so an agent slot never reaches
    // the meeting and offline checks: an idle lamp while offline still breathes undimmed.
    if (const auto* lamp = std::get_if<CompactSlot::AgentLamp>(&slot.value)) {
        // With a critical battery, a lamp that is working but not asking gives scared; one with
        // `attention` set falls through to curious.
        if (ambient.batteryCritical && !lamp->attention) return {E::scared, MascotTint::error, M::working, false};
        if (lamp->attention) return {E::curious, MascotTint::attention, M::working, false};
        if (lamp->working) return {E::curious, MascotTint::working, M::working, false};
        return {E::attentive, MascotTint::working, M::breathing, false};
    }
    if (ambient.batteryCritical) return {E::scared, MascotTint::error, M::working, false};
    if (ambient.meetingSoon) return {E::attentive, MascotTint::attention, M::breathing, false};
    if (ambient.isOffline) return {E::confused, MascotTint::resting, M::still, true};
    return {E::attentive, MascotTint::working, M::breathing, false};
}

}  // namespace corvane
