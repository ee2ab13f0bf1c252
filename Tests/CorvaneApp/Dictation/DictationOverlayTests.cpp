#include <gtest/gtest.h>

#include <QAbstractButton>

#include "CorvaneApp/Dictation/Views/DictationOverlayView.hpp"
#include "Support/Services/Application.hpp"

namespace corvane {
namespace {

class DictationOverlay : public ::testing::Test {
protected:
    void SetUp() override { test::ensureApplication(); }
};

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
    const Case cases[] = {
        {stripOf(false, true, DictationRoute::copy, "Zenity"), "Tidying up…", true},
        {stripOf(true, true, DictationRoute::copy, "Zenity"), "Catching your last words…", true},
        {stripOf(true, false, DictationRoute::copy, "Zenity"), "Release to copy it", false},
        {stripOf(true, false, DictationRoute::type, "Zenity"), "Release to type into Zenity", false},
        {stripOf(true, false, DictationRoute::type, std::nullopt), "Release to type into the front app", false},
    };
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
    values.liveText.clear();
    values.isListening = false;
    strip.setValues(values);
    EXPECT_TRUE(strip.transcriptShown().isEmpty());
}

TEST(DictationOverlayLevel, TheLevelIsTheMeanOfTheNewestThree) {
    EXPECT_DOUBLE_EQ(listeningLevel({}), 0);
    EXPECT_DOUBLE_EQ(listeningLevel({0.4}), 0.4);
    EXPECT_DOUBLE_EQ(listeningLevel({0.2, 0.6}), 0.4);
    EXPECT_DOUBLE_EQ(listeningLevel({1, 0.3, 0.6, 0.9}), 0.6);
}

TEST_F(DictationOverlay, FrozenCardsKeepWhatTheyShowedWhileTheStripFollows) {
    int chosen = 0, dismissed = 0;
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

    overlay.setFrozen(true);
    values.silent.reset();
    values.strip.isListening = true;
    values.strip.liveText = "hello";
    overlay.setValues(values);
    EXPECT_NE(overlay.heardNothingCard(), nullptr);
    EXPECT_EQ(overlay.strip()->transcriptShown().toStdString(), "hello");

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
        EXPECT_EQ(!overlay.strip()->isHidden(), c.stripShown) << c.listening << c.cleaning;
    }
}

}  // namespace
}  // namespace corvane
