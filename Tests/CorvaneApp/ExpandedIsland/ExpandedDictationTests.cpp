#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QPointer>
#include <QTest>
#include <memory>

#include "CorvaneApp/Dictation/Views/DictationOverlayView.hpp"
#include "CorvaneApp/ExpandedIsland/AgentsTestWidget.hpp"
#include "CorvaneApp/ExpandedIsland/IslandExpandedView.hpp"
#include "CorvaneApp/ExpandedIsland/TopBar.hpp"
#include "CorvaneApp/IslandModel/IslandEnvironment.hpp"
#include "CorvaneApp/IslandModel/IslandUiState.hpp"
#include "CorvaneApp/IslandRules/ExpandedRules.hpp"
#include "CorvaneApp/Widgets/WidgetPictures.hpp"
#include "CorvaneApp/Widgets/WidgetViews/IslandCommon.hpp"
#include "IslandKit/Theme/Theme.hpp"
#include "Platform/Defaults/DefaultsStore.hpp"
#include "Support/TestEnvironment.hpp"
#include "Support/Wait.hpp"

namespace corvane {
namespace {

const auto* const dictationEnvironment = ::testing::AddGlobalTestEnvironment(new test::WidgetViewsEnvironment);

// Dictation as the island reads it, set by hand; every change is told to the observers.
class HandDictation final : public IslandDictation {
public:
    bool shows = false;
    DictationOverlayValues values;
    int choseInput = 0;
    int fixed = 0;
    int endedSilent = 0;

    bool showsIndicator() const override { return shows; }
    DictationOverlayValues overlay() const override { return values; }
    void chooseInput() override { ++choseInput; }
    void fixHoldNotice() override { ++fixed; }
    void endSilentHold() override {
        ++endedSilent;
        values.silent.reset();
        tell();
    }
    void observe(QObject* context, std::function<void()> call) override {
        observers.emplace_back(context, std::move(call));
    }
    void tell() {
        for (auto& [context, call] : std::vector(observers))
            if (context) call();
    }
    std::vector<std::pair<QPointer<QObject>, std::function<void()>>> observers;
};

class ExpandedDictation : public ::testing::Test {
protected:
    void SetUp() override { Theme::setTextScale(1.0); }

    test::TemporaryHome home;
    DefaultsStore defaults{home.root() / "defaults.json"};
    IslandUiState uiState;
    HandDictation dictation;

