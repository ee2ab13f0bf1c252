/*
 * Checks the media cards and the section that chooses between them by hosting real widgets,
 * reading their geometry, pixels and accessible texts, and clicking them. The first fixture builds
 * cards straight from values and counts the callbacks they make. The second puts a
 * MediaSectionView over a MediaWidgetModel: a fake player's answer goes through the model into the
 * view, and presses come back out as commands recorded in players.sent. Covers, dimming and symbol
 * swaps take time, so tests wait for them to end before sampling a pixel. Time in the section
 * tests comes from a hand-moved clock, which keeps the expected texts exact.
 */
#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QBuffer>
#include <QTest>
#include <cmath>

#include "CorvaneApp/Views/ProblemCard.hpp"
#include "CorvaneApp/Widgets/Media/MediaWidgetModel.hpp"
#include "CorvaneApp/Widgets/Media/Views/ArtworkPictures.hpp"
#include "CorvaneApp/Widgets/Media/Views/ArtworkView.hpp"
#include "CorvaneApp/Widgets/Media/Views/MediaCards.hpp"
#include "CorvaneApp/Widgets/Media/Views/MediaSectionView.hpp"
#include "CorvaneApp/Widgets/Media/Views/MediaTimelineRow.hpp"
#include "CorvaneApp/Widgets/WidgetPictures.hpp"
#include "CorvaneApp/Widgets/WidgetViews/WidgetViewKit.hpp"
#include "IslandKit/Theme/FocusRing.hpp"
#include "IslandKit/Theme/FocusRings.hpp"
#include "IslandKit/Theme/Theme.hpp"
#include "Platform/Defaults/DefaultsStore.hpp"
#include "Support/Fakes/FakeMediaPlayers.hpp"
#include "Support/Island/HandClock.hpp"
#include "Support/TestEnvironment.hpp"
#include "Support/Wait.hpp"

