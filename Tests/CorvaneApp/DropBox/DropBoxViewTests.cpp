/*
 * Draws the drop box off screen at a fixed scale and reads pixels back, and also checks its spoken
 * text, hit testing, reported frame and timed motion. A typical test puts an offer, a target, a
 * note and a phase into the fixture's state, builds a view on that state, moves the manual clock
 * and compares colours or geometry with numbers worked out by hand. The state comes before the
 * view, because the view is sized from its hint and the hint depends on the offer. Later changes
 * to the state reach a view that already exists, which the motion and work tests rely on. The last
 * tests wrap the box in IslandExpandedContent, which swaps it with the island's own content as the
 * phase is set and cleared. Each rendered picture is also saved as a PNG.
 */
#include <gtest/gtest.h>

#include <QAccessible>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <cmath>

#include "CorvaneApp/DropBox/IslandExpandedContent.hpp"
#include "CorvaneApp/DropBox/PocketMotion.hpp"
#include "CorvaneApp/IslandModel/IslandDropState.hpp"
#include "IslandKit/Support/QtText.hpp"
#include "IslandKit/Theme/Theme.hpp"
#include "Support/ManualClock.hpp"
#include "Support/PinnedFonts.hpp"
#include "Support/Services/Application.hpp"
#include "Text/Localization.hpp"

namespace corvane {
namespace {

using Phase = DropBox::Phase;
using Work = DropBoxNote::Work;

// Two image pixels per point, so a position given to half a point picks out one pixel: y 154 and y
// 154.5 read different rows.
constexpr double kScale = 2;

// Chip labels and captions as the drop vocabulary words them, for the tests' few choices.
DropChoiceTexts fakeTexts() {
    // The return type is spelled out because the branches return both string literals and a
    // std::string, which a lambda cannot deduce to one type. A name without a label comes back
    // unchanged, so "cutOut" is spoken as "cutOut".
    auto label = [](const DropChoice& c, long long) -> std::string {
        if (c.name == "smaller") return "Smaller";
        if (c.name == "copyText") return "Copy text";
        if (c.name == "noLocation") return "No location";
        if (c.name == "mystery") return "Mystery";
        return c.name;
    };
    auto caption = [](const DropChoice& c, long long count) {
        return "Make " + std::to_string(count) + " " + c.name + " copies";
    };
    return {label, caption};
}

// Takes the first names of each list, so offerOf(2, 1) offers JPG, PNG and smaller. The arguments
// must stay within 8 formats and 9 actions, the lengths of the arrays. The count of 2 is what a
// caption shows, as in "Make 2 smaller copies".
DropOffer offerOf(int formats, int actions) {
    static const char* kFormats[] = {"JPG", "PNG", "HEIC", "WEBP", "AVIF", "TIFF", "BMP", "One PDF"};
    static const char* kActions[] = {"smaller", "cutOut",     "copyText",    "noLocation", "splitPages",
                                     "noSound", "writeItOut", "notesFromIt", "nameInOrder"};
    DropOffer offer;
    for (int i = 0; i < formats; ++i) offer.formats.push_back({kFormats[i]});
    for (int i = 0; i < actions; ++i) offer.actions.push_back({kActions[i]});
    offer.count = 2;
    return offer;
}

// The folder is made on each call because QImage::save does not create missing folders; mkpath
// succeeds when it is already there.
QString picturesFolder() {
    const QString dir = QStringLiteral(CORVANE_DROP_BOX_PICTURES);
    QDir().mkpath(dir);
    return dir;
}

// Holds the state and clock that a test shares with its views, and the helpers that turn box
// coordinates into pixels. Box coordinates start at the top left of boxRect(), not of the widget,
// which keeps a margin around the box.
class DropBoxViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::usePinnedFonts();
        test::ensureApplication();
        // Set again for each test, so a language chosen by one test does not carry over to the
        // next.
        l10n::setUp("en");
    }

    // A box on its own, on the black surface, reading the state and the manual clock.
    std::unique_ptr<DropBoxView> makeView(bool reduceMotion = false) {
        // Call show() first: the size is taken here from the hint, and the hint follows the offer
        // already in the state. The view gets the fixture's clock, so advancing that clock moves
        // its animations.
        auto view = std::make_unique<DropBoxView>(state);
        view->setClock(clock);
        view->setTexts(fakeTexts());
        view->setReduceMotion(reduceMotion);
        view->resize(view->sizeHint());
        return view;
    }

    // Left-out arguments clear the earlier target and note instead of keeping them. The phase is
    // set last, so whatever reacts to it finds the offer, target and note already in place.
    void show(Phase phase, DropOffer offer, std::optional<DropBoxTarget> over = {},
              std::optional<DropBoxNote> note = {}) {
        state.setPocketOffer(std::move(offer));
        state.setOverPocketTarget(std::move(over));
        state.setPocketNote(std::move(note));
        state.setDropBox(phase);
    }

