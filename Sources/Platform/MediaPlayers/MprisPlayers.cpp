/*
 * Follows media players over D-Bus by the MPRIS interfaces, keeping one record per bus name in
 * players_. Names enter and leave that map through the listing asked for in the constructor and
 * through owner changes, and PropertiesChanged signals only mark a record as changed. A fetch then
 * reads playback properties, picks which non-Spotify player to follow in followed_, and stores the
 * track id and seekability that a later seek relies on. The other operations turn a player kind
 * into a bus name through nameOf, so they act on the player the last fetch chose while it is still
 * there. Replies arrive in watcher callbacks, during which a player may have quit, so those that
 * touch a record look it up again by name.
 */
#include "Platform/MediaPlayers/MprisPlayers.hpp"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <algorithm>
#include <cmath>

#include "Foundation/Log.hpp"
#include "Platform/Applications/InstalledApplications.hpp"
#include "Platform/MediaPlayers/DesktopEntries.hpp"
#include "Platform/Windows/WindowSystem.hpp"

namespace corvane {
namespace {

const QString kPrefix = QStringLiteral("org.mpris.MediaPlayer2.");
const QString kSpotify = QStringLiteral("org.mpris.MediaPlayer2.spotify");
// playerctl's daemon repeats whichever player is active: it is not a player of its own.
const QString kProxy = QStringLiteral("org.mpris.MediaPlayer2.playerctld");
const QString kPath = QStringLiteral("/org/mpris/MediaPlayer2");
const QString kRoot = QStringLiteral("org.mpris.MediaPlayer2");
const QString kPlayer = QStringLiteral("org.mpris.MediaPlayer2.Player");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");
// The object path MPRIS reserves for "no track"; seek treats it like a missing track id.
const QString kNoTrack = QStringLiteral("/org/mpris/MediaPlayer2/TrackList/NoTrack");
constexpr int kTimeoutMs = 2000;

// The prefix ends in a dot, so the bare name "org.mpris.MediaPlayer2" does not count as a player,
// while "org.mpris.MediaPlayer2.spotify" does.
bool isPlayerName(const QString& name) { return name.startsWith(kPrefix) && name != kProxy; }

// A value inside a property map: nested containers arrive still marshalled.
QVariant plain(const QVariant& value) {
    // Recursion takes off every layer, so a variant wrapped in a variant still comes out as the
    // value itself.
    if (value.userType() == qMetaTypeId<QDBusVariant>()) return plain(value.value<QDBusVariant>().variant());
    return value;
}

// A map nested in a property map is a QDBusArgument that toMap cannot read, so it is demarshalled
// first. A value that is no map gives an empty one, in which each later lookup finds an invalid
// QVariant.
QVariantMap asMap(const QVariant& value) {
    const QVariant inner = plain(value);
    if (inner.userType() == qMetaTypeId<QDBusArgument>()) return qdbus_cast<QVariantMap>(inner.value<QDBusArgument>());
    return inner.toMap();
}

QStringList asStrings(const QVariant& value) {
    const QVariant inner = plain(value);
    if (inner.userType() == qMetaTypeId<QDBusArgument>()) return qdbus_cast<QStringList>(inner.value<QDBusArgument>());
    // A player that sends one bare string where a list belongs is read as a list of one.
    if (inner.userType() == QMetaType::QString) return {inner.toString()};
    return inner.toStringList();
}

// Both a real object path and a plain string are taken, since players differ in how they send the
// track id. Any other type counts as no id, which makes seek fall back to an offset.
std::optional<QString> asPath(const QVariant& value) {
    const QVariant inner = plain(value);
    if (inner.userType() == qMetaTypeId<QDBusObjectPath>()) return inner.value<QDBusObjectPath>().path();
    if (inner.userType() == QMetaType::QString) return inner.toString();
    return std::nullopt;
}

// Microseconds as seconds; anything that is not a finite number is 0.
double seconds(const QVariant& micros) {
    bool ok = false;
    const double value = plain(micros).toDouble(&ok);
    return ok && std::isfinite(value) ? value / 1e6 : 0;
}

// A track's length; beyond a day no track is that long (a stream's placeholder, or a forged
// 2^63 µs), so it reads as unknown rather than as a clock of millions of hours.
double trackLength(const QVariant& micros) {
    static constexpr double kLongestTrack = 24 * 60 * 60;
    const double length = seconds(micros);
    // A negative length is unknown too. 240000000 µs is 240 s and is kept; 90000000000 µs is 90000
    // s, over the 86400 of a day, and gives 0.
    return length > kLongestTrack || length < 0 ? 0 : length;
}

MediaPlayers::VolumeAnswer refusalOr(const QDBusError& error) {
    using Status = MediaPlayers::VolumeAnswer::Status;
    // Only these two errors mean that the player or the bus said no. The rest, a timeout among
    // them, count as a failure, so a caller can tell "not allowed" from "did not work".
    const bool refused = error.name() == QLatin1String(MprisPlayers::kAccessDenied) ||
                         error.name() == QLatin1String(MprisPlayers::kPropertyReadOnly);
    return {refused ? Status::refused : Status::failed, std::nullopt};
}

// Empty text becomes nullopt, so a player that sends "" for its identity, desktop entry or artwork
// is treated like one that sends nothing.
std::optional<std::string> text(const QVariant& value) {
    const QString string = plain(value).toString();
    if (string.isEmpty()) return std::nullopt;
    return string.toStdString();
}

}  // namespace

MprisPlayers::MprisPlayers(QDBusConnection connection, WindowSystem* windows, const InstalledApplications* installed,
                           std::shared_ptr<Clock> clock)
    : connection_(std::move(connection)), windows_(windows), installed_(installed), clock_(std::move(clock)) {
    // Subscribed before the names are asked for, so a player that starts between the two steps is
    // not missed. One seen both ways is kept from being followed twice by the count check in the
    // listing's reply.
    connection_.connect(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("NameOwnerChanged"), this,
                        SLOT(nameOwnerChanged(QString, QString, QString)));
    // The empty service name matches signals from every sender at the MPRIS path;
    // propertiesChanged sorts out whose they are.
    connection_.connect(QString(), kPath, kProperties, QStringLiteral("PropertiesChanged"), this,
                        SLOT(propertiesChanged(QString, QVariantMap, QStringList)));
    // The names already on the bus; launches and quits after this come as owner changes.
    const QDBusMessage list =
        QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                                       QStringLiteral("org.freedesktop.DBus"), QStringLiteral("ListNames"));
    // The watcher is a child of this object, and the lambda is connected with this object as its
    // context, so a reply after destruction runs nothing and touches no freed member. The same
    // pattern holds for the calls below, which means a pending done is not called once this object
    // is gone.
    auto* watcher = new QDBusPendingCallWatcher(connection_.asyncCall(list, kTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* self) {
        self->deleteLater();
        const QDBusPendingReply<QStringList> reply = *self;
        // Set on an error as well: hasListed says that the listing was answered, not that it
        // succeeded.
        listed_ = true;
        bool found = false;
        if (!reply.isError())
            for (const QString& name : reply.value())
                if (isPlayerName(name) && !players_.count(name) && follow(name, QString())) found = true;
        // Told once for the whole listing, however many players it held.
        if (found && onLaunchedOrQuit) onLaunchedOrQuit();
    });
}

