#pragma once

#include <QWidget>

#include "CorvaneApp/Onboarding/Steps/SetupStepServices.hpp"
#include "CorvaneApp/Onboarding/Steps/StepParts.hpp"
#include "CorvaneApp/Settings/SettingsModel.hpp"

class QVBoxLayout;

namespace corvane {

class OnboardingModel;

// What one agent's card or row does; both forms share it.
struct SetupAgentActions {
    OnboardingModel* model = nullptr;
    SetupStepServices services;

    // Connects the agent only when it is not connected as the press lands: a second click on a
    // button drawn before the first took effect finds it connected and does nothing.
    void connect(AgentKind kind) const;
    void checkAgain() const;
    void showFile(const std::string& configPath) const;
    // The person does not use coding agents: the agents widget goes off everywhere, setup moves on,
    // and the hooks already in place stay.
    void decline() const;
    void takeBack() const;
    bool declined() const;
};

// One agent in the panel: status symbol, name over detail, and its chips.
class PanelAgentRow final : public QWidget {
    Q_OBJECT
public:
    PanelAgentRow(const SettingsModel::AgentRow& row, const SetupAgentActions& actions, double textScale,
                  QWidget* parent = nullptr);
    StepPlate* plate() const { return plate_; }
    StepSymbol* statusSymbol() const { return symbol_; }
    StepText* detail() const { return detail_; }

private:
    StepPlate* plate_;
    StepSymbol* symbol_;
    StepText* detail_;
};

// One agent in the window: the same parts, at the window's sizes and in the desktop's colours.
class AgentCard final : public QWidget {
    Q_OBJECT
public:
    AgentCard(const SettingsModel::AgentRow& row, const SetupAgentActions& actions, bool flat,
              QWidget* parent = nullptr);
    StepPlate* plate() const { return plate_; }
    StepText* detail() const { return detail_; }

private:
    StepPlate* plate_;
    StepText* detail_;
};

// The agents step in either form: the agent list, or the declined view with its way back. It
// redraws whenever the agents or the agents widget's choice change.
class AgentsStep final : public QWidget {
    Q_OBJECT
public:
    AgentsStep(SetupForm form, OnboardingModel& model, const SetupStepServices& services, double textScale, bool flat,
               QWidget* parent = nullptr);
    bool showsDeclined() const { return showsDeclined_; }

private:
    void rebuild();
    void buildList();
    void buildDeclined();

    SetupForm form_;
    SetupAgentActions actions_;
    double textScale_;
    bool flat_;
    bool showsDeclined_ = false;
    QVBoxLayout* column_;
};

}  // namespace corvane
