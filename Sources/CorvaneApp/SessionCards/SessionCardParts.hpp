#pragma once

#include <QAccessible>
#include <QColor>
#include <QFont>
#include <QTextLayout>
#include <QWidget>
#include <functional>
#include <optional>
#include <string>

#include "CardMarkup/InlineMarkdown.hpp"
#include "CorvaneApp/Views/CardElements.hpp"
#include "Foundation/AgentKind.hpp"
#include "IslandKit/Motion/MotionCurve.hpp"
#include "SessionRules/SessionRowRules.hpp"

namespace corvane {

// The theme colour of a tone.
QColor toneColour(StatusTone tone);

// How a card's parts move when what they show changes: a critically damped spring, or a short
// ease with reduce motion.
MotionCurve cardChangeCurve(bool reduceMotion);
// Draws `view` and its children at an opacity (none at full opacity, so it draws as usual); with
// `hideWhenClear`, a view that has faded out is hidden as well.
void fadeView(QWidget* view, double opacity, bool hideWhenClear);

// Makes `view` one accessible element: `role`, named by its accessible name (the texts of its
// children combined), and, when `press` is given, the press action that runs it. Buttons inside
// it stay reachable as its only children.
void makeAccessibleElement(QWidget* view, QAccessible::Role role, std::function<void()> press = {});

// Agent text with its inline Markdown applied, painted from the runs (never rich text), wrapped
// at the width it gets and cut after `maxLines` lines with an ellipsis. A click on a link run
// opens its target in the desktop's browser when it is an http or https address, and goes no
// further; a click anywhere else passes to the view beneath.
class MarkdownText final : public QWidget {
    Q_OBJECT
public:
    // `prefix` is plain text in `prefixColour` before the agent text ("Claude: ").
    MarkdownText(const std::string& raw, double size, QFont font, CardColour colour, int maxLines,
                 QWidget* parent = nullptr);
    void setPrefix(const QString& prefix, CardColour colour);
    void setMaxLines(int maxLines);
    // A line through the text, for a question that can no longer be answered.
    void setStrikeOut(CardColour colour);
    void setText(const std::string& raw);

    const QString& plainText() const { return text_; }
    int lineCount(int width) const;
    // The target of the link run drawn at a point, if any.
    std::optional<QString> linkAt(QPointF point) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    struct Laid;
    Laid layOut(int width) const;
    std::optional<QString> pressedLink_;

    QString text_;
    QList<QTextLayout::FormatRange> formats_;
    double size_;
    QFont font_;
    CardColour colour_;
    int maxLines_;
    int prefixLength_ = 0;
    CardColour prefixColour_;
    CardColour strike_;
};

// One line of plain text in a colour resolved when drawn (so it follows the scheme of the
// window it lands in), cut with an ellipsis at its end or start when too narrow.
class InkLabel final : public QWidget {
    Q_OBJECT
public:
    InkLabel(const QString& text, QFont font, CardColour colour, QWidget* parent = nullptr);
    void setText(const QString& text);
    const QString& text() const { return text_; }
    void setElideMode(Qt::TextElideMode mode) { elide_ = mode; }
    // Every digit as wide as the widest, so a changing number never shifts what stands beside it.
    void setEqualDigits(bool equal);
    void setColour(CardColour colour);
    QColor colour() const { return colour_(this); }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
    QFont font_;
    CardColour colour_;
    Qt::TextElideMode elide_ = Qt::ElideRight;
    bool equalDigits_ = false;
};

// A symbol of the symbol table at a point size, in a colour resolved when drawn.
class InkSymbol final : public QWidget {
    Q_OBJECT
public:
    InkSymbol(std::string symbol, double pointSize, CardColour colour, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::string symbol_;
    CardColour colour_;
};

// The agent's mark alone: the Claude and Codex marks at 15 pt, the cursor-rays and dotted-circle
// symbols at 12 pt. Fixed sizes that do not follow the text scale.
class AgentGlyphView final : public QWidget {
    Q_OBJECT
public:
    explicit AgentGlyphView(AgentKind agent, QWidget* parent = nullptr);
    // Scaled about its centre and drawn at an opacity (the finished line's quieter mark).
    void setLook(double scale, double opacity);
    QSize sizeHint() const override { return {16, 16}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    AgentKind agent_;
    double scale_ = 1;
    double opacity_ = 1;
};

// The agent's mark in a 30 × 30 rounded square tinted with the status colour.
class AgentTile final : public QWidget {
    Q_OBJECT
public:
    AgentTile(AgentKind agent, QColor tint, QWidget* parent = nullptr);
    void setTint(QColor tint);
    QSize sizeHint() const override { return {30, 30}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor tint_;
};

// A dot and a word in a tinted capsule; it keeps its full width.
class SessionStatusPill final : public QWidget {
    Q_OBJECT
public:
    SessionStatusPill(const QString& text, QColor tint, QWidget* parent = nullptr);
    void set(const QString& text, QColor tint);
    const QString& text() const { return text_; }
    QColor tint() const { return tint_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
    QColor tint_;
};

// A widget that takes every press inside it, blank parts included, so that a click there never
// reaches the card around it. Its child fills it.
class PressSink final : public QWidget {
    Q_OBJECT
public:
    explicit PressSink(QWidget* child, QWidget* parent = nullptr);
    QWidget* child() const { return child_; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QWidget* child_;
};

}  // namespace corvane