MprisPlayers::~MprisPlayers() = default;

bool MprisPlayers::follow(const QString& name, const QString& owner) {
    // With 16 players followed the next one gets false, and its callers then announce nothing. The
    // log line is written once in the life of this object, so a flood of names does not flood the
    // log.
    if (players_.size() >= kMostPlayers) {
        if (!overflowTold_)
            Log::category("media").notice("more than " + std::to_string(kMostPlayers) +
                                          " players on the bus; the later ones are not followed");
        overflowTold_ = true;
        return false;
    }
    Player fresh;
    fresh.owner = owner;
    // A whole new record takes the place of any older one, so a name that passes to another owner
    // does not keep the former owner's process, track id or remembered answer. A fresh record also
    // starts as changed, so the next fetch asks it.
    players_[name] = std::move(fresh);
    // Known at once, so that the player's application is named before anyone asks.
    readAbout(name);
    // Comes after readAbout, which asks for the process id. That reply is only taken while the
    // owner is the same as when it was asked, so for a listed name, whose owner is still empty, it
    // has to be handled before this one fills the owner in.
    if (owner.isEmpty()) readOwner(name);
    return true;
}

void MprisPlayers::nameOwnerChanged(const QString& name, const QString&, const QString& newOwner) {
    if (!isPlayerName(name)) return;
    // An empty new owner means that the name has left the bus. Otherwise it was just taken or
    // handed over, and both are treated as a new player.
    if (newOwner.isEmpty()) {
        // A name that was not followed, for instance one beyond the limit, leaves without a word
        // to the listener.
        if (players_.erase(name) == 0) return;
    } else if (!follow(name, newOwner)) {
        return;
    }
    if (onLaunchedOrQuit) onLaunchedOrQuit();
}

