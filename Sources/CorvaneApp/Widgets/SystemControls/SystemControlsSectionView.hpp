#pragma once

#include <QAbstractButton>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

#include "CorvaneApp/Widgets/Framework/SystemControlsModel.hpp"
#include "IslandKit/Motion/MotionAnimation.hpp"

class QLabel;
class QVBoxLayout;

namespace corvane {

class HomeCardBackground;

// The rail of round buttons: one row sharing the width while the tiles fit, else three columns.
// A click runs the button; on the keep-awake tile a right click, a Ctrl+click or its badge opens
// and closes the keep-awake strip.
class ControlRail final : public QWidget {
    Q_OBJECT
public:
    static constexpr double tileSide = 40;
    static constexpr double rowGap = 12;
    // Above the tiles, so the ring of an open strip (4 points outside the circle) is not cut.
    static constexpr double ringRoom = 4;

    struct Actions {
        std::function<void(SystemControl)> press;
        std::function<void(SystemControl)> openMenu;
    };

    ControlRail(SystemControlsModel& model, Actions actions, QWidget* parent = nullptr);

    // Whether the tiles fit one row at `width`.
    bool fitsOneRow(double width) const;
    // Where each shown tile's circle lies at the current width.
    std::vector<std::pair<SystemControl, QRectF>> tileCircles() const;
    QRectF badgeRect(const QRectF& circle) const;
    // Follows the model's open strip: the ring fades in and the badge turns with the section's
    // motion, or at once when not animated (frozen pictures).
    void syncOpenStrip();
    void setAnimated(bool animated) { animated_ = animated; }
    void setReduceMotion(std::function<bool()> reduceMotion) { reduceMotion_ = std::move(reduceMotion); }
    // How far the open strip's ring and badge are turned in, 0 to 1.
    const MotionAnimation& openness() const { return openness_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {120, 60}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;

private:
    double naturalWidth(SystemControl control) const;
    double tileHeight() const;

    SystemControlsModel& model_;
    Actions actions_;
    MotionAnimation openness_;
    std::optional<SystemControl> ringed_;
    bool animated_ = true;
    std::function<bool()> reduceMotion_;
};

// The section's motion: a 0.2 s ease-in-out when the desktop asks for less motion, else a
// critically damped 0.3 s spring.
MotionCurve sectionMotion(bool reduceMotion);

// A capsule button of the strip and the countdown line.
class KeepAwakeChip final : public QAbstractButton {
    Q_OBJECT
public:
    KeepAwakeChip(const std::string& title, const std::string& spoken, bool isPrimary, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    bool isPrimary_;
    bool hovering_ = false;
    // The capsule's fill, 0.12 at rest and 0.20 under the pointer.
    MotionAnimation fill_{0.12};
};

// The strip under the rail: the length chips, "Until…" and "Until I turn it off"; or the until
// picker with its step buttons and Start.
class KeepAwakeStrip final : public QWidget {
    Q_OBJECT
public:
    KeepAwakeStrip(KeepAwakeTimer::TimeOfDay suggested, std::function<void(KeepAwakeTimer::Choice)> pick,
                   std::optional<Date> frozenNow = std::nullopt, QWidget* parent = nullptr);

    std::optional<KeepAwakeTimer::TimeOfDay> until() const { return until_; }
    void setUntil(std::optional<KeepAwakeTimer::TimeOfDay> until);
    std::vector<QAbstractButton*> chips() const;
    QString untilLineText() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void rebuild();
    void buildContent();
    Date now() const;

    KeepAwakeTimer::TimeOfDay suggested_;
    std::function<void(KeepAwakeTimer::Choice)> pick_;
    std::optional<Date> frozenNow_;
    std::optional<KeepAwakeTimer::TimeOfDay> until_;
    QWidget* content_ = nullptr;
    QLabel* untilLine_ = nullptr;
    QTimer minuteTimer_;
};

// "Awake · 25 min left" with "+30 min", redrawn only when its wording changes.
class KeepAwakeCountdownLine final : public QWidget {
    Q_OBJECT
public:
    KeepAwakeCountdownLine(Date deadline, std::function<void()> add, std::optional<Date> frozenNow = std::nullopt,
                           QWidget* parent = nullptr);
    void setDeadline(Date deadline);
    QString text() const;
    // When the line is next redrawn; none once the deadline passed.
    std::optional<Date> nextRedraw() const { return nextRedraw_; }

private:
    void redraw();

    Date deadline_;
    std::optional<Date> frozenNow_;
    QLabel* summary_ = nullptr;
    QTimer timer_;
    std::optional<Date> nextRedraw_;
};

// The network path in one line: its symbol and words, on the strip's rounded fill. The section
// shows it in the strip's place while the open strip is Wi-Fi's; no gesture of the rail opens it.
class NetworkLine final : public QWidget {
    Q_OBJECT
public:
    explicit NetworkLine(QWidget* parent = nullptr);
    void setStatus(const NetworkStatus& status, bool radioOn, bool hasResolved);
    QString text() const;
    std::string symbol() const { return symbol_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* icon_ = nullptr;
    QLabel* text_ = nullptr;
    std::string symbol_;
};

// The home card of the system buttons: the rail, the keep-awake strip while open, the countdown
// while a timed keep awake runs, and the one line under the rail (a problem, a note, or the note
// that only the agents keep the computer awake).
class SystemControlsSectionView final : public QWidget {
    Q_OBJECT
public:
    SystemControlsSectionView(SystemControlsModel& model, std::optional<Date> frozenNow = std::nullopt,
                              QWidget* parent = nullptr);

    void sync();
    ControlRail* rail() const { return rail_; }
    KeepAwakeStrip* strip() const { return strip_; }
    NetworkLine* networkLine() const { return networkLine_; }
    KeepAwakeCountdownLine* countdown() const { return countdown_; }
    QWidget* line() const { return line_; }
    // The desktop's wish for less motion, read at each change; none means full motion.
    void setReduceMotion(std::function<bool()> reduceMotion);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    Date now() const;
    void toggleStrip(SystemControl control);
    void fitRail();

    QPointer<SystemControlsModel> model_;
    std::optional<Date> frozenNow_;
    QVBoxLayout* column_ = nullptr;
    ControlRail* rail_ = nullptr;
    KeepAwakeStrip* strip_ = nullptr;
    NetworkLine* networkLine_ = nullptr;
    KeepAwakeCountdownLine* countdown_ = nullptr;
    QWidget* line_ = nullptr;
    std::optional<SystemControlsModel::Problem> shownProblem_;
    bool shownHeldNote_ = false;
};

std::string controlSymbol(SystemControl control);

}  // namespace corvane