namespace corvane {
namespace {

// Runs during static initialisation, so the environment is registered before the first test
// starts. GoogleTest takes ownership of the object, which is why nothing here deletes it.
const auto* const environment = ::testing::AddGlobalTestEnvironment(new test::WidgetViewsEnvironment);
using Kind = MediaPlayerKind;
// A fixed instant for the hand clock and the remembered track, so "5 minutes ago" is exactly kNow
// minus 300 seconds on every run.
constexpr Date kNow{1800000000};
// The home card's inset between its edge and its content.
constexpr int kCardInset = 10;

// The picture travels inside the URL itself, so no file or network is needed. PNG is lossless,
// which lets the pixel checks compare against the very colour filled in here.
QString cover() {
    QImage image(60, 60, QImage::Format_RGB32);
    image.fill(QColor(230, 120, 20));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(bytes.toBase64());
}

// A widget without an accessible interface gives an empty string, so the comparison fails with a
// readable message instead of crashing the run.
QString accessibleText(QWidget* widget, QAccessible::Text which) {
    QAccessibleInterface* element = QAccessible::queryAccessibleInterface(widget);
    return element ? element->text(which) : QString();
}

// Counts how often each action was called. The callbacks capture this object's address, so it must
// stay where it is and outlive the card; the tests declare it before the host for that reason.
struct Pressed {
    int open = 0, previous = 0, toggle = 0, next = 0;
    NowPlayingCard::Actions actions() {
        return {[this] { ++open; }, [this] { ++previous; }, [this] { ++toggle; }, [this] { ++next; }};
    }
};

class MediaCardsTest : public test::IsolatedTest {
protected:
    // The text scale is global to the process. Resetting it here rather than at the end of a test
    // also covers a test that returns early from a failed ASSERT.
    void TearDown() override { Theme::setTextScale(1); }
    // Builds a card without a parent, which each test then hands to a PictureHost. The URL decides
    // two things: what the artwork loads and whether the label speaks of album artwork or of the
    // icon. The timeline stands at 65 of 222 seconds and gets no seek callbacks, because only the
    // card's own actions are tested here.
    NowPlayingCard* card(bool playing, std::optional<QString> url, Pressed& pressed) {
        auto* artwork = new ArtworkView(pictures, url, 64, QIcon());
        auto* timeline = new MediaTimelineRow(65, 222.0, true, {});
        NowPlayingCard::Values values{QStringLiteral("Hold the Line"), QStringLiteral("Northern Lights"),
                                      QStringLiteral("Spotify"), playing,
                                      url ? QStringLiteral("Album artwork, Spotify") : QStringLiteral("Spotify icon")};
        return new NowPlayingCard(values, artwork, timeline, pressed.actions());
    }
    // Handed to each ArtworkView this fixture builds. Being a fixture member, it outlives the host
    // and everything else local to a test body.
    ArtworkPictures pictures;
};

TEST_F(MediaCardsTest, NowPlayingCardLaysOutArtworkTextsButtonsAndTimeline) {
    Pressed pressed;
    NowPlayingCard* c = card(true, cover(), pressed);
    test::PictureHost host(c, 420);
    auto* artwork = static_cast<ArtworkView*>(c->artwork());
    // Loading and fading in are both awaited: a picture taken halfway through the fade would show
    // a mixture instead of the cover's colour. The small margin allows for rounding in the
    // progress value.
    ASSERT_TRUE(test::waitUntil([&] { return artwork->showsCover() && artwork->coverProgress() >= 1 - 1e-6; }));
    const QImage image = test::picture(c, "media-now-playing");

    // Brings parts nested at different depths into the card's own coordinates. QRect::right() and
    // bottom() name the last pixel inside, so the gaps below add 1: a 64 wide slot at x 10 has its
    // right() at 73, and the next free column is 74.
    auto inCard = [&](QWidget* w) { return QRect(w->mapTo(c, QPoint(0, 0)), w->size()); };
    EXPECT_EQ(inCard(c->artworkSlot()).topLeft().x(), kCardInset);
    EXPECT_EQ(c->artworkSlot()->size(), QSize(64, 64));
    EXPECT_EQ(c->previousButton()->size(), QSize(28, 28));
    EXPECT_EQ(c->playButton()->size(), QSize(34, 34));
    EXPECT_EQ(c->nextButton()->size(), QSize(28, 28));
    EXPECT_EQ(inCard(c->textBlock()).left(), inCard(c->artworkSlot()).right() + 1 + NowPlayingCard::spacing);
    EXPECT_EQ(inCard(c->playButton()).left(), inCard(c->previousButton()).right() + 1 + 6);
    // The last column of a card 420 wide is 419, so with an inset of 10 the button's last column
    // is 409.
    EXPECT_EQ(inCard(c->nextButton()).right(), c->width() - 1 - kCardInset);
    EXPECT_EQ(c->timeline()->height(), 12);
    // The timeline sits 8 pt under the top row, which is as tall as its taller part.
    const int topRowBottom = std::max(inCard(c->textBlock()).bottom(), inCard(c->playButton()).bottom());
    EXPECT_EQ(inCard(c->timeline()).top(), topRowBottom + 1 + 8);
    // The artwork at full opacity while playing, the cover's colour inside the rounded square.
    EXPECT_TRUE(test::near(test::at(image, 10 + 32, 10 + 32), QColor(230, 120, 20), 8));
    // The symbol and the name tell what a press will do, while the accessible value tells the
    // present state. A playing card therefore shows "Pause" and reads "Playing".
    EXPECT_EQ(c->playButton()->symbol(), "pause.fill");
    EXPECT_EQ(accessibleText(c->playButton(), QAccessible::Name), QStringLiteral("Pause"));
    EXPECT_EQ(accessibleText(c->playButton(), QAccessible::Value), QStringLiteral("Playing"));
    EXPECT_EQ(accessibleText(c->artworkSlot(), QAccessible::Name), QStringLiteral("Album artwork, Spotify"));
    EXPECT_EQ(accessibleText(c->textBlock(), QAccessible::Name), QStringLiteral("Hold the Line, Northern Lights"));
    EXPECT_EQ(accessibleText(c->textBlock(), QAccessible::Description), QStringLiteral("Opens Spotify"));
    EXPECT_EQ(accessibleText(c->previousButton(), QAccessible::Name), QStringLiteral("Previous"));
    EXPECT_EQ(accessibleText(c->nextButton(), QAccessible::Name), QStringLiteral("Next"));
    EXPECT_EQ(c->artworkSlot()->toolTip(), QStringLiteral("Open Spotify"));
    // The text block's tooltip has the full title and artist on its first line, so they can be
    // read even where the row has to cut them.
    EXPECT_EQ(c->textBlock()->toolTip(), QStringLiteral("Hold the Line — Northern Lights\nOpen Spotify"));
}

TEST_F(MediaCardsTest, PausedDimsTheArtworkAndSwapsTheMiddleButton) {
    Pressed pressed;
    NowPlayingCard* c = card(true, cover(), pressed);
    test::PictureHost host(c, 420);
    // Starts from the card's present values and changes one field, so whatever differs afterwards
    // comes from isPlaying alone.
    auto values = c->values();
    values.isPlaying = false;
    c->setValues(values);
    // Two separate animations follow the change, the artwork's dimming and the button's symbol
    // swap. Both must have ended before the picture is taken.
    ASSERT_TRUE(test::waitUntil([&] {
        return std::abs(c->artworkOpacity() - NowPlayingCard::pausedOpacity) < 1e-3 &&
               c->playButton()->swapProgress() >= 1;
    }));
    auto* artwork = static_cast<ArtworkView*>(c->artwork());
    // The cover's own fade is independent of the dimming, so it needs its own wait even though the
    // opacity has already settled.
    ASSERT_TRUE(test::waitUntil([&] { return artwork->showsCover() && artwork->coverProgress() >= 1 - 1e-6; }));
    const QImage image = test::picture(c, "media-now-playing-paused");
    // 45 % of the orange 230, 120, 20 is about 104, 54, 9, well away from the full colour that the
    // playing card shows at the same point.
    EXPECT_TRUE(test::near(test::at(image, 10 + 32, 10 + 32), test::overBlack(QColor(230, 120, 20), 0.45), 10));
    EXPECT_EQ(c->playButton()->symbol(), "play.fill");
    EXPECT_EQ(accessibleText(c->playButton(), QAccessible::Name), QStringLiteral("Play"));
    EXPECT_EQ(accessibleText(c->playButton(), QAccessible::Value), QStringLiteral("Paused"));
}

TEST_F(MediaCardsTest, WithoutArtworkThePlaceholderShowsAndTheLabelNamesTheIcon) {
    Pressed pressed;
    NowPlayingCard* c = card(false, std::nullopt, pressed);
    test::PictureHost host(c, 420);
    test::picture(c, "media-now-playing-no-artwork");
    // With no URL there is nothing to load, so this needs no wait.
    EXPECT_FALSE(static_cast<ArtworkView*>(c->artwork())->showsCover());
    // The label comes from the values given to the card, not from the artwork view, so whoever
    // builds the card must pick the text that fits.
    EXPECT_EQ(accessibleText(c->artworkSlot(), QAccessible::Name), QStringLiteral("Spotify icon"));
}

TEST_F(MediaCardsTest, EveryPartCallsItsAction) {
    Pressed pressed;
    NowPlayingCard* c = card(true, std::nullopt, pressed);
    test::PictureHost host(c, 420);
    // Empty space right of the short title still opens the player.
    QTest::mouseClick(c->textBlock(), Qt::LeftButton, {}, QPoint(c->textBlock()->width() - 3, 3));
    QTest::mouseClick(c->artworkSlot(), Qt::LeftButton, {}, QPoint(5, 5));
    // The side buttons take clicks over their whole 28 pt square. The point (1, 1) lies about 18
    // from the centre, outside a circle of radius 14, and still counts.
    QTest::mouseClick(c->previousButton(), Qt::LeftButton, {}, QPoint(1, 1));
    // The middle of the 34 pt button. The corner point clicked next is about 23 from that middle,
    // beyond the radius of 17, so toggle must end at 1 and not 2.
    QTest::mouseClick(c->playButton(), Qt::LeftButton, {}, QPoint(17, 17));
    // The circle is the play button's hit area: its square's corner is not.
    QTest::mouseClick(c->playButton(), Qt::LeftButton, {}, QPoint(1, 1));
    QTest::mouseClick(c->nextButton(), Qt::LeftButton, {}, QPoint(26, 26));
    // The text block and the artwork share the open action, so one click on each gives 2.
    EXPECT_EQ(pressed.open, 2);
    EXPECT_EQ(pressed.previous, 1);
    EXPECT_EQ(pressed.toggle, 1);
    EXPECT_EQ(pressed.next, 1);
    // Screen readers press the same way.
    QAccessible::queryAccessibleInterface(c->artworkSlot())
        ->actionInterface()
        ->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(pressed.open, 3);
}

TEST_F(MediaCardsTest, TextScaleGrowsTheTextsButNotTheButtons) {
    // 14 and 12 times the scale, in whole pixels as fonts take them.
    const struct {
        // Sizes round to the nearest pixel: 14 × 1.2 = 16.8 gives 17, while 12 × 1.2 = 14.4 gives
        // 14.
        double scale;
        int title;
        int artist;
    } cases[] = {{1.0, 14, 12}, {1.2, 17, 14}, {1.4, 20, 17}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scale);
        // Set before the card is built, so the card and the fonts it is compared with below are
        // made at the same scale.
        Theme::setTextScale(c.scale);
        Pressed pressed;
        // The new variable hides the fixture's method of the same name from its own initialiser
        // on, hence this->.
        NowPlayingCard* card = this->card(true, std::nullopt, pressed);
        test::PictureHost host(card, 420);
        // The scale goes into the picture's name in tenths, so 1.2 ends in 12 and each round keeps
        // a picture of its own.
        test::picture(card, "media-now-playing-text-scale-" + std::to_string(int(std::lround(c.scale * 10))));
        const QFont title = Theme::scaledFont(14, QFont::DemiBold);
        const QFont artist = Theme::scaledFont(12);
        EXPECT_EQ(title.pixelSize(), c.title);
        EXPECT_EQ(artist.pixelSize(), c.artist);
        // Each line's height is rounded up by itself before the gap of 2 is added. Heights of 16.4
        // and 14.4 would give 17 + 2 + 15 = 34, where rounding only the sum would give 33.
        EXPECT_EQ(card->textBlock()->height(),
                  int(std::ceil(QFontMetricsF(title).height())) + 2 + int(std::ceil(QFontMetricsF(artist).height())));
        EXPECT_EQ(card->previousButton()->size(), QSize(28, 28));
        EXPECT_EQ(card->playButton()->size(), QSize(34, 34));
        EXPECT_EQ(card->nextButton()->size(), QSize(28, 28));
    }
}

TEST_F(MediaCardsTest, DormantCardIsGreyDimmerAndItsCapsuleReopens) {
    int reopened = 0;
    auto* artwork = new ArtworkView(pictures, cover(), 64, QIcon());
    const QString longTitle =
        QStringLiteral("A title so long that no card could ever show it whole on one single line of text");
    auto* c =
        new DormantTrackCard({longTitle, QStringLiteral("Northern Lights"),
                              QStringLiteral("Last played in Spotify · 5 min. ago"), QStringLiteral("Open Spotify")},
                             artwork, [&] { ++reopened; });
    test::PictureHost host(c, 420);
    ASSERT_TRUE(test::waitUntil([&] { return artwork->showsCover() && artwork->coverProgress() >= 1 - 1e-6; }));
    const QImage image = test::picture(c, "media-dormant");
    // Grey at 40 %.
    const QColor grey = test::at(image, 10 + 32, 10 + 32);
    // Equal channels mean the orange has lost its colour; the comparison below then checks how
    // light the grey is.
    EXPECT_EQ(grey.red(), grey.green());
    // Over the card's ground, as the inset beside it shows it.
    const int g = qGray(QColor(230, 120, 20).rgb());
    // qGray weighs the channels 11, 16 and 5 out of 32, which makes 142 of this orange. The ground
    // is sampled at x 5, inside the 10 wide inset and level with the artwork's middle at y 42, so
    // the check holds for whatever ground the card draws.
    EXPECT_TRUE(test::near(grey, test::over(QColor(g, g, g), 0.4, test::at(image, 5, 42)), 3))
        << grey.name().toStdString();
    // Hidden from screen readers; the texts and the button are read.
    QAccessibleInterface* picture = QAccessible::queryAccessibleInterface(artwork);
    ASSERT_NE(picture, nullptr);
    // The artwork still has an accessible interface; it is the invisible state and the empty name
    // that keep it from being announced.
    EXPECT_TRUE(picture->state().invisible);
    EXPECT_TRUE(picture->text(QAccessible::Name).isEmpty());
    EXPECT_EQ(accessibleText(c->button(), QAccessible::Name), QStringLiteral("Open Spotify"));
    EXPECT_EQ(accessibleText(c->captionLabel(), QAccessible::Name),
              QStringLiteral("Last played in Spotify · 5 min. ago"));
    // The long title is cut to the row and carries itself whole as its tooltip.
    EXPECT_EQ(c->titleLabel()->toolTip(), longTitle);
    // A label narrower than the whole title's advance in the same font proves that the text on
    // screen was shortened.
    EXPECT_LT(c->titleLabel()->width(),
              QFontMetrics(Theme::scaledFont(14, QFont::DemiBold)).horizontalAdvance(longTitle));
    // The cast isn't checked at run time, so it holds only as long as the card makes its title and
    // caption as TextLabel.
    EXPECT_EQ(static_cast<TextLabel*>(c->titleLabel())->textFont().pixelSize(), 14);
    EXPECT_EQ(static_cast<TextLabel*>(c->captionLabel())->textFont().pixelSize(), 11);  // 10.5 in whole pixels
    // The capsule: 28 pt tall, 12 pt padding; its padding takes clicks too.
    EXPECT_EQ(c->button()->height(), DormantTrackCard::buttonHeight);
    // Both clicks land within the 12 pt padding, 2 from the left edge and 3 from the right, at
    // half the capsule's height. A button that answered only over its text would leave the count
    // at 0.
    QTest::mouseClick(c->button(), Qt::LeftButton, {}, QPoint(2, 14));
    QTest::mouseClick(c->button(), Qt::LeftButton, {}, QPoint(c->button()->width() - 3, 14));
    EXPECT_EQ(reopened, 2);
}

TEST_F(MediaCardsTest, RefusalCardSaysWhyWithoutAButton) {
    auto* c = new MediaRefusedCard(QStringLiteral("Spotify"));
    test::PictureHost host(c, 420);
    test::picture(c, "media-refused");
    EXPECT_EQ(c->card()->fields().sentence,
              "Corvane isn't allowed to control Spotify, so it can't show what's playing.");
    EXPECT_EQ(c->card()->fields().icon, "music.note");
    EXPECT_EQ(c->card()->fields().tone, ProblemCard::Tone::needs);
    // Without an action the button isn't merely hidden: it doesn't exist, so code that uses it has
    // to expect null.
    EXPECT_FALSE(c->card()->offersAction());
    EXPECT_EQ(c->card()->button(), nullptr);
}

// --- The section over the model --------------------------------------------------------------------

class MediaSectionTest : public test::IsolatedTest {
protected:
    // The base class is constructed first, so its home directory is there when the defaults store
    // gets its path inside it.
    MediaSectionTest() : defaults(home.root() / "defaults.json"), clock(kNow) {}

