/*
 * Loads the island's look from the settings store, keeps a copy in memory and turns it into the
 * fills, widths and advice that drawing and settings need. The constructor reads the keys once;
 * after that the getters answer from the copy, and each setter writes the store first and the copy
 * second. Stored numbers are kept as they were given and limited only when read for drawing, by
 * drawingTextScale() and panelWidth(). The text scale is also pushed into Theme, at construction
 * and at each change. The surface functions are free functions that depend on nothing but their
 * arguments.
 */
#include "CorvaneApp/IslandModel/IslandAppearance.hpp"

#include <algorithm>
#include <cmath>

#include "Foundation/EnumNames.hpp"
#include "IslandKit/Theme/Theme.hpp"
#include "Platform/Defaults/DefaultsStore.hpp"
#include "Text/Localization.hpp"

namespace corvane {

namespace {

constexpr const char* kPanelWidthKey = "notch.panelWidth";
constexpr const char* kTighteningKey = "notch.centreTightening";
constexpr const char* kTextScaleKey = "notch.textScale";
constexpr const char* kSurfaceKey = "notch.surface";
constexpr const char* kUsageKey = "notch.showsUsageInGutter";
constexpr const char* kBatteryKey = "notch.showsBatteryPercentage";

// A stored number, or the default when the key holds another kind.
double numberOr(const DefaultsStore& defaults, const char* key, double fallback) {
    // The kind is checked before the value is read, so a text "700" under the width key gives the
    // fallback, not 700.
    const auto value = defaults.value(key);
    return value && value->is_number() ? value->get<double>() : fallback;
}

bool boolOr(const DefaultsStore& defaults, const char* key, bool fallback) {
    const auto value = defaults.value(key);
    return value && value->is_boolean() ? value->get<bool>() : fallback;
}

// The tightening reads as a number however it was stored: a number, a numeric text, or a Boolean
// as 1 or 0; anything else gives 0.
double looseNumber(const DefaultsStore& defaults, const char* key) {
    const auto value = defaults.value(key);
    if (!value) return 0;
    if (value->is_number()) return value->get<double>();
    if (value->is_boolean()) return value->get<bool>() ? 1 : 0;
    if (value->is_string()) {
        const std::string text = value->get<std::string>();
        // std::stod throws on text such as "abc" and on numbers too large for a double; both end
        // in the 0 below.
        try {
            std::size_t used = 0;
            const double parsed = std::stod(text, &used);
            // std::stod stops at the first character it can't use, so "0.5pt" parses as 0.5 with 3
            // of 5 characters used and is refused. It also accepts "inf" and "nan", which the
            // finite check turns away.
            if (used == text.size() && std::isfinite(parsed)) return parsed;
        } catch (...) {
        }
    }
    return 0;
}

}  // namespace

namespace {
// These names are what the settings store holds. Changing one makes a choice saved under the old
// name unreadable, and the constructor then falls back to black.
constexpr EnumNames<IslandSurface, 3> kSurfaceNames{{
    {IslandSurface::black, "black"},
    {IslandSurface::darkGlass, "darkGlass"},
    {IslandSurface::lightGlass, "lightGlass"},
}};
}  // namespace

std::string_view toString(IslandSurface surface) { return enumName(kSurfaceNames, surface).value_or("black"); }

std::optional<IslandSurface> parseIslandSurface(std::string_view text) { return enumValue(kSurfaceNames, text); }

std::string label(IslandSurface surface) {
    switch (surface) {
        case IslandSurface::black:
            return l10n::tr("Black");
        case IslandSurface::darkGlass:
            return l10n::tr("Dark glass");
        case IslandSurface::lightGlass:
            return l10n::tr("Light glass");
    }
    return {};
}

// An empty `showing` equals no presentation, so it gives dark even for light glass.
GroundScheme groundScheme(IslandSurface surface, std::optional<IslandPresentation> showing) {
    return surface == IslandSurface::lightGlass && showing == IslandPresentation::expanded ? GroundScheme::light
                                                                                           : GroundScheme::dark;
}

SurfaceFill background(IslandSurface surface, bool compositorRuns) {
    const double alpha = compositorRuns ? 0.78 : 1.0;
    // Light glass carries dark text, which a dark window behind would wash out: it lets through
    // only so much that the light scheme's text, on a row, keeps 4.5:1 with black behind (the
    // worst case; white behind only lightens it).
    const double lightAlpha = compositorRuns ? 0.95 : 1.0;
    switch (surface) {
        case IslandSurface::black:
            return {0, 0, 0, 1};
        case IslandSurface::darkGlass:
            return {0.08, 0.08, 0.09, alpha};
        case IslandSurface::lightGlass:
            return {0.94, 0.94, 0.95, lightAlpha};
    }
    // Reached only by a value outside the enumerators, which is drawn as opaque black, in line
    // with the "black" that toString() gives.
    return {0, 0, 0, 1};
}

// The fields are filled directly, not through the setters, so loading emits no signal and writes
// nothing back. A stored width of 5000 is kept here and limited later by panelWidth().
IslandAppearance::IslandAppearance(DefaultsStore& defaults, QObject* parent)
    : QObject(parent),
      defaults_(defaults),
      storedPanelWidth_(numberOr(defaults, kPanelWidthKey, 640)),
      centreTightening_(looseNumber(defaults, kTighteningKey)),
      textScale_(numberOr(defaults, kTextScaleKey, 1)),
      surface_(IslandSurface::black),
      showsClaudeUsage_(boolOr(defaults, kUsageKey, true)),
      showsBatteryPercentage_(boolOr(defaults, kBatteryKey, true)) {
    if (auto stored = defaults.string(kSurfaceKey))
        surface_ = parseIslandSurface(*stored).value_or(IslandSurface::black);
    // Views built before the first change of scale must already find the stored one in Theme.
    Theme::setTextScale(drawingTextScale());
}

void IslandAppearance::setStoredPanelWidth(double value) {
    // The key is written before the comparison: if it held a text that was read as the fallback
    // 640, setting 640 still replaces it with a number, though no signal follows.
    defaults_.set(kPanelWidthKey, value);
    if (value == storedPanelWidth_) return;
    storedPanelWidth_ = value;
    emit storedPanelWidthChanged();
}

void IslandAppearance::setCentreTightening(double value) {
    defaults_.set(kTighteningKey, value);
    if (value == centreTightening_) return;
    centreTightening_ = value;
    emit centreTighteningChanged();
}

void IslandAppearance::setTextScale(double value) {
    defaults_.set(kTextScaleKey, value);
    // The unlimited values are compared, so going from 1.5 to 1.6 signals a change although both
    // draw at 1.4.
    if (value == textScale_) return;
    textScale_ = value;
    // The views read the scale as they build, so it is set before anyone hears of the change.
    Theme::setTextScale(drawingTextScale());
    emit textScaleChanged();
}

void IslandAppearance::setSurface(IslandSurface value) {
    defaults_.set(kSurfaceKey, std::string(toString(value)));
    // Taken before the assignment, after which the two would be equal. Both signals go out once
    // the field holds the new surface, the notice last.
    const bool changed = value != surface_;
    surface_ = value;
    if (changed) emit surfaceChanged();
    emit noticePosted(QString::fromLatin1(kSurfaceDidChange));
}

void IslandAppearance::setShowsClaudeUsage(bool value) {
    defaults_.set(kUsageKey, value);
    if (value == showsClaudeUsage_) return;
    showsClaudeUsage_ = value;
    emit showsClaudeUsageChanged();
}

void IslandAppearance::setShowsBatteryPercentage(bool value) {
    defaults_.set(kBatteryKey, value);
    if (value == showsBatteryPercentage_) return;
    showsBatteryPercentage_ = value;
    emit showsBatteryPercentageChanged();
}

double IslandAppearance::drawingTextScale() const { return std::clamp(textScale_, 1.0, 1.4); }

double IslandAppearance::largestPanelWidth(double screenWidth) {
    const double drawable = std::max(0.0, screenWidth / 2 - 8 - 60);
    // A screen 1440 wide gives 720 - 68 = 652, one 1920 wide gives 892 cut to 760, and one 1000
    // wide gives 432 raised to 460. The floor also keeps the upper bound in panelWidth() from
    // falling below its lower one, which std::clamp does not allow.
    return std::max(460.0, std::min(760.0, drawable));
}

double IslandAppearance::panelWidth(double screenWidth) const {
    // The stored width itself stays untouched: 700 is drawn as 652 on a screen 1440 wide and as
    // 700 again on one 1920 wide.
    return std::clamp(storedPanelWidth_, 460.0, largestPanelWidth(screenWidth));
}

double IslandAppearance::trailingGutterDemand(bool batteryVisible, bool agentsTabVisible) const {
    double demand = 30;
    if (batteryVisible) {
        const double scale = drawingTextScale();
        // The demand grows with the scale up to 1.25, where 66 + 37.5 reaches 103.5, and stays
        // there for larger scales, so there is no jump at the switch. At scale 1 it is 96, or 152
        // with the agents tab.
        demand = showsBatteryPercentage_ ? (scale > 1.25 ? 103.5 : 66 + 30 * scale) : 66;
    }
    if (agentsTabVisible) demand += 56;
    return demand;
}

std::optional<std::string> IslandAppearance::widthAdvice(bool batteryVisible, bool agentsTabVisible, double screenWidth,
                                                         double notchWidth) const {
    const double demand = trailingGutterDemand(batteryVisible, agentsTabVisible);
    const double width = panelWidth(screenWidth);
    const double gutter = (width - notchWidth) * 0.5;
    // A notch wider than the panel counts as no gutter, so the sentence never shows a negative
    // width.
    const double clear = gutter >= 0 ? gutter : 0;
    if (demand <= clear) return std::nullopt;
    // The gutter is half of what the notch leaves, so each missing point costs two of width. With
    // a width of 640, a notch of 400 and a demand of 152, the gutter is 120 and the panel needs
    // 640 + 32 * 2 = 704.
    const double needed = width + (demand - clear) * 2;
    const double largest = largestPanelWidth(screenWidth);
    // std::llround rounds halves away from zero.
    const long long d = std::llround(demand);
    // Rounding is for the sentence only; the fit is decided on the exact values. A demand of 152
    // against 151.6 clear therefore gives advice that shows 152 for both.
    const long long c = std::llround(clear);
    // The needed 704 is offered on a screen 1920 wide, whose limit is 760. On one 1440 wide the
    // limit is 652, so the other sentence names that instead.
    if (needed <= largest) {
        return l10n::tr(
            "The status cluster needs about %lldpt but only %lldpt of gutter is clear of the middle, so it will run "
            "into the middle. Widen to %lldpt, or turn something off below.",
            {d, c, std::llround(needed)});
    }
    return l10n::tr(
        "The status cluster needs about %lldpt but only %lldpt of gutter is clear of the middle, so it will run "
        "into the middle. This screen can only draw %lldpt, so turn something off below.",
        {d, c, std::llround(largest)});
}

}  // namespace corvane

#include "moc_IslandAppearance.cpp"
