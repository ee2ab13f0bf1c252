#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QFont>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <functional>
#include <string>

class QPainter;

namespace corvane {

// The island's three text colours, resolved by the scheme of the window that draws.
enum class TextTone { primary, secondary, tertiary };
QColor toneColour(TextTone tone, const QWidget* view);

// White at a given opacity, the island's quiet fills and outlines.
QColor whiteAt(double opacity);
// A colour at a given opacity.
QColor withOpacity(QColor colour, double opacity);

// A card's ground: a rounded rectangle filled with the row fill and outlined inside its edge by a
// 1 pt line of the row stroke.
void paintCardGround(QPainter& painter, const QRectF& rect, const QWidget* view, double radius = 12);
// A dashed outline of 1 pt, dashes of 3 pt with gaps of 3 pt, inside the rectangle's edge.
void paintDashedOutline(QPainter& painter, const QRectF& rect, const QColor& colour, double radius);
// Text cut at its end to fit a width.
QString elided(const QFont& font, const QString& text, double width);
// Text wrapped at word boundaries into at most `maxLines` lines of `width`; the last line is cut
// at its end when text is left over.
QStringList wrappedLines(const QFont& font, const QString& text, double width, int maxLines);

// A plain button of the island: a text or a symbol, with an optional rounded fill behind it
// (a capsule when the radius is negative). The whole rectangle takes the click; the pointing
// hand shows over it. It never takes the keyboard focus.
class PlainButton final : public QAbstractButton {
    Q_OBJECT
public:
    struct Look {
        QFont font;
        TextTone tone = TextTone::primary;
        QColor tint;         // overrides the tone when valid
        std::string symbol;  // a symbol in place of the text when not empty
        double symbolSize = 0;
        QColor fill;        // no fill when invalid
        double radius = 0;  // negative: a capsule
        int horizontalPadding = 0;
        int height = 0;  // 0: the text's line height
        int width = 0;   // 0: the text's width and padding
    };

    PlainButton(const QString& text, Look look, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Look look_;
};

// One line or a wrapping paragraph of text in a tone (or a tint), cut at its end when one line
// does not fit.
class TextLabel final : public QWidget {
    Q_OBJECT
public:
    TextLabel(const QString& text, QFont font, TextTone tone, bool wraps = false, QWidget* parent = nullptr);

    void setText(const QString& text);
    QString text() const { return text_; }
    const QFont& textFont() const { return font_; }
    void setTint(const QColor& tint);
    void setMinimumLineHeight(int height);
    // One line centred in the label's width instead of at its leading edge.
    void setCentred(bool centred);

    bool hasHeightForWidth() const override { return wraps_; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
    QFont font_;
    TextTone tone_;
    QColor tint_;
    bool wraps_;
    int minimumLineHeight_ = 0;
    bool centred_ = false;
};

// Gives a widget one named accessibility action (read by screen readers through AT-SPI) that runs
// `run` when invoked.
void offerAccessibleAction(QWidget* widget, const QString& name, std::function<void()> run);

}  // namespace corvane
