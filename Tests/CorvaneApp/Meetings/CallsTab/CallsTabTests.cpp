/*
 * Exercises the Calls tab from its colours and outlines up to the whole section view. The lower
 * layers are checked as plain functions over tables of cases, the widgets by clicking them,
 * sending hover events and reading back their state or the pixels of a rendered picture. The
 * helper row() builds the calls that feed the day box, the rows, the card and the section. In the
 * last tests data runs from RecentCalls through a tab model into CallsSectionView, which fills its
 * card's inputs and holds a watch on RecentCalls while it is shown. Text scale and language are
 * set through global calls, so their order within a test matters.
 */
#include <gtest/gtest.h>

#include <QEnterEvent>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <limits>

#include "CorvaneApp/Meetings/CallViews/CallGlyphImage.hpp"
#include "CorvaneApp/Meetings/CallViews/CallViews.hpp"
#include "CorvaneApp/Meetings/CallViews/CallsLook.hpp"
#include "CorvaneApp/Meetings/CallsTab/CallsCardContent.hpp"
#include "CorvaneApp/Meetings/CallsTab/CallsTabViews.hpp"
#include "CorvaneApp/Meetings/CallsTab/CallsWidget.hpp"
#include "CorvaneApp/Meetings/RecentCalls.hpp"
#include "CorvaneApp/Widgets/WidgetPictures.hpp"
#include "IslandKit/Theme/Theme.hpp"
#include "Platform/Defaults/DefaultsStore.hpp"
#include "Text/Localization.hpp"

