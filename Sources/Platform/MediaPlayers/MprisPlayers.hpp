#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <map>
#include <memory>
#include <vector>

#include "Foundation/Clock.hpp"
#include "Platform/MediaPlayers/MediaPlayers.hpp"

namespace corvane {

class InstalledApplications;
class WindowSystem;

// The players over MPRIS: every name under "org.mpris.MediaPlayer2." on the bus is a player.
// "org.mpris.MediaPlayer2.spotify" is Spotify; any other name is the other player, of which the
// one that plays (else the first by name) is followed. Every bus call is asynchronous and gives up
// after two seconds.
class MprisPlayers final : public QObject, protected QDBusContext, public MediaPlayers {
    Q_OBJECT
public:
    // `windows` (may be null) finds a player's window when the player cannot raise itself;
    // `installed` (may be null) names a player and its icon by its desktop entry.
    MprisPlayers(QDBusConnection connection, WindowSystem* windows, const InstalledApplications* installed,
                 std::shared_ptr<Clock> clock);
    ~MprisPlayers() override;

    bool isRunning(MediaPlayerKind player) const override;
    void fetch(MediaPlayerKind player, std::function<void(MediaFetch)> done) override;
    void send(MediaPlayerKind player, const MediaCommand& command, std::function<void()> done) override;
    void bringToFront(MediaPlayerKind player, std::function<void(bool)> done) override;
    bool open(MediaPlayerKind player, const std::optional<std::string>& appId) override;
    std::optional<Application> application(MediaPlayerKind player) const override;
    std::optional<Process> process(MediaPlayerKind player) const override;
    void volume(MediaPlayerKind player, std::function<void(VolumeAnswer)> done) override;
    void setVolume(MediaPlayerKind player, double volume, std::function<void(VolumeAnswer)> done) override;

    // The player names on the bus now, by name.
    std::vector<std::string> playerNames() const;
    // Whether the first listing of the bus's names has come back.
    bool hasListed() const { return listed_; }

    // The most players followed at once; names beyond it are left alone until one quits. Any
    // program may take player names, and each followed one costs calls and memory.
    static constexpr size_t kMostPlayers = 16;

    // The bus reply that means "not allowed": the only refusal there is.
    static constexpr const char* kAccessDenied = "org.freedesktop.DBus.Error.AccessDenied";
    // A property the player will not let anyone set.
    static constexpr const char* kPropertyReadOnly = "org.freedesktop.DBus.Error.PropertyReadOnly";

private slots:
    void nameOwnerChanged(const QString& name, const QString& oldOwner, const QString& newOwner);
    void propertiesChanged(const QString& interface, const QVariantMap& changed, const QStringList& invalidated);

private:
    struct Player {
        QString owner;
        bool aboutRead = false;  // Identity, DesktopEntry and CanRaise have been asked for
        std::optional<std::string> identity;
        std::optional<std::string> appId;
        bool canRaise = false;
        bool canSeek = false;
        std::optional<QString> trackId;
        std::optional<pid_t> pid;  // the owner's process, once the bus told
        // What the player answered last, and whether it said it changed since: a fetch asks only
        // the followed player and those that changed, never every player again.
        std::optional<MediaFetch> known;
        bool changed = true;
    };
    struct Reading {
        MediaFetch fetch;
        QString name;
    };

    std::optional<QString> nameOf(MediaPlayerKind player) const;
    std::vector<QString> otherNames() const;
    void fetchOne(const QString& name, MediaPlayerKind kind, std::function<void(MediaFetch)> done);
    void readAbout(const QString& name);
    void readOwner(const QString& name);
    // Takes a new player's name when there is room for it.
    bool follow(const QString& name, const QString& owner);
    void readProcess(const QString& name);
    void call(const QString& name, const QString& interface, const QString& method, const QList<QVariant>& arguments,
              std::function<void(bool)> done);
    void seek(const QString& name, double seconds, std::function<void()> done);
    void activateWindowOf(const QString& name, std::function<void(bool)> done);

    QDBusConnection connection_;
    WindowSystem* windows_;
    const InstalledApplications* installed_;
    std::shared_ptr<Clock> clock_;
    std::map<QString, Player> players_;
    QString followed_;  // the other player followed at the last fetch
    bool listed_ = false;
    bool overflowTold_ = false;
};

}  // namespace corvane
