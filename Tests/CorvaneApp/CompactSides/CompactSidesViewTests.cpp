#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QTest>
#include <functional>
#include <string>
#include <vector>

#include "CorvaneApp/CompactSides/CompactSides.hpp"
#include "IslandKit/Motion/NudgeBeats.hpp"
#include "IslandKit/Support/QtText.hpp"
#include "IslandKit/Theme/Theme.hpp"
#include "Support/PinnedFonts.hpp"
#include "Support/Services/Application.hpp"

namespace corvane {
namespace {

using PillMark = MeetingNotesFlow::PillMark;

constexpr double kScale = 2;
constexpr int kSideHeight = 24;

// The models as the tests set them: the compact island's facts, the ambient facts, the pill mark
// and what the call and notes answer.
struct Fakes {
    CompactIslandInput input;
    MascotFace::Ambient ambient;
    PillMark mark;
    Date now{800000000};
    bool bringsForward = true;
    int broughtForward = 0, skipped = 0, opened = 0, stopped = 0;

    CompactSideSources sources() {
        input.now = now;
        CompactSideSources s;
        s.input = [this] { return input; };
        s.glyphs.ambient = [this] { return ambient; };
        s.glyphs.now = [this] { return now; };
        s.glyphs.meetingStart = [this] { return std::optional<Date>(now.addingSeconds(300)); };
        s.glyphs.waveLevels = [] { return std::vector<double>{0.3, 0.8, 0.5, 1.0, 0.4}; };
        s.pillMark = [this] { return mark; };
        s.bringCallForward = [this] {
            ++broughtForward;
            return bringsForward;
        };
        s.skipCountdown = [this] { ++skipped; };
        s.stopRecording = [this] { ++stopped; };
        s.topPanelBudget = [] { return std::optional<double>(); };
        return s;
    }
    std::function<void()> onTap() {
        return [this] { ++opened; };
    }
};

class CompactSidesViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::usePinnedFonts();
        test::ensureApplication();
    }
};

QString picturesFolder() {
    const QString dir = QStringLiteral(CORVANE_COMPACT_PICTURES);
    QDir().mkpath(dir);
    return dir;
}

// The side as the island shows it: in the dark scheme, on the pill's black, at its own width and the
// panel's height.
QImage render(CompactSide& side) {
    Theme::pinColorScheme(&side, ColorScheme::dark);
    side.resize(side.sizeHint().width(), kSideHeight);
    QImage image((QSizeF(side.size()) * kScale).toSize(), QImage::Format_ARGB32);
    image.setDevicePixelRatio(kScale);
    image.fill(Theme::pill());
    side.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

bool near(const QColor& a, const QColor& b, int tolerance = 8) {
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

// The colour most pixels of the picture have, the pill's black left out.
QColor mainColour(const QImage& image) {
    std::map<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            if (near(QColor(p), Theme::pill(), 30)) continue;
            ++counts[p];
        }
    if (counts.empty()) return {};
    return QColor(
        std::max_element(counts.begin(), counts.end(), [](auto& a, auto& b) { return a.second < b.second; })->first);
}

TEST_F(CompactSidesViewTest, IdleLeadingSideIsTheBlueMascotButtonNamedCorvane) {
    Fakes fakes;
    IslandCompactLeadingView side(fakes.onTap(), fakes.sources());
    EXPECT_TRUE(side.slot().is<CompactSlot::Idle>());
    EXPECT_EQ(side.accessibleName(), QStringLiteral("Corvane"));
    EXPECT_EQ(side.accessibleDescription(), QStringLiteral("Opens the panel"));
    QAccessibleInterface* a11y = QAccessible::queryAccessibleInterface(&side);
    ASSERT_NE(a11y, nullptr);
    EXPECT_EQ(a11y->role(), QAccessible::Button);
    EXPECT_EQ(a11y->text(QAccessible::Name), QStringLiteral("Corvane"));
    // 15 × 13 pt mascot and 4 pt either side.
    EXPECT_EQ(side.sizeHint(), QSize(23, 13));

    const QImage picture = render(side);
    picture.save(picturesFolder() + QStringLiteral("/leading-idle.png"));
    EXPECT_TRUE(near(mainColour(picture), Theme::running())) << mainColour(picture).name().toStdString();

    side.resize(23, kSideHeight);
    QTest::mouseClick(&side, Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_EQ(fakes.opened, 1);
}

TEST_F(CompactSidesViewTest, LeadingFaceFollowsTheAgentsAndTheAmbientFacts) {
    Fakes fakes;
    fakes.input.agentsEnabled = true;
    fakes.input.attentionCount = 1;
    fakes.input.sessionCount = 1;
    IslandCompactLeadingView side(fakes.onTap(), fakes.sources());
    CompactLeadingGlyph* glyph = side.leadingGlyph();
    ASSERT_NE(glyph, nullptr);
    EXPECT_EQ(glyph->face(),
              (MascotFace{MascotExpression::curious, MascotTint::attention, MascotMotion::working, false}));
    EXPECT_TRUE(glyph->nudge().isActive());
    EXPECT_EQ(side.accessibleName(), QStringLiteral("Agent needs an answer"));
    const QImage asking = render(side);
    asking.save(picturesFolder() + QStringLiteral("/leading-attention.png"));
    EXPECT_TRUE(near(mainColour(asking), Theme::needs())) << mainColour(asking).name().toStdString();
    EXPECT_EQ(side.sizeHint(), QSize(25, 15));

    // The same slot, a new ambient fact: the face changes without a new glyph.
    fakes.input.attentionCount = 0;
    fakes.input.anyRunning = true;
    fakes.ambient.batteryCritical = true;
    side.refresh();
    EXPECT_EQ(side.leadingGlyph(), glyph);
    EXPECT_EQ(glyph->face().expression, MascotExpression::scared);
    EXPECT_FALSE(glyph->nudge().isActive());
    fakes.ambient.isListening = true;
    side.refresh();
    EXPECT_EQ(glyph->face().tint, MascotTint::assistant);
}

TEST_F(CompactSidesViewTest, FinishedTurnHopsHappyAndGreenAndFadesWhileThePanelIsSteady) {
    Fakes fakes;
    fakes.input.agentsEnabled = true;
    fakes.input.sessionCount = 1;
    fakes.input.anyRunning = true;
    IslandCompactLeadingView side(fakes.onTap(), fakes.sources());
    side.resize(25, kSideHeight);
    side.show();
    fakes.input.completionTick = true;
    side.refresh();
    EXPECT_TRUE(side.slot().is<CompactSlot::CompletionTick>());
    EXPECT_TRUE(side.isSwapping());
    CompactLeadingGlyph* glyph = side.leadingGlyph();
    ASSERT_NE(glyph, nullptr);
    EXPECT_EQ(glyph->face(), (MascotFace{MascotExpression::happy, MascotTint::done, MascotMotion::still, false}));
    // The hop goes with the fade, not after it.
    EXPECT_EQ(glyph->hop().hops(), 1);
    EXPECT_TRUE(glyph->isVisible());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !side.isSwapping(); }, 2000));
    EXPECT_EQ(glyph->hop().hops(), 1);
    EXPECT_EQ(glyph->graphicsEffect(), nullptr);
    const QImage done = render(side);
    done.save(picturesFolder() + QStringLiteral("/leading-done.png"));
    EXPECT_TRUE(near(mainColour(done), Theme::done())) << mainColour(done).name().toStdString();

    // While the panel converts, the tick leaves at once.
    side.setPanelConverting(true);
    fakes.input.completionTick = false;
    side.refresh();
    EXPECT_FALSE(side.isSwapping());
    EXPECT_TRUE(side.slot().is<CompactSlot::AgentLamp>());
}

