/*
 * Settles from the online offer and the local model's state where notes will be written, then puts
 * that result into words for two places in the interface. The choice is made once in `of` and held
 * as one alternative of a variant. offerLine and settingsLine visit that value and look at nothing
 * else, so both always speak of the same place.
 */
#include "CallNotes/NotesPlace.hpp"

#include "Text/Localization.hpp"

namespace corvane {

namespace {

// Joins the lambdas into one overload set for std::visit; an alternative of the variant without
// its lambda stops the build.
template <class... Ts>
struct PlaceLines : Ts... {
    using Ts::operator()...;
};
template <class... Ts>
PlaceLines(Ts...) -> PlaceLines<Ts...>;

// True for DeviceNotEligible alone: a computer whose local model still has to be set up counts as
// able to write.
bool cannotWrite(const ModelAvailability& availability) {
    return std::holds_alternative<ModelAvailability::DeviceNotEligible>(availability.value);
}

}  // namespace

NotesPlace NotesPlace::of(const CallNotesOffers::Online& online, const ModelAvailability& availability) {
    if (online.exists && online.settingOn) return {Online{!cannotWrite(availability)}};
    // Has to come before the next check: cannotWrite is false for this state too, so in the other
    // order it would end up as ThisComputer.
    if (std::holds_alternative<ModelAvailability::NeedsOnDeviceModel>(availability.value))
        return {NeedsOnDeviceModel{}};
    if (!cannotWrite(availability)) return {ThisComputer{}};
    // Only an ineligible device gets here. The hint is given when the service exists but is
    // switched off; without a service there is nothing to switch on.
    return {TranscriptOnly{online.exists ? Hint::switchOn : Hint::none}};
}

std::string NotesPlace::offerLine() const {
    using l10n::tr;
    return std::visit(
        PlaceLines{
            [](const Online&) {
                return tr("Words only, no audio kept. Notes are written online; nothing said is kept there.");
            },
            [](const TranscriptOnly& only) {
                return only.hint == Hint::switchOn
                           ? tr("Words only, no audio kept. Switch on Write notes online in Settings for notes.")
                           : tr("Words only, no audio kept. This computer keeps the transcript.");
            },
            [](const ThisComputer&) { return tr("Words only, written on this computer. No audio is kept."); },
            [](const NeedsOnDeviceModel&) {
                return tr("Words only, no audio kept. Set the local model's address in Settings for notes and to-dos.");
            },
        },
        value);
}

std::string NotesPlace::settingsLine() const {
    using l10n::tr;
    return std::visit(
        PlaceLines{
            [](const Online& online) {
                return online.thisComputerFallback ? tr("Written online, or on your computer without internet")
                                                   : tr("Written online, or once you're back online");
            },
            [](const TranscriptOnly& only) {
                return only.hint == Hint::switchOn
                           ? tr("This computer keeps the transcript; switch on Write notes online for notes")
                           : tr("This computer keeps the transcript");
            },
            [](const ThisComputer&) { return tr("Written on your computer"); },
            [](const NeedsOnDeviceModel&) {
                return tr("Set the local model's address for notes; until then, the transcript only");
            },
        },
        value);
}

}  // namespace corvane