    // The state is stamped with the hand clock's present time, from which a playing track's
    // position runs on. A test that has advanced the clock must ask for a new state rather than
    // reuse an old one.
    MediaPlayerState track(bool playing, double position = 30, double duration = 180,
                           std::optional<std::string> art = std::nullopt) const {
        return MediaPlayerState{Kind::spotify,  playing,  "Song",   "Band",
                                std::move(art), position, duration, clock.now()};
    }
    // The fake player gets its answer and its application before start(), so a section built right
    // afterwards already finds the track. A second call replaces the model and leaves the earlier
    // reference dangling.
    MediaWidgetModel& live(const MediaPlayerState& state) {
        players.gives(Kind::spotify, MediaFetch::playing(state));
        players.players[Kind::spotify].application = MediaPlayers::Application{"spotify", "Spotify", std::nullopt};
        model = std::make_unique<MediaWidgetModel>(players, defaults, clock);
        model->start();
        return *model;
    }
    // The view gets the hand clock as its source of time; with real time the positions and "ago"
    // texts would drift between runs. It is returned without a parent, for the test to place.
    MediaSectionView* section(MediaWidgetModel& media) {
        MediaSectionView::Services services;
        services.now = [this] { return clock.now(); };
        return new MediaSectionView(media, pictures, services);
    }
    // Picks the seeks out of everything sent to the players, in the order sent. Other commands,
    // such as a toggle, don't count, so the tests can compare sizes directly.
    std::vector<double> seeks() const {
        std::vector<double> all;
        for (const auto& [player, command] : players.sent)
            if (auto* seek = std::get_if<MediaCommand::Seek>(&command.value)) all.push_back(seek->seconds);
        return all;
    }

