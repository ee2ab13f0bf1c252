#pragma once

#include <QWidget>
#include <vector>

#include "CorvaneApp/Onboarding/Steps/SetupStepServices.hpp"
#include "Island/IslandNeighbours.hpp"

namespace corvane {

class MotionAnimation;
class OnboardingModel;
class StepSwitch;

// The drawing above the window's welcome: a screen with the island at its top centre, breathing
// between a resting and a lit look, or standing lit and still under reduce motion.
class IslandLocator final : public QWidget {
    Q_OBJECT
public:
    IslandLocator(bool reduceMotion, bool flat, ReduceMotion* follow, QWidget* parent = nullptr);
    // 0 resting, 1 lit.
    double glow() const;
    bool isBreathing() const;
    bool reduceMotion() const { return reduce_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void restart(bool reduceMotion);
    bool reduce_;
    MotionAnimation* pulse_;
};

// The panel's usage-counts switch row; it reads the counter each time it is drawn and writes every
// flip as a choice made in setup.
class UsageCountsSetupRow final : public QWidget {
    Q_OBJECT
public:
    UsageCountsSetupRow(UsageCounts& usage, double textScale, QWidget* parent = nullptr);
    StepSwitch* toggle() const { return switch_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    UsageCounts& usage_;
    StepSwitch* switch_;
};

// The welcome step in the panel: one row per tab the island shows, then the usage-counts row while
// counts are offered.
class WelcomePanelStep final : public QWidget {
    Q_OBJECT
public:
    WelcomePanelStep(OnboardingModel& model, const SetupStepServices& services, std::vector<IslandTab> tabs,
                     double textScale, QWidget* parent = nullptr);
    int rowCount() const { return static_cast<int>(tabs_.size()); }
    UsageCountsSetupRow* usageRow() const { return usageRow_; }

private:
    std::vector<IslandTab> tabs_;
    UsageCountsSetupRow* usageRow_ = nullptr;
};

// The welcome step in the window: four cards on what Corvane does, then the usage-counts card while
// counts are offered.
class WelcomeWindowStep final : public QWidget {
    Q_OBJECT
public:
    WelcomeWindowStep(OnboardingModel& model, const SetupStepServices& services, QWidget* parent = nullptr);
    StepSwitch* usageSwitch() const { return usageSwitch_; }

private:
    StepSwitch* usageSwitch_ = nullptr;
};

}  // namespace corvane