    IslandExpandedView& open(std::function<QWidget*(QWidget*)> notesBanner = {}) {
        auto widget = std::make_shared<test::AgentsTestWidget>();
        widget->sources.sessions = [] { return std::vector<AgentSession>{}; };
        ExpandedIslandSources sources;
        sources.dictation = &dictation;
        sources.notesBanner = std::move(notesBanner);
        return *new IslandExpandedView(WidgetRegistry({widget}, defaults), uiState, std::move(sources), {});
    }
    void listen(const std::string& words) {
        dictation.shows = true;
        dictation.values.strip.isListening = true;
        dictation.values.strip.destinationName = "Zenity";
        dictation.values.strip.liveText = words;
        dictation.tell();
    }
};

TEST_F(ExpandedDictation, TheOverlayTakesThePanelUnderTheBarWhileTheIndicatorShows) {
    auto& view = open();
    test::PictureHost host(&view, 640);
    EXPECT_EQ(view.dictationOverlay(), nullptr);
    EXPECT_EQ(view.stackContent(), PanelStackContent::tab);
    EXPECT_NE(view.scroll(), nullptr);

    listen("");
    ASSERT_NE(view.dictationOverlay(), nullptr);
    EXPECT_TRUE(view.dictationOwnsPanel());
    EXPECT_EQ(view.stackContent(), PanelStackContent::none);
    EXPECT_EQ(view.scroll(), nullptr);
    EXPECT_EQ(view.dictationOverlay()->strip()->transcriptShown(), QString::fromUtf8("Listening…"));
    EXPECT_EQ(view.dictationOverlay()->strip()->captionShown(), QStringLiteral("Release to type into Zenity"));
    // The badge stands in for the tabs while the hold records.
    ASSERT_NE(view.topBar()->badge(), nullptr);
    EXPECT_TRUE(view.topBar()->badge()->isListening());
    // Directly under the bar, one stack gap below it.
    EXPECT_EQ(view.dictationOverlay()->geometry().top(),
              view.topBar()->geometry().bottom() + 1 + int(PanelHeights::stackGap));
    EXPECT_EQ(view.dictationOverlay()->strip()->maxTranscriptHeight(),
              int(PanelHeights::transcriptMaximum(view.contentBudget(), view.chromeHeight())));

    // Words arrive in the same overlay: it is not made again for each of them.
    DictationOverlayView* shown = view.dictationOverlay();
    listen("send the draft to the whole team before lunch");
    EXPECT_EQ(view.dictationOverlay(), shown);
    EXPECT_EQ(shown->strip()->transcriptShown(), QStringLiteral("send the draft to the whole team before lunch"));
    // It fades in as it comes, then stands drawn without the fade.
    ASSERT_TRUE(test::waitUntil([&] { return shown->graphicsEffect() == nullptr; }));
    const QImage image = test::picture(&view, "expanded-dictation-listening");
    // The words are drawn in the primary text colour somewhere beside the mascot.
    const QRect words = shown->strip()->geometry().translated(shown->geometry().topLeft());
    bool drawn = false;
    for (int x = words.left() + 60; x < words.right() && !drawn; x += 2)
        for (int y = words.top(); y < words.bottom() && !drawn; ++y) drawn = test::at(image, x, y).lightness() > 150;
    EXPECT_TRUE(drawn);

    // The indicator off and nothing holding the panel: the tab is back, without the overlay.
    dictation.shows = false;
    dictation.values = {};
    dictation.tell();
    EXPECT_EQ(view.dictationOverlay(), nullptr);
    EXPECT_EQ(view.topBar()->badge(), nullptr);
    EXPECT_EQ(view.stackContent(), PanelStackContent::tab);
    EXPECT_NE(view.scroll(), nullptr);
}

TEST_F(ExpandedDictation, ThroughTheCollapseTheCardsStayFrozenWhileTheStripFollows) {
    auto& view = open();
    test::PictureHost host(&view, 640);
    dictation.shows = true;
    dictation.values.notice = DictationHoldNotice{DictationHoldNotice::Plain::microphoneFailedToStart};
    dictation.tell();
    ASSERT_NE(view.dictationOverlay(), nullptr);
    EXPECT_NE(view.dictationOverlay()->noticeCard(), nullptr);

    // The island closes around the overlay: the model's notice is gone, the card is not.
    uiState.keyboard().setHoldDictationThroughCollapse(true);
    dictation.shows = false;
    dictation.values.notice.reset();
    dictation.values.isCleaning = true;
    dictation.tell();
    ASSERT_NE(view.dictationOverlay(), nullptr);
    EXPECT_NE(view.dictationOverlay()->noticeCard(), nullptr);
    EXPECT_TRUE(view.dictationOverlay()->strip()->isVisibleTo(view.dictationOverlay()));
    EXPECT_EQ(view.dictationOverlay()->strip()->captionShown(), QString::fromUtf8("Tidying up…"));
    EXPECT_EQ(view.topBar()->badge()->word(), QStringLiteral("Tidying"));

    // A one-off card taking the panel ends the hold through the collapse.
    uiState.tab().setWhatsNew(WhatsNew::Card{});
    EXPECT_FALSE(view.dictationOwnsPanel());
    EXPECT_EQ(view.dictationOverlay(), nullptr);
}

TEST_F(ExpandedDictation, TheHeardNothingButtonsReachTheModel) {
    auto& view = open();
    test::PictureHost host(&view, 640);
    dictation.shows = true;
    dictation.values.silent = SilentHoldValues{"Built-in microphone", SilentCapture::inputProducedNothing};
    dictation.tell();
    ASSERT_NE(view.dictationOverlay(), nullptr);
    HeardNothingCard* card = view.dictationOverlay()->heardNothingCard();
    ASSERT_NE(card, nullptr);
    EXPECT_FALSE(view.dictationOverlay()->strip()->isVisibleTo(view.dictationOverlay()));
    QTest::mouseClick(card->chooseButton(), Qt::LeftButton);
    EXPECT_EQ(dictation.choseInput, 1);
    QTest::mouseClick(card->dismissButton(), Qt::LeftButton);
    EXPECT_EQ(dictation.endedSilent, 1);
    EXPECT_EQ(view.dictationOverlay()->heardNothingCard(), nullptr);
}

// A banner of a fixed height, or of none while it has nothing to show.
class StandInBanner final : public QWidget {
public:
    explicit StandInBanner(QWidget* parent) : QWidget(parent) {}
    int height = 30;
    QSize sizeHint() const override { return {100, height}; }
};

TEST_F(ExpandedDictation, TheNotesBannerHeadsEveryTabAndGivesWayToDictation) {
    int made = 0;
    QPointer<StandInBanner> banner;
    auto& view = open([&](QWidget* parent) {
        ++made;
        banner = new StandInBanner(parent);
        return banner.data();
    });
    test::PictureHost host(&view, 640);
    ASSERT_NE(view.notesBanner(), nullptr);
    ASSERT_NE(view.tabContent(), nullptr);
    EXPECT_EQ(view.tabContent()->layout()->itemAt(0)->widget(), banner.data());
    EXPECT_TRUE(banner->isVisibleTo(&view));

    // Another tab: the same banner heads it.
    uiState.tab().setSelectedTab(IslandTab::agents);
    view.refresh();
    EXPECT_EQ(view.tabContent()->layout()->itemAt(0)->widget(), banner.data());

    // Dictation owns the panel: no tab content and no banner, which waits unseen.
    listen("");
    EXPECT_EQ(view.notesBanner(), nullptr);
    ASSERT_FALSE(banner.isNull());
    EXPECT_FALSE(banner->isVisibleTo(&view));
    dictation.shows = false;
    dictation.values = {};
    dictation.tell();
    EXPECT_EQ(view.notesBanner(), banner.data());
    EXPECT_EQ(made, 1) << "kept, so what is typed into it stays";

    // With nothing to show it takes no room.
    banner->height = 0;
    view.refresh();
    EXPECT_FALSE(banner->isVisibleTo(&view));
}

}  // namespace
}  // namespace corvane
