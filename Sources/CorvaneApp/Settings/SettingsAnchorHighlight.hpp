#pragma once

#include <QPointer>
#include <QWidget>

#include "CorvaneApp/Services/SettingsPaneRules/SettingsPane.hpp"

namespace corvane {

class MotionAnimation;
class SettingsModel;

// Wraps the row of a searchable setting: the row becomes the setting's scroll target on its page,
// and while the settings model flashes this setting a rounded accent fill (0.22 opacity, radius 6)
// shows behind the row, reaching 6 points beyond it on every side. The fill fades in and out with
// the look's motion and takes no clicks. Without a model there is never a fill.
class SettingsAnchorHighlight final : public QWidget {
    Q_OBJECT
public:
    static constexpr double kFillOpacity = 0.22;

    SettingsAnchorHighlight(SettingsAnchor anchor, QWidget* row, SettingsModel* model, QWidget* parent = nullptr);
    ~SettingsAnchorHighlight() override;

    SettingsAnchor anchor() const { return anchor_; }
    QWidget* row() const { return row_; }
    // The fill's opacity now, and the opacity it is heading to.
    double fillOpacity() const;
    double targetOpacity() const;

protected:
    bool event(QEvent* event) override;

private:
    void follow();
    void registerWithPage();
    void placeFill();

    SettingsAnchor anchor_;
    QWidget* row_;
    QPointer<SettingsModel> model_;
    QPointer<QWidget> fill_;
    MotionAnimation* opacity_;
};

}  // namespace corvane
