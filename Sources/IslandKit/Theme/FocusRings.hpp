#pragma once

#include <QObject>
#include <vector>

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
    // Tab (or Shift+Tab when `next` is false) inside `group`, whose stops read in `order`: a
    // window's chain holds controls in the order they were made, and a group that makes some of
    // them again (a button that turns into another) calls this from its focusNextPrevChild. From
    // a stop of the list the focus goes to the next one that takes Tab, and past either end to the
    // window's nearest stop outside the group. False when the focus is on none of the stops.
    static bool step(QWidget* group, const std::vector<QWidget*>& order, bool next);
    // Inside `root` (in a watched window), Tab goes as the person reads rather than as the
    // controls were made: views that make some of theirs again (a bar's buttons, a card's header)
    // leave them at the end of the window's chain, far from where they show. Before each Tab or
    // Shift+Tab inside `root` the chain is put in reading order (readingOrder).
    static void readsInOrder(QWidget* root);
    // The stops inside `root` as the person reads them: each widget's children by rows, top to
    // bottom, and left to right within a row (siblings whose heights overlap by at least half of
    // the shorter one share a row), a widget before what it holds. Hidden stops are listed too, where
    // they would show; Tab passes over them.
    static std::vector<QWidget*> readingOrder(QWidget* root);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit FocusRings(QWidget* root);
    void adopt(QWidget* widget);

    bool painting_ = false;
};

}  // namespace corvane