TEST_F(CompactSidesViewTest, TrailingSideNamesItsSlotAndTapsByTheCall) {
    Fakes fakes;
    IslandCompactTrailingView side(fakes.onTap(), fakes.sources());
    side.setPanelConverting(true);
    side.resize(60, kSideHeight);
    EXPECT_TRUE(side.slot().is<CompactSlot::Empty>());
    EXPECT_EQ(side.accessibleName(), QString());
    EXPECT_EQ(side.accessibleDescription(), QStringLiteral("Opens the panel"));

    fakes.input.call = OngoingCall{"us.zoom.xos", "Zoom", fakes.now.addingSeconds(-125), std::nullopt, false};
    struct Case {
        const char* name;
        PillMark mark;
        bool bringsForward;
        const char* label;
        const char* hint;
        int opened, broughtForward, skipped;
    };
    const Case cases[] = {
        {"ask", PillMark::of(PillMark::Kind::ask), true, "On a call in Zoom, take notes?", "Opens the panel", 1, 0, 0},
        {"recording", PillMark::of(PillMark::Kind::recording), true, "On a call in Zoom, taking notes",
         "Shows the call", 0, 1, 0},
        {"recording, cannot bring forward", PillMark::of(PillMark::Kind::recording), false,
         "On a call in Zoom, taking notes", "Shows the call", 1, 1, 0},
        {"countdown", PillMark::startingSoon(fakes.now.addingSeconds(2.1)), true,
         "On a call in Zoom, notes start in 3 seconds, tap to skip", "Skips the notes for now", 0, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fakes.mark = c.mark;
        fakes.bringsForward = c.bringsForward;
        fakes.opened = fakes.broughtForward = fakes.skipped = 0;
        side.refresh();
        EXPECT_TRUE(side.slot().is<CompactSlot::Call>());
        EXPECT_EQ(side.accessibleName(), QString::fromUtf8(c.label));
        EXPECT_EQ(side.accessibleDescription(), QString::fromUtf8(c.hint));
        side.click();
        EXPECT_EQ(fakes.opened, c.opened);
        EXPECT_EQ(fakes.broughtForward, c.broughtForward);
        EXPECT_EQ(fakes.skipped, c.skipped);
    }
    ASSERT_NE(side.trailingGlyph()->pill(), nullptr);

    // The waiting dot: the needs colour, 8 pt, glowing.
    fakes.input.attentionCount = 1;
    side.refresh();
    EXPECT_EQ(side.accessibleName(), QStringLiteral("Needs an answer"));
    EXPECT_EQ(side.sizeHint(), QSize(16, 8));
    const QImage dot = render(side);
    dot.save(picturesFolder() + QStringLiteral("/trailing-attention-dot.png"));
    EXPECT_TRUE(near(dot.pixelColor(int(8 * kScale), int(12 * kScale)), Theme::needs()));
    // The glow: orange, fainter, outside the dot.
    const QColor glow = dot.pixelColor(int(8 * kScale), int(12 * kScale + 4.8 * kScale));
    EXPECT_GT(glow.red(), Theme::pill().red() + 20);
    EXPECT_LT(glow.red(), Theme::needs().red());
}

// While the screen is recorded the right side is a red dot and "Stop", over a waiting agent and a
// playing track; a click, or a screen reader's press, stops the recording and opens nothing; once
// it ends the side shows what it showed before.
TEST_F(CompactSidesViewTest, TrailingSideShowsTheScreenRecordingAndStopsIt) {
    Fakes fakes;
    fakes.input.hasMedia = true;
    fakes.input.mediaPlaying = true;
    fakes.input.attentionCount = 1;
    IslandCompactTrailingView side(fakes.onTap(), fakes.sources());
    side.setPanelConverting(true);
    EXPECT_TRUE(side.slot().is<CompactSlot::AttentionDot>());
    const int dotWidth = side.sizeHint().width();

    fakes.input.screenRecording = true;
    fakes.input.screenRecordingStopKeys = "Ctrl+Alt+Shift+R";
    side.refresh();
    ASSERT_TRUE(side.slot().is<CompactSlot::ScreenRecording>());
    EXPECT_EQ(side.accessibleName(), QStringLiteral("Recording the screen"));
    EXPECT_EQ(side.accessibleDescription(),
              QStringLiteral("Stops the recording; Ctrl+Alt+Shift+R stops it from anywhere"));
    // The dot, 3 pt and the word, with 4 pt either side: wider than the waiting dot.
    EXPECT_GT(side.sizeHint().width(), dotWidth + 10);
    const QImage picture = render(side);
    picture.save(picturesFolder() + QStringLiteral("/trailing-screen-recording.png"));
    EXPECT_TRUE(near(mainColour(picture), Theme::danger(), 12)) << mainColour(picture).name().toStdString();
    // The dot sits at the left, 4 pt in, 5 pt across: its middle is red.
    EXPECT_TRUE(near(picture.pixelColor(int(9 * kScale), int(kSideHeight / 2.0 * kScale)), Theme::danger(), 40));

    side.resize(side.sizeHint().width(), kSideHeight);
    QTest::mouseClick(&side, Qt::LeftButton, {}, QPoint(4, kSideHeight / 2));
    EXPECT_EQ(fakes.stopped, 1);
    EXPECT_EQ(fakes.opened, 0);
    side.show();
    QAccessibleInterface* a11y = QAccessible::queryAccessibleInterface(&side);
    ASSERT_NE(a11y, nullptr);
    ASSERT_NE(a11y->actionInterface(), nullptr);
    a11y->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(fakes.stopped, 2);
    EXPECT_EQ(fakes.opened, 0);

    fakes.input.screenRecording = false;
    side.refresh();
    EXPECT_TRUE(side.slot().is<CompactSlot::AttentionDot>());
    EXPECT_EQ(side.sizeHint().width(), dotWidth);
}

// What a screen reader finds in the widget tree: one button per side, named by its slot, with the
// hint of what a tap does, and nothing inside it of its own.
TEST_F(CompactSidesViewTest, EachSideIsOneLabelledButtonForScreenReaders) {
    using K = PillMark::Kind;
    struct Case {
        const char* name;
        std::function<void(CompactIslandInput&, PillMark&)> set;
        const char* label;  // "" for none
        const char* hint;
    };
    auto call = [](PillMark m) {
        return [m](CompactIslandInput& in, PillMark& mark) {
            in.call = OngoingCall{"us.zoom.xos", "Zoom", in.now.addingSeconds(-125), std::nullopt, false};
            mark = m;
        };
    };
    const Date now{800000000};
    // Each side is one button with the case's label and hint, and nothing inside it speaks (the
    // mascot and the glyphs are decoration).
    const auto oneButton = [](QWidget& side, const Case& c) {
        side.resize(40, 20);
        side.show();
        QAccessibleInterface* a11y = QAccessible::queryAccessibleInterface(&side);
        EXPECT_NE(a11y, nullptr);
        if (!a11y) return a11y;
        EXPECT_EQ(a11y->role(), QAccessible::Button);
        EXPECT_EQ(a11y->text(QAccessible::Name), QString::fromUtf8(c.label));
        EXPECT_EQ(a11y->text(QAccessible::Description), QString::fromUtf8(c.hint));
        EXPECT_EQ(a11y->childCount(), 0);
        // A side with nothing to tell is not offered at all.
        const bool empty = std::string_view(c.label).empty();
        EXPECT_EQ(a11y->state().invisible, empty);
        if (empty) {
            EXPECT_FALSE(a11y->state().focusable);
        }
        return a11y;
    };
    const std::vector<Case> trailing = {
        {"nothing", [](auto&, auto&) {}, "", "Opens the panel"},
        {"call, no notes", call(PillMark::none()), "On a call in Zoom", "Shows the call"},
        {"call, ask", call(PillMark::of(K::ask)), "On a call in Zoom, take notes?", "Opens the panel"},
        {"call, offer", call(PillMark::of(K::offer)), "On a call in Zoom, take notes?", "Opens the panel"},
        {"call, recording", call(PillMark::of(K::recording)), "On a call in Zoom, taking notes", "Shows the call"},
        {"call, muted", call(PillMark::of(K::muted)), "On a call in Zoom, muted", "Shows the call"},
        {"call, paused", call(PillMark::of(K::paused)), "On a call in Zoom, notes paused", "Shows the call"},
        {"call, 2.1 s to notes", call(PillMark::startingSoon(now.addingSeconds(2.1))),
         "On a call in Zoom, notes start in 3 seconds, tap to skip", "Skips the notes for now"},
        {"call, 0.2 s to notes", call(PillMark::startingSoon(now.addingSeconds(0.2))),
         "On a call in Zoom, notes start in 1 second, tap to skip", "Skips the notes for now"},
        {"waiting dot", [](auto& in, auto&) { in.attentionCount = 1; }, "Needs an answer", "Opens the panel"},
        {"shelf", [](auto& in, auto&) { in.shelfCount = 3; }, "3 files on the shelf", "Opens the panel"},
        {"wave", [](auto& in, auto&) { in.mediaPlaying = true, in.hasMedia = true; }, "Playing", "Opens the panel"},
        {"notes ready",
         [](auto& in, auto&) { in.callNotes = CallNotesGlance{CallNotesGlance::Ready{2}}, in.callNotesAt = in.now; },
         "Call notes ready, 2 to-dos", "Opens the panel"},
        {"drop work", [](auto& in, auto&) { in.dropWork = DropWorkGlance::working; }, "Making a new file for the shelf",
         "Opens the panel"},
        {"recording the screen",
         [](auto& in, auto&) { in.screenRecording = true, in.screenRecordingStopKeys = "Ctrl+Alt+Shift+R"; },
         "Recording the screen", "Stops the recording; Ctrl+Alt+Shift+R stops it from anywhere"},
        {"recording the screen, no stop key", [](auto& in, auto&) { in.screenRecording = true; },
         "Recording the screen", "Stops the recording"},
    };
    for (const Case& c : trailing) {
        SCOPED_TRACE(c.name);
        Fakes fakes;
        fakes.now = now;
        fakes.input.now = now;
        c.set(fakes.input, fakes.mark);
        IslandCompactTrailingView side(fakes.onTap(), fakes.sources());
        oneButton(side, c);
    }
    const std::vector<Case> leading = {
        {"idle", [](auto&, auto&) {}, "Corvane", "Opens the panel"},
        {"question", [](auto& in, auto&) { in.agentsEnabled = true, in.attentionCount = 1; }, "Agent needs an answer",
         "Opens the panel"},
        {"finished", [](auto& in, auto&) { in.agentsEnabled = true, in.sessionCount = 1, in.completionTick = true; },
         "Session finished", "Opens the panel"},
    };
    for (const Case& c : leading) {
        SCOPED_TRACE(c.name);
        Fakes fakes;
        c.set(fakes.input, fakes.mark);
        IslandCompactLeadingView side(fakes.onTap(), fakes.sources());
        QAccessibleInterface* a11y = oneButton(side, c);
        ASSERT_NE(a11y, nullptr);
        // A screen reader's press is a tap.
        QAccessibleActionInterface* actions = a11y->actionInterface();
        ASSERT_NE(actions, nullptr);
        ASSERT_TRUE(actions->actionNames().contains(QAccessibleActionInterface::pressAction()));
        actions->doAction(QAccessibleActionInterface::pressAction());
        EXPECT_EQ(fakes.opened, 1);
    }
}

// The panel's own state decides how a slot change moves: at once while the panel converts, and
// as a fade rather than a zoom when the desktop asks for less motion.
TEST_F(CompactSidesViewTest, SlotChangesFollowThePanelAndTheDesktopMotionSetting) {
    Fakes fakes;
    bool converting = false, reduce = false;
    CompactSideSources sources = fakes.sources();
    sources.panelConverting = [&] { return converting; };
    sources.reduceMotion = [&] { return reduce; };
    IslandCompactTrailingView side(fakes.onTap(), sources);
    side.resize(60, kSideHeight);
    side.show();
    fakes.input.shelfCount = 2;
    side.refresh();
    EXPECT_FALSE(side.isSwapping()) << "the first glyph comes without motion";
    fakes.input.fileInHand = true;
    side.refresh();
    EXPECT_TRUE(side.isSwapping());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !side.isSwapping(); }, 2000));
    converting = true;
    fakes.input.fileInHand = false;
    side.refresh();
    EXPECT_FALSE(side.isSwapping());
    converting = false;
    reduce = true;
    fakes.input.fileInHand = true;
    side.refresh();
    EXPECT_TRUE(side.isSwapping());
    EXPECT_TRUE(side.reduceMotion());
}

