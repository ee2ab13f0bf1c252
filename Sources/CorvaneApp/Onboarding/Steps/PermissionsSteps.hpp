#pragma once

#include <QTimer>
#include <QWidget>
#include <optional>

#include "CorvaneApp/Onboarding/Steps/SetupStepServices.hpp"
#include "Dictation/DictationSwitches.hpp"

class QVBoxLayout;

namespace corvane {

class OnboardingModel;
class PermissionSnapshot;

// One permission card, in the panel's or the window's look: its symbol (a check in the panel once
// granted), the title with its tag, the detail, and the granted word or its one button.
class PermissionCard final : public QWidget {
    Q_OBJECT
public:
    PermissionCard(SetupForm form, const SetupPermissionCard& card, std::function<void()> perform, double textScale,
                   bool flat, QWidget* parent = nullptr);
    const SetupPermissionCard& card() const { return card_; }

private:
    SetupPermissionCard card_;
};

// The permissions step in either form. While it shows, it watches the permissions once a second
// (and the panel rechecks the on-device model every two seconds); the dictation switches it read
// and the list last opened from it start empty each time it is shown.
class PermissionsStep final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kModelRecheckMs = 2000;

    PermissionsStep(SetupForm form, OnboardingModel& model, const SetupStepServices& services, double textScale,
                    bool flat, QWidget* parent = nullptr);
    ~PermissionsStep() override;

    const std::optional<DictationSwitches>& switches() const { return switches_; }
    std::optional<DictationSwitches::Step> openedFor() const { return openedFor_; }
    bool isWatching() const { return watching_; }
    const QTimer& modelRecheck() const { return modelRecheck_; }
    // The cards drawn now, top to bottom, by title.
    std::vector<std::string> titles() const { return titles_; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void rebuild();
    void permissionsChanged();
    void stopWatching();

    SetupForm form_;
    OnboardingModel& model_;
    SetupStepServices services_;
    double textScale_;
    bool flat_;
    QVBoxLayout* column_;
    std::optional<DictationSwitches> switches_;
    std::optional<DictationSwitches::Step> openedFor_;
    QTimer modelRecheck_;
    QMetaObject::Connection watchConnection_;
    bool watching_ = false;
    std::vector<std::string> titles_;
};

}  // namespace corvane