    // Brings the view up to the clock with tick() before drawing, so a test can advance the clock
    // and render straight away. The name must differ between pictures, or a later one overwrites
    // the earlier file.
    QImage render(DropBoxView& view, const QString& name) {
        view.resize(view.sizeHint());
        view.tick();
        QImage image((QSizeF(view.size()) * kScale).toSize(), QImage::Format_ARGB32);
        // With the ratio set, the painter works in points while the image holds twice as many
        // pixels each way.
        image.setDevicePixelRatio(kScale);
        image.fill(Qt::transparent);
        // DrawChildren without DrawWindowBackground keeps the widget's own background out, so
        // places the view does not paint stay transparent.
        view.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        EXPECT_TRUE(image.save(picturesFolder() + QStringLiteral("/") + name + QStringLiteral(".png")));
        return image;
    }

    // The colour at a point of the box (its own coordinates).
    static QColor at(const QImage& image, const DropBoxView& view, QPointF boxPoint) {
        // The cast drops the fraction, so box x 0.6 falls in the pixel that covers 0.5 to 1.0 pt.
        // That lies inside a 1.5 pt edge and clear of its outermost pixel.
        const QPointF p = (view.boxRect().topLeft() + boxPoint) * kScale;
        return image.pixelColor(static_cast<int>(p.x()), static_cast<int>(p.y()));
    }

    // The brightest pixel in a rectangle of the box: for text, its colour where the glyph is solid.
    static QColor brightestIn(const QImage& image, const DropBoxView& view, QRectF boxRect) {
        // The right and bottom ends are left out by the loops. The search starts from black, so an
        // area with nothing brighter returns black.
        const QRectF r(boxRect.topLeft() * kScale + view.boxRect().topLeft() * kScale, boxRect.size() * kScale);
        QColor best(Qt::black);
        for (int y = int(r.top()); y < int(r.bottom()); ++y)
            for (int x = int(r.left()); x < int(r.right()); ++x) {
                const QColor c = image.pixelColor(x, y);
                if (c.lightnessF() > best.lightnessF()) best = c;
            }
        return best;
    }

    // A colour with alpha as it shows over the black surface.
    static QColor overBlack(QColor c, double alpha = 1) {
        // Black adds nothing to a blend, so each channel is just the colour times its alpha. The
        // colour's own alpha is multiplied in as well: a colour at alpha 0.5 passed with 0.14
        // shows at 0.07.
        const double a = c.alphaF() * alpha;
        return QColor::fromRgbF(float(c.redF() * a), float(c.greenF() * a), float(c.blueF() * a));
    }

    // Compares red, green and blue but not alpha, so a fully transparent pixel counts as black. In
    // a check that expects no match, a larger tolerance asks for more: with 40, some channel must
    // differ by more than 40.
    static bool near(const QColor& a, const QColor& b, int tolerance = 10) {
        return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
               std::abs(a.blue() - b.blue()) <= tolerance;
    }

    // Must outlive the views, since a view clears its reported frame here when it is destroyed.
    // Views are locals of the test body, so they go before the fixture does.
    IslandDropState state;
    std::shared_ptr<test::ManualClock> clock = std::make_shared<test::ManualClock>();
};

// A macro and not a function, so that a failure is reported at the line of the check. A braced
// point has to sit inside the parentheses of a call such as at(...), or its comma would split the
// macro's arguments.
#define EXPECT_COLOUR(actual, expected) \
    EXPECT_TRUE(near(actual, expected)) << qPrintable((actual).name()) << " vs " << qPrintable((expected).name())

