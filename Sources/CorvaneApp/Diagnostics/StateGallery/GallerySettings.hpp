#pragma once

#include <optional>
#include <vector>

#include "Clipboard/ClipboardItem.hpp"
#include "CorvaneApp/Settings/SettingsModel.hpp"
#include "Diagnostics/DiagnosticsReport.hpp"

class QWidget;

namespace corvane {

class DefaultsStore;

// The canned stores and values the settings area draws its pages over. The stores live in memory
// and hold only their registered values: nothing the person has set shows, and nothing is written.
namespace GallerySettingsCanned {
// No registered values: every page setting at its own default.
DefaultsStore& plainStore();
// "Show advanced" on.
DefaultsStore& advancedStore();

// A rules file that is not there, and one with a line that cannot be read.
const SettingsModel::PolicyInfo& noPolicy();
const SettingsModel::PolicyInfo& brokenPolicy();

// Claude Code connected and Codex not; Claude Code in conflict with another tool and Codex not.
std::vector<SettingsModel::AgentRow> agentRows();
std::vector<SettingsModel::AgentRow> conflictRows();

// A pinned command, a link and a picture, made anew (with new ids) on every call.
std::vector<ClipboardItem> clipboardItems();

// The support report of a computer whose permissions are all in order but Input Monitoring's,
// which is given.
DiagnosticsReport report(PermissionState inputMonitoring);
// The health card of that report, under its group label, in a settings row box.
QWidget* health(PermissionState inputMonitoring);
// The island's screen section over a preview model: the idle choice offered; following the main display and telling
// full-screen windows as given.
QWidget* screenSection(bool followsMainDisplay, bool canSeeFullScreen);
}  // namespace GallerySettingsCanned

}  // namespace corvane