TEST_F(CompactSidesViewTest, BreathingDotBreathesUnlessMotionIsReduced) {
    NotesBreathingDot dot(5);
    EXPECT_EQ(dot.size(), QSize(5, 5));
    dot.show();
    EXPECT_TRUE(dot.isBreathing());
    ASSERT_TRUE(QTest::qWaitFor([&] { return dot.dotOpacity() < 0.9; }, 2000));
    dot.setReduceMotion(true);
    EXPECT_FALSE(dot.isBreathing());
    EXPECT_EQ(dot.dotOpacity(), 1.0);
    NotesBreathingDot still(5);
    still.setReduceMotion(true);
    still.show();
    EXPECT_FALSE(still.isBreathing());
    EXPECT_EQ(still.dotOpacity(), 1.0);
}

// The dot breathes in the closed island for a whole call: its own slow frames, not the animation
// driver's 60 a second, and still the same curve.
TEST_F(CompactSidesViewTest, BreathingDotRepaintsAtItsOwnLowFrameRate) {
    struct Case {
        double seconds;
        double opacity;
    };
    for (const Case& c : {Case{0, 1.0}, Case{0.5, 0.75}, Case{1.0, 0.5}, Case{1.5, 0.75}, Case{2.0, 1.0},
                          Case{3.0, 0.5}, Case{-1, 1.0}})
        EXPECT_NEAR(NotesBreath::opacityAt(c.seconds), c.opacity, 1e-6) << c.seconds << " s";
    EXPECT_LT(NotesBreath::opacityAt(0.25), 0.99);
    EXPECT_GT(NotesBreath::opacityAt(0.25), 0.75);

    NotesBreathingDot dot(5);
    struct PaintCount : QObject {
        int paints = 0;
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::Paint) ++paints;
            return false;
        }
    } count;
    dot.installEventFilter(&count);
    dot.show();
    EXPECT_GE(dot.frameInterval(), 50);
    QElapsedTimer watch;
    watch.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return dot.dotOpacity() < 0.7; }, 3000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return count.paints >= 3; }, 3000));
    // At most one paint per frame, and one for the show.
    EXPECT_LE(count.paints, watch.elapsed() / NotesBreath::kFrameMilliseconds + 2) << watch.elapsed() << " ms";
    dot.hide();
    EXPECT_FALSE(dot.isBreathing());
    EXPECT_EQ(dot.dotOpacity(), 1.0);
}

