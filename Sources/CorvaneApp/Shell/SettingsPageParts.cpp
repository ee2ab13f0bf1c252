/*
 * Registers the builders of the Clipboard and Permissions settings pages and owns the permission
 * watch that both pages are given. A page is made when its registered builder runs, from the hooks
 * kept here, and a builder answers null when a model it can't do without is missing. The builders
 * hold this object by pointer, so it has to outlive their last use.
 */
#include "CorvaneApp/Shell/SettingsPageParts.hpp"

#include "CorvaneApp/Settings/Pages/Clipboard/ClipboardPage.hpp"
#include "CorvaneApp/Settings/Pages/Permissions/PermissionsPane.hpp"
#include "CorvaneApp/Settings/PermissionWatch/PermissionWatch.hpp"
#include "CorvaneApp/Settings/SettingsPages.hpp"
#include "Platform/Permissions/PermissionProbe.hpp"

namespace corvane {

SettingsPageParts::SettingsPageParts(Hooks hooks) : hooks_(std::move(hooks)) {
    watch_ = std::make_unique<PermissionWatch>([] {
        // A probe per reading: each runs on whichever worker takes it.
        const auto probe = PermissionProbe::make();
        return PermissionSnapshot::read(*probe);
    });
    watch_->refresh();
}

SettingsPageParts::~SettingsPageParts() = default;

void SettingsPageParts::registerWith(SettingsPageViews& views) {
    views.registerView(SettingsPageView::clipboard, [this](SettingsModel&, QWidget* parent) -> LookPage* {
        // Only the clipboard model and the defaults are required; the applications and hot keys
        // are passed on even when null.
        if (!hooks_.clipboard || !hooks_.defaults) return nullptr;
        ClipboardPage::Services services;
        services.model = hooks_.clipboard;
        services.defaults = hooks_.defaults;
        services.applications = hooks_.applications;
        services.watch = watch_.get();
        services.hotkeys = hooks_.hotkeys;
        // Copied into the closure, which then needs nothing from this object; with an empty hook
        // it does nothing.
        auto reveal = hooks_.reveal;
        services.openAccessibility = [reveal] {
            if (reveal) reveal(SettingsAnchor::permissionAccessibility);
        };
        return new ClipboardPage(std::move(services), parent);
    });
    views.registerView(SettingsPageView::permissions, [this](SettingsModel&, QWidget* parent) -> LookPage* {
        // Only the defaults are required here: the calendar and dictation may be null.
        if (!hooks_.defaults) return nullptr;
        PermissionsPane::Services services;
        services.watch = watch_.get();
        services.defaults = hooks_.defaults;
        services.calendar = hooks_.calendar;
        services.dictation = hooks_.dictation;
        auto reveal = hooks_.reveal;
        services.pickCalendars = [reveal] {
            if (reveal) reveal(SettingsAnchor::calendars);
        };
        return PermissionsPane::make(std::move(services), parent);
    });
}

}  // namespace corvane