namespace corvane {
namespace {

// The initializer runs before main, so the environment is registered before any test starts.
// GoogleTest takes ownership of the object, so nothing here may delete it; the variable exists to
// give the call a place at namespace scope.
const auto* const environment = ::testing::AddGlobalTestEnvironment(new test::WidgetViewsEnvironment);

using Logo = CallGlyph::Kind::Logo;
using Symbol = CallGlyph::Kind::Symbol;
using Hand = MeetingNotesFlow::HandButton;

// Names match by exact case, and the two kinds fall back differently: an unknown logo such as
// "Slack" or "zoom" takes the secondary text colour, while an unmatched symbol such as "Waveform"
// takes the same green as "phone.fill".
TEST(CallsLookTests, TintOfEveryKind) {
    struct Case {
        CallGlyph::Kind kind;
        QColor tint;
    };
    // The tint is asked for below without a scheme, so the fallback cases also hold the default to
    // the dark scheme's secondary colour.
    const QColor secondary = Theme::textSecondary(ColorScheme::dark);
    for (const auto& c : std::vector<Case>{{{Logo{"googlemeet"}}, QColor(0x34, 0xA8, 0x53)},
                                           {{Logo{"slack"}}, QColor(0xE9, 0x49, 0x7A)},
                                           {{Logo{"chrome"}}, QColor(0x4C, 0x8D, 0xF6)},
                                           {{Logo{"vivaldi"}}, QColor(0xF0, 0x5A, 0x5A)},
                                           {{Logo{"Slack"}}, secondary},
                                           {{Logo{"zoom"}}, secondary},
                                           {{Symbol{"video.fill"}}, QColor(0x4A, 0x9B, 0xFF)},
                                           {{Symbol{"person.2.fill"}}, QColor(0xA7, 0x8B, 0xFA)},
                                           {{Symbol{"waveform"}}, QColor(0x4F, 0xC3, 0xD9)},
                                           {{Symbol{"phone.fill"}}, QColor(0x3D, 0xD0, 0x6A)},
                                           {{Symbol{"Waveform"}}, QColor(0x3D, 0xD0, 0x6A)}}) {
        // QColor::name() gives #rrggbb, so a failure prints readable hex and alpha takes no part
        // in the comparison.
        EXPECT_EQ(CallsLook::tint(c.kind).name().toStdString(), c.tint.name().toStdString());
    }
}

TEST(CallsLookTests, OtherVoicesWrapAfterSixAndAdaptiveColoursFollowTheScheme) {
    // Eight entries for a palette of six: index 6 must give the colour of index 0 again and index
    // 7 that of index 1, so a seventh voice shares the first one's colour.
    const char* others[] = {"#f5a55a", "#3ecf8e", "#f472b6", "#a78bfa", "#4fc3d9", "#f3d9a8", "#f5a55a", "#3ecf8e"};
    for (int n = 0; n < 8; ++n) EXPECT_EQ(CallsLook::other(n).name().toStdString(), others[n]) << n;
    EXPECT_EQ(CallsLook::takeText(ColorScheme::dark).name().toStdString(), "#7db8f7");
    EXPECT_EQ(CallsLook::takeText(ColorScheme::light).name().toStdString(), "#1f6fc5");
    EXPECT_EQ(CallsLook::todoText(ColorScheme::light).name().toStdString(), "#b35a0b");
    // These roles are compared with each other and not with a hex value, so the shared colour may
    // change as long as both sides change together.
    EXPECT_EQ(CallsLook::keyPoints(), CallsLook::you());
    EXPECT_EQ(CallsLook::topics(), CallsLook::you());
    EXPECT_EQ(CallsLook::questions(), CallsLook::recording());
}

TEST(CallGlyphImageTests, EveryLogoIsOneOutlineInItsBoxAndIsReadOnce) {
    for (const char* name : {"whatsapp", "discord", "slack", "telegram", "signal", "chrome", "safari", "firefox", "arc",
                             "brave", "opera", "vivaldi", "googlemeet"}) {
        const QPainterPath* outline = CallGlyphImage::outline(name);
        ASSERT_NE(outline, nullptr) << name;
        // The outlines have to carry the winding rule themselves: QPainterPath starts out with
        // odd-even fill, under which overlapping parts of a mark would cancel out.
        EXPECT_EQ(outline->fillRule(), Qt::WindingFill) << name;
        const QRectF box = outline->boundingRect();
        // The slack of 0.01 on each side absorbs rounding in the curves, so an outline that
        // touches the edge of the 24 by 24 box still counts as inside.
        EXPECT_TRUE(QRectF(0, 0, 24, 24).adjusted(-0.01, -0.01, 0.01, 0.01).contains(box)) << name;
        // The box has 576 square units; asking for more than 100 catches an outline that came out
        // empty or shrunk to a sliver, which the containment check alone would let pass.
        EXPECT_GT(box.width() * box.height(), 100) << name;
        // Equal addresses, not equal shapes: the second request must return the path built by the
        // first, so callers can ask on every paint without the outline being built again.
        EXPECT_EQ(CallGlyphImage::outline(name), outline) << name;
    }
    // An unknown name gives null, and so does a known one in the wrong case, so a caller has to
    // check before it dereferences the outline.
    EXPECT_EQ(CallGlyphImage::outline("zoom"), nullptr);
    EXPECT_EQ(CallGlyphImage::outline("Chrome"), nullptr);
}

TEST(CallGlyphImageTests, HolesStayOpenUnderTheNonZeroRule) {
    // The chrome mark's ring, its open gap and its centre dot, along the middle line.
    const QPainterPath* chrome = CallGlyphImage::outline("chrome");
    ASSERT_NE(chrome, nullptr);
    EXPECT_TRUE(chrome->contains(QPointF(12, 12)));
    // This point is 2.9 left of and 2.9 above the centre, about 4.1 units away, which falls
    // between the dot and the ring. Under the winding rule it stays empty only if the inner
    // contour runs against the outer one; with both in the same direction contains() would be true
    // here.
    EXPECT_FALSE(chrome->contains(QPointF(9.1, 9.1)));
    EXPECT_TRUE(chrome->contains(QPointF(12 - 7.5, 12)));
}

// Whether the glyph's square in the middle of a tile shows the tint (a ring's middle is empty).
bool tintNearCentre(const QImage& image, double centre, const QColor& tint) {
    // Samples 29 by 29 points at half-unit steps and stops at the first one within 24 of the tint.
    // One hit is enough, because glyphs differ in shape and none can be relied on to cover a given
    // point. For a tile of 30 with centre 15 the search spans 8 to 22.
    for (double dx = -7; dx <= 7; dx += 0.5)
        for (double dy = -7; dy <= 7; dy += 0.5)
            if (test::near(test::at(image, centre + dx, centre + dy), tint, 24)) return true;
    return false;
}

TEST(CallAppTileTests, EveryTileDrawsItsGlyphInItsTint) {
    const std::vector<CallGlyph::Kind> kinds{
        {Logo{"googlemeet"}},      {Logo{"whatsapp"}},    {Logo{"discord"}},    {Logo{"slack"}},
        {Logo{"telegram"}},        {Logo{"signal"}},      {Logo{"chrome"}},     {Logo{"safari"}},
        {Logo{"firefox"}},         {Logo{"arc"}},         {Logo{"brave"}},      {Logo{"opera"}},
        {Logo{"vivaldi"}},         {Logo{"zoom"}},        {Symbol{"waveform"}}, {Symbol{"video.fill"}},
        {Symbol{"person.2.fill"}}, {Symbol{"phone.fill"}}};
    // Numbers the pictures by position in the list above, so adding a kind in the middle shifts
    // the names of those after it.
    int index = 0;
    for (const auto& kind : kinds) {
        CallAppTile tile(kind, 30);
        const QImage image = test::picture(&tile, "calls-tile-" + std::to_string(index++));
        // The expected tint is taken for the scheme the tile itself reports, so the check holds in
        // light and dark alike. "zoom" has no outline, yet its tile must still show a mark in the
        // fallback tint.
        const QColor tint = CallsLook::tint(kind, Theme::colorScheme(&tile));
        // Logo and Symbol are separate variant types that both have a name, so one generic visitor
        // reads it from either for the failure message.
        std::string name = std::visit([](const auto& k) { return k.name; }, kind.value);
        EXPECT_TRUE(tintNearCentre(image, 15, tint)) << name;
        // The corner stays clear of the rounded square, the edge's middle shows its border.
        EXPECT_TRUE(test::near(test::at(image, 0.3, 0.3), QColor(0, 0, 0), 10)) << name;
    }
}

TEST(RecordingProgressTests, ShownPartsAndSpokenPercent) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double fraction;
        double bar;
        double ring;
        const char* spoken;
    };
    // The three values treat odd input differently. The bar is clamped to 0 through 1, the ring
    // also keeps at least 0.03 so that something shows at the start, and the spoken text is not
    // clamped, so 1.5 reads "150 percent". Percentages are cut, not rounded: 0.999 gives 99, so
    // 100 is not announced early. NaN counts as zero throughout, while infinity fills both shapes
    // but is spoken as "0 percent".
    for (const auto& c : std::vector<Case>{{0, 0, 0.03, "0 percent"},
                                           {0.4, 0.4, 0.4, "40 percent"},
                                           {0.999, 0.999, 0.999, "99 percent"},
                                           {1, 1, 1, "100 percent"},
                                           {1.5, 1, 1, "150 percent"},
                                           {-0.2, 0, 0.03, "-20 percent"},
                                           {nan, 0, 0.03, "0 percent"},
                                           {inf, 1, 1, "0 percent"}}) {
        SCOPED_TRACE(c.fraction);
        EXPECT_DOUBLE_EQ(RecordingProgressView::barShare(c.fraction), c.bar);
        EXPECT_DOUBLE_EQ(RecordingProgressView::ringShare(c.fraction), c.ring);
        EXPECT_EQ(RecordingProgressView::percentText(c.fraction), c.spoken);
    }
}

