#pragma once

#include <QBrush>
#include <QObject>
#include <QPainterPath>
#include <QPointer>
#include <QSizeF>
#include <functional>
#include <memory>
#include <optional>

#include "IslandKit/Panel/PanelTimers.hpp"
#include "IslandKit/Panel/PanelValues.hpp"
#include "IslandKit/Panel/PanelWindow.hpp"

namespace corvane {

class PanelWindowLayer;

// The presenter of the notch panel: one panel at the top centre of a screen, moved between
// expanded, compact and hidden. Operations are not serialised: each acts on the state it finds and
// they interleave at their waits. Each takes a completion that runs on the main thread exactly once.
class IslandPanel final : public QObject {
    Q_OBJECT
public:
    using Completion = std::function<void()>;

    // The presenter owns the three contents. `layer` may be null (no window system beneath).
    IslandPanel(PanelHoverBehavior hoverBehavior, PanelStyle style, QWidget* expanded, QWidget* compactLeading,
                QWidget* compactTrailing, std::unique_ptr<PanelTimers> timers, PanelWindowLayer* layer = nullptr);
    ~IslandPanel() override;

    // How long expand and compact wait before they report done, and the steps of the close.
    static constexpr double settleSeconds = 0.4;
    static constexpr double conversionHideSeconds = 0.25;
    static constexpr double closeDelaySeconds = 0.25;
    static constexpr double fadeSeconds = 0.15;
    static constexpr double hoverRetrySeconds = 0.1;

    const PanelStyle& style() const { return style_; }
    PanelHoverBehavior hoverBehavior() const { return hoverBehavior_; }
    PanelState state() const { return state_; }
    QSizeF notchSize() const { return notchSize_; }
    double menubarHeight() const { return menubarHeight_; }
    bool isHovering() const { return isHovering_; }
    bool disableCompactLeading() const { return disableCompactLeading_; }
    bool disableCompactTrailing() const { return disableCompactTrailing_; }
    void setDisableCompactLeading(bool off);
    void setDisableCompactTrailing(bool off);

    PanelTransitionConfiguration transitionConfiguration;
    std::function<std::optional<PanelScreen>()> screenProvider;
    std::function<void()> onWindowChanged;
    std::function<std::optional<QSizeF>(const PanelScreen&)> notchlessCutout;
    // Told the measured widths of the compact leading and trailing slots, in points.
    std::function<void(double leading, double trailing)> onCompactGeometry;

    // The three contents; the views place them and hand them back when a window goes.
    QWidget* expandedContent() const { return expanded_.data(); }
    QWidget* compactLeadingContent() const { return compactLeading_.data(); }
    QWidget* compactTrailingContent() const { return compactTrailing_.data(); }

    // The fill of the notch-style island, black unless the owner sets another.
    const QBrush& backgroundStyle() const { return backgroundStyle_; }
    void setBackgroundStyle(const QBrush& brush);
    // How the notch-style island brings its expanded content in and out; none means its default.
    const std::optional<ContentTransition>& contentTransition() const { return contentTransition_; }
    void setContentTransition(std::optional<ContentTransition> transition);

    // Makes the root view of each new window for the resolved style; the view draws the island
    // and reports its outline through setIslandOutline(). Without it the window draws a plain
    // rounded outline of its own.
    std::function<QWidget*(IslandPanel& presenter, const PanelStyle& resolved)> rootViewMaker;
    // The island's outline now, in window coordinates: the window takes input only there (and,
    // while no compositor runs, shows nothing outside it).
    void setIslandOutline(const QPainterPath& outline);
    const QPainterPath& islandOutline() const { return islandOutline_; }
    // Whether a point of the screen lies on the island as its window shows it now: where the
    // window takes input.
    bool islandContains(QPoint screenPoint) const;
    // Whether a compositor blends the window with what is behind it.
    bool compositorRuns() const;
    // Whether the open content is on its way in or out, drawn as a picture of itself: the views
    // say so as it starts and as it lands, so that whoever waits for the island to hold still
    // (its owner's trace) hears of it.
    bool contentMoving() const { return contentMoving_; }
    void setContentMoving(bool moving);

    PanelAnimation effectiveOpeningAnimation() const;
    PanelAnimation effectiveClosingAnimation() const;
    PanelAnimation effectiveConversionAnimation() const;
    // The animation of the last state change: what the views animate it with.
    std::optional<PanelAnimation> lastAnimation() const { return lastAnimation_; }
    PanelStyle effectiveStyle(const PanelScreen& screen) const;

    // The current panel window, none while no window exists.
    PanelWindow* window() const { return window_.data(); }
    const std::optional<PanelScreen>& windowScreen() const { return windowScreen_; }

    // `skipHide` overrides the configuration's skipIntermediateHides for this one move.
    void expand(const PanelScreen& screen, Completion done = {}, std::optional<bool> skipHide = std::nullopt);
    void compact(const PanelScreen& screen, Completion done = {}, std::optional<bool> skipHide = std::nullopt);
    void hide(Completion done = {});
    void updateHoverState(bool hovering);
    // Widens the window, still centred on its screen and never beyond it, when it is narrower
    // than `width`: the views ask for the room the island they draw needs.
    void makeRoom(int width);
    // The screens changed: rebuild the window where the provider says (or on the primary screen).
    void screenParametersChanged();

    // Taking the keyboard lets the panel accept focus and activates it; handing back restores the
    // window that was active before.
    void takeKeyboard();
    void handBackKeyboard();

signals:
    void stateChanged(corvane::PanelState state);
    void isHoveringChanged(bool hovering);
    void notchSizeChanged(QSizeF size);
    void menubarHeightChanged(double height);
    void disableCompactLeadingChanged(bool off);
    void disableCompactTrailingChanged(bool off);
    void backgroundStyleChanged();
    void contentTransitionChanged();
    void contentMovingChanged(bool moving);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct CloseTask {
        bool cancelled = false;
        Completion completion;
    };

    void move(PanelState target, const PanelScreen& screen, bool skipHide, Completion done);
    void convert(PanelState target, bool skipHide);
    void setState(PanelState state, const PanelAnimation& animation);
    void setHovering(bool hovering);
    void cancelClose();
    void initializeWindow(const PanelScreen& screen, bool orderFront);
    void deinitializeWindow();
    void showWindow();
    void fade(double from, double to, Completion done);
    void updateOutline();
    void handOverIslandOutline();
    static PanelStyle::Notch notchRadii(const PanelStyle& style);
    static void finish(const Completion& done) {
        if (done) done();
    }

    PanelHoverBehavior hoverBehavior_;
    PanelStyle style_;
    QPointer<QWidget> expanded_, compactLeading_, compactTrailing_;
    std::unique_ptr<PanelTimers> timers_;
    PanelWindowLayer* layer_;
    PanelState state_ = PanelState::hidden;
    QSizeF notchSize_;
    double menubarHeight_ = 0;
    bool isHovering_ = false;
    bool disableCompactLeading_ = false;
    bool disableCompactTrailing_ = false;
    std::optional<PanelAnimation> lastAnimation_;
    QBrush backgroundStyle_{Qt::black};
    std::optional<ContentTransition> contentTransition_;
    QPointer<QWidget> rootView_;
    QPainterPath islandOutline_;
    bool islandOutlinePending_ = false;
    bool contentMoving_ = false;
    PanelStyle windowStyle_;
    QPointer<PanelWindow> window_;
    std::optional<PanelScreen> windowScreen_;
    std::shared_ptr<CloseTask> close_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace corvane