// Each frame comes when the curve has moved a step from the opacity drawn, never before the
// shortest frame: the slow ends of a breath wait longer than its quick middle.
TEST_F(CompactSidesViewTest, BreathingDotDrawsEqualStepsOfOpacity) {
    struct Case {
        double seconds;
        double shown;
    };
    for (const Case& c :
         {Case{0, 1.0}, Case{0.5, NotesBreath::opacityAt(0.5)}, Case{0.97, NotesBreath::opacityAt(0.97)},
          Case{1.0, 0.5}, Case{1.6, NotesBreath::opacityAt(1.6)}, Case{2.0, 1.0}, Case{0.5, 1.0}}) {
        SCOPED_TRACE(testing::Message() << c.seconds << " s, " << c.shown << " shown");
        const int after = NotesBreath::untilNextStep(c.seconds, c.shown);
        EXPECT_GE(after, NotesBreath::kFrameMilliseconds);
        EXPECT_LE(after, 1000);
        const double at = NotesBreath::opacityAt(c.seconds + after / 1000.0);
        if (after < 1000) {
            EXPECT_GE(std::abs(at - c.shown), NotesBreath::kOpacityStep - 1e-9);
        }
        // No earlier reading was a step away already.
        if (after > NotesBreath::kFrameMilliseconds) {
            EXPECT_LT(std::abs(NotesBreath::opacityAt(c.seconds + (after - 10) / 1000.0) - c.shown),
                      NotesBreath::kOpacityStep);
        }
    }
    // A drawing far behind the curve is caught up at the next frame.
    EXPECT_EQ(NotesBreath::untilNextStep(0.5, 1.0), NotesBreath::kFrameMilliseconds);
    // The turn at either end waits longer than the middle of a fade.
    EXPECT_GT(NotesBreath::untilNextStep(0.97, NotesBreath::opacityAt(0.97)),
              NotesBreath::untilNextStep(0.5, NotesBreath::opacityAt(0.5)));
    // Over two whole breaths (four fades of a second), a step at a time: about five frames a
    // second, a quarter of the fixed frame rate.
    int frames = 0;
    double shown = 1.0;
    for (double at = 0; at < 4.0; ++frames) {
        at += NotesBreath::untilNextStep(at, shown) / 1000.0;
        shown = NotesBreath::opacityAt(at);
    }
    EXPECT_LE(frames, 4 * 1000 / NotesBreath::kFrameMilliseconds / 2 + 4);
    EXPECT_LE(frames, 4 * 1000 / NotesBreath::kFrameMilliseconds / 4 + 4);
    // Four fades of a step at a time each, the last one perhaps unfinished.
    EXPECT_GE(frames, 4 * int(0.5 / NotesBreath::kOpacityStep) - 4);
}

