#include "CorvaneApp/Widgets/Clipboard/ClipboardKeyRouter.hpp"

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QWindow>

#include "CorvaneApp/Widgets/Clipboard/ClipboardWidgetModel.hpp"

namespace corvane {

ClipboardKeyRouter::ClipboardKeyRouter(ClipboardWidgetModel& model) : model_(&model) {
    if (QCoreApplication* app = QCoreApplication::instance()) app->installEventFilter(this);
}

ClipboardKeyRouter::~ClipboardKeyRouter() {
    if (QCoreApplication* app = QCoreApplication::instance()) app->removeEventFilter(this);
}

// A key press reaches its window first and then, unless used, widget after widget; it is looked at
// once, at the window.
bool ClipboardKeyRouter::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress || !watched->isWindowType() || !model_) return false;
    const auto* key = static_cast<const QKeyEvent*>(event);
    // Return on a button the keyboard went to (a card's button above the list) presses that
    // button; the chosen clip is not pasted behind the person's back.
    const bool returnKey = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    if (returnKey && qobject_cast<QAbstractButton*>(QApplication::focusWidget())) return false;
    return model_->handleKey(key->key(), key->modifiers());
}

}  // namespace corvane

#include "moc_ClipboardKeyRouter.cpp"
