// A stand-in for logind on the bus of DBUS_SYSTEM_BUS_ADDRESS that lists idle locks:
//   login1-stand-in <pid>…
// Each pid holds one "idle" lock. It answers ListInhibitors only.
#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusVirtualObject>
#include <cstdio>

// The field order is the wire order of logind's reply, four strings and then two unsigned numbers;
// both operators below must keep to it.
struct Inhibitor {
    QString what, who, why, mode;
    uint uid = 0, pid = 0;
};
Q_DECLARE_METATYPE(Inhibitor)

QDBusArgument& operator<<(QDBusArgument& out, const Inhibitor& i) {
    // Without the structure around them the six values would not form one array element.
    out.beginStructure();
    out << i.what << i.who << i.why << i.mode << i.uid << i.pid;
    out.endStructure();
    return out;
}

const QDBusArgument& operator>>(const QDBusArgument& in, Inhibitor& i) {
    in.beginStructure();
    in >> i.what >> i.who >> i.why >> i.mode >> i.uid >> i.pid;
    in.endStructure();
    return in;
}

namespace {

class Manager final : public QDBusVirtualObject {
public:
    explicit Manager(QList<uint> pids) : pids_(std::move(pids)) {}
    QString introspect(const QString&) const override { return {}; }
    // Returning false leaves the call unhandled, and QtDBus then answers the caller with an error.
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        if (message.member() != QLatin1String("ListInhibitors")) return false;
        QList<Inhibitor> list;
        for (uint pid : pids_)
            list.push_back({QStringLiteral("idle"), QStringLiteral("player"), QStringLiteral("playing"),
                            QStringLiteral("block"), 1000, pid});
        QDBusMessage reply = message.createReply();
        // The whole list goes out as a single array argument, not as one argument per lock.
        reply << QVariant::fromValue(list);
        return connection.send(reply);
    }

private:
    QList<uint> pids_;
};

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    qDBusRegisterMetaType<Inhibitor>();
    // The list needs its own registration besides its element type, or the reply could not be
    // marshalled.
    qDBusRegisterMetaType<QList<Inhibitor>>();
    QList<uint> pids;
    for (int i = 1; i < argc; ++i) pids.push_back(uint(std::strtoul(argv[i], nullptr, 10)));
    QDBusConnection bus = QDBusConnection::systemBus();
    Manager manager(pids);
    // The object is registered before the name is claimed, so a caller that sees the name already
    // finds the object behind it.
    if (!bus.registerVirtualObject(QStringLiteral("/org/freedesktop/login1"), &manager) ||
        !bus.registerService(QStringLiteral("org.freedesktop.login1"))) {
        std::fprintf(stderr, "cannot serve: %s\n", qPrintable(bus.lastError().message()));
        return 1;
    }
    std::printf("ready\n");
    // Output to a pipe is buffered, so without the flush a parent waiting for "ready" would not
    // see it while the event loop runs.
    std::fflush(stdout);
    return app.exec();
}
