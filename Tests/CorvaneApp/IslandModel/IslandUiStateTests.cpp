#include <gtest/gtest.h>

#include <QSignalSpy>
#include <functional>
#include <string>
#include <vector>

#include "CorvaneApp/IslandModel/IslandUiState.hpp"

namespace corvane {
namespace {

struct FirstRun final : OnboardingModel {
    void counted(SetupEnd) override {}
};

WhatsNew::Card card(const std::string& version) {
    WhatsNew::Card card;
    card.version = version;
    return card;
}

TEST(IslandUiStateTest, AFreshStateShowsNothingAndItsCallbacksDoNothing) {
    IslandUiState state;
    EXPECT_EQ(state.selectedTab(), IslandTab::home);
    EXPECT_FALSE(state.dropPocket());
    EXPECT_EQ(state.pocketOffer(), DropOffer::none());
    EXPECT_TRUE(state.pocketOffer().isEmpty());
    EXPECT_EQ(state.pictureOffer(), PictureOffer::none());
    EXPECT_FALSE(state.panelIsTaken());
    state.tabChanged();
    state.takeKeyboardForAnswer();
    state.dismissWhatsNew();
    state.answerCrashQuestion(true);
    state.answerUsageQuestion(false);
}

TEST(IslandUiStateTest, OnlyARealChangeOfTabClearsTheGateFlagAndCallsTheController) {
    IslandUiState state;
    std::vector<std::string> heard;
    state.setTabChanged([&] { heard.push_back(state.askingYou() ? "tab, still asking" : "tab"); });
    QSignalSpy tabSignal(&state, &IslandUiState::selectedTabChanged);
    QSignalSpy askingSignal(&state, &IslandUiState::askingYouChanged);

    state.setAskingYou(true);
    state.setSelectedTab(IslandTab::home);
    EXPECT_TRUE(state.askingYou());
    EXPECT_TRUE(heard.empty());
    EXPECT_EQ(tabSignal.count(), 0);

    state.setSelectedTab(IslandTab::agents);
    EXPECT_FALSE(state.askingYou());
    EXPECT_EQ(heard, std::vector<std::string>{"tab"});
    EXPECT_EQ(tabSignal.count(), 1);
    EXPECT_EQ(askingSignal.count(), 2);

    // The writer that wants both writes the tab first.
    state.setSelectedTab(IslandTab::shelf);
    state.setAskingYou(true);
    EXPECT_TRUE(state.askingYou());
}

TEST(IslandUiStateTest, EveryOneOffCardTakesThePanelEvenWhileOnlyLeaving) {
    const std::vector<std::pair<const char*, std::function<void(IslandUiState&)>>> cards = {
        {"onboarding", [](IslandUiState& s) { s.setOnboarding(std::make_shared<FirstRun>()); }},
        {"onboarding leaving", [](IslandUiState& s) { s.setOnboardingLeaving(std::make_shared<FirstRun>()); }},
        {"what's new", [](IslandUiState& s) { s.setWhatsNew(card("1.2.1")); }},
        {"what's new leaving", [](IslandUiState& s) { s.setWhatsNewLeaving(card("1.2.1")); }},
        {"crash question", [](IslandUiState& s) { s.setCrashQuestion(true); }},
        {"crash question leaving", [](IslandUiState& s) { s.setCrashQuestionLeaving(true); }},
        {"usage question", [](IslandUiState& s) { s.setUsageQuestion(true); }},
        {"usage question leaving", [](IslandUiState& s) { s.setUsageQuestionLeaving(true); }},
    };
    for (const auto& [name, show] : cards) {
        SCOPED_TRACE(name);
        IslandUiState state;
        show(state);
        EXPECT_TRUE(state.panelIsTaken());
    }
}

TEST(IslandUiStateTest, EqualWritesNotifyNobodyButTheSetupModelAlwaysDoes) {
    IslandUiState state;
    const auto setup = std::make_shared<FirstRun>();
    const QRectF frame(10, 20, 300, 30);
    const PictureOffer offer{{PictureTarget::format(PictureFormat::png)}, 1};
    // Each write twice: the first is a change, the second an equal write.
    struct Field {
        const char* name;
        std::function<void(IslandUiState&)> write;
        QMetaMethod signal;
    };
    const std::vector<Field> fields = {
        {"islandNow", [](IslandUiState& s) { s.setIslandNow(Date{1000}); },
         QMetaMethod::fromSignal(&IslandUiState::islandNowChanged)},
        {"whatsNew", [](IslandUiState& s) { s.setWhatsNew(card("1.3")); },
         QMetaMethod::fromSignal(&IslandUiState::whatsNewChanged)},
        {"dropRejection", [](IslandUiState& s) { s.setDropRejection("Links can't go on the shelf."); },
         QMetaMethod::fromSignal(&IslandUiState::dropRejectionChanged)},
        {"pictureRowFrame", [&](IslandUiState& s) { s.setPictureRowFrame(frame); },
         QMetaMethod::fromSignal(&IslandUiState::pictureRowFrameChanged)},
        {"overRailDestination", [](IslandUiState& s) { s.setOverRailDestination(ShelfRailDestination::trash); },
         QMetaMethod::fromSignal(&IslandUiState::overRailDestinationChanged)},
        {"dropPocket", [](IslandUiState& s) { s.setDropPocket(DropPocket::Phase::over); },
         QMetaMethod::fromSignal(&IslandUiState::dropPocketChanged)},
        {"pocketOffer",
         [](IslandUiState& s) {
             s.setPocketOffer({{DropChoice{"zip"}}, {}, 2});
         },
         QMetaMethod::fromSignal(&IslandUiState::pocketOfferChanged)},
        {"overPocketTarget", [](IslandUiState& s) { s.setOverPocketTarget(DropPocketTarget::airDrop()); },
         QMetaMethod::fromSignal(&IslandUiState::overPocketTargetChanged)},
        {"pocketNote",
         [](IslandUiState& s) {
             s.setPocketNote(DropPocketNote{"Kept on the shelf", true, {}});
         },
         QMetaMethod::fromSignal(&IslandUiState::pocketNoteChanged)},
        {"dropWork", [](IslandUiState& s) { s.setDropWork(DropWorkGlance::working); },
         QMetaMethod::fromSignal(&IslandUiState::dropWorkChanged)},
        {"pictureOffer", [&](IslandUiState& s) { s.setPictureOffer(offer); },
         QMetaMethod::fromSignal(&IslandUiState::pictureOfferChanged)},
        {"overPictureTarget", [](IslandUiState& s) { s.setOverPictureTarget(PictureTarget::onePDF()); },
         QMetaMethod::fromSignal(&IslandUiState::overPictureTargetChanged)},
        {"keyboardHeld", [](IslandUiState& s) { s.setKeyboardHeld(true); },
         QMetaMethod::fromSignal(&IslandUiState::keyboardHeldChanged)},
        {"panelConverting", [](IslandUiState& s) { s.setPanelConverting(true); },
         QMetaMethod::fromSignal(&IslandUiState::panelConvertingChanged)},
    };
    for (const Field& field : fields) {
        SCOPED_TRACE(field.name);
        IslandUiState state;
        QSignalSpy spy(&state, field.signal);
        field.write(state);
        field.write(state);
        EXPECT_EQ(spy.count(), 1);
    }

    QSignalSpy onboarding(&state, &IslandUiState::onboardingChanged);
    QSignalSpy leaving(&state, &IslandUiState::onboardingLeavingChanged);
    state.setOnboarding(setup);
    state.setOnboarding(setup);
    state.setOnboardingLeaving(nullptr);
    state.setOnboardingLeaving(nullptr);
    EXPECT_EQ(onboarding.count(), 2);
    EXPECT_EQ(leaving.count(), 2);
}

TEST(IslandUiStateTest, PictureChipUnderThePointer) {
    const PictureOffer offer{{PictureTarget::format(PictureFormat::png), PictureTarget::format(PictureFormat::webp),
                              PictureTarget::onePDF()},
                             2};
    // A row 312 wide holds three chips of 100 with 6-pt gaps: 0...100, 106...206, 212...312.
    const QRectF row(20, 200, 312, 30);
    struct Case {
        QPointF point;
        std::optional<PictureTarget> expected;
    };
    const Case cases[] = {
        {{20, 200}, PictureTarget::format(PictureFormat::png)},
        {{120, 230}, PictureTarget::format(PictureFormat::png)},
        {{123, 215}, std::nullopt},  // in the gap after the first chip
        {{126, 215}, PictureTarget::format(PictureFormat::webp)},
        {{332, 215}, PictureTarget::onePDF()},
        {{333, 215}, std::nullopt},
        {{19, 215}, std::nullopt},
        {{50, 230.5}, std::nullopt},
        {{50, 199.5}, std::nullopt},
    };
    IslandUiState state;
    state.setPictureOffer(offer);
    EXPECT_FALSE(state.pictureTarget({50, 215})) << "no row frame reported yet";
    state.setPictureRowFrame(row);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.point.x() << "," << c.point.y());
        EXPECT_EQ(state.pictureTarget(c.point), c.expected);
    }

