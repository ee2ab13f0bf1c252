/*
 * Receives logind's shutdown signal through a Qt slot and passes it to a plain callback, keeping
 * the bus connection for as long as it lives.
 */
#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>

#include "Platform/SessionEnd/SessionEndWatch.hpp"

namespace corvane {

class SessionEndWatchLogind final : public QObject, public SessionEndWatch {
    Q_OBJECT
public:
    SessionEndWatchLogind(QDBusConnection bus, QString connectionName, std::function<void()> onEnding);
    ~SessionEndWatchLogind() override;

    bool isWatching() const override { return watching_; }

private slots:
    void onPrepareForShutdown(bool starting);

private:
    QDBusConnection bus_;
    // Empty for the shared system bus, which the destructor must not close.
    QString connectionName_;
    std::function<void()> onEnding_;
    bool watching_ = false;
};

}  // namespace corvane