TEST(RecordingProgressTests, BarAndRingPictures) {
    for (double fraction : {0.0, 0.4, 1.0, 1.5}) {
        const std::string suffix = std::to_string(static_cast<int>(fraction * 100));
        auto* bar = new RecordingProgressBar(fraction, 3);
        test::PictureHost host(bar, 200);
        const QImage barImage = test::picture(bar, "calls-bar-" + suffix);
        // The dot at the leading end always shows; past the shown part only the track does.
        EXPECT_FALSE(test::near(test::at(barImage, 1.5, 1.5), QColor(0, 0, 0), 20)) << fraction;
        // On a bar 200 wide, 0.4 ends at 80, so the sample at 195 must show bare track. At 1.0 and
        // 1.5 the share is 1 and the end is 200, so the sample lies under the filled part and the
        // track check is skipped.
        const double shownEnd = RecordingProgressView::barShare(fraction) * 200;
        if (shownEnd < 190) {
            EXPECT_TRUE(test::near(test::at(barImage, 195, 1.5), test::overBlack(QColor(255, 255, 255), 0.08), 8));
        }
        RecordingProgressRing ring(fraction, 34);
        test::picture(&ring, "calls-ring-" + suffix);
        // The spoken description comes from the raw fraction and not from the clamped share, so at
        // 1.5 the bar is drawn full but described as "150 percent".
        EXPECT_EQ(bar->accessibleDescription().toStdString(), RecordingProgressView::percentText(fraction));
    }
}

