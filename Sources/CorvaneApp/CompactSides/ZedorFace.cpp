#include "CorvaneApp/CompactSides/ZedorFace.hpp"

#include "LunetkaKit/Theme/Theme.hpp"

namespace corvane {

// The switch has no default label, so a compiler that checks enum switches can point out a new
// role without a case; the return after it covers values outside the enum.
QColor zedorTintColour(ZedorTint tint, ColorScheme scheme) {
    switch (tint) {
        case ZedorTint::body:
            return Theme::zedorBody(scheme);
        case ZedorTint::working:
            return Theme::running();
        case ZedorTint::attention:
            return Theme::needs();
        case ZedorTint::done:
            return Theme::done();
        case ZedorTint::error:
            return Theme::danger();
        case ZedorTint::assistant:
            return Theme::assistant();
        case ZedorTint::resting:
            return Theme::resting();
    }
    return Theme::zedorBody(scheme);
}

// The first matching test returns, so the order of the tests is the priority and moving one
// changes which face wins. It reads only its arguments, so equal inputs give equal faces.
ZedorFace ZedorFace::resolve(const CompactSlot& slot, const Ambient& ambient) {
    using E = ZedorExpression;
    using M = ZedorMotion;
    if (ambient.isListening) return {E::attentive, ZedorTint::assistant, M::working, false};
    if (slot.is<CompactSlot::CompletionTick>()) return {E::happy, ZedorTint::done, M::still, false};
    if (const auto* lamp = std::get_if<CompactSlot::AgentLamp>(&slot.value)) {
        if (ambient.batteryCritical && !lamp->attention) return {E::scared, ZedorTint::error, M::working, false};
        // Tested before `working`, so a lamp with both flags set shows the attention tint.
        if (lamp->attention) return {E::curious, ZedorTint::attention, M::working, false};
        if (lamp->working) return {E::curious, ZedorTint::working, M::working, false};
        return {E::attentive, ZedorTint::working, M::breathing, false};
    }
    // From here the slot no longer matters. With a critical battery, a meeting soon and no
    // connection all at once, the face is scared and undimmed.
    if (ambient.batteryCritical) return {E::scared, ZedorTint::error, M::working, false};
    if (ambient.meetingSoon) return {E::attentive, ZedorTint::attention, M::breathing, false};
    // The one result that sets `isDimmed`.
    if (ambient.isOffline) return {E::confused, ZedorTint::resting, M::still, true};
    return {E::attentive, ZedorTint::working, M::breathing, false};
}

}  // namespace corvane