TEST_F(CompactSidesViewTest, DropCloudFillsWhileWorkingThenHopsOnceWhenDone) {
    double clock = 1000;
    for (bool reduce : {false, true}) {
        SCOPED_TRACE(reduce ? "reduce motion" : "full motion");
        DropWorkCloud cloud(DropWorkGlance::working);
        cloud.setReduceMotion(reduce);
        cloud.setClock([&] { return clock; });
        cloud.resize(17, 15);
        cloud.show();
        EXPECT_TRUE(cloud.isTimelineRunning());
        EXPECT_EQ(cloud.frameInterval(), reduce ? 1000 : 16);
        EXPECT_NEAR(*cloud.look().fill, 0.856, 0.001);
        EXPECT_EQ(cloud.look().expression, MascotExpression::curious);
        EXPECT_EQ(cloud.look().body, Theme::running());
        clock += 5;
        EXPECT_NEAR(*cloud.look().fill, 0.916, 0.001);
        cloud.setGlance(DropWorkGlance::done);
        EXPECT_FALSE(cloud.isTimelineRunning());
        EXPECT_EQ(cloud.look().expression, MascotExpression::happy);
        EXPECT_EQ(cloud.look().body, Theme::done());
        EXPECT_EQ(cloud.hop().hops(), reduce ? 0 : 1);
        ASSERT_TRUE(QTest::qWaitFor([&] { return *cloud.look().fill > 0.999; }, 2000));
    }
    DropWorkCloud done(DropWorkGlance::done);
    done.show();
    EXPECT_EQ(done.hop().hops(), 1);
    EXPECT_EQ(*done.look().fill, 1.0);
}