    // Members are destroyed in reverse order, so the model goes before the players, the defaults
    // and the clock it was built with. Keep it last.
    test::FakeMediaPlayers players;
    DefaultsStore defaults;
    test::HandClock clock;
    ArtworkPictures pictures;
    std::unique_ptr<MediaWidgetModel> model;
};

TEST_F(MediaSectionTest, ChoosesTheCardInOrder) {
    using C = MediaSectionView::Card;
    const DormantTrack dormant{Kind::spotify, "Old", "Band", std::nullopt, kNow.addingSeconds(-300), std::nullopt};
    const struct {
        const char* name;
        // The first three flags are ranked: a state wins over a refusal, and a refusal over a
        // remembered track. Whether the player runs doesn't choose the card, only the wording on
        // the dormant one.
        bool state;
        bool refused;
        bool remembered;
        bool running;
        C card;
    } cases[] = {
        {"a state beats a refusal", true, true, true, true, C::nowPlaying},
        {"a refusal beats the remembered track", false, true, true, false, C::refused},
        {"the remembered track, its player running", false, false, true, true, C::dormant},
        {"the remembered track, its player closed", false, false, true, false, C::dormant},
        {"nothing", false, false, false, false, C::none},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A canned model takes its answers as given, so combinations such as a state together with
        // a refusal can be set up without bringing a player into them.
        MediaWidgetModel::Canned canned;
        if (c.state) canned.state = track(true);
        if (c.refused) canned.refusedPlayer = Kind::spotify;
        if (c.remembered) canned.dormant = dormant;
        if (c.running) canned.runningPlayers = {Kind::spotify};
        MediaWidgetModel media(canned, clock);
        auto* view = section(media);
        test::PictureHost host(view, 420);
        EXPECT_EQ(view->card(), c.card);
        if (c.card == C::dormant) {
            const auto& values = view->dormantCard()->values();
            // The expected time comes from the same function the section offers, so this case
            // checks only the words around it.
            const QString ago = MediaSectionView::elapsed(dormant.since, kNow);
            EXPECT_EQ(values.caption, c.running ? QStringLiteral("Stopped in Spotify · ") + ago
                                                : QStringLiteral("Last played in Spotify · ") + ago);
            // A running player only has to be shown; a closed one has to be opened, and the button
            // says which.
            EXPECT_EQ(values.button, c.running ? QStringLiteral("Show Spotify") : QStringLiteral("Open Spotify"));
            test::picture(view, c.running ? "media-section-dormant-running" : "media-section-dormant");
        }
        if (c.card == C::refused) test::picture(view, "media-section-refused");
    }
}

TEST_F(MediaSectionTest, FollowsTheModelAndUpdatesTheCardInPlace) {
    MediaWidgetModel& media = live(track(true));
    auto* view = section(media);
    test::PictureHost host(view, 420);
    ASSERT_EQ(view->card(), MediaSectionView::Card::nowPlaying);
    // Kept to compare after the refresh: the same pointer shows that the card was updated and not
    // built anew, which would restart its animations.
    NowPlayingCard* shown = view->nowPlayingCard();
    // Paused by the player: the same card, now paused.
    players.gives(Kind::spotify, MediaFetch::playing(track(false, 40)));
    media.refresh();
    EXPECT_EQ(view->nowPlayingCard(), shown);
    EXPECT_FALSE(shown->values().isPlaying);
    EXPECT_EQ(view->timelineRow()->leftText(), QStringLiteral("0:40"));
    // The middle button asks the model to toggle.
    QTest::mouseClick(shown->playButton(), Qt::LeftButton, {}, QPoint(17, 17));
    // Has to stop the test when nothing was sent, because back() on an empty list is undefined.
    ASSERT_FALSE(players.sent.empty());
    EXPECT_TRUE(std::holds_alternative<MediaCommand::TogglePlay>(players.sent.back().second.value));
    // The player quits: the remembered track's card takes over.
    players.quits(Kind::spotify);
    media.refresh();
    ASSERT_EQ(view->card(), MediaSectionView::Card::dormant);
    // The hand clock hasn't moved since the player quit, so no time has passed and the caption
    // reads "now".
    EXPECT_EQ(view->dormantCard()->values().caption, QStringLiteral("Last played in Spotify · now"));
    // The island opened again two minutes later says how long ago the track stopped.
    clock.advance(125);
    // Hiding and showing the window stands for closing and opening the island, and the caption is
    // worked out again by then. 125 seconds make two whole minutes; the 5 left over are dropped.
    view->window()->hide();
    view->window()->show();
    ASSERT_TRUE(view->dormantCard());
    EXPECT_EQ(view->dormantCard()->values().caption, QStringLiteral("Last played in Spotify · 2 min. ago"));
}

TEST_F(MediaSectionTest, PressAndDragOnTheBarSeekOnlyWhenReleased) {
    // The track is paused, so its position can't run on and blur the seek targets.
    MediaWidgetModel& media = live(track(false, 30, 120));
    auto* view = section(media);
    test::PictureHost host(view, 420);
    MediaSeekBar* bar = view->timelineRow()->seekBar();
    ASSERT_NE(bar, nullptr);
    const int w = bar->width();
    // Three quarters of 120 seconds is 90. The tolerance of one second below covers the rounding
    // to a whole pixel.
    QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(int(std::lround(w * 0.75)), 6));
    ASSERT_EQ(seeks().size(), 1u);
    EXPECT_NEAR(seeks()[0], 90, 1);

    QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(int(std::lround(w * 0.2)), 6));
    QTest::mouseMove(bar, QPoint(int(std::lround(w * 0.5)), 6));
    QTest::mouseMove(bar, QPoint(int(std::lround(w * 0.9)), 6));
    // Nothing is sent while dragging; the row shows the drag's place at once.
    EXPECT_EQ(seeks().size(), 1u);
    // The model holds the dragged place, in seconds, only while a drag is under way: 0.9 × 120 =
    // 108 here, and nothing again once the button is released.
    ASSERT_TRUE(media.scrub().has_value());
    EXPECT_NEAR(*media.scrub(), 108, 1);
    // Compared with the scrub's own value and not a fixed text, since pixel rounding may put it
    // slightly off 108 seconds.
    EXPECT_EQ(view->timelineRow()->leftText(), mediaClock(*media.scrub()));
    QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(int(std::lround(w * 0.9)), 6));
    ASSERT_EQ(seeks().size(), 2u);
    EXPECT_NEAR(seeks()[1], 108, 1);
    EXPECT_FALSE(media.scrub().has_value());

    // A drag whose scrub was abandoned elsewhere (the island closed) sends nothing at its end.
    QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(w / 2, 6));
    // Clears the scrub while the button is still down. The release that follows finds nothing to
    // commit, so the count stays at 2.
    media.cancelScrub();
    QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(w / 2, 6));
    EXPECT_EQ(seeks().size(), 2u);
}

