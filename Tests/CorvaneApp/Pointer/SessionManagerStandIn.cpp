// A stand-in for the desktop's session manager on the bus of DBUS_SESSION_BUS_ADDRESS that lists
// inhibitors:
//   session-manager-stand-in <app id>:<flags>:<top-level window>…
// It answers GetInhibitors and, for each inhibitor object, GetAppId, GetFlags, GetToplevelXid and
// GetReason, and writes "asked" each time its list is read.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVirtualObject>
#include <cstdio>

namespace {

struct Lock {
    QString appId;
    uint flags = 0;
    uint window = 0;
};

const QString kRoot = QStringLiteral("/org/gnome/SessionManager");

class Manager final : public QDBusVirtualObject {
public:
    explicit Manager(QList<Lock> locks) : locks_(std::move(locks)) {}
    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        QDBusMessage reply = message.createReply();
        if (message.path() == kRoot) {
            if (message.member() != QLatin1String("GetInhibitors")) return false;
            QList<QDBusObjectPath> paths;
            for (int i = 0; i < locks_.size(); ++i) paths.push_back(QDBusObjectPath(path(i)));
            reply << QVariant::fromValue(paths);
            // So that a test knows its list has been read.
            std::printf("asked\n");
            std::fflush(stdout);
            return connection.send(reply);
        }
        int index = -1;
        for (int i = 0; i < locks_.size(); ++i)
            if (message.path() == path(i)) index = i;
        if (index < 0) return false;
        const Lock& lock = locks_[index];
        const QString member = message.member();
        if (member == QLatin1String("GetAppId")) {
            reply << lock.appId;
        } else if (member == QLatin1String("GetFlags")) {
            reply << lock.flags;
        } else if (member == QLatin1String("GetToplevelXid")) {
            reply << lock.window;
        } else if (member == QLatin1String("GetReason")) {
            reply << QStringLiteral("Playing");
        } else {
            return false;
        }
        return connection.send(reply);
    }

private:
    static QString path(int i) { return kRoot + QStringLiteral("/Inhibitor%1").arg(i + 1); }
    QList<Lock> locks_;
};

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QList<Lock> locks;
    for (int i = 1; i < argc; ++i) {
        const QStringList parts = QString::fromLocal8Bit(argv[i]).split(QLatin1Char(':'));
        if (parts.size() != 3) {
            std::fprintf(stderr, "usage: %s <app id>:<flags>:<window>…\n", argv[0]);
            return 2;
        }
        locks.push_back({parts[0], parts[1].toUInt(), parts[2].toUInt()});
    }
    QDBusConnection bus = QDBusConnection::sessionBus();
    Manager manager(locks);
    if (!bus.registerVirtualObject(kRoot, &manager, QDBusConnection::SubPath) ||
        !bus.registerService(QStringLiteral("org.gnome.SessionManager"))) {
        std::fprintf(stderr, "cannot serve: %s\n", qPrintable(bus.lastError().message()));
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    return app.exec();
}
