/*
 * Holds the keyboard flags behind setters that store first and signal second, so a directly
 * connected slot already reads the new value; a repeated value ends at the comparison.
 */
#include "CorvaneApp/IslandModel/IslandKeyboardState.hpp"

namespace corvane {

void IslandKeyboardState::setKeyboardHeld(bool value) {
    if (keyboardHeld_ == value) return;
    keyboardHeld_ = value;
    emit keyboardHeldChanged();
}

void IslandKeyboardState::setHoldDictationThroughCollapse(bool value) {
    if (holdDictationThroughCollapse_ == value) return;
    holdDictationThroughCollapse_ = value;
    emit holdDictationThroughCollapseChanged();
}

void IslandKeyboardState::setPanelConverting(bool value) {
    if (panelConverting_ == value) return;
    panelConverting_ = value;
    emit panelConvertingChanged();
}

void IslandKeyboardState::takeKeyboardForAnswer() const {
    // Calling an empty std::function throws, so the test is what makes an unset callback harmless.
    if (takeKeyboardForAnswer_) takeKeyboardForAnswer_();
}

}  // namespace corvane

#include "moc_IslandKeyboardState.cpp"
