// The Widgets area of the gallery: its list, the shared day arithmetic and caption, and what the
// drawn widget cards show.
#include <gtest/gtest.h>

#include <QImage>
#include <QLabel>
#include <cstdlib>
#include <ctime>
#include <map>
#include <memory>
#include <set>

#include "CorvaneApp/Diagnostics/StateGallery/GalleryCatalogue.hpp"
#include "CorvaneApp/Diagnostics/StateGallery/GalleryWidgets.hpp"
#include "CorvaneApp/Diagnostics/StateGallery/StateGallery.hpp"
#include "CorvaneApp/Views/ProblemCard.hpp"
#include "CorvaneApp/Widgets/Calendar/CalendarViews.hpp"
#include "CorvaneApp/Widgets/Calendar/CalendarWidgetModel.hpp"
#include "CorvaneApp/Widgets/FirstSteps/FirstStepsCard.hpp"
#include "CorvaneApp/Widgets/KeyMap/KeyMapCard.hpp"
#include "CorvaneApp/Widgets/Media/Views/ArtworkView.hpp"
#include "CorvaneApp/Widgets/Media/Views/MediaTimelineRow.hpp"
#include "CorvaneApp/Widgets/Sound/AppVolumeModel.hpp"
#include "CorvaneApp/Widgets/Sound/AppVolumeTap.hpp"
#include "CorvaneApp/Widgets/Sound/Views/FaderConsoleView.hpp"
#include "CorvaneApp/Widgets/Sound/Views/SoundViews.hpp"
#include "CorvaneApp/Widgets/System/SystemStatsViews.hpp"
#include "CorvaneApp/Widgets/SystemControls/Views/SystemControlsSectionView.hpp"
#include "IslandKit/Motion/MotionAnimation.hpp"
#include "IslandKit/Motion/SettledMotion.hpp"
#include "KeepAwake/KeepAwakePolicy.hpp"
#include "Platform/Defaults/DefaultsStore.hpp"
#include "Support/PinnedFonts.hpp"
#include "Support/Services/Application.hpp"
#include "Support/TestEnvironment.hpp"

using namespace corvane;
using namespace corvane::test;

