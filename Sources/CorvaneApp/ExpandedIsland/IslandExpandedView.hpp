#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "CorvaneApp/ExpandedIsland/TopBar.hpp"
#include "CorvaneApp/Widgets/WidgetRules/WidgetRegistry.hpp"
#include "Island/PanelStack.hpp"
#include "IslandKit/Motion/MotionCurve.hpp"

class QScrollArea;
class QVBoxLayout;
class QGraphicsEffect;
class QGraphicsOpacityEffect;
class QPixmap;

namespace corvane {

class DictationOverlayView;
class HoverTrace;
struct IslandDictation;
class IslandUiState;
class MotionAnimation;
class OnboardingModel;
class SystemControlsModel;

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
    // The island's trace, for the tab switches; none traces nothing.
    const HoverTrace* trace = nullptr;
    std::function<void()> onCollapse;
    std::function<void()> onOpenSettings;
    // Opens the settings at a page by name, revealing a setting when one is named.
    std::function<void(const std::string& pane, const std::optional<std::string>& anchor)> openSettingsAt;
    // Reveals the widget setting on the appearance page; when empty, the view asks openSettingsAt.
    std::function<void()> openWidgetSettings;
    std::function<int()> sessionCount;
    std::function<void()> clearAllSessions;
    // Whether something plays or a meeting is coming, for the line of a tab with nothing to show.
    std::function<bool()> playingOrDue;
    std::function<bool()> reduceMotion;
    Moments* moments = nullptr;
    // The buttons of the system rail, for the arrange mode's rail editor; when absent the editor
    // takes them from the widget that carries the rail.
    SystemControlsModel* controls = nullptr;
    // The battery beside the notch, and whether its percentage shows; without a reading no gutter.
    std::function<std::optional<BatteryState>()> battery;
    std::function<bool()> showsBatteryPercentage;
    // Builds the quick prompt bar drawn at the foot of the agents tab; without it none is drawn.
    std::function<QWidget*(QWidget* parent)> promptBar;
    // Builds setup's panel for the model shown (or leaving), its scrolling area at most
    // `maxContentHeight` high; it calls `refit` whenever it takes a new height. Without it setup's
    // place stays empty.
    std::function<QWidget*(OnboardingModel& model, double maxContentHeight, std::vector<IslandTab> tabs,
                           std::function<void()> refit, QWidget* parent)>
        setupPanel;
    // Dictation: its overlay under the top bar while it owns the panel, and the bar's badge.
    IslandDictation* dictation = nullptr;
    // Builds the call notes banner, first in every tab's content; made once and kept, so a draft
    // in its jot field stays. It takes no height while it has nothing to show (its size hint is
    // empty). Without it no banner is drawn.
    std::function<QWidget*(QWidget* parent)> notesBanner;
};

// The open island: the top bar, then the attention sections or the one-off card that applies,
// then the selected tab's scrolling content. It sizes itself to the screen's budget, remembers the
// height of each tab so a switch eases from the old height to the new, and tells the UI state how
// far it overflows. Its top edge is the panel's: the bar stands in the band beside the housing, so
// the host places it at the top of the island rather than under the housing.
class IslandExpandedView final : public QWidget {
    Q_OBJECT
public:
    static constexpr double tabHoldDelay = 0.016;
    // How far below its place the new tab's content starts after a switch.
    static constexpr double arrivalDrop = 4;

    IslandExpandedView(WidgetRegistry registry, IslandUiState& uiState, ExpandedIslandSources sources,
                       ExpandedIslandScreen screen, QWidget* parent = nullptr);

    void setScreen(ExpandedIslandScreen screen);
    // Reads the registry, the sessions and the flags again; while out of sight, only notes that it
    // has to once the island opens.
    void refresh();
    // The battery in the top bar follows its reading on every pass: the battery changes without
    // any other change that would rebuild the content.
    void refreshBattery();
    // Out of sight (the island compact or hidden) the content is not rebuilt on every change, only
    // once when it comes back into sight.
    void setOutOfSight(bool outOfSight);
    bool isOutOfSight() const { return outOfSight_; }
    // A tab's first picture makes the fonts, glyphs and cached pictures it needs, which costs a
    // first visit more than a frame of its switch has. So each tab's content can be drawn once
    // beforehand where nobody sees it, then thrown away: warmUpTabs() names the tabs shown now,
    // and each warmUpNextTab() draws one of them, when canWarmUp(), and says whether any are left.
    void warmUpTabs();
    bool warmUpNextTab();
    size_t tabsToWarmUp() const { return warmUpQueue_.size(); }
    // Out of sight, with the tabs' content what the panel would show: not while setup, a card,
    // dictation or the arrange mode holds it.
    bool canWarmUp() const;