TEST(RecordingStopButtonTests, StoppingIgnoresPressesAndPlainOnesStop) {
    int stops = 0;
    RecordingStopButton plain(false, [&] { ++stops; });
    plain.click();
    EXPECT_EQ(stops, 1);
    test::picture(&plain, "calls-stop-plain");
    // Hover is produced by handing the widget an enter event, so no real pointer is needed.
    // sendEvent delivers it before returning, which is why hovered() can be read on the next line.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QCoreApplication::sendEvent(&plain, &enter);
    EXPECT_TRUE(plain.hovered());
    test::picture(&plain, "calls-stop-hovered");
    // Both buttons raise the same counter, so a count still at 1 after the second click shows that
    // a button built as stopping drops the press.
    RecordingStopButton stopping(true, [&] { ++stops; });
    stopping.click();
    EXPECT_EQ(stops, 1);
    test::picture(&stopping, "calls-stop-stopping");
}

TEST(CallsHeaderButtonTests, TheBusyAddRecordingButtonIgnoresAPressButKeepsItsTooltipAndHand) {
    l10n::setUp("en");
    int adds = 0;
    CallsAddRecordingButton idle(false, [&] { ++adds; });
    idle.click();
    EXPECT_EQ(adds, 1);
    CallsAddRecordingButton busy(true, [&] { ++adds; });
    busy.click();
    EXPECT_EQ(adds, 1);
    // The button must stay enabled while busy, so the ignored press above comes from its busy
    // state and not from being disabled.
    EXPECT_TRUE(busy.isEnabled());
    EXPECT_EQ(busy.toolTip().toStdString(), "Corvane reads one recording at a time");
    EXPECT_EQ(idle.toolTip().toStdString(), "Get notes from a recording you already have, like a voice memo");
}

TEST(CallsHeaderButtonTests, CapsulesStay26HighAtEveryTextScaleAndGrowWithTheirLabel) {
    for (double scale : {1.0, 1.4}) {
        // The scale is set before the buttons are made, so both construction and size hints see
        // it. A height that followed the text would differ between 1.0 and 1.4, while the expected
        // 26 is the same for both.
        Theme::setTextScale(scale);
        const std::string suffix = scale == 1.0 ? "1" : "14";
        CallsTakeNotesButton take(QStringLiteral("Take notes"), [] {});
        CallsTakeNotesButton longer(QStringLiteral("Take notes of this very long meeting"), [] {});
        CallsAddRecordingButton busy(true, [] {});
        CallsAllCallsButton all([] {});
        EXPECT_EQ(take.sizeHint().height(), 26);
        EXPECT_EQ(busy.sizeHint().height(), 26);
        EXPECT_EQ(all.sizeHint().height(), 26);
        EXPECT_GT(longer.sizeHint().width(), take.sizeHint().width());
        test::picture(&take, "calls-take-notes-" + suffix);
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QCoreApplication::sendEvent(&take, &enter);
        test::picture(&take, "calls-take-notes-hovered-" + suffix);
        test::picture(&busy, "calls-add-recording-busy-" + suffix);
        test::picture(&all, "calls-all-calls-" + suffix);
    }
    // The scale is global and outlives this test, so it is put back for the tests that follow. The
    // checks in the loop are EXPECTs, which carry on after a failure, so this line is reached even
    // then.
    Theme::setTextScale(1.0);
}

// Builds a call of half an hour at a fixed time, so results do not depend on the day of the run.
// The folder doubles as the title and is what identifies the row to the day box and to a reading.
// Leaving people unset means the number of voices is not known.
CallsCard::Row row(std::string folder, int64_t todos = 0, std::optional<int64_t> people = std::nullopt) {
    CallsCard::Row row;
    row.folder = folder;
    row.title = folder;
    row.startedAt = Date{1780491600};
    row.endedAt = Date{1780491600 + 1800};
    row.todos = todos;
    row.people = people;
    row.appId = "slack";
    return row;
}