void MprisPlayers::propertiesChanged(const QString& interface, const QVariantMap&, const QStringList&) {
    // Changes to the root interface, such as identity or desktop entry, are not playback and are
    // ignored.
    if (interface != kPlayer) return;
    // Only the player that sent it is asked again; a sender that is no followed player is no news.
    const QString sender = calledFromDBus() ? message().service() : QString();
    bool ours = false;
    // A record whose owner is not known yet could be the sender, so it is marked as well: one
    // needless question is better than a missed change. One owner may hold several names, so the
    // loop does not stop at the first match.
    for (auto& [name, player] : players_)
        if (player.owner == sender || player.owner.isEmpty()) {
            player.changed = true;
            ours = true;
        }
    if (ours && onPlaybackChanged) onPlaybackChanged();
}

// The unique name behind a player's name, for telling its signals from others'.
void MprisPlayers::readOwner(const QString& name) {
    QDBusMessage message =
        QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                                       QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetNameOwner"));
    message << name;
    auto* watcher = new QDBusPendingCallWatcher(connection_.asyncCall(message, kTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, name](QDBusPendingCallWatcher* self) {
        self->deleteLater();
        const QDBusPendingReply<QString> reply = *self;
        auto found = players_.find(name);
        // An owner that arrived meanwhile by NameOwnerChanged is newer than this reply and is not
        // overwritten.
        if (found == players_.end() || reply.isError() || !found->second.owner.isEmpty()) return;
        found->second.owner = reply.value();
    });
}

std::vector<QString> MprisPlayers::otherNames() const {
    std::vector<QString> names;
    for (const auto& [name, player] : players_)
        if (name != kSpotify) names.push_back(name);
    return names;
}

// Without a choice from an earlier fetch, or once the chosen player has quit, the first other name
// in map order stands in. With names a and b and followed_ at b the result is b; after b quits it
// is a. What is returned is always a key of players_, which callers rely on when they use at().
std::optional<QString> MprisPlayers::nameOf(MediaPlayerKind player) const {
    if (player == MediaPlayerKind::spotify) {
        if (players_.count(kSpotify)) return kSpotify;
        return std::nullopt;
    }
    const auto others = otherNames();
    if (others.empty()) return std::nullopt;
    if (std::find(others.begin(), others.end(), followed_) != others.end()) return followed_;
    return others.front();
}

bool MprisPlayers::isRunning(MediaPlayerKind player) const { return nameOf(player).has_value(); }

std::vector<std::string> MprisPlayers::playerNames() const {
    std::vector<std::string> names;
    for (const auto& [name, player] : players_) names.push_back(name.toStdString());
    return names;
}