// The rows do not simply add up: from 118 pt, formats add 82 and actions add 98, but both together
// add 165 and give 283.
TEST_F(DropBoxViewTest, TheBoxIsAsTallAsItsRowsAndItsSpokenTextNamesThem) {
    struct Case {
        int formats, actions;
        double height;
        const char* picture;
        std::string spoken;
    };
    // The names also cover how the spoken text joins its parts: one kind of choice is joined with
    // "or", while both kinds make a list of three with commas. Two names need no comma between
    // them, three or more do.
    const Case cases[] = {
        {0, 0, 118, "empty", "Drop box: keep it on the shelf"},
        {3, 0, 200, "formats-only", "Drop box: keep it on the shelf, or get a copy as JPG, PNG, or HEIC"},
        {0, 2, 216, "actions-only", "Drop box: keep it on the shelf, or choose Smaller or cutOut"},
        {8, 9, 283, "both",
         "Drop box: keep it on the shelf, get a copy as JPG, PNG, HEIC, WEBP, AVIF, TIFF, "
         "BMP, or "
         "One PDF, or choose Smaller, cutOut, Copy text, No location, splitPages, noSound, writeItOut, "
         "notesFromIt, or nameInOrder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.picture);
        show(Phase::open, offerOf(c.formats, c.actions));
        auto view = makeView();
        EXPECT_EQ(view->boxRect().size(), QSizeF(540, c.height));
        EXPECT_EQ(toStd(view->accessibleName()), c.spoken);
        const QImage picture = render(*view, QStringLiteral("open-") + QLatin1String(c.picture));
        const QColor surface = overBlack(Qt::black);
        // The action row sits 8 pt under the caption without formats, 10 pt under the separator with.
        const double actionTop = c.formats ? 221 : 154;
        // One sample on the row's top stroke and one 2 pt above it fix where the row starts. From
        // there to the bottom of the box is 62 pt in both layouts: 216 - 154 and 283 - 221.
        if (c.actions) {
            EXPECT_COLOUR(at(picture, *view, {100, actionTop + 0.5}), overBlack(Theme::rowStroke(ColorScheme::dark)));
            EXPECT_COLOUR(at(picture, *view, {100, actionTop - 2}), surface);
        }
        // The separator shows only with both rows.
        if (c.formats && c.actions) {
            EXPECT_COLOUR(at(picture, *view, {270, 210.5}), overBlack(Theme::rowStroke(ColorScheme::dark)));
        }
        if (c.formats) {
            EXPECT_COLOUR(at(picture, *view, {270, 154.5}), overBlack(Theme::rowStroke(ColorScheme::dark)));
            // With formats alone this point is 1 pt below the 200 pt box; with both rows it is in
            // the space between the chips and the separator.
            EXPECT_COLOUR(at(picture, *view, {270, 201}), surface);
        }
        // Nothing lit while merely open: the shelf tile's inside shows the surface; its edge is dashed.
        EXPECT_COLOUR(at(picture, *view, {30, 20}), surface);
        // The caption is drawn in the band from y 130 to 146. The empty box ends at 118, so there
        // is no caption to look for.
        if (c.formats + c.actions) {
            EXPECT_COLOUR(brightestIn(picture, *view, {0, 130, 200, 16}),
                          overBlack(Theme::textTertiary(ColorScheme::dark)));
        }
    }
}

// Spanish turns "o" into "u" before a word that starts with an o sound, hence "u obtén" but "JPG o
// PNG". It also takes no comma before the last item, where the English list of three does.
TEST_F(DropBoxViewTest, TheSpokenTextIsInTheChosenLanguageWithItsOwnListWords) {
    l10n::setUp("es");
    EXPECT_EQ(joinAlternatives({"JPG", "PNG", "HEIC"}), "JPG, PNG o HEIC");
    EXPECT_EQ(pocketSpokenDescription(offerOf(2, 0), fakeTexts()),
              "Caja de entrega: guárdalo en el estante u obtén una copia en JPG o PNG");
    EXPECT_EQ(pocketSpokenDescription(offerOf(0, 0), fakeTexts()), "Caja de entrega: guárdalo en el estante");
    l10n::setUp("en");
    EXPECT_EQ(joinAlternatives({"JPG", "PNG"}), "JPG or PNG");
    EXPECT_EQ(joinAlternatives({"JPG"}), "JPG");
}

// The expected target is checked twice, first as the answer of litPocketTarget and then in the
// drawn pixels. Over the box but on no particular target, the shelf lights; once landed, nothing
// does, even with a target still set.
TEST_F(DropBoxViewTest, TheLitTargetFollowsThePointerAndTheCaptionFollowsTheChoice) {
    const DropOffer offer = offerOf(4, 3);
    struct Case {
        const char* picture;
        Phase phase;
        std::optional<DropBoxTarget> over;
        std::optional<DropBoxTarget> lit;
    };
    const Case cases[] = {
        {"open", Phase::open, std::nullopt, std::nullopt},
        {"over-nothing", Phase::over, std::nullopt, DropBoxTarget::shelf()},
        {"over-shelf", Phase::over, DropBoxTarget::shelf(), DropBoxTarget::shelf()},
        {"over-chip", Phase::over, DropBoxTarget::choice(offer.formats[1]), DropBoxTarget::choice(offer.formats[1])},
        {"over-action", Phase::over, DropBoxTarget::choice(offer.actions[2]), DropBoxTarget::choice(offer.actions[2])},
        {"landed-no-note", Phase::landed, DropBoxTarget::shelf(), std::nullopt},
    };
    const QColor running = Theme::running();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.picture);
        EXPECT_EQ(litPocketTarget(c.phase, c.over), c.lit);
        show(c.phase, offer, c.over);
        auto view = makeView();
        clock->advance(1.0);  // past the pointer motion
        const QImage picture = render(*view, QStringLiteral("lit-") + QLatin1String(c.picture));
        const DropBoxLayout layout(offer);
        const bool shelfLit = c.lit == DropBoxTarget::shelf();
        // A lit tile: running at 14 % inside and a solid 1.5 pt edge in running. The shelf tile
        // spans the box, so its right end lights with it.
        EXPECT_COLOUR(at(picture, *view, {30, 20}), shelfLit ? overBlack(running, 0.14) : overBlack(Qt::black));
        EXPECT_COLOUR(at(picture, *view, {460, 20}), shelfLit ? overBlack(running, 0.14) : overBlack(Qt::black));
        if (shelfLit) {
            EXPECT_COLOUR(at(picture, *view, {0.6, 63}), running);
        }
        const auto chips = view->chipFrames();
        const bool chipLit = c.lit == DropBoxTarget::choice(offer.formats[1]);
        const QColor chipInside = at(picture, *view, chips[1].topLeft() + QPointF(4, chips[1].height() / 2));
        // Comparing the match with chipLit checks both directions: the chip must have the lit
        // colour when it is the target and must not have it otherwise. The sample is 4 pt in from
        // the chip's left edge, at half height.
        EXPECT_EQ(near(chipInside, overBlack(running, 0.22), 14), chipLit) << qPrintable(chipInside.name());
        const auto boxes = view->actionFrames();
        const bool boxLit = c.lit == DropBoxTarget::choice(offer.actions[2]);
        // The sample is on the left edge of the box, 0.6 pt in, where only a lit box has the solid
        // running colour.
        EXPECT_EQ(near(at(picture, *view, {boxes[2].left() + 0.6, boxes[2].center().y()}), running), boxLit);
        // The caption: the choice's own while over a choice, in the primary colour; else the hint.
        const bool overChoice =
            c.phase == Phase::over && c.over && std::holds_alternative<DropBoxTarget::Choice>(c.over->value);
        EXPECT_COLOUR(
            brightestIn(picture, *view, {0, 130, 200, 16}),
            overBlack(overChoice ? Theme::textPrimary(ColorScheme::dark) : Theme::textTertiary(ColorScheme::dark)));
    }
}

