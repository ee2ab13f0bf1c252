#pragma once

#include <QAbstractButton>
#include <QPointer>

#include "CorvaneApp/Meetings/CallsLibrary/CallNotesLibrary.hpp"
#include "IslandKit/Motion/MotionAnimation.hpp"

namespace corvane {

// Makes a note row or a time chip jump to the moment of the transcript it was said at: a click
// (or a screen reader's "Show in transcript") asks the library to show the Transcript tab with
// that line lit. The label keeps its own look; while the pointer is over it a faint highlight
// reaches `reach` points beyond it at both sides, so the jump is that much wider than its label
// and its holder places it that much further left.
class CallNotesJump final : public QAbstractButton {
    Q_OBJECT

public:
    static constexpr int reach = 8;

    CallNotesJump(CallNotesLibrary* library, CallNotesLibrary::Call call, double at, QWidget* label, bool reduceMotion,
                  QWidget* parent = nullptr);

    QWidget* label() const { return label_; }
    double at() const { return at_; }
    bool hovered() const { return hovered_; }
    // The highlight's opacity now, 0 to 1 of its 5 % white.
    double highlight() const { return highlight_.value(); }
    void jump();
    // Where the keyboard ring is drawn, in the jump's own coordinates.
    QRectF ringRect() const;

    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool hitButton(const QPoint& position) const override;

private:
    QPointer<CallNotesLibrary> library_;
    CallNotesLibrary::Call call_;
    double at_;
    QWidget* label_;
    bool reduceMotion_;
    bool hovered_ = false;
    MotionAnimation highlight_{0};
};

}  // namespace corvane
