/*
 * Sends one asynchronous ShowItems call and settles the outcome in its reply handler: a plain
 * answer means shown, an error leads to opening the parent folder. The two reveal() overloads
 * differ in the bus and the folder opener they hand to ask().
 */
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDesktopServices>
#include <QStringList>
#include <QUrl>

#include "Foundation/Log.hpp"
#include "Platform/FileReveal/FileReveal.hpp"

namespace corvane {

namespace {

// Past this limit the call finishes with an error, which starts the folder fallback.
constexpr int kAnswerMilliseconds = 3000;

QUrl urlOf(const std::filesystem::path& path) { return QUrl::fromLocalFile(QString::fromStdString(path.string())); }

bool openWithDesktop(const std::filesystem::path& folder) { return QDesktopServices::openUrl(urlOf(folder)); }

void ask(QDBusConnection connection, const std::filesystem::path& path, FileReveal::FolderOpener openFolder,
         FileReveal::Done done) {
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    call << QStringList{urlOf(path).toString()} << QString();
    auto* watcher = new QDBusPendingCallWatcher(connection.asyncCall(call, kAnswerMilliseconds));
    // The handler owns copies of the path and callbacks, since ask() has returned by the time it
    // runs.
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [watcher, path, openFolder = std::move(openFolder), done = std::move(done)] {
                         // Deferred because the watcher is still delivering its own signal here.
                         watcher->deleteLater();
                         FileReveal::Outcome outcome = FileReveal::Outcome::shown;
                         if (watcher->isError()) {
                             Log::app().info("no file manager shows items (" + watcher->error().name().toStdString() +
                                             "); opening the containing folder");
                             // For "/a/b.txt" this opens "/a"; a trailing slash changes that, as
                             // the parent of "/a/b/" is "/a/b".
                             outcome = openFolder(path.parent_path()) ? FileReveal::Outcome::openedFolder
                                                                      : FileReveal::Outcome::failed;
                         }
                         if (done) done(outcome);
                     });
}

}  // namespace

void FileReveal::reveal(const std::filesystem::path& path, Done done) {
    ask(QDBusConnection::sessionBus(), path, openWithDesktop, std::move(done));
}

void FileReveal::reveal(const std::string& busAddress, const std::filesystem::path& path, FolderOpener openFolder,
                        Done done) {
    static int serial = 0;
    // Qt keeps connections by name and would hand back an existing one for a repeated name, so
    // each call gets a fresh name.
    auto name = QStringLiteral("corvane-file-reveal-%1").arg(++serial);
    ask(QDBusConnection::connectToBus(QString::fromStdString(busAddress), name), path, std::move(openFolder),
        std::move(done));
}

}  // namespace corvane
