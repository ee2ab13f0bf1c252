/*
 * Draws cards for requests held in the model and checks them by colour: single pixels for button
 * fills, counted pixels for text, and the buttons' own look where the scheme matters. Each test
 * holds a request, builds the session's card, puts it in a state such as showing hints or
 * settling, and takes a named picture. Expected colours are worked out by blending theme colours
 * over the card's tint, so they follow the theme. Lookups by accessible name or object name
 * confirm which parts are present.
 */
#include <QAbstractButton>
#include <QVBoxLayout>
#include <cmath>

#include "CorvaneApp/GateCards/GateCardParts.hpp"
#include "GateCardTestSupport.hpp"

namespace corvane::test {
namespace {

// Registering at namespace scope runs before main's body, so the environment is in place before
// the first test. GoogleTest takes ownership and deletes it; the pointer exists only to give the
// call an initialiser to run in.
const auto* const pinnedFonts = ::testing::AddGlobalTestEnvironment(new PinnedFontsEnvironment);

class GateCardPictureTest : public GateCardTest {};

// Hidden buttons are passed over, so a null result means the user sees no such button. The risky
// test relies on this for Always.
GateButton* button(QWidget& view, const QString& name) {
    for (auto* b : view.findChildren<GateButton*>())
        if (b->accessibleName() == name && b->isVisibleTo(&view)) return b;
    return nullptr;
}

// A point inside a button's fill, clear of its label, in the card's coordinates.
QPointF fillPoint(QWidget& view, QWidget* inside) {
    // Six units in from the left edge at half height: past the rounded corner and outline, and
    // ahead of the centred label.
    const QPoint corner = inside->mapTo(&view, QPoint(0, 0));
    return QPointF(corner.x() + 6, corner.y() + inside->height() / 2.0);
}

TEST_F(GateCardPictureTest, SafeCommandWithAndWithoutHintsAndWhileSettling) {
    // The request is left unanswered for the whole test, so the card keeps its buttons through all
    // three states.
    auto reply = hold("s1", bash("s1", "make deploy"));
    PermissionCardView& view = card("s1");
    ASSERT_EQ(view.form(), PermissionCardView::Form::permission);
    ASSERT_TRUE(view.ownsKeys());

    QImage plain = picture(view, "permission-safe");
    GateButton* approve = button(view, u"Approve"_qs);
    GateButton* deny = button(view, u"Deny"_qs);
    GateButton* always = button(view, u"Always"_qs);
    ASSERT_TRUE(approve && deny && always);
    // Hints are absent until the keyboard is held, even though the card already owns the keys.
    EXPECT_TRUE(approve->hint().isEmpty());
    // The card's tint under the buttons: needs at 8 % on black.
    const QColor ground = over(Theme::needs(), 0.08, Qt::black);
    EXPECT_TRUE(near(at(plain, fillPoint(view, approve)), Theme::done(), 3))
        << at(plain, fillPoint(view, approve)).name().toStdString();
    // Deny is filled with white at 20/255, about 8 %, over the tint, while Always, checked next,
    // has no fill and shows the bare ground.
    EXPECT_TRUE(near(at(plain, fillPoint(view, deny)), over(Qt::white, 20 / 255.0, ground), 3));
    EXPECT_TRUE(near(at(plain, fillPoint(view, always)), ground, 3));
    auto* command = view.findChild<QWidget*>(QStringLiteral("command"));
    ASSERT_TRUE(command);
    // The command is drawn in the code colour.
    int codePixels = 0;
    // The command's corner is in card units and the picture has two pixels per unit, so both
    // bounds are doubled: a command at x 12 and 100 wide is read from pixel 24 to 223.
    const QPoint origin = command->mapTo(&view, QPoint(0, 0));
    for (int y = origin.y() * 2; y < (origin.y() + command->height()) * 2; ++y)
        for (int x = origin.x() * 2; x < (origin.x() + command->width()) * 2; ++x)
            codePixels += near(QColor(plain.pixel(x, y)), Theme::codeText(&view), 12);
    EXPECT_GT(codePixels, 30);
    ASSERT_TRUE(view.findChild<QWidget*>(QStringLiteral("alwaysLine")));
    // A single waiting request must not create the strip at all; findChild would return a hidden
    // one too.
    EXPECT_FALSE(view.findChild<QWidget*>(QStringLiteral("queueStrip")));

    view.setKeyboardHeld(true);
    picture(view, "permission-safe-hints");
    // Looked up again after the state change, so the check reads the button that is visible now
    // instead of relying on the earlier pointer.
    approve = button(view, u"Approve"_qs);
    EXPECT_EQ(approve->hint(), QStringLiteral(" Ctrl+Y"));
    EXPECT_EQ(button(view, u"Deny"_qs)->hint(), QStringLiteral(" Ctrl+N"));
    // Always has no shortcut hint, unlike the other two.
    EXPECT_TRUE(button(view, u"Always"_qs)->hint().isEmpty());

    // While the card settles, Approve is drawn at 45 % over the tint instead of solid, so the
    // pause before it answers can be seen.
    view.settle();
    QImage settling = picture(view, "permission-settling");
    approve = button(view, u"Approve"_qs);
    EXPECT_TRUE(near(at(settling, fillPoint(view, approve)), over(Theme::done(), 0.45, ground), 4))
        << at(settling, fillPoint(view, approve)).name().toStdString();
}

TEST_F(GateCardPictureTest, RiskyCommandHasNoAlwaysAndAnOutlinedRedApprove) {
    auto reply = hold("s1", bash("s1", "git push --force origin main"));
    PermissionCardView& view = card("s1");
    view.setKeyboardHeld(true);
    QImage image = picture(view, "permission-risky");
    // A risky command gets neither the button nor the line describing a rule; the risk line says
    // that it is asked about every time.
    EXPECT_FALSE(button(view, u"Always"_qs));
    EXPECT_FALSE(view.findChild<QWidget*>(QStringLiteral("alwaysLine")));
    auto* risk = view.findChild<QWidget*>(QStringLiteral("riskLine"));
    ASSERT_TRUE(risk);
    EXPECT_EQ(risk->accessibleName(), QStringLiteral("Risky: force push. Corvane asks about this every time."));
    const QColor ground = over(Theme::needs(), 0.08, Qt::black);
    // The weights swap compared with a harmless command: Approve is only a 12 % wash of the danger
    // colour, and Deny takes the solid fill in the primary text colour.
    EXPECT_TRUE(near(at(image, fillPoint(view, button(view, u"Approve"_qs))), over(Theme::danger(), 0.12, ground), 4));
    EXPECT_TRUE(near(at(image, fillPoint(view, button(view, u"Deny"_qs))), Theme::textPrimary(&view), 4));
}

// A risky card built in a window of the light scheme (before the island's dark one holds it) still
// writes Deny in an ink that stands out on the button's fill.
TEST_F(GateCardPictureTest, RiskyDenyReadsOnItsFillInEitherScheme) {
    auto reply = hold("s1", bash("s1", "git push --force origin main"));
    QWidget light;
    light.setLayout(new QVBoxLayout);
    // Pinned before the card is built, because the point is a card that picks up light colours
    // while it is being made.
    Theme::pinColorScheme(&light, ColorScheme::light);
    // Runs the same check on a card from the default setup and on one built in the light window,
    // both for the same session.
    for (PermissionCardView* view : {&card("s1"), &card("s1", 360, &light)}) {
        const GateButton* deny = button(*view, u"Deny"_qs);
        ASSERT_TRUE(deny);
        SCOPED_TRACE(deny->look().bg.name().toStdString());
        // Lightness runs from 0 to 1, and the absolute difference accepts dark on light as well as
        // light on dark: 0.1 on 0.9 differs by 0.8 and passes, 0.4 on 0.6 fails.
        EXPECT_GT(std::abs(deny->look().fg.lightnessF() - deny->look().bg.lightnessF()), 0.5);
    }
}

// A card built in a row before the row joins the island's window (the settings' picture of the
// island builds its rows that way) takes the island's colours once it is shown there.
TEST_F(GateCardPictureTest, ACardBuiltBeforeItsRowJoinsTheWindowTakesTheWindowsColours) {
    auto reply = hold("s1", bash("s1", "make deploy"));
    // Created without a parent, since the test needs a row outside any window. Adding it to the
    // window's layout below hands its ownership to that window.
    auto* row = new QWidget;
    row->setLayout(new QVBoxLayout);
    Theme::pinColorScheme(row, ColorScheme::light);
    PermissionCardView& view = card("s1", 360, row);
    // Confirms that the card really started with light colours; otherwise the dark result at the
    // end would prove nothing.
    ASSERT_EQ(button(view, u"Deny"_qs)->look().fg, Theme::textPrimary(ColorScheme::light));
    CardWindow window;
    window.widget.layout()->addWidget(row);
    window.activate();
    // The colours are read only after the card is visible, as it takes the window's colours on
    // being shown there.
    ASSERT_TRUE(waitUntil([&] { return view.isVisible(); }));
    const GateButton* deny = button(view, u"Deny"_qs);
    ASSERT_TRUE(deny);
    EXPECT_EQ(deny->look().fg, Theme::textPrimary(ColorScheme::dark));
}

TEST_F(GateCardPictureTest, QueueStripShowsWithTwoRequestsWaiting) {
    // Both requests belong to one session, so the second queues behind the first. The strip's
    // count of 2 includes the request the card is showing.
    auto first = hold("s1", bash("s1", "make deploy"));
    auto second = hold("s1", bash("s1", "make test"));
    PermissionCardView& view = card("s1");
    picture(view, "permission-queue");
    auto* strip = view.findChild<QWidget*>(QStringLiteral("queueStrip"));
    ASSERT_TRUE(strip);
    EXPECT_EQ(strip->accessibleName(), QStringLiteral("2 waiting — this card and the rest of the queue"));
}

TEST_F(GateCardPictureTest, QuestionFormsWithAndWithoutHints) {
    auto single = hold("s1", questions("s1", {{{"question", "Which database should the service use?"},
                                               {"header", "Database"},
                                               {"options",
                                                {{{"label", "Postgres"}, {"description", "Relational, with JSON"}},
                                                 {{"label", "SQLite"}, {"description", "One file beside the app"}}}},
                                               {"multiSelect", false}}}));
    PermissionCardView& view = card("s1");
    ASSERT_EQ(view.form(), PermissionCardView::Form::question);
    picture(view, "question-single");
    view.setKeyboardHeld(true);
    picture(view, "question-single-hints");
    // The two options take Ctrl+1 and Ctrl+2, which leaves Ctrl+3 for the free text field. Exactly
    // one badge widget is expected.
    std::vector<QString> badges;
    for (auto* badge : view.findChildren<KeyBadge*>()) badges.push_back(badge->accessibleName());
    EXPECT_EQ(badges, (std::vector<QString>{QStringLiteral("Ctrl+3")}));  // the field's; options draw theirs

    // A separate session, so this question gets a card of its own instead of queueing behind the
    // unanswered one.
    auto multi = hold("s2", questions("s2", {{{"question", "Which checks should run before merging?"},
                                              {"header", "Checks"},
                                              {"options",
                                               {{{"label", "Unit tests"}},
                                                {{"label", "Lint"}, {"description", "clang-format and clang-tidy"}},
                                                {{"label", "Screenshots"}}}},
                                              {"multiSelect", true}}}));
    PermissionCardView& ticks = card("s2");
    ticks.setKeyboardHeld(true);
    // Ticks an option by its label. With multiSelect on, this sends nothing; it only raises the
    // number in the send label to 1.
    ticks.toggle("Screenshots");
    picture(ticks, "question-multi");
    EXPECT_EQ(ticks.sendLabel(), QStringLiteral("Send 1"));
}

}  // namespace
}  // namespace corvane::test
