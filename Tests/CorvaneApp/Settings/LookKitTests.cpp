/*
 * Exercises the widgets that the settings pages are built from: rows, switches, buttons, menus,
 * labels, pages and the sidebar. The fixture shows a window with one toggle row; tests click and
 * type into it or build further widgets, then check state, sizes and what a screen reader is told.
 * Text scale is shared by all widgets through Theme, so the fixture resets it around each test,
 * and a widget must be built or shown again after a change to follow it. The picture tests also
 * render widgets into image files in the screens folder.
 */
#include <gtest/gtest.h>

#include <QAccessible>
#include <QGraphicsOpacityEffect>
#include <QMenu>
#include <QTest>
#include <QVBoxLayout>
#include <functional>
#include <memory>

#include "CorvaneApp/Settings/Look/LookControls.hpp"
#include "CorvaneApp/Settings/Look/LookLabels.hpp"
#include "CorvaneApp/Settings/Look/LookMotion.hpp"
#include "CorvaneApp/Settings/Look/LookPage.hpp"
#include "CorvaneApp/Settings/Look/LookRows.hpp"
#include "CorvaneApp/Settings/LookSidebar.hpp"
#include "IslandKit/Theme/Theme.hpp"
#include "Support/Services/Application.hpp"
#include "Support/TestEnvironment.hpp"
#include "Support/Wait.hpp"

namespace corvane {
namespace {

using test::waitUntil;

class LookKitTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::ensureApplication();
        // The scale is global to the process; a test that failed halfway at 1.4 must not change
        // the sizes seen by the next one.
        Theme::setTextScale(1.0);
        window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(10, 10, 10, 10);
        row = new LookToggleRow(QStringLiteral("Sounds"), QStringLiteral("A chime when an agent finishes."), false);
        layout->addWidget(row);
        window->resize(420, 120);
        window->show();
        // Waits for a real width as well as visibility, because the clicks are placed by the row's
        // geometry, which is settled by the first layout.
        ASSERT_TRUE(waitUntil([&] { return row->isVisible() && row->width() > 100; }));
    }
    void TearDown() override { Theme::setTextScale(1.0); }

    std::unique_ptr<QWidget> window;
    LookToggleRow* row = nullptr;
};

TEST_F(LookKitTest, AClickOnTheRowFlipsAtOnceAndOnTheSwitchWithMotion) {
    std::vector<bool> told;
    QObject::connect(row, &LookToggleRow::toggled, [&](bool on) { told.push_back(on); });
    // Lands near the left edge, on the row itself and away from the switch.
    QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(20, row->height() / 2));
    EXPECT_TRUE(row->isOn());
    EXPECT_FALSE(row->toggle()->isAnimating());
    // 1.0 is the knob's end position for on and 0.0 the one for off; a click on the row puts it
    // there without any motion.
    EXPECT_DOUBLE_EQ(row->toggle()->knobPosition(), 1.0);

    // The middle of the 30 by 18 switch.
    QTest::mouseClick(row->toggle(), Qt::LeftButton, {}, QPoint(15, 9));
    // The value changes at the click, while the knob is still on its way; code that reads isOn()
    // need not wait for the animation.
    EXPECT_FALSE(row->isOn());
    EXPECT_TRUE(row->toggle()->isAnimating());
    // Still above 0.0 right after the click, which shows that the knob slides from its old place
    // instead of jumping.
    EXPECT_GT(row->toggle()->knobPosition(), 0.0);
    ASSERT_TRUE(waitUntil([&] { return !row->toggle()->isAnimating(); }));
    EXPECT_NEAR(row->toggle()->knobPosition(), 0.0, 0.01);
    EXPECT_EQ(told, (std::vector<bool>{true, false}));

    // A value set from outside jumps and tells nobody.
    row->setOn(true);
    EXPECT_FALSE(row->toggle()->isAnimating());
    // Still the two entries from the clicks, so code may load a stored value into the row without
    // being called back for it.
    EXPECT_EQ(told.size(), 2u);
}