// Moving from one target to another hands the light over along the pointer motion (0.15 s).
TEST_F(DropBoxViewTest, TheLightMovesBetweenTargetsWithThePointerMotion) {
    const DropOffer offer = offerOf(2, 0);
    show(Phase::over, offer, DropBoxTarget::shelf());
    auto view = makeView();
    // Lets any motion from the view's first appearance end, so the change of target below starts
    // from a settled shelf.
    clock->advance(1.0);
    state.setOverPocketTarget(DropBoxTarget::choice(offer.formats[0]));
    const QColor lit = overBlack(Theme::running(), 0.22), unlit = overBlack(Qt::black);
    struct Step {
        double after;
        bool settled;
    };
    for (const Step& step : {Step{0.05, false}, Step{0.2, true}}) {
        // The clock takes differences while the steps give times since the change: 0.05 first,
        // then 0.2 - 0.05 = 0.15, which ends at 0.2 s, past the 0.15 s motion.
        clock->advance(step.after - (step.settled ? 0.05 : 0));
        const QImage picture = render(*view, QStringLiteral("lit-moving"));
        const auto chips = view->chipFrames();
        const QColor shelf = at(picture, *view, {30, 20});
        const QColor chip = at(picture, *view, chips[0].topLeft() + QPointF(4, chips[0].height() / 2));
        // The shelf's light is faint, so a tolerance of 2 is needed to tell a nearly faded shelf
        // from an unlit one. Part way through, the shelf must not be dark yet and the chip not
        // fully lit, though the chip must already show some blue.
        EXPECT_EQ(near(shelf, unlit, 2), step.settled) << qPrintable(shelf.name());
        EXPECT_EQ(near(chip, lit, 14), step.settled) << qPrintable(chip.name());
        EXPECT_GT(chip.blue(), unlit.blue());
    }
}

