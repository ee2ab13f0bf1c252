/*
 * Checks the what's-new card in two layers: the arrival timeline, asked for a pose at a given
 * second and row count, and the card widget that plays it. The widget tests share one pattern:
 * build a card around a manual clock, lay it out 380 wide, show it, advance the clock, then call
 * stepArrival before reading the pose and row positions. Advancing the clock and stepping are
 * separate acts, so both are needed before each look. Further tests cover the link to the
 * remaining changes, dismissal, and sizes at two text scales.
 */
#include <gtest/gtest.h>

#include <QGraphicsOpacityEffect>
#include <QTest>

#include "CardPictures.hpp"
#include "CorvaneApp/Views/CardElements.hpp"
#include "CorvaneApp/Views/WhatsNewCard.hpp"
#include "CorvaneApp/Views/WhatsNewRules/WhatsNewLaunch.hpp"
#include "LinkCatcher.hpp"
#include "Support/ManualClock.hpp"

namespace corvane {
namespace {

// The version, label and title are fixed; callers vary the number of rows and the count of changes
// left over for the link. A `more` of 0 gives a card without that link.
WhatsNew::Card cardWith(size_t rows, long long more) {
    WhatsNew::Card card{"1.0.20", "new in 1.0.20", "Sample", {}, more};
    const char* symbols[] = {"calendar", "mic", "moon", "doc.on.clipboard"};
    // The index wraps at the four symbols, so a fifth row would take "calendar" again instead of
    // reading past the array.
    for (size_t i = 0; i < rows; ++i)
        card.items.push_back({symbols[i % 4], "Line " + std::to_string(i + 1) + " of what changed."});
    return card;
}

TEST(WhatsNewArrival, RunsPauseSparklesRowsPauseAndThreeTwinkles) {
    const size_t rows = 3;
    // For three rows this is 0.18 + 0.27 + 0.35 = 0.80 s, and three twinkles of 0.78 s bring the
    // whole arrival to 3.14 s.
    const double twinklesAt = 0.18 + 0.09 * 3 + 0.35;
    EXPECT_NEAR(WhatsNewArrival::duration(rows), twinklesAt + 3 * 0.78, 1e-9);
    // Bounds for the pose at one time. Springs are checked by range; where the lower and upper
    // bound are equal, the value is pinned.
    struct Moment {
        double at;
        std::vector<double> rowsAtLeast, rowsAtMost;
        double sparklesMin, sparklesMax, twinkleMin, twinkleMax;
    };
    // The two late moments fall at 1.08 s, the height of the first twinkle, and at 2.20 s, which
    // is 0.62 s into the second one, when it has faded again.
    const std::vector<Moment> moments{
        {0.0, {0, 0, 0}, {0, 0, 0}, 0, 0, 0, 0},
        {0.1, {0, 0, 0}, {0, 0, 0}, 0, 0, 0, 0},
        // The first row is under way, the third has not started.
        {0.25, {0.05, 0, 0}, {0.9, 0.3, 0}, 0.05, 1.0, 0, 0},
        // The sparkles overshoot on their bouncy spring.
        {0.5, {0.9, 0.8, 0.4}, {1.0, 1.0, 0.99}, 1.0, 1.5, 0, 0},
        {twinklesAt + 0.28, {0.99, 0.99, 0.99}, {1.0, 1.0, 1.0}, 0.98, 1.02, 0.99, 1.0},
        {twinklesAt + 0.78 + 0.62, {0.99, 0.99, 0.99}, {1.0, 1.0, 1.0}, 0.98, 1.02, 0, 0.01},
        {WhatsNewArrival::duration(rows) + 0.01, {1, 1, 1}, {1, 1, 1}, 1, 1, 0, 0},
    };
    for (const Moment& m : moments) {
        SCOPED_TRACE(m.at);
        const WhatsNewPose pose = WhatsNewArrival::at(m.at, rows);
        // Stops the test here on a wrong count, because the loop below indexes the pose by row.
        ASSERT_EQ(pose.rows.size(), rows);
        for (size_t i = 0; i < rows; ++i) {
            EXPECT_GE(pose.rows[i], m.rowsAtLeast[i]) << i;
            EXPECT_LE(pose.rows[i], m.rowsAtMost[i] + 1e-9) << i;
        }
        EXPECT_GE(pose.sparkles, m.sparklesMin);
        EXPECT_LE(pose.sparkles, m.sparklesMax);
        EXPECT_GE(pose.twinkle, m.twinkleMin);
        EXPECT_LE(pose.twinkle, m.twinkleMax);
    }
    // Without rows the twinkles start 0.35 s after the sparkles came in.
    EXPECT_EQ(WhatsNewArrival::at(0.52, 0).twinkle, 0);
    // With no rows the start is 0.18 + 0 + 0.35 = 0.53 s, so 0.52 s lies just before it and 0.73 s
    // is well inside the first twinkle.
    EXPECT_GT(WhatsNewArrival::at(0.53 + 0.2, 0).twinkle, 0.5);
}

class WhatsNewCardTest : public test::CardTest {};

TEST_F(WhatsNewCardTest, AnArrivingCardHidesItsRowsThenBringsThemIn) {
    auto clock = std::make_shared<test::ManualClock>();
    // The options are, in order, the dismiss callback (empty here), whether the card arrives,
    // whether motion is reduced, and the clock. The card gets the same clock object that the test
    // advances.
    WhatsNewCard card(cardWith(3, 2), {{}, true, false, clock});
    test::layOut(card, 380);
    card.show();
    EXPECT_TRUE(card.isArriving());
    // The hop is counted as soon as the card is shown, before the clock has moved.
    EXPECT_EQ(card.mascot()->hops(), 1);
    // Still inside the opening pause, so rows and sparkles must be exactly 0, not merely small.
    clock->advance(0.1);
    card.stepArrival();
    EXPECT_EQ(card.pose().rows, (std::vector<double>{0, 0, 0}));
    EXPECT_EQ(card.pose().sparkles, 0);
    for (QWidget* row : card.rows()) {
        auto* effect = qobject_cast<QGraphicsOpacityEffect*>(row->graphicsEffect());
        ASSERT_NE(effect, nullptr);
        EXPECT_TRUE(effect->isEnabled());
        EXPECT_EQ(effect->opacity(), 0);
        // Hidden rows wait 8 pt below their place.
        EXPECT_EQ(row->y(), 8);
    }
    test::picture(card, 380, ColorScheme::dark, "whats-new-arriving-0.1s");
    clock->advance(0.5);
    card.stepArrival();
    test::picture(card, 380, ColorScheme::dark, "whats-new-arriving-0.6s");
    // The first twinkle at its height: sparkles grown, turned and fully opaque.
    clock->advance(0.18 + 0.09 * 3 + 0.35 + 0.28 - 0.6);
    // The 0.6 s already run is subtracted in the advance, which puts the clock at 1.08 s: 0.80 s
    // to the start of the twinkles plus 0.28 s to the first peak.
    card.stepArrival();
    EXPECT_NEAR(card.pose().twinkle, 1.0, 0.01);
    test::picture(card, 380, ColorScheme::dark, "whats-new-twinkling");
    // A whole duration on top of the 1.08 s already run lands well past the end at 3.14 s.
    clock->advance(WhatsNewArrival::duration(3));
    card.stepArrival();
    EXPECT_FALSE(card.isArriving());
    EXPECT_EQ(card.pose(), WhatsNewArrival::complete(3));
    for (QWidget* row : card.rows()) {
        // The effects stay attached to the rows after the arrival but are switched off.
        EXPECT_FALSE(row->graphicsEffect()->isEnabled());
        EXPECT_EQ(row->y(), 0);
    }
}

TEST_F(WhatsNewCardTest, ACardThatDoesNotArriveIsCompleteAtOnceAndDoesNotHop) {
    // Two ways to skip the sequence: the card was not asked to arrive, or reduced motion overrules
    // the request.
    struct Case {
        const char* name;
        bool arrives;
        bool reduceMotion;
    };
    for (const Case& c : {Case{"static", false, false}, Case{"reduce motion", true, true}}) {
        SCOPED_TRACE(c.name);
        auto clock = std::make_shared<test::ManualClock>();
        WhatsNewCard card(cardWith(2, 0), {{}, c.arrives, c.reduceMotion, clock});
        test::layOut(card, 380);
        card.show();
        // At 0.1 s an arriving card would still have its rows at 0, so a complete pose here shows
        // that no sequence ran.
        clock->advance(0.1);
        card.stepArrival();
        EXPECT_FALSE(card.isArriving());
        EXPECT_EQ(card.pose(), WhatsNewArrival::complete(2));
        EXPECT_EQ(card.mascot()->hops(), 0);
        EXPECT_EQ(card.mascot()->currentLift(), 0);
    }
}

TEST_F(WhatsNewCardTest, CancelledHalfwayEveryRowIsFullyShown) {
    auto clock = std::make_shared<test::ManualClock>();
    auto card = std::make_unique<WhatsNewCard>(cardWith(4, 0), WhatsNewCard::Options{{}, true, false, clock});
    test::layOut(*card, 380);
    card->show();
    clock->advance(0.3);
    card->stepArrival();
    // The premise of the test: if the last row were already in, hiding the card would prove
    // nothing.
    ASSERT_LT(card->pose().rows[3], 1.0);
    // The host removes the card: the sequence ends in its final state, nothing left half faded.
    card->hide();
    // No step lies between hiding and this check, so hiding alone has to end the sequence.
    EXPECT_FALSE(card->isArriving());
    EXPECT_EQ(card->pose(), WhatsNewArrival::complete(4));
    for (QWidget* row : card->rows()) EXPECT_EQ(row->y(), 0);
    // A late step must not pick the timeline up again; at 0.5 s it would put the rows back to
    // partly shown.
    clock->advance(0.2);
    card->stepArrival();
    EXPECT_EQ(card->pose(), WhatsNewArrival::complete(4));
}

TEST_F(WhatsNewCardTest, TheMoreLinkCountsTheRestAndOpensTheVersionsChanges) {
    // A null text means that no link may exist at all.
    struct Case {
        long long more;
        const char* text;
        const char* accessible;
    };
    for (const Case& c : {Case{0, nullptr, nullptr}, Case{1, "and 1 more change", "See 1 more changes on the website"},
                          Case{2, "and 2 more changes", "See 2 more changes on the website"}}) {
        SCOPED_TRACE(c.more);
        WhatsNewCard card(cardWith(1, c.more));
        if (!c.text) {
            EXPECT_EQ(card.moreLink(), nullptr);
            continue;
        }
        ASSERT_NE(card.moreLink(), nullptr);
        EXPECT_EQ(card.moreLink()->text(), QString::fromUtf8(c.text));
        EXPECT_EQ(card.moreLink()->accessibleName(), QString::fromUtf8(c.accessible));
        EXPECT_TRUE(card.moreLink()->toolTip().contains(QStringLiteral("corvane.app")));
    }

    // Created before the click so that it is there to receive the address the link opens.
    test::LinkCatcher catcher;
    WhatsNewCard sample(WhatsNewLaunch::sample());
    test::layOut(sample, 380);
    ASSERT_NE(sample.moreLink(), nullptr);
    QTest::mouseClick(sample.moreLink(), Qt::LeftButton);
    // Comparing the whole list also proves that one click opens one address, and its fragment
    // carries the sample's own version.
    EXPECT_EQ(catcher.opened, QStringList{QStringLiteral("https://corvane.app/changelog#v1.0.20")});
}

TEST_F(WhatsNewCardTest, GotItAndReturnDismissOncePerPress) {
    int dismissed = 0;
    // The counter is never reset, so each expected number below is a running total.
    WhatsNewCard card(cardWith(2, 1), {[&dismissed] { ++dismissed; }});
    test::layOut(card, 380);
    EXPECT_EQ(card.gotIt()->accessibleName(), QStringLiteral("Got it"));
    QTest::mouseClick(card.gotIt(), Qt::LeftButton);
    EXPECT_EQ(dismissed, 1);
    // The key goes to the card itself, not to the button.
    QTest::keyClick(&card, Qt::Key_Return);
    EXPECT_EQ(dismissed, 2);
    // Escape is not a way to dismiss: the total stays at 2.
    QTest::keyClick(&card, Qt::Key_Escape);
    EXPECT_EQ(dismissed, 2);
}

TEST_F(WhatsNewCardTest, PicturesAtBothScalesKeepBadgesAndMascotWhileTextsGrow) {
    std::vector<int> heights;
    for (double scale : {1.0, 1.4}) {
        // The scale is set before the card is built, so fonts and layout start out from it.
        Theme::setTextScale(scale);
        WhatsNew::Card sample = WhatsNewLaunch::sample();
        // Only the first row gets the longer text, which is what lets its height be compared with
        // the second row's below.
        sample.items[0].text += " A longer line wraps inside its row, and the row grows around its badge.";
        WhatsNewCard card(sample);
        // Font sizes are rounded to whole pixels: 14 * 1.4 = 19.6 gives 20.
        EXPECT_EQ(card.title()->textFont().pixelSize(), int(std::lround(14 * scale)));
        for (ColorScheme scheme : {ColorScheme::dark, ColorScheme::light})
            test::picture(card, 380, scheme,
                          std::string("whats-new-sample") + (scale > 1 ? "-1.4" : "-1") +
                              (scheme == ColorScheme::dark ? "-dark" : "-light"));
        EXPECT_EQ(card.mascot()->width(), 40);
        for (QWidget* row : card.rows()) {
            const auto* badge = row->findChild<SymbolTile*>();
            ASSERT_NE(badge, nullptr);
            EXPECT_EQ(badge->size(), QSize(24, 24));
            EXPECT_EQ(badge->symbolSize(), 11);
            // The badge stays centred on its row, however many lines the text takes.
            EXPECT_NEAR(QRectF(badge->geometry()).center().y(), row->height() / 2.0, 1.0);
            // So does the text: a one-line text sits level with the badge.
            const auto* text = row->findChild<CardText*>();
            ASSERT_NE(text, nullptr);
            // The label is exactly as tall as its wrapped text needs at this width, so no line is
            // cut off and no spare space shifts its centre.
            EXPECT_EQ(text->height(), text->heightForWidth(text->width()));
            EXPECT_NEAR(QRectF(text->geometry()).center().y(), row->height() / 2.0, 1.0);
        }
        EXPECT_GT(card.rows()[0]->height(), card.rows()[1]->height());
        heights.push_back(card.height());
    }
    // The first height belongs to scale 1.0 and the second to 1.4, in the order of the loop.
    EXPECT_GT(heights[1], heights[0]);
}

}  // namespace
}  // namespace corvane
