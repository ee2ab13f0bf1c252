#include "CorvaneApp/Widgets/Clipboard/ClipboardKeyRouter.hpp"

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
    return model_->handleKey(key->key(), key->modifiers());
}

}  // namespace corvane

#include "moc_ClipboardKeyRouter.cpp"
