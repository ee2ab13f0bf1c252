#pragma once

#include <QPointer>

#include "CorvaneApp/Settings/Look/LookPage.hpp"
#include "CorvaneApp/Settings/Pages/Agents/PolicyViews.hpp"

class QVBoxLayout;

namespace corvane {

class AgentsWidgetModel;
class HotkeyCenter;
class HotkeyRecorder;
class LookMenu;
class LookToggleRow;
class ProblemCard;
class SettingsPageViews;
class UsageAlertModel;

// What the Agents page reads besides the settings model; a missing model leaves its rows out.
struct AgentsPageModels {
    DefaultsStore* defaults = nullptr;
    AgentsWidgetModel* agents = nullptr;
    UsageAlertModel* usageAlerts = nullptr;
    HotkeyCenter* hotkeys = nullptr;
    FileActions files;
};

// The Agents page: the agents' connections, how a waiting request reaches the person, the rules of
// everywhere or one project and, in more options, how rules work, the tester, the recent requests
// and the rules file. Shown for the agents and the policy pages.
class AgentsPage final : public LookPage {
    Q_OBJECT
public:
    AgentsPage(SettingsModel& model, AgentsPageModels models, bool moreOptions, QWidget* parent = nullptr);

    PolicyRows* policyRows() const { return rows_; }
    PolicyDetails* policyDetails() const { return details_; }
    HotkeyRecorder* recorder() const { return recorder_; }

private:
    void rebuildAgents();
    void refreshAnswering();

    SettingsModel& model_;
    AgentsPageModels models_;
    QVBoxLayout* agents_;
    QVBoxLayout* agentFiles_;
    QVBoxLayout* hotkeyProblem_;
    LookToggleRow* hotkeyRow_ = nullptr;
    HotkeyRecorder* recorder_ = nullptr;
    LookToggleRow* soundRow_ = nullptr;
    LookRow* soundChoiceRow_ = nullptr;
    LookMenu* soundMenu_ = nullptr;
    LookMenu* warnMenu_ = nullptr;
    LookToggleRow* resetRow_ = nullptr;
    PolicyRows* rows_;
    PolicyDetails* details_ = nullptr;
};

// Registers the page for the Agents view (the policy page folds into it).
void registerAgentsPage(SettingsPageViews& pages, AgentsPageModels models);

}  // namespace corvane
