/*
 * Checks how cover pictures are fetched, refused and painted, from the bare address rules up to
 * sampled pixels of a drawn view. An address goes to ArtworkPictures, by request or by building an
 * ArtworkView on it, and its phase ends as loaded, failed or withheld. The view shows the cover
 * once it is loaded and a placeholder otherwise. Web addresses are answered by a small server in
 * the test's own thread, so a reply needs the event loop to run while a test waits. The server's
 * count of connections shows whether the network was touched at all.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QBuffer>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <filesystem>

#include "CorvaneApp/Widgets/Media/Views/ArtworkPictures.hpp"
#include "CorvaneApp/Widgets/Media/Views/ArtworkView.hpp"
#include "CorvaneApp/Widgets/WidgetPictures.hpp"
#include "IslandKit/Theme/Theme.hpp"
#include "Support/TestEnvironment.hpp"
#include "Support/Wait.hpp"

namespace corvane {
namespace {

// GoogleTest takes ownership of the environment, so it must not be deleted here. The variable
// exists to make the registration run during static initialisation, before the tests start.
const auto* const environment = ::testing::AddGlobalTestEnvironment(new test::WidgetViewsEnvironment);

// A picture of two halves: red on the left, blue on the right.
QImage twoColours(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int x = 0; x < width; ++x)
        for (int y = 0; y < height; ++y) image.setPixelColor(x, y, x < width / 2 ? Qt::red : Qt::blue);
    return image;
}

// QImage::save needs a device that is already open for writing. PNG is lossless, so the exact red
// and blue come back after decoding, which the pixel checks rely on.
QByteArray png(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A loopback HTTP server: "/cover.png" is the picture, "/away" redirects to a file address, "/big"
// claims more than the limit, everything else is 404.
class PictureServer {
public:
    explicit PictureServer(QByteArray picture) : picture_(std::move(picture)) {
        // No port is given, so the system picks a free one and url() has to read it back from the
        // server.
        server_.listen(QHostAddress::LocalHost);
        QObject::connect(&server_, &QTcpServer::newConnection, [this] {
            // One newConnection signal may stand for several waiting sockets, so the queue is
            // emptied each time. The socket is also the context of its connections, which end when
            // it is deleted.
            while (QTcpSocket* socket = server_.nextPendingConnection()) {
                // The replies all close their connection, so in these tests this number also tells
                // how many requests were made.
                ++connections_;
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { answer(socket); });
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    QString url(const char* path) const {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(server_.serverPort()).arg(QString::fromLatin1(path));
    }
    int connections() const { return connections_; }

private:
    void answer(QTcpSocket* socket) {
        const QByteArray request = socket->readAll();
        // The request line reads "GET /cover.png HTTP/1.1", so the path is the second word.
        // value() gives an empty array when there is no such word, which ends in the 404 reply.
        const QByteArray path = request.split(' ').value(1);
        QByteArray reply;
        if (path == "/cover.png")
            reply =
                "HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nContent-Length: " + QByteArray::number(picture_.size()) +
                "\r\nConnection: close\r\n\r\n" + picture_;
        else if (path == "/away")
            reply =
                "HTTP/1.1 302 Found\r\nLocation: file:///etc/hostname\r\nContent-Length: 0\r\nConnection: "
                "close\r\n\r\n";
        else if (path == "/big")
            reply =
                "HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nContent-Length: 20000000\r\nConnection: close\r\n\r\n" +
                picture_;
        else
            reply = "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
        socket->write(reply);
        // The socket closes after the bytes still waiting have been written, so the reply is not
        // cut short.
        socket->disconnectFromHost();
    }

    QTcpServer server_;
    QByteArray picture_;
    int connections_ = 0;
};

class ArtworkTest : public test::IsolatedTest {
protected:
    // Requests the address and waits until its phase is no longer loading. A refusal needs no wait
    // and comes back at once. On a timeout the address is printed and loading is returned, so the
    // caller's own comparison fails too.
    ArtworkPictures::Phase loaded(ArtworkPictures& pictures, const QString& url) {
        pictures.request(url);
        EXPECT_TRUE(test::waitUntil([&] { return pictures.phase(url) != ArtworkPictures::Phase::loading; },
                                    std::chrono::seconds(15)))
            << url.toStdString();
        return pictures.phase(url);
    }
    // Returns a plain path, not an address; a caller that wants a file address converts it. The
    // QFile closes when the method returns, so the bytes are on disk before anyone reads them.
    QString writeFile(const std::string& name, const QByteArray& bytes) {
        const auto path = home.root() / name;
        QFile file(QString::fromStdString(path.string()));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return QString::fromStdString(path.string());
    }
};

TEST_F(ArtworkTest, OnlyWebFileAndDataAddressesAreRead) {
    using S = ArtworkRules::Source;
    // The scheme alone does not decide: a web address needs a host, a file address must not name
    // another machine, and a bare path without a scheme is refused.
    const struct {
        const char* url;
        std::optional<S> source;
    } cases[] = {{"https://i.scdn.co/image/ab67", S::network},
                 {"http://127.0.0.1:8000/a.png", S::network},
                 {"file:///tmp/cover.jpg", S::file},
                 {"data:image/png;base64,iVBORw0KGgo=", S::data},
                 {"ftp://example.com/a.png", std::nullopt},
                 {"smb://host/share/a.png", std::nullopt},
                 {"/tmp/cover.jpg", std::nullopt},
                 {"http:///nohost.png", std::nullopt},
                 {"file://otherhost/tmp/a.png", std::nullopt},
                 {"", std::nullopt}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(ArtworkRules::sourceOf(QUrl(QString::fromLatin1(c.url))), c.source);
    }
}

TEST_F(ArtworkTest, FilesMustBeRegularAndSmallEnough) {
    const QString good = writeFile("cover.png", png(twoColours(20, 10)));
    EXPECT_EQ(ArtworkRules::readFile(good).size(), QSize(20, 10));
    // A folder, a pipe and a missing file read nothing.
    EXPECT_TRUE(ArtworkRules::readFile(QString::fromStdString(home.root().string())).isNull());
    const auto fifo = home.root() / "pipe";
    // Opening a pipe for reading normally blocks until someone writes to it. Nobody writes here,
    // so a read that did not first check the kind of file would hang the test.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_TRUE(ArtworkRules::readFile(QString::fromStdString(fifo.string())).isNull());
    EXPECT_TRUE(ArtworkRules::readFile(QString::fromStdString((home.root() / "missing.png").string())).isNull());
    // Not a picture.
    EXPECT_TRUE(ArtworkRules::readFile(writeFile("notes.txt", "just words")).isNull());
    // Past 16 MiB nothing is read, even when the start is a picture.
    QByteArray huge = png(twoColours(4, 4));
    // The limit's worth of zeros follows a complete PNG, so the file is over the limit by the size
    // of that picture, and its start would decode if it were read.
    huge.append(QByteArray(ArtworkRules::kMaxBytes, '\0'));
    EXPECT_TRUE(ArtworkRules::readFile(writeFile("huge.png", huge)).isNull());
}

TEST_F(ArtworkTest, LargePicturesAreScaledDownWhileRead) {
    const QImage read = ArtworkRules::decode(png(twoColours(6000, 3000)));
    // The longer side is brought to 4096 and the ratio kept: 3000 × 4096 / 6000 = 2048. A picture
    // below the limit keeps its size and is not enlarged.
    EXPECT_EQ(read.size(), QSize(4096, 2048));
    EXPECT_EQ(ArtworkRules::decode(png(twoColours(300, 300))).size(), QSize(300, 300));
}

TEST_F(ArtworkTest, DataAddressesAndFilesLoadOffTheMainThread) {
    ArtworkPictures pictures;
    const QString data =
        QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png(twoColours(8, 8)).toBase64());
    EXPECT_EQ(loaded(pictures, data), ArtworkPictures::Phase::loaded);
    EXPECT_EQ(pictures.picture(data).size(), QSize(8, 8));
    const QString file = QUrl::fromLocalFile(writeFile("c.png", png(twoColours(12, 12)))).toString();
    EXPECT_EQ(loaded(pictures, file), ArtworkPictures::Phase::loaded);
    // The address form is accepted here, but the decoded bytes are no picture. The ftp address
    // below is refused for its scheme; both end as failed, not as withheld.
    EXPECT_EQ(loaded(pictures, QStringLiteral("data:image/png;base64,notapicture")), ArtworkPictures::Phase::failed);
    EXPECT_EQ(loaded(pictures, QStringLiteral("ftp://example.com/a.png")), ArtworkPictures::Phase::failed);
}

TEST_F(ArtworkTest, OnlyThePlayersImageHostsAreAskedUnlessThePersonAllowedAnother) {
    const struct {
        const char* host;
        bool known;
    } hosts[] = {{"i.scdn.co", true},
                 {"I.SCDN.CO", true},
                 {"i.ytimg.com", true},
                 {"is1-ssl.mzstatic.com", true},
                 {"scdn.co", true},
                 {"evilscdn.co", false},
                 {"scdn.co.example.com", false},
                 {"127.0.0.1", false},
                 {"localhost", false},
                 {"intranet.corp", false},
                 {"[::1]", false},
                 {"", false}};
    // The comparison ignores case and respects the dot: scdn.co and names ending in .scdn.co pass,
    // while evilscdn.co merely ends in the same letters and scdn.co.example.com belongs to another
    // domain.
    for (const auto& h : hosts) {
        SCOPED_TRACE(h.host);
        EXPECT_EQ(ArtworkRules::isPlayersImageHost(QString::fromLatin1(h.host)), h.known);
    }

    // Any program may name a loopback address as its cover: the listener hears nothing.
    PictureServer server(png(twoColours(40, 40)));
    ArtworkPictures pictures;
    // The first path would give a picture and the second a 404, yet both end as withheld: the host
    // is judged before any connection is made.
    EXPECT_EQ(loaded(pictures, server.url("/cover.png")), ArtworkPictures::Phase::withheld);
    EXPECT_EQ(loaded(pictures, server.url("/other.png")), ArtworkPictures::Phase::withheld);
    EXPECT_EQ(server.connections(), 0);

    // Once the person allowed the host, its pictures load.
    ArtworkPictures allowed;
    // The host is given without a port, and that is enough for the server's port picked at run
    // time. A second ArtworkPictures is used so that the phases withheld above play no part.
    allowed.allowHost(QStringLiteral("127.0.0.1"));
    EXPECT_EQ(loaded(allowed, server.url("/cover.png")), ArtworkPictures::Phase::loaded);
    EXPECT_EQ(server.connections(), 1);
}

// A held-back picture tells on its view where it was from; the person allowing that host from
// the view's menu loads it, and only the allowed host is asked.
TEST_F(ArtworkTest, ThePersonAllowsAHeldBackHostFromTheArtwork) {
    PictureServer server(png(twoColours(40, 40)));
    ArtworkPictures pictures;
    // The spy has to exist before the host is allowed, as it counts only signals sent after it was
    // made.
    QSignalSpy allowed(&pictures, &ArtworkPictures::allowedHostsChanged);
    // Building the view is enough to request its address. The next check does not wait, so the
    // refusal must be settled by the time the constructor returns.
    ArtworkView view(pictures, server.url("/cover.png"), 60, QIcon());
    EXPECT_EQ(pictures.phase(server.url("/cover.png")), ArtworkPictures::Phase::withheld);
    EXPECT_EQ(view.withheldHost(), QStringLiteral("127.0.0.1"));
    EXPECT_TRUE(view.toolTip().contains(QStringLiteral("127.0.0.1")));
    EXPECT_FALSE(view.showsCover());
    EXPECT_EQ(server.connections(), 0);

    // The view passes the host on to its pictures and the same address is tried again, without a
    // new request from the test. The single connection below shows that the picture is fetched
    // once.
    view.allowWithheldHost();
    ASSERT_TRUE(test::waitUntil([&] { return view.showsCover(); }, std::chrono::seconds(15)));
    EXPECT_EQ(server.connections(), 1);
    EXPECT_TRUE(view.withheldHost().isEmpty());
    EXPECT_TRUE(view.toolTip().isEmpty());
    EXPECT_EQ(allowed.count(), 1);
    EXPECT_EQ(pictures.allowedHosts(), std::set<QString>{QStringLiteral("127.0.0.1")});
    // Allowing it again changes nothing.
    pictures.allowHost(QStringLiteral("127.0.0.1"));
    EXPECT_EQ(allowed.count(), 1);
}

TEST_F(ArtworkTest, WebPicturesLoadAndFailuresStayFailed) {
    PictureServer server(png(twoColours(40, 40)));
    ArtworkPictures pictures;
    // Without this the loopback host would be withheld, and the failures below would not be
    // reached.
    pictures.allowHost(QStringLiteral("127.0.0.1"));
    EXPECT_EQ(loaded(pictures, server.url("/cover.png")), ArtworkPictures::Phase::loaded);
    EXPECT_EQ(pictures.picture(server.url("/cover.png")).size(), QSize(40, 40));
    EXPECT_EQ(loaded(pictures, server.url("/missing.png")), ArtworkPictures::Phase::failed);
    // A redirect to another scheme is not followed.
    EXPECT_EQ(loaded(pictures, server.url("/away")), ArtworkPictures::Phase::failed);
    // A body announced past 16 MiB is given up.
    EXPECT_EQ(loaded(pictures, server.url("/big")), ArtworkPictures::Phase::failed);
}

TEST_F(ArtworkTest, AKeptPictureIsLoadedAtOnceAndNeverRead) {
    ArtworkPictures pictures;
    const QString address = QStringLiteral("sample:cover");
    // Stores a ready picture under an address of any form. The phase is loaded at once, so no wait
    // is needed.
    pictures.keep(address, twoColours(10, 10));
    EXPECT_EQ(pictures.phase(address), ArtworkPictures::Phase::loaded);
    EXPECT_EQ(pictures.picture(address).size(), QSize(10, 10));
    // An address nothing reads would fail on request; the kept picture stays.
    pictures.request(address);
    EXPECT_EQ(pictures.phase(address), ArtworkPictures::Phase::loaded);
    // Keeping nothing under an address is a failure, not a picture.
    pictures.keep(QStringLiteral("sample:none"), QImage());
    EXPECT_EQ(pictures.phase(QStringLiteral("sample:none")), ArtworkPictures::Phase::failed);
}

// Adds nothing to the fixture; it groups the tests that draw a view under a suite name of their
// own.
class ArtworkViewTest : public ArtworkTest {};

TEST_F(ArtworkViewTest, PlaceholderWithoutAddressIsATranslucentSquareWithANote) {
    ArtworkPictures pictures;
    auto* view = new ArtworkView(pictures, std::nullopt, 64, QIcon());
    test::PictureHost host(view, 64);
    const QImage image = test::picture(view, "artwork-placeholder");
    // White at 14 % over black is a grey of about 36 of 255, which the tolerance of 4 keeps well
    // apart from black.
    const QColor ground = test::overBlack(Qt::white, 0.14);
    // A corner of the square just inside the rounded edge, and the note in the middle.
    EXPECT_TRUE(test::near(test::at(image, 32, 4), ground, 4));
    EXPECT_TRUE(test::near(test::at(image, 1, 1), Qt::black, 4));  // outside the rounded corner
    bool note = false;
    // Looks in half-point steps for one bright pixel and stops at the first. The ground's
    // lightness is about 36, so more than 120 can only come from the note, wherever its strokes
    // fall.
    for (double x = 18; x <= 46 && !note; x += 0.5)
        for (double y = 18; y <= 46 && !note; y += 0.5) note = test::at(image, x, y).lightness() > 120;
    EXPECT_TRUE(note);
    EXPECT_FALSE(view->showsCover());
}

TEST_F(ArtworkViewTest, CoverFillsTheRoundedSquareAndIsCroppedNotLetterboxed) {
    ArtworkPictures pictures;
    // A wide picture: red left half, blue right half; cropped to the middle, both halves still show.
    const QString url =
        QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png(twoColours(200, 100)).toBase64());
    auto* view = new ArtworkView(pictures, url, 64, QIcon());
    test::PictureHost host(view, 64);
    // The cover counts as shown before it has fully faded in. Pixels are read once the progress
    // reaches 1, with a little room for rounding, as a half-faded cover would still be mixed with
    // the ground.
    ASSERT_TRUE(test::waitUntil([&] { return view->showsCover() && view->coverProgress() >= 1 - 1e-6; }));
    const QImage image = test::picture(view, "artwork-cover");
    // To fill the square, 200 × 100 is scaled to 128 × 64 and loses 32 pt on each side, so the
    // colours still meet at x = 32. Fitted whole it would be 64 × 32, with 16 pt of ground above
    // and below.
    EXPECT_TRUE(test::near(test::at(image, 16, 32), Qt::red, 8));
    EXPECT_TRUE(test::near(test::at(image, 48, 32), Qt::blue, 8));
    // No letterbox: the top and bottom edges in the middle are picture, not ground.
    EXPECT_TRUE(test::near(test::at(image, 20, 0.5), Qt::red, 20));
    EXPECT_TRUE(test::near(test::at(image, 44, 63.5), Qt::blue, 20));
    // Rounded corners of 0.22 × 64 = 14.08 pt: the very corner stays empty.
    EXPECT_TRUE(test::near(test::at(image, 1, 1), Qt::black, 4));
    EXPECT_FALSE(view->hasBadge());
}

TEST_F(ArtworkViewTest, BadgeSitsOnADarkDiscInTheLowerTrailingCorner) {
    ArtworkPictures pictures;
    const QString url =
        QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png(twoColours(64, 64)).toBase64());
    QPixmap green(32, 32);
    green.fill(Qt::green);
    auto* view = new ArtworkView(pictures, url, 64, QIcon(green));
    test::PictureHost host(view, 64);
    ASSERT_TRUE(test::waitUntil([&] { return view->showsCover() && view->coverProgress() >= 1 - 1e-6; }));
    EXPECT_TRUE(view->hasBadge());
    const QImage image = test::picture(view, "artwork-badge");
    // The disc's diameter is 1.28 × 16.64 ≈ 21.3 pt, its edge 3.2 pt from the corner.
    const double disc = 1.28 * 0.26 * 64;
    // The centre is at 64 - 3.2 - 10.65 ≈ 50.15 on both axes. The icon is 16.64 pt wide and so
    // reaches to about 58.5, the disc to 60.8.
    const QPointF centre(64 - 3.2 - disc / 2, 64 - 3.2 - disc / 2);
    EXPECT_TRUE(test::near(test::at(image, centre.x(), centre.y()), Qt::green, 8));
    // Between the icon and the disc's edge: blue darkened by the 55 % black disc.
    const QColor ring = test::at(image, centre.x() + disc / 2 - 1.2, centre.y());
    // The sample at x ≈ 59.6 lies between those two edges. The disc lets 45 % of the blue through,
    // about 115 of 255.
    EXPECT_TRUE(test::near(ring, test::overBlack(Qt::blue, 0.45), 14)) << ring.name().toStdString();
    // Outside the disc, the cover itself.
    EXPECT_TRUE(test::near(test::at(image, centre.x() - disc / 2 - 2, centre.y() - disc / 2 - 2), Qt::blue, 8));
}

TEST_F(ArtworkViewTest, FailedLoadKeepsThePlaceholderWithThePlayersIcon) {
    ArtworkPictures pictures;
    // The phase waited for is failed, which needs the request to go out; a host not allowed would
    // stay withheld and the wait would run out.
    pictures.allowHost(QStringLiteral("127.0.0.1"));
    QPixmap green(32, 32);
    green.fill(Qt::green);
    // The braces matter: with round brackets this line would declare a function instead of a
    // server. The picture can be empty because /gone.png is answered with a 404.
    PictureServer server{QByteArray()};
    auto* view = new ArtworkView(pictures, server.url("/gone.png"), 64, QIcon(green));
    test::PictureHost host(view, 64);
    ASSERT_TRUE(
        test::waitUntil([&] { return pictures.phase(server.url("/gone.png")) == ArtworkPictures::Phase::failed; }));
    const QImage image = test::picture(view, "artwork-failed-with-icon");
    EXPECT_FALSE(view->showsCover());
    // The icon, 52 % of the side, in the middle; the translucent ground outside it.
    EXPECT_TRUE(test::near(test::at(image, 32, 32), Qt::green, 8));
    // Half the icon's height is 0.26 × 64 = 16.64 pt, so its top edge is at y = 15.36. This point,
    // one below it, would miss an icon that was drawn smaller.
    EXPECT_TRUE(test::near(test::at(image, 32, 32 - 0.26 * 64 + 1), Qt::green, 8));
    EXPECT_TRUE(test::near(test::at(image, 32, 4), test::overBlack(Qt::white, 0.14), 4));
}

TEST_F(ArtworkViewTest, GreyscaleDrawsWithoutColour) {
    ArtworkPictures pictures;
    const QString url =
        QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png(twoColours(64, 64)).toBase64());
    auto* view = new ArtworkView(pictures, url, 64, QIcon());
    view->setGreyscale(true);
    // The view is painted over black, so the opacity simply scales the grey value.
    view->setOpacityLevel(0.4);
    test::PictureHost host(view, 64);
    ASSERT_TRUE(test::waitUntil([&] { return view->showsCover() && view->coverProgress() >= 1 - 1e-6; }));
    const QImage image = test::picture(view, "artwork-grey");
    const QColor left = test::at(image, 16, 32);
    EXPECT_EQ(left.red(), left.green());
    EXPECT_EQ(left.green(), left.blue());
    // qGray weighs pure red as 255 × 11 / 32, which is 87 in whole numbers. At an opacity of 0.4
    // that gives 34.8, and a plain average of the channels, 85, would also fall within the
    // tolerance of 3.
    EXPECT_NEAR(left.red(), qGray(QColor(Qt::red).rgb()) * 0.4, 3);
}

}  // namespace
}  // namespace corvane
