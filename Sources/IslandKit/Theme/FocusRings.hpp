#pragma once

#include <QObject>

class QWidget;

namespace corvane {

// Makes every button and slider inside a window reachable with Tab and shows where the keyboard
// is: the kit's focus ring (FocusRing) over the control's own picture while the focus came from
// the keyboard. Return and Enter press a focused button as Space does. Controls made later inside
// the window are taken in as they are added, so views need do nothing of their own.
class FocusRings final : public QObject {
    Q_OBJECT
public:
    // Watches `root` and everything inside it; the object lives as the root's child.
    static FocusRings* watch(QWidget* root);
    // A control that draws its own ring (a stand-in over a shape another widget draws) is left to
    // do so; it still takes the focus.
    static void drawsItsOwnRing(QWidget* control);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit FocusRings(QWidget* root);
    void adopt(QWidget* widget);

    bool painting_ = false;
};

}  // namespace corvane