    state.setIsDraggingOut(true);
    EXPECT_FALSE(state.pictureTarget({50, 215}));
    state.setIsDraggingOut(false);
    state.setDropRejection("That couldn't go on the shelf.");
    EXPECT_FALSE(state.pictureTarget({50, 215}));
    state.setDropRejection(std::nullopt);
    state.setPictureOffer(PictureOffer::none());
    EXPECT_FALSE(state.pictureTarget({50, 215}));
}

TEST(IslandUiStateTest, CallbacksReachTheController) {
    IslandUiState state;
    std::vector<std::string> calls;
    state.setTakeKeyboardForAnswer([&] { calls.push_back("keyboard"); });
    state.setDismissWhatsNew([&] { calls.push_back("got it"); });
    state.setAnswerCrashQuestion([&](bool send) { calls.push_back(send ? "send" : "don't send"); });
    state.setAnswerUsageQuestion([&](bool share) { calls.push_back(share ? "share" : "don't share"); });
    state.takeKeyboardForAnswer();
    state.dismissWhatsNew();
    state.answerCrashQuestion(false);
    state.answerUsageQuestion(true);
    EXPECT_EQ(calls, (std::vector<std::string>{"keyboard", "got it", "don't send", "share"}));
}

}  // namespace
}  // namespace corvane