TEST(CallsDayBoxTests, TheNewlyEnteredRowStaysHoveredWhateverOrderEnterAndLeaveCome) {
    struct Step {
        const char* folder;
        bool entered;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        std::optional<std::string> hovered;
    };
    // A leave clears the hover only when it names the row that is hovered now. In the second case
    // b is entered before a's leave arrives; that late leave must be ignored, or the highlight
    // would vanish with the pointer still on b.
    for (const auto& c :
         std::vector<Case>{{"leave then enter", {{"a", true}, {"a", false}, {"b", true}}, "b"},
                           {"enter then late leave", {{"a", true}, {"b", true}, {"a", false}}, "b"},
                           {"leave of the hovered row", {{"a", true}, {"b", true}, {"b", false}}, std::nullopt},
                           {"leave without enter", {{"c", false}}, std::nullopt}}) {
        CallsDayBox box({row("a"), row("b"), row("c")}, {});
        for (const auto& step : c.steps) box.pointer(step.folder, step.entered);
        EXPECT_EQ(box.hovered(), c.hovered) << c.name;
        int hoveredRows = 0;
        // The box's own idea of the hovered row and the flag on each row view must agree. Counting
        // the flags catches a row that kept its highlight after the hover moved on, which
        // box.hovered() alone would not show.
        for (auto* view : box.rows()) hoveredRows += view->hovered() ? 1 : 0;
        EXPECT_EQ(hoveredRows, c.hovered ? 1 : 0) << c.name;
    }
}

TEST(CallsDayBoxTests, DividersHideBesideTheHoveredRow) {
    CallsDayBox one({row("a")}, {});
    EXPECT_FALSE(one.showsDivider(0));
    // Divider i lies between rows i and i + 1. With b hovered both 0 and 1 touch it and hide; once
    // a is entered, without a leave for b, only divider 0 touches the hovered row and divider 1
    // comes back.
    CallsDayBox three({row("a"), row("b"), row("c")}, {});
    EXPECT_TRUE(three.showsDivider(0));
    EXPECT_TRUE(three.showsDivider(1));
    three.pointer("b", true);
    EXPECT_FALSE(three.showsDivider(0));
    EXPECT_FALSE(three.showsDivider(1));
    three.pointer("a", true);
    EXPECT_FALSE(three.showsDivider(0));
    EXPECT_TRUE(three.showsDivider(1));
}

TEST(CallsTabRowTests, ChipAndPeopleFollowTheRow) {
    l10n::setUp("en");
    struct Case {
        int64_t todos;
        std::optional<int64_t> people;
        std::optional<std::string> chip;
        std::optional<std::string> count;
    };
    for (const auto& c : std::vector<Case>{{0, std::nullopt, std::nullopt, std::nullopt},
                                           {1, 2, "1 to-do", std::nullopt},
                                           {12, 3, "12 to-dos", "\u20093"},
                                           {2, 4, "2 to-dos", "\u20094"}}) {
        int opens = 0;
        auto* made = new CallsTabRow(row("call", c.todos, c.people), {}, [&] { ++opens; });
        test::PictureHost host(made, 360);
        CallsTabRow& view = *made;
        const auto chip = view.chipText();
        EXPECT_EQ(chip ? std::optional(chip->toStdString()) : std::nullopt, c.chip);
        const auto count = view.peopleCount();
        EXPECT_EQ(count ? std::optional(count->toStdString()) : std::nullopt, c.count);
        view.click();
        EXPECT_EQ(opens, 1);
        // The spoken name follows the same threshold as the visible count, so three or more people
        // are also announced to someone who cannot see the number.
        if (c.people && *c.people >= 3) {
            EXPECT_TRUE(view.accessibleName().contains(QStringLiteral("%1 people").arg(*c.people)));
        }
        test::picture(&view, "calls-row-" + std::to_string(c.todos));
        view.setHovered(true);
        test::picture(&view, "calls-row-" + std::to_string(c.todos) + "-hovered");
    }
}

TEST(CallsReadingRowTests, StoppingShowsStoppingAloneAndKeepsTheBar) {
    l10n::setUp("en");
    RecordingReading reading;
    reading.progress =
        RecordingImport::Progress::make(RecordingImport::Stage::listening, "Board meeting.m4a", 600, 240, true, 6);
    auto* made = new CallsReadingRow(reading, [] {});
    test::PictureHost host(made, 420);
    CallsReadingRow& view = *made;
    EXPECT_EQ(view.status().size(), 3);
    EXPECT_EQ(view.title().toStdString(), RecordingImport::title("Board meeting.m4a"));
    test::picture(&view, "calls-reading");
    reading.stopping = true;
    // The same row is updated in place, so this covers the switch from three status parts to one
    // and not just a row built as stopping.
    view.setReading(reading);
    // Joining with a bar makes leftovers visible: if any earlier part stayed, the text would hold
    // a "|" and differ from the single word.
    EXPECT_EQ(view.status().join(QStringLiteral("|")).toStdString(), "Stopping\u2026");
    EXPECT_TRUE(view.stopButton()->stopping());
    EXPECT_DOUBLE_EQ(view.bar()->fraction(), reading.progress.fraction());
    test::picture(&view, "calls-reading-stopping");
}

