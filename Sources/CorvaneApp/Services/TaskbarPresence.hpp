#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <memory>
#include <optional>
#include <vector>

#include "CorvaneApp/Services/ServiceRules/TaskbarPresenceRules.hpp"
#include "Platform/Windows/WindowSystem.hpp"

namespace corvane {

// Follows the application's own windows (the main window, first-run setup, the permissions
// window) and keeps the application's taskbar presence: it has one while any of them is on
// screen or minimised, and none with the island alone. It remembers the window that was active
// on the desktop before the first own window showed and gives activation back to it when the
// last one closes while the application is in front. Main thread only.
class TaskbarPresence final : public QObject {
    Q_OBJECT
public:
    // `windows` reads and activates other applications' windows; null for none.
    explicit TaskbarPresence(std::shared_ptr<WindowSystem> windows, QObject* parent = nullptr);
    ~TaskbarPresence() override;

    // Call each time before showing one of the application's own windows.
    void willShow(QWidget* window);
    // Brings back the window a reopen should show: true when there was one.
    bool bringForward();

    TaskbarPresenceRules::Policy policy() const { return policy_; }
    // The desktop window activation goes back to, when one was remembered.
    std::optional<WindowSystem::WindowId> previousWindow() const { return previousWindow_; }
    // How the application's activity is read (tests replace it).
    void setActivityReader(std::function<bool()> isActive) { isActive_ = std::move(isActive); }

signals:
    void policyChanged(TaskbarPresenceRules::Policy policy);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Entry {
        QPointer<QWidget> window;
        TaskbarPresenceRules::WindowState state = TaskbarPresenceRules::WindowState::onScreen;
        long long lastUsed = 0;
    };

    Entry* find(const QWidget* window);
    void touch(const QWidget* window);
    void set(const QWidget* window, TaskbarPresenceRules::WindowState state);
    void forget(const QWidget* window);
    TaskbarPresenceRules::Policy apply();
    void settleSoon();
    bool isActive() const;

    std::shared_ptr<WindowSystem> windows_;
    std::vector<Entry> entries_;  // in the order the windows first showed
    long long uses_ = 0;
    TaskbarPresenceRules::Policy policy_ = TaskbarPresenceRules::Policy::accessory;
    std::optional<WindowSystem::WindowId> previousWindow_;
    bool settlePending_ = false;
    bool activeWhenClosing_ = false;
    std::function<bool()> isActive_;
};

}  // namespace corvane
