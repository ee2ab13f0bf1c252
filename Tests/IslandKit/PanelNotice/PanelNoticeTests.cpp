// The info presentation: its compact sides and the presenter's switches, its texts' colours, and
// the progress ring's entry, drawn offscreen at scale 2.
#include <gtest/gtest.h>

#include "IslandKit/PanelNotice/PanelNotice.hpp"
#include "IslandKit/Views/IslandContentView.hpp"
#include "Support/Panel/ManualPanelTimers.hpp"
#include "Support/Pictures/IslandPicture.hpp"
#include "Support/Wait.hpp"

namespace corvane {
namespace {

class PanelNoticeTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { test::ensurePictureApplication(); }

    // Each notice gets manual timers and a fixed cutout of 185 x 24. The positions worked out in
    // the tests below rest on that width, so it must not depend on the machine's screen.
    static std::unique_ptr<PanelNotice> make(PanelNotice::Arguments arguments) {
        auto info = std::make_unique<PanelNotice>(std::move(arguments), std::make_unique<test::ManualPanelTimers>());
        info->presenter().notchlessCutout = [](const PanelScreen&) { return std::optional<QSizeF>(QSizeF(185, 24)); };
        return info;
    }
};

TEST_F(PanelNoticeTest, CompactSidesSwitchThePresentersSides) {
    const InfoLabel icon = InfoLabel::systemImage("bell.badge");
    const InfoLabel own = InfoLabel::systemImage("gear");
    const InfoLabel trailing = InfoLabel::systemImage("checkmark");
    struct Case {
        const char* name;
        std::optional<InfoLabel> icon;
        // Two layers of optional tell three cases apart: not given at all (the icon may stand in),
        // given as none (the side stays empty), and given with a label.
        std::optional<std::optional<InfoLabel>> leading;
        std::optional<InfoLabel> trailing;
        bool leadingOff, trailingOff, skipHide;
        std::optional<QUuid> leadingId;
    };
    // A side is switched off when it has no label to show. Conversion skips the hidden step in the
    // first row, where the icon itself is the leading label, and in the last, which has no label
    // at all; an own or an empty leading side goes through hidden.
    const Case cases[] = {
        {"icon stands beside the housing", icon, std::nullopt, std::nullopt, false, true, true, icon.id()},
        {"own leading label", icon, std::optional<InfoLabel>(own), trailing, false, false, false, own.id()},
        {"leading given as none", icon, std::optional<InfoLabel>(), trailing, true, false, false, std::nullopt},
        {"nothing at all", std::nullopt, std::nullopt, std::nullopt, true, true, true, std::nullopt},
    };
    for (const Case& c : cases) {
        PanelNotice::Arguments arguments;
        arguments.icon = c.icon;
        arguments.title = "Build finished";
        arguments.compactLeading = c.leading;
        arguments.compactTrailing = c.trailing;
        auto info = make(arguments);
        EXPECT_EQ(info->presenter().disableCompactLeading(), c.leadingOff) << c.name;
        EXPECT_EQ(info->presenter().disableCompactTrailing(), c.trailingOff) << c.name;
        EXPECT_EQ(info->shouldSkipHideWhenConverting(), c.skipHide) << c.name;
        // Comparing identities, not pictures, shows that the leading label is the very one passed
        // in. With no leading label the answer must be empty too.
        EXPECT_EQ(info->compactLeading() ? std::optional<QUuid>(info->compactLeading()->id()) : std::nullopt,
                  c.leadingId)
            << c.name;
    }

    PanelNotice::Arguments none;
    none.title = "Quiet";
    auto info = make(none);
    // Both sides off: compact hides instead of showing.
    info->compact(test::pictureScreen());
    EXPECT_EQ(info->presenter().state(), PanelState::hidden);
    EXPECT_EQ(info->presenter().window(), nullptr);
    // Setting the trailing label later also turns that side on in the presenter, so the same
    // compact call that just ended in hidden now shows the island. Clearing the label switches the
    // side off again.
    info->setCompactTrailing(trailing);
    EXPECT_FALSE(info->presenter().disableCompactTrailing());
    info->compact(test::pictureScreen());
    EXPECT_EQ(info->presenter().state(), PanelState::compact);
    info->setCompactTrailing(std::nullopt);
    EXPECT_TRUE(info->presenter().disableCompactTrailing());
}

TEST_F(PanelNoticeTest, LabelsCompareByPictureAndAreEachANewIdentity) {
    // Two separate numbers of equal value, because labels must compare by the number's present
    // value and not by which object holds it. Raising one to 0.6 is then enough to make the labels
    // differ.
    auto half = std::make_shared<ObservableNumber>(0.5);
    auto alsoHalf = std::make_shared<ObservableNumber>(0.5);
    const auto a = InfoLabel::progress(half, std::nullopt, [] { return new QWidget; });
    const auto b = InfoLabel::progress(alsoHalf);
    EXPECT_EQ(a.iconStyle(), b.iconStyle()) << "overlays are not compared";
    alsoHalf->setValue(0.6);
    EXPECT_NE(a.iconStyle(), b.iconStyle());
    // Views built by a function cannot be compared by content, so two such styles differ even when
    // their functions read the same; a style still equals itself.
    const auto c = InfoLabel::customView([] { return new QWidget; });
    const auto d = InfoLabel::customView([] { return new QWidget; });
    EXPECT_NE(c.iconStyle(), d.iconStyle());
    EXPECT_EQ(c.iconStyle(), c.iconStyle());
    const QImage image(4, 4, QImage::Format_ARGB32);
    // One image in two labels: the styles are equal, but each label has an id of its own.
    const auto e = InfoLabel::image(image), f = InfoLabel::image(image);
    EXPECT_EQ(e.iconStyle(), f.iconStyle());
    EXPECT_NE(e.id(), f.id());
    // The tint is part of the picture, so the same symbol with and without a colour is not equal.
    EXPECT_NE(InfoLabel::systemImage("gear", QColor(Qt::red)).iconStyle(), InfoLabel::systemImage("gear").iconStyle());
}

TEST_F(PanelNoticeTest, TextColoursFollowTheStyleUnlessSet) {
    struct Case {
        PanelStyle style;
        std::optional<QColor> textColor;
        QColor title, description;
    };
    // The description takes the title's colour at half strength, both in the notch style and
    // wherever a colour is set. A floating notice with no colour set uses the scheme's secondary
    // colour instead, at 0.55.
    QColor halfWhite(Qt::white), halfRed(Qt::red), secondary(Qt::white);
    halfWhite.setAlphaF(0.5f);
    halfRed.setAlphaF(0.5f);
    secondary.setAlphaF(0.55f);
    const Case cases[] = {
        {PanelStyle::notch(), std::nullopt, Qt::white, halfWhite},
        {PanelStyle::notch(), QColor(Qt::red), Qt::red, halfRed},
        {PanelStyle::floating(), QColor(Qt::red), Qt::red, halfRed},
        {PanelStyle::floating(), std::nullopt, Qt::white, secondary},  // the dark scheme's foreground
    };
    for (const Case& c : cases) {
        PanelNotice::Arguments arguments;
        arguments.title = "Build finished";
        auto info = make(arguments);
        info->setTextColor(c.textColor);
        QWidget host;
        // Pinned to dark so that the last row does not depend on the colour scheme of the machine
        // that runs the test.
        Theme::pinColorScheme(&host, ColorScheme::dark);
        PanelEnvironment::setNotchStyle(&host, c.style);
        auto* row = static_cast<InfoView*>(info->presenter().expandedContent());
        // The row reads style and scheme from its parents, so it has to hang under the host before
        // its colours are asked for.
        row->setParent(&host);
        EXPECT_EQ(row->titleColor(), c.title);
        EXPECT_EQ(row->descriptionColor(), c.description);
        EXPECT_EQ(row->sizeHint().height(), 40);
        // The host is destroyed before the notice at the end of each round and would delete the
        // row as its child, while the presenter still refers to it. Taking the row out first
        // prevents that.
        row->setParent(nullptr);
    }
}

TEST_F(PanelNoticeTest, RingEntersFromTheTopClockwise) {
    auto progress = std::make_shared<ObservableNumber>(0.5);
    const QColor orange(255, 128, 0);
    PanelNotice::Arguments arguments;
    arguments.icon = InfoLabel::progress(progress, orange);
    arguments.title = "Uploading";
    arguments.description = "Half of the files are there";
    arguments.hoverBehavior = PanelHoverBehavior::increaseShadow();
    auto info = make(arguments);
    // The first picture is taken to get the content built and laid out; the ring and its position
    // are looked up after it.
    test::pictureOf(info->presenter(), test::pictureScreen(), PanelState::expanded);
    auto* row = static_cast<InfoView*>(info->presenter().expandedContent());
    ASSERT_NE(row->iconView(), nullptr);
    ProgressRing* ring = row->iconView()->ring();
    ASSERT_NE(ring, nullptr);
    EXPECT_EQ(ring->thickness(), 4);
    double now = 0;
    // The ring asks this function for the time, so setting the variable moves the entry to an
    // exact moment without waiting.
    ring->setClock([&] { return now; });
    const QPointF centre = ring->mapTo(info->presenter().window(), QRectF(ring->rect()).center());
    // From the centre, 20 - 2 - 2 = 16 is the middle line of the stroke, the place where a sample
    // is least touched by smoothed edges.
    const double radius = 16;  // 40-pt label, 2 pt of padding, half the 4-pt stroke

    struct Moment {
        double seconds;
        const char* name;
    };
    // One moment lies before the entry delay and one after the entry has ended, so neither picture
    // catches the arc in motion.
    for (const Moment& moment : {Moment{0.05, "entry-0.05s"}, Moment{1.0, "entry-1s"}}) {
        now = moment.seconds;
        const test::IslandPicture picture =
            test::pictureOf(info->presenter(), test::pictureScreen(), PanelState::expanded, {});
        test::savePicture(picture, std::string("info-ring-") + moment.name);
        // Half a turn clockwise from the top covers the right side and leaves the left one bare.
        // The top sample is taken 1 to the right, just inside the beginning of the arc.
        const QColor right = picture.at(centre.x() + radius, centre.y());
        const QColor left = picture.at(centre.x() - radius, centre.y());
        const QColor top = picture.at(centre.x() + 1, centre.y() - radius);
        // The track: white at 0.3 over black, everywhere the arc is not.
        EXPECT_NEAR(left.red(), 77, 6) << moment.name;
        EXPECT_NEAR(left.green(), 77, 6) << moment.name;
        if (moment.seconds < ProgressRing::entryDelay) {
            EXPECT_NEAR(right.red(), 77, 6) << moment.name << " only the track";
            EXPECT_NEAR(top.red(), 77, 6) << moment.name << " only the track";
        } else {
            // Orange, lighter at the top (15 % toward white) than at the side.
            EXPECT_GT(right.red(), 240) << moment.name;
            EXPECT_LT(right.blue(), 40) << moment.name;
            EXPECT_GT(top.green(), right.green()) << moment.name;
            EXPECT_GT(top.red(), 240) << moment.name;
        }
    }
    // The curve itself: nothing before the delay, all of it 0.9 s after the ring appeared.
    EXPECT_EQ(ProgressRing::entryProgress(0.05), 0);
    EXPECT_GT(ProgressRing::entryProgress(0.3), 0.5);
    EXPECT_EQ(ProgressRing::entryProgress(0.9), 1);

    // Beside the housing the same label draws a thinner ring.
    info->compact(test::pictureScreen());
    auto* leading = static_cast<InfoCompactView*>(info->presenter().compactLeadingContent());
    ASSERT_NE(leading->labelView(), nullptr);
    ASSERT_NE(leading->labelView()->ring(), nullptr);
    // The label is shared with the row and travels back to the leading side, so it belongs there
    // after it has landed. The thickness is read after that.
    ASSERT_TRUE(test::waitUntil([&] { return leading->labelView()->parentWidget() == leading; }));
    EXPECT_EQ(leading->labelView()->ring()->thickness(), 3);
}

// The icon and the leading side are one label: a direct conversion moves that one widget from the
// left of the housing into the row, with no second copy anywhere.
TEST_F(PanelNoticeTest, TheIconTravelsBetweenItsTwoPlaces) {
    PanelNotice::Arguments arguments;
    arguments.icon = InfoLabel::systemImage("bell.badge");
    arguments.title = "Build finished";
    auto info = make(arguments);
    // Everything below needs this: there is an icon and no leading label of its own, so one widget
    // serves both places.
    ASSERT_TRUE(info->sharesIcon());
    const test::IslandPicture compact = test::pictureOf(info->presenter(), test::pictureScreen(), PanelState::compact);
    test::savePicture(compact, "info-compact");
    InfoLabelView* icon = info->sharedIconView();
    QWidget* leading = info->presenter().compactLeadingContent();
    QWidget* row = info->presenter().expandedContent();
    ASSERT_EQ(icon->parentWidget(), leading);
    EXPECT_EQ(icon->size(), QSize(20, 20));
    QWidget* window = info->presenter().window();
    const QPoint start = icon->mapTo(window, QPoint());
    // Left of the 185-pt housing centred on the 960-pt window.
    EXPECT_EQ(start.x() + 20, 480 - 92);

    info->expand(test::pictureScreen());
    // Read straight after the call: the state is already expanded and did not stop at hidden on
    // the way.
    EXPECT_EQ(info->presenter().state(), PanelState::expanded) << "a direct conversion";
    EXPECT_NE(icon->parentWidget(), row) << "travelling above the island";
    // During the journey the icon has another parent, yet its place in the window is still the old
    // one. A changed position here would show as a jump at the start.
    EXPECT_EQ(icon->mapTo(window, QPoint()), start);
    EXPECT_EQ(window->findChildren<InfoLabelView*>().size(), 1);
    // Landing is a change of parent: the row takes the widget back, now grown from 20 to 40 and at
    // the row's left end.
    ASSERT_TRUE(test::waitUntil([&] { return icon->parentWidget() == row; }));
    EXPECT_EQ(icon->geometry(), QRect(0, 0, 40, 40));
    EXPECT_EQ(window->findChildren<InfoLabelView*>().size(), 1);
    const test::IslandPicture expanded =
        test::pictureOf(info->presenter(), test::pictureScreen(), PanelState::expanded);
    test::savePicture(expanded, "info-expanded");

    // With its own leading label the notice has two widgets and goes through hidden.
    PanelNotice::Arguments own = arguments;
    own.compactLeading = std::optional<InfoLabel>(InfoLabel::systemImage("gear"));
    auto other = make(own);
    EXPECT_FALSE(other->sharesIcon());
    EXPECT_EQ(other->sharedIconView(), nullptr);
}

}  // namespace
}  // namespace corvane
