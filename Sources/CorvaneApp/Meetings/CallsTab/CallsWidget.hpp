#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>

#include "CorvaneApp/Meetings/CallsTab/CallsTabModel.hpp"
#include "CorvaneApp/Widgets/WidgetRules/IslandWidget.hpp"

namespace corvane {

class CallsCardContent;
class DefaultsStore;

// What the Calls tab needs besides its model: the desktop's wish for less motion, and where the
// opening of call notes from the tab is counted (the "call_notes_opened" usage event).
struct CallsTabServices {
    std::function<bool()> reduceMotion;
    std::function<void()> notesOpened;
};

// The live Calls card: built from the model on every change, and watching the Meetings folder
// while it is on screen.
class CallsSectionView final : public QWidget {
    Q_OBJECT
public:
    CallsSectionView(CallsTabModel& model, CallsTabServices services, QWidget* parent = nullptr);
    ~CallsSectionView() override;
    CallsCardContent* card() const { return card_; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void rebuild();

    QPointer<CallsTabModel> model_;
    CallsTabServices services_;
    CallsCardContent* card_;
    bool watching_ = false;
};

// The calls widget: the Calls tab's full column, while "meetings.enabled".
class CallsWidget final : public IslandWidget {
public:
    CallsWidget(CallsTabModel& model, DefaultsStore& defaults, CallsTabServices services = {});

    std::string id() const override { return "calls"; }
    std::string displayName() const override;
    bool isToggleable() const override { return false; }
    bool isEnabled() const override;
    SectionView panelSection() const override;
    IslandTab tab() const override { return IslandTab::calls; }
    WidgetColumn column() const override { return WidgetColumn::full; }

private:
    QPointer<CallsTabModel> model_;
    DefaultsStore& defaults_;
    CallsTabServices services_;
};

}  // namespace corvane