namespace {

// Later tests compare picture sizes and pixels, so the fonts are pinned in SetUp, ahead of the
// first widget. Qt also needs an application object before any QWidget is built, so a test that
// draws must use this fixture.
class GalleryWidgetsTest : public IsolatedTest {
protected:
    void SetUp() override {
        usePinnedFonts();
        ensureApplication();
    }
};

// Sets the process's time zone while it lives.
class TimeZone {
public:
    // The zone is process-wide state, so a test declares this object first and keeps it alive
    // until its last date is computed. Two overlapping objects have to be destroyed in reverse
    // order, or the wrong zone is put back.
    explicit TimeZone(const char* zone) {
        // The old value is copied into a string because setenv may invalidate the pointer that
        // getenv returned.
        if (const char* old = std::getenv("TZ")) previous_ = old;
        setenv("TZ", zone, 1);
        // tzset makes the C library read TZ again. Without it localtime_r may go on using the zone
        // that was loaded before.
        tzset();
    }
    // An unset TZ and an empty one mean different things to the C library. An empty optional
    // therefore leads to unsetenv, while an empty string that was really set is written back as it
    // was.
    ~TimeZone() {
        if (previous_)
            setenv("TZ", previous_->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    std::optional<std::string> previous_;
};

// Gives a null image both when no PNG was made and when the bytes cannot be decoded. Two null
// images compare equal, so callers assert isNull on a picture before trusting a comparison with
// it.
QImage pictureOf(const GalleryState& state) {
    const std::optional<QByteArray> data = StateGallery::png(state);
    QImage image;
    if (data) image.loadFromData(*data, "PNG");
    return image;
}

// Reads the list anew on each call and copies the states into a map for lookup by id. emplace
// keeps the first of two states with the same id, so a duplicate would go unnoticed here; the
// ordered comparison in the first test is what catches it.
std::map<std::string, GalleryState> byId() {
    std::map<std::string, GalleryState> states;
    for (GalleryState& state : GalleryWidgets::states()) states.emplace(state.id, state);
    return states;
}

}  // namespace

TEST_F(GalleryWidgetsTest, TheListHoldsItsStatesInTheirOrderWithTheirGroundsAndWidths) {
    const std::vector<GalleryState> states = GalleryWidgets::states();
    std::vector<std::string> ids;
    for (const GalleryState& state : states) ids.push_back(state.id);
    // The order is the list's own and not numeric: W57 to W61 stand between W39 and W40, and W24a
    // follows W24. A state that is added, dropped or moved has to be changed here at the same
    // position.
    const std::vector<std::string> expected = {
        "W1",  "W2",  "W3",  "W4",  "W5",  "W6",  "W7",  "W8",  "W9",   "W10", "W11", "W12", "W13", "W14", "W15", "W16",
        "W17", "W18", "W19", "W20", "W21", "W22", "W23", "W24", "W24a", "W25", "W26", "W27", "W28", "W29", "W30", "W31",
        "W32", "W33", "W34", "W35", "W36", "W37", "W38", "W39", "W57",  "W58", "W59", "W60", "W61", "W40", "W41", "W42",
        "W43", "W44", "W45", "W78", "W79", "W80", "W47", "W48", "W49",  "W50", "W51", "W52", "W53", "W54", "W62", "W63",
        "W64", "W65", "W70", "W71", "W73", "W74", "W72", "W75", "W76",  "W77", "W66", "W67", "W68", "W69"};
    EXPECT_EQ(ids, expected);

    for (const GalleryState& state : states) {
        EXPECT_EQ(state.area, "Widgets") << state.id;
        EXPECT_FALSE(state.settles) << state.id;
        EXPECT_FALSE(state.leading) << state.id;
        // Every name starts with its group word and a colon; the shortcut map's is the word alone.
        if (state.id != "W43") {
            EXPECT_NE(state.name.find(": "), std::string::npos) << state.id;
        }
        // Placeholders are handled before the ground and card widths, because they have one width
        // of their own and their ground is left unchecked.
        if (!state.placeholderReason.empty()) {
            EXPECT_EQ(state.width, 640) << state.id;
            continue;
        }
        if (state.id == "W9") {
            // The wave's line as the settings window shows it.
            EXPECT_EQ(state.ground, GalleryState::Ground::window);
            EXPECT_EQ(state.width, 560);
            continue;
        }
        // The three battery states are 640 wide like a placeholder, yet they are drawn on the
        // panel ground like the 648-wide cards, so they need their own width but not their own
        // branch.
        const bool battery = state.id == "W31" || state.id == "W32" || state.id == "W33";
        EXPECT_EQ(state.ground, GalleryState::Ground::panel) << state.id;
        EXPECT_EQ(state.width, battery ? 640 : 648) << state.id;
    }

    const auto states2 = byId();
    EXPECT_EQ(states2.at("W43").name, "Shortcut map");
    EXPECT_EQ(states2.at("W53").placeholderReason,
              "The session row's half needs AppModel and a live session (the Agents area); the widget's half is W51.");
    // Only the session row stays a placeholder; the Calls tab and the dashboard draw the rest.
    std::vector<std::string> placeholders;
    for (const GalleryState& state : states)
        if (!state.placeholderReason.empty()) placeholders.push_back(state.id);
    // Comparing the whole list fails in both directions: when another state becomes a placeholder,
    // and when W53 stops being one.
    EXPECT_EQ(placeholders, (std::vector<std::string>{"W53"}));
    EXPECT_EQ(states2.at("W62").ground, GalleryState::Ground::panel);
    EXPECT_EQ(states2.at("W62").width, 648);
}

TEST_F(GalleryWidgetsTest, DaysAreCountedByTheCalendarFromLocalMidnight) {
    // Berlin moves its clocks on the last Sundays of March and October.
    const TimeZone berlin("Europe/Berlin");
    // Builds the expected instant through mktime in the zone set above. The fields of tm count
    // years from 1900 and months from 0, so June 2026 goes in as 126 and 5.
    const auto local = [](int year, int month, int dayOfMonth, int hour, int minute) {
        std::tm t{};
        t.tm_year = year - 1900;
        t.tm_mon = month - 1;
        t.tm_mday = dayOfMonth;
        t.tm_hour = hour;
        t.tm_min = minute;
        // Minus one lets mktime work out whether summer time holds on that date. A fixed 0 or 1
        // would shift the expected midnight by an hour for half of the cases.
        t.tm_isdst = -1;
        return Date{static_cast<double>(std::mktime(&t))};
    };
    struct Case {
        Date now;
        int n;
        Date expected;
    };
    const Case cases[] = {
        // Shortly after midnight, today is that midnight, not the one before.
        {local(2026, 6, 10, 0, 5), 0, local(2026, 6, 10, 0, 0)},
        {local(2026, 6, 10, 15, 0), 1, local(2026, 6, 11, 0, 0)},
        {local(2026, 6, 10, 15, 0), -1, local(2026, 6, 9, 0, 0)},
        // Across the spring change (29 March 2026) the day is 23 hours long, yet midnight is kept.
        {local(2026, 3, 31, 9, 0), -4, local(2026, 3, 27, 0, 0)},
        // Across the autumn change (25 October 2026) it is 25 hours long.
        {local(2026, 10, 24, 22, 0), 2, local(2026, 10, 26, 0, 0)},
        // Month and year ends roll over.
        {local(2026, 12, 31, 12, 0), 1, local(2027, 1, 1, 0, 0)},
    };
    for (const Case& c : cases) {
        // The result is the local midnight that lies n calendar days from the day of now. For 24
        // October 22:00 and n = 2 that is 26 October 00:00; adding 48 hours to the midnight of the
        // 24th would stop at 23:00 on the 25th.
        const Date got = GalleryWidgets::day(c.n, c.now);
        EXPECT_EQ(got, c.expected) << c.now.iso8601() << " + " << c.n << " gave " << got.iso8601();
        const auto seconds = static_cast<std::time_t>(got.secondsSince1970);
        std::tm t{};
        localtime_r(&seconds, &t);
        // Checks the wall clock separately from the expected value, so a result that is an hour
        // off shows up as 3600 or 82800 seconds into a day.
        EXPECT_EQ(t.tm_hour * 3600 + t.tm_min * 60 + t.tm_sec, 0) << c.now.iso8601();
    }
    // Four calendar days back across the lost hour are 4 * 86400 - 3600 = 342000 seconds. Taking
    // off the full 345600 would land at 23:00 on 26 March.
    EXPECT_EQ(GalleryWidgets::day(-4, local(2026, 3, 31, 9, 0)).secondsSince(local(2026, 3, 31, 0, 0)),
              -(4 * 86400 - 3600));
}

TEST_F(GalleryWidgetsTest, CaptionsAreUpperCasedAsWritten) {
    // The caller owns the widget that caption returns, so it goes straight into a unique_ptr. The
    // percent sign in the sample must come through unchanged.
    std::unique_ptr<QWidget> widget(GalleryWidgets::caption("% hidden"));
    auto* label = qobject_cast<QLabel*>(widget.get());
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), QStringLiteral("% HIDDEN"));
    // QLabel guesses the format by default and would render text that looks like markup. Plain
    // text keeps a caption literal.
    EXPECT_EQ(label->textFormat(), Qt::PlainText);
    EXPECT_TRUE(label->font().bold());
}

