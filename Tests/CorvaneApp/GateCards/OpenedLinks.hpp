#pragma once

#include <QDesktopServices>
#include <QObject>
#include <QStringList>
#include <QUrl>

namespace corvane::test {

// Takes the links the cards open, for the schemes it is told, instead of the desktop's programs.
class OpenedLinks final : public QObject {
    Q_OBJECT
public:
    explicit OpenedLinks(QStringList schemes) : schemes_(std::move(schemes)) {
        for (const QString& scheme : schemes_) QDesktopServices::setUrlHandler(scheme, this, "open");
    }
    ~OpenedLinks() override {
        for (const QString& scheme : schemes_) QDesktopServices::unsetUrlHandler(scheme);
    }
    QStringList opened;
public Q_SLOTS:
    void open(const QUrl& url) { opened << url.toString(); }

private:
    QStringList schemes_;
};

}  // namespace corvane::test
