#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QPointer>
#include <QWidget>
#include <optional>
#include <string>

#include "CorvaneApp/Meetings/CallsLibrary/CallNotesLibrary.hpp"
#include "CorvaneApp/Meetings/CallsPageRules/CallsPageRules.hpp"
#include "IslandKit/Motion/MotionAnimation.hpp"

class QLabel;

namespace corvane {

class HoverFade;

// The fill `amount` of the way from `rest` to `hovered`, as a hover fades in and out.
QColor hoverMix(const QColor& rest, const QColor& hovered, double amount);

// The colours of the Calls page that are not theme tokens.
namespace CallsPageLook {
QColor ground();    // the page's near-black ground
QColor hairline();  // white at 5 %
QColor resolve(CallsTint tint, const QWidget* view);
}  // namespace CallsPageLook

// Makes screen readers read `label` as a heading (its accessible role), not as plain text.
void markAsHeading(QLabel* label);
// A tooltip that shows `text` as it is: escaped inside a paragraph, so Qt takes it for rich text
// and neither reads markup in a record's title nor shows an escape ("&amp;") for a plain "&".
QString literalToolTip(const QString& text);

// Draws the keyboard focus ring around `rect` (a 2-point ring in the running colour).
void paintFocusRing(QPainter& painter, const QRectF& rect, double radius);

// The empty state of the page or a tab: the mascot (when asked), a title and a detail line, centred
// 60 points below the top.
class CallNotesEmpty final : public QWidget {
    Q_OBJECT
public:
    CallNotesEmpty(const std::string& title, const std::string& detail, bool zedor, QWidget* parent = nullptr);
    QString title() const;
    QString detail() const;
    bool showsMascot() const { return mascot_ != nullptr; }

private:
    QLabel* title_;
    QLabel* detail_;
    QWidget* mascot_ = nullptr;
};

// One tool of the call header: icon and label (or the icon alone when compact) on a rounded shape
// coloured by its tone; while it confirms, a checkmark and the confirmation text, and when compact
// a tag under it that lets clicks through and is not read by screen readers.
class CallNotesTool final : public QAbstractButton {
    Q_OBJECT
public:
    CallNotesTool(CallsPageRules::Tool tool, bool compact, bool confirmed, QWidget* parent = nullptr);
    ~CallNotesTool() override;

    const CallsPageRules::Tool& tool() const { return tool_; }
    bool compact() const { return compact_; }
    // The icon alone, or with its label; the size follows.
    void setCompact(bool compact);
    bool confirming() const { return confirmed_ && tool_.confirmation.has_value(); }
    void setConfirmed(bool confirmed);
    // The tag that hangs under a compact confirming tool, in the given parent (the header).
    QWidget* tag() const { return tag_; }
    QSize sizeHint() const override;
    QColor fill(bool hovered) const;
    // The fill drawn now, as the hover fades in or out.
    QColor shownFill() const;
    // While its click is handled: whether Space or Return pressed it rather than the pointer.
    bool pressedFromKeyboard() const { return hasFocus() && !pointerPress_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void placeTag();
    QString shownText() const;

    CallsPageRules::Tool tool_;
    bool compact_;
    bool confirmed_;
    bool hovered_ = false;
    bool pointerPress_ = false;
    QPointer<QWidget> tag_;
    // The hover's eased fill.
    HoverFade* hover_ = nullptr;
};

// The Notes and Transcript tabs, with one underline that glides to the chosen tab.
class CallNotesTabs final : public QWidget {
    Q_OBJECT
public:
    explicit CallNotesTabs(CallNotesLibrary::Tab tab, std::function<bool()> reduceMotion = {},
                           QWidget* parent = nullptr);
    CallNotesLibrary::Tab tab() const { return tab_; }
    void setTab(CallNotesLibrary::Tab tab);
    // Where the underline is drawn now, and where it comes to rest.
    QRectF underline() const;
    QRectF underlineTarget() const;
    QAbstractButton* button(CallNotesLibrary::Tab tab) const;
    QSize sizeHint() const override;

signals:
    void chosen(CallNotesLibrary::Tab tab);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutButtons();
    CallNotesLibrary::Tab tab_;
    std::function<bool()> reduceMotion_;
    QAbstractButton* notes_;
    QAbstractButton* transcript_;
    QRectF from_, to_;
    MotionAnimation glide_;
};

}  // namespace corvane
