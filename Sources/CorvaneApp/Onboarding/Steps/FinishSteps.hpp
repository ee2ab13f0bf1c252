#pragma once

#include <QWidget>

#include "CorvaneApp/Onboarding/Steps/SetupStepServices.hpp"

class QAbstractButton;
class QVBoxLayout;

namespace corvane {

class OnboardingModel;
class StepSwitch;

// The finish step in either form: opening at login (the panel offers it only to an installed copy,
// the window explains why a development build cannot), the crash-report switch in the panel, and
// in the window where to find everything with a button that shows the island.
class FinishStep final : public QWidget {
    Q_OBJECT
public:
    FinishStep(SetupForm form, OnboardingModel& model, const SetupStepServices& services, double textScale, bool flat,
               QWidget* parent = nullptr);
    StepSwitch* loginSwitch() const { return loginSwitch_; }
    StepSwitch* crashSwitch() const { return crashSwitch_; }
    QAbstractButton* revealButton() const { return revealButton_; }
    bool revealed() const { return revealed_; }

    // The panel may hold no row at all; its height is still known at every width.
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

private:
    void rebuild();
    void buildPanel();
    void buildWindow();

    SetupForm form_;
    OnboardingModel& model_;
    SetupStepServices services_;
    double textScale_;
    bool flat_;
    bool revealed_ = false;
    QVBoxLayout* column_;
    StepSwitch* loginSwitch_ = nullptr;
    StepSwitch* crashSwitch_ = nullptr;
    QAbstractButton* revealButton_ = nullptr;
};

}  // namespace corvane
