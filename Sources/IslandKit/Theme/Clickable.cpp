/*
 * Watches a widget's events and keeps one override cursor in place from entry until exit, hiding
 * or destruction. The pushed_ flag ties both ends together.
 */
#include "IslandKit/Theme/Clickable.hpp"

#include <QEvent>
#include <QGuiApplication>
#include <QWidget>

namespace corvane {

Clickable* Clickable::attach(QWidget* widget, Trace trace) { return new Clickable(widget, std::move(trace)); }

Clickable::Clickable(QWidget* widget, Trace trace) : QObject(widget), trace_(std::move(trace)) {
    // The whole frame takes hover, transparent parts included.
    widget->setAttribute(Qt::WA_Hover);
    widget->installEventFilter(this);
}

// Gives the cursor back if the widget is destroyed while the pointer is over it.
Clickable::~Clickable() { pop(); }

bool Clickable::eventFilter(QObject*, QEvent* event) {
    switch (event->type()) {
        case QEvent::Enter:
            push();
            break;
        case QEvent::Leave:
        case QEvent::Hide:
            pop();
            break;
        default:
            break;
    }
    // The filter only watches; the widget still receives the event.
    return false;
}

void Clickable::push() {
    // A second Enter without a Leave must not stack another cursor, since pop restores just one.
    if (pushed_) return;
    QGuiApplication::setOverrideCursor(Qt::PointingHandCursor);
    pushed_ = true;
    if (trace_) trace_("cursor hand pushed");
}

void Clickable::pop() {
    if (!pushed_) return;
    QGuiApplication::restoreOverrideCursor();
    pushed_ = false;
}

}  // namespace corvane

#include "moc_Clickable.cpp"