TEST_F(GalleryWidgetsTest, TheDrawnCardsShowTheirCases) {
    const auto states = byId();
    const QImage threeBatteries = pictureOf(states.at("W31"));
    const QImage charging = pictureOf(states.at("W32"));
    const QImage holding = pictureOf(states.at("W33"));
    ASSERT_FALSE(threeBatteries.isNull());
    ASSERT_FALSE(charging.isNull());
    EXPECT_EQ(threeBatteries.width(), charging.width());
    // The two charging states differ in what the card says, so equal pictures would mean that one
    // of the cases is not drawn.
    EXPECT_NE(charging, holding);

    // One repository row, then three.
    const QImage three = pictureOf(states.at("W51"));
    const QImage detached = pictureOf(states.at("W52"));
    const QImage rebasing = pictureOf(states.at("W54"));
    ASSERT_FALSE(three.isNull());
    EXPECT_GT(three.height(), detached.height());
    // Both show a single row, so the heights must agree. The next check then shows that the
    // difference lies in the row's content and not in its size.
    EXPECT_EQ(detached.height(), rebasing.height());
    EXPECT_NE(detached, rebasing);

    // The usage line stands above the empty state only when there are figures.
    const QImage fresh = pictureOf(states.at("W67"));
    const QImage stale = pictureOf(states.at("W68"));
    const QImage none = pictureOf(states.at("W69"));
    ASSERT_FALSE(fresh.isNull());
    EXPECT_GT(fresh.height(), none.height());
    // Fresh and old figures must be told apart in the picture itself, since both states show the
    // usage line.
    EXPECT_NE(fresh, stale);
}

