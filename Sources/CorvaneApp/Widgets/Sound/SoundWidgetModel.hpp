#pragma once

#include <QObject>
#include <cstdint>
#include <optional>

#include "Audio/AppMix.hpp"
#include "CorvaneApp/IslandModel/IslandEnvironment.hpp"
#include "CorvaneApp/Widgets/WidgetRules/WidgetToggle.hpp"

namespace corvane {

class DefaultsStore;

// The sound widget itself: whether it is switched on, and which of the mixer's two looks the island
// shows. The look is picked each time the island opens, from how many sound sources its panel would
// show; it is never stored. Main thread only; signals fire only on a real change.
class SoundWidgetModel final : public QObject, public IslandSoundWidget {
    Q_OBJECT
public:
    static constexpr const char* kEnabledKey = "widget.sound.enabled";

    // The switch lives in `defaults`; `formThreshold` is the source count from which the island
    // opens on the console (the application passes none, which keeps the rows).
    explicit SoundWidgetModel(DefaultsStore& defaults, std::optional<int64_t> formThreshold = AppMix::formThreshold,
                              QObject* parent = nullptr);

    bool isEnabled() const override { return isEnabled_; }
    // Stores the new value at once; the same value stores nothing.
    void setEnabled(bool enabled);

    AppMix::Form form() const { return form_; }
    void setForm(AppMix::Form form);

    std::optional<int64_t> formThreshold() const { return formThreshold_; }
    bool panelVisible() const override { return panelVisible_; }
    // Whether the island is expanded now, and how many sources its mixer would show: as the panel
    // opens the look is chosen again.
    void setPanelVisible(bool visible, int64_t sourceCount) override;

signals:
    void isEnabledChanged();
    void formChanged();

private:
    DefaultsStore& defaults_;
    const WidgetToggle toggle_{kEnabledKey, true};
    const std::optional<int64_t> formThreshold_;
    bool isEnabled_;
    AppMix::Form form_ = AppMix::Form::rows;
    bool panelVisible_ = false;
};

}  // namespace corvane
