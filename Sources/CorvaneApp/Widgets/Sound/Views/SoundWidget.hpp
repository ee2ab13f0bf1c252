#pragma once

#include <QPointer>

#include "CorvaneApp/Widgets/Sound/Views/FaderConsoleView.hpp"
#include "CorvaneApp/Widgets/WidgetRules/IslandWidget.hpp"

namespace corvane {

// The sound widget of the home tab: its switch is the sound widget model's, and while it is on and
// the output or the mixer has something to show, its section is the sound card.
class SoundWidget final : public IslandWidget {
public:
    explicit SoundWidget(SoundModels models);
    std::string id() const override { return "sound"; }
    std::string displayName() const override;
    bool isToggleable() const override { return true; }
    bool isEnabled() const override;
    SectionView panelSection() const override;
    IslandTab tab() const override { return IslandTab::home; }
    WidgetColumn column() const override { return WidgetColumn::trailing; }

private:
    SoundModels current() const;

    SoundModels models_;
    QPointer<AudioOutputModel> output_;
    QPointer<AppVolumeModel> mixer_;
    QPointer<SoundWidgetModel> sound_;
};

}  // namespace corvane