TEST_F(GalleryWidgetsTest, EveryReadOfTheListDrawsItsOwnModels) {
    // Two separate reads give b a state from another list than a, while c is a second drawing of
    // the very same state as a. Together they cover sharing between reads and sharing between
    // drawings.
    auto first = byId();
    auto second = byId();
    std::unique_ptr<QWidget> a(first.at("W51").draw());
    std::unique_ptr<QWidget> b(second.at("W51").draw());
    std::unique_ptr<QWidget> c(first.at("W51").draw());
    ASSERT_TRUE(a && b && c);
    // No model is shared between drawings: each drawing owns the model it shows.
    const auto models = [](QWidget* root) {
        // Looks at direct children only, so the model has to be parented to the root widget that
        // draw returns. The type is matched by its meta-object name; wrapping the literal in
        // std::string makes this a comparison of characters and not of pointers.
        std::set<QObject*> found;
        for (QObject* child : root->children())
            if (!child->isWidgetType() &&
                child->metaObject()->className() == std::string("corvane::RepositoryWidgetModel"))
                found.insert(child);
        return found;
    };
    EXPECT_EQ(models(a.get()).size(), 1u);
    EXPECT_EQ(models(b.get()).size(), 1u);
    // The sets hold addresses. All three widgets are still alive here, so a different address does
    // mean a different object and not reused memory.
    EXPECT_NE(models(a.get()), models(c.get()));
}

// The steps are expected in the order of the rows, and done holds the ones that must appear as
// finished.
TEST_F(GalleryWidgetsTest, FirstStepsListOnlyWhatTheComputerOffersAndTheMapKeepsItsColumn) {
    const auto states = byId();
    struct Case {
        const char* id;
        std::vector<FirstStep> steps;
        std::set<FirstStep> done;
    };
    const Case cases[] = {
        {"W78", {FirstStep::copyTwice, FirstStep::dropFile, FirstStep::dictate, FirstStep::joinMeeting}, {}},
        // Without dictation and calendar the two steps that need them are not offered.
        {"W79", {FirstStep::copyTwice, FirstStep::dropFile}, {FirstStep::copyTwice}},
    };
    for (const Case& c : cases) {
        std::unique_ptr<QWidget> root(states.at(c.id).draw());
        auto* card = root->findChild<FirstStepsCard*>();
        ASSERT_NE(card, nullptr) << c.id;
        EXPECT_EQ(card->width(), 620) << c.id;
        const QList<QWidget*> rows = card->rows();
        // This has to be an assertion that stops the test, because the loops below use the row
        // index to read c.steps.
        ASSERT_EQ(rows.size(), static_cast<qsizetype>(c.steps.size())) << c.id;
        for (qsizetype i = 0; i < rows.size(); ++i)
            EXPECT_TRUE(rows[i]->accessibleName().contains(
                FirstStepsCard::title(c.steps[static_cast<size_t>(i)], QStringLiteral("Ctrl"))))
                << c.id << " row " << i << ": " << rows[i]->accessibleName().toStdString();
        // A finished step is recognised by a non-empty accessible description. In W79 row 0,
        // copyTwice, must have one and row 1, dropFile, must not; in W78 no row may have one.
        for (qsizetype i = 0; i < rows.size(); ++i)
            EXPECT_EQ(!rows[i]->accessibleDescription().isEmpty(), c.done.contains(c.steps[static_cast<size_t>(i)]))
                << c.id << " row " << i;
    }

    std::unique_ptr<QWidget> alone(states.at("W45").draw());
    auto* map = alone->findChild<KeyMapCard*>();
    ASSERT_NE(map, nullptr);
    // The map is drawn here without a neighbour, and it must still keep the column width rather
    // than spread over the panel.
    EXPECT_EQ(map->width(), 306);
}

TEST_F(GalleryWidgetsTest, LateEveningIsElevenAtNightOfTheSameDay) {
    const TimeZone berlin("Europe/Berlin");
    const auto local = [](int month, int dayOfMonth, int hour) {
        std::tm t{};
        t.tm_year = 2026 - 1900;
        t.tm_mon = month - 1;
        t.tm_mday = dayOfMonth;
        t.tm_hour = hour;
        t.tm_isdst = -1;
        return Date{static_cast<double>(std::mktime(&t))};
    };
    // Before and after 23:00, and on the day the clocks go forward.
    EXPECT_EQ(GalleryWidgets::lateEvening(local(6, 10, 9)), local(6, 10, 23));
    // 23:00 plus 1800 seconds is 23:30. The answer is the 23:00 already past on that day, not the
    // one to come.
    EXPECT_EQ(GalleryWidgets::lateEvening(local(6, 10, 23).addingSeconds(1800)), local(6, 10, 23));
    // 29 March is 23 hours long in Berlin, so midnight plus 23 hours would already be 00:00 on the
    // 30th. The hour has to be set on the calendar day, not added as elapsed time.
    EXPECT_EQ(GalleryWidgets::lateEvening(local(3, 29, 1)), local(3, 29, 23));
}

