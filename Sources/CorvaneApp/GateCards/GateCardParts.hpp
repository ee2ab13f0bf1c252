#pragma once

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QWidget>
#include <optional>
#include <string>

namespace corvane {

// The small pieces the gate card is built from. Every text is plain text (never rich text), in
// the fonts and colours the card gives.

// Plain text wrapped at the width it gets, cut after `maxLines` lines (0: no limit) with an
// ellipsis at the end of the last line.
class ClampedText final : public QLabel {
    Q_OBJECT
public:
    ClampedText(const QString& text, const QFont& font, const QColor& colour, int maxLines, QWidget* parent = nullptr);

    const QString& fullText() const { return full_; }
    // The lines shown at a width.
    QStringList lines(int width) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QString full_;
    int maxLines_;
};

// A system symbol in a square, in one colour.
class SymbolView final : public QWidget {
    Q_OBJECT
public:
    SymbolView(std::string symbol, double pointSize, const QColor& colour, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::string symbol_;
    QColor colour_;
};

// A key hint badge ("Ctrl+3").
class KeyBadge final : public QWidget {
    Q_OBJECT
public:
    explicit KeyBadge(const QString& text, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
};

// A button drawn by the card: a label (title and an optional key hint at 55 % of the title's
// colour) centred on a rounded rectangle with a fill and an optional border inside its edge.
class GateButton final : public QAbstractButton {
    Q_OBJECT
public:
    struct Look {
        QColor fg{};
        QColor bg{};
        std::optional<QColor> border{};
        double radius = 8;
        double verticalPadding = 7;
        double horizontalPadding = 0;
        QFont font{};
        // A symbol before the title, in its colour, 3 points apart.
        std::string symbol{};
        double symbolPoints = 8;
    };
    GateButton(const QString& title, const QString& hint, Look look, QWidget* parent = nullptr);

    const QString& title() const { return title_; }
    const QString& hint() const { return hint_; }
    const Look& look() const { return look_; }
    void setLook(Look look);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString title_;
    QString hint_;
    Look look_;
};

// A symbol-only button in a square (the Ignore button).
class SymbolButton final : public QAbstractButton {
    Q_OBJECT
public:
    SymbolButton(std::string symbol, double pointSize, const QColor& colour, int side, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::string symbol_;
    double pointSize_;
    QColor colour_;
    int side_;
};

// One option of a question: a single-choice row (key hint, label and detail, a checkmark when
// chosen) or a multiple-choice row (tick box, label and detail, key hint).
class OptionButton final : public QAbstractButton {
    Q_OBJECT
public:
    enum class Kind { single, multiple };
    OptionButton(Kind kind, const QString& label, const QString& detail, bool marked, const QString& badge,
                 QWidget* parent = nullptr);

    bool marked() const { return marked_; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The width left for the label and detail in a row of `width`.
    int textWidth(int width) const;
    int leadingWidth() const;
    int trailingWidth() const;

    Kind kind_;
    QString label_;
    QString detail_;
    bool marked_;
    QString badge_;
};

// The "Always writes …" line: a symbol, a text in the small font with the rule in monospace
// inside it, shortened in the middle when it does not fit.
class AlwaysLine final : public QWidget {
    Q_OBJECT
public:
    // `pattern` holds "%@" where the rule goes; `rule` is set monospaced unless `plainRule`.
    AlwaysLine(const QString& pattern, const QString& rule, bool plainRule, QWidget* parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // The texts drawn at the current width: before, the rule as shortened, after.
    QStringList shown() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString before_;
    QString rule_;
    QString after_;
    bool plainRule_;
};

// The free-text field of a question: plain, no frame, its text in the card's primary colour.
// Auto-repeated Return never sends: one held key answers nothing it has not shown.
class DraftField final : public QLineEdit {
    Q_OBJECT
public:
    explicit DraftField(const QString& placeholder, QWidget* parent = nullptr);

signals:
    void focusGained();

protected:
    void focusInEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};

// A widget that fills its rectangle with a rounded fill (and an optional border).
class RoundedPanel final : public QWidget {
    Q_OBJECT
public:
    RoundedPanel(const QColor& fill, double radius, std::optional<QColor> border = std::nullopt,
                 QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor fill_;
    double radius_;
    std::optional<QColor> border_;
};

// A colour at an opacity.
QColor withAlpha(QColor colour, double opacity);

// A tooltip that shows `text` literally: Qt takes a tooltip that looks like markup for rich text,
// so an agent's text is escaped for it.
QString plainToolTip(const QString& text);
// Gives `widget` that tooltip, and the text itself as its accessible description: a screen reader
// reads the tooltip's markup otherwise.
void setPlainToolTip(QWidget* widget, const QString& text);

}  // namespace corvane
