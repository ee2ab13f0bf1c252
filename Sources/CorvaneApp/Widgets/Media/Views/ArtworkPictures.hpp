#pragma once

#include <QByteArray>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <deque>
#include <map>
#include <optional>
#include <set>

class QNetworkAccessManager;

namespace corvane {

// The rules for a track's picture, whose address another program hands over the bus: only http,
// https, file and data addresses are read; a file must be a regular file; at most 16 MiB is read and
// 10 s waited; a redirect may not change the scheme; a picture larger than 4096 px a side is scaled
// down while it is decoded.
namespace ArtworkRules {
inline constexpr qint64 kMaxBytes = 16 * 1024 * 1024;
inline constexpr int kTimeoutMilliseconds = 10'000;
inline constexpr int kMaxSide = 4096;

enum class Source { network, file, data };
// How an address is read, or none when it is not read at all.
std::optional<Source> sourceOf(const QUrl& url);
// The picture in `bytes`, scaled down to at most kMaxSide a side; null when it is not a picture.
QImage decode(const QByteArray& bytes);
// A local file's picture: null unless the path names a regular file of at most kMaxBytes that holds
// a picture.
QImage readFile(const QString& path);
// A data address's picture (base64 or percent-encoded); null when it holds none.
QImage readData(const QUrl& url);
// Whether `host` is one the known players serve their covers from (Spotify, YouTube, Apple,
// SoundCloud, Deezer, Tidal, Bandcamp, the Cover Art Archive): the host itself or a name under it.
// Any program may take a player's name on the bus, so other addresses (this machine's services,
// the intranet) are not asked for unless the person allowed them.
bool isPlayersImageHost(const QString& host);
}  // namespace ArtworkRules

// The tracks' pictures, loaded once per address and shared by every view that shows them (the
// media cards and the compact island). Network addresses go through one network manager; files
// and data addresses are read and every picture is decoded on the thread pool, and the result is
// handed back to the main thread. A failed load is not retried. Keeps the last few pictures.
// Main thread only.
class ArtworkPictures final : public QObject {
    Q_OBJECT
public:
    // `withheld`: a network address of a host that is neither a players' image host nor allowed;
    // nothing was asked for, and allowing its host loads it.
    enum class Phase { loading, loaded, failed, withheld };

    // Pictures are fetched through `network`, which outlives this object; without one (the state
    // gallery, tests) a network access of its own is made with the first picture.
    explicit ArtworkPictures(QNetworkAccessManager* network = nullptr, QObject* parent = nullptr);
    ~ArtworkPictures() override;

    // Starts loading `url` unless it is loading, loaded or failed already; an address that is not
    // read fails at once.
    void request(const QString& url);
    Phase phase(const QString& url) const;
    // The person allowed pictures from `host` (a player of theirs that serves covers elsewhere):
    // the addresses of it held back so far start loading.
    void allowHost(const QString& host);
    const std::set<QString>& allowedHosts() const { return allowedHosts_; }
    // Whether a network address may be asked for: a players' image host or one the person allowed.
    bool mayFetch(const QUrl& url) const;
    // Keeps a picture made in place (a sample cover) as loaded under `url`, with nothing to read.
    void keep(const QString& url, const QImage& image);
    // Ends a load with its picture (null: failed). Main thread.
    void settle(const QString& url, const QImage& image);
    // The loaded picture, null unless loaded.
    QImage picture(const QString& url) const;

signals:
    // A load ended, with or without a picture, or an address was held back.
    void finished(const QString& url);
    // The person allowed one more host.
    void allowedHostsChanged();

private:
    void startNetwork(const QString& url);
    void startLocal(const QString& url, ArtworkRules::Source source);

    struct Entry {
        Phase phase = Phase::loading;
        QImage image;
    };
    std::map<QString, Entry> entries_;
    std::deque<QString> order_;
    QNetworkAccessManager* network_ = nullptr;
    std::set<QString> allowedHosts_;
};

}  // namespace corvane
