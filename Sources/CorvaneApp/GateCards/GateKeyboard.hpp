#pragma once

#include <QObject>
#include <functional>

class QWidget;

namespace corvane {

// The island's keyboard as the gate cards inside it see it: whether the island's panel holds the
// keyboard now, and how a card asks for it. The island hands one down on a widget; a card takes
// the one of its nearest ancestor once it is placed there, unless it was given its own.
class GateKeyboard final : public QObject {
    Q_OBJECT
public:
    GateKeyboard(std::function<bool()> held, std::function<void()> take, QObject* parent = nullptr);

    bool held() const { return held_ && held_(); }
    void take() const {
        if (take_) take_();
    }

    // Makes `keyboard` the one of every card under `ancestor`.
    static void handDown(QWidget* ancestor, GateKeyboard* keyboard);
    // The keyboard of the nearest ancestor of `widget` (itself included), or nullptr.
    static GateKeyboard* of(const QWidget* widget);

signals:
    void heldChanged();

private:
    std::function<bool()> held_;
    std::function<void()> take_;
};

}  // namespace corvane