// Every drawn chip and box, mapped back into the panel and then into the box, hits its own choice.
TEST_F(DropBoxViewTest, DrawnChipsAndBoxesHitTestToTheirChoices) {
    // All 72 mixes are tried because the number of choices decides how wide and where the chips
    // and boxes are drawn, and the layout used for hit testing has to agree with the drawing each
    // time.
    for (int formats = 1; formats <= 8; ++formats)
        for (int actions = 1; actions <= 9; ++actions) {
            const DropOffer offer = offerOf(formats, actions);
            show(Phase::open, offer);
            QWidget panel;
            panel.resize(1000, 500);
            // The view has two owners, the pointer and its parent. It is declared after the panel
            // and so destroyed first, which takes it off the panel's child list before the panel
            // deletes its children.
            auto view = std::make_unique<DropBoxView>(state, &panel);
            view->setGeometry(QRect(QPoint(100, -70), view->sizeHint()));
            // The frame is reported only once the view is on screen, so the panel must be shown
            // before pocketFrame() is read below.
            panel.show();
            const QRectF frame = *state.pocketFrame();
            const DropBoxLayout layout(offer);
            auto hits = [&](const QRectF& drawn, const DropChoice& choice) {
                const QPointF inPanel = frame.topLeft() + drawn.center();
                EXPECT_EQ(layout.target(inPanel.x() - frame.x(), inPanel.y() - frame.y(), offer),
                          DropBoxTarget::choice(choice));
            };
            const auto chips = view->chipFrames();
            ASSERT_EQ(chips.size(), size_t(formats));
            for (int i = 0; i < formats; ++i) hits(chips[i], offer.formats[i]);
            const auto boxes = view->actionFrames();
            ASSERT_EQ(boxes.size(), size_t(actions));
            for (int i = 0; i < actions; ++i) hits(boxes[i], offer.actions[i]);
            // Midway between two neighbouring boxes no choice is hit, and the drop falls back to
            // the shelf.
            for (size_t i = 0; i + 1 < boxes.size(); ++i) {
                const QPointF gap((boxes[i].right() + boxes[i + 1].left()) / 2, boxes[i].center().y());
                EXPECT_EQ(layout.target(gap.x(), gap.y(), offer), DropBoxTarget::shelf());
            }
        }
}

// The frame is the box without the widget's margin: a view at (260, -70) reports (330, 0), so the
// margin is 70 pt at the left and at the top.
TEST_F(DropBoxViewTest, TheFrameIsReportedInPanelCoordinatesAndClearedWhenTheBoxGoes) {
    show(Phase::open, offerOf(2, 2));
    QWidget panel;
    panel.resize(1200, 600);
    auto view = std::make_unique<DropBoxView>(state, &panel);
    view->setGeometry(QRect(QPoint(260, -70), view->sizeHint()));
    EXPECT_EQ(state.pocketFrame(), std::nullopt);  // nothing until it is on screen
    panel.show();
    ASSERT_TRUE(state.pocketFrame());
    EXPECT_EQ(*state.pocketFrame(), QRectF(330, 0, 540, 283));
    // Laid out with no room: the report has no width and the known frame stays.
    view->resize(100, 100);
    // A width of zero stands for a layout that is not ready. Taking it as the frame would leave
    // the drop with no area to hit until the next layout.
    EXPECT_EQ(view->boxRect().width(), 0);
    EXPECT_EQ(*state.pocketFrame(), QRectF(330, 0, 540, 283));
    view->setGeometry(QRect(QPoint(10, -70), view->sizeHint()));
    EXPECT_EQ(*state.pocketFrame(), QRectF(80, 0, 540, 283));
    panel.hide();
    EXPECT_EQ(state.pocketFrame(), std::nullopt);
    panel.show();
    EXPECT_EQ(state.pocketFrame(), QRectF(80, 0, 540, 283));
    // The same rule on its own: a report without width returns the known frame, and with no known
    // frame the result stays empty.
    EXPECT_EQ(combinePocketFrame(QRectF(1, 2, 3, 4), QRectF(5, 6, 0, 8)), QRectF(1, 2, 3, 4));
    EXPECT_EQ(combinePocketFrame(std::nullopt, QRectF(5, 6, 0, 8)), std::nullopt);
    view.reset();
    EXPECT_EQ(state.pocketFrame(), std::nullopt);
}

// Once landed with a note, the note takes the place of the choices, and its line becomes the
// accessible name in place of the spoken list.
TEST_F(DropBoxViewTest, PlainNotesShowTheirIconAndOutlineInTheirTint) {
    struct Case {
        const char* picture;
        DropBoxNote note;
        QColor tint;
    };
    const Case cases[] = {
        {"kept", {"Kept on the shelf", true, Work::none}, Theme::running()},
        {"refused", {"That couldn't go on the shelf.", false, Work::none}, Theme::needs()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.picture);
        show(Phase::landed, offerOf(3, 2), std::nullopt, c.note);
        auto view = makeView();
        clock->advance(2.0);
        EXPECT_EQ(toStd(view->accessibleName()), c.note.line);
        EXPECT_FALSE(view->showsWork());
        const QImage picture = render(*view, QStringLiteral("note-") + QLatin1String(c.picture));
        // The note's frame starts 8 pt down: a solid edge in the tint, filled at 14 %.
        EXPECT_COLOUR(at(picture, *view, {0.6, 140}), c.tint);
        EXPECT_COLOUR(at(picture, *view, {30, 30}), overBlack(c.tint, 0.14));
        EXPECT_COLOUR(at(picture, *view, {270, 3}), overBlack(Qt::black));
        // The icon, in the tint, left of the centred line.
        int tinted = 0;
        // The box is 283 pt high and the note starts at 8, which leaves 275, so 8 + 275 / 2 =
        // 145.5 is its middle line. The scan stops at x 270, the centre of the 540 pt box, and
        // counts matches because the icon's place depends on the length of the line.
        for (int x = 100; x < 270; ++x)
            if (near(at(picture, *view, {double(x), 8 + 275.0 / 2}), c.tint, 16)) ++tinted;
        EXPECT_GT(tinted, 10);
    }
}

