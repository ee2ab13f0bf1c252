#pragma once

#include <QAbstractButton>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "CorvaneApp/Widgets/SystemControls/SystemControlsModel.hpp"
#include "IslandKit/Motion/MotionAnimation.hpp"

class QGraphicsEffect;
class QLabel;
class QPushButton;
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
    // Follows the lit state of every tile: the circle's colour crosses over with the section's
    // motion and the symbol bounces once; at once when not animated.
    void syncLit();
    // How lit a tile is drawn (0 to 1) and the scale of its symbol in the bounce.
    double litness(SystemControl control) const;
    double symbolScale(SystemControl control) const;
    // The motions of a tile, for pictures and tests; none before the tile was seen.
    MotionAnimation* litMotion(SystemControl control) const;
    MotionAnimation* bounceMotion(SystemControl control) const;
    // The keyboard's and the screen reader's stand-in for a shown tile: a toggle button over its
    // place, named and on or off as the tile, pressed with Space or Return; none for a hidden tile.
    QPushButton* tileButton(SystemControl control) const;
    // The button over keep awake's badge, which opens its strip; none while the tile is hidden.
    QPushButton* badgeButton() const { return badgeButton_; }
    // What a tile's tooltip says: its name, and for Wi-Fi, once the path is known, the network
    // line ("Wi-Fi · Home 5G"), which the Wi-Fi button also gives the screen reader.
    QString tileTip(SystemControl control) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {120, 60}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

private:
    // Makes, names, places and orders the tiles' buttons after the shown tiles and their states.
    void placeTileButtons();
    double naturalWidth(SystemControl control) const;
    double tileHeight() const;

    struct TileMotion {
        bool lit = false;
        std::unique_ptr<MotionAnimation> litness;
        std::unique_ptr<MotionAnimation> bounce;
    };

    SystemControlsModel& model_;
    Actions actions_;
    MotionAnimation openness_;
    std::map<SystemControl, TileMotion> tileMotion_;
    std::map<SystemControl, QPushButton*> tileButtons_;
    QPushButton* badgeButton_ = nullptr;
    std::optional<SystemControl> ringed_;
    bool animated_ = true;
    std::function<bool()> reduceMotion_;
};

// The section's motion: a 0.2 s ease-in-out when the desktop asks for less motion, else a
// critically damped 0.3 s spring.
MotionCurve sectionMotion(bool reduceMotion);

// One bounce of a tile's symbol when its lit state changes: it dips to 0.85, overshoots to 1.12 and
// settles at 1 within 0.4 s. With less motion the symbol does not bounce.
MotionCurve symbolBounce();

// How a row under the rail looks on its way in (progress 0 to 1) or out (1 to 0): it fades, and
// with full motion it also rides 4 points lower at the start, sliding up into place.
struct RowLook {
    double opacity = 1;
    double offset = 0;
};
RowLook rowLook(double progress, bool reduceMotion);

// Holds one row under the rail while it comes and goes: the row is drawn faded and moved within a
// few points under the holder's fixed box, so a frame repaints it but lays nothing out again.
class SlidingRow final : public QWidget {
    Q_OBJECT
public:
    explicit SlidingRow(QWidget* row, QWidget* parent = nullptr);

    QWidget* row() const { return row_; }
    // Comes in from nothing: animated along `curve`, or at once.
    void appear(bool animated, bool reduceMotion);
    // Goes: the row fades (and slides away), then the holder deletes itself.
    void leave(bool animated, bool reduceMotion);
    bool isLeaving() const { return leaving_; }
    // Puts the row at `progress` of its way in, stopping any motion: for pictures of mid-motion.
    void setProgress(double progress, bool reduceMotion);
    const MotionAnimation& presence() const { return presence_; }
    RowLook look() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

Q_SIGNALS:
    void gone();

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

private:
    void place();

    QWidget* row_;
    QGraphicsEffect* effect_ = nullptr;
    MotionAnimation presence_{0};
    bool reduceMotion_ = false;
    bool leaving_ = false;
};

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
    // The switch between the chips and the picker crosses over with the section's motion.
    void setMotion(bool animated, std::function<bool()> reduceMotion);
    // How far the newest content has come in, 0 to 1; the content it replaces is drawn at the
    // rest. The content going out, while it fades.
    const MotionAnimation& swap() const { return swap_; }
    QWidget* content() const { return content_; }
    QWidget* leavingContent() const { return leaving_; }
    // Puts the crossing at `progress`, stopping any motion: for pictures of mid-motion.
    void setSwapProgress(double progress);
    // Whether the picker keeps one row at the strip's width `width`; else Start takes a second
    // row at the right edge.
    bool pickerFitsOneRow(int width) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void rebuild();
    void buildContent();
    void crossFade();
    void finishSwap();
    Date now() const;

    KeepAwakeTimer::TimeOfDay suggested_;
    std::function<void(KeepAwakeTimer::Choice)> pick_;
    std::optional<Date> frozenNow_;
    std::optional<KeepAwakeTimer::TimeOfDay> until_;
    QWidget* content_ = nullptr;
    QWidget* leaving_ = nullptr;
    QLabel* untilLine_ = nullptr;
    QTimer minuteTimer_;
    MotionAnimation swap_{1};
    bool animated_ = false;
    std::function<bool()> reduceMotion_;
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
    // Whether changes move (a live card) or land at once (frozen pictures, by default).
    void setAnimated(bool animated);
    // The holder of a row that comes or goes, for pictures and tests; none when not held.
    SlidingRow* holderOf(QWidget* row) const;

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
    bool reduceMotion() const { return reduceMotion_ && reduceMotion_(); }
    // Puts a row under the rail at `index` in its holder, coming in.
    void insertRow(int index, QWidget* row);
    // Lets a row go: it fades out in its holder, which leaves the column when it is gone.
    void removeRow(QWidget* row);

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
    bool animated_ = false;
    std::function<bool()> reduceMotion_;
};

}  // namespace corvane
