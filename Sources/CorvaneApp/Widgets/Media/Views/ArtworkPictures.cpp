/*
 * Loads pictures by address and keeps each one's phase and image in a map used on the main thread.
 * request() enters an address, sorts it by source, and then fails it, holds it back or starts a
 * load. Files and data addresses are read on the thread pool, network bytes arrive on the main
 * thread, and both are decoded on the pool. handBack() queues the result to the main thread, where
 * settle() stores it and emits finished. entries_ and order_ hold the same addresses, and order_
 * decides which is forgotten first.
 */
#include "CorvaneApp/Widgets/Media/Views/ArtworkPictures.hpp"

#include <sys/stat.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QThreadPool>
#include <vector>

namespace corvane {

namespace ArtworkRules {

std::optional<Source> sourceOf(const QUrl& url) {
    if (!url.isValid()) return std::nullopt;
    const QString scheme = url.scheme().toLower();
    // A web address without a host has nothing to connect to and counts as not readable, so
    // request() fails it at once.
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        return url.host().isEmpty() ? std::nullopt : std::optional(Source::network);
    if (scheme == QLatin1String("file")) {
        // Only this machine's files: a file address naming another host is not read.
        const QString host = url.host();
        const bool local = host.isEmpty() || host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0;
        return local && url.isLocalFile() ? std::optional(Source::file) : std::nullopt;
    }
    if (scheme == QLatin1String("data")) return Source::data;
    return std::nullopt;
}

// Runs on pool threads, so it keeps all its state local. Empty or oversized input gives a null
// image, which settle() turns into a failed load.
QImage decode(const QByteArray& bytes) {
    if (bytes.isEmpty() || bytes.size() > kMaxBytes) return {};
    QByteArray data = bytes;
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    // The size is asked for before any pixels are decoded, so a small file that unpacks to a huge
    // picture can be scaled while it is read. An 8000 by 6000 picture comes out as 4096 by 3072. A
    // format that does not tell its size up front gives an invalid size here and is bounded after
    // reading instead.
    const QSize size = reader.size();
    if (size.isValid() && (size.width() > kMaxSide || size.height() > kMaxSide))
        reader.setScaledSize(size.scaled(kMaxSide, kMaxSide, Qt::KeepAspectRatio));
    QImage image = reader.read();
    // A reader that cannot scale while it reads still hands back a picture of bounded size.
    if (!image.isNull() && (image.width() > kMaxSide || image.height() > kMaxSide))
        image = image.scaled(kMaxSide, kMaxSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return image;
}

QImage readFile(const QString& path) {
    struct stat info {};
    // A pipe or a device could block the reader or never end: only regular files are read.
    if (::stat(QFile::encodeName(path).constData(), &info) != 0 || !S_ISREG(info.st_mode)) return {};
    if (info.st_size <= 0 || info.st_size > kMaxBytes) return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    // One byte more than the limit is asked for, so a file that grew after the stat is refused by
    // decode() instead of being cut off at the limit and decoded in part.
    return decode(file.read(kMaxBytes + 1));
}

QImage readData(const QUrl& url) {
    const QByteArray whole = url.toEncoded(QUrl::FullyEncoded);
    // The first comma ends the header. In "data:image/png;base64,AAAA" it is at index 21, so the
    // header is the 16 characters "image/png;base64" and the body is "AAAA".
    const qsizetype comma = whole.indexOf(',');
    if (!whole.startsWith("data:") || comma < 0) return {};
    const QByteArray header = whole.mid(5, comma - 5);
    const QByteArray body = whole.mid(comma + 1);
    // Base64 takes four characters for three bytes.
    if (body.size() > kMaxBytes / 3 * 4 + 4) return {};
    if (header.endsWith(";base64")) {
        // Percent escapes are undone first, because characters of the Base64 text may themselves
        // be escaped: "%3D" has to become "=" before the Base64 is read.
        auto decoded = QByteArray::fromBase64Encoding(QByteArray::fromPercentEncoding(body));
        if (!decoded) return {};
        return decode(*decoded);
    }
    return decode(QByteArray::fromPercentEncoding(body));
}

bool isPlayersImageHost(const QString& host) {
    static const char* const kHosts[] = {
        "scdn.co",    "spotifycdn.com", "ytimg.com", "ggpht.com",  "googleusercontent.com", "mzstatic.com",
        "sndcdn.com", "dzcdn.net",      "tidal.com", "bcbits.com", "coverartarchive.org",   "archive.org",
    };
    const QString name = host.toLower();
    if (name.isEmpty()) return false;
    for (const char* known : kHosts) {
        // The dot is part of the comparison, so "i.scdn.co" matches "scdn.co" while "myscdn.co"
        // does not.
        const QString suffix = QString::fromLatin1(known);
        if (name == suffix || name.endsWith(QLatin1Char('.') + suffix)) return true;
    }
    return false;
}

}  // namespace ArtworkRules

namespace {

// From a pool thread to the main thread: the application object lives for the whole run, and the
// guarded pointer is read only there, so a store that went away meanwhile is simply skipped.
void handBack(QPointer<ArtworkPictures> self, QString url, QImage image) {
    // Queued, so settle() runs from the main thread's event loop and not on the pool thread that
    // calls this.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [self, url = std::move(url), image = std::move(image)] {
            if (self) self->settle(url, image);
        },
        Qt::QueuedConnection);
}

}  // namespace

ArtworkPictures::ArtworkPictures(QNetworkAccessManager* network, QObject* parent)
    : QObject(parent), network_(network) {}

ArtworkPictures::~ArtworkPictures() = default;

