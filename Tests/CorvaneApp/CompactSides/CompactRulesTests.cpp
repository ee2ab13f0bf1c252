/*
 * Checks the rules that turn call, agent, battery and notes state into what the compact sides
 * show: a face, a label and hint, a tap action, a timer text, a width. Most tests walk a table of
 * cases through a pure function and name the failing row with SCOPED_TRACE. Time goes in as fixed
 * Date values, so rounding and clamping are tested without waiting. Only the pill fitting test
 * needs the application and pinned fonts, because it measures text. The label tests expect
 * English, so the Spanish test at the end switches the catalogue and must switch it back.
 */
#include <gtest/gtest.h>

#include "CallNotes/CallNotesPanel.hpp"
#include "CorvaneApp/CompactSides/CallPill.hpp"
#include "CorvaneApp/CompactSides/CompactRules.hpp"
#include "CorvaneApp/CompactSides/GlyphMarks.hpp"
#include "CorvaneApp/CompactSides/MascotFace.hpp"
#include "CorvaneApp/Meetings/CallViews/NotesGlance.hpp"
#include "IslandKit/Support/QtText.hpp"
#include "Support/PinnedFonts.hpp"
#include "Support/Services/Application.hpp"
#include "Text/Localization.hpp"

namespace corvane {
namespace {

using PillMark = MeetingNotesFlow::PillMark;
using E = MascotExpression;
using M = MascotMotion;
using T = MascotTint;

// The order of the two flags matters in the tables below: attention comes first, then working.
// With both set, the question wins over the work.
CompactSlot lamp(bool attention, bool working) { return {CompactSlot::AgentLamp{attention, working}}; }
CompactSlot tick() { return {CompactSlot::CompletionTick{}}; }
CompactSlot idle() { return {CompactSlot::Idle{}}; }
CompactSlot empty() { return {CompactSlot::Empty{}}; }

// The rules form a priority list, and the rows pin neighbours against each other. Listening comes
// first, then the completion tick, a lamp with a question, a critical battery, and a lamp that is
// working or resting. The meeting and the network count only where there is no lamp, with the
// meeting first.
TEST(MascotFaceTest, ResolveTakesTheFirstRuleThatApplies) {
    using A = MascotFace::Ambient;
    struct Case {
        const char* name;
        CompactSlot slot;
        A ambient;
        MascotFace face;
    };
    // All four facts are set at once, so a face other than the assistant one would show that a
    // lower rule was asked too early.
    const A listening{.isListening = true, .batteryCritical = true, .meetingSoon = true, .isOffline = true};
    const A battery{.batteryCritical = true};
    // Rows are slot, ambient facts and expected face. For example, lamp(false, true) with a
    // critical battery turns scared and takes the error tint, while lamp(true, false) with the
    // same battery stays curious with the attention tint, because a question outranks the battery.
    const Case cases[] = {
        {"listening beats the tick", tick(), listening, {E::attentive, T::assistant, M::working, false}},
        {"listening beats the lamp", lamp(true, true), listening, {E::attentive, T::assistant, M::working, false}},
        {"tick beats the battery", tick(), battery, {E::happy, T::done, M::still, false}},
        {"battery scares a working lamp", lamp(false, true), battery, {E::scared, T::error, M::working, false}},
        {"a question beats the battery", lamp(true, false), battery, {E::curious, T::attention, M::working, false}},
        {"a question", lamp(true, true), {}, {E::curious, T::attention, M::working, false}},
        {"working", lamp(false, true), {}, {E::curious, T::working, M::working, false}},
        {"a resting lamp", lamp(false, false), {}, {E::attentive, T::working, M::breathing, false}},
        {"a lamp ignores meeting and network",
         lamp(false, false),
         A{.meetingSoon = true, .isOffline = true},
         {E::attentive, T::working, M::breathing, false}},
        {"battery elsewhere",
         idle(),
         A{.batteryCritical = true, .meetingSoon = true, .isOffline = true},
         {E::scared, T::error, M::working, false}},
        {"a meeting beats offline",
         idle(),
         A{.meetingSoon = true, .isOffline = true},
         {E::attentive, T::attention, M::breathing, false}},
        {"offline is dimmed", idle(), A{.isOffline = true}, {E::confused, T::resting, M::still, true}},
        {"nothing at all", empty(), {}, {E::attentive, T::working, M::breathing, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MascotFace::resolve(c.slot, c.ambient), c.face);
    }
    // The table relies on operator==, so these two lines show that it notices a single differing
    // field. An equality that skipped isOffline or the face's last flag would let wrong rows pass.
    EXPECT_NE((A{.isOffline = true}), A{});
    EXPECT_NE((MascotFace{E::confused, T::resting, M::still, true}),
              (MascotFace{E::confused, T::resting, M::still, false}));
}

// Compares with the theme's own functions rather than literal colours, so a change of palette
// doesn't break the test but a swapped token does. The body tint is the one checked with an
// explicit colour scheme.
TEST(MascotFaceTest, TintsAreTheThemeTokens) {
    EXPECT_EQ(mascotTintColour(T::working), Theme::running());
    EXPECT_EQ(mascotTintColour(T::attention), Theme::needs());
    EXPECT_EQ(mascotTintColour(T::done), Theme::done());
    EXPECT_EQ(mascotTintColour(T::error), Theme::danger());
    EXPECT_EQ(mascotTintColour(T::assistant), Theme::assistant());
    EXPECT_EQ(mascotTintColour(T::resting), Theme::resting());
    EXPECT_EQ(mascotTintColour(T::body, ColorScheme::light), Theme::mascotBody(ColorScheme::light));
}

// Battery is critical at 10 % or less and only when unplugged: 10 counts, 11 doesn't, and 5 while
// plugged in doesn't either. A missing percentage means no battery, not an empty one.
TEST(CompactRulesTest, AmbientFactsFromTheModels) {
    struct Case {
        const char* name;
        AmbientReadings readings;
        bool batteryCritical, isOffline;
    };
    // The last two rows differ only in hasResolvedNetwork. Until the network state is known, an
    // unsatisfied network must not count as offline, or the face would look confused before the
    // first answer.
    const Case cases[] = {
        {"10 % unplugged", {.batteryPercentage = 10}, true, false},
        {"11 % unplugged", {.batteryPercentage = 11}, false, false},
        {"5 % plugged in", {.batteryPercentage = 5, .batteryPluggedIn = true}, false, false},
        {"no battery", {}, false, false},
        {"resolved and down", {.hasResolvedNetwork = true, .networkSatisfied = false}, false, true},
        {"not yet resolved", {.hasResolvedNetwork = false, .networkSatisfied = false}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const MascotFace::Ambient a = ambientFacts(c.readings);
        EXPECT_EQ(a.batteryCritical, c.batteryCritical);
        EXPECT_EQ(a.isOffline, c.isOffline);
    }
    EXPECT_TRUE(ambientFacts({.dictationShowsIndicator = true}).isListening);
    EXPECT_TRUE(ambientFacts({.hasGlanceEvent = true}).meetingSoon);
}

// The first flag wins over the second: when it is set there is no animation at all, which is why
// both values of the second are tried. Otherwise the second flag picks a 0.2 s ease in place of
// the spring.
TEST(CompactRulesTest, SlotAnimationChoice) {
    EXPECT_EQ(compactSlotAnimation(true, false), std::nullopt);
    EXPECT_EQ(compactSlotAnimation(true, true), std::nullopt);
    EXPECT_EQ(compactSlotAnimation(false, true), (MotionCurve{Timed{TimingCurve::easeInOut(), 0.2}}));
    EXPECT_EQ(compactSlotAnimation(false, false), (MotionCurve{Spring{0.3, 1.0}}));
}

// The start defaults to 1000 s, which suits tests that look only at the app's name. Timer tests
// pass their own start, since the elapsed time is counted from it.
OngoingCall zoomCall(Date startedAt = Date{1000}) { return {"us.zoom.xos", "Zoom", startedAt, std::nullopt, false}; }

// Labels are built from the slot and, for a call, the pill mark. The hint has to agree with what
// the tap does: skip the countdown, show the call or open the panel.
TEST(CompactRulesTest, TrailingLabelsAndHints) {
    const Date now{5000};
    const CompactSlot call{CompactSlot::Call{zoomCall()}};
    const std::string on = "On a call in Zoom";
    struct Case {
        const char* name;
        CompactSlot slot;
        PillMark mark;
        SideAccessibility expected;
    };
    // Seconds to the notes are rounded up and never fall below 1: 2.1 gives "3 seconds", 0.2 gives
    // "1 second" and -4 still gives "1 second", in the singular. The shelf row carries an ask mark
    // to show that a mark changes nothing outside a call.
    const Case cases[] = {
        {"2.1 s before notes",
         call,
         PillMark::startingSoon(now.addingSeconds(2.1)),
         {on + ", notes start in 3 seconds, tap to skip", "Skips the notes for now"}},
        {"0.2 s before notes",
         call,
         PillMark::startingSoon(now.addingSeconds(0.2)),
         {on + ", notes start in 1 second, tap to skip", "Skips the notes for now"}},
        {"past the start",
         call,
         PillMark::startingSoon(now.addingSeconds(-4)),
         {on + ", notes start in 1 second, tap to skip", "Skips the notes for now"}},
        {"no notes", call, PillMark::none(), {on, "Shows the call"}},
        {"asked", call, PillMark::of(PillMark::Kind::ask), {on + ", take notes?", "Opens the panel"}},
        {"offered", call, PillMark::of(PillMark::Kind::offer), {on + ", take notes?", "Opens the panel"}},
        {"recording", call, PillMark::of(PillMark::Kind::recording), {on + ", taking notes", "Shows the call"}},
        {"muted", call, PillMark::of(PillMark::Kind::muted), {on + ", muted", "Shows the call"}},
        {"paused", call, PillMark::of(PillMark::Kind::paused), {on + ", notes paused", "Shows the call"}},
        {"shelf",
         {CompactSlot::ShelfCount{3}},
         PillMark::of(PillMark::Kind::ask),
         {"3 files on the shelf", "Opens the panel"}},
        {"countdown has no label",
         {CompactSlot::MeetingCountdown{}},
         PillMark::none(),
         {std::nullopt, "Opens the panel"}},
        {"waiting dot", {CompactSlot::AttentionDot{}}, PillMark::none(), {"Needs an answer", "Opens the panel"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(trailingAccessibility(c.slot, c.mark, now), c.expected);
    }
    EXPECT_EQ(leadingAccessibility(idle()), (SideAccessibility{"Corvane", "Opens the panel"}));
    EXPECT_EQ(leadingAccessibility(lamp(true, false)), (SideAccessibility{"Agent needs an answer", "Opens the panel"}));
}

// The mark decides the tap only while the slot is a call. Each kind is also tried on a shelf slot,
// where the tap must open the panel whatever the mark says.
TEST(CompactRulesTest, TrailingTapByMark) {
    const CompactSlot call{CompactSlot::Call{zoomCall()}};
    using K = PillMark::Kind;
    struct Case {
        K kind;
        TrailingTap tap;
    };
    for (const Case& c : {Case{K::none, TrailingTap::showCall}, Case{K::recording, TrailingTap::showCall},
                          Case{K::muted, TrailingTap::showCall}, Case{K::paused, TrailingTap::showCall},
                          Case{K::startingSoon, TrailingTap::skipCountdown}, Case{K::ask, TrailingTap::openPanel},
                          Case{K::offer, TrailingTap::openPanel}}) {
        SCOPED_TRACE(int(c.kind));
        EXPECT_EQ(trailingTap(call, {c.kind, Date{10}}), c.tap);
        EXPECT_EQ(trailingTap({CompactSlot::ShelfCount{1}}, {c.kind, Date{10}}), TrailingTap::openPanel);
    }
}

// Whole minutes are rounded down, unlike the seconds before notes, which are rounded up: 119 s is
// still "1m" and 120 s is "2m". Anything under a minute, or already past, reads "now".
TEST(CompactRulesTest, MeetingCountdownMinutes) {
    const Date now{100000};
    struct Case {
        double secondsAway;
        const char* text;
    };
    for (const Case& c :
         {Case{59, "now"}, Case{60, "1m"}, Case{119, "1m"}, Case{120, "2m"}, Case{720, "12m"}, Case{-30, "now"}}) {
        SCOPED_TRACE(c.secondsAway);
        EXPECT_EQ(meetingCountdownText(now.addingSeconds(c.secondsAway), now), c.text);
    }
}

// Each timer has a full text and a shorter one for narrow pills. 125 s is 2 min 5 s, so "2:05" and
// "2m"; 3900 s is 1 h 5 min, so "1h05" in both. A start in the future counts as zero.
TEST(CallPillTest, TimerTextsAndCountdownWord) {
    const Date start{1000};
    struct Case {
        double seconds;
        PillMark mark;
        CallPill::TimerTexts texts;
    };
    // Paused and muted replace the time with a word and have no short form, so the fitting code
    // has to cope with a missing second text.
    const Case cases[] = {
        {59, PillMark::none(), {"0:59", "59s"}},
        {125, PillMark::of(PillMark::Kind::recording), {"2:05", "2m"}},
        {3900, PillMark::none(), {"1h05", "1h05"}},
        {3600, PillMark::none(), {"1h00", "1h00"}},
        {-3, PillMark::none(), {"0:00", "0s"}},
        {125, PillMark::of(PillMark::Kind::paused), {"Paused", std::nullopt}},
        {125, PillMark::of(PillMark::Kind::muted), {"Muted", std::nullopt}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(CallPill::timerText(zoomCall(start), c.mark, start.addingSeconds(c.seconds)), c.texts);
    }
    const Date now{2000};
    struct Word {
        double away;
        const char* text;
    };
    // Rounded up with a floor of 1: 2.2 gives 3, exactly 5 stays 5, and both 0 and -3 give 1, so
    // the word never shows zero or a negative count.
    for (const Word& w : {Word{2.2, "Notes in 3"}, Word{0.4, "Notes in 1"}, Word{-3, "Notes in 1"},
                          Word{0, "Notes in 1"}, Word{5, "Notes in 5"}}) {
        SCOPED_TRACE(w.away);
        EXPECT_EQ(CallPill::countdownWord(now.addingSeconds(w.away), now), w.text);
    }
}

// Text widths depend on the font, so the fonts are pinned and the application is ensured before
// each measuring test.
class MeasuredTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::usePinnedFonts();
        test::ensureApplication();
    }
};

// As room shrinks, the logo goes first, then the full timer gives way to the short one, then the
// timer goes, and last the mark. Budgets are derived from the measured widths, each set just at or
// just below a limit.
TEST_F(MeasuredTest, CallPillDropsPiecesAsTheBudgetShrinks) {
    using CallPillFit::Parts;
    using CallPillFit::Timer;
    const Date start{1000}, now = start.addingSeconds(125);
    const PillMark recording = PillMark::of(PillMark::Kind::recording);
    const CallPillFit::Widths w =
        CallPill::widths(recording, CallPill::timerText(zoomCall(start), recording, now), now);
    // Asserted, not merely expected, because the budgets below are built on a mark 5 pt wide.
    ASSERT_EQ(w.mark, 5.0);
    EXPECT_EQ(w.logo, 11.0);
    EXPECT_EQ(w.timer, CallPill::textWidth(QStringLiteral("2:05")));
    // The width must be a whole number of points, rounded up, so that taking 1 from a budget is a
    // real step below the limit.
    EXPECT_EQ(w.timer, std::ceil(w.timer));
    ASSERT_TRUE(w.shortTimer);
    EXPECT_LT(*w.shortTimer, w.timer);

    struct Case {
        std::optional<double> budget;
        Parts parts;
    };
    // Mark, gap, logo, gap, timer: 5 + 3 + 11 + 3 leaves 22 pt beside the timer. One point less
    // and the logo is dropped, which also frees its gap.
    const double all = 5 + 3 + 11 + 3 + w.timer;
    const Case cases[] = {
        {std::nullopt, {true, true, Timer::full}},
        {all, {true, true, Timer::full}},
        {all - 1, {true, false, Timer::full}},
        {5 + 3 + w.timer - 1, {true, false, Timer::short_}},
        {5 + 3 + *w.shortTimer - 1, {true, false, std::nullopt}},
        {4, Parts::none()},
    };
    CallPill pill(zoomCall(start));
    // The clock is fixed at 125 s into the call, so the pill's own timer text matches the one
    // measured above.
    pill.setClock([now] { return now; });
    pill.setNotesMark(recording);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.budget ? *c.budget : -1);
        pill.setShownBudget(c.budget);
        EXPECT_EQ(pill.row(now).parts, c.parts);
    }
    // Beside the status icons the menu-bar room counts, not the shown budget.
    pill.setShownBudget(std::nullopt);
    pill.setFitsTopPanel(true);
    pill.setTopPanelBudget([] { return std::optional<double>(5); });
    EXPECT_EQ(pill.row(now).parts, (Parts{true, false, std::nullopt}));
    // The size hint follows the parts left in the row: the mark alone, 5 pt, with no gap kept for
    // the dropped ones.
    EXPECT_EQ(pill.sizeHint().width(), 5);

    // "Paused" has no short form: ring, logo and text, then ring and text, then the ring.
    const PillMark paused = PillMark::of(PillMark::Kind::paused);
    const CallPillFit::Widths p = CallPill::widths(paused, CallPill::timerText(zoomCall(start), paused, now), now);
    EXPECT_EQ(p.shortTimer, std::nullopt);
    EXPECT_EQ(CallPillFit::parts(p, 5 + 3 + p.timer), (Parts{true, false, Timer::full}));
    EXPECT_EQ(CallPillFit::parts(p, 5 + 3 + p.timer - 1), (Parts{true, false, std::nullopt}));
    // With no mark a narrow room keeps the logo alone, and nothing below 11 pt.
    const CallPillFit::Widths n = CallPill::widths(PillMark::none(), {"2:05", "2m"}, now);
    // Without a mark there is no leading gap either, so exactly 11 pt is enough for the logo.
    EXPECT_EQ(CallPillFit::parts(n, 11), (Parts{false, true, std::nullopt}));
    EXPECT_EQ(CallPillFit::parts(n, 10), Parts::none());
    // A word mark is measured in the pill's font.
    const CallPillFit::Widths a = CallPill::widths(PillMark::of(PillMark::Kind::ask), {"2:05", "2m"}, now);
    EXPECT_EQ(a.mark, CallPill::textWidth(QStringLiteral("Notes?")));
}

// The bar is 16 pt at full level, and levels outside 0 to 1 are clamped: 0.5 gives 8, 1.7 gives 16
// and -0.2 gives 0.
TEST(GlyphMarksTest, OutputLevelBarWidthsAndDropCloudFill) {
    struct Bar {
        float level;
        double width;
    };
    for (const Bar& b : {Bar{0.5f, 8}, Bar{1.7f, 16}, Bar{-0.2f, 0}, Bar{0, 0}, Bar{1, 16}}) {
        SCOPED_TRACE(b.level);
        EXPECT_DOUBLE_EQ(OutputLevelBar::fillWidth(b.level), b.width);
    }
    struct Fill {
        double seconds;
        double fill;
    };
    // The fill keeps rising but ever more slowly: 0.060 in the first five seconds, 0.017 in the
    // next five, and 0.007 over the following fifty. It stays short of full while the work goes
    // on. The tolerance allows for expected values written to three decimals.
    for (const Fill& f : {Fill{0, 0.856}, Fill{5, 0.916}, Fill{10, 0.933}, Fill{60, 0.940}}) {
        SCOPED_TRACE(f.seconds);
        EXPECT_NEAR(DropWorkCloud::workingFill(f.seconds), f.fill, 0.0006);
    }
    // A clock that went back far: from 0 towards 0.12.
    EXPECT_DOUBLE_EQ(DropWorkCloud::workingFill(-20), 0);
    // -9.55 lies 0.45 s after -10, half of the 0.9 s ramp, so the fill is half of 0.12, which is
    // 0.06.
    EXPECT_NEAR(DropWorkCloud::workingFill(-9.55), 0.45 / 0.9 * 0.12, 1e-9);
}

// The count is added only when it is above zero, so 0 and -2 read the same, and 1 takes the
// singular.
TEST(NotesGlanceTest, Texts) {
    struct Case {
        int64_t todos;
        const char* text;
    };
    for (const Case& c : {Case{0, "Notes ready"}, Case{-2, "Notes ready"}, Case{1, "Notes ready · 1 to-do"},
                          Case{3, "Notes ready · 3 to-dos"}}) {
        SCOPED_TRACE(c.todos);
        EXPECT_EQ(CallNotesGlanceView::ready(c.todos), c.text);
    }
    using G = CallNotesGlance;
    EXPECT_EQ(CallNotesGlanceView::row({G::Writing{}}).text, QStringLiteral("Writing notes…"));
    // The symbol is a C string, so it is compared by content; EXPECT_EQ would compare the
    // pointers.
    EXPECT_STREQ(CallNotesGlanceView::row({G::Writing{}}).symbol, "pencil.line");
    EXPECT_EQ(CallNotesGlanceView::row({G::Writing{}}).colour, Theme::assistant());
    EXPECT_EQ(CallNotesGlanceView::row({G::Later{}}).text, QStringLiteral("Notes later"));
    EXPECT_EQ(CallNotesGlanceView::row({G::Later{}}).colour, Theme::textTertiary());
    // Compared with the panel's own text, so the glance and the panel can't come to say different
    // things.
    EXPECT_EQ(CallNotesGlanceView::row({G::TooLittleSaid{}}).text, qs(CallNotesPanel::tooLittleSaid()));
    EXPECT_STREQ(CallNotesGlanceView::row({G::TooLittleSaid{}}).symbol, "text.badge.xmark");
    EXPECT_STREQ(CallNotesGlanceView::row({G::Ready{2}}).symbol, "checkmark");
    EXPECT_EQ(CallNotesGlanceView::row({G::Ready{2}}).colour, Theme::done());
}

}  // namespace
}  // namespace corvane

namespace corvane {
namespace {

// The language is shared state that outlasts the test. The checks are EXPECT, which carries on
// after a failure, so the switch back to English at the end is still reached.
TEST(CompactSidesSpanishTest, TextsComeFromTheSpanishCatalogue) {
    l10n::setUp("es");
    using PillMark = MeetingNotesFlow::PillMark;
    const Date now{5000};
    const CompactSlot call{CompactSlot::Call{{"us.zoom.xos", "Zoom", Date{1000}, std::nullopt, false}}};
    const SideAccessibility soon = trailingAccessibility(call, PillMark::startingSoon(now.addingSeconds(2.1)), now);
    EXPECT_EQ(soon.hint, "Omite las notas por ahora");
    EXPECT_NE(soon.label->find("las notas empiezan en 3 segundos"), std::string::npos) << *soon.label;
    const SideAccessibility last = trailingAccessibility(call, PillMark::startingSoon(now.addingSeconds(0.2)), now);
    // The comma is part of the check: "segundos," would not match, so this pins the singular for
    // 0.2 s rounded up to 1.
    EXPECT_NE(last.label->find("en 1 segundo,"), std::string::npos) << *last.label;
    EXPECT_EQ(leadingAccessibility({CompactSlot::Idle{}}).hint, "Abre el panel");
    EXPECT_EQ(CallPill::countdownWord(now.addingSeconds(2.2), now), "Notas en 3");
    // An empty call will do here, because the word for paused takes the place of the elapsed time.
    EXPECT_EQ(CallPill::timerText({}, PillMark::of(PillMark::Kind::paused), now).full, "En pausa");
    EXPECT_EQ(CallNotesGlanceView::ready(3), "Notas listas · 3 tareas");
    EXPECT_EQ(CallNotesGlanceView::ready(1), "Notas listas · 1 tarea");
    EXPECT_EQ(meetingCountdownText(now.addingSeconds(30), now), "ahora");
    // Without this, tests that run later in the same process would get Spanish texts where they
    // expect English.
    l10n::setUp("en");
}

}  // namespace
}  // namespace corvane
