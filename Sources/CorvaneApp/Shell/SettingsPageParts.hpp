#pragma once

#include <functional>
#include <memory>

#include "CorvaneApp/Services/SettingsPaneRules/SettingsPane.hpp"

namespace corvane {

class CalendarWidgetModel;
class ClipboardWidgetModel;
class DefaultsStore;
class DictationPermissions;
class HotkeyCenter;
class InstalledApplications;
class PermissionWatch;
class SettingsPageViews;

// The settings pages the shell builds with models of its own: the Clipboard page and the
// Permissions page, and the one permission watch they, setup and the support report share. The
// watch takes its first reading at once, on a worker.
class SettingsPageParts {
public:
    struct Hooks {
        DefaultsStore* defaults = nullptr;
        ClipboardWidgetModel* clipboard = nullptr;
        CalendarWidgetModel* calendar = nullptr;
        DictationPermissions* dictation = nullptr;
        const InstalledApplications* applications = nullptr;
        HotkeyCenter* hotkeys = nullptr;
        // Opens the settings at one setting.
        std::function<void(SettingsAnchor)> reveal;
    };

    explicit SettingsPageParts(Hooks hooks);
    ~SettingsPageParts();

    PermissionWatch& watch() { return *watch_; }
    void registerWith(SettingsPageViews& views);

private:
    Hooks hooks_;
    std::unique_ptr<PermissionWatch> watch_;
};

}  // namespace corvane
