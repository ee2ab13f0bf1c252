#pragma once

#include <string>

namespace corvane {

class PanelWindow;
struct ScreenFacts;

// The island's geometry report for a debugging session: the screen's housing as the island
// measures it and where the panel stands, with the content's wanted height and any clipping.
// Written to the "notch" log at debug level, only while CORVANE_DEBUG is present.
namespace IslandGeometryProbe {
// The report's lines joined by line feeds.
std::string report(const std::string& label, const ScreenFacts& screen, const PanelWindow* panel);
void dump(const std::string& label, const ScreenFacts& screen, const PanelWindow* panel);
}  // namespace IslandGeometryProbe

}  // namespace corvane