TEST_F(DropBoxViewTest, WorkFillsTheMascotAndTheBarOnTheClock) {
    show(Phase::landed, offerOf(3, 2), std::nullopt,
         DropBoxNote{"Making 2 PNG copies on the shelf", true, Work::going});
    auto view = makeView();
    view->show();
    ASSERT_TRUE(view->showsWork());
    EXPECT_TRUE(view->poured());
    EXPECT_EQ(view->timelineInterval(), 16);
    struct Step {
        double at, level;
        const char* picture;
    };
    // The level rises evenly to 0.12 at 0.9 s, so 0.3 s gives 0.04. After that it is 0.12 + 0.82 ×
    // (1 - e^(-0.25 × (t - 0.9))): at 4.9 s the exponent is -1 and the level 0.6383. It nears 0.94
    // but does not reach it, so a full bar is left to the finished note.
    const Step steps[] = {
        {0.3, 0.04, "pouring"}, {0.45, 0.06, "going-045"}, {0.9, 0.12, "going-090"}, {4.9, 0.6383, "going-490"}};
    double elapsed = 0;
    for (const Step& s : steps) {
        // Steps hold times since the start and the clock takes differences, so elapsed has to
        // follow each step.
        clock->advance(s.at - elapsed);
        elapsed = s.at;
        view->tick();
        EXPECT_NEAR(view->workLevel(), s.level, 0.001) << s.at;
        const QImage picture = render(*view, QStringLiteral("work-") + QLatin1String(s.picture));
        const QRectF bar = *view->workGeometry()->bar;
        // The filled part of the bar is level × 180 pt of full running; the rest is the faint track.
        const double filled = s.level * 180;
        // At 0.04 the filled part is 7.2 pt and at 0.6383 it is about 114.9 pt. One sample lies 1
        // pt before that end and the next 1.5 pt after it. The track is 20 % running over the
        // note's 14 % fill, which makes 0.2 + 0.8 × 0.14 = 0.312.
        EXPECT_COLOUR(at(picture, *view, {bar.left() + filled - 1, bar.center().y()}), Theme::running());
        EXPECT_COLOUR(at(picture, *view, {bar.left() + filled + 1.5, bar.center().y()}),
                      overBlack(Theme::running(), 0.2 + 0.8 * 0.14));
    }
    // Finishing: done's tint, the full bar and mascot, the check badge, the rays at half-way.
    state.setPocketNote(DropBoxNote{"Done, they're on the shelf", true, Work::finished});
    // Finished work asks for no more timeline ticks, and its level is exactly 1 whatever the clock
    // says.
    EXPECT_EQ(view->timelineInterval(), std::nullopt);
    clock->advance(0.3);
    const QImage finished = render(*view, QStringLiteral("work-finished-rays"));
    EXPECT_DOUBLE_EQ(view->workLevel(), 1);
    const auto geometry = *view->workGeometry();
    EXPECT_COLOUR(at(finished, *view, {geometry.bar->right() - 1, geometry.bar->center().y()}), Theme::done());
    EXPECT_COLOUR(at(finished, *view, {0.6, 140}), Theme::done());
    // This comes to 2.5 pt left of the mascot's right side and 2.5 pt below its top. The colour is
    // then read 4 pt left of that centre.
    const QPointF badgeCentre(geometry.mascot.right() - 6.5 + 4, geometry.mascot.top() - 4 + 6.5);
    EXPECT_COLOUR(at(finished, *view, badgeCentre + QPointF(-4, 0)), Theme::done());
    // A ray stands 24.5 pt from the mascot's centre, 30° clockwise from straight up.
    const double a = 30 * M_PI / 180;
    // Screen y grows downwards, so up is minus the cosine: the point is 12.25 pt right of the
    // centre and about 21.2 pt above it.
    const QPointF ray = geometry.mascot.center() + QPointF(24.5 * std::sin(a), -24.5 * std::cos(a));
    EXPECT_COLOUR(at(finished, *view, ray), Theme::done());
    clock->advance(1.0);
    const QImage after = render(*view, QStringLiteral("work-finished"));
    EXPECT_FALSE(near(at(after, *view, ray), Theme::done(), 40));
}