// For Spotify the one fixed name is asked every time. For the other kind the answers of several
// players are gathered and one is chosen; done may run before this returns when there is nobody to
// ask.
void MprisPlayers::fetch(MediaPlayerKind player, std::function<void(MediaFetch)> done) {
    if (player == MediaPlayerKind::spotify) {
        if (!players_.count(kSpotify)) return done(MediaFetch::nothing());
        return fetchOne(kSpotify, player, std::move(done));
    }
    const auto names = otherNames();
    if (names.empty()) return done(MediaFetch::nothing());
    // The one that plays is followed, else the first by name. Asked are the followed player (its
    // position moves without a word) and those that said they changed; the rest answer as before.
    struct Gathered {
        std::vector<std::optional<MediaFetch>> fetches;
        size_t waiting = 0;
    };
    // Shared by the callbacks of all the questions, which outlive this call. Slots go by index
    // into the copied names, so players that come or go meanwhile do not shift them.
    auto gathered = std::make_shared<Gathered>();
    gathered->fetches.resize(names.size());
    std::vector<size_t> asked;
    for (size_t i = 0; i < names.size(); ++i) {
        Player& known = players_[names[i]];
        if (known.known && !known.changed && names[i] != followed_)
            gathered->fetches[i] = known.known;
        else
            asked.push_back(i);
    }
    gathered->waiting = asked.size();
    // Runs only when every slot is filled, since it dereferences them all. Three passes set the
    // rank: playing, then any with a state (paused), then refused. With a paused, b playing and c
    // refused, b is chosen; if b stops, it is a. A refusal is passed on only when no player has a
    // state.
    auto choose = [this, gathered, names, done] {
        {
            std::optional<size_t> chosen;
            for (size_t j = 0; j < names.size() && !chosen; ++j)
                if (const auto* state = gathered->fetches[j]->state(); state && state->isPlaying) chosen = j;
            for (size_t j = 0; j < names.size() && !chosen; ++j)
                if (gathered->fetches[j]->state()) chosen = j;
            for (size_t j = 0; j < names.size() && !chosen; ++j)
                if (gathered->fetches[j]->isRefused()) chosen = j;
            // When no player has anything to show, the first name is followed, so commands still
            // have a target.
            followed_ = names[chosen.value_or(0)];
            done(chosen ? *gathered->fetches[*chosen] : MediaFetch::nothing());
        }
    };
    // Reached with nothing to ask when the followed player is no longer among the names and the
    // rest have remembered, unchanged answers.
    if (asked.empty()) return choose();
    for (size_t i : asked) {
        // Cleared before the question goes out: a change signalled while the reply is under way
        // sets it again, and the next fetch asks once more. Clearing it on the reply would lose
        // that change.
        players_[names[i]].changed = false;
        fetchOne(names[i], player, [this, gathered, name = names[i], i, choose](MediaFetch fetch) {
            // Looked up rather than indexed with [], which would bring back a player that quit
            // while it was being asked. Its answer still fills the slot, or the count would never
            // reach 0.
            if (auto found = players_.find(name); found != players_.end()) found->second.known = fetch;
            gathered->fetches[i] = std::move(fetch);
            if (--gathered->waiting == 0) choose();
        });
    }
}

// Reads all playback properties in one call, so that status, track and position belong together.
// The name must be a followed one, since the [] lookup would otherwise create a record.
void MprisPlayers::fetchOne(const QString& name, MediaPlayerKind kind, std::function<void(MediaFetch)> done) {
    if (!players_[name].aboutRead) readAbout(name);
    QDBusMessage message = QDBusMessage::createMethodCall(name, kPath, kProperties, QStringLiteral("GetAll"));
    message << kPlayer;
    auto* watcher = new QDBusPendingCallWatcher(connection_.asyncCall(message, kTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, name, kind, done = std::move(done)](QDBusPendingCallWatcher* self) {
                self->deleteLater();
                const QDBusPendingReply<QVariantMap> reply = *self;
                if (reply.isError()) {
                    if (reply.error().name() == QLatin1String(kAccessDenied)) return done(MediaFetch::refused());
                    return done(MediaFetch::nothing());
                }
                const QVariantMap properties = reply.value();
                const QString status = plain(properties.value(QStringLiteral("PlaybackStatus"))).toString();
                // Stopped, or a status that is missing or unknown, counts as nothing to show, and
                // leaves the stored canSeek and trackId as they were.
                if (status != QLatin1String("Playing") && status != QLatin1String("Paused"))
                    return done(MediaFetch::nothing());
                const QVariantMap metadata = asMap(properties.value(QStringLiteral("Metadata")));
                MediaPlayerState state;
                state.player = kind;
                state.isPlaying = status == QLatin1String("Playing");
                state.title = plain(metadata.value(QStringLiteral("xesam:title"))).toString().toStdString();
                const QStringList artists = asStrings(metadata.value(QStringLiteral("xesam:artist")));
                if (!artists.isEmpty()) state.artist = artists.front().toStdString();
                state.artworkURL = text(metadata.value(QStringLiteral("mpris:artUrl")));
                state.position = seconds(properties.value(QStringLiteral("Position")));
                state.duration = trackLength(metadata.value(QStringLiteral("mpris:length")));
                state.fetchedAt = clock_->date();
                // Kept for seek, which gets only a name and a target and so depends on an earlier
                // fetch: before the first one canSeek is false and seeks are dropped.
                if (auto found = players_.find(name); found != players_.end()) {
                    found->second.canSeek = plain(properties.value(QStringLiteral("CanSeek"))).toBool();
                    found->second.trackId = asPath(metadata.value(QStringLiteral("mpris:trackid")));
                }
                done(MediaFetch::playing(std::move(state)));
            });
}