// Tab goes through the playing card as it reads, every stop named: the artwork, the title, the
// three buttons, then the position, which the arrows move as a screen reader's steps do.
TEST_F(MediaSectionTest, TabReachesTheArtworkTheTitleTheButtonsAndThePosition) {
    MediaWidgetModel& media = live(track(true, 60, 180));
    QWidget window;
    FocusRings::watch(&window);
    auto* view = section(media);
    // The window lives on the stack and deletes the view as its child. The model belongs to the
    // fixture and is still there at that moment.
    view->setParent(&window);
    FocusRings::readsInOrder(view);
    test::PictureHost::layOut(view, 420);
    window.resize(view->size());
    window.show();
    window.activateWindow();
    // Keyboard focus goes only to the active window, and activation may arrive later than the
    // call, so the keys have to wait for it.
    ASSERT_TRUE(test::waitUntil([&] { return window.isActiveWindow(); }));
    NowPlayingCard* card = view->nowPlayingCard();
    ASSERT_NE(card, nullptr);
    // The position is the third stop, after the title and ahead of the three buttons.
    const std::vector<QWidget*> expected = {card->artworkSlot(),    card->textBlock(),  view->timelineRow(),
                                            card->previousButton(), card->playButton(), card->nextButton()};
    std::vector<QWidget*> stops;
    // The reading order may also hold widgets that aren't shown, which Tab can't reach; they are
    // left out before comparing.
    for (QWidget* stop : FocusRings::readingOrder(view))
        if (stop->isVisibleTo(view)) stops.push_back(stop);
    EXPECT_EQ(stops, expected);
    for (QWidget* stop : stops) {
        QAccessibleInterface* node = QAccessible::queryAccessibleInterface(stop);
        ASSERT_NE(node, nullptr);
        EXPECT_FALSE(node->text(QAccessible::Name).isEmpty()) << stop->metaObject()->className();
    }
    // By the keys: from the artwork, Tab by Tab to the position.
    card->artworkSlot()->setFocus(Qt::TabFocusReason);
    for (size_t i = 1; i < expected.size(); ++i) {
        // The key goes to whichever widget has the focus now, so one wrong stop also shows in the
        // rounds after it.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), expected[i]) << i;
        EXPECT_TRUE(FocusRing::shows(QApplication::focusWidget())) << i;
    }
    // The loop ended on the next button. Three steps back pass the play and previous buttons and
    // land on the position.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    ASSERT_EQ(QApplication::focusWidget(), view->timelineRow());
    ASSERT_TRUE(FocusRing::shows(view->timelineRow()));
    test::picture(view, "media-section-position-focused");
    QTest::keyClick(view->timelineRow(), Qt::Key_Right);
    ASSERT_EQ(seeks().size(), 1u);
    // The hand clock stands still, so the playing track is still at 60 when the key adds one step.
    EXPECT_NEAR(seeks()[0], 60 + SeekAdjustment::step, 1);
    QTest::keyClick(view->timelineRow(), Qt::Key_Left);
    ASSERT_EQ(seeks().size(), 2u);
    // Only the direction is checked: where the second seek lands depends on where the first one
    // left the position.
    EXPECT_LT(seeks()[1], seeks()[0]);
}

