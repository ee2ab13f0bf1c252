#pragma once

#include <QWidget>
#include <string>

#include "Island/IslandNeighbours.hpp"
#include "IslandKit/Motion/MotionAnimation.hpp"

namespace corvane {

// The breath of the sign that notes are being taken: the opacity swings from 1 to 0.5 and back,
// 1 s each way, for as long as it is on screen; with reduce motion it stays at 1.
class NotesBreath final : public QObject {
    Q_OBJECT

public:
    // Repaints `view` as the opacity moves.
    explicit NotesBreath(QWidget* view);
    void start(bool reduceMotion);
    void stop();
    double opacity() const { return opacity_.value(); }
    bool isBreathing() const { return opacity_.state() == QAbstractAnimation::Running; }

private:
    MotionAnimation opacity_{1};
};

// A small violet dot that breathes while notes are being taken.
class NotesBreathingDot final : public QWidget {
    Q_OBJECT

public:
    explicit NotesBreathingDot(double size = 5, QWidget* parent = nullptr);
    void setReduceMotion(bool reduceMotion);
    double dotOpacity() const { return breath_.opacity(); }
    bool isBreathing() const { return breath_.isBreathing(); }
    static void paintDot(QPainter& painter, const QRectF& square, double opacity);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    double size_;
    bool reduceMotion_ = false;
    NotesBreath breath_{this};
};

// What the call notes are doing, right of the housing after a call: an icon and a short text.
class CallNotesGlanceView final : public QWidget {
    Q_OBJECT

public:
    explicit CallNotesGlanceView(CallNotesGlance glance, QWidget* parent = nullptr);
    void setGlance(const CallNotesGlance& glance);
    const CallNotesGlance& glance() const { return glance_; }

    // "Notes ready", with the number of to-dos when there are any.
    static std::string ready(int64_t todos);
    // The icon's symbol, whether it is bold, its colour and the text of a glance.
    struct Row {
        const char* symbol;
        bool bold;
        QColor colour;
        QString text;
    };
    static Row row(const CallNotesGlance& glance);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    CallNotesGlance glance_;
};

}  // namespace corvane
