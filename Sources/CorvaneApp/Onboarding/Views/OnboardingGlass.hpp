#pragma once

#include <QColor>
#include <QPushButton>
#include <QWidget>

namespace corvane {

// The accent of the setup window's glass: its tinted circles, the current step's dot and the
// primary button.
QColor onboardingAccent();

// A button of the setup window. The glass form is a capsule of translucent white lightly tinted
// with the accent, with a thin bright rim; the flat form (pictures and the state gallery) is the
// desktop style's own bordered push button, drawn by the style and nothing else.
class OnboardingGlassButton final : public QPushButton {
    Q_OBJECT
public:
    OnboardingGlassButton(const QString& text, bool flat, QWidget* parent = nullptr);

    bool isFlatGlass() const { return flat_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool flat_;
};

// A circular backdrop behind its children (a symbol or a small drawing), as large as the widget
// is given. Glass: translucent white tinted with the accent at 16%, with a thin rim; flat: a disc
// of the accent at 16% opacity and nothing else.
class OnboardingGlassCircle final : public QWidget {
    Q_OBJECT
public:
    explicit OnboardingGlassCircle(bool flat, QWidget* parent = nullptr);

    bool isFlatGlass() const { return flat_; }
    // The disc's colour where it is flat, and the tint laid over the glass otherwise.
    static QColor tint();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool flat_;
};

}  // namespace corvane
