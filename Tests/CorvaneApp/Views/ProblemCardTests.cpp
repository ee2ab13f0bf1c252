#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAccessible>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <cmath>
#include <limits>

#include "CardPictures.hpp"
#include "CorvaneApp/Views/ProblemCard.hpp"

namespace corvane {
namespace {

// A sentence 300 pt wide on one line of 14 pt, wrapping into as many lines as it needs.
TextMeasure sentence(std::optional<double> width) {
    if (!width || *width >= 300) return {300, 14, 11};
    const double lines = std::ceil(300 / std::max(1.0, *width));
    return {std::min(300.0, *width), 14 * lines, 11};
}

TEST(ProblemCardRowPlan, StacksOnlyWhenTheSentenceWouldGetLessThanItsMinimum) {
    const TextMeasure lead{13, 13, 10};
    const TextMeasure button{60, 20, 14};
    const ProblemCardRow::Metrics metrics{180, 7, 5};
    const double inf = std::numeric_limits<double>::infinity();
    // lead 13 + 7 = 20 of indent; beside a 60-pt button, 7 more: 87 before the sentence's room.
    struct Case {
        const char* name;
        std::optional<double> width;
        bool withButton;
        QSizeF size;
        QRectF sentence;
        QPointF lead;
        std::optional<QPointF> button;
    };
    const std::vector<Case> cases{
        {"room 179 stacks", 266, true, {266, 14 * 2 + 5 + 20}, {20, 0, 246, 28}, {0, 1}, QPointF(20, 33)},
        {"room 180 stays on one line", 267, true, {267, 3 + 28}, {20, 3, 180, 28}, {0, 4}, QPointF(207, 0)},
        {"no width is the ideal line",
         std::nullopt,
         true,
         {20 + 300 + 7 + 60, 20},
         {20, 3, 300, 14},
         {0, 4},
         QPointF(327, 0)},
        {"no width without a button", std::nullopt, false, {320, 14}, {20, 0, 300, 14}, {0, 1}, std::nullopt},
        {"narrow without a button wraps", 170, false, {170, 14 * 2}, {20, 0, 150, 28}, {0, 1}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto plan = ProblemCardRow::plan(
            c.width, lead, sentence, c.withButton ? std::optional<TextMeasure>(button) : std::nullopt, metrics);
        EXPECT_EQ(plan.size, c.size);
        EXPECT_EQ(plan.sentence.height(), c.sentence.height());
        EXPECT_EQ(plan.sentence.topLeft(), c.sentence.topLeft());
        EXPECT_EQ(plan.sentence.width(), c.sentence.width());
        EXPECT_EQ(plan.lead, c.lead);
        EXPECT_EQ(plan.button, c.button);
        if (c.button && c.button->y() > 0) {
            // Stacked: the button starts 5 pt under the sentence, at its indent.
            EXPECT_EQ(c.button->y(), plan.sentence.bottom() + 5);
            EXPECT_EQ(plan.size.height(), plan.sentence.height() + 5 + button.height);
        }
    }
    // An infinite width is kept as it is and never stacks; the sentence takes its ideal size.
    const auto wide = ProblemCardRow::plan(inf, lead, sentence, button, metrics);
    EXPECT_EQ(wide.size.width(), inf);
    EXPECT_EQ(wide.sentence.height(), 14);
    ASSERT_TRUE(wide.button);
    EXPECT_EQ(wide.button->y(), 0);
}

class ProblemCardTest : public test::CardTest {};

TEST_F(ProblemCardTest, OffersItsActionOnlyWithBothAButtonAndAnAction) {
    struct Case {
        const char* name;
        bool button;
        bool action;
    };
    for (const Case& c :
         {Case{"button only", true, false}, Case{"action only", false, true}, Case{"both", true, true}}) {
        SCOPED_TRACE(c.name);
        int runs = 0;
        ProblemCard::Fields fields{"lock", "Corvane can't read the clipboard.", ProblemCard::Tone::needs};
        if (c.button) fields.button = "Allow";
        if (c.action) fields.action = [&runs] { ++runs; };
        ProblemCard card(fields);
        test::layOut(card, 360);
        const bool offered = c.button && c.action;
        EXPECT_EQ(card.offersAction(), offered);
        EXPECT_EQ(card.button() != nullptr, offered);
        // A tap anywhere on the card, not only on the pill.
        QTest::mouseClick(card.surface(), Qt::LeftButton, {}, QPoint(4, 4));
        EXPECT_EQ(runs, offered ? 1 : 0);
        EXPECT_EQ(card.accessibleDescription(), offered ? QStringLiteral("Allow") : QString());
        // For assistive technology the card is one element, a button only when it offers the action.
        EXPECT_EQ(qobject_cast<QAbstractButton*>(card.surface()) != nullptr, offered);
        EXPECT_EQ(card.surface()->accessibleName(), QStringLiteral("Corvane can't read the clipboard."));
        // The card itself reads as that push button, named, with no parts of its own to wander
        // through; pressing it runs the action as a tap does.
        QAccessibleInterface* told = QAccessible::queryAccessibleInterface(&card);
        ASSERT_TRUE(told);
        EXPECT_EQ(told->role() == QAccessible::Button, offered);
        EXPECT_EQ(told->text(QAccessible::Name), QStringLiteral("Corvane can't read the clipboard."));
        if (offered) {
            EXPECT_EQ(told->text(QAccessible::Description), QStringLiteral("Allow"));
            EXPECT_EQ(told->childCount(), 0);
            QAccessibleActionInterface* actions = told->actionInterface();
            ASSERT_TRUE(actions);
            EXPECT_TRUE(actions->actionNames().contains(QAccessibleActionInterface::pressAction()));
        } else {
            EXPECT_GT(told->childCount(), 0);
        }

        // The settings line: a push button, the same rule.
        QWidget page;
        setProblemCardLook(&page, ProblemCardLook::settings);
        auto* line = new ProblemCard(fields, &page);
        EXPECT_EQ(line->look(), ProblemCardLook::settings);
        auto* push = qobject_cast<QPushButton*>(line->button());
        EXPECT_EQ(push != nullptr, offered);
        if (push) {
            push->click();
            EXPECT_EQ(runs, 2);
        }
        if (offered) {
            told->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
            EXPECT_EQ(runs, 3);
        }
    }
}

TEST_F(ProblemCardTest, TheLookComesFromTheNearestAncestorThatSetsIt) {
    QWidget window;
    auto* page = new QWidget(&window);
    auto* inner = new QWidget(page);
    ProblemCard::Fields fields{"bolt", "Keep awake stopped.",  ProblemCard::Tone::stopped, std::string("Restart"),
                               [] {},  std::string("stressed")};
    auto* card = new ProblemCard(fields, inner);
    EXPECT_EQ(card->look(), ProblemCardLook::notch);
    // The face takes the icon's place on the island card, 15 × 13.
    auto* face = dynamic_cast<CardMascot*>(card->lead());
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->expression(), "stressed");
    EXPECT_EQ(face->size(), QSize(15, 13));
    EXPECT_EQ(face->tint(), ProblemCard::toneColour(ProblemCard::Tone::stopped));

    setProblemCardLook(&window, ProblemCardLook::settings);
    EXPECT_EQ(card->look(), ProblemCardLook::settings);
    // The plain line ignores icon and face: the tone's own symbol.
    auto* symbol = dynamic_cast<SymbolTile*>(card->lead());
    ASSERT_NE(symbol, nullptr);
    EXPECT_EQ(symbol->symbol(), "exclamationmark.octagon.fill");

    setProblemCardLook(page, ProblemCardLook::notch);
    EXPECT_EQ(card->look(), ProblemCardLook::notch);
    // A card moved out from under the page follows its new ancestors.
    card->setParent(&window);
    EXPECT_EQ(card->look(), ProblemCardLook::settings);
}

TEST_F(ProblemCardTest, SentencesAndTitlesAreShownExactlyAsPassed) {
    const std::string marked = "<b>build</b> failed in ~/src/<i>app</i> &amp; stopped";
    ProblemCard card({"hammer", marked, ProblemCard::Tone::note, std::string("<u>Open</u>"), [] {}});
    EXPECT_EQ(card.sentence()->text(), QString::fromStdString(marked));
    // Measured as the characters written, markup included.
    CardText plain(QStringLiteral("build failed in ~/src/app & stopped"), {11, QFont::Medium}, fixedColour(Qt::white));
    EXPECT_GT(card.sentence()->measure(std::nullopt).width, plain.measure(std::nullopt).width);
    EXPECT_TRUE(card.findChildren<QLabel*>().isEmpty());
}

TEST_F(ProblemCardTest, AHyphenatedWordStaysWholeWhenTheSentenceWraps) {
    ProblemCard card({"wifi", "This computer has no Wi-Fi.", ProblemCard::Tone::needs, std::nullopt, nullptr});
    EXPECT_EQ(card.accessibleName().toStdString(), "This computer has no Wi-Fi.");
    const QFontMetricsF metrics(card.sentence()->textFont());
    const QMargins margins = card.sentence()->contentsMargins();
    auto width = [&](const char* text) {
        return metrics.horizontalAdvance(QString::fromUtf8(text)) + margins.left() + margins.right();
    };
    // Room for the line up to the hyphen and no more: the whole word goes to the next line.
    const double room = width("This computer has no Wi-") + 1;
    ASSERT_LT(room, width("This computer has no Wi-Fi."));
    const TextMeasure wrapped = card.sentence()->measure(room);
    EXPECT_LE(wrapped.width, width("This computer has no") + 1);
    EXPECT_GT(wrapped.height, card.sentence()->measure(std::nullopt).height);
}

TEST_F(ProblemCardTest, PicturesOfBothLooksAndTheStackedRow) {
    QWidget page;
    auto* stack = new QVBoxLayout(&page);
    stack->setContentsMargins(12, 12, 12, 12);
    stack->setSpacing(8);
    const std::vector<ProblemCard::Fields> cards{
        {"lock.shield", "Corvane can't see the calendar.", ProblemCard::Tone::needs, std::string("Allow"), [] {}},
        {"bolt", "Keep awake stopped: the desktop refused to stay awake.", ProblemCard::Tone::stopped,
         std::string("Try again"), [] {}, std::string("stressed")},
        {"info.circle", "Connect an agent to see its sessions here.", ProblemCard::Tone::note},
    };
    for (const auto& fields : cards) stack->addWidget(new ProblemCard(fields, &page));
    for (double scale : {1.0, 1.4}) {
        Theme::setTextScale(scale);
        for (ProblemCardLook look : {ProblemCardLook::notch, ProblemCardLook::settings}) {
            setProblemCardLook(&page, look);
            for (ColorScheme scheme : {ColorScheme::dark, ColorScheme::light}) {
                const std::string name =
                    std::string("problem-") + (look == ProblemCardLook::notch ? "notch" : "settings") +
                    (scale > 1 ? "-1.4" : "-1") + (scheme == ColorScheme::dark ? "-dark" : "-light");
                test::picture(page, 420, scheme, name);
            }
        }
    }
    // At this width the pill fits beside the first sentence and falls under the second one's
    // wrapped text on a narrow card.
    Theme::setTextScale(1.0);
    setProblemCardLook(&page, ProblemCardLook::notch);
    test::picture(page, 420, ColorScheme::dark, "problem-notch-wide");
    auto* first = page.findChildren<ProblemCard*>()[0];
    EXPECT_EQ(first->button()->geometry().right() + 1, first->surface()->width() - 10);
    EXPECT_EQ(first->button()->y() < first->sentence()->geometry().bottom(), true);
    test::picture(page, 250, ColorScheme::dark, "problem-notch-narrow");
    EXPECT_EQ(first->button()->x(), first->sentence()->x());
    EXPECT_EQ(first->button()->y(), first->sentence()->geometry().bottom() + 1 + 5);
}

}  // namespace
}  // namespace corvane
