/*
 * Checks the header row of a card: its geometry, its text scale, what screen readers are told and
 * the colours it draws. Each test puts a header in a host window of a given width and then reads
 * child geometries, accessibility interfaces or pixels of a picture. The text scale is shared by
 * the whole program, so it is set back after each test.
 */
#include <gtest/gtest.h>

#include <QAccessible>
#include <QLabel>

#include "CorvaneApp/Widgets/WidgetPictures.hpp"
#include "CorvaneApp/Widgets/WidgetViews/CardHeader.hpp"
#include "CorvaneApp/Widgets/WidgetViews/WidgetViewKit.hpp"
#include "IslandKit/Theme/Theme.hpp"

namespace corvane {
namespace {

// Initialising this constant registers the environment before the tests run, which is when the
// fonts must be pinned. GoogleTest takes ownership of the object, so nothing here deletes it.
const auto* const environment = ::testing::AddGlobalTestEnvironment(new test::WidgetViewsEnvironment);

// The fixed size keeps the layout from stretching the box, so its geometry can be checked exactly.
QWidget* trailingBox(QSize size) {
    auto* box = new QWidget;
    box->setFixedSize(size);
    return box;
}

class CardHeaderTest : public ::testing::Test {
protected:
    // Runs even when a test fails, so a scale of 2 cannot leak into the next test.
    void TearDown() override { Theme::setTextScale(1); }
};

TEST_F(CardHeaderTest, LaysOutSymbolTitleAndTrailingInOneRow) {
    auto* header = new CardHeader("speaker.wave.2.fill", QStringLiteral("Sound"), trailingBox({40, 12}));
    test::PictureHost host(header, 300);

    EXPECT_EQ(header->height(), CardHeader::minimumHeight);
    EXPECT_EQ(header->symbolView()->geometry(), QRect(0, 0, 14, 20));
    // The title starts after the 14-point symbol column and a gap of 6.
    EXPECT_EQ(header->titleLabel()->x(), 14 + 6);
    EXPECT_EQ(header->titleLabel()->height(), 20);
    // The trailing view sits at the trailing edge, vertically centred, at its own size.
    EXPECT_EQ(header->trailing()->geometry(), QRect(300 - 40, 4, 40, 12));
    // The title keeps its natural width; the flexible space takes the rest.
    EXPECT_LE(header->titleLabel()->width(), header->titleLabel()->sizeHint().width());
}

TEST_F(CardHeaderTest, TitleFollowsTheTextScaleAndTheSymbolDoesNot) {
    const struct {
        double scale;
        int pixelSize;
    } cases[] = {{1.0, 12}, {1.5, 18}, {2.0, 24}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scale);
        // The scale is set before the header is built, so this covers new headers and not one
        // already on screen when the scale changes.
        Theme::setTextScale(c.scale);
        auto* header = new CardHeader("chart.bar", QStringLiteral("Stats"));
        test::PictureHost host(header, 300);
        // The base size of 12 is multiplied by the scale: 12 × 1.5 = 18.
        EXPECT_EQ(header->titleLabel()->textFont().pixelSize(), c.pixelSize);
        EXPECT_EQ(header->titleLabel()->textFont().weight(), QFont::DemiBold);
        EXPECT_EQ(header->symbolView()->width(), CardHeader::symbolColumn);
        // The minimum is a floor, not a fixed height: the row has to grow when a scaled line needs
        // more, or the glyphs would be cut.
        EXPECT_GE(header->height(), CardHeader::minimumHeight);
        EXPECT_GE(header->height(), QFontMetrics(header->titleLabel()->textFont()).height());
    }
}

TEST_F(CardHeaderTest, LongTitleIsCutAndLeavesTheTrailingViewWhole) {
    auto* header =
        new CardHeader("speaker.wave.2.fill",
                       QStringLiteral("A title far longer than the narrow card it heads could ever show on one line"),
                       trailingBox({60, 14}));
    test::PictureHost host(header, 200);

    EXPECT_EQ(header->trailing()->size(), QSize(60, 14));
    // QRect::right() is left + width - 1, so a view that ends exactly at the 200-point edge gives
    // 199.
    EXPECT_EQ(header->trailing()->geometry().right(), 199);
    // The flexible space keeps at least 6 points between the title and the trailing view.
    EXPECT_GE(header->trailing()->x() - header->titleLabel()->geometry().right() - 1, 6);
    // The title stays on one line; wrapping would make the row taller.
    EXPECT_EQ(header->height(), CardHeader::minimumHeight);
}

TEST_F(CardHeaderTest, TitleIsAHeadingForScreenReaders) {
    auto* header = new CardHeader("speaker.wave.2.fill", QStringLiteral("Sound"));
    test::PictureHost host(header, 300);
    QAccessibleInterface* title = QAccessible::queryAccessibleInterface(header->titleLabel());
    // ASSERT ends the test here, since the lines below would dereference a null pointer.
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->role(), QAccessible::Heading);
    EXPECT_EQ(title->text(QAccessible::Name), QStringLiteral("Sound"));
    // The symbol is decoration only.
    QAccessibleInterface* symbol = QAccessible::queryAccessibleInterface(header->symbolView());
    ASSERT_NE(symbol, nullptr);
    EXPECT_NE(symbol->role(), QAccessible::Heading);
}

TEST_F(CardHeaderTest, DrawsTheSymbolInTheRunningColourAndTheTitleInPrimaryText) {
    auto* trailing = new QWidget;
    trailing->setFixedSize(30, 10);
    // A plain child widget does not paint its palette's window colour unless it fills its
    // background, and the red is what the picture is searched for.
    trailing->setAutoFillBackground(true);
    QPalette palette;
    palette.setColor(QPalette::Window, Qt::red);
    trailing->setPalette(palette);
    auto* header = new CardHeader("speaker.wave.2.fill", QStringLiteral("Sound"), trailing);
    test::PictureHost host(header, 240);
    const QImage image = test::picture(header, "card-header");

    // Somewhere inside the symbol's 10-point square the running colour shows.
    bool running = false;
    // Half a point is one pixel at scale 2, so the search skips none. One close match is enough,
    // and the wide tolerance allows for blended edges.
    for (double y = 5; y <= 15 && !running; y += 0.5)
        for (double x = 2; x <= 12 && !running; x += 0.5)
            running = test::near(test::at(image, x, y), Theme::running(), 30);
    EXPECT_TRUE(running);
    // The title's glyphs are drawn in the primary text colour.
    bool primary = false;
    const QRect title = header->titleLabel()->geometry();
    for (double y = title.top(); y < title.bottom() && !primary; y += 0.5)
        for (double x = title.left(); x < title.right() && !primary; x += 0.5)
            primary = test::near(test::at(image, x, y), Theme::textPrimary(header), 40);
    EXPECT_TRUE(primary);
    // x = 225 is the middle of the 30-point red view, which spans 210 to 240.
    EXPECT_TRUE(test::near(test::at(image, 240 - 15, 10), Qt::red, 2));
    // Between the title and the trailing view nothing is drawn.
    EXPECT_TRUE(test::near(test::at(image, (title.right() + 240 - 30) / 2.0, 10), Qt::black, 2));
}

}  // namespace
}  // namespace corvane
