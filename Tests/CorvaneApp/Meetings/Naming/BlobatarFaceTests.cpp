/*
 * Paints faces into transparent images and judges them by their pixels. face() renders one name,
 * and share() and differing() reduce pictures to fractions that the tests hold against thresholds.
 * Most checks run in this process; one starts the blob face tool twice and compares what two
 * processes drew. The last test moves up to the avatar widget, which puts a face on the seat's
 * colour or shows a mascot instead.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <cmath>

#include "Blobatar/Blobatar.hpp"
#include "CorvaneApp/Meetings/Naming/BlobatarFace.hpp"
#include "CorvaneApp/Meetings/Naming/CallPersonAvatar.hpp"
#include "CorvaneApp/Widgets/WidgetPictures.hpp"
#include "Support/ChildProcess.hpp"
#include "Support/TestEnvironment.hpp"

namespace corvane {
namespace {

// Registered while statics are initialised, so it is in place before the first test runs.
// GoogleTest takes ownership of the pointer, so nothing here deletes it.
const auto* const namingEnvironment = ::testing::AddGlobalTestEnvironment(new test::WidgetViewsEnvironment);

const char* const faceNames[] = {"Bo Lind", "Ana", "María José", "Person 2", "Kim", "李小龍"};

// `frame` is in points and `scale` in pixels per point; a fraction of a pixel rounds up. A frame
// of 17 by 17 at scale 2 becomes 34 by 34 pixels.
QImage face(std::string_view name, uint32_t colour, QSizeF frame, double scale = 2) {
    QImage image(static_cast<int>(std::ceil(frame.width() * scale)),
                 static_cast<int>(std::ceil(frame.height() * scale)), QImage::Format_ARGB32_Premultiplied);
    // From here the painter works in points, which is why paint() gets the unscaled frame. Without
    // the ratio the face would fill only a quarter of the picture at scale 2.
    image.setDevicePixelRatio(scale);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    BlobatarFace::paint(painter, QRectF(QPointF(0, 0), frame), name, colour);
    // The painter has to finish before the image is handed out, since its own destructor would run
    // only after the return value is made.
    painter.end();
    return image;
}

QColor hexColour(const std::string& hex) { return QColor(QString::fromStdString(hex)); }

// The share of pixels drawn in `colour`, give or take a little per channel.
double share(const QImage& image, const QColor& colour) {
    // Only fully opaque pixels count as hits, but the sum is divided by the whole picture,
    // transparent margins included. For 128 by 128 pixels, a share above 0.2 takes at least 3277
    // hits.
    int hits = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y).alpha() == 255 && test::near(image.pixelColor(x, y), colour, 4)) ++hits;
    return double(hits) / double(image.width() * image.height());
}

// The share of pixels of two pictures of one size that differ by more than `tolerance` per channel.
double differing(const QImage& a, const QImage& b, int tolerance) {
    // A pixel counts once, however many of its channels are off. The loops run over the size of
    // `a`, so `b` must not be smaller.
    int off = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QColor p = a.pixelColor(x, y), q = b.pixelColor(x, y);
            if (std::abs(p.red() - q.red()) > tolerance || std::abs(p.green() - q.green()) > tolerance ||
                std::abs(p.blue() - q.blue()) > tolerance || std::abs(p.alpha() - q.alpha()) > tolerance)
                ++off;
        }
    return double(off) / double(a.width() * a.height());
}

TEST(BlobatarFaceView, DrawsHeadAndEyesInTheirColours) {
    int index = 0;
    for (const char* name : faceNames) {
        SCOPED_TRACE(name);
        const uint32_t head = 0xF5A55A;
        const QImage image = face(name, head, QSizeF(64, 64));
        // Kept for looking at by eye, as face-0.png to face-5.png in the order of faceNames.
        image.save(
            QString::fromStdString((test::screensFolder() / ("face-" + std::to_string(index++) + ".png")).string()));
        // Most of the picture is the head; the centre of the first eye is the eye colour.
        EXPECT_GT(share(image, QColor(0xF5, 0xA5, 0x5A)), 0.2);
        const QColor eye = hexColour(Blobatar::eyeColour(head));
        const Blobatar::Figure figure = Blobatar::face(name);
        // std::get throws when a mark or segment is of another kind, so a change in how the eyes
        // are built fails the test here rather than probing a wrong place.
        const auto& segments = std::get<Blobatar::Mark::Path>(figure.eyes[0].value).segments;
        // The first eye's centre: halfway between its rightmost and leftmost points.
        const auto right = std::get<Blobatar::Segment::Move>(segments[0].value);
        const auto left = std::get<Blobatar::Segment::Cubic>(segments[2].value);
        // Figure coordinates are hundredths of the frame: times 64 / 100 gives points, times 2
        // gives pixels. An x of 50 becomes 32 points, which is pixel column 64.
        const QColor drawn =
            image.pixelColor(int((right.x + left.x) / 2 * 64 / 100 * 2), int((right.y + left.y) / 2 * 64 / 100 * 2));
        EXPECT_TRUE(test::near(drawn, eye, 10)) << drawn.name().toStdString() << " vs " << eye.name().toStdString();
    }
}

TEST(BlobatarFaceView, SameFigureAtEverySize) {
    for (const char* name : faceNames) {
        SCOPED_TRACE(name);
        const QImage big = face(name, 0x3ECF8E, QSizeF(64, 64));
        for (double size : {17.0, 22.0, 30.0}) {
            const QImage small = face(name, 0x3ECF8E, QSizeF(size, size));
            // The large picture of 128 pixels shrinks to 34, 44 or 60 pixels. Smooth scaling blurs
            // edges differently from direct painting, hence the wide tolerance of 60 per channel
            // and the 5 % of pixels that may exceed it: at 34 by 34 that is at most 57 of 1156.
            const QImage scaled = big.scaled(small.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            EXPECT_LT(differing(small, scaled, 60), 0.05) << size;
        }
    }
}

TEST(BlobatarFaceView, WideFrameCentresTheSquare) {
    // At scale 2 this is 240 by 80 pixels with the square in columns 80 to 159, so the probes at
    // 79 and 160 are the columns right next to it.
    const QImage wide = face("Bo Lind", 0xA78BFA, QSizeF(120, 40));
    const QImage square = face("Bo Lind", 0xA78BFA, QSizeF(40, 40));
    // Margins of 40 points at both sides stay empty; the middle is the square's picture.
    for (int y = 0; y < wide.height(); ++y)
        for (int x : {0, 40, 79, 160, 200, 239}) ASSERT_EQ(wide.pixelColor(x, y).alpha(), 0) << x << "," << y;
    EXPECT_EQ(wide.copy(80, 0, 80, 80), square);
    const QImage tall = face("Bo Lind", 0xA78BFA, QSizeF(40, 120));
    EXPECT_EQ(tall.copy(0, 80, 80, 80), square);
}

TEST(BlobatarFaceView, EdgeCases) {
    // A zero frame draws nothing and does not fail.
    QImage image(10, 10, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        BlobatarFace::paint(painter, QRectF(0, 0, 0, 0), "Ana", 0x4A9BFF);
        // A frame with a width but no height counts as empty too.
        BlobatarFace::paint(painter, QRectF(0, 0, 10, 0), "Ana", 0x4A9BFF);
    }
    EXPECT_EQ(image, [] {
        QImage empty(10, 10, QImage::Format_ARGB32_Premultiplied);
        empty.fill(Qt::transparent);
        return empty;
    }());
    // White space only still draws a face; the top byte of the colour is ignored.
    const QImage blank = face("   ", 0x4A9BFF, QSizeF(30, 30));
    // Pixel 30, 30 is the middle of the 60 by 60 pixel picture.
    EXPECT_GT(blank.pixelColor(30, 30).alpha(), 200);
    EXPECT_EQ(face("Ana", 0xFF4A9BFF, QSizeF(30, 30)), face("Ana", 0x4A9BFF, QSizeF(30, 30)));
    struct Case {
        const char* text;
        uint32_t value;
    };
    // Digits that are missing or not hexadecimal give 0 instead of an error.
    for (const Case& c :
         {Case{"#4a9bff", 0x4A9BFF}, Case{"#", 0}, Case{"", 0}, Case{"#zz", 0}, Case{"#0a0b0c", 0x0A0B0C}})
        EXPECT_EQ(BlobatarFace::value(c.text), c.value) << c.text;
}

TEST(BlobatarFaceView, PixelEqualInTwoSeparateProcesses) {
    test::TemporaryFolder folder;
    for (const char* name : {"Bo Lind", "Ana"}) {
        SCOPED_TRACE(name);
        std::vector<QImage> runs;
        // Both runs get the same arguments and differ only in the output file. State that is fixed
        // within one process but varies between processes, such as a random hash seed, can show
        // only this way.
        for (int run = 0; run < 2; ++run) {
            const auto out = folder.path() / (std::to_string(run) + ".png");
            const test::ChildRun done =
                test::ChildProcess::run(CORVANE_BLOB_FACE_TOOL, {name, "4fc3d9", "30", out.string()});
            ASSERT_EQ(done.exitStatus, 0) << done.err;
            runs.push_back(
                QImage(QString::fromStdString(out.string())).convertToFormat(QImage::Format_ARGB32_Premultiplied));
        }
        // Two null images compare equal, so an unreadable PNG must be ruled out first. Checking
        // one is enough: if only the other were null, the comparison below would fail.
        ASSERT_FALSE(runs[0].isNull());
        EXPECT_EQ(runs[0], runs[1]);
    }
}

TEST(CallPersonAvatarView, FaceOnTheSeatColourOrTheMascot) {
    struct Case {
        const char* name;
        CallPeople::Seat seat;
        uint32_t head;
        bool mascot;
    };
    // The name decides between face and mascot, not the seat: "Bo Lind" and "Them" share seat 0,
    // and "Kim" and "Someone" share the unknown seat, yet one of each pair is a mascot.
    const Case cases[] = {
        {"Bo Lind", CallPeople::Seat::other(0), 0xF5A55A, false},
        {"Ana", CallPeople::Seat::other(7), 0x3ECF8E, false},
        {"You", CallPeople::Seat::you(), 0x4A9BFF, false},
        {"Kim", CallPeople::Seat::unknown(), 0x919CAD, false},
        {"Them", CallPeople::Seat::other(0), 0xF5A55A, true},
        {"Someone", CallPeople::Seat::unknown(), 0x919CAD, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CallPersonAvatar::headColour(c.seat), c.head);
        auto* avatar = new CallPersonAvatar(c.name, c.seat, 30);
        test::PictureHost host(avatar, 30);
        EXPECT_EQ(avatar->size(), QSize(30, 30));
        EXPECT_EQ(avatar->showsMascot(), c.mascot);
        const QImage image = test::picture(avatar, std::string("avatar-") + c.name);
        if (!c.mascot) {
            EXPECT_GT(share(image, QColor::fromRgb(c.head)), 0.2);
        } else {
            // headColour() still answers for the seat, but the mascot must leave that colour
            // practically out of the picture.
            EXPECT_LT(share(image, QColor::fromRgb(c.head)), 0.01);
        }
        EXPECT_TRUE(avatar->accessibleName().isEmpty());
    }
    // The ring lies outside the face: a size of 22 with a ring makes a widget of 26, two points
    // more on each side. The probe below sits at the left edge at half height, 13 of 26.
    auto* ringed = new CallPersonAvatar("Ana", CallPeople::Seat::other(1), 22, QColor(0xF4, 0x72, 0xB6));
    test::PictureHost host(ringed, 26);
    EXPECT_EQ(ringed->size(), QSize(26, 26));
    const QImage image = test::picture(ringed, "avatar-ringed");
    EXPECT_TRUE(test::near(test::at(image, 0.6, 13), QColor(0xF4, 0x72, 0xB6), 40));
}

}  // namespace
}  // namespace corvane
