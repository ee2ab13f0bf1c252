/*
 * Writes down where the panel stands against the screen and whether its content wants more height
 * than the window has.
 */
#include "CorvaneApp/IslandSelfCheck/IslandGeometryProbe.hpp"

#include <cstdio>
#include <cstdlib>

#include "CorvaneApp/IslandModel/ScreenFacts.hpp"
#include "CorvaneApp/IslandSelfCheck/FrameWatch.hpp"
#include "Foundation/Log.hpp"
#include "IslandKit/Panel/PanelWindow.hpp"

namespace corvane::IslandGeometryProbe {

// Works without a panel, then ending after the screen's own line.
std::string report(const std::string& label, const ScreenFacts& screen, const PanelWindow* panel) {
    std::string text = "geometry [" + label + "] " + screen.islandMetrics().debugSummary() + "\n";
    if (!panel) return text + "  panel <none>";
    const QRect frame = panel->geometry();
    char line[256];
    std::snprintf(line, sizeof line, "  panel origin=(%.1f, %.1f) size=%.1f\u00D7%.1f topGap=%.1f level=%d",
                  double(frame.x()), double(frame.y()), double(frame.width()), double(frame.height()),
                  double(frame.y()) - screen.frame.y, panel->level());
    text += line;
    // The const is cast away only because the lookup takes a plain pointer; the widget is just
    // asked for its size hint.
    if (QWidget* content = panelContentView(const_cast<PanelWindow*>(panel))) {
        const double wants = content->sizeHint().height();
        std::snprintf(line, sizeof line, " contentWants=%.1f", wants);
        text += line;
        // Content wanting 420 points in a window of 400 is reported as clipped by 20.0pt.
        if (wants > frame.height()) {
            std::snprintf(line, sizeof line, " \u2192 CLIPPED by %.1fpt at the window edge", wants - frame.height());
            text += line;
        }
    }
    return text;
}

void dump(const std::string& label, const ScreenFacts& screen, const PanelWindow* panel) {
    // Tested first, so an ordinary run does not build the report. The variable's presence counts,
    // not its value.
    if (!std::getenv("CORVANE_DEBUG")) return;
    Log::notch().debug(report(label, screen, panel));
}

}  // namespace corvane::IslandGeometryProbe