TEST_F(CompactSidesViewTest, MediaWaveCannedRiseAndFallAndLiveLevels) {
    // The canned wave: every bar at 42 % when lifted, the first at full height after 0.62 s and back
    // after 1.24 s; each bar 0.11 s behind the one on its left.
    struct Moment {
        int bar;
        double seconds;
        double scale;
    };
    for (const Moment& m : {Moment{0, 0, 0.42}, Moment{4, 0.3, 0.42}, Moment{0, 0.31, 0.71}, Moment{0, 0.62, 1},
                            Moment{1, 0.73, 1}, Moment{4, 0.44 + 0.62, 1}, Moment{0, 1.24, 0.42}, Moment{0, 1.86, 1}}) {
        SCOPED_TRACE(std::to_string(m.bar) + " at " + std::to_string(m.seconds));
        EXPECT_NEAR(MediaWaveView::cannedScale(m.bar, m.seconds), m.scale, 1e-6);
    }
    struct Mode {
        std::size_t levels;
        bool reduce;
        bool live;
    };
    for (const Mode& m : {Mode{5, false, true}, Mode{4, false, false}, Mode{6, false, false}, Mode{0, false, false},
                          Mode{5, true, false}}) {
        SCOPED_TRACE(std::to_string(m.levels) + (m.reduce ? " reduced" : ""));
        EXPECT_EQ(MediaWaveView::isLive(std::vector<double>(m.levels, 0.5), m.reduce), m.live);
    }

    std::vector<double> levels;
    MediaWaveView wave(Theme::textSecondary(), true, [&] { return levels; });
    EXPECT_EQ(wave.sizeHint(), QSize(20, 15));  // five 2.5 pt bars 1.8 pt apart, 15 pt high
    wave.resize(wave.sizeHint());
    wave.show();
    // No levels: the canned bars rise.
    ASSERT_TRUE(QTest::qWaitFor([&] { return wave.scales()[0] > 0.6; }, 2000));
    EXPECT_LT(wave.scales()[4], wave.scales()[0]);
    // Five levels: the bars follow them (silence stands at 12 %).
    levels = {0.12, 0.12, 0.12, 0.12, 0.12};
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const auto s = wave.scales();
            return std::all_of(s.begin(), s.end(), [](double v) { return std::abs(v - 0.12) < 1e-6; });
        },
        2000));
    EXPECT_TRUE(wave.isLive());
    // With less motion the wave stands still at 42 %, live levels or not.
    wave.setReduceMotion(true);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const auto s = wave.scales();
            return std::all_of(s.begin(), s.end(), [](double v) { return std::abs(v - 0.42) < 1e-9; });
        },
        2000));
    for (double scale : wave.scales()) EXPECT_DOUBLE_EQ(scale, 0.42);
    EXPECT_FALSE(wave.isTicking());

    // The bars as drawn: standing on one baseline, 0.12 of 6, 10, 14, 11 and 7 pt when silent, and
    // in full at their own heights; each 2.5 pt wide.
    QImage sheet(QSize(90, 40) * int(kScale), QImage::Format_ARGB32);
    sheet.setDevicePixelRatio(kScale);
    sheet.fill(Theme::pill());
    QPainter painter(&sheet);
    const QRectF silent(5, 5, MediaWaveView::rowWidth, 15), full(35, 5, MediaWaveView::rowWidth, 15);
    MediaWaveView::paintBars(painter, silent, {0.12, 0.12, 0.12, 0.12, 0.12}, Theme::textSecondary());
    MediaWaveView::paintBars(painter, full, {1, 1, 1, 1, 1}, Theme::textSecondary());
    painter.end();
    sheet.save(picturesFolder() + QStringLiteral("/media-wave.png"));
    // The height of ink in a bar's middle column.
    const auto inkHeight = [&](const QRectF& frame, int bar) {
        const int x = int((frame.left() + bar * (2.5 + 1.8) + 1.25) * kScale);
        int rows = 0;
        for (int y = 0; y < sheet.height(); ++y)
            if (!near(sheet.pixelColor(x, y), Theme::pill(), 30)) ++rows;
        return rows / kScale;
    };
    const double heights[] = {6, 10, 14, 11, 7};
    for (int bar = 0; bar < 5; ++bar) {
        SCOPED_TRACE(bar);
        EXPECT_NEAR(inkHeight(full, bar), heights[bar], 1);
        EXPECT_NEAR(inkHeight(silent, bar), 0.12 * heights[bar], 1);
        // On the frame's bottom.
        const int x = int((full.left() + bar * 4.3 + 1.25) * kScale);
        EXPECT_FALSE(near(sheet.pixelColor(x, int(full.bottom() * kScale) - 2), Theme::pill(), 30));
        EXPECT_TRUE(near(sheet.pixelColor(x, int(full.bottom() * kScale) + 1), Theme::pill(), 30));
    }
    // Between two bars the pill shows through.
    EXPECT_TRUE(near(sheet.pixelColor(int((full.left() + 2.5 + 0.9) * kScale), int((full.bottom() - 2) * kScale)),
                     Theme::pill(), 30));
}

// Every trailing glyph and a few leading faces on one sheet, to look at; each must draw something
// where it should and nothing where it should not.
// Counts what a window repaints: each paint event's rectangle.
class PaintWatch final : public QObject {
public:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) painted.push_back(static_cast<QPaintEvent*>(event)->rect());
        return false;
    }
    std::vector<QRect> painted;
};

TEST_F(CompactSidesViewTest, AWaveFrameRepaintsOnlyTheWaveAtItsOwnRateAndNothingOffScreen) {
    QWidget host;
    host.resize(200, 60);
    int reads = 0;
    // Levels that change on every read, so that every frame has something to draw.
    auto* wave = new MediaWaveView(
        Theme::textSecondary(), true,
        [&reads] {
            ++reads;
            const double level = reads % 2 ? 0.3 : 0.9;
            return std::vector<double>(5, level);
        },
        &host);
    wave->setGeometry(QRect(QPoint(90, 20), wave->sizeHint()));
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    ASSERT_TRUE(QTest::qWaitFor([&] { return wave->isLive() && wave->framesPainted() > 2; }, 3000));
    PaintWatch watch;
    host.installEventFilter(&watch);
    QElapsedTimer elapsed;
    elapsed.start();
    const int before = wave->framesPainted();
    ASSERT_TRUE(QTest::qWaitFor([&] { return wave->framesPainted() - before >= 15; }, 5000));
    const double periods = double(elapsed.elapsed()) / MediaWaveView::frameMilliseconds;
    // At most one frame a period (and one for the period under way), not one per screen refresh.
    EXPECT_LE(wave->framesPainted() - before, int(periods) + 1) << periods << " periods";
    for (const QRect& rect : watch.painted) EXPECT_TRUE(wave->geometry().contains(rect)) << rect.x() << "," << rect.y();

    // Off screen no frame is due: the frame timer stops, and what was pending draws nothing.
    host.hide();
    EXPECT_FALSE(wave->isTicking());
    const int hidden = wave->framesPainted();
    const int readsHidden = reads;
    QCoreApplication::processEvents();
    EXPECT_EQ(wave->framesPainted(), hidden);
    EXPECT_EQ(reads, readsHidden);
}