    IslandTopBar* topBar() const { return topBar_; }
    PanelStackContent stackContent() const;
    double chromeHeight() const;
    double contentBudget() const;
    // The one-off card on screen, if any.
    QWidget* oneOffCard() const { return oneOff_; }
    QWidget* tabContent() const { return tabContent_; }
    // The quick prompt bar while it shows at the foot of the agents tab.
    QWidget* promptBar() const;
    QScrollArea* scroll() const { return scroll_; }
    std::optional<double> tabHold() const { return tabHold_; }
    // How far the selected tab's content has come in after a switch: its opacity, 1 when still.
    double tabArrival() const { return tabArrival_; }
    // How far below its place the content is drawn at this moment.
    double tabDrop() const;
    // How far the arrange mode's fade has come, from 0 (the old content) to 1; none while still.
    std::optional<double> arrangeFade() const { return arrangeFade_; }
    // The section view on screen for a widget's id, if any.
    QWidget* sectionView(const std::string& id) const;
    const std::map<IslandTab, double>& panelHeightOnTab() const { return heightOnTab_; }

    // Whether dictation owns the panel: its indicator shows, or the island closes around it.
    bool dictationOwnsPanel() const;
    // The notes banner while it heads the tab's content.
    QWidget* notesBanner() const;
    // The overlay while it is in the panel.
    DictationOverlayView* dictationOverlay() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void rebuild();
    void dictationChanged();
    void placeOverlay();
    void tabSwitched();
    void showArrival();
    void arrangingChanged();
    void leaveArranging();
    void fadeFrom(const QPixmap& leaving, QRect at, double fromHeight, const MotionCurve& curve);
    void fitted(int scrollBefore);
    // How a tab's content gets its section views: the ones kept on screen, or new ones for a
    // content that is drawn once and thrown away, leaving the kept views where they are.
    enum class Views { kept, fresh };
    QWidget* placed(const char* area, const WidgetSection& section, QWidget* parent, Views views);
    void measured();
    QWidget* buildTabContent(IslandTab tab, Views views);
    QWidget* column(const std::vector<WidgetSection>& sections, bool fillsRow, Views views);
    PanelStackContent stackContent(IslandTab tab) const;
    bool reduceMotion() const { return sources_.reduceMotion && sources_.reduceMotion(); }

    WidgetRegistry registry_;
    IslandUiState& uiState_;
    ExpandedIslandSources sources_;
    ExpandedIslandScreen screen_;
    IslandTab shownTab_;

    QVBoxLayout* stack_;
    IslandTopBar* topBar_ = nullptr;
    QWidget* attention_ = nullptr;
    QWidget* oneOff_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QWidget* tabContent_ = nullptr;
    // Made once and kept across renders, so what is typed there stays while the tab shows.
    QPointer<QWidget> promptBar_;
    // Kept across renders while dictation owns the panel, so a frozen card keeps what it showed.
    QPointer<QWidget> overlay_;
    QPointer<QWidget> notesBanner_;
    // Where the banner waits, never shown, while a render has no tab content for it.
    QWidget* bannerPark_ = nullptr;
    bool dictationOwned_ = false;

    std::optional<double> tabHold_;
    std::map<IslandTab, double> heightOnTab_;
    MotionAnimation* ease_ = nullptr;
    std::optional<double> easing_;
    MotionAnimation* arrival_ = nullptr;
    double tabArrival_ = 1;
    QPointer<QGraphicsEffect> arrivalEffect_;

    // The section views by area and widget id: a section whose id stays keeps its view, and with
    // it its own state, from one render to the next.
    std::map<std::string, QPointer<QWidget>> sections_;
    std::map<std::string, QPointer<QWidget>> placedNow_;
    bool outOfSight_ = false;
    bool staleWhileAway_ = false;
    std::vector<IslandTab> warmUpQueue_;

    // Entering or leaving the arrange mode: the old content's picture fades out over the new.
    std::optional<MotionCurve> arrangeCurve_;
    std::optional<double> arrangeFade_;
    MotionAnimation* fade_ = nullptr;
    QPointer<QWidget> leavingPicture_;
    QPointer<QGraphicsOpacityEffect> arrivingEffect_;
};

}  // namespace corvane