// soundMix moves the multi-output refusal from the rows to a single card notice, while other
// failures stay on the rows they came from. The cases cover each sentence alone and the two known
// ones together.
TEST_F(GalleryWidgetsTest, TheSoundCardSaysTheMultiOutputRefusalOnceAndKeepsALevelThatDidNotApply) {
    using GalleryWidgets::app;
    // Both sentences are taken from the code that raises them, so a change of wording does not
    // break the match between a failure and its notice.
    const std::string refusal = AppVolumeTap::multiOutputRefusal();
    const std::string notApplied = AppVolumeModel::levelNotApplied();
    struct Case {
        const char* what;
        std::vector<LevelSource> rows;
        std::optional<CardNotice> notice;
        // One entry for each input row: the sentence that must remain on it, or nullopt where the
        // row has to come out clear.
        std::vector<std::optional<std::string>> failures;
    };
    const Case cases[] = {
        {"no failure", {app("Rhythmbox", 1), app("Firefox", 0.45)}, std::nullopt, {std::nullopt, std::nullopt}},
        {"refused on every row",
         {app("Firefox", 0.6, false, false, refusal), app("mpv", 0.45, false, false, refusal)},
         CardNotice::multiOutput,
         {std::nullopt, std::nullopt}},
        {"not applied", {app("Firefox", 0.4, false, false, notApplied)}, CardNotice::mayNeedPermission, {notApplied}},
        // The refusal wins the notice; the other sentence stays on its row.
        {"both",
         {app("Firefox", 0.4, false, false, notApplied), app("mpv", 0.45, false, false, refusal)},
         CardNotice::multiOutput,
         {notApplied, std::nullopt}},
        // Any other sentence stays on its row and raises no notice.
        {"other", {app("mpv", 0.5, false, false, "Something else.")}, std::nullopt, {"Something else."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const GalleryWidgets::SoundMix mix = GalleryWidgets::soundMix(c.rows);
        EXPECT_EQ(mix.notice, c.notice);
        // soundMix may neither drop nor reorder rows. The loop relies on this, as it reads c.rows
        // and c.failures with the same index.
        ASSERT_EQ(mix.apps.size(), c.rows.size());
        for (size_t i = 0; i < mix.apps.size(); ++i) {
            EXPECT_EQ(mix.apps[i].id, c.rows[i].id);
            EXPECT_EQ(mix.apps[i].failure ? std::optional(mix.apps[i].failure->toStdString()) : std::nullopt,
                      c.failures[i]);
        }
    }
    // An idle row offers no mute; a muted one offers to unmute; an unknown one shows the symbol.
    EXPECT_FALSE(app("Firefox", 0.45, false, true).mute.has_value());
    // The third argument of app makes a row muted and the fourth makes it idle, which is why the
    // two calls differ in what their mute offers.
    EXPECT_EQ(app("Podcasts", 0.35, true).mute->name, QStringLiteral("Unmute"));
    EXPECT_TRUE(app("Nowhere", 0.5).icon.isNull());
    EXPECT_EQ(app("Nowhere", 0.5).symbol, "app.dashed");
    EXPECT_EQ(GalleryWidgets::output(0.62, true).symbol, "speaker.slash.fill");
}

TEST_F(GalleryWidgetsTest, SharedDrawingsMatchAndTheRowsKeepTheirColumns) {
    const auto states = byId();
    struct Pair {
        const char* a;
        const char* b;
    };
    // The standard home row, and the shortcut map in the controls column.
    for (const Pair& pair : {Pair{"W7", "W10"}, Pair{"W35", "W43"}}) {
        const QImage a = pictureOf(states.at(pair.a));
        ASSERT_FALSE(a.isNull()) << pair.a;
        // The pictures carry their labels, so compare them below the label strip.
        const QImage b = pictureOf(states.at(pair.b));
        // The sizes must agree before the crops are taken, since each crop is computed from its
        // own picture's size.
        ASSERT_EQ(a.size(), b.size()) << pair.a;
        // The crop leaves out the top 60 pixel rows: in a picture 400 high, rows 60 to 399 are
        // compared. A taller label strip would need a larger number here, or the differing labels
        // would fail the comparison.
        const int labelStrip = 60;
        EXPECT_EQ(a.copy(0, labelStrip, a.width(), a.height() - labelStrip),
                  b.copy(0, labelStrip, b.width(), b.height() - labelStrip))
            << pair.a << " and " << pair.b;
    }
    const QImage one = pictureOf(states.at("W36"));
    const QImage two = pictureOf(states.at("W42"));
    ASSERT_FALSE(one.isNull());
    // Two rows against one; both pictures carry the same label strip.
    EXPECT_GT(two.height(), one.height() * 16 / 10);
    // The strip is counted once in each picture, so a second row must add less than a full
    // doubling. With a strip of 60 and rows of 200 the heights would be 260 and 460, which lies
    // between 416 and 520.
    EXPECT_LT(two.height(), one.height() * 2);

    std::unique_ptr<QWidget> row(states.at("W34").draw());
    // The row is never shown, so it is given its size from its size hint before any width is read.
    row->adjustSize();
    auto* controls = row->findChild<SystemControlsSectionView*>();
    ASSERT_NE(controls, nullptr);
    EXPECT_EQ(controls->width(), 306);
    EXPECT_EQ(row->width(), 620);
    auto* sound = row->findChild<SoundCardHeader*>();
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(sound->fields().device, "Built-in Audio Analog Stereo");
    EXPECT_TRUE(sound->fields().stacked);
    EXPECT_EQ(controls->line(), nullptr);
}

TEST_F(GalleryWidgetsTest, MediaCardsShowTheSampleCoverOrNoneAndOnlyAStreamCannotBeDragged) {
    const auto states = byId();
    struct Case {
        const char* id;
        bool cover;
        bool seekable;
    };
    // W3 lacks a cover but can be dragged, and W4 has a cover but cannot. The two properties are
    // thus shown not to depend on each other.
    for (const Case& c :
         {Case{"W1", true, true}, Case{"W2", true, true}, Case{"W3", false, true}, Case{"W4", true, false}}) {
        SCOPED_TRACE(c.id);
        std::unique_ptr<QWidget> root(states.at(c.id).draw());
        auto* artwork = root->findChild<ArtworkView*>();
        ASSERT_NE(artwork, nullptr);
        EXPECT_EQ(artwork->showsCover(), c.cover);
        EXPECT_EQ(artwork->url().has_value(), c.cover);
        auto* timeline = root->findChild<MediaTimelineRow*>();
        ASSERT_NE(timeline, nullptr);
        // A missing seek bar counts as not draggable. The null test comes first, so isSeekable is
        // never called without a bar.
        EXPECT_EQ(timeline->seekBar() != nullptr && timeline->seekBar()->isSeekable(), c.seekable);
    }
}

TEST_F(GalleryWidgetsTest, TheControlsCardShowsTheLineItIsGiven) {
    const auto states = byId();
    struct Case {
        const char* id;
        std::optional<std::string> sentence;
        bool strip;
        bool countdown;
    };
    // Each row names the sentence expected on the line, then whether the strip and the countdown
    // are there. The plain W34 has none of the three, which guards against a part that is present
    // in every state.
    const Case cases[] = {
        {"W34", std::nullopt, false, false},
        {"W37", SystemControlsModel::noWiFi(), false, false},
        {"W38", KeepAwakePolicy::stoppedMessage(50), false, false},
        {"W39", SystemControlsModel::heldForAgentsNote(), false, false},
        {"W57", std::nullopt, true, false},
        {"W59", std::nullopt, false, true},
        {"W61", KeepAwakeTimer::endedMessage(), false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        std::unique_ptr<QWidget> root(states.at(c.id).draw());
        auto* card = root->findChild<SystemControlsSectionView*>();
        ASSERT_NE(card, nullptr);
        EXPECT_EQ(card->line() != nullptr, c.sentence.has_value());
        if (c.sentence) {
            bool found = false;
            // The line can be a ProblemCard or a widget holding labels, so the sentence is
            // accepted from the card's fields or from any label below the line.
            if (auto* problem = qobject_cast<ProblemCard*>(card->line()))
                found = problem->fields().sentence == *c.sentence;
            for (QLabel* label : card->line()->findChildren<QLabel*>())
                found = found || label->text().toStdString() == *c.sentence;
            EXPECT_TRUE(found) << *c.sentence;
            // The tone is checked only when the line is a ProblemCard; other kinds of line have no
            // tone to compare.
            if (auto* problem = qobject_cast<ProblemCard*>(card->line())) {
                // The ended note is the quiet form; a stop is not.
                EXPECT_EQ(problem->fields().tone == ProblemCard::Tone::note, std::string(c.id) == "W61");
            }
        }
        EXPECT_EQ(card->strip() != nullptr, c.strip);
        EXPECT_EQ(card->countdown() != nullptr, c.countdown);
    }
    // The strip opens on its choices without an until-time, and on 08:00 tomorrow with one, seen
    // from 23:00.
    std::unique_ptr<QWidget> choices(states.at("W57").draw());
    std::unique_ptr<QWidget> until(states.at("W60").draw());
    const auto strips = until->findChildren<KeepAwakeStrip*>();
    ASSERT_EQ(strips.size(), 2);
    for (KeepAwakeStrip* strip : strips) {
        ASSERT_TRUE(strip->until().has_value());
        EXPECT_EQ(*strip->until(), KeepAwakeTimer::TimeOfDay(8, 0));
        // The expected text is built with the same 23:00 reference that the gallery uses. With the
        // real time as reference the result could change with the hour at which the test runs.
        EXPECT_EQ(strip->untilLineText().toStdString(),
                  KeepAwakeTimer::untilLine(KeepAwakeTimer::TimeOfDay(8, 0), GalleryWidgets::lateEvening()));
    }
    for (KeepAwakeStrip* strip : choices->findChildren<KeepAwakeStrip*>()) {
        EXPECT_FALSE(strip->until().has_value());
        EXPECT_FALSE(strip->chips().empty());
    }
    // The countdown under and over an hour.
    std::unique_ptr<QWidget> timed(states.at("W58").draw());
    const auto lines = timed->findChildren<KeepAwakeCountdownLine*>();
    ASSERT_EQ(lines.size(), 2);
    // The two lines must differ, whichever of them comes first among the children.
    EXPECT_NE(lines[0]->text(), lines[1]->text());
}

TEST_F(GalleryWidgetsTest, TheSoundStatesFeedTheCardTheirRows) {
    const auto states = byId();
    struct Case {
        const char* id;
        size_t apps;
        std::optional<CardNotice> notice;
        bool ownVolume;
        bool list;
    };
    const Case cases[] = {
        {"W10", 0, std::nullopt, false, false}, {"W11", 0, std::nullopt, false, true},
        {"W13", 0, std::nullopt, true, false},  {"W16", 1, CardNotice::mayNeedPermission, false, false},
        {"W17", 4, std::nullopt, false, false}, {"W18", 2, CardNotice::multiOutput, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        std::unique_ptr<QWidget> root(states.at(c.id).draw());
        auto* console = root->findChild<LevelConsole*>();
        ASSERT_NE(console, nullptr);
        // A console without app rows may have no rows view at all. That counts as an empty list,
        // which is what the cases with 0 apps expect.
        const std::vector<LevelRow*> rows = console->rows() ? console->rows()->appRows() : std::vector<LevelRow*>{};
        EXPECT_EQ(rows.size(), c.apps);
        EXPECT_EQ(console->notice()->notice(), c.notice);
        EXPECT_EQ(root->findChild<OwnVolumeNote*>() != nullptr, c.ownVolume);
        EXPECT_EQ(root->findChild<OutputDeviceList*>() != nullptr, c.list);
        for (LevelRow* row : rows)
            if (c.notice == CardNotice::multiOutput) {
                // The card's notice already carries the refusal, so a row that kept it as well
                // would say it twice.
                EXPECT_FALSE(row->levelSource().failure.has_value());
            }
    }
}

TEST_F(GalleryWidgetsTest, StatsAreRankedAfreshAndDrawnAtRest) {
    const auto states = byId();
    struct Case {
        const char* id;
        size_t rings;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {"W47", 3, {"Builder", "node", "Tracker"}},
        {"W48", 3, {}},
        // Below the one-percent floor nothing is listed, and there is no GPU figure.
        {"W49", 2, {}},
        {"W50", 3, {"Builder", "Android Emulator", "Tracker"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        std::unique_ptr<QWidget> root(states.at(c.id).draw());
        auto* card = root->findChild<SystemStatsContent*>();
        ASSERT_NE(card, nullptr);
        EXPECT_EQ(card->width(), 306);
        // The number of rings follows the figures there are: W49 has no GPU figure and so two
        // rings, where the others have three.
        EXPECT_EQ(card->rings().size(), c.rings);
        for (LoadRing* ring : card->rings())
            if (ring->percent()) {
                // A ring still animating towards its figure would be drawn well short of it. Being
                // within half a percent right after draw shows that it starts at rest. Rings
                // without a figure are skipped.
                EXPECT_NEAR(ring->drawn(), ring->percent().value_or(0), 0.5) << ring->label().toStdString();
            }
        std::vector<std::string> names;
        // The leftover line sums up what is not listed by name, so it is kept out of the names.
        // Those are then compared in order, which checks the ranking too.
        for (const CPUByAppView::Row& row : card->apps()->shownRows())
            if (!row.line.isLeftover()) names.push_back(row.name);
        EXPECT_EQ(names, c.names);
    }
}

TEST_F(GalleryWidgetsTest, CalendarStatesShowTheirCardsOverModelsMadeWhenTheListIsRead) {
    const auto states = byId();
    struct Case {
        const char* id;
        CalendarSectionView::State state;
    };
    const Case cases[] = {
        {"W19", CalendarSectionView::State::access},  {"W20", CalendarSectionView::State::access},
        {"W21", CalendarSectionView::State::access},  {"W24a", CalendarSectionView::State::nothingTicked},
        {"W26", CalendarSectionView::State::agenda},  {"W27", CalendarSectionView::State::agenda},
        {"W28", CalendarSectionView::State::loading}, {"W30", CalendarSectionView::State::access},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        std::unique_ptr<QWidget> root(states.at(c.id).draw());
        auto* section = root->findChild<CalendarSectionView*>();
        ASSERT_NE(section, nullptr);
        EXPECT_EQ(section->width(), 306);
        EXPECT_EQ(section->state(), c.state);
        // The loading skeleton's two rows stand under the week strip, not over it.
        if (c.state == CalendarSectionView::State::loading) {
            ASSERT_NE(section->strip(), nullptr);
            // The height must cover the strip plus 70 for the two rows: a strip of 60 asks for at
            // least 130. A skeleton laid over the strip would leave the section shorter.
            EXPECT_GE(section->height(), section->strip()->sizeHint().height() + 70);
        }
    }
    // Today's sample day: all day, finished, under way, in seven minutes, later.
    const Date before = Date::now();
    const std::vector<CalendarEvent> today = GalleryWidgets::todaysEvents();
    ASSERT_EQ(today.size(), 5u);
    EXPECT_TRUE(today[0].isAllDay);
    EXPECT_EQ(today[0].start, GalleryWidgets::day(0));
    EXPECT_LT(today[1].end, before);
    EXPECT_LT(today[2].start, before);
    EXPECT_GT(today[2].end, before);
    ASSERT_TRUE(today[3].meeting.has_value());
    EXPECT_EQ(today[3].meeting->provider, MeetingLink::Provider::googleMeet);
    // The clock was read just before the events were made, so the start lies 420 seconds ahead
    // plus the time between the two. The tolerance of 5 seconds absorbs that delay.
    EXPECT_NEAR(today[3].start.secondsSince(before), 420, 5);
}

TEST_F(GalleryWidgetsTest, APreviewCalendarWritesNothingAndReadsNoStore) {
    TemporaryFolder folder;
    // The store is handed to the preview on purpose: a write would then show up as a key in it or
    // as a file in this folder.
    DefaultsStore defaults{folder.path() / "defaults.json"};
    CalendarWidgetModel::Preview preview;
    preview.authStatus = 3;
    // An empty set is a choice of no calendars, so nothing is read. It is not the same as
    // unchosen, which is set further down to provoke a write.
    preview.selection = CalendarSelection{std::set<std::string>{}};
    auto model = CalendarWidgetModel::previewing(preview, defaults);
    EXPECT_TRUE(model->isPreview);
    EXPECT_TRUE(model->selection().readsNothing());
    model->setSelection(CalendarSelection::unchosen());
    EXPECT_FALSE(defaults.value(CalendarWidgetModel::selectedKey).has_value());
    EXPECT_TRUE(model->allCalendars().empty());
    // The file did not exist at the start, so its absence also rules out a write under some other
    // key.
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "defaults.json"));
}

TEST_F(GalleryWidgetsTest, MotionStartedInASettledScopeEndsAtOnce) {
    // Created before the scope opens, to show that the scope in force when animateTo is called
    // decides, not the one at construction.
    MotionAnimation spring(0);
    {
        const SettledMotion settled;
        spring.animateTo(1, MotionCurve(Spring{0.8, 0.88}, 0.3));
        // The value is read with no event loop in between, so the jump has to happen inside
        // animateTo itself.
        EXPECT_EQ(spring.value(), 1);
        EXPECT_NE(spring.state(), QAbstractAnimation::Running);
        MotionAnimation frames(0);
        frames.animateTo(0, MotionCurve(Keyframes{{{0, 0}, {0.2, 5}, {0.4, 2}}}));
        // Keyframes settle on their last value, here 2, and not on the target 0 that was passed in
        // or on the peak of 5.
        EXPECT_EQ(frames.value(), 2);
    }
    // The settled scope has closed, so the same object must animate normally again; the effect may
    // not outlive the scope.
    spring.animateTo(0, MotionCurve(Spring{0.8, 0.88}));
    EXPECT_EQ(spring.state(), QAbstractAnimation::Running);
}
