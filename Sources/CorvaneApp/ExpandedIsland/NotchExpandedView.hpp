#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>
#include <map>
#include <optional>

#include "CorvaneApp/ExpandedIsland/TopBar.hpp"
#include "CorvaneApp/Widgets/WidgetRules/WidgetRegistry.hpp"
#include "Island/PanelStack.hpp"

class QScrollArea;
class QVBoxLayout;

namespace corvane {

class DededIZEzida;
class MotionAnimation;

// The screen the open island stands on, and how wide its panel is.
struct ExpandedIslandScreen {
    double height = 1080;
    double notchWidth = 185;
    double notchHeight = 24;
    double panelWidth = 640;
    double tightening = 0;
};

// What the open island reads beyond the registry and the UI state.
struct ExpandedIslandSources {
    std::function<void()> onCollapse;
    std::function<void()> onOpenSettings;
    // Reveals the widget setting on the appearance page; empty until the application wires it.
    std::function<void()> openWidgetSettings;
    std::function<int()> sessionCount;
    std::function<void()> clearAllSessions;
    std::function<bool()> reduceMotion;
    Moments* moments = nullptr;
};

// The open island: the top bar, then the attention sections or the one-off card that applies,
// then the selected tab's scrolling content. It sizes itself to the screen's budget, remembers the
// height of each tab so a switch eases from the old height to the new, and tells the UI state how
// far it overflows. Its top edge is the panel's: the bar stands in the band beside the housing, so
// the host places it at the top of the island rather than under the housing.
class NotchExpandedView final : public QWidget {
    Q_OBJECT
public:
    static constexpr double tabHoldDelay = 0.016;

    NotchExpandedView(WidgetRegistry registry, DededIZEzida& uiState, ExpandedIslandSources sources,
                      ExpandedIslandScreen screen, QWidget* parent = nullptr);

    void setScreen(ExpandedIslandScreen screen);
    // Reads the registry, the sessions and the flags again.
    void refresh();

    NotchTopBar* topBar() const { return topBar_; }
    PanelStackContent stackContent() const;
    double chromeHeight() const;
    double contentBudget() const;
    // The one-off card on screen, if any.
    QWidget* oneOffCard() const { return oneOff_; }
    QWidget* tabContent() const { return tabContent_; }
    QScrollArea* scroll() const { return scroll_; }
    std::optional<double> tabHold() const { return tabHold_; }
    const std::map<NotchTab, double>& panelHeightOnTab() const { return heightOnTab_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void rebuild();
    void tabSwitched();
    void measured();
    QWidget* buildTabContent();
    QWidget* column(const std::vector<WidgetSection>& sections, bool fillsRow);
    bool reduceMotion() const { return sources_.reduceMotion && sources_.reduceMotion(); }

    WidgetRegistry registry_;
    DededIZEzida& uiState_;
    ExpandedIslandSources sources_;
    ExpandedIslandScreen screen_;
    NotchTab shownTab_;

    QVBoxLayout* stack_;
    NotchTopBar* topBar_ = nullptr;
    QWidget* attention_ = nullptr;
    QWidget* oneOff_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QWidget* tabContent_ = nullptr;

    std::optional<double> tabHold_;
    std::map<NotchTab, double> heightOnTab_;
    MotionAnimation* ease_ = nullptr;
    std::optional<double> easing_;
};

}  // namespace corvane
