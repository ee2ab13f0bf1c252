#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QFont>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>
#include <string>

class QVariantAnimation;

namespace corvane {

// A colour resolved when drawing, so adaptive tokens follow the scheme of the window that draws.
using CardColour = std::function<QColor(const QWidget* view)>;
CardColour fixedColour(QColor colour);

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

// The cards' own buttons: a semibold title on a white-tinted rounded plate, the whole padded
// rectangle the hit area, the pointing hand over it. Named for accessibility by its title.
class CardButton final : public QAbstractButton {
    Q_OBJECT

public:
    CardButton(const QString& title, bool prominent, QWidget* parent = nullptr);

    bool isProminent() const { return prominent_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool prominent_;
};

// The mascot as the cards place it: a tinted body with eyes at a fixed width, an expression by
// name, and a hop that lifts it and lands. The mascot's own drawing takes this place once it
// exists; the cards depend only on this size, tint, expression and hop.
class CardMascot final : public QWidget {
    Q_OBJECT

public:
    CardMascot(std::string expression, CardColour tint, QSizeF size, double verticalPadding, QWidget* parent = nullptr);

    const std::string& expression() const { return expression_; }
    QColor tint() const { return tint_(this); }
    // Lifts the mascot by `lift` points and lands it again; nothing moves with `reduceMotion`.
    void hop(double lift, bool reduceMotion);
    int hops() const { return hops_; }
    double currentLift() const { return lift_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::string expression_;
    CardColour tint_;
    QSizeF body_;
    double padding_;
    QVariantAnimation* hop_ = nullptr;
    int hops_ = 0;
    double lift_ = 0;
};

}  // namespace corvane
