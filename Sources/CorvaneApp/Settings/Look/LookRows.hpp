#pragma once

#include <QAbstractButton>
#include <QWidget>
#include <optional>

class QHBoxLayout;

namespace corvane {

class LookText;
class MotionAnimation;

// Draws a disabled view of the look at 0.45 opacity and an enabled one fully; call it from the
// view's enabled-change handling.
void applyLookOpacity(QWidget* view);

// The rounded box every settings row sits in: 9 above and below and 12 left and right around its
// content, as wide as offered, a 12-radius rounded fill of the row colour with a 1-point border.
class LookRowBox : public QWidget {
    Q_OBJECT
public:
    explicit LookRowBox(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
};

// The standard row: a title (12 × text scale) with an optional wrapping subtitle (11 × text scale),
// a flexible space of at least 8, then the trailing control. A row without a trailing control is
// an information row.
class LookRow : public LookRowBox {
    Q_OBJECT
public:
    LookRow(const QString& title, std::optional<QString> subtitle, QWidget* trailing = nullptr,
            QWidget* parent = nullptr);

    QString title() const;
    std::optional<QString> subtitle() const;
    QWidget* trailing() const { return trailing_; }
    LookText* titleLabel() const { return title_; }
    LookText* subtitleLabel() const { return subtitle_; }

private:
    LookText* title_;
    LookText* subtitle_ = nullptr;
    QWidget* trailing_;
};

// The switch of the settings look: a 30 × 18 capsule, green when on, with a white 14-point knob
// that slides to the trailing end when on. A click on the switch flips it with the look's motion;
// a change made any other way (setChecked) jumps.
class LookSwitch final : public QAbstractButton {
    Q_OBJECT
public:
    explicit LookSwitch(QWidget* parent = nullptr);

    QSize sizeHint() const override { return {30, 18}; }
    // Where the knob is, 0 at the leading end and 1 at the trailing end.
    double knobPosition() const;
    bool isAnimating() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void nextCheckState() override;
    bool hitButton(const QPoint& pos) const override;

private:
    MotionAnimation* knob_;
    bool animateNext_ = false;
};

// A row with a switch as its trailing control. A click anywhere else on the row flips the value at
// once, without animation; nothing flips while the row is disabled, which draws it at 0.45.
class LookToggleRow final : public LookRow {
    Q_OBJECT
public:
    LookToggleRow(const QString& title, std::optional<QString> subtitle, bool isOn, QWidget* parent = nullptr);

    bool isOn() const;
    // Shows a value set from outside (the stored setting changed); emits nothing.
    void setOn(bool on);
    LookSwitch* toggle() const { return switch_; }

signals:
    void toggled(bool on);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    LookSwitch* switch_;
};

}  // namespace corvane
