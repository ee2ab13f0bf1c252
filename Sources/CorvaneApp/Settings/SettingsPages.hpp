#pragma once

#include <QWidget>
#include <functional>
#include <map>

#include "CorvaneApp/Services/SettingsPaneRules/SettingsPane.hpp"

namespace corvane {

class LookPage;
class SettingsModel;

// The six page views of the settings column. Pages without a sidebar tab are shown by the view of
// the page they fold into.
enum class SettingsPageView { general, notch, clipboard, voice, agents, permissions };

SettingsPageView pageView(SettingsPane pane);

// Makes the view of each page, fresh each time it is shown. A page registers its own builder; a
// page whose rows are not built yet shows its header alone.
class SettingsPageViews {
public:
    using Factory = std::function<LookPage*(SettingsModel& model, QWidget* parent)>;

    void registerView(SettingsPageView view, Factory factory);
    bool hasView(SettingsPageView view) const { return factories_.count(view) > 0; }
    LookPage* make(SettingsPageView view, SettingsModel& model, QWidget* parent) const;

    // The page with only its header: title, subtitle and help pages, as the page gives them.
    static LookPage* headerOnly(SettingsPageView view, QWidget* parent);

private:
    std::map<SettingsPageView, Factory> factories_;
};

}  // namespace corvane
