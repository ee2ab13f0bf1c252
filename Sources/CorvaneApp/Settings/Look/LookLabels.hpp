#pragma once

#include <QLabel>

namespace corvane {

// A screen reader meets the label as a heading (AT-SPI "heading") that reads `name`.
void markAsHeading(QLabel* label, const QString& name);

// A text of the settings look whose size is a point size times the theme's text scale, read each
// time the label is polished or shown (the scale follows the island's text size).
class LookText : public QLabel {
    Q_OBJECT
public:
    LookText(const QString& text, double baseSize, QFont::Weight weight, const QColor& colour,
             QWidget* parent = nullptr);

    double baseSize() const { return baseSize_; }
    void setMonospaced(bool monospaced);
    // Wraps the text at word ends and lets layouts give the label the height its lines need at the
    // width they give it; `horizontal` is how the label takes width.
    void setWrapping(QSizePolicy::Policy horizontal = QSizePolicy::Expanding);
    // Re-reads the text scale (the owner calls it when the scale changed while shown).
    void rescale();

protected:
    bool event(QEvent* event) override;

private:
    double baseSize_;
    QFont::Weight weight_;
    bool monospaced_ = false;
};

// The small upper-case heading above a group of rows: 10 × text scale, semibold, monospaced,
// tertiary, 12 in from the leading edge and 10 below the row above. Announced as a heading.
class LookGroupLabel final : public LookText {
    Q_OBJECT
public:
    explicit LookGroupLabel(const QString& text, QWidget* parent = nullptr);
};

// One explanatory note: 11 × text scale, tertiary, wrapping, 12 in on both sides, 2 above and
// below, the full width.
class LookNote final : public LookText {
    Q_OBJECT
public:
    explicit LookNote(const QString& text, QWidget* parent = nullptr);
};

}  // namespace corvane