void MprisPlayers::readAbout(const QString& name) {
    // Set when asking, not when answered, so that fetches made before the reply do not ask again.
    players_[name].aboutRead = true;
    if (!players_[name].pid) readProcess(name);
    QDBusMessage message = QDBusMessage::createMethodCall(name, kPath, kProperties, QStringLiteral("GetAll"));
    message << kRoot;
    auto* watcher = new QDBusPendingCallWatcher(connection_.asyncCall(message, kTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, name](QDBusPendingCallWatcher* self) {
        self->deleteLater();
        const QDBusPendingReply<QVariantMap> reply = *self;
        auto found = players_.find(name);
        if (found == players_.end()) return;
        if (reply.isError()) {
            found->second.aboutRead = false;  // asked again at the next fetch
            return;
        }
        const QVariantMap about = reply.value();
        found->second.identity = text(about.value(QStringLiteral("Identity")));
        found->second.appId = text(about.value(QStringLiteral("DesktopEntry")));
        found->second.canRaise = plain(about.value(QStringLiteral("CanRaise"))).toBool();
    });
}

// The process that owns the player's name, asked once per owner: the wave hears its sound.
void MprisPlayers::readProcess(const QString& name) {
    QDBusMessage message = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetConnectionUnixProcessID"));
    message << name;
    // Remembered to compare with the owner at the time of the reply: if the name has changed
    // hands, the process id may belong to the former owner and is dropped.
    const QString owner = players_[name].owner;
    auto* watcher = new QDBusPendingCallWatcher(connection_.asyncCall(message, kTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, name, owner](QDBusPendingCallWatcher* self) {
        self->deleteLater();
        const QDBusPendingReply<uint> reply = *self;
        auto found = players_.find(name);
        if (found == players_.end() || found->second.owner != owner || reply.isError()) return;
        found->second.pid = pid_t(reply.value());
    });
}

// A name with an empty pid means that the player is there but the bus has not told its process.
std::optional<MediaPlayers::Process> MprisPlayers::process(MediaPlayerKind player) const {
    const auto name = nameOf(player);
    if (!name) return std::nullopt;
    return Process{name->toStdString(), players_.at(*name).pid};
}