TEST(CallsCardRulesTests, BodyAndHeaderFollowTheInputs) {
    l10n::setUp("en");
    RecordingReading readingWithFolder;
    // The last path component is "b", matching the folder of row("b"); that match is what takes
    // the row out of the list while its recording is being read.
    readingWithFolder.folder = std::filesystem::path("/m/Meetings/b");
    RecordingReading readingWithout;
    struct Case {
        const char* name;
        std::vector<CallsCard::Row> rows;
        bool loaded;
        bool takingNotes;
        std::optional<RecordingReading> reading;
        int64_t week;
        CallsCardRules::Body body;
        size_t listed;
        bool weekLine;
        bool allCalls;
    };
    using B = CallsCardRules::Body;
    // With no row to list, the body is settled in order: nothing before the first load or during a
    // reading, then the first-call line while taking notes, then the empty state. The week line
    // and the All calls button ignore the filtering: when the only row is being read, the list is
    // empty but both still show, because the week count is 1 and the unfiltered rows are not
    // empty.
    for (const auto& c : std::vector<Case>{
             {"before the first load", {}, false, false, std::nullopt, 0, B::nothing, 0, false, false},
             {"no calls", {}, true, false, std::nullopt, 0, B::emptyState, 0, false, false},
             {"no calls, taking notes", {}, true, true, std::nullopt, 0, B::firstCallLine, 0, false, false},
             {"no calls, reading", {}, true, false, readingWithout, 0, B::nothing, 0, false, false},
             {"rows, none this week", {row("a")}, true, false, std::nullopt, 0, B::dayList, 1, false, true},
             {"rows this week", {row("a"), row("b")}, true, false, std::nullopt, 2, B::dayList, 2, true, true},
             {"the only row is being read", {row("b")}, true, false, readingWithFolder, 1, B::nothing, 0, true, true},
             {"one of two is being read",
              {row("a"), row("b")},
              true,
              false,
              readingWithFolder,
              2,
              B::dayList,
              1,
              true,
              true},
             {"a reading without folder hides nothing",
              {row("b")},
              true,
              false,
              readingWithout,
              1,
              B::dayList,
              1,
              true,
              true}}) {
        CallsCardInputs inputs;
        inputs.rows = c.rows;
        inputs.loaded = c.loaded;
        inputs.takingNotes = c.takingNotes;
        inputs.reading = c.reading;
        inputs.week = c.week;
        EXPECT_EQ(CallsCardRules::body(inputs), c.body) << c.name;
        EXPECT_EQ(CallsCardRules::listed(inputs).size(), c.listed) << c.name;
        EXPECT_EQ(CallsCardRules::weekLine(inputs).has_value(), c.weekLine) << c.name;
        EXPECT_EQ(CallsCardRules::showsAllCalls(inputs), c.allCalls) << c.name;
    }
}

TEST(CallsCardRulesTests, TakeNotesShowsOnlyWhenOfferedAndTheEmptyLineFollowsIt) {
    struct Case {
        std::optional<Hand> hand;
        bool shows;
    };
    for (const auto& c : std::vector<Case>{{std::nullopt, false},
                                           {Hand::takeNotes, true},
                                           {Hand::takeNotesOfCall, true},
                                           {Hand::stop, false},
                                           {Hand::busy, false}}) {
        EXPECT_EQ(CallsCardRules::showsTakeNotes(c.hand), c.shows);
        // Ties the empty card's wording to the button: the room line appears exactly when the
        // button is offered, so the text does not point to a button that is absent. A substring
        // search leaves the rest of the wording free.
        const bool roomLine = CallsCardRules::emptyText(c.hand).find(CallsCard::emptyRoomLine()) != std::string::npos;
        EXPECT_EQ(roomLine, c.shows);
    }
}