TEST_F(LookKitTest, ADisabledRowIsDimmedAndInert) {
    row->setEnabled(false);
    // The dimming is an opacity effect on the row, present while it is disabled and removed again
    // on enabling, as the last check shows.
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(row->graphicsEffect());
    ASSERT_TRUE(effect);
    EXPECT_DOUBLE_EQ(effect->opacity(), kLookDisabledOpacity);
    QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(20, row->height() / 2));
    // Both targets are tried, since a click on the row and one on the switch take different paths
    // in the test above.
    QTest::mouseClick(row->toggle(), Qt::LeftButton, {}, QPoint(15, 9));
    EXPECT_FALSE(row->isOn());
    row->setEnabled(true);
    EXPECT_EQ(row->graphicsEffect(), nullptr);
}

TEST_F(LookKitTest, TextsFollowTheTextScaleAndSymbolsDoNot) {
    Theme::setTextScale(1.4);
    // Built after the scale changed, unlike the fixture's row, which was built at 1.0 and has to
    // catch up further down.
    auto* bigger = new LookToggleRow(QStringLiteral("Sounds"), std::nullopt, false, window.get());
    EXPECT_EQ(bigger->titleLabel()->font().pixelSize(), Theme::scaledFont(12).pixelSize());
    EXPECT_EQ(Theme::scaledFont(12).pixelSize(), 17);  // 16.8 rounded
    // The switch keeps its 30 by 18 pixels at scale 1.4; scaled along it would be 42 by 25.
    EXPECT_EQ(bigger->toggle()->size(), QSize(30, 18));
    // The first row re-reads the scale when it is shown again.
    row->hide();
    row->show();
    // The same 17 pixels as the row built at this scale, so hiding and showing is enough to
    // refresh a row.
    EXPECT_EQ(row->titleLabel()->font().pixelSize(), 17);
}

TEST_F(LookKitTest, ControlsGrowWithTheirTextAndValuesCutInTheMiddle) {
    LookChip shortChip(QStringLiteral("On"));
    LookChip longChip(QStringLiteral("A much longer choice than the other one"));
    // The hint follows the text, so a long choice is not squeezed into the width of a short one.
    EXPECT_GT(longChip.sizeHint().width(), shortChip.sizeHint().width() + 100);
    LookChip arrows(QStringLiteral("On"), true);
    // The arrows add a fixed 12 pixels to the hint of the same text.
    EXPECT_EQ(arrows.sizeHint().width(), shortChip.sizeHint().width() + 12);

    LookValue value(QStringLiteral("/home/someone/projects/a-very-long-folder-name/and-deeper/still/policy.yaml"));
    value.resize(150, 40);
    QStringList lines = value.shownLines();
    // Stops the test here on a wrong count, because back() below needs a line to read.
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines.back().endsWith(QStringLiteral("policy.yaml")));
    // The ellipsis stands within the last line while the file name after it survives: the middle
    // of the path is given up, not its end.
    EXPECT_TRUE(lines.back().contains(QChar(0x2026)));
    value.resize(2000, 40);
    // With room for the whole path there is a single line, so the split depends on the current
    // width and not on the text alone.
    EXPECT_EQ(value.shownLines().size(), 1);
    // A screen reader hears the value as a label that reads it, also after a change.
    value.setText(QStringLiteral("v1.0 (7)"));
    QAccessibleInterface* told = QAccessible::queryAccessibleInterface(&value);
    ASSERT_TRUE(told);
    EXPECT_EQ(told->role(), QAccessible::StaticText);
    EXPECT_EQ(told->text(QAccessible::Name), QStringLiteral("v1.0 (7)"));

    EXPECT_EQ(LookStatus(true, QStringLiteral("Connected")).dotColour(), Theme::on());
    EXPECT_EQ(LookStatus(false, QStringLiteral("Not connected")).dotColour(), Theme::needs());
}

TEST_F(LookKitTest, ADefaultButtonAnswersReturnAndADisabledOneDoesNot) {
    auto* button = new LookButton(QStringLiteral("Save"), {true, false, true}, window.get());
    button->show();
    int clicks = 0;
    QObject::connect(button, &QAbstractButton::clicked, [&] { ++clicks; });
    window->activateWindow();
    // Return is sent to the window, and a default button answers for its window, so the window
    // must be active before the key is sent.
    ASSERT_TRUE(waitUntil([&] { return window->isActiveWindow(); }));
    // Goes to the window and not to the button, so the click can come only from the button's role
    // as default.
    QTest::keyClick(window.get(), Qt::Key_Return);
    EXPECT_EQ(clicks, 1);
    button->setEnabled(false);
    QTest::keyClick(window.get(), Qt::Key_Return);
    // The count stays at 1: the disabled button lets the second Return pass without a click.
    EXPECT_EQ(clicks, 1);
    ASSERT_TRUE(qobject_cast<QGraphicsOpacityEffect*>(button->graphicsEffect()));
}

