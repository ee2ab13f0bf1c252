/*
 * Replaces a view's content widget as a whole, merging requests through one pending flag and
 * holding them back while a drag runs.
 */
#include "CorvaneApp/Widgets/Framework/DragSafeContent.hpp"

#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <utility>

namespace corvane {

DragSafeContent::DragSafeContent(QWidget& owner, QVBoxLayout& layout, ArrangeDrag* drag, int spacing, Build build)
    : owner_(owner), layout_(layout), drag_(drag), spacing_(spacing), build_(std::move(build)) {
    if (drag_)
        QObject::connect(drag_, &ArrangeDrag::finished, &owner_, [this] {
            // A request made during the drag only left the flag set; this picks it up.
            if (pending_) schedule();
        });
}

void DragSafeContent::schedule() {
    pending_ = true;
    if (dragRunning()) return;
    // The owner is the timer's context: a rebuild asked for by a view that is gone never runs.
    QTimer::singleShot(0, &owner_, [this] {
        // Both conditions are tested again: an earlier timer may have done the rebuild already, or
        // a drag may have begun since.
        if (pending_ && !dragRunning()) rebuild();
    });
}

void DragSafeContent::rebuild() {
    // Cleared before build_ runs, so a schedule() made while building is not lost.
    pending_ = false;
    if (content_) {
        layout_.removeWidget(content_);
        content_->hide();
        content_->deleteLater();
    }
    content_ = new QWidget(&owner_);
    auto* stack = new QVBoxLayout(content_);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(spacing_);
    build_(*content_, *stack);
    layout_.addWidget(content_);
    content_->show();
    owner_.updateGeometry();
}

}  // namespace corvane
