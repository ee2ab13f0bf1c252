#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QStringList>
#include <vector>

namespace corvane::test {

// A file manager on a private bus (org.freedesktop.FileManager1) that records what it is asked to
// show.
class FakeFileManager final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")
public:
    explicit FakeFileManager(const QString& address);
    ~FakeFileManager() override;
    bool isRegistered() const { return registered_; }

    std::vector<QStringList> shown;  // the URIs of every ShowItems call, in order

public slots:
    void ShowItems(const QStringList& uris, const QString& startupId);
    void ShowFolders(const QStringList& uris, const QString& startupId);
    void ShowItemProperties(const QStringList& uris, const QString& startupId);

private:
    QDBusConnection connection_;
    QString name_;
    bool registered_ = false;
};

}  // namespace corvane::test
