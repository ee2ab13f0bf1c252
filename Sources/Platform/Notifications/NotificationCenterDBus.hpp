#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <map>
#include <optional>
#include <set>

#include "Platform/Notifications/NotificationCenter.hpp"

namespace corvane {

// freedesktop notifications over D-Bus (org.freedesktop.Notifications).
class NotificationCenterDBus final : public QObject, public NotificationCenter {
    Q_OBJECT
public:
    explicit NotificationCenterDBus(QDBusConnection connection);
    ~NotificationCenterDBus() override;

    bool isAvailable() override;
    void post(const Request& request) override;
    void setOnActivated(std::function<void(const std::string& identifier)> handler) override;

private slots:
    void onActionInvoked(uint id, const QString& action);
    void onNotificationClosed(uint id, uint reason);

private:
    void send(const Request& request);

    QDBusConnection connection_;
    std::function<void(const std::string&)> onActivated_;
    std::map<std::string, uint> shown_;    // identifier → the server's id of the notification shown
    std::map<uint, std::string> byId_;     // the server's id → identifier
    std::set<std::string> inFlight_;       // identifiers whose Notify call has not answered yet
    std::map<std::string, Request> next_;  // the latest post that waits for its identifier's answer
};

}  // namespace corvane
