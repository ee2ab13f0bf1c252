/*
 * Maps each settings pane to one of six page views and builds the widget for a view. A caller
 * folds a pane with pageView, then passes the result to make, which runs the builder registered
 * for that view. If that yields no page, headerOnly supplies one with just the title, subtitle and
 * help pages. Builders therefore have to be registered before make is called for their view to
 * show its rows.
 */
#include "CorvaneApp/Settings/SettingsPages.hpp"

#include "CorvaneApp/Settings/Look/LookPage.hpp"
#include "CorvaneApp/Settings/SettingsAnchorFlash.hpp"
#include "IslandKit/Support/QtText.hpp"
#include "Text/Localization.hpp"

namespace corvane {

// Several panes share one view, so the mapping can't be reversed: about, guide and privacy all
// give general, just as widgets and shelf give notch. The switch has no default label, which lets
// a compiler that warns about unhandled enumerators point at a newly added pane.
SettingsPageView pageView(SettingsPane pane) {
    switch (pane) {
        case SettingsPane::general:
        case SettingsPane::about:
        case SettingsPane::guide:
        case SettingsPane::privacy:
            return SettingsPageView::general;
        case SettingsPane::appearance:
        case SettingsPane::widgets:
        case SettingsPane::shelf:
            return SettingsPageView::notch;
        case SettingsPane::clipboard:
            return SettingsPageView::clipboard;
        case SettingsPane::voice:
            return SettingsPageView::voice;
        case SettingsPane::agents:
        case SettingsPane::policy:
            return SettingsPageView::agents;
        case SettingsPane::permissions:
            return SettingsPageView::permissions;
    }
    // Reached only by a value outside the listed enumerators.
    return SettingsPageView::general;
}

// Registering a view again replaces its builder; pages already made are unaffected. An empty
// factory is stored too, so hasView then answers true although make falls back to the header.
void SettingsPageViews::registerView(SettingsPageView view, Factory factory) { factories_[view] = std::move(factory); }

LookPage* SettingsPageViews::make(SettingsPageView view, SettingsModel& model, QWidget* parent) const {
    auto it = factories_.find(view);
    // Calling an empty std::function would throw, so it is tested before use. A builder may also
    // return null, which leads to the same header-only page.
    if (it != factories_.end() && it->second)
        if (LookPage* page = it->second(model, parent)) {
            // Connected here for every built page, so a builder need not do it itself. The
            // header-only fallback is not connected.
            SettingsAnchorFlash::follow(*page, model);
            return page;
        }
    return headerOnly(view, parent);
}

LookPage* SettingsPageViews::headerOnly(SettingsPageView view, QWidget* parent) {
    LookPage::Header header;
    switch (view) {
        case SettingsPageView::general:
            header = {qs(l10n::tr("General")), qs(l10n::tr("Startup, sounds, updates and diagnostics.")), {}};
            break;
        case SettingsPageView::notch:
            header = {qs(l10n::tr("The island")),
                      qs(l10n::tr("What it shows, and how it looks.")),
                      {FeaturePage::mediaAndSound, FeaturePage::today, FeaturePage::thisComputer,
                       FeaturePage::dropShelf, FeaturePage::keepAwake}};
            break;
        case SettingsPageView::clipboard:
            header = {qs(l10n::tr("Clipboard")),
                      qs(l10n::tr("Everything you copy, kept on this computer.")),
                      {FeaturePage::clipboardHistory}};
            break;
        case SettingsPageView::voice:
            header = {qs(l10n::tr("Voice")),
                      qs(l10n::tr("Hold a key, talk, and your words are typed.")),
                      {FeaturePage::dictation, FeaturePage::callNotes}};
            break;
        case SettingsPageView::agents:
            header = {qs(l10n::tr("Agents")),
                      qs(l10n::tr("Coding agents, how their requests reach you, and what they may do without asking.")),
                      {FeaturePage::codingAgents}};
            break;
        case SettingsPageView::permissions:
            header = {qs(l10n::tr("Permissions")),
                      qs(l10n::tr("What the desktop lets Corvane do. Nothing here is required.")),
                      {}};
            break;
    }
    return new LookPage(std::move(header), false, false, {}, parent);
}

}  // namespace corvane
