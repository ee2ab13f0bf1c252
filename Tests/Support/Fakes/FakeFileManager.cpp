/*
 * Connects to the bus at a given address as a file manager, keeps the URI list of each ShowItems
 * call and withdraws again on destruction.
 */
#include "Support/Fakes/FakeFileManager.hpp"

namespace corvane::test {

namespace {
// QtDBus keeps connections by name and returns the existing one for a name in use, so every
// instance needs a new name.
QString uniqueName() {
    static int serial = 0;
    return QStringLiteral("fake-file-manager-%1").arg(++serial);
}
}  // namespace

FakeFileManager::FakeFileManager(const QString& address)
    : connection_(QDBusConnection::connectToBus(address, uniqueName())), name_(connection_.name()) {
    // The object is exported before the service name is claimed, so a caller that sees the name
    // finds the object behind it.
    registered_ = connection_.isConnected() &&
                  connection_.registerObject(QStringLiteral("/org/freedesktop/FileManager1"), this,
                                             QDBusConnection::ExportAllSlots) &&
                  connection_.registerService(QStringLiteral("org.freedesktop.FileManager1"));
}

FakeFileManager::~FakeFileManager() {
    connection_.unregisterService(QStringLiteral("org.freedesktop.FileManager1"));
    connection_.unregisterObject(QStringLiteral("/org/freedesktop/FileManager1"));
    QDBusConnection::disconnectFromBus(name_);
}

void FakeFileManager::ShowItems(const QStringList& uris, const QString&) { shown.push_back(uris); }
void FakeFileManager::ShowFolders(const QStringList&, const QString&) {}
void FakeFileManager::ShowItemProperties(const QStringList&, const QString&) {}

}  // namespace corvane::test

#include "moc_FakeFileManager.cpp"