TEST_F(DropBoxViewTest, FailedWorkShakesDropsTheBarAndAsks) {
    show(Phase::landed, offerOf(3, 2), std::nullopt,
         DropBoxNote{"Making 2 PNG copies on the shelf", true, Work::going});
    auto view = makeView();
    view->show();
    clock->advance(2);
    view->tick();
    const QRectF rest = view->workGeometry()->mascot;
    state.setPocketNote(DropBoxNote{"The picture could not be read", false, Work::failed});
    clock->advance(0.07);
    // Read without a tick(), because the geometry is worked out from the clock at the moment of
    // asking.
    const auto shaken = *view->workGeometry();
    EXPECT_FALSE(shaken.bar.has_value());
    // Without the bar the column is narrower, so the row recentres; the shake is on top of that.
    clock->advance(1.0);
    const QRectF settled = view->workGeometry()->mascot;
    // The shake is measured against the settled failed layout and not against rest, whose row
    // still had the bar and so another x. Only x moves: y must equal the value from before the
    // failure.
    EXPECT_NEAR(shaken.mascot.x() - settled.x(), -3, 1e-6);
    EXPECT_EQ(shaken.mascot.y(), rest.y());
    const QImage picture = render(*view, QStringLiteral("work-failed"));
    EXPECT_COLOUR(at(picture, *view, {0.6, 140}), Theme::needs());
    const QPointF badgeCentre(settled.right() - 6.5 + 4, settled.top() - 4 + 6.5);
    EXPECT_COLOUR(at(picture, *view, badgeCentre + QPointF(-4, 0)), Theme::needs());
    EXPECT_EQ(toStd(view->accessibleName()), "The picture could not be read");
}

TEST_F(DropBoxViewTest, ReduceMotionTicksOnceASecondWithoutPourRaysHopOrShake) {
    show(Phase::landed, offerOf(3, 2), std::nullopt,
         DropBoxNote{"Making 2 PNG copies on the shelf", true, Work::going});
    auto view = makeView(true);
    view->show();
    EXPECT_FALSE(view->poured());
    EXPECT_EQ(view->timelineInterval(), 1000);
    clock->advance(0.45);
    view->tick();
    // Full motion would be at 0.06 by now. With a 1000 ms interval the level holds its last ticked
    // value, here the start, until a whole second has passed.
    EXPECT_DOUBLE_EQ(view->workLevel(), 0);  // the timeline has not ticked yet
    clock->advance(0.55);
    view->tick();
    // The curve is the same as in full motion, only sampled less often: 1.0 s is 0.1 s past the
    // 0.9 s mark, which gives about 0.140.
    EXPECT_NEAR(view->workLevel(), 0.12 + 0.82 * (1 - std::exp(-0.25 * 0.1)), 1e-9);
    const QRectF before = view->workGeometry()->mascot;
    state.setPocketNote(DropBoxNote{"Done, they're on the shelf", true, Work::finished});
    clock->advance(0.16);
    const QRectF hopTime = view->workGeometry()->mascot;
    // The settled place is taken a second later and compared exactly with the one at 0.16 s.
    // Across the change of note only y is compared.
    clock->advance(1.0);
    EXPECT_EQ(hopTime, view->workGeometry()->mascot);  // no hop
    EXPECT_EQ(hopTime.y(), before.y());
    const QImage picture = render(*view, QStringLiteral("work-finished-reduced"));
    const auto geometry = *view->workGeometry();
    const double a = 30 * M_PI / 180;
    const QPointF ray = geometry.mascot.center() + QPointF(24.5 * std::sin(a), -24.5 * std::cos(a));
    EXPECT_FALSE(near(at(picture, *view, ray), Theme::done(), 40));
}

TEST_F(DropBoxViewTest, SchemeFollowsTheSurfaceAndActionsHaveTheirSymbols) {
    show(Phase::open, offerOf(2, 4));
    auto view = makeView();
    // The light surface comes last on purpose: the view keeps it, and the picture below is drawn
    // on it.
    for (auto [surface, scheme] :
         {std::pair{IslandSurface::black, ColorScheme::dark}, std::pair{IslandSurface::darkGlass, ColorScheme::dark},
          std::pair{IslandSurface::lightGlass, ColorScheme::light}}) {
        view->setSurface(surface);
        EXPECT_EQ(view->scheme(), scheme);
    }
    const QImage light = render(*view, QStringLiteral("open-light-glass"));
    // On light glass the unlit label is the light scheme's secondary text over the surface.
    const QColor surface = at(light, *view, {30, 20});
    EXPECT_GT(surface.lightnessF(), 0.8);
    const QColor ink = Theme::textSecondary(ColorScheme::light);
    const double a = ink.alphaF();
    // An ordinary blend of ink over the surface. overBlack does not serve here, because a light
    // surface adds its own share of 1 - a.
    const QColor expected = QColor::fromRgbF(float(ink.redF() * a + surface.redF() * (1 - a)),
                                             float(ink.greenF() * a + surface.greenF() * (1 - a)),
                                             float(ink.blueF() * a + surface.blueF() * (1 - a)));
    QColor darkest(Qt::white);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 400; ++x) {
            // Half-point steps visit every pixel from x 160 to 360 and y 48 to 63, where the
            // shelf's label is. Dark text on a light ground is at its full colour where it is
            // darkest.
            const QColor c = at(light, *view, {160 + x * 0.5, 48 + y * 0.5});
            if (c.lightnessF() < darkest.lightnessF()) darkest = c;
        }
    EXPECT_COLOUR(darkest, expected);
    EXPECT_EQ(pocketActionSymbol({"smaller"}), "arrow.down.right.and.arrow.up.left");
    EXPECT_EQ(pocketActionSymbol({"nameInOrder"}), "list.number");
    // An action without a symbol of its own gets the dashed square.
    EXPECT_EQ(pocketActionSymbol({"mystery"}), "square.dashed");
    // Finished work takes done's tint even with the flag false, so the work state counts before
    // the flag.
    EXPECT_EQ(pocketNoteTint({"", false, Work::finished}), Theme::done());
}

