#pragma once

#include <QPointer>
#include <functional>
#include <set>

#include "CorvaneApp/Widgets/FirstSteps/FirstStepsModel.hpp"
#include "CorvaneApp/Widgets/WidgetRules/IslandWidget.hpp"

namespace corvane {

// The home tab's checklist while the first-steps list runs. Offers only the steps the person can
// do now, has no switch of its own and goes for good when hidden. Main thread only.
class FirstStepsWidget final : public IslandWidget {
public:
    struct Offers {
        // The steps that can be offered now.
        std::function<std::set<FirstStep>()> available;
        // The dictation hold key's name, for the dictation line.
        std::function<QString()> holdKey;
    };
    // The offers while neither dictation nor the calendar is in the tree: copying and dropping.
    static Offers basicOffers();

    FirstStepsWidget(FirstStepsModel& steps, Offers offers, std::function<Date()> now = &Date::now);

    std::string id() const override { return "firstSteps"; }
    std::string displayName() const override;
    bool isToggleable() const override { return false; }
    bool isEnabled() const override;
    SectionView panelSection() const override;
    // A card that stays on screen takes the progress as it is now.
    SectionUpdate sectionUpdate() const override;
    IslandTab tab() const override { return IslandTab::home; }
    WidgetColumn column() const override { return WidgetColumn::full; }

private:
    QPointer<FirstStepsModel> steps_;
    Offers offers_;
    std::function<Date()> now_;
};

}  // namespace corvane
