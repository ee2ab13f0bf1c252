#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace corvane {

// The changing texts and numbers of "The notch" page, localized, without Qt: what its rows read
// is decided here, so that it can be checked without drawing.
namespace islandTexts {

// The island's background, in the order its menu offers them.
enum class Surface { black, darkGlass, lightGlass };
// The column a widget stands in.
enum class Column { leading, trailing, full };

// A slider position as the slider steps it: the lower bound plus a whole number of steps, worked in
// single precision as the toolkit's slider does, so 1.3 on the text-size slider stores 1.2999…
// and 1.2 stores a hair above 1.2.
double snapped(double value, double lower, double upper, double step);

// The widest panel a screen allows: half the screen (never below 0) less 8 and 60, held between
// 460 and 760.
double widestPanel(double screenWidth);
// The width label: the width as a share of 640, rounded: "100%" for 640, "72%" for 460.
std::string widthLabel(double width);
// The text-size label: the scale × 100 cut to a whole number: "129%" for 1.2999….
std::string textScaleLabel(double scale);
// Whether the text size is large enough for the wider-notch note (above 1.2).
bool textScaleNeedsNote(double scale);
// The clear space around the camera: a minus sign and the points cut to a whole number.
std::string clearSpaceLabel(double points);

// The note under the look rows when the agents or the battery widget is off; none when both are on.
std::optional<std::string> disabledNote(bool agentsOn, bool batteryOn);
std::string surfaceNote(Surface surface);
std::string gutterSummary(double centreTightening);

// "Leading", "Trailing", "Full width".
std::string columnName(Column column);

// The keep-awake cutoff: "Never" for 0, else "Below 20%".
std::string cutoffText(int64_t cutoff);

// "1 item", otherwise the count and "items" (an empty shelf reads "0 items").
std::string shelfCount(int64_t count);

// The agents switch as its row shows it: on while the widget is on, and while nothing was chosen and
// no agent is connected.
bool agentsSwitchReads(bool widgetOn, bool noHooksInstalled);

}  // namespace islandTexts

}  // namespace corvane
