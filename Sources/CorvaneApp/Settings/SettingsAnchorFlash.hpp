#pragma once

#include <QObject>
#include <QPointer>

#include "CorvaneApp/Services/SettingsPaneRules/SettingsPane.hpp"

namespace corvane {

class LookPage;
class MotionAnimation;
class SettingsModel;

// The flash of a revealed setting for the rows a page registers itself, without wrapping them:
// while the settings model flashes the row's setting, the same accent fill as
// SettingsAnchorHighlight's fades in behind the row, 6 points beyond it on every side. Rows that a
// SettingsAnchorHighlight already wraps keep that one.
class SettingsAnchorFlash final : public QObject {
    Q_OBJECT
public:
    // Flashes every row the page registers, now and later (pages that rebuild their rows register
    // the new ones).
    static void follow(LookPage& page, SettingsModel& model);

    SettingsAnchorFlash(SettingsAnchor anchor, QWidget* row, LookPage* page, SettingsModel* model);
    ~SettingsAnchorFlash() override;

    SettingsAnchor anchor() const { return anchor_; }
    // The fill's opacity now, and the opacity it is heading to.
    double fillOpacity() const;
    double targetOpacity() const;
    QWidget* fill() const { return fill_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void track();
    void place();

    SettingsAnchor anchor_;
    QWidget* row_;
    QPointer<LookPage> page_;
    QPointer<SettingsModel> model_;
    QPointer<QWidget> fill_;
    MotionAnimation* opacity_;
};

}  // namespace corvane
