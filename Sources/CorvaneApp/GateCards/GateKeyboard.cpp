/*
 * Lets a gate card find the island's keyboard without being handed a pointer: the keyboard sits in
 * a dynamic property on an ancestor widget, and the card looks it up by walking its parents. The
 * card then follows its held state and asks it for the keyboard.
 */
#include "CorvaneApp/GateCards/GateKeyboard.hpp"

#include <QPointer>
#include <QVariant>
#include <QWidget>

#include "CorvaneApp/GateCards/PermissionCardView.hpp"

namespace corvane {

namespace {
constexpr const char* kProperty = "corvaneGateKeyboard";
}

GateKeyboard::GateKeyboard(std::function<bool()> held, std::function<void()> take, QObject* parent)
    : QObject(parent), held_(std::move(held)), take_(std::move(take)) {}

void GateKeyboard::handDown(QWidget* ancestor, GateKeyboard* keyboard) {
    if (ancestor) ancestor->setProperty(kProperty, QVariant::fromValue(QPointer<QObject>(keyboard)));
}

GateKeyboard* GateKeyboard::of(const QWidget* widget) {
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        const QVariant value = w->property(kProperty);
        // An invalid value means nothing was set on this widget, so the walk goes on; a set one
        // ends it, even if its keyboard is gone and the result is nullptr.
        if (!value.isValid()) continue;
        return qobject_cast<GateKeyboard*>(value.value<QPointer<QObject>>().data());
    }
    return nullptr;
}

void PermissionCardView::adoptIslandKeyboard() {
    // A card given its own keyboard keeps it.
    if (takeKeyboard_ && !islandKeyboard_) return;
    GateKeyboard* keyboard = GateKeyboard::of(this);
    if (!keyboard || keyboard == islandKeyboard_) return;
    if (islandKeyboard_) disconnect(islandKeyboard_, nullptr, this, nullptr);
    islandKeyboard_ = keyboard;
    QPointer<GateKeyboard> held(keyboard);
    takeKeyboard_ = [held] {
        if (held) held->take();
    };
    connect(keyboard, &GateKeyboard::heldChanged, this, [this, held] {
        if (held) setKeyboardHeld(held->held());
    });
    // heldChanged tells only of later changes, so the present state is read once here.
    setKeyboardHeld(keyboard->held());
}

}  // namespace corvane

#include "moc_GateKeyboard.cpp"