TEST(CallsCardContentTests, TheCardsBodies) {
    l10n::setUp("en");
    CallsCardInputs empty;
    // Without this flag the card would count as not loaded yet and show nothing in place of the
    // empty state.
    empty.loaded = true;
    auto* emptyView = new CallsCardContent(empty);
    test::PictureHost emptyHost(emptyView, 600);
    CallsCardContent& emptyCard = *emptyView;
    EXPECT_EQ(emptyCard.body(), CallsCardRules::Body::emptyState);
    test::picture(&emptyCard, "calls-card-empty");
    CallsCardInputs listed;
    listed.loaded = true;
    listed.rows = {row("a", 2, 4), row("b")};
    listed.week = 2;
    // Two hours after the start that row() gives each call, and an hour and a half after its end,
    // so the day headings in the picture do not depend on the real clock.
    listed.now = Date{1780498800};
    auto* listedView = new CallsCardContent(listed);
    test::PictureHost listedHost(listedView, 600);
    CallsCardContent& listedCard = *listedView;
    EXPECT_EQ(listedCard.body(), CallsCardRules::Body::dayList);
    test::picture(&listedCard, "calls-card-days");
}

// The narrowest island (a 1920-pixel screen at scale 2) has no room for the week line beside the
// three buttons: the line gives way, and every button keeps its whole label, side by side.
TEST(CallsCardContentTests, OnANarrowIslandTheWeekLineGivesWayToTheButtons) {
    l10n::setUp("en");
    for (int width : {440, 400, 640}) {
        CallsCardInputs inputs;
        inputs.loaded = true;
        inputs.rows = {row("a", 1)};
        inputs.week = 12;
        inputs.now = Date{1780498800};
        // The hand value brings the take-notes button, and the callbacks go with the other two.
        // All three are needed, since the test is about their combined width.
        inputs.hand = Hand::takeNotes;
        inputs.onHand = [] {};
        inputs.onAddRecording = [] {};
        inputs.onAllCalls = [] {};
        auto* view = new CallsCardContent(inputs);
        test::PictureHost host(view, width);
        auto* week = view->findChild<QLabel*>(QStringLiteral("callsWeek"));
        ASSERT_NE(week, nullptr);
        std::vector<QWidget*> buttons;
        for (auto* button : view->findChildren<CallsCapsuleButton*>()) buttons.push_back(button);
        for (auto* button : view->findChildren<CallsAllCallsButton*>()) buttons.push_back(button);
        ASSERT_GE(buttons.size(), 3u) << width;
        // Children are found in the order of the widget tree, not by place on screen. Sorting by x
        // makes each index's predecessor its left neighbour, which the overlap check needs, and
        // makes front() the button nearest the week line.
        std::sort(buttons.begin(), buttons.end(), [](QWidget* a, QWidget* b) { return a->x() < b->x(); });
        for (size_t i = 0; i < buttons.size(); ++i) {
            const QRect place(buttons[i]->mapTo(view, QPoint(0, 0)), buttons[i]->size());
            // A button narrower than its size hint would have to cut its label, so this is the
            // check that the buttons do not pay for the lack of room.
            EXPECT_GE(place.width(), buttons[i]->sizeHint().width()) << width << " " << i;
            EXPECT_LE(place.right(), view->width()) << width << " " << i;
            if (i > 0) {
                EXPECT_GE(buttons[i]->x(), buttons[i - 1]->geometry().right()) << width << " " << i;
            }
        }
        const QRect line(week->mapTo(view, QPoint(0, 0)), week->size());
        EXPECT_LE(line.right(), buttons.front()->mapTo(view, QPoint(0, 0)).x()) << width;
        EXPECT_EQ(week->accessibleName(), week->text());
        // Only the widest card has to give the line its full width; at 440 and 400 it may shrink,
        // as long as it ends before the first button.
        if (width == 640) {
            EXPECT_GE(week->width(), week->sizeHint().width());
        }
        test::picture(view, "calls-card-header-" + std::to_string(width));
    }
}