void ArtworkPictures::request(const QString& url) {
    // An entry in any phase ends the request here, which is why a failed address is not tried
    // again while its entry is kept.
    if (url.isEmpty() || entries_.count(url)) return;
    constexpr size_t kKept = 6;
    // The oldest request goes first, however recently its picture was used. If the oldest is still
    // loading, the loop stops and the map grows past six; a later request trims it back once that
    // load has settled.
    while (order_.size() >= kKept) {
        // Only settled pictures are forgotten; a load under way keeps its entry.
        auto oldest = entries_.find(order_.front());
        if (oldest != entries_.end() && oldest->second.phase == Phase::loading) break;
        entries_.erase(order_.front());
        order_.pop_front();
    }
    // The entry has to exist before anything below runs, since settle() ignores an address it does
    // not find. This and the next case emit finished before request() returns.
    entries_[url] = Entry{};
    order_.push_back(url);
    const auto source = ArtworkRules::sourceOf(QUrl(url));
    if (!source) return settle(url, {});
    if (*source == ArtworkRules::Source::network) {
        if (mayFetch(QUrl(url))) return startNetwork(url);
        entries_[url].phase = Phase::withheld;
        emit finished(url);
        return;
    }
    startLocal(url, *source);
}

// An address that was not requested, or has been forgotten, reads as failed, so callers request
// first and ask afterwards.
ArtworkPictures::Phase ArtworkPictures::phase(const QString& url) const {
    auto found = entries_.find(url);
    return found == entries_.end() ? Phase::failed : found->second.phase;
}

QImage ArtworkPictures::picture(const QString& url) const {
    auto found = entries_.find(url);
    return found == entries_.end() ? QImage() : found->second.image;
}

void ArtworkPictures::startNetwork(const QString& url) {
    if (!network_) network_ = new QNetworkAccessManager(this);
    QNetworkRequest request{QUrl(url)};
    // The timeout counts time without any bytes moving, so a slow picture that keeps arriving is
    // not ended by it.
    request.setTransferTimeout(ArtworkRules::kTimeoutMilliseconds);
    // With this policy a redirect waits until redirectAllowed is emitted, which lets the handler
    // below judge each target before it is contacted.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    QNetworkReply* reply = network_->get(request);
    const QString scheme = QUrl(url).scheme().toLower();
    connect(reply, &QNetworkReply::redirected, reply, [this, reply, scheme](const QUrl& target) {
        // A known host may not send the request on to one that is not.
        if (target.scheme().toLower() == scheme && mayFetch(target))
            emit reply->redirectAllowed();
        else
            reply->abort();
    });
    // The total is -1 while the length is unknown. A server that announces too much is stopped
    // early, and one that announces nothing is stopped once too much has arrived.
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64 total) {
        if (received > ArtworkRules::kMaxBytes || total > ArtworkRules::kMaxBytes) reply->abort();
    });
    // An abort from the handlers above or a timeout also ends here, with an error, so each of them
    // settles the address as failed.
    connect(reply, &QNetworkReply::finished, this, [this, reply, url] {
        reply->deleteLater();
        if (reply->error() != QNetworkReply::NoError) return settle(url, {});
        const QByteArray bytes = reply->read(ArtworkRules::kMaxBytes + 1);
        QPointer<ArtworkPictures> self(this);
        QThreadPool::globalInstance()->start([bytes, url, self] { handBack(self, url, ArtworkRules::decode(bytes)); });
    });
}

// Both the reading and the decoding happen on the pool thread, so a slow disk does not hold up the
// main thread.
void ArtworkPictures::startLocal(const QString& url, ArtworkRules::Source source) {
    QPointer<ArtworkPictures> self(this);
    QThreadPool::globalInstance()->start([url, source, self] {
        const QUrl address(url);
        handBack(self, url,
                 source == ArtworkRules::Source::file ? ArtworkRules::readFile(address.toLocalFile())
                                                      : ArtworkRules::readData(address));
    });
}

void ArtworkPictures::allowHost(const QString& host) {
    const QString lower = host.toLower();
    if (lower.isEmpty() || !allowedHosts_.insert(lower).second) return;
    // The addresses are gathered first and started afterwards, so entries_ is not being walked
    // while loads are started.
    std::vector<QString> waiting;
    for (auto& [url, entry] : entries_)
        if (entry.phase == Phase::withheld && QUrl(url).host().toLower() == lower) {
            // Back to loading before the load starts, which also keeps request() from forgetting
            // the entry meanwhile.
            entry.phase = Phase::loading;
            waiting.push_back(url);
        }
    for (const QString& url : waiting) startNetwork(url);
    emit allowedHostsChanged();
}

// Asked for the first address and again for each redirect target. An allowed host has to match
// exactly; names under it are not allowed along with it, unlike those under the built-in hosts.
bool ArtworkPictures::mayFetch(const QUrl& url) const {
    const QString host = url.host().toLower();
    return ArtworkRules::isPlayersImageHost(host) || allowedHosts_.contains(host);
}

void ArtworkPictures::keep(const QString& url, const QImage& image) {
    if (url.isEmpty()) return;
    // A known address keeps its place in order_, so no address is listed twice. Nothing is trimmed
    // here; the next request does that.
    if (!entries_.count(url)) order_.push_back(url);
    entries_[url] = Entry{};
    settle(url, image);
}

void ArtworkPictures::settle(const QString& url, const QImage& image) {
    auto found = entries_.find(url);
    // An address without an entry is dropped, so a late result cannot bring back an entry that
    // order_ does not list.
    if (found == entries_.end()) return;
    found->second.phase = image.isNull() ? Phase::failed : Phase::loaded;
    found->second.image = image;
    // Emitted last, so a listener that asks for the phase or picture from its slot sees the new
    // state.
    emit finished(url);
}

}  // namespace corvane

#include "moc_ArtworkPictures.cpp"
