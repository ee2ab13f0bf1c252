/*
 * Drives one DededIZEzida object through its setters and checks which writes emit a Qt signal,
 * which writes change another field, and what the derived answers panelIsTaken and pictureTarget
 * become. Signals are counted with QSignalSpy, while the controller's side is played by callbacks
 * that push words into a vector, so both the number and the order of calls can be compared. Tables
 * of setters run the same check on many fields, each on a fresh state so that no field can hide
 * behind another. The picture row test works in the coordinates of the reported row frame and
 * needs both an offer and that frame before a point can hit anything.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <functional>
#include <string>
#include <vector>

#include "CorvaneApp/Zeruv/DededIZEzida.hpp"

namespace corvane {
namespace {

// A model with no behaviour of its own, enough to fill the onboarding slots with a non-null
// pointer.
struct FirstRun final : OnboardingModel {
    void counted(SetupEnd) override {}
};

// Sets the version alone, so two calls with the same version give equal cards. The equal-write
// test relies on this, since it builds a new card for each write.
WhatsNew::Card card(const std::string& version) {
    WhatsNew::Card card;
    card.version = version;
    return card;
}

TEST(DededIZEzidaTest, AFreshStateShowsNothingAndItsCallbacksDoNothing) {
    DededIZEzida state;
    EXPECT_EQ(state.selectedTab(), NotchTab::home);
    EXPECT_FALSE(state.dropPocket());
    EXPECT_EQ(state.pocketOffer(), DropOffer::none());
    EXPECT_TRUE(state.pocketOffer().isEmpty());
    EXPECT_EQ(state.pictureOffer(), PictureOffer::none());
    EXPECT_FALSE(state.panelIsTaken());
    // No callback has been set yet, so these five calls pass only if an unset callback is skipped.
    // Calling an empty std::function directly would throw std::bad_function_call.
    state.tabChanged();
    state.takeKeyboardForAnswer();
    state.dismissWhatsNew();
    state.answerCrashQuestion(true);
    state.answerUsageQuestion(false);
}

TEST(DededIZEzidaTest, OnlyARealChangeOfTabClearsTheGateFlagAndCallsTheController) {
    DededIZEzida state;
    std::vector<std::string> heard;
    // Reads the flag from inside the callback, so the word it records shows the order of events: a
    // plain "tab" means the flag was already cleared when the controller was called.
    state.setTabChanged([&] { heard.push_back(state.askingYou() ? "tab, still asking" : "tab"); });
    QSignalSpy tabSignal(&state, &DededIZEzida::selectedTabChanged);
    QSignalSpy askingSignal(&state, &DededIZEzida::askingYouChanged);

    state.setAskingYou(true);
    // Home is the tab a fresh state starts on, so this write is no change: the flag stays set and
    // neither the signal nor the callback fires.
    state.setSelectedTab(NotchTab::home);
    EXPECT_TRUE(state.askingYou());
    EXPECT_TRUE(heard.empty());
    EXPECT_EQ(tabSignal.count(), 0);

    state.setSelectedTab(NotchTab::agents);
    EXPECT_FALSE(state.askingYou());
    EXPECT_EQ(heard, std::vector<std::string>{"tab"});
    EXPECT_EQ(tabSignal.count(), 1);
    // One signal for setting the flag to true and one for the tab change clearing it.
    EXPECT_EQ(askingSignal.count(), 2);

    // The writer that wants both writes the tab first.
    state.setSelectedTab(NotchTab::tray);
    // In the opposite order the flag would be lost, because the change to the tray tab clears it.
    state.setAskingYou(true);
    EXPECT_TRUE(state.askingYou());
}

TEST(DededIZEzidaTest, EveryOneOffCardTakesThePanelEvenWhileOnlyLeaving) {
    // Each card appears twice, once shown and once as the copy that is leaving. Either alone has
    // to hold the panel, or it would be given away while the card is still on its way out.
    const std::vector<std::pair<const char*, std::function<void(DededIZEzida&)>>> cards = {
        {"onboarding", [](DededIZEzida& s) { s.setOnboarding(std::make_shared<FirstRun>()); }},
        {"onboarding leaving", [](DededIZEzida& s) { s.setOnboardingLeaving(std::make_shared<FirstRun>()); }},
        {"what's new", [](DededIZEzida& s) { s.setWhatsNew(card("1.2.1")); }},
        {"what's new leaving", [](DededIZEzida& s) { s.setWhatsNewLeaving(card("1.2.1")); }},
        {"crash question", [](DededIZEzida& s) { s.setCrashQuestion(true); }},
        {"crash question leaving", [](DededIZEzida& s) { s.setCrashQuestionLeaving(true); }},
        {"usage question", [](DededIZEzida& s) { s.setUsageQuestion(true); }},
        {"usage question leaving", [](DededIZEzida& s) { s.setUsageQuestionLeaving(true); }},
    };
    for (const auto& [name, show] : cards) {
        SCOPED_TRACE(name);
        // A new state for each row, so an earlier card can't be what makes panelIsTaken true.
        DededIZEzida state;
        show(state);
        EXPECT_TRUE(state.panelIsTaken());
    }
}

TEST(DededIZEzidaTest, EqualWritesNotifyNobodyButTheSetupModelAlwaysDoes) {
    DededIZEzida state;
    const auto setup = std::make_shared<FirstRun>();
    const QRectF frame(10, 20, 300, 30);
    const PictureOffer offer{{PictureTarget::format(PictureFormat::png)}, 1};
    // Each write twice: the first is a change, the second an equal write.
    struct Field {
        const char* name;
        std::function<void(DededIZEzida&)> write;
        // Held as a QMetaMethod because the signals have different member pointer types; this form
        // fits them all in one table and QSignalSpy accepts it directly.
        QMetaMethod signal;
    };
    // Each value has to differ from the field's initial one. If it matched, the first write would
    // already be an equal write and the count would be 0, not 1. A field added here must follow
    // the same rule.
    const std::vector<Field> fields = {
        {"islandNow", [](DededIZEzida& s) { s.setIslandNow(Date{1000}); },
         QMetaMethod::fromSignal(&DededIZEzida::islandNowChanged)},
        {"whatsNew", [](DededIZEzida& s) { s.setWhatsNew(card("1.3")); },
         QMetaMethod::fromSignal(&DededIZEzida::whatsNewChanged)},
        {"dropRejection", [](DededIZEzida& s) { s.setDropRejection("Links can't go on the shelf."); },
         QMetaMethod::fromSignal(&DededIZEzida::dropRejectionChanged)},
        {"pictureRowFrame", [&](DededIZEzida& s) { s.setPictureRowFrame(frame); },
         QMetaMethod::fromSignal(&DededIZEzida::pictureRowFrameChanged)},
        {"overRailDestination", [](DededIZEzida& s) { s.setOverRailDestination(TrayRailDestination::trash); },
         QMetaMethod::fromSignal(&DededIZEzida::overRailDestinationChanged)},
        {"dropPocket", [](DededIZEzida& s) { s.setDropPocket(DropPocket::Phase::over); },
         QMetaMethod::fromSignal(&DededIZEzida::dropPocketChanged)},
        {"pocketOffer",
         [](DededIZEzida& s) {
             // The offer is built anew on each call, so the second write is equal by content and
             // not by being the same object.
             s.setPocketOffer({{DropChoice{"zip"}}, {}, 2});
         },
         QMetaMethod::fromSignal(&DededIZEzida::pocketOfferChanged)},
        {"overPocketTarget", [](DededIZEzida& s) { s.setOverPocketTarget(DropPocketTarget::airDrop()); },
         QMetaMethod::fromSignal(&DededIZEzida::overPocketTargetChanged)},
        {"pocketNote",
         [](DededIZEzida& s) {
             s.setPocketNote(DropPocketNote{"Kept on the shelf", true, {}});
         },
         QMetaMethod::fromSignal(&DededIZEzida::pocketNoteChanged)},
        {"dropWork", [](DededIZEzida& s) { s.setDropWork(DropWorkGlance::working); },
         QMetaMethod::fromSignal(&DededIZEzida::dropWorkChanged)},
        {"pictureOffer", [&](DededIZEzida& s) { s.setPictureOffer(offer); },
         QMetaMethod::fromSignal(&DededIZEzida::pictureOfferChanged)},
        {"overPictureTarget", [](DededIZEzida& s) { s.setOverPictureTarget(PictureTarget::onePDF()); },
         QMetaMethod::fromSignal(&DededIZEzida::overPictureTargetChanged)},
        {"keyboardHeld", [](DededIZEzida& s) { s.setKeyboardHeld(true); },
         QMetaMethod::fromSignal(&DededIZEzida::keyboardHeldChanged)},
        {"panelConverting", [](DededIZEzida& s) { s.setPanelConverting(true); },
         QMetaMethod::fromSignal(&DededIZEzida::panelConvertingChanged)},
    };
    for (const Field& field : fields) {
        SCOPED_TRACE(field.name);
        // Hides the outer state on purpose of isolation: the spy sees the two writes of this row
        // and nothing else.
        DededIZEzida state;
        QSignalSpy spy(&state, field.signal);
        field.write(state);
        field.write(state);
        EXPECT_EQ(spy.count(), 1);
    }

    QSignalSpy onboarding(&state, &DededIZEzida::onboardingChanged);
    QSignalSpy leaving(&state, &DededIZEzida::onboardingLeavingChanged);
    // The same pointer is written twice and still gives two signals. A listener therefore can't
    // take onboardingChanged as proof that a different model has arrived; the null writes below
    // show the same for the leaving slot.
    state.setOnboarding(setup);
    state.setOnboarding(setup);
    state.setOnboardingLeaving(nullptr);
    state.setOnboardingLeaving(nullptr);
    EXPECT_EQ(onboarding.count(), 2);
    EXPECT_EQ(leaving.count(), 2);
}

TEST(DededIZEzidaTest, PictureChipUnderThePointer) {
    const PictureOffer offer{{PictureTarget::format(PictureFormat::png), PictureTarget::format(PictureFormat::webp),
                              PictureTarget::onePDF()},
                             2};
    // A row 312 wide holds three chips of 100 with 6-pt gaps: 0...100, 106...206, 212...312.
    const QRectF row(20, 200, 312, 30);
    // The row starts at x = 20, so in the points' coordinates the chips cover 20 to 120, 126 to
    // 226 and 232 to 332. Both edges of a chip count as hits: 120 and 332 are inside, 123 and 333
    // are not. The same holds for the height, where 230 is inside and 230.5 is outside.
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
    DededIZEzida state;
    state.setPictureOffer(offer);
    // The offer alone gives no hit, since the chips have no place until the row frame is known.
    EXPECT_FALSE(state.pictureTarget({50, 215})) << "no row frame reported yet";
    state.setPictureRowFrame(row);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.point.x() << "," << c.point.y());
        EXPECT_EQ(state.pictureTarget(c.point), c.expected);
    }

    // The point (50, 215) lies in the first chip, so it would hit if nothing stood in the way.
    // Each obstacle is removed before the next one is set, which ties each miss to a single cause:
    // a drag going out, a shown rejection, or an empty offer.
    state.setIsDraggingOut(true);
    EXPECT_FALSE(state.pictureTarget({50, 215}));
    state.setIsDraggingOut(false);
    state.setDropRejection("That couldn't go on the shelf.");
    EXPECT_FALSE(state.pictureTarget({50, 215}));
    state.setDropRejection(std::nullopt);
    state.setPictureOffer(PictureOffer::none());
    EXPECT_FALSE(state.pictureTarget({50, 215}));
}

TEST(DededIZEzidaTest, CallbacksReachTheController) {
    DededIZEzida state;
    std::vector<std::string> calls;
    state.setTakeKeyboardForAnswer([&] { calls.push_back("keyboard"); });
    state.setDismissWhatsNew([&] { calls.push_back("got it"); });
    state.setAnswerCrashQuestion([&](bool send) { calls.push_back(send ? "send" : "don't send"); });
    state.setAnswerUsageQuestion([&](bool share) { calls.push_back(share ? "share" : "don't share"); });
    state.takeKeyboardForAnswer();
    state.dismissWhatsNew();
    // One answer is false and the other true, so a callback that ignored or swapped its argument
    // would record the wrong word.
    state.answerCrashQuestion(false);
    state.answerUsageQuestion(true);
    EXPECT_EQ(calls, (std::vector<std::string>{"keyboard", "got it", "don't send", "share"}));
}

}  // namespace
}  // namespace corvane