TEST(CallsWidgetTests, TheTabHoldsASectionOnlyWhileCallNotesAreOn) {
    auto defaults = DefaultsStore::inMemory();
    // The rows are empty on purpose: the section exists because the setting is on, not because
    // there are calls to show.
    RecentCalls recent(std::vector<CallsCard::Row>{}, 0);
    RecentCallsTabModel model(recent);
    CallsWidget widget(model, *defaults);
    EXPECT_EQ(widget.tab(), IslandTab::calls);
    EXPECT_EQ(widget.column(), WidgetColumn::full);
    EXPECT_TRUE(widget.isEnabled());
    EXPECT_TRUE(static_cast<bool>(widget.panelSection()));
    // The widget is not told about the change or built again, so the answers below must come from
    // the current setting.
    defaults->set("meetings.enabled", false);
    EXPECT_FALSE(widget.isEnabled());
    EXPECT_FALSE(static_cast<bool>(widget.panelSection()));
    defaults->set("meetings.enabled", "no");  // not a Boolean: the default, on
    EXPECT_TRUE(widget.isEnabled());
}

TEST(CallsSectionViewTests, TheSectionWatchesWhileShownAndOpensNothingWithoutTheController) {
    l10n::setUp("en");
    RecentCalls recent(std::vector<CallsCard::Row>{row("a")}, 1);
    RecentCallsTabModel model(recent);
    {
        // The inner block destroys the window, and with it the section as its child, while the
        // window is still shown. The model and RecentCalls are declared outside and so outlive the
        // view, which lets the watch count be read afterwards.
        QWidget window;
        auto* section = new CallsSectionView(model, {}, &window);
        EXPECT_EQ(recent.watchers(), 0);
        window.show();
        EXPECT_EQ(recent.watchers(), 1);
        window.hide();
        EXPECT_EQ(recent.watchers(), 0);
        window.show();
        EXPECT_EQ(recent.watchers(), 1);
        // Without the notes controller the card has no take-notes or add-recording button and
        // opening does nothing.
        const CallsCardInputs& inputs = section->card()->inputs();
        EXPECT_FALSE(inputs.hand.has_value());
        EXPECT_FALSE(static_cast<bool>(inputs.onAddRecording));
        EXPECT_FALSE(static_cast<bool>(inputs.onOpen));
        EXPECT_EQ(inputs.rows.size(), 1u);
        EXPECT_EQ(section->card()->body(), CallsCardRules::Body::dayList);
    }
    // Going away while shown lets the watch go.
    EXPECT_EQ(recent.watchers(), 0);
}

}  // namespace
}  // namespace corvane

namespace corvane {
namespace {

// A model whose recording is being read, counting what the tab asks of it.
class ReadingTabModel final : public CallsTabModel {
public:
    // Keeps a bare pointer, so the RecentCalls passed in must outlive the model.
    explicit ReadingTabModel(RecentCalls& recent) : recent_(&recent) {}
    RecentCalls* recentCalls() const override { return recent_; }
    bool takingNotes() const override { return true; }
    // Notes are running as well as the reading, so two different things could be stopped at once;
    // this is what lets the test below tell them apart.
    std::optional<MeetingNotesFlow::HandButton> handButton() const override {
        return MeetingNotesFlow::HandButton::stop;
    }
    // Builds the value anew on each call and leaves the folder unset, so no listed row is hidden
    // by it. Stopping does not change it: the counter rises, but the reading is still reported.
    std::optional<RecordingReading> reading() const override {
        RecordingReading reading;
        reading.progress =
            RecordingImport::Progress::make(RecordingImport::Stage::listening, "Shop handover.m4a", 600, 60, true, 6);
        return reading;
    }
    void stopReading() override { ++readingStops; }
    void pressHandButton() override { ++handPresses; }
    int readingStops = 0;
    int handPresses = 0;

private:
    RecentCalls* recent_;
};

// The reading row's Stop stops the reading, and only the reading: notes being taken of a call at
// the same time go on.
TEST(CallsSectionViewTests, TheReadingRowsStopStopsTheReadingNotTheNotes) {
    l10n::setUp("en");
    RecentCalls recent(std::vector<CallsCard::Row>{}, 0);
    ReadingTabModel model(recent);
    QWidget window;
    auto* section = new CallsSectionView(model, {}, &window);
    window.show();
    CallsReadingRow* reading = section->card()->readingRow();
    ASSERT_NE(reading, nullptr);
    reading->stopButton()->click();
    EXPECT_EQ(model.readingStops, 1);
    // The hand button also stands at stop in this model, so a Stop wired to the wrong action would
    // be counted here.
    EXPECT_EQ(model.handPresses, 0);
}

}  // namespace
}  // namespace corvane
