/*
 * Checks what the dictation overlay shows for given values: its caption, transcript, sound level,
 * cards and height. A test fills a values struct, hands it to setValues() and reads the widgets
 * back. The struct is a whole snapshot, so a change of state is made by editing it and setting it
 * again. The caption and the level are also tested as plain functions, apart from the widgets.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCoreApplication>
#include <QLabel>
#include <QVBoxLayout>

#include "CorvaneApp/Dictation/Views/DictationOverlayView.hpp"
#include "Support/Services/Application.hpp"

namespace corvane {
namespace {

// Qt needs its application object before the first widget is built, so every test that makes one
// uses this fixture.
class DictationOverlay : public ::testing::Test {
protected:
    void SetUp() override { test::ensureApplication(); }
};

// Sets the four fields the caption is chosen from and leaves the others, such as liveText, at
// their defaults. No destination means that the app's name is not known.
ListeningStripValues stripOf(bool listening, bool finishing, DictationRoute route,
                             std::optional<std::string> destination) {
    ListeningStripValues values;
    values.isListening = listening;
    values.isFinishing = finishing;
    values.route = route;
    values.destinationName = std::move(destination);
    return values;
}

TEST_F(DictationOverlay, TheCaptionSaysTheFirstThatApplies) {
    struct Case {
        ListeningStripValues values;
        const char* caption;
        bool dots;
    };
    // Ordered by precedence. Finishing wins over the route, and listening only picks which
    // finishing caption is shown. The destination counts only for the type route, so "Zenity" does
    // not appear when copying.
    const Case cases[] = {
        {stripOf(false, true, DictationRoute::copy, "Zenity"), "Tidying up…", true},
        {stripOf(true, true, DictationRoute::copy, "Zenity"), "Catching your last words…", true},
        {stripOf(true, false, DictationRoute::copy, "Zenity"), "Release to copy it", false},
        {stripOf(true, false, DictationRoute::type, "Zenity"), "Release to type into Zenity", false},
        {stripOf(true, false, DictationRoute::type, std::nullopt), "Release to type into the front app", false},
    };
    // One strip serves all the cases, so a caption or dots left over from the case before would
    // fail the next.
    ListeningStrip strip;
    for (const Case& c : cases) {
        EXPECT_EQ(listeningCaption(c.values), c.caption);
        strip.setValues(c.values);
        EXPECT_EQ(strip.captionShown().toStdString(), c.caption);
        EXPECT_EQ(strip.dotsShown(), c.dots) << c.caption;
    }
}

TEST_F(DictationOverlay, TheTranscriptIsTheWordsOrListeningOrNothing) {
    ListeningStrip strip;
    ListeningStripValues values = stripOf(true, false, DictationRoute::type, "xterm");
    strip.setValues(values);
    EXPECT_EQ(strip.transcriptShown().toStdString(), "Listening…");
    values.liveText = "send it today";
    strip.setValues(values);
    EXPECT_EQ(strip.transcriptShown().toStdString(), "send it today");
    // The placeholder belongs to listening alone: without words and without listening the line is
    // empty.
    values.liveText.clear();
    values.isListening = false;
    strip.setValues(values);
    EXPECT_TRUE(strip.transcriptShown().isEmpty());
}

// With four levels the oldest, 1, is left out: (0.3 + 0.6 + 0.9) / 3 = 0.6. With fewer than three
// the sum is divided by how many there are, (0.2 + 0.6) / 2 = 0.4, and none gives 0.
TEST(DictationOverlayLevel, TheLevelIsTheMeanOfTheNewestThree) {
    EXPECT_DOUBLE_EQ(listeningLevel({}), 0);
    EXPECT_DOUBLE_EQ(listeningLevel({0.4}), 0.4);
    EXPECT_DOUBLE_EQ(listeningLevel({0.2, 0.6}), 0.4);
    EXPECT_DOUBLE_EQ(listeningLevel({1, 0.3, 0.6, 0.9}), 0.6);
}

TEST_F(DictationOverlay, FrozenCardsKeepWhatTheyShowedWhileTheStripFollows) {
    int chosen = 0, dismissed = 0;
    // The first callback answers the choose button and the third the dismiss button, as the two
    // counts below show.
    DictationOverlayView overlay({[&] { ++chosen; }, [] {}, [&] { ++dismissed; }});
    DictationOverlayValues values;
    values.silent = SilentHoldValues{"USB Mic", SilentCapture::inputProducedNothing};
    overlay.setValues(values);
    ASSERT_NE(overlay.heardNothingCard(), nullptr);
    EXPECT_TRUE(overlay.strip()->isHidden());
    overlay.heardNothingCard()->chooseButton()->click();
    overlay.heardNothingCard()->dismissButton()->click();
    EXPECT_EQ(chosen, 1);
    EXPECT_EQ(dismissed, 1);

    // Freezing holds back changes to the cards only. The silent value is gone from the new
    // snapshot, yet its card stays while the strip already takes the words.
    overlay.setFrozen(true);
    values.silent.reset();
    values.strip.isListening = true;
    values.strip.liveText = "hello";
    overlay.setValues(values);
    EXPECT_NE(overlay.heardNothingCard(), nullptr);
    EXPECT_EQ(overlay.strip()->transcriptShown().toStdString(), "hello");

    // Unfreezing applies the snapshot that was held back, with no further setValues() call.
    overlay.setFrozen(false);
    EXPECT_EQ(overlay.heardNothingCard(), nullptr);
    EXPECT_FALSE(overlay.strip()->isHidden());
}

TEST_F(DictationOverlay, ANoticeHidesTheStripUnlessListeningOrTidying) {
    struct Case {
        bool listening;
        bool cleaning;
        bool stripShown;
    };
    const Case cases[] = {{false, false, false}, {true, false, true}, {false, true, true}};
    for (const Case& c : cases) {
        DictationOverlayView overlay({});
        DictationOverlayValues values;
        values.notice = DictationHoldNotice{DictationHoldNotice::Plain::reachedLimit};
        values.strip.isListening = c.listening;
        values.isCleaning = c.cleaning;
        overlay.setValues(values);
        EXPECT_NE(overlay.noticeCard(), nullptr);
        // The overlay is never shown here, so isVisible() would be false throughout. isHidden()
        // tells whether the strip itself was hidden.
        EXPECT_EQ(!overlay.strip()->isHidden(), c.stripShown) << c.listening << c.cleaning;
    }
}

// The overlay laid out as the gallery and the island lay it out: a page of fixed width whose height
// is the layout's height for that width, with the words set before it is ever shown.
TEST_F(DictationOverlay, WrappedWordsGetTheirWholeHeightUpToTheLimit) {
    const std::string sentence =
        "Let's move the review to Thursday afternoon and ask Priya to bring the latest numbers";
    const std::string many = sentence + " " + sentence + " " + sentence + " " + sentence + " " + sentence;
    // Five copies of the sentence need more than the limit of 80, while the two shorter texts must
    // fit below it.
    const std::vector<std::pair<std::string, bool>> cases{{"Send it", false}, {sentence, false}, {many, true}};
    for (const auto& [words, capped] : cases) {
        SCOPED_TRACE(words);
        // The page is the parent of the layout and the overlay, so both are deleted with it at the
        // end of each round.
        QWidget page;
        page.setFixedWidth(532);
        auto* column = new QVBoxLayout(&page);
        column->setContentsMargins(0, 6, 0, 8);
        auto* overlay = new DictationOverlayView({[] {}, [] {}, [] {}}, &page);
        overlay->setMaxTranscriptHeight(80);
        DictationOverlayValues values;
        values.strip = stripOf(true, false, DictationRoute::type, "Zenity");
        values.strip.liveText = words;
        overlay->setValues(values);
        column->addWidget(overlay);
        ASSERT_TRUE(page.layout()->hasHeightForWidth());
        page.setFixedHeight(page.layout()->totalHeightForWidth(532));
        page.show();
        // Lets the pending layout and resize events run, as the label has its final size only
        // after them.
        QCoreApplication::processEvents();
        QLabel* label = nullptr;
        for (QLabel* each : overlay->strip()->findChildren<QLabel*>())
            if (each->text() == QString::fromStdString(words)) label = each;
        ASSERT_NE(label, nullptr);
        // The height is asked for at the width the label really got, since wrapping depends on it.
        const int wanted = label->heightForWidth(label->width());
        if (capped) {
            EXPECT_GT(wanted, 80);
            EXPECT_EQ(label->height(), 80);
        } else {
            EXPECT_GE(label->height(), wanted) << "the top line would be cut";
        }
    }
}

}  // namespace
}  // namespace corvane
