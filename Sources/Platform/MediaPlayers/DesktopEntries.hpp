#pragma once

#include <string>

namespace corvane {

// Starting installed applications by desktop-entry id ("mpv" for mpv.desktop), through GIO.
namespace DesktopEntries {
// Starts the application of the entry, or brings its running instance forward the way the
// application itself does; false when there is no such entry or it did not start.
bool launch(const std::string& appId);
}  // namespace DesktopEntries

}  // namespace corvane