TEST_F(MediaSectionTest, TimelineRunsOnOnceASecondAndAStreamReadsLive) {
    // A duration of 0 stands for a stream: the right text reads "Live" and there is no bar to seek
    // on.
    MediaWidgetModel& media = live(track(true, 3, 0));
    auto* view = section(media);
    test::PictureHost host(view, 420);
    ASSERT_EQ(view->card(), MediaSectionView::Card::nowPlaying);
    EXPECT_TRUE(view->ticks());
    EXPECT_EQ(view->timelineRow()->rightText(), QStringLiteral("Live"));
    EXPECT_EQ(view->timelineRow()->seekBar(), nullptr);
    EXPECT_EQ(view->timelineRow()->leftText(), QStringLiteral("0:03"));
    test::picture(view, "media-section-live-0-03");
    // The hand clock jumps at once, but the text changes only when the timer next asks for the
    // time: 3 + 3 gives 0:06.
    clock.advance(3);
    // The row's own timer redraws it; waiting for the next tick, not for a fixed time.
    ASSERT_TRUE(test::waitUntil([&] { return view->timelineRow()->leftText() == QStringLiteral("0:06"); }));
    test::picture(view, "media-section-live-0-06");
    // Hidden (island closed), the row stops ticking.
    view->window()->hide();
    // The ticking depends on the view being visible, so a closed island doesn't keep waking up for
    // a row that can't be seen.
    EXPECT_FALSE(view->ticks());
}

}  // namespace
}  // namespace corvane
