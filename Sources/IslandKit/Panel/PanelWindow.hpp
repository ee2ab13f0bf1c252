#pragma once

#include <QColor>
#include <QRect>
#include <QWidget>
#include <chrono>
#include <functional>
#include <optional>
#include <utility>

#include "IslandKit/Panel/PanelValues.hpp"

namespace corvane {

// One screen as the kit sees it, in desktop coordinates (y downwards). A screen with a camera
// housing reports the two top areas beside it; Linux screens report none.
struct PanelScreen {
    std::string name;
    QRect frame;
    QRect visibleFrame;
    std::optional<QRect> auxiliaryTopLeft;
    std::optional<QRect> auxiliaryTopRight;

    bool hasNotch() const { return auxiliaryTopLeft && auxiliaryTopRight; }
    // The gap between the frame's top and the visible frame's: the top panel.
    int topPanelHeight() const { return std::max(0, visibleFrame.top() - frame.top()); }
    // The housing, or 300 wide by the top panel's height; centred, flush with the top.
    QRectF notchFrameWithMenubarAsBackup() const;
    bool operator==(const PanelScreen&) const = default;
};

// Where the panel and the island's other windows stand: half the screen wide, but never narrower
// than the narrowest open island (460 wide, its insets and its widest shadow on both sides) nor
// wider than the screen; the full screen high, centred at the top.
namespace PanelOverlay {
inline constexpr double widthFraction = 0.5;
inline constexpr int leastWidth = 460 + 2 * 30 + 2 * 42;
QRect windowFrame(const QRect& screenFrame);
// The same, at least `width` wide (and still no wider than the screen).
QRect windowFrame(const QRect& screenFrame, int width);
}  // namespace PanelOverlay

// The panel window: frameless, above everything, out of task bars, translucent, and taking no
// focus until `setRefusesKeyStatus(false)`. A close asked for by the window system (a window
// manager's or a panel's close) is refused: the island has no other way back on screen, and only
// the program itself takes its window down.
class PanelWindow final : public QWidget {
    Q_OBJECT
public:
    // The stacking levels the island reports in its trace: the screen-saver level the kit sets and
    // the one the island lowers it to.
    static constexpr int screenSaverLevel = 1000;
    static constexpr int islandLevel = 25;

    explicit PanelWindow(bool overrideRedirect);

    bool refusesKeyStatus() const { return refusesKeyStatus_; }
    // Toggles only the window's focus flag: recreating the window would hide it.
    void setRefusesKeyStatus(bool refuses);
    int level() const { return level_; }
    void setLevel(int level) { level_ = level; }

    // The island's outline in window coordinates; the painter fills it and the input region follows.
    void setOutline(const QRect& outline, double radius);
    QRect outline() const { return outline_; }
    // The colour the outline is filled with: black until set.
    void setFill(const QColor& fill);
    QColor fill() const { return fill_; }

    // What the window spent painting and flushing its frames (each repaint of the dirty region
    // and its hand-over to the display), and the longest time from one frame's start to the next's,
    // counted only while asked for: the island's frame checks turn it on behind the debug switch.
    struct PaintTimes {
        int frames = 0;
        double totalMilliseconds = 0;
        double widestMilliseconds = 0;
        double widestGapMilliseconds = 0;
    };
    void setTimesPaints(bool times) { timesPaints_ = times; }
    // The frames counted since the last call, and a fresh count from now.
    PaintTimes takePaintTimes() {
        lastPaint_.reset();
        return std::exchange(paintTimes_, PaintTimes{});
    }
    // How many closes of the window system the window refused.
    int refusedCloses() const { return refusedCloses_; }

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    bool paintsIntoClearedStore();

    bool refusesKeyStatus_ = true;
    int level_ = screenSaverLevel;
    QRect outline_;
    double radius_ = 0;
    QColor fill_ = Qt::black;
    bool timesPaints_ = false;
    int refusedCloses_ = 0;
    PaintTimes paintTimes_;
    std::optional<std::chrono::steady_clock::time_point> lastPaint_;
};

}  // namespace corvane
