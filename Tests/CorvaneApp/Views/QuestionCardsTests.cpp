/*
 * Checks the crash and usage question cards against one table of expected texts, symbols, colours
 * and button names, so a row added there runs through each loop over kinds(). The loops build
 * fresh cards from the row's factory and show them through test::layOut or test::picture before
 * geometry is read or the mouse is used. Answers come back through the callback given to the
 * factory, and the usage card's answers are followed further into a recording UsageCounts. Text
 * scale and language are set by global calls before a card is built; the fixture restores the
 * scale, while the Spanish test restores the language itself.
 */
#include <gtest/gtest.h>

#include <QFontInfo>
#include <QTest>
#include <cmath>
#include <functional>
#include <memory>

#include "CardPictures.hpp"
#include "CorvaneApp/Services/ConsentRules/ConsentServices.hpp"
#include "CorvaneApp/Views/ProblemCard.hpp"
#include "CorvaneApp/Views/QuestionCards.hpp"
#include "Text/Localization.hpp"

namespace corvane {
namespace {

struct QuestionKind {
    const char* name;
    // Builds a new card on each call, so no state such as leaving or a pressed button carries over
    // between checks. An empty Answer is allowed.
    std::function<std::unique_ptr<QuestionCard>(QuestionCard::Answer)> make;
    // A function rather than a stored colour, so the theme is asked when the pixel is compared,
    // not when the table is built.
    std::function<QColor()> accent;  // on the island's dark ground
    std::string expression;
    std::string symbol;
    // The order is part of the check: the list is compared whole with the card's texts(), and
    // index 3 is read as the body in the Spanish test.
    std::vector<std::string> texts;  // caption, title, question, body, note
    std::string no, yes;
};

std::vector<QuestionKind> kinds() {
    return {
        {"crash",
         [](QuestionCard::Answer answer) { return std::make_unique<CrashQuestionCard>(std::move(answer)); },
         [] { return Theme::needs(); },
         "confused",
         "ladybug",
         {"sorry about that", "Corvane quit unexpectedly", "Send crash reports?",
          "When Corvane crashes, a report helps us fix it. Nothing personal is included.",
          "Reports start from the next crash. You can change this in Settings."},
         "Not now",
         "Send reports"},
        {"usage",
         [](QuestionCard::Answer answer) { return std::make_unique<UsageQuestionCard>(std::move(answer)); },
         [] { return Theme::mascotBody(ColorScheme::dark); },
         "curious",
         "chart.bar",
         {"a quick question", "Help make Corvane better", "Share usage counts?",
          "Which features get used and where setup stops, so we know what to fix. Never what you type, say, copy or "
          "see.",
          "Nothing is counted unless you say yes. You can change this in Settings."},
         "Not now",
         "Share counts"},
    };
}

std::vector<std::string> textsOf(const QuestionCard& card) {
    std::vector<std::string> texts;
    for (const CardText* text : card.texts()) texts.push_back(text->text().toStdString());
    return texts;
}

// Compares channel by channel with both ends included and ignores alpha: with tolerance 12, a red
// of 100 accepts 88 to 112.
bool near(QRgb pixel, const QColor& colour, int tolerance) {
    return std::abs(qRed(pixel) - colour.red()) <= tolerance && std::abs(qGreen(pixel) - colour.green()) <= tolerance &&
           std::abs(qBlue(pixel) - colour.blue()) <= tolerance;
}

class QuestionCardTest : public test::CardTest {};

TEST_F(QuestionCardTest, SaysWhatItAsksAndNamesItsButtons) {
    for (const QuestionKind& kind : kinds()) {
        SCOPED_TRACE(kind.name);
        auto card = kind.make({});
        EXPECT_EQ(textsOf(*card), kind.texts);
        EXPECT_EQ(card->noButton()->accessibleName().toStdString(), kind.no);
        EXPECT_EQ(card->yesButton()->accessibleName().toStdString(), kind.yes);
        EXPECT_FALSE(card->noButton()->isProminent());
        EXPECT_TRUE(card->yesButton()->isProminent());
        EXPECT_EQ(card->mascot()->expression(), kind.expression);
        EXPECT_EQ(card->icon()->symbol(), kind.symbol);
        // "Not now" comes first, the prominent answer last, both at the trailing edge.
        test::layOut(*card, 380);
        EXPECT_LT(card->noButton()->geometry().right(), card->yesButton()->geometry().left());
        // QRect::right() is the last pixel inside the rectangle, hence the extra 1: on a card 380
        // wide the button ends at 369, which leaves 370 to 379 as the 10-pixel margin.
        EXPECT_EQ(card->yesButton()->geometry().right(), card->width() - 10 - 1);
    }
}

TEST_F(QuestionCardTest, EachPressAnswersOnceAndALeavingCardTakesNoPress) {
    for (const QuestionKind& kind : kinds()) {
        SCOPED_TRACE(kind.name);
        // Declared before the card because the callback holds a reference to it, so it is
        // destroyed after the card.
        std::vector<bool> answers;
        auto card = kind.make([&answers](bool yes) { answers.push_back(yes); });
        test::layOut(*card, 380);
        QTest::mouseClick(card->noButton(), Qt::LeftButton);
        EXPECT_EQ(answers, std::vector<bool>{false});
        QTest::mouseClick(card->yesButton(), Qt::LeftButton);
        // A second press still gets through: answering does not close the card by itself, only
        // setLeaving(true) does.
        EXPECT_EQ(answers, (std::vector<bool>{false, true}));
        // The host fades the card out: presses while it leaves do nothing.
        card->setLeaving(true);
        QTest::mouseClick(card->yesButton(), Qt::LeftButton);
        // Pressed once by a simulated mouse and once by a direct click(), so the count below has
        // to hold for both routes.
        card->yesButton()->click();
        EXPECT_EQ(answers.size(), 2u);

        // The default card answers nobody and does not mind being pressed.
        auto silent = kind.make({});
        silent->yesButton()->click();
        silent->noButton()->click();
    }
}

// Records each choice and changes nothing else. isEnabled() stays false even after a yes, so a
// repeated choice would show up as a second entry.
class RecordingUsage final : public UsageCounts {
public:
    std::vector<std::pair<bool, UsageOrigin>> choices;
    bool isAvailable() const override { return true; }
    bool isEnabled() const override { return false; }
    void choose(bool on, UsageOrigin origin) override { choices.emplace_back(on, origin); }
};

TEST_F(QuestionCardTest, ShareCountsChoosesCountsFromTheQuestionOnce) {
    RecordingUsage usage;
    UsageQuestionCard* shown = nullptr;
    // As the island answers: the first answer ends the question and the card starts to leave.
    UsageQuestionCard card([&](bool share) {
        answerUsageQuestion(share, usage);
        shown->setLeaving(true);
    });
    // The callback dereferences this pointer, so it must be set before the first press.
    shown = &card;
    test::layOut(card, 380);
    QTest::mouseClick(card.yesButton(), Qt::LeftButton);
    // These two presses arrive after the first answer has set the card leaving, so neither the
    // repeated yes nor the late no may reach usage.
    QTest::mouseClick(card.yesButton(), Qt::LeftButton);
    QTest::mouseClick(card.noButton(), Qt::LeftButton);
    ASSERT_EQ(usage.choices.size(), 1u);
    EXPECT_EQ(usage.choices[0], std::make_pair(true, UsageOrigin::question));

    // Uses the same recorder, whose count must stay at 1: a no is passed to answerUsageQuestion
    // but records no choice.
    UsageQuestionCard declined([&](bool share) { answerUsageQuestion(share, usage); });
    test::layOut(declined, 380);
    QTest::mouseClick(declined.noButton(), Qt::LeftButton);
    EXPECT_EQ(usage.choices.size(), 1u);
}

TEST_F(QuestionCardTest, TextsGrowWithTheScaleWhileTheSymbolAndTheMascotKeepTheirSize) {
    const std::vector<double> bases{10, 14, 12, 11.5, 11};  // caption, title, question, body, note
    for (const QuestionKind& kind : kinds()) {
        std::vector<int> heights;
        for (double scale : {1.0, 1.4}) {
            SCOPED_TRACE(std::string(kind.name) + " at " + std::to_string(scale));
            Theme::setTextScale(scale);
            auto card = kind.make({});
            const QList<CardText*> texts = card->texts();
            // Stops the test on a mismatch, since the loop below indexes texts by the positions in
            // bases.
            ASSERT_EQ(texts.size(), qsizetype(bases.size()));
            // Sizes are rounded to whole pixels with halves going up: the body's 11.5 becomes 12
            // at scale 1, and 16.1 becomes 16 at 1.4.
            for (size_t i = 0; i < bases.size(); ++i)
                EXPECT_EQ(texts[qsizetype(i)]->textFont().pixelSize(), int(std::lround(bases[i] * scale))) << i;
            EXPECT_EQ(card->icon()->symbolSize(), 11);
            EXPECT_EQ(card->icon()->size(), QSize(24, 24));
            EXPECT_EQ(card->mascot()->width(), 40);
            for (ColorScheme scheme : {ColorScheme::dark, ColorScheme::light}) {
                const std::string name = std::string("question-") + kind.name + (scale > 1 ? "-1.4" : "-1") +
                                         (scheme == ColorScheme::dark ? "-dark" : "-light");
                const QImage image = test::picture(*card, 380, scheme, name);
                // The mascot is drawn in the accent, its eyes aside.
                const QRect mascot = card->mascot()->geometry();
                // The usage mascot has a separate body colour for the light scheme, while the
                // crash card is held to the same accent in both. Wrapping the literal in
                // std::string compares characters instead of pointers.
                const QColor accent = scheme == ColorScheme::dark         ? kind.accent()
                                      : kind.name == std::string("usage") ? Theme::mascotBody(ColorScheme::light)
                                                                          : kind.accent();
                // The picture has two pixels per layout unit and pixel() counts real pixels, so
                // positions are doubled: a mascot at (10, 10) is sampled at (32, 84).
                EXPECT_TRUE(near(image.pixel(2 * (mascot.left() + 6), 2 * (mascot.top() + 4 + 28)), accent, 12));
            }
            heights.push_back(card->height());
        }
        // Index 0 is the height at scale 1 and index 1 the height at 1.4, both at width 380, so
        // larger text must make the card taller.
        EXPECT_GT(heights[1], heights[0]) << kind.name;
    }
}

TEST_F(QuestionCardTest, ALongTranslatedBodyWrapsInsteadOfBeingCut) {
    l10n::setUp("es");
    for (const QuestionKind& kind : kinds()) {
        SCOPED_TRACE(kind.name);
        auto card = kind.make({});
        test::picture(*card, 300, ColorScheme::dark, std::string("question-") + kind.name + "-es");
        const CardText* body = card->body();
        // Guards the checks below, which would otherwise measure the English body.
        EXPECT_NE(body->text().toStdString(), kind.texts[3]) << "the Spanish catalogue has the body";
        const TextMeasure oneLine = body->measure(std::nullopt);
        // Measured without a width limit, the text is wider than its label, so it has to wrap. The
        // next two checks require the label to be as tall as the wrapped text needs and at least
        // two font heights.
        EXPECT_GT(oneLine.width, body->width());
        EXPECT_GE(body->height(), body->heightForWidth(body->width()));
        EXPECT_GE(body->height(), 2 * int(QFontMetrics(body->textFont()).height()));
    }
    // The fixture resets only the text scale, so later tests that compare English texts depend on
    // this call.
    l10n::setUp("en");
}

// The questions' mascot breathes (an occasional blink) while it is on screen; the island asked to
// move less keeps it still, and so does a problem card's face.
TEST_F(QuestionCardTest, TheMascotBlinksOnScreenUnlessTheIslandMovesLess) {
    for (const QuestionKind& kind : kinds()) {
        for (bool less : {false, true}) {
            SCOPED_TRACE(std::string(kind.name) + (less ? " moving less" : ""));
            auto card = kind.make({});
            if (less) card->setProperty("reduceMotion", true);
            // No blinking is scheduled before the card is shown; layOut shows it, and hide() below
            // must clear the interval again.
            EXPECT_EQ(card->mascot()->blinkInterval(), std::nullopt);
            test::layOut(*card, 380);
            EXPECT_EQ(card->mascot()->blinkInterval(), less ? std::nullopt : std::optional<double>(6.5));
            EXPECT_EQ(card->mascot()->lid(), 1);
            card->hide();
            EXPECT_EQ(card->mascot()->blinkInterval(), std::nullopt);
        }
    }
    ProblemCard problem(ProblemCard::Fields{
        "bolt", "Keep awake stopped.", ProblemCard::Tone::stopped, std::nullopt, {}, std::string("stressed")});
    test::layOut(problem, 380);
    auto* face = dynamic_cast<CardMascot*>(problem.lead());
    ASSERT_NE(face, nullptr);
    // Makes the next check meaningful: the face has no blink interval although it is on screen and
    // reduceMotion was not set here.
    EXPECT_TRUE(face->isVisible());
    EXPECT_EQ(face->blinkInterval(), std::nullopt);
}

}  // namespace
}  // namespace corvane
