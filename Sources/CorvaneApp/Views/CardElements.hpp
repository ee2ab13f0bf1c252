#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QFont>
#include <QString>
#include <QTextLayout>
#include <QWidget>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "IslandKit/Mascot/MascotHop.hpp"
#include "IslandKit/Mascot/MascotView.hpp"

namespace corvane {

// A colour resolved when drawing, so adaptive tokens follow the scheme of the window that draws.
using CardColour = std::function<QColor(const QWidget* view)>;
CardColour fixedColour(QColor colour);

// Whether views under `view` should move less: the inherited property "reduceMotion".
bool reducesMotion(const QWidget* view);

// A text's measured size and where its first baseline lies below its top, in points.
struct TextMeasure {
    double width = 0;
    double height = 0;
    double baseline = 0;
    bool operator==(const TextMeasure&) const = default;
};

// How a card's text is set: a base size in points, scaled by the island's text scale unless the
// card fixes it, a weight and the system or the monospaced design.
struct CardTextStyle {
    double size = 11;
    QFont::Weight weight = QFont::Normal;
    bool scaled = true;
    bool monospaced = false;

    QFont font() const;
};

// A card's text: always plain text (whatever it holds is drawn as written, never as markup),
// wrapping onto as many lines as it needs, long words broken where they must be, never cut.
// Its height follows its width.
class CardText final : public QWidget {
    Q_OBJECT

public:
    CardText(const QString& text, CardTextStyle style, CardColour colour, QWidget* parent = nullptr);

    const QString& text() const { return text_; }
    QFont textFont() const { return style_.font(); }
    QColor colour() const { return colour_(this); }
    void setColour(CardColour colour);
    // A one-line text keeps its ideal width and never wraps.
    void setSingleLine(bool single);

    // The size the text takes offered `width` (its contents margins included), or its ideal
    // one-line size when no width is offered.
    TextMeasure measure(std::optional<double> width) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return !singleLine_; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
    CardTextStyle style_;
    CardColour colour_;
    bool singleLine_ = false;
};

// A symbol of the symbol table at a fixed size in a square tile on a tinted rounded plate.
class SymbolTile final : public QWidget {
    Q_OBJECT

public:
    SymbolTile(std::string symbol, double symbolSize, double tileSize, double radius, CardColour tint,
               double plateOpacity, QWidget* parent = nullptr);

    const std::string& symbol() const { return symbol_; }
    double symbolSize() const { return symbolSize_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::string symbol_;
    double symbolSize_;
    double radius_;
    CardColour tint_;
    double plateOpacity_;
};

// The rounded plate a card row sits on: the row fill, outlined inside its edge by the row stroke.
class RowPlate final : public QWidget {
    Q_OBJECT

public:
    explicit RowPlate(double radius, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double radius_;
};

// How a pill button looks: its title in semibold type, centred on a rounded plate that may carry
// a 1-pt outline inside its edge.
struct PillLook {
    // The title's size in points, scaled by the island's text scale.
    double titleSize = 12;
    CardColour ink;
    QColor fill;
    // The plate while the button is held down; the plain fill when absent.
    std::optional<QColor> pressedFill;
    std::optional<QColor> outline;
    double radius = 8;
    // The room on each side of the title.
    double horizontalPadding = 14;
    // A fixed height, or, when absent, the title's height with `verticalPadding` above and below.
    std::optional<int> height;
    double verticalPadding = 7;
    // The answer a card leads with.
    bool prominent = false;

    // The one-off cards' answers: a white-tinted plate and outline, brighter for the prominent one.
    static PillLook card(bool prominent);
    // The small buttons of the session cards: an 11.5-pt title on a 24-pt-high plate.
    static PillLook small(CardColour ink, QColor fill, double radius);
};

// The cards' pill buttons: the whole rounded rectangle is the hit area, the pointing hand shows
// over it, and it is named for accessibility by its title. It keeps its size.
class PillButton final : public QAbstractButton {
    Q_OBJECT

public:
    PillButton(const QString& title, PillLook look, QWidget* parent = nullptr);

    const PillLook& look() const { return look_; }
    bool isProminent() const { return look_.prominent; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont titleFont() const;

    PillLook look_;
};

// Where text breaks into lines at a width, and how it is cut after `maxLines` lines (0: no limit):
// each shown line's place in the text and, when lines are left over, the last line's words as
// drawn, ending in an ellipsis. A line break in the text starts a new line.
struct ClampedLines {
    struct Span {
        int start = 0;
        int length = 0;
    };
    std::vector<Span> shown;
    // How many lines the whole text takes.
    int total = 0;
    // The last shown line as drawn when the text is cut; empty otherwise.
    QString cutLine;

    bool isCut() const { return int(shown.size()) < total; }
};
// `formats` change the width of the runs they cover (a monospaced run, say); the ellipsis is
// measured in `font`.
ClampedLines clampLines(const QString& text, const QFont& font, int width, int maxLines,
                        const QList<QTextLayout::FormatRange>& formats = {});

// The mascot as the cards place it: drawn at a fixed width with padding above and below, in a
// tint, with an expression and a motion (a breathing mascot blinks now and then), and a hop that
// lifts it and lands. A picture only: it takes no clicks and says nothing to a screen reader.
class CardMascot final : public QWidget {
    Q_OBJECT

public:
    CardMascot(std::string expression, MascotMotion motion, CardColour tint, QSizeF size, double verticalPadding,
               QWidget* parent = nullptr);

    const std::string& expression() const { return expression_; }
    QColor tint() const { return tint_(this); }
    double lid() const { return blink_->lid(); }
    std::optional<double> blinkInterval() const { return blink_->running(); }
    // One hop of `lift` points; nothing moves with `reduceMotion`.
    void hop(double lift, bool reduceMotion);
    int hops() const { return hop_ ? hop_->hops() : 0; }
    double currentLift() const { return hop_ ? hop_->pose().lift : 0; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    std::string expression_;
    MascotExpression face_;
    MascotMotion motion_;
    CardColour tint_;
    QSizeF body_;
    double padding_;
    MascotBlink* blink_;
    MascotHop* hop_ = nullptr;
    bool reduceMotion_ = false;
};

}  // namespace corvane
