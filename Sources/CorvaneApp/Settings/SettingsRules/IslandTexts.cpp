/*
 * Turns settings values into the numbers and localized sentences that settings rows show. The
 * functions keep no state of their own and do not call one another, so each can be changed alone.
 * Empty text from surfaceNote, or nullopt from disabledNote, means there is no note to show.
 */
#include "CorvaneApp/Settings/SettingsRules/IslandTexts.hpp"

#include <algorithm>
#include <cmath>

#include "Text/Localization.hpp"

namespace corvane::islandTexts {

double snapped(double value, double lower, double upper, double step) {
    // The negated test also catches a NaN step, so the division below never sees a zero, negative
    // or NaN step.
    if (!(step > 0) || upper <= lower) return lower;
    const double clamped = std::clamp(value, lower, upper);
    const auto steps = static_cast<float>(std::lround((clamped - lower) / step));
    const float result = static_cast<float>(lower) + steps * static_cast<float>(step);
    // Rounding can step past the end when the range is not a whole number of steps: 10 in 0 to 10
    // by 4 is 2.5 steps, rounds to 3 and gives 12, which is cut back to 10.
    return std::min(static_cast<double>(result), upper);
}

double widestPanel(double screenWidth) {
    // A 1440 wide screen gives 720 - 68 = 652; 1000 gives 432 and is raised to 460; 1920 gives 892
    // and is cut to 760.
    const double drawable = std::max(0.0, screenWidth / 2) - 8 - 60;
    return std::clamp(drawable, 460.0, 760.0);
}

std::string widthLabel(double width) {
    const auto percent = static_cast<long long>(std::lround(width / 640.0 * 100.0));
    return l10n::tr("%lld%%", {percent});
}

std::string textScaleLabel(double scale) {
    const auto percent = static_cast<long long>(std::trunc(scale * 100.0));
    return l10n::tr("%lld%%", {percent});
}

// The comparison is in double precision, so 1.2 that went through single precision (about
// 1.20000005) counts as above, while a plain double 1.2 does not.
bool textScaleNeedsNote(double scale) { return scale > 1.2; }

std::string clearSpaceLabel(double points) {
    return "\u2212" + std::to_string(static_cast<long long>(std::trunc(points)));
}

std::optional<std::string> disabledNote(bool agentsOn, bool batteryOn) {
    if (agentsOn && batteryOn) return std::nullopt;
    if (agentsOn) return l10n::tr("The battery is off below, so it isn't shown");
    if (batteryOn) return l10n::tr("AI agents are off below, so Claude usage isn't shown");
    return l10n::tr("AI agents and the battery are both off below");
}

std::string surfaceNote(Surface surface) {
    switch (surface) {
        case Surface::black:
            // Solid black needs no note here: no screen of this desktop has a black camera housing for
            // it to match.
            return {};
        case Surface::darkGlass:
            return l10n::tr(
                "Lets the desktop show through the island. Only visible over a colourful desktop; against a dark "
                "wallpaper it looks much like black.");
        case Surface::lightGlass:
            return l10n::tr("Lets the desktop show through the island.");
    }
    return {};
}

std::string gutterSummary(double centreTightening) {
    if (centreTightening > 0)
        return l10n::tr(
            "A wider island leaves more room either side of its middle for the tabs and the battery. Some of that "
            "room is the clear space set under The island's middle below.");
    return l10n::tr("A wider island leaves more room either side of its middle for the tabs and the battery.");
}

std::string columnName(Column column) {
    switch (column) {
        case Column::leading:
            return l10n::tr("Leading");
        case Column::trailing:
            return l10n::tr("Trailing");
        case Column::full:
            return l10n::tr("Full width");
    }
    return {};
}

std::string cutoffText(int64_t cutoff) {
    if (cutoff == 0) return l10n::tr("Never");
    return l10n::tr("Below %lld%%", {static_cast<long long>(cutoff)});
}

std::string shelfCount(int64_t count) {
    const auto n = static_cast<long long>(count);
    // The count is passed twice: once to choose the plural form, once to fill the placeholder.
    return l10n::trPlural("%lld item", "%lld items", n, {n});
}

bool agentsSwitchReads(bool widgetOn, bool noHooksInstalled) { return widgetOn || noHooksInstalled; }

}  // namespace corvane::islandTexts
