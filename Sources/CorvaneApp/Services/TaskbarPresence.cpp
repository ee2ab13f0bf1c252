/*
 * Tracks the application's own windows and reduces their states to one task bar policy, signalling
 * when it changes. A window enters through willShow, called before it is shown; after that the
 * event filter follows its hides, minimising and activation. Both paths end in apply, which
 * recomputes the policy and may give activation back to the remembered desktop window. A close is
 * settled on a later event loop turn, and activeWhenClosing_ carries the focus seen at the close
 * across that gap.
 */
#include "CorvaneApp/Services/TaskbarPresence.hpp"

#include <unistd.h>

#include <QEvent>
#include <QGuiApplication>
#include <QTimer>
#include <algorithm>

#include "Foundation/Log.hpp"

namespace corvane {

using TaskbarPresenceRules::Policy;
using TaskbarPresenceRules::WindowState;

TaskbarPresence::TaskbarPresence(std::shared_ptr<WindowSystem> windows, QObject* parent)
    : QObject(parent), windows_(std::move(windows)) {}

TaskbarPresence::~TaskbarPresence() {
    // An entry's pointer goes null when its window is destroyed first, so the filter is taken off
    // surviving windows alone.
    for (auto& entry : entries_)
        if (entry.window) entry.window->removeEventFilter(this);
}

TaskbarPresence::Entry* TaskbarPresence::find(const QWidget* window) {
    for (auto& entry : entries_)
        if (entry.window == window) return &entry;
    return nullptr;
}

bool TaskbarPresence::isActive() const {
    if (isActive_) return isActive_();
    return QGuiApplication::applicationState() == Qt::ApplicationActive;
}

// The counter grows by one per use, so the higher lastUsed is the more recent: two windows touched
// in turn get 1 and 2.
void TaskbarPresence::touch(const QWidget* window) {
    if (auto* entry = find(window)) entry->lastUsed = ++uses_;
}

void TaskbarPresence::set(const QWidget* window, WindowState state) {
    auto* entry = find(window);
    if (!entry) return;
    entry->state = state;
    // Minimising is not a use, so a minimised window keeps its old place in the order of use.
    if (state == WindowState::onScreen) touch(window);
    apply();
}

// The policy stays as it was; the caller has to see to an apply afterwards, as the Hide case does
// with settleSoon.
void TaskbarPresence::forget(const QWidget* window) {
    auto it = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.window == window; });
    if (it == entries_.end()) return;
    if (it->window) it->window->removeEventFilter(this);
    entries_.erase(it);
}

void TaskbarPresence::settleSoon() {
    if (settlePending_) return;
    settlePending_ = true;
    // A close settles on a later turn of the event loop, so several closes settle once.
    QTimer::singleShot(0, this, [this] {
        settlePending_ = false;
        apply();
        // Cleared after apply, which still reads it.
        activeWhenClosing_ = false;
    });
}

Policy TaskbarPresence::apply() {
    // A window destroyed while tracked leaves a null pointer; its last state must not count
    // towards the policy.
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(), [](const Entry& e) { return e.window.isNull(); }),
                   entries_.end());
    std::vector<WindowState> states;
    for (const auto& entry : entries_) states.push_back(entry.state);
    Policy next = TaskbarPresenceRules::policy(states);
    if (next == policy_) return next;

    // After a close the desktop may already have moved the focus; the close itself saw it.
    bool wasActive = isActive() || activeWhenClosing_;
    // The new policy is stored before the signal goes out, so a slot that calls policy() reads the
    // new value.
    Policy old = policy_;
    policy_ = next;
    Log::app().info(std::string(next == Policy::regular ? "dock: in the task bar" : "dock: island only"));
    emit policyChanged(next);

    if (TaskbarPresenceRules::handsFocusBack(old, next, wasActive) && previousWindow_ && windows_) {
        auto listed = windows_->clientWindows();
        // The remembered window may have closed in the meantime, so it is activated only if the
        // window system still lists it.
        bool stillThere = std::any_of(listed.begin(), listed.end(),
                                      [&](const WindowSystem::Window& w) { return w.id == *previousWindow_; });
        if (stillThere) windows_->activate(*previousWindow_);
    }
    return next;
}

void TaskbarPresence::willShow(QWidget* window) {
    if (!window) return;
    if (!find(window)) {
        window->installEventFilter(this);
        entries_.push_back(Entry{window, WindowState::onScreen, 0});
    }
    find(window)->state = WindowState::onScreen;
    touch(window);

    // Read only while the policy is accessory, so a second own window opened later does not
    // replace the window remembered for the first.
    if (policy_ == Policy::accessory && windows_) {
        // Remember the application that was in front before this window appears.
        if (auto active = windows_->activeWindow()) {
            auto listed = windows_->clientWindows();
            auto it = std::find_if(listed.begin(), listed.end(),
                                   [&](const WindowSystem::Window& w) { return w.id == *active; });
            // A window that is not listed, or that has no process id, counts as another
            // application's.
            bool ours = it != listed.end() && it->pid && *it->pid == ::getpid();
            if (!ours) previousWindow_ = *active;
        }
    }
    if (apply() == Policy::accessory) return;
    // The window is shown by the caller right after this; bring it forward once it is.
    QPointer<QWidget> shown(window);
    QTimer::singleShot(0, this, [shown] {
        if (!shown || !shown->isVisible()) return;
        shown->raise();
        shown->activateWindow();
    });
}

bool TaskbarPresence::bringForward() {
    std::vector<TaskbarPresenceRules::Tracked<QWidget*>> tracked;
    for (const auto& entry : entries_)
        if (entry.window) tracked.push_back({entry.window.data(), entry.state, entry.lastUsed});
    auto target = TaskbarPresenceRules::reopenTarget(tracked);
    if (!target || !find(*target) || !find(*target)->window) return false;
    QWidget* window = *target;
    // Either sign of minimising is enough, the widget's own flag or the recorded state.
    if (window->isMinimized() || find(window)->state == WindowState::minimised) {
        window->showNormal();
        Log::app().info("dock: brought back a minimised window");
    }
    window->raise();
    window->activateWindow();
    return true;
}

bool TaskbarPresence::eventFilter(QObject* watched, QEvent* event) {
    auto* window = qobject_cast<QWidget*>(watched);
    if (!window || !find(window)) return QObject::eventFilter(watched, event);
    switch (event->type()) {
        case QEvent::Hide:
            // A hide the window system makes (minimising) is followed through the state change;
            // a hide of the application's own (closing or hiding the window) ends its entry.
            if (!event->spontaneous()) {
                // The focus is read at the hide itself. The "or" keeps a true from an earlier
                // close of the same batch when a later one finds the application inactive.
                activeWhenClosing_ = activeWhenClosing_ || isActive();
                forget(window);
                settleSoon();
            }
            break;
        case QEvent::WindowStateChange:
            // Other state changes, such as maximising, match neither branch and so do not count as
            // a use.
            if (window->windowState() & Qt::WindowMinimized)
                set(window, WindowState::minimised);
            else if (find(window)->state == WindowState::minimised)
                set(window, WindowState::onScreen);
            break;
        case QEvent::WindowActivate:
            touch(window);
            break;
        default:
            break;
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace corvane

#include "moc_TaskbarPresence.cpp"
