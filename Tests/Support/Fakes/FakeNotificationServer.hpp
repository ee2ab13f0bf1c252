#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <vector>

namespace corvane::test {

// A small notification service (org.freedesktop.Notifications) for tests on a private bus: it
// records what is posted, keeps ids as notification services do (a replaced notification keeps
// its id) and can click or dismiss a notification.
class FakeNotificationServer final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    struct Shown {
        uint id = 0;
        uint replaces = 0;
        QString appName, summary, body;
        QStringList actions;
        QVariantMap hints;
    };

    explicit FakeNotificationServer(const QString& address);
    ~FakeNotificationServer() override;
    bool isRegistered() const { return registered_; }
    // The service's own connection, which sends its signals.
    const QDBusConnection& connection() const { return connection_; }

    std::vector<Shown> posts;    // every Notify call, in order
    std::vector<uint> onScreen;  // ids shown now

    void click(uint id, const QString& action = QStringLiteral("default"));
    void dismiss(uint id);

public slots:
    uint Notify(const QString& appName, uint replacesId, const QString& appIcon, const QString& summary,
                const QString& body, const QStringList& actions, const QVariantMap& hints, int expireTimeout);
    QStringList GetCapabilities();
    void CloseNotification(uint id);
    QString GetServerInformation(QString& vendor, QString& version, QString& specVersion);

private:
    QDBusConnection connection_;
    QString name_;
    bool registered_ = false;
    uint next_ = 1;
};

}  // namespace corvane::test
