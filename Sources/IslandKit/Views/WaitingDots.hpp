#pragma once

#include <QColor>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

namespace corvane {

// Three breathing dots in a tint. With reduce motion (the inherited property "reduceMotion")
// they stand still at 0.6; otherwise they pulse left to right while shown.
class WaitingDots final : public QWidget {
    Q_OBJECT
public:
    explicit WaitingDots(QColor tint, QWidget* parent = nullptr);
    void setTint(QColor tint);
    // The opacity of dot `index` after `seconds` of breathing (0.6 under reduce motion).
    double dotOpacity(int index, double seconds) const;
    bool breathing() const { return breath_.isActive(); }
    // The whole group's opacity: transparent in the quiet stage.
    void setGroupOpacity(double opacity);
    double groupOpacity() const { return group_; }
    // Drawn at `scale` of its size about its centre; the widget keeps its room.
    void setScale(double scale);
    QSize sizeHint() const override { return {20, 12}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QColor tint_;
    double group_ = 1;
    double scale_ = 1;
    QTimer breath_;
    QElapsedTimer since_;
};

}  // namespace corvane