TEST_F(LookKitTest, AMenuChecksOneChoiceAndShowsIt) {
    LookMenu menu(QStringLiteral("Important"));
    menu.addChoice(QStringLiteral("Off"), false);
    QAction* important = menu.addChoice(QStringLiteral("Important"), true);
    QAction* all = menu.addChoice(QStringLiteral("All"), false);
    // Triggers the action as a user's choice would; the shown value and both check marks must
    // follow from that alone.
    all->trigger();
    EXPECT_EQ(menu.value(), QStringLiteral("All"));
    EXPECT_TRUE(all->isChecked());
    EXPECT_FALSE(important->isChecked());
}

// A screen reader hears what a row's button acts on: the row's title as its description, unless
// the button says it already or describes itself; a switch or a menu keeps its own.
TEST_F(LookKitTest, ARowsButtonIsDescribedByTheRowsTitle) {
    const struct {
        const char* name;
        // Makes a fresh widget for each case, because the row built around it takes it over and
        // deletes it at the end of the loop step.
        std::function<QWidget*()> make;
        QString description;
    } cases[] = {
        {"a button", [] { return new LookButton(QStringLiteral("Ask")); },
         QStringLiteral("Ask for everything Corvane uses")},
        {"a button describing itself",
         [] {
             auto* button = new LookButton(QStringLiteral("Play"));
             button->setAccessibleDescription(QStringLiteral("Plays the sound"));
             return button;
         },
         QStringLiteral("Plays the sound")},
        {"a button named as the row", [] { return new LookButton(QStringLiteral("Ask for everything Corvane uses")); },
         QString()},
        {"a switch", [] { return new LookSwitch(); }, QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget* trailing = c.make();
        LookRow row(QStringLiteral("Ask for everything Corvane uses"), std::nullopt, trailing);
        // The row sets the description while it is being built, so a button must carry its own
        // text and description before it is handed over.
        EXPECT_EQ(trailing->accessibleDescription(), c.description);
    }
    LookMenu menu(QStringLiteral("Important"));
    // Read before the row exists; comparing with it shows that the row left the menu's description
    // alone, whatever it says.
    const QString value = menu.accessibleDescription();
    LookRow row(QStringLiteral("Sounds"), std::nullopt, &menu);
    EXPECT_EQ(menu.accessibleDescription(), value);
    // The row is declared after the menu and so destroyed first. As the menu's parent it would
    // delete a menu that lives on the stack, so the menu is taken back before that.
    row.layout()->removeWidget(&menu);
    menu.setParent(nullptr);
}

TEST_F(LookKitTest, LearnMoreIsNothingALinkOrAMenu) {
    // With no pages to link to, the widget hides itself and asks for no space, so a header can
    // hold it without checking first.
    LookLearnMore none({});
    EXPECT_TRUE(none.isHidden());
    EXPECT_EQ(none.sizeHint(), QSize(0, 0));
    LookLearnMore one({FeaturePage::codingAgents});
    // A single page needs no choice: there is no menu, and the tooltip and the accessible name say
    // which page it is.
    EXPECT_EQ(one.menu(), nullptr);
    EXPECT_EQ(one.toolTip(), QStringLiteral("Opens “Coding agents” on corvane.app, in your browser."));
    EXPECT_EQ(one.accessibleName(), QStringLiteral("Learn more about Coding agents, on the website"));
    LookLearnMore several({FeaturePage::mediaAndSound, FeaturePage::today});
    // With two or more pages a menu lists them in the order given, and the accessible name turns
    // general.
    ASSERT_TRUE(several.menu());
    ASSERT_EQ(several.menu()->actions().size(), 2);
    EXPECT_EQ(several.menu()->actions()[1]->text(), QStringLiteral("Calendar and meetings"));
    EXPECT_EQ(several.accessibleName(), QStringLiteral("Learn more on the website"));
}

// A screen reader meets the page's title and a group's label as headings that read their own
// words, never a node that only says "heading".
TEST_F(LookKitTest, TitlesAndGroupLabelsAreHeadingsReadAsWritten) {
    LookPageHeader header(QStringLiteral("General"), QStringLiteral("How Corvane starts"), {});
    LookGroupLabel group(QStringLiteral("Startup"));
    struct Case {
        QWidget* widget;
        QString name;
    };
    // The header's title is found as the first LookText inside it; a header without one gives
    // null, which the assertion in the loop catches.
    for (const Case& c :
         {Case{header.findChild<LookText*>(), QStringLiteral("General")}, Case{&group, QStringLiteral("Startup")}}) {
        SCOPED_TRACE(c.name.toStdString());
        ASSERT_TRUE(c.widget);
        QAccessibleInterface* told = QAccessible::queryAccessibleInterface(c.widget);
        ASSERT_TRUE(told);
        EXPECT_EQ(told->role(), QAccessible::Heading);
        EXPECT_EQ(told->text(QAccessible::Name), c.name);
        EXPECT_NE(told->text(QAccessible::Description), QStringLiteral("heading"));
    }
}

TEST_F(LookKitTest, MoreOptionsShowOnlyOnPagesBuiltWithThem) {
    LookPage plain({QStringLiteral("Agents"), QStringLiteral("Sub"), {}}, false, false, {});
    // Callers must expect null here, on a page built without the more-options part.
    EXPECT_EQ(plain.moreButton(), nullptr);
    LookPage page({QStringLiteral("General"), QStringLiteral("Sub"), {}}, true, false, {SettingsAnchor::diagnostics});
    ASSERT_TRUE(page.moreButton());
    EXPECT_EQ(page.moreButton()->label(), QStringLiteral("More options"));
    page.openForReveal(SettingsAnchor::sounds);
    // The sounds anchor is not in the list given to the page, so revealing it leaves the part
    // closed; diagnostics is in it and opens the part, which also changes the button's label.
    EXPECT_FALSE(page.moreOptionsOpen());
    page.openForReveal(SettingsAnchor::diagnostics);
    EXPECT_TRUE(page.moreOptionsOpen());
    EXPECT_EQ(page.moreButton()->label(), QStringLiteral("Fewer options"));
}

// A row is as tall as its texts need at the width it is given: every line of a wrapping subtitle
// stands inside the row, whatever the trailing control beside it, from the first layout on.
TEST_F(LookKitTest, ARowHoldsEveryLineOfItsSubtitle) {
    const QString longText = QStringLiteral(
        "Keeps the island on the display that carries the top panel, and moves it along when the panel moves to "
        "another display; a note long enough to wrap onto several lines beside a wide control.");
    struct Case {
        const char* name;
        int trailingWidth;  // 0: a switch
        double textScale;
    };
    // Numbers the pictures from 0 to 3, so that one case does not overwrite the picture of
    // another.
    int pictureIndex = 0;
    for (Case c : {Case{"switch", 0, 1.0}, Case{"wide control", 260, 1.0}, Case{"wide control, large text", 260, 1.4},
                   Case{"very wide control", 300, 1.0}}) {
        SCOPED_TRACE(c.name);
        // Has to come before the page and its rows are built, since they take their fonts from the
        // scale at that time.
        Theme::setTextScale(c.textScale);
        LookPage page({QStringLiteral("General"), QStringLiteral("Sub"), {}}, false, false, {});
        LookRow* measured;
        if (c.trailingWidth == 0) {
            measured = new LookToggleRow(QStringLiteral("Show on the main display"), longText, false);
        } else {
            auto* wide = new LookButton(QStringLiteral("Wide"), {});
            // A fixed width takes a known share of the row: of the page's 640 pixels, 300 go to
            // the control, and the subtitle has to wrap in less than the rest.
            wide->setFixedWidth(c.trailingWidth);
            measured = new LookRow(QStringLiteral("Show on the main display"), longText, wide);
        }
        page.addRow(measured);
        // Stands directly under the measured row, so a row that is too short would show as an
        // overlap.
        auto* below = new LookToggleRow(QStringLiteral("Below"), std::nullopt, false);
        page.addRow(below);
        page.resize(640, 900);
        page.show();
        ASSERT_TRUE(waitUntil([&] { return page.isVisible() && measured->width() > 100; }));
        // Twice the size with a pixel ratio of 2 gives a sharp picture at the same layout; the
        // height ends 40 pixels below the second row.
        QPixmap pixmap(QSize(640, below->geometry().bottom() + 40) * 2);
        pixmap.setDevicePixelRatio(2);
        page.render(&pixmap);
        pixmap.toImage().save(QString::fromStdString(
            (test::screensFolder() / ("settings-row-wrap-" + std::to_string(pictureIndex++) + ".png")).string()));
        LookText* title = measured->titleLabel();
        LookText* subtitle = measured->subtitleLabel();
        ASSERT_TRUE(subtitle);
        QFontMetrics metrics(subtitle->font());
        // Measures the wrapped text apart from the layout, at the width the subtitle really got.
        // The height of 100000 is just a bound too large to matter, so the result is the height
        // that all lines need.
        QRect lines = metrics.boundingRect(QRect(0, 0, subtitle->contentsRect().width(), 100000),
                                           Qt::AlignLeft | Qt::TextWordWrap, longText);
        EXPECT_GE(lines.height(), 2 * metrics.lineSpacing());  // the case wraps
        // The subtitle's box holds all its lines and lies inside the row's content.
        EXPECT_GE(subtitle->contentsRect().height(), lines.height());
        // The contents rectangle leaves out the row's margins, so a subtitle that runs into them
        // fails too.
        QRect content = measured->contentsRect();
        EXPECT_TRUE(content.contains(subtitle->geometry()))
            << subtitle->geometry().y() << "+" << subtitle->geometry().height() << " in " << content.y() << "+"
            << content.height();
        // No empty band between the title and its subtitle.
        EXPECT_LE(subtitle->y() - title->geometry().bottom(), 2 + 1 + 1);
        // The row's height is what its texts need (a line of slack at most), and the next row starts below.
        int needed = title->sizeHint().height() + 2 + lines.height() + 9 + 9;
        // The sum is the title, a gap of 2, the wrapped lines, and 9 above and below. With a title
        // of 15 and three lines of 15 it is 15 + 2 + 45 + 18 = 80, and heights from 80 to 87 pass.
        EXPECT_GE(measured->height(), needed);
        EXPECT_LE(measured->height(), needed + metrics.lineSpacing() / 2);
        EXPECT_GE(below->y(), measured->geometry().bottom());
        // Setting the subtitle again, as pages do when a value changes, leaves the row as it was.
        int height = measured->height();
        subtitle->setText(QStringLiteral("Short."));
        // A changed text posts its layout request instead of acting on it at once, so the row
        // keeps its old height until these events are delivered.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        EXPECT_LT(measured->height(), height);
        subtitle->setText(longText);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        // Back to exactly the first height: the row both shrinks and grows with its text, and
        // nothing adds up over repeated changes.
        EXPECT_EQ(measured->height(), height);
    }
}

// Pictures of the kit at scale 2, at text scale 1 and 1.4, for a person to look at.
TEST_F(LookKitTest, PicturesOfTheKit) {
    for (double scale : {1.0, 1.4}) {
        Theme::setTextScale(scale);
        // Of the two flags after the header, the first gives the page a more-options part and the
        // second opens it from the start.
        LookPage page({QStringLiteral("General"),
                       QStringLiteral("Startup, sounds, updates and diagnostics."),
                       {FeaturePage::mediaAndSound, FeaturePage::today}},
                      true, true, {});
        page.addRow(new LookGroupLabel(QStringLiteral("Startup")));
        page.addRow(new LookToggleRow(QStringLiteral("Launch at login"), std::nullopt, true));
        page.addRow(
            new LookToggleRow(QStringLiteral("Show on the main display"),
                              QStringLiteral("The island follows the display with the top panel; a subtitle long "
                                             "enough to wrap onto a second line."),
                              false));
        auto* menu = new LookMenu(QStringLiteral("Important"));
        menu->addChoice(QStringLiteral("Off"), false);
        menu->addChoice(QStringLiteral("Important"), true);
        page.addRow(new LookRow(QStringLiteral("Sounds"), std::nullopt, menu));
        page.addRow(
            new LookNote(QStringLiteral("Corvane makes no sound. The island still opens when a request needs you.")));
        page.addRow(new LookRow(QStringLiteral("Version"), std::nullopt, new LookValue(QStringLiteral("v1.0 (7)"))));
        page.addRow(
            new LookRow(QStringLiteral("Width"), std::nullopt, new LookSlider(0.5, 0, 1, 0.1, QStringLiteral("50%"))));
        // A row takes one trailing widget, so a status and its button share a plain container,
        // with no margins that would add to the row's height.
        auto* buttons = new QWidget();
        auto* line = new QHBoxLayout(buttons);
        line->setContentsMargins(0, 0, 0, 0);
        line->addWidget(new LookStatus(true, QStringLiteral("Connected")));
        line->addWidget(new LookButton(QStringLiteral("Connect"), {true, false, false}));
        page.addRow(new LookRow(QStringLiteral("Claude Code"), QStringLiteral("~/.claude/settings.json"), buttons));
        auto* again = new QWidget();
        auto* againLine = new QHBoxLayout(again);
        againLine->setContentsMargins(0, 0, 0, 0);
        againLine->addWidget(new LookStatus(false, QStringLiteral("Needs a look")));
        againLine->addWidget(new LookButton(QStringLiteral("Check again")));
        page.addRow(new LookRow(QStringLiteral("Codex"), std::nullopt, again));
        auto* disabled = new LookToggleRow(QStringLiteral("Disabled row"), std::nullopt, true);
        disabled->setEnabled(false);
        page.addRow(disabled);
        // Goes into the more-options part instead of the main list, and is the one row that
        // moreRows() returns below.
        page.addMore(new LookRow(QStringLiteral("Health and diagnostics"), std::nullopt,
                                 new LookButton(QStringLiteral("Copy a report"), {false, true, false})));
        page.resize(640, 760);
        page.show();
        ASSERT_TRUE(waitUntil([&] { return page.isVisible(); }));
        // The open more-options part shows its rows below the button.
        ASSERT_EQ(page.moreRows().size(), 1u);
        QWidget* more = page.moreRows().front();
        ASSERT_TRUE(more->isVisible());
        // A row that was shown but never laid out could be visible and still have next to no
        // height.
        EXPECT_GT(more->height(), 20);
        EXPECT_GT(more->y(), page.moreButton()->y());
        // The 640 by 760 page gives an image of 1280 by 1520 pixels, and the corner check below
        // counts in those image pixels.
        QPixmap pixmap(page.size() * 2);
        pixmap.setDevicePixelRatio(2);
        page.render(&pixmap);
        QImage image = pixmap.toImage();
        auto name = scale == 1.0 ? "settings-kit-1.0.png" : "settings-kit-1.4.png";
        image.save(QString::fromStdString((test::screensFolder() / name).string()));
        // The page ground fills the picture's corner.
        EXPECT_EQ(QColor(image.pixel(4, image.height() - 4)).rgb() & 0xffffff, Theme::ground().rgb() & 0xffffff);
    }
}

TEST_F(LookKitTest, PicturesOfTheSidebar) {
    for (double scale : {1.0, 1.4}) {
        Theme::setTextScale(scale);
        QWidget root;
        // A plain widget does not fill its background by itself; this and the palette put the
        // theme's ground behind the sidebar in the picture.
        root.setAutoFillBackground(true);
        QPalette palette = root.palette();
        palette.setColor(QPalette::Window, Theme::ground());
        root.setPalette(palette);
        root.resize(LookSidebar::kWidth, 380);
        // Has root as its parent, so it is deleted together with it at the end of each loop step.
        auto* sidebar = new LookSidebar(
            std::vector<SettingsPane>(kSidebarSettingsPanes.begin(), kSidebarSettingsPanes.end()), &root);
        sidebar->resize(LookSidebar::kWidth, 380);
        sidebar->setCalls(false);
        sidebar->setSelection(SettingsPane::agents);
        sidebar->setQuery(QStringLiteral("pantalla"));
        root.show();
        // The selection set above can still be sliding into place; a picture taken before it rests
        // would differ from run to run.
        ASSERT_TRUE(waitUntil([&] { return sidebar->isVisible() && !sidebar->isSliding(); }));
        // The width stays the same at both scales, so larger text has to fit into it.
        EXPECT_EQ(sidebar->width(), LookSidebar::kWidth);
        QPixmap pixmap(root.size() * 2);
        pixmap.setDevicePixelRatio(2);
        root.render(&pixmap);
        auto name = scale == 1.0 ? "settings-sidebar-1.0.png" : "settings-sidebar-1.4.png";
        pixmap.toImage().save(QString::fromStdString((test::screensFolder() / name).string()));
    }
}

}  // namespace
}  // namespace corvane
