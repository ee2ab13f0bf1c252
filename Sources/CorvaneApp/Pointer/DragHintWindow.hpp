#pragma once

#include <QPointer>
#include <QPropertyAnimation>
#include <QWidget>

namespace corvane {

class PanelWindowLayer;

// The capsule under the island that tells the person, while a file is dragged anywhere, that the
// top of the screen takes files: an upward arrow and one sentence on the pill colour.
class DragHintLabel final : public QWidget {
    Q_OBJECT
public:
    explicit DragHintLabel(QWidget* parent = nullptr);
    QSize sizeHint() const override;
    static QString text();

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The hint's window: made on the first show and kept; it takes no input and never activates.
class DragHintWindow final : public QObject {
    Q_OBJECT
public:
    static constexpr int fadeMilliseconds = 150;

    explicit DragHintWindow(PanelWindowLayer* layer = nullptr, QObject* parent = nullptr);
    ~DragHintWindow() override;

    // Centred on the screen, its top 8 below the island's housing; fades in unless fully shown.
    void show(const QRect& screenFrame, double notchHeight);
    void hide();
    QWidget* panel() const { return panel_.data(); }

private:
    PanelWindowLayer* layer_;
    QPointer<QWidget> panel_;
    QPointer<QPropertyAnimation> fade_;
};

}  // namespace corvane