TEST_F(CompactSidesViewTest, EachWaveFrameIsToldBeforeItReadsTheLevels) {
    QWidget host;
    host.resize(200, 60);
    std::vector<std::string> calls;
    std::vector<double> nextFrames;
    auto* wave = new MediaWaveView(
        Theme::textSecondary(), true,
        [&calls] {
            calls.emplace_back("levels");
            return std::vector<double>(5, calls.size() % 4 ? 0.3 : 0.9);
        },
        &host);
    wave->setOnFrame([&](double nextFrameIn) {
        calls.emplace_back("frame");
        nextFrames.push_back(nextFrameIn);
    });
    wave->setGeometry(QRect(QPoint(90, 20), wave->sizeHint()));
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    ASSERT_TRUE(QTest::qWaitFor([&] { return nextFrames.size() >= 5; }, 3000));
    for (const double next : nextFrames) EXPECT_DOUBLE_EQ(next, MediaWaveView::frameMilliseconds / 1000.0);
    // Every frame's own read of the levels follows its notice.
    for (std::size_t i = 0; i < calls.size(); ++i)
        if (calls[i] == "frame") {
            ASSERT_LT(i + 1, calls.size());
            EXPECT_EQ(calls[i + 1], "levels") << i;
        }
    // Off screen no frame is told.
    host.hide();
    const std::size_t told = nextFrames.size();
    QCoreApplication::processEvents();
    EXPECT_EQ(nextFrames.size(), told);
}

// Levels that hold still paint nothing new: the wave looks at them less often then, and at full
// pace again from the first level that moves a bar by a step one can see.
TEST_F(CompactSidesViewTest, AWaveOfSteadyLevelsSlowsItsFramesAndAMovingOneSpeedsThem) {
    QWidget host;
    host.resize(200, 60);
    double level = 0.5;
    std::vector<double> nextFrames;
    auto* wave = new MediaWaveView(
        Theme::textSecondary(), true, [&level] { return std::vector<double>(5, level); }, &host);
    wave->setOnFrame([&](double nextFrameIn) { nextFrames.push_back(nextFrameIn); });
    wave->setGeometry(QRect(QPoint(90, 20), wave->sizeHint()));
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    const double quiet = MediaWaveView::quietFrameMilliseconds / 1000.0;
    const double full = MediaWaveView::frameMilliseconds / 1000.0;
    ASSERT_TRUE(QTest::qWaitFor([&] { return !nextFrames.empty() && nextFrames.back() == quiet; }, 10000));
    const int paintedWhileQuiet = wave->framesPainted();
    const std::size_t quietSince = nextFrames.size();
    ASSERT_TRUE(QTest::qWaitFor([&] { return nextFrames.size() >= quietSince + 2; }, 3000));
    EXPECT_EQ(wave->framesPainted(), paintedWhileQuiet);
    level = 1.0;  // every bar's full height: a step of pixels
    ASSERT_TRUE(QTest::qWaitFor([&] { return nextFrames.back() == full; }, 3000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return wave->framesPainted() > paintedWhileQuiet; }, 3000));
}

// Told levels move the bars as they come and nothing runs between two: a level that holds still,
// or moves no bar by a whole device pixel, asks for no repaint; one that does asks for one. Levels
// gone start the canned wave's frames, and live ones told again stop them.
TEST_F(CompactSidesViewTest, ToldLevelsRepaintOnlyTheStepsTheyMakeAndRunNoFrames) {
    QWidget host;
    host.resize(200, 60);
    std::vector<double> levels(5, 0.5);
    std::function<void()> tell;
    int frames = 0;
    auto* wave = new MediaWaveView(
        Theme::textSecondary(), true, [&levels] { return levels; }, &host);
    wave->setOnFrame([&](double) { ++frames; });
    std::vector<bool> shown;  // what the wave says of each told level it took
    wave->setOnLevelsShown([&](bool moved) { shown.push_back(moved); });
    wave->followLevels([&](QObject* context, std::function<void()> moved) {
        EXPECT_EQ(context, wave);
        tell = std::move(moved);
        return true;
    });
    ASSERT_TRUE(wave->levelsAreTold());
    wave->setGeometry(QRect(QPoint(90, 20), wave->sizeHint()));
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    ASSERT_TRUE(QTest::qWaitFor([&] { return wave->framesPainted() > 0; }, 3000));
    EXPECT_FALSE(wave->isTicking());

    struct Step {
        double level;
        int repaints;  // asked for by this tell
    };
    // The tallest bar is 14 px: 0.05 of it is 0.7 px, 0.1 of it 1.4 px.
    const Step steps[] = {{0.5, 0}, {0.5, 0}, {0.55, 0}, {0.6, 1}, {0.6, 0}, {0.2, 1}, {0.2, 0}};
    for (const Step& step : steps) {
        SCOPED_TRACE(testing::Message() << "level " << step.level);
        const int before = wave->stepsShown();
        const int painted = wave->framesPainted();
        levels.assign(5, step.level);
        shown.clear();
        tell();
        EXPECT_EQ(wave->stepsShown() - before, step.repaints);
        EXPECT_EQ(shown, std::vector<bool>{step.repaints > 0});
        EXPECT_FALSE(wave->isTicking());
        for (const double scale : wave->scales()) EXPECT_DOUBLE_EQ(scale, step.level);
        // Let a repaint asked for happen, so that the next step is measured from it.
        if (step.repaints > 0) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return wave->framesPainted() > painted; }, 3000));
        }
    }
    EXPECT_EQ(frames, 0);

    levels.clear();
    tell();
    EXPECT_TRUE(wave->isTicking());
    levels.assign(5, 0.7);
    tell();
    EXPECT_FALSE(wave->isTicking());
    for (const double scale : wave->scales()) EXPECT_DOUBLE_EQ(scale, 0.7);
}