// The common path for method calls to a player. done gets true when the player replied without an
// error; a failure is only logged, at debug level.
void MprisPlayers::call(const QString& name, const QString& interface, const QString& method,
                        const QList<QVariant>& arguments, std::function<void(bool)> done) {
    QDBusMessage message = QDBusMessage::createMethodCall(name, kPath, interface, method);
    message.setArguments(arguments);
    auto* watcher = new QDBusPendingCallWatcher(connection_.asyncCall(message, kTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [method, done = std::move(done)](QDBusPendingCallWatcher* self) {
                self->deleteLater();
                if (self->isError())
                    Log::category("media").debug("player did not take " + method.toStdString() + ": " +
                                                 self->error().name().toStdString());
                done(!self->isError());
            });
}

void MprisPlayers::send(MediaPlayerKind player, const MediaCommand& command, std::function<void()> done) {
    const auto name = nameOf(player);
    if (!name) return done();
    // The result is dropped: done says that the command is over, not that the player took it.
    auto after = [done](bool) { done(); };
    if (const auto* target = std::get_if<MediaCommand::Seek>(&command.value)) return seek(*name, target->seconds, done);
    const QString method = std::holds_alternative<MediaCommand::TogglePlay>(command.value) ? QStringLiteral("PlayPause")
                           : std::holds_alternative<MediaCommand::Next>(command.value)     ? QStringLiteral("Next")
                                                                                           : QStringLiteral("Previous");
    call(*name, kPlayer, method, {}, after);
}

void MprisPlayers::seek(const QString& name, double target, std::function<void()> done) {
    const auto found = players_.find(name);
    // A target that is not a number, or a player that cannot seek, is sent nothing.
    if (!std::isfinite(target) || found == players_.end() || !found->second.canSeek) return done();
    // Targets before the start are raised to 0. 12.5 s becomes 12500000 µs.
    const qlonglong micros = qlonglong(std::llround(std::max(0.0, target) * 1e6));
    const auto trackId = found->second.trackId;
    if (trackId && !trackId->isEmpty() && *trackId != kNoTrack) {
        // SetPosition takes an object path and a 64-bit integer, so both arguments need exactly
        // these types; a plain string or int would give the message another signature. The track
        // id lets the player ignore a seek meant for a track that has since ended.
        call(name, kPlayer, QStringLiteral("SetPosition"),
             {QVariant::fromValue(QDBusObjectPath(*trackId)), QVariant::fromValue(micros)}, [done](bool) { done(); });
        return;
    }
    // Without a track id only a jump by an offset from where the player is now is possible.
    QDBusMessage message = QDBusMessage::createMethodCall(name, kPath, kProperties, QStringLiteral("Get"));
    message << kPlayer << QStringLiteral("Position");
    auto* watcher = new QDBusPendingCallWatcher(connection_.asyncCall(message, kTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, name, micros, done](QDBusPendingCallWatcher* self) {
                self->deleteLater();
                const QDBusPendingReply<QVariant> reply = *self;
                if (reply.isError()) return done();
                bool ok = false;
                const qlonglong now = plain(reply.value()).toLongLong(&ok);
                if (!ok) return done();
                // The offset is target minus present position: from 10000000 µs to a target of
                // 12500000 it is 2500000, and to a target of 5000000 it is -5000000, a jump back.
                call(name, kPlayer, QStringLiteral("Seek"), {QVariant::fromValue(qlonglong(micros - now))},
                     [done](bool) { done(); });
            });
}

void MprisPlayers::bringToFront(MediaPlayerKind player, std::function<void(bool)> done) {
    const auto name = nameOf(player);
    if (!name) return done(false);
    // False until readAbout has been answered, in which case the window is looked for directly. A
    // Raise that fails ends up there as well.
    if (players_[*name].canRaise) {
        call(*name, kRoot, QStringLiteral("Raise"), {}, [this, name = *name, done](bool raised) {
            if (raised) return done(true);
            activateWindowOf(name, done);
        });
        return;
    }
    activateWindowOf(*name, std::move(done));
}

void MprisPlayers::activateWindowOf(const QString& name, std::function<void(bool)> done) {
    if (!windows_) return done(false);
    const QDBusMessage message = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetConnectionUnixProcessID"));
    QDBusMessage withName = message;
    withName << name;
    auto* watcher = new QDBusPendingCallWatcher(connection_.asyncCall(withName, kTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, done](QDBusPendingCallWatcher* self) {
        self->deleteLater();
        const QDBusPendingReply<uint> reply = *self;
        if (reply.isError()) return done(false);
        const pid_t pid = pid_t(reply.value());
        // The first window of the player's process is taken. A player whose window belongs to
        // another process is not found, and done gets false.
        for (const auto& window : windows_->clientWindows())
            if (window.pid == pid) return done(windows_->activate(window.id));
        done(false);
    });
}

// A given appId wins for either kind. Without one only Spotify has an entry to fall back on, so
// the other player cannot be opened.
bool MprisPlayers::open(MediaPlayerKind player, const std::optional<std::string>& appId) {
    if (appId) return DesktopEntries::launch(*appId);
    if (player == MediaPlayerKind::spotify) return DesktopEntries::launch("spotify");
    return false;
}

std::optional<MediaPlayers::Application> MprisPlayers::application(MediaPlayerKind player) const {
    const auto name = nameOf(player);
    if (!name) return std::nullopt;
    const Player& known = players_.at(*name);
    Application application;
    application.appId = known.appId;
    application.name = known.identity;
    // The installed entry's name is preferred to the identity the player gives itself, but an
    // empty one does not replace it. The icon comes only from the entry, so without a match the
    // application has none.
    if (known.appId && installed_)
        if (const auto entry = installed_->withId(*known.appId)) {
            if (!entry->name.empty()) application.name = entry->name;
            if (!entry->icon.empty()) application.iconName = entry->icon;
        }
    return application;
}

void MprisPlayers::volume(MediaPlayerKind player, std::function<void(VolumeAnswer)> done) {
    const auto name = nameOf(player);
    if (!name) return done({});
    QDBusMessage message = QDBusMessage::createMethodCall(*name, kPath, kProperties, QStringLiteral("GetAll"));
    message << kPlayer;
    auto* watcher = new QDBusPendingCallWatcher(connection_.asyncCall(message, kTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [done = std::move(done)](QDBusPendingCallWatcher* self) {
        self->deleteLater();
        const QDBusPendingReply<QVariantMap> reply = *self;
        if (reply.isError()) return done(refusalOr(reply.error()));
        const QVariantMap properties = reply.value();
        const QVariant canControl = plain(properties.value(QStringLiteral("CanControl")));
        // Refuses only when CanControl is present and false; a player that leaves it out is still
        // read.
        if (canControl.isValid() && !canControl.toBool()) return done({VolumeAnswer::Status::refused, std::nullopt});
        VolumeAnswer answer{VolumeAnswer::Status::ok, std::nullopt};
        bool ok = false;
        const QVariant level = plain(properties.value(QStringLiteral("Volume")));
        const double value = level.toDouble(&ok);
        // A missing or non-numeric Volume leaves the answer ok but without a level, which differs
        // from a failed call.
        if (level.isValid() && ok && std::isfinite(value)) answer.volume = value;
        done(answer);
    });
}

void MprisPlayers::setVolume(MediaPlayerKind player, double volume, std::function<void(VolumeAnswer)> done) {
    const auto name = nameOf(player);
    if (!name || !std::isfinite(volume)) return done({});
    // A player that says it cannot be controlled ignores what it is sent: asked first.
    QDBusMessage ask = QDBusMessage::createMethodCall(*name, kPath, kProperties, QStringLiteral("Get"));
    ask << kPlayer << QStringLiteral("CanControl");
    auto* watcher = new QDBusPendingCallWatcher(connection_.asyncCall(ask, kTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, name = *name, volume, done = std::move(done)](QDBusPendingCallWatcher* self) {
                self->deleteLater();
                const QDBusPendingReply<QVariant> reply = *self;
                if (reply.isError()) return done(refusalOr(reply.error()));
                // Unlike in volume, anything that does not read as true is a refusal here, and Set
                // is not sent.
                if (!plain(reply.value()).toBool()) return done({VolumeAnswer::Status::refused, std::nullopt});
                QDBusMessage set = QDBusMessage::createMethodCall(name, kPath, kProperties, QStringLiteral("Set"));
                // Set expects its value as a variant, hence the QDBusVariant; a bare double would
                // give the call the wrong signature.
                set << kPlayer << QStringLiteral("Volume") << QVariant::fromValue(QDBusVariant(volume));
                auto* setting = new QDBusPendingCallWatcher(connection_.asyncCall(set, kTimeoutMs), this);
                connect(setting, &QDBusPendingCallWatcher::finished, this, [done](QDBusPendingCallWatcher* answer) {
                    answer->deleteLater();
                    if (answer->isError()) return done(refusalOr(answer->error()));
                    // Carries no level: the player may have settled on another one, which a call
                    // to volume reads back.
                    done({VolumeAnswer::Status::ok, std::nullopt});
                });
            });
}

}  // namespace corvane

#include "moc_MprisPlayers.cpp"
