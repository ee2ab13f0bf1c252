#pragma once

#include <QAbstractButton>
#include <QToolButton>
#include <QWidget>

class QSlider;

namespace corvane {

class LookText;

// A small capsule of text (11.5 × text scale, medium) on the chip colour, 8 in at the sides and 3
// above and below, optionally followed by up-down arrows at a fixed 8 points. Never wraps or cuts.
class LookChip final : public QWidget {
    Q_OBJECT
public:
    explicit LookChip(const QString& text, bool showsArrows = false, QWidget* parent = nullptr);

    void setText(const QString& text);
    QString text() const { return text_; }
    bool showsArrows() const { return showsArrows_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    // Draws a chip into `box` (shared with the controls that show one).
    static void draw(QPainter& painter, const QRectF& box, const QString& text, bool showsArrows);
    static QSize measure(const QString& text, bool showsArrows);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
    bool showsArrows_;
};

// A pop-up menu shown as a chip with arrows: the current choice's text on the chip, the choices as
// checkable actions of its menu with a check on the current one. Disabled: 0.45 and inert.
class LookMenu final : public QToolButton {
    Q_OBJECT
public:
    explicit LookMenu(const QString& value, QWidget* parent = nullptr);

    // Adds a choice; `checked` marks the current one. The action's triggered signal is the choice.
    QAction* addChoice(const QString& title, bool checked);
    void setValue(const QString& value);
    QString value() const { return text(); }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
};

// A button of the look: 11.5 × text scale semibold (13 when large); prominent buttons are light
// and inverted, others white at 0.1; 10 × 4 padding (14 × 7 when large), radius 8 (10 when large).
// The default button answers Return in its window.
struct LookButtonStyle {
    bool prominent = false;
    bool large = false;
    bool isDefault = false;
};

class LookButton final : public QAbstractButton {
    Q_OBJECT
public:
    using Style = LookButtonStyle;

    explicit LookButton(const QString& title, Style style = {}, QWidget* parent = nullptr);

    const Style& style() const { return style_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QFont labelFont() const;
    Style style_;
};

// A read-only value: 11.5 × text scale, secondary, aligned to the trailing edge, at most two
// lines; a text too long for them keeps its start and end with an ellipsis in the middle.
class LookValue final : public QWidget {
    Q_OBJECT
public:
    explicit LookValue(const QString& text, bool monospaced = false, QWidget* parent = nullptr);

    void setText(const QString& text);
    QString text() const { return text_; }
    // The lines shown at the current width.
    QStringList shownLines() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont valueFont() const;
    QStringList linesFor(int width) const;
    QString text_;
    bool monospaced_;
};

// A 170-wide slider over a range in steps, and its value label (formatted by the page) in a frame
// 42 wide aligned to the trailing edge.
class LookSlider final : public QWidget {
    Q_OBJECT
public:
    LookSlider(double value, double minimum, double maximum, double step, const QString& label,
               QWidget* parent = nullptr);

    double value() const;
    void setValue(double value);
    void setLabel(const QString& label);
    QSlider* slider() const { return slider_; }

signals:
    void valueChanged(double value);

private:
    QSlider* slider_;
    LookText* label_;
    double minimum_;
    double step_;
};

// A one-sentence state line: a 7-point dot, green when good and orange when it needs attention,
// then the text (11.5 × text scale, secondary). Never wraps or cuts.
class LookStatus final : public QWidget {
    Q_OBJECT
public:
    LookStatus(bool ok, const QString& text, QWidget* parent = nullptr);

    bool ok() const { return ok_; }
    QColor dotColour() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool ok_;
    QString text_;
};

}  // namespace corvane