TEST_F(CompactSidesViewTest, ContactSheetOfTheGlyphs) {
    struct Entry {
        const char* name;
        std::function<void(CompactIslandInput&, PillMark&)> set;
        bool drawsSomething;
    };
    auto call = [](CompactIslandInput& in, PillMark& mark, PillMark m) {
        in.call = OngoingCall{"us.zoom.xos", "Zoom", in.now.addingSeconds(-125), std::nullopt, false};
        mark = m;
    };
    const std::vector<Entry> entries = {
        {"attention dot", [](auto& in, auto&) { in.attentionCount = 1; }, true},
        {"meeting 5m", [](auto& in, auto&) { in.meetingSoon = true; }, true},
        {"wave", [](auto& in, auto&) { in.mediaPlaying = true, in.hasMedia = true; }, true},
        {"output 80%",
         [](auto& in, auto&) {
             in.outputChangedAt = in.now, in.outputLevel = 0.8f, in.outputDeviceName = "Desk",
             in.outputTransport = AudioOutputDevice::Transport::bluetooth;
         },
         true},
        {"output muted",
         [](auto& in, auto&) {
             in.outputChangedAt = in.now, in.outputLevel = 0.8f, in.outputMuted = true, in.outputDeviceName = "Desk";
         },
         true},
        {"battery", [](auto& in, auto&) { in.batteryCritical = true; }, true},
        {"keep awake off", [](auto& in, auto&) { in.keepAwakeStoppedAt = in.now, in.keepAwakeCutoff = 20; }, true},
        {"usage 95%",
         [](auto& in, auto&) {
             in.usageNotice = UsageAlert::Notice::nearLimit(UsageAlert::Window{}, 95), in.usageNoticeAt = in.now;
         },
         true},
        {"usage reset",
         [](auto& in, auto&) {
             in.usageNotice = UsageAlert::Notice::reset(UsageAlert::Window{}), in.usageNoticeAt = in.now;
         },
         true},
        {"keeping awake", [](auto& in, auto&) { in.keepingAwake = true; }, true},
        {"shelf 3", [](auto& in, auto&) { in.shelfCount = 3; }, true},
        {"drop here", [](auto& in, auto&) { in.fileInHand = true; }, true},
        {"drop work", [](auto& in, auto&) { in.dropWork = DropWorkGlance::working; }, true},
        {"drop done", [](auto& in, auto&) { in.dropWork = DropWorkGlance::done; }, true},
        {"call", [&](auto& in, auto& m) { call(in, m, PillMark::none()); }, true},
        {"call recording", [&](auto& in, auto& m) { call(in, m, PillMark::of(PillMark::Kind::recording)); }, true},
        {"call ask", [&](auto& in, auto& m) { call(in, m, PillMark::of(PillMark::Kind::ask)); }, true},
        {"call muted", [&](auto& in, auto& m) { call(in, m, PillMark::of(PillMark::Kind::muted)); }, true},
        {"call paused", [&](auto& in, auto& m) { call(in, m, PillMark::of(PillMark::Kind::paused)); }, true},
        {"call soon", [&](auto& in, auto& m) { call(in, m, PillMark::startingSoon(in.now.addingSeconds(2.2))); }, true},
        {"notes writing",
         [](auto& in, auto&) { in.callNotes = CallNotesGlance{CallNotesGlance::Writing{}}, in.callNotesAt = in.now; },
         true},
        {"notes ready 3",
         [](auto& in, auto&) { in.callNotes = CallNotesGlance{CallNotesGlance::Ready{3}}, in.callNotesAt = in.now; },
         true},
        {"notes later",
         [](auto& in, auto&) { in.callNotes = CallNotesGlance{CallNotesGlance::Later{}}, in.callNotesAt = in.now; },
         true},
        {"empty", [](auto&, auto&) {}, false},
    };
    const QSizeF cell(150, 40);
    QImage sheet((QSizeF(2 * cell.width(), double((entries.size() + 1) / 2) * cell.height()) * kScale).toSize(),
                 QImage::Format_ARGB32);
    sheet.setDevicePixelRatio(kScale);
    sheet.fill(QColor(60, 60, 66));
    QPainter painter(&sheet);
    painter.setFont(Theme::font(9, QFont::Normal));
    for (std::size_t i = 0; i < entries.size(); ++i) {
        SCOPED_TRACE(entries[i].name);
        Fakes fakes;
        fakes.input.now = fakes.now;
        entries[i].set(fakes.input, fakes.mark);
        IslandCompactTrailingView side(fakes.onTap(), fakes.sources());
        side.setPanelConverting(true);
        side.refresh();
        const QImage picture = render(side);
        const bool drew = mainColour(picture).isValid();
        EXPECT_EQ(drew, entries[i].drawsSomething);
        const QPointF origin(double(i % 2) * cell.width(), double(i / 2) * cell.height());
        painter.fillRect(QRectF(origin + QPointF(4, 4), QSizeF(cell.width() - 8, 26)), Theme::pill());
        painter.drawImage(QRectF(origin + QPointF(8, 5), QSizeF(picture.size()) / kScale), picture);
        painter.setPen(Qt::white);
        painter.drawText(QRectF(origin + QPointF(4, 29), QSizeF(cell.width(), 11)), Qt::AlignLeft,
                         QString::fromUtf8(entries[i].name));
    }
    painter.end();
    EXPECT_TRUE(sheet.save(picturesFolder() + QStringLiteral("/trailing-sheet.png")));
}

}  // namespace
}  // namespace corvane
