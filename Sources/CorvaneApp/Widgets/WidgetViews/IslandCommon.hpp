#pragma once

#include <QAbstractButton>
#include <QPixmap>
#include <QWidget>
#include <functional>
#include <limits>

#include "IslandKit/Motion/MotionCurve.hpp"

namespace corvane {

// Values the open island hands down to the views inside it. A widget reads the value of its
// nearest ancestor (itself included) that sets one, the default when none does.
namespace IslandWidgetProps {
void setShowsOnlyWaitingSessions(QWidget* widget, bool value);
bool showsOnlyWaitingSessions(const QWidget* widget);
void setFillsPairedRow(QWidget* widget, bool value);
bool fillsPairedRow(const QWidget* widget);
void setYieldingContentRoom(QWidget* widget, double value);
double yieldingContentRoom(const QWidget* widget);
// The desktop's wish for less motion, as the open island read it last.
void setReducesMotion(QWidget* widget, bool value);
bool reducesMotion(const QWidget* widget);
}  // namespace IslandWidgetProps

// The tab switch's and the session list's motion: a critically damped spring, or a short ease when
// the desktop asks for less motion.
MotionCurve islandLayoutCurve(bool reduceMotion);

// The picture of something that left (a session row, the content before the arrange mode), fading
// where it stood over what replaced it. It takes no clicks.
class LeavingPicture final : public QWidget {
public:
    LeavingPicture(QPixmap picture, QWidget* parent);
    void setOpacity(double opacity);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap picture_;
    double opacity_ = 1;
};

// A home card's frame: 10 pt between its edge and the content, a rounded ground in the row fill
// outlined inside its edge by the row stroke. Inside a paired row it may grow to the row's height,
// its content at the top; elsewhere it keeps the content's height.
class HomeCardBackground final : public QWidget {
    Q_OBJECT
public:
    static constexpr int inset = 10;
    static constexpr double radius = 14;

    // Takes `content` as its only child.
    explicit HomeCardBackground(QWidget* content, QWidget* parent = nullptr);
    QWidget* content() const { return content_; }
    bool fillsRow() const { return IslandWidgetProps::fillsPairedRow(this); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* content_;
};

// What an empty tab shows in place of its columns: a quiet symbol, why it is empty and a capsule
// that opens the widget settings. The whole view is the one button.
class EmptyTabView final : public QAbstractButton {
    Q_OBJECT
public:
    // `openWidgetSettings` reveals the widget setting on the appearance page when the application
    // has wired it; `onOpenSettings` runs after it in every case.
    EmptyTabView(bool anyEnabled, std::function<void()> openWidgetSettings, std::function<void()> onOpenSettings,
                 QWidget* parent = nullptr);
    // Whether something plays or a meeting is coming, as the media and calendar cards read it. The
    // quiet line ("Nothing playing, nothing scheduled.") is said only while neither holds; read as
    // the view comes on screen.
    void setPlayingOrDue(std::function<bool()> playingOrDue);

    static QString title();
    static QString help();
    QString symbol() const;
    QString line() const;
    bool anyEnabled() const { return anyEnabled_; }
    // The link capsule, in the view's coordinates.
    QRectF linkRect() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {0, sizeHint().height()}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void open();

    void updateAccessibility();

    bool anyEnabled_;
    std::function<bool()> playingOrDue_;
    bool busy_ = false;
    std::function<void()> openWidgetSettings_;
    std::function<void()> onOpenSettings_;
};

}  // namespace corvane
