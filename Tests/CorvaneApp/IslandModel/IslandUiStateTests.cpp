/*
 * Checks the island's observable UI state, which is split into tab, drop, keyboard and setup parts
 * that each send their own Qt signals. Writes go through setters that signal a change once and
 * stay silent on an equal value, except that the setup part announces each model it is given. The
 * tests also cover the rules that join fields: a tab change clears the asking flag, any one-off
 * card takes the panel, and the picture chip under a point depends on the offer, the row frame and
 * the drag state. Controller callbacks are optional and are set on the same parts.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "CorvaneApp/IslandModel/IslandUiState.hpp"
#include "CorvaneApp/Onboarding/OnboardingModel.hpp"
#include "Platform/Defaults/DefaultsStore.hpp"
#include "Support/TestEnvironment.hpp"

namespace corvane {
namespace {

// A setup model over defaults of its own, kept alive as long as the model.
std::shared_ptr<OnboardingModel> firstRun() {
    // Keeps the folder, the store and the model in one allocation. The order matters: the model is
    // given a pointer to the store, so the store must be built before it and destroyed after it.
    struct Held {
        test::TemporaryFolder folder;
        DefaultsStore defaults{folder.path() / "defaults.json"};
        OnboardingModel model{services(defaults)};
        // Static, so it can run in the initialiser of model without using a finished Held. Only
        // the defaults service is filled in; the others keep their default values.
        static OnboardingModel::Services services(DefaultsStore& store) {
            OnboardingModel::Services s;
            s.defaults = &store;
            return s;
        }
    };
    auto held = std::make_shared<Held>();
    // This shared_ptr constructor points at the model but shares ownership of the whole Held. The
    // folder and store therefore live until the last copy of the returned pointer is gone.
    return std::shared_ptr<OnboardingModel>(held, &held->model);
}

// Fills in only the version. Two calls with the same version give separate cards that must compare
// equal, which the equal-write test relies on.
WhatsNew::Card card(const std::string& version) {
    WhatsNew::Card card;
    card.version = version;
    return card;
}

TEST(IslandUiStateTest, AFreshStateShowsNothingAndItsCallbacksDoNothing) {
    IslandUiState state;
    EXPECT_EQ(state.tab().selectedTab(), IslandTab::home);
    EXPECT_FALSE(state.drop().dropBox());
    EXPECT_EQ(state.drop().pocketOffer(), DropOffer::none());
    EXPECT_TRUE(state.drop().pocketOffer().isEmpty());
    EXPECT_EQ(state.drop().pictureOffer(), PictureOffer::none());
    EXPECT_FALSE(state.panelIsTaken());
    // No handler has been set for any of these, so the check is simply that each call returns
    // without throwing or crashing.
    state.tab().tabChanged();
    state.keyboard().takeKeyboardForAnswer();
    state.tab().dismissWhatsNew();
    state.tab().answerCrashQuestion(true);
    state.tab().answerUsageQuestion(false);
}

TEST(IslandUiStateTest, OnlyARealChangeOfTabClearsTheGateFlagAndCallsTheController) {
    IslandUiState state;
    std::vector<std::string> heard;
    // The handler reads the flag at the moment it is called. The recorded text therefore shows
    // whether the flag was cleared before the controller heard of the new tab.
    state.tab().setTabChanged([&] { heard.push_back(state.tab().askingYou() ? "tab, still asking" : "tab"); });
    QSignalSpy tabSignal(&state.tab(), &IslandTabState::selectedTabChanged);
    QSignalSpy askingSignal(&state.tab(), &IslandTabState::askingYouChanged);

    state.tab().setAskingYou(true);
    // home is already the selected tab, so this write must leave the flag set and call nobody.
    state.tab().setSelectedTab(IslandTab::home);
    EXPECT_TRUE(state.tab().askingYou());
    EXPECT_TRUE(heard.empty());
    EXPECT_EQ(tabSignal.count(), 0);

    state.tab().setSelectedTab(IslandTab::agents);
    EXPECT_FALSE(state.tab().askingYou());
    // A plain "tab" means that the flag was already down when the handler ran.
    EXPECT_EQ(heard, std::vector<std::string>{"tab"});
    EXPECT_EQ(tabSignal.count(), 1);
    // One signal came from raising the flag above and one from the tab change clearing it.
    EXPECT_EQ(askingSignal.count(), 2);

    // The writer that wants both writes the tab first.
    state.tab().setSelectedTab(IslandTab::shelf);
    // In the opposite order the change to shelf would clear the flag that had just been raised.
    state.tab().setAskingYou(true);
    EXPECT_TRUE(state.tab().askingYou());
}

TEST(IslandUiStateTest, EveryOneOffCardTakesThePanelEvenWhileOnlyLeaving) {
    // Each row fills a single field, so every one of them must be enough by itself to take the
    // panel. The leaving fields count too, since the card is still on show while it goes.
    const std::vector<std::pair<const char*, std::function<void(IslandUiState&)>>> cards = {
        {"onboarding", [](IslandUiState& s) { s.setup().setOnboarding(firstRun()); }},
        {"onboarding leaving", [](IslandUiState& s) { s.setup().setOnboardingLeaving(firstRun()); }},
        {"what's new", [](IslandUiState& s) { s.tab().setWhatsNew(card("1.2.1")); }},
        {"what's new leaving", [](IslandUiState& s) { s.tab().setWhatsNewLeaving(card("1.2.1")); }},
        {"crash question", [](IslandUiState& s) { s.tab().setCrashQuestion(true); }},
        {"crash question leaving", [](IslandUiState& s) { s.tab().setCrashQuestionLeaving(true); }},
        {"usage question", [](IslandUiState& s) { s.tab().setUsageQuestion(true); }},
        {"usage question leaving", [](IslandUiState& s) { s.tab().setUsageQuestionLeaving(true); }},
    };
    for (const auto& [name, show] : cards) {
        SCOPED_TRACE(name);
        // A new state for each row keeps a card from an earlier row from holding the panel and
        // hiding a failure.
        IslandUiState state;
        show(state);
        EXPECT_TRUE(state.panelIsTaken());
    }
}

// Every signal of one part, counted.
struct PartSignals {
    explicit PartSignals(QObject& part) {
        const QMetaObject* meta = part.metaObject();
        // Starting at methodOffset skips the methods inherited from QObject, so signals such as
        // destroyed are not counted. The loop finds signals through the meta object, so a signal
        // added to a part is watched without a change here.
        for (int i = meta->methodOffset(); i < meta->methodCount(); ++i)
            if (meta->method(i).methodType() == QMetaMethod::Signal)
                spies.push_back(std::make_unique<QSignalSpy>(&part, meta->method(i)));
    }
    int count() const {
        int total = 0;
        for (const auto& spy : spies) total += int(spy->count());
        return total;
    }
    // A QSignalSpy can't be copied, so the vector holds pointers. The spies refer to the part, so
    // they are declared after the state in the tests and go first.
    std::vector<std::unique_ptr<QSignalSpy>> spies;
};

TEST(IslandUiStateTest, EachFieldSignalsOnceInItsOwnPartAndAnEqualWriteNotifiesNobody) {
    const QRectF frame(10, 20, 300, 30);
    const PictureOffer offer{{PictureTarget::format(PictureFormat::png)}, 1};
    using Part = QObject& (*)(IslandUiState&);
    // The written return type turns each part into a plain QObject reference. This gives the
    // lambdas one common signature, and having no captures they convert to the Part function
    // pointer.
    const Part tab = [](IslandUiState& s) -> QObject& { return s.tab(); };
    const Part drop = [](IslandUiState& s) -> QObject& { return s.drop(); };
    const Part keyboard = [](IslandUiState& s) -> QObject& { return s.keyboard(); };
    // Each write twice: the first is a change, the second an equal write.
    struct Field {
        const char* name;
        Part part;
        // A std::function rather than a function pointer, because some rows capture frame or offer
        // by reference. Both outlive the table.
        std::function<void(IslandUiState&)> write;
        // A QMetaMethod can be stored in the table whichever class it comes from, so one loop can
        // watch signals of three different parts.
        QMetaMethod signal;
    };
    // A new field needs a row whose written value differs from the one a fresh state holds;
    // otherwise the first write would already be an equal one and signal nothing.
    const std::vector<Field> fields = {
        {"completionTick", tab, [](IslandUiState& s) { s.tab().setCompletionTick(true); },
         QMetaMethod::fromSignal(&IslandTabState::completionTickChanged)},
        {"islandNow", tab, [](IslandUiState& s) { s.tab().setIslandNow(Date{1000}); },
         QMetaMethod::fromSignal(&IslandTabState::islandNowChanged)},
        {"selectedTab", tab, [](IslandUiState& s) { s.tab().setSelectedTab(IslandTab::shelf); },
         QMetaMethod::fromSignal(&IslandTabState::selectedTabChanged)},
        {"askingYou", tab, [](IslandUiState& s) { s.tab().setAskingYou(true); },
         QMetaMethod::fromSignal(&IslandTabState::askingYouChanged)},
        {"isArranging", tab, [](IslandUiState& s) { s.tab().setIsArranging(true); },
         QMetaMethod::fromSignal(&IslandTabState::isArrangingChanged)},
        {"whatsNew", tab, [](IslandUiState& s) { s.tab().setWhatsNew(card("1.3")); },
         QMetaMethod::fromSignal(&IslandTabState::whatsNewChanged)},
        {"whatsNewLeaving", tab, [](IslandUiState& s) { s.tab().setWhatsNewLeaving(card("1.3")); },
         QMetaMethod::fromSignal(&IslandTabState::whatsNewLeavingChanged)},
        {"crashQuestion", tab, [](IslandUiState& s) { s.tab().setCrashQuestion(true); },
         QMetaMethod::fromSignal(&IslandTabState::crashQuestionChanged)},
        {"crashQuestionLeaving", tab, [](IslandUiState& s) { s.tab().setCrashQuestionLeaving(true); },
         QMetaMethod::fromSignal(&IslandTabState::crashQuestionLeavingChanged)},
        {"usageQuestion", tab, [](IslandUiState& s) { s.tab().setUsageQuestion(true); },
         QMetaMethod::fromSignal(&IslandTabState::usageQuestionChanged)},
        {"usageQuestionLeaving", tab, [](IslandUiState& s) { s.tab().setUsageQuestionLeaving(true); },
         QMetaMethod::fromSignal(&IslandTabState::usageQuestionLeavingChanged)},
        {"isDropTargeted", drop, [](IslandUiState& s) { s.drop().setIsDropTargeted(true); },
         QMetaMethod::fromSignal(&IslandDropState::isDropTargetedChanged)},
        {"dropRejection", drop, [](IslandUiState& s) { s.drop().setDropRejection("Links can't go on the shelf."); },
         QMetaMethod::fromSignal(&IslandDropState::dropRejectionChanged)},
        {"railFrame", drop, [&](IslandUiState& s) { s.drop().setRailFrame(frame); },
         QMetaMethod::fromSignal(&IslandDropState::railFrameChanged)},
        {"overRailDestination", drop,
         [](IslandUiState& s) { s.drop().setOverRailDestination(ShelfRailDestination::trash); },
         QMetaMethod::fromSignal(&IslandDropState::overRailDestinationChanged)},
        {"isDraggingOut", drop, [](IslandUiState& s) { s.drop().setIsDraggingOut(true); },
         QMetaMethod::fromSignal(&IslandDropState::isDraggingOutChanged)},
        {"fileInHand", drop, [](IslandUiState& s) { s.drop().setFileInHand(true); },
         QMetaMethod::fromSignal(&IslandDropState::fileInHandChanged)},
        {"dropPocket", drop, [](IslandUiState& s) { s.drop().setDropBox(DropBox::Phase::over); },
         QMetaMethod::fromSignal(&IslandDropState::dropBoxChanged)},
        {"pocketOffer", drop,
         [](IslandUiState& s) {
             s.drop().setPocketOffer({{DropChoice{"zip"}}, {}, 2});
         },
         QMetaMethod::fromSignal(&IslandDropState::pocketOfferChanged)},
        {"overPocketTarget", drop,
         [](IslandUiState& s) { s.drop().setOverPocketTarget(DropBoxTarget::choice(DropChoice{"zip"})); },
         QMetaMethod::fromSignal(&IslandDropState::overPocketTargetChanged)},
        {"pocketNote", drop,
         [](IslandUiState& s) {
             s.drop().setPocketNote(DropBoxNote{"Kept on the shelf", true, {}});
         },
         QMetaMethod::fromSignal(&IslandDropState::pocketNoteChanged)},
        {"dropWork", drop, [](IslandUiState& s) { s.drop().setDropWork(DropWorkGlance::working); },
         QMetaMethod::fromSignal(&IslandDropState::dropWorkChanged)},
        {"pocketFrame", drop, [&](IslandUiState& s) { s.drop().setPocketFrame(frame); },
         QMetaMethod::fromSignal(&IslandDropState::pocketFrameChanged)},
        {"pictureOffer", drop, [&](IslandUiState& s) { s.drop().setPictureOffer(offer); },
         QMetaMethod::fromSignal(&IslandDropState::pictureOfferChanged)},
        {"pictureRowFrame", drop, [&](IslandUiState& s) { s.drop().setPictureRowFrame(frame); },
         QMetaMethod::fromSignal(&IslandDropState::pictureRowFrameChanged)},
        {"overPictureTarget", drop, [](IslandUiState& s) { s.drop().setOverPictureTarget(PictureTarget::onePDF()); },
         QMetaMethod::fromSignal(&IslandDropState::overPictureTargetChanged)},
        {"keyboardHeld", keyboard, [](IslandUiState& s) { s.keyboard().setKeyboardHeld(true); },
         QMetaMethod::fromSignal(&IslandKeyboardState::keyboardHeldChanged)},
        {"holdDictationThroughCollapse", keyboard,
         [](IslandUiState& s) { s.keyboard().setHoldDictationThroughCollapse(true); },
         QMetaMethod::fromSignal(&IslandKeyboardState::holdDictationThroughCollapseChanged)},
        {"panelConverting", keyboard, [](IslandUiState& s) { s.keyboard().setPanelConverting(true); },
         QMetaMethod::fromSignal(&IslandKeyboardState::panelConvertingChanged)},
    };
    for (const Field& field : fields) {
        SCOPED_TRACE(field.name);
        IslandUiState state;
        QSignalSpy spy(&field.part(state), field.signal);
        // The spy is invalid if the row names a signal that its part doesn't have. Stopping here
        // tells such a mistake in the table from a setter that fails to signal.
        ASSERT_TRUE(spy.isValid());
        // The setup part is watched as well, though no row writes to it, so a signal sent from the
        // wrong part still shows up in the sum.
        PartSignals tabSignals(state.tab()), dropSignals(state.drop()), keyboardSignals(state.keyboard()),
            setupSignals(state.setup());
        field.write(state);
        EXPECT_EQ(spy.count(), 1) << "a change signals once";
        // The write builds its value anew, as with card("1.3"), so silence here depends on
        // comparing contents and not on object identity.
        field.write(state);
        EXPECT_EQ(spy.count(), 1) << "an equal write signals nothing";
        // Only the field's own signal spoke, in its own part.
        EXPECT_EQ(tabSignals.count() + dropSignals.count() + keyboardSignals.count() + setupSignals.count(), 1);
    }
}

TEST(IslandUiStateTest, TheSetupModelSignalsOnEveryModelWrittenButNotOnClearingAnEmptyField) {
    IslandUiState state;
    const auto setup = firstRun();
    QSignalSpy onboarding(&state.setup(), &IslandSetupState::onboardingChanged);
    QSignalSpy leaving(&state.setup(), &IslandSetupState::onboardingLeavingChanged);
    // A new run may hand over the model already held: each write of a model is heard.
    state.setup().setOnboarding(setup);
    // The pointer is the same as before and still counts as a change, unlike the equal writes of
    // the other parts.
    state.setup().setOnboarding(setup);
    EXPECT_EQ(onboarding.count(), 2);
    // The island clears the leaving field on every change it applies: an empty field says nothing.
    state.setup().setOnboardingLeaving(nullptr);
    state.setup().setOnboardingLeaving(nullptr);
    EXPECT_EQ(leaving.count(), 0);
    state.setup().setOnboardingLeaving(setup);
    state.setup().setOnboardingLeaving(nullptr);
    state.setup().setOnboardingLeaving(nullptr);
    // Writing the model gives one signal and clearing it gives the second. The repeated clear
    // finds the field empty and adds none.
    EXPECT_EQ(leaving.count(), 2);
    state.setup().setOnboarding(nullptr);
    state.setup().setOnboarding(nullptr);
    // Two writes of the model plus one real clear make 3; the last nullptr is silent.
    EXPECT_EQ(onboarding.count(), 3);
}

TEST(IslandUiStateTest, PictureChipUnderThePointer) {
    // The order of the targets is the order of the chips from left to right: png, webp, then the
    // single PDF.
    const PictureOffer offer{{PictureTarget::format(PictureFormat::png), PictureTarget::format(PictureFormat::webp),
                              PictureTarget::onePDF()},
                             2};
    // A row 312 wide holds three chips of 100 with 6-pt gaps: 0...100, 106...206, 212...312.
    const QRectF row(20, 200, 312, 30);
    struct Case {
        QPointF point;
        std::optional<PictureTarget> expected;
    };
    // Points share the row's coordinates, so chip edges are shifted by 20. The first chip spans x
    // 20 to 120, the second 126 to 226 and the third 232 to 332, with both edges included.
    // Vertically 200 and 230 still hit, while 199.5 and 230.5 miss. At x 123 the offset is 103,
    // which falls in the gap from 100 to 106.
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
    state.drop().setPictureOffer(offer);
    // The same point hits the png chip once the frame is known, at offset 30, so only the lacking
    // frame explains the empty result.
    EXPECT_FALSE(state.drop().pictureTarget({50, 215})) << "no row frame reported yet";
    state.drop().setPictureRowFrame(row);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.point.x() << "," << c.point.y());
        EXPECT_EQ(state.drop().pictureTarget(c.point), c.expected);
    }

    // Each obstacle is tried alone at a point that otherwise hits a chip. It is taken away before
    // the next one is set, so every empty result has a single cause.
    state.drop().setIsDraggingOut(true);
    EXPECT_FALSE(state.drop().pictureTarget({50, 215}));
    state.drop().setIsDraggingOut(false);
    state.drop().setDropRejection("That couldn't go on the shelf.");
    EXPECT_FALSE(state.drop().pictureTarget({50, 215}));
    state.drop().setDropRejection(std::nullopt);
    // The row frame is still set, so an old frame with no offer must not yield a target.
    state.drop().setPictureOffer(PictureOffer::none());
    EXPECT_FALSE(state.drop().pictureTarget({50, 215}));
}

TEST(IslandUiStateTest, CallbacksReachTheController) {
    IslandUiState state;
    std::vector<std::string> calls;
    // Each handler records a different text, so a call that reached the wrong handler would show
    // in the list.
    state.keyboard().setTakeKeyboardForAnswer([&] { calls.push_back("keyboard"); });
    state.tab().setDismissWhatsNew([&] { calls.push_back("got it"); });
    state.tab().setAnswerCrashQuestion([&](bool send) { calls.push_back(send ? "send" : "don't send"); });
    state.tab().setAnswerUsageQuestion([&](bool share) { calls.push_back(share ? "share" : "don't share"); });
    state.keyboard().takeKeyboardForAnswer();
    state.tab().dismissWhatsNew();
    // One answer is false and the other true, which shows that the argument is passed through and
    // not fixed.
    state.tab().answerCrashQuestion(false);
    state.tab().answerUsageQuestion(true);
    EXPECT_EQ(calls, (std::vector<std::string>{"keyboard", "got it", "don't send", "share"}));
}

}  // namespace
}  // namespace corvane
