#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "CorvaneApp/Settings/PermissionWatch/PermissionFacts.hpp"
#include "Diagnostics/DiagnosticsReport.hpp"

namespace corvane {

class OwnCopyKeeper;
class SettingsModel;
class UpdaterModel;

// The support report of this copy of Corvane on this computer, built on the main thread from the
// live state: the version, the system and computer lines, the screens, the same permission facts
// the Permissions page shows, the agents' hooks, updates and the widgets the caller lists. It holds
// no path, project or session name.
namespace SupportDiagnostics {

// What the report is made of, gathered or given.
struct Inputs {
    std::string version;
    std::string system;
    std::string computer;
    int64_t displayCount = 0;
    PermissionFacts facts;
    std::vector<DiagnosticsReport::Hook> hooks;
    bool installed = false;         // runs from an install prefix
    bool updatesAvailable = false;  // an update framework is there (never on Linux)
    bool checksAutomatically = false;
    std::vector<DiagnosticsReport::WidgetState> widgets;
};

// The version as the report gives it: "v1.2.1 (121)" for an installed copy with a build number,
// "1.2.1 (built from source)" for a copy run from a build folder. Always in English, whatever the
// interface language, since support reads it.
std::string versionLine(bool installed, std::string_view version, const std::optional<std::string>& build);

DiagnosticsReport report(const Inputs& inputs);
DiagnosticsReport report(const SettingsModel& settings, const UpdaterModel* updater,
                         std::vector<DiagnosticsReport::WidgetState> widgets, const PermissionFacts& facts);

// Puts the report's text on the clipboard: through the clipboard history while it runs, so it is
// kept as the program's own copy, else as plain text.
void copy(const std::string& text, OwnCopyKeeper* history);

}  // namespace SupportDiagnostics

}  // namespace corvane