// The island's view is thrown away while the box is up and made anew afterwards, which is why
// expanded() is null in between and made goes from 1 to 2. Moving between phases of the box makes
// nothing new.
TEST_F(DropBoxViewTest, ExpandedContentSwapsBetweenTheIslandAndTheBox) {
    int made = 0;
    IslandExpandedContent content(state, [&](QWidget* parent) {
        ++made;
        return new QWidget(parent);
    });
    content.resize(900, 400);
    content.show();
    EXPECT_EQ(made, 1);
    EXPECT_FALSE(content.showsPocket());
    show(Phase::open, offerOf(1, 1));
    ASSERT_TRUE(content.showsPocket());
    EXPECT_EQ(content.expanded(), nullptr);
    ASSERT_TRUE(state.pocketFrame());
    // The box is centred in the 900 pt wide content, so its middle is at 450.
    EXPECT_EQ(state.pocketFrame()->center().x(), 450);
    EXPECT_EQ(state.pocketFrame()->top(), 0);
    state.setDropBox(Phase::over);
    EXPECT_EQ(made, 1);
    state.setDropBox(std::nullopt);
    EXPECT_FALSE(content.showsPocket());
    EXPECT_EQ(made, 2);
    EXPECT_EQ(state.pocketFrame(), std::nullopt);
}

TEST_F(DropBoxViewTest, ExpandedContentSizesToItsViewAndPutsTheBoxUnderTheHousingBand) {
    struct Sized final : QWidget {
        using QWidget::QWidget;
        QSize sizeHint() const override { return {640, 300}; }
    };
    // The factory gives the new view its parent, and that parent owns it, so the test deletes
    // nothing.
    IslandExpandedContent content(state, [](QWidget* parent) { return new Sized(parent); });
    content.setTopBand(24);
    content.resize(content.sizeHint());
    content.show();
    // The band is not added to the island's own view, which keeps its full hint and starts at y 0.
    // It adds height only for the box: 24 + 283 = 307.
    EXPECT_EQ(content.sizeHint(), QSize(640, 300));
    EXPECT_EQ(content.expanded()->geometry(), QRect(0, 0, 640, 300));
    // The box stands below the band; only the box and the band count towards the content's size.
    show(Phase::open, offerOf(1, 1));
    EXPECT_EQ(content.sizeHint(), QSize(540, 24 + 283));
    content.resize(content.sizeHint());
    ASSERT_TRUE(state.pocketFrame());
    EXPECT_EQ(state.pocketFrame()->top(), 24);
    // The content is now exactly as wide as the box, so the box begins at 0. The widget's side
    // margin is left out of the content's size.
    EXPECT_EQ(state.pocketFrame()->left(), 0);
    EXPECT_EQ(state.pocketFrame()->width(), 540);
    state.setDropBox(std::nullopt);
    EXPECT_EQ(content.sizeHint(), QSize(640, 300));
}

TEST_F(DropBoxViewTest, WithoutOtherTextsTheBoxWordsEachChoiceInItsOwnLabelAndCaption) {
    DropOffer offer;
    offer.formats = {{"onePDF"}, {"zip"}};
    offer.actions = {{"smaller"}, {"copyText"}};
    offer.count = 3;
    const DropBoxTarget overSmaller{DropBoxTarget::Choice{offer.actions[0]}};
    show(Phase::open, offer, overSmaller);
    // Built by hand because makeView() would set the fake texts, which have no label for "onePDF"
    // or "zip" and would speak the raw names.
    auto view = std::make_unique<DropBoxView>(state);
    view->setClock(clock);
    view->resize(view->sizeHint());
    EXPECT_EQ(toStd(view->accessibleName()),
              "Drop box: keep it on the shelf, get a copy as One PDF or Zip, or choose Smaller or Copy text");
    EXPECT_EQ(DropChoiceTexts::localized().caption(offer.actions[0], 3), "Make 3 smaller copies");
    render(*view, QStringLiteral("open-standard-texts"));
}

}  // namespace
}  // namespace corvane
