#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

#include "CorvaneApp/Widgets/KeyMap/KeyMapCard.hpp"
#include "CorvaneApp/Widgets/KeyMap/KeyMapTips.hpp"
#include "IslandKit/Motion/MotionCurve.hpp"

namespace corvane {

// The shortcut map's section: the tips still open, redrawn when one is closed. When no tip is
// left it draws nothing and takes no height.
class KeyMapSectionView final : public QWidget {
    Q_OBJECT
public:
    struct Keys {
        // The dictation hold key's keycap while dictation is on and its key can be watched.
        std::function<std::optional<QString>()> dictation;
        // The clipboard shortcut's name while the history and its hot key are on.
        std::function<std::optional<QString>()> clipboard;
        // The desktop's wish for less motion.
        std::function<bool()> reduceMotion;
    };

    // How the section closes around a closed tip: a gentle ease with less motion, else a spring
    // that settles without overshoot.
    static MotionCurve closeMotion(bool reduceMotion);

    KeyMapSectionView(KeyMapTips& tips, Keys keys, QWidget* parent = nullptr);

    // The rows to show now: the offered tips the person has not closed.
    std::vector<KeyMapRow> shownRows() const;
    KeyMapCard* card() const { return card_; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override { return {300, heightForWidth(300)}; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuild();
    void tipClosed();

    QPointer<KeyMapTips> tips_;
    Keys keys_;
    KeyMapCard* card_ = nullptr;
    // While the section closes around a tip: the height it shows, from the old card's to the new.
    class MotionAnimation* closing_ = nullptr;
};

}  // namespace corvane
