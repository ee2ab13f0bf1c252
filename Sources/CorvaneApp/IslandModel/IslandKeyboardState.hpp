#pragma once

#include <QObject>
#include <functional>

namespace corvane {

// The island's keyboard and focus: whether the island holds the keyboard, whether dictation keeps
// it through a collapse, whether the panel is being converted, and the callback that takes the
// keyboard for an answer. Each field signals only when its value really changes. Main thread only.
class IslandKeyboardState final : public QObject {
    Q_OBJECT
public:
    explicit IslandKeyboardState(QObject* parent = nullptr) : QObject(parent) {}

    bool keyboardHeld() const { return keyboardHeld_; }
    bool holdDictationThroughCollapse() const { return holdDictationThroughCollapse_; }
    bool panelConverting() const { return panelConverting_; }

    void setKeyboardHeld(bool value);
    void setHoldDictationThroughCollapse(bool value);
    void setPanelConverting(bool value);

    // Until the controller sets it, taking the keyboard does nothing.
    void setTakeKeyboardForAnswer(std::function<void()> callback) { takeKeyboardForAnswer_ = std::move(callback); }
    void takeKeyboardForAnswer() const;

signals:
    void keyboardHeldChanged();
    void holdDictationThroughCollapseChanged();
    void panelConvertingChanged();

private:
    bool keyboardHeld_ = false;
    bool holdDictationThroughCollapse_ = false;
    bool panelConverting_ = false;
    std::function<void()> takeKeyboardForAnswer_;
};

}  // namespace corvane
