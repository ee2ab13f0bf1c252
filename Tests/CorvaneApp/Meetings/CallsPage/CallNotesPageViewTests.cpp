/*
 * Builds the cards, topics, buttons, banners and whole pages of a call's notes, then presses them
 * and checks what the widgets and the library do. Tests that need a call write one into a
 * temporary store and load it, while the plain layout tests pass a null library and no call. Work
 * that would take time is replaced by hooks that count or record the request and keep its finish
 * callback, so a test can look at the waiting state and end it when it likes. Hooks are set before
 * the widget that should offer them is built.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetricsF>
#include <QLabel>
#include <QTest>
#include <filesystem>
#include <fstream>

#include "CorvaneApp/Meetings/CallsPage/CallNotesCard.hpp"
#include "CorvaneApp/Meetings/CallsPage/CallNotesClosing.hpp"
#include "CorvaneApp/Meetings/CallsPage/CallNotesDetail.hpp"
#include "CorvaneApp/Meetings/CallsPage/CallNotesItem.hpp"
#include "CorvaneApp/Meetings/CallsPage/CallNotesJump.hpp"
#include "CorvaneApp/Meetings/CallsPage/CallNotesNoticeBanner.hpp"
#include "CorvaneApp/Meetings/CallsPage/CallNotesOfferButton.hpp"
#include "CorvaneApp/Meetings/CallsPage/CallNotesPageBlocks.hpp"
#include "CorvaneApp/Meetings/CallsPage/CallNotesRedoButton.hpp"
#include "CorvaneApp/Meetings/CallsPage/CallNotesText.hpp"
#include "CorvaneApp/Meetings/CallsPage/CallNotesTimeChip.hpp"
#include "CorvaneApp/Meetings/CallsPage/CallNotesTopics.hpp"
#include "CorvaneApp/Meetings/CallsPage/CallNotesWordRow.hpp"
#include "CorvaneApp/Widgets/WidgetPictures.hpp"
#include "IslandKit/Theme/Theme.hpp"
#include "MeetingStore/MeetingFixedLines.hpp"
#include "Support/Meetings/StoredCalls.hpp"
#include "Support/TestEnvironment.hpp"
#include "Support/Wait.hpp"

namespace corvane {
namespace {

namespace fs = std::filesystem;
using Block = MeetingPage::Block;

// Sets the global text scale for one scope and puts it back to 1, also when an ASSERT leaves the
// test early.
struct PageScale {
    explicit PageScale(double scale) { Theme::setTextScale(scale); }
    ~PageScale() { Theme::setTextScale(1); }
};

// An unchecked item under the "To-dos" heading. The time is in seconds and is left out by default.
MeetingPage::Placed todo(std::string text, std::optional<std::string> owner, std::optional<double> at = {}) {
    return {Block{Block::Item{std::move(text), false, std::move(owner), at}}, std::string("To-dos"), false};
}

// One stored call with notes, in a library over a temporary store.
struct StoredCall : test::StoredCalls {
    fs::path call;
    // The base class is constructed before the member, so add() can already be called here. It
    // writes the call together with its notes page and returns the folder. The first segment
    // starts at second 5, which is the 0:05 used by the pages below.
    explicit StoredCall(const std::string& page)
        : call(add(test::exampleCall({MeetingSegment(MeetingSpeaker::them, 5, 9, "we go through the numbers now", 1),
                                      MeetingSegment(MeetingSpeaker::me, 30, 36, "and then we book the room", 0)}),
                   page)) {}
};

// Loading finishes some time after reload() returns, so the constructor waits for it and call()
// can be used at once. Declare the StoredCall first, so that its temporary files outlive the
// library.
struct Loaded {
    CallNotesLibrary library;
    explicit Loaded(const StoredCall& stored) : library(stored.store, CallNotesLibrary::Services{}) {
        library.reload();
        EXPECT_TRUE(test::waitUntil([&] { return library.loaded(); }));
    }
    const CallNotesLibrary::Call& call() const { return library.calls().at(0); }
};

// findChildren follows the widget tree, not the screen, so the result is sorted from top to
// bottom. Positions are mapped to the root because children of different parents can't be compared
// by their own y. The root must have been laid out first, and widgets at the same height come in
// no fixed order.
template <typename T>
std::vector<T*> inOrder(QWidget* root) {
    std::vector<T*> found;
    for (auto* child : root->findChildren<T*>()) found.push_back(child);
    std::sort(found.begin(), found.end(),
              [root](T* a, T* b) { return a->mapTo(root, QPoint()).y() < b->mapTo(root, QPoint()).y(); });
    return found;
}

TEST(CallNotesCardView, ToDosGroupUnderOwnerHeadsYouFirstNobodyLast) {
    for (double scale : {1.0, 1.4}) {
        PageScale pinned(scale);
        // The five to-dos make four groups. "Ana, You" goes under "You" along with "Book the
        // room", "Ana" and "everyone" keep one each, and the one without an owner comes last. That
        // gives two items in the first group and a single hairline in the whole card.
        const auto section = MeetingPage::Section::make(
            "To-dos", {todo("Send the numbers", "Ana"), todo("Book the room", "You"), todo("Ask finance", std::nullopt),
                       todo("Check the venue", "everyone"), todo("Draft the memo", "Ana, You")});
        auto* card = new CallNotesCard(nullptr, std::nullopt, section, {{"Ana", false, 1}});
        test::PictureHost host(card, 460);
        test::picture(card, scale == 1 ? "notes-card-todos" : "notes-card-todos-large");
        ASSERT_TRUE(card->head());
        EXPECT_EQ(card->head()->shownHeading(), QStringLiteral("To-dos"));
        EXPECT_TRUE(card->head()->showsCount());
        EXPECT_EQ(card->head()->accessibleName(), QStringLiteral("To-dos"));
        std::vector<QString> owners;
        for (auto* head : card->ownerHeads()) owners.push_back(head->label()->text());
        EXPECT_EQ(owners, (std::vector<QString>{QStringLiteral("You"), QStringLiteral("Ana"),
                                                QStringLiteral("everyone"), QStringLiteral("Not assigned")}));
        EXPECT_EQ(card->ownerHeads()[2]->markSymbol(), "person.3.fill");
        EXPECT_EQ(card->ownerHeads()[3]->markSymbol(), "questionmark.circle");
        // The shared to-do names its other owner as its detail, and no owner of its own.
        const auto items = inOrder<CallNotesItem>(card);
        ASSERT_EQ(items.size(), 5u);
        // On screen "Book the room" is item 0 and "Draft the memo" item 1, although the memo was
        // given last.
        ASSERT_TRUE(items[1]->detailView());
        EXPECT_EQ(items[1]->detailView()->text(), QStringLiteral("with Ana"));
        EXPECT_FALSE(items[1]->ownerView());
        // Hairlines only between consecutive items of one group: the two of "You".
        EXPECT_EQ(card->hairlines().size(), 1u);
        // Without a call nothing jumps.
        EXPECT_TRUE(card->findChildren<CallNotesJump*>().empty());
        // The head symbol keeps 13 points while the heading grows with the text scale.
        EXPECT_GE(card->head()->height(), static_cast<int>(QFontMetricsF(Theme::scaledFont(12, QFont::Bold)).height()));
    }
}

TEST(CallNotesCardView, LooseAndQuestionCardsAndJumpsWithACall) {
    StoredCall stored("# Notes\n\n## Open questions\n\n- Who pays? — _the budget is open_ · 0:05\n- Plain one\n");
    Loaded loaded(stored);
    // The section is built by hand to match the stored page. Only the first line has a time, 5.0
    // seconds, so it alone gets a jump.
    const auto question = MeetingPage::Section::make(
        "Open questions",
        {{Block{Block::Item{"Who pays? — _the budget is open_", std::nullopt, std::nullopt, 5.0}}, "Open questions",
          false},
         {Block{Block::Item{"Plain one", std::nullopt, std::nullopt, std::nullopt}}, "Open questions", false}});
    auto* card = new CallNotesCard(&loaded.library, loaded.call(), question, {});
    test::PictureHost host(card, 460);
    test::picture(card, "notes-card-questions");
    const auto jumps = card->findChildren<CallNotesJump*>();
    ASSERT_EQ(jumps.size(), 1u);
    const auto items = inOrder<CallNotesItem>(card);
    ASSERT_EQ(items.size(), 2u);
    // The line is split at the dash: the question is the item's text and the rest its detail,
    // without the underscores.
    EXPECT_EQ(items[0]->textView()->text(), QStringLiteral("Who pays?"));
    ASSERT_TRUE(items[0]->detailView());
    EXPECT_EQ(items[0]->detailView()->text(), QStringLiteral("the budget is open"));
    // The jump's label stays in line with the bare item under it.
    EXPECT_EQ(items[0]->mapTo(card, QPoint()).x(), items[1]->mapTo(card, QPoint()).x());
    // The press is followed through to the library, which must switch to the transcript and put
    // its spotlight on this very call.
    QTest::mouseClick(jumps[0], Qt::LeftButton, {}, jumps[0]->rect().center());
    EXPECT_EQ(loaded.library.tab(), CallNotesLibrary::Tab::transcript);
    ASSERT_TRUE(loaded.library.spotlight());
    EXPECT_EQ(loaded.library.spotlight()->call, loaded.call().name());

    // A section without a heading gives a card without a head, of the loose kind and in a quieter
    // colour.
    auto* loose = new CallNotesCard(
        nullptr, std::nullopt,
        MeetingPage::Section::make(std::nullopt, {{Block{Block::Paragraph{"Before"}}, std::nullopt, false}}), {});
    test::PictureHost looseHost(loose, 460);
    EXPECT_FALSE(loose->head());
    EXPECT_EQ(loose->look().kind, CallNotesCardLook::Kind::loose);
    EXPECT_EQ(inOrder<CallNotesText>(loose).at(0)->colour(), Theme::textSecondary());
}

TEST(CallNotesCardView, AWordsCardAnswersItsWordsAndShowsOtherLinesAsItems) {
    StoredCall stored("# Notes\n\n## Check these words\n\n- **Figma** — heard as “fig ma” · 0:05\n- not a word\n");
    Loaded loaded(stored);
    const auto words = MeetingPage::Section::make(
        "Check these words",
        {{Block{Block::Item{"**Figma** — heard as “fig ma”", std::nullopt, std::nullopt, 5.0}}, "Check these words",
          false},
         {Block{Block::Item{"not a word", std::nullopt, std::nullopt, std::nullopt}}, "Check these words", false}});
    auto* card = new CallNotesCard(&loaded.library, loaded.call(), words, {});
    test::PictureHost host(card, 460);
    test::picture(card, "notes-card-words");
    EXPECT_EQ(card->look().kind, CallNotesCardLook::Kind::words);
    const auto rows = card->findChildren<CallNotesWordRow*>();
    // The bold word with its "heard as" part becomes a word row with buttons and a jump. The other
    // line doesn't have that form and is kept as an ordinary item, so nothing on the page is lost.
    ASSERT_EQ(rows.size(), 1u);
    ASSERT_TRUE(rows[0]->buttons());
    ASSERT_TRUE(rows[0]->jump());
    EXPECT_EQ(card->findChildren<CallNotesItem*>().size(), 1u);
    // Both lines count, the plain one too.
    EXPECT_TRUE(card->head()->showsCount());
    EXPECT_EQ(card->hairlines().size(), 1u);
}

// Each point gets the time 5.0. An empty list makes a topic with a title and nothing to unfold.
MeetingPage::Section topicSection(std::string heading, std::vector<std::string> points) {
    std::vector<MeetingPage::Placed> lines;
    for (auto& point : points)
        lines.push_back({Block{Block::Item{std::move(point), std::nullopt, std::nullopt, 5.0}}, std::nullopt, false});
    return MeetingPage::Section::make(std::move(heading), std::move(lines), 3);
}

TEST(CallNotesTopicsView, OpenAllFoldAllAndTheChipOnTheTitlesBaseline) {
    for (double scale : {1.0, 1.4}) {
        PageScale pinned(scale);
        // The three topics differ on purpose: one has a number, a clock and a decided point, one
        // has no points, and one has a heading without a number.
        auto* block = new CallNotesTopics(
            nullptr, std::nullopt,
            MeetingPage::Section::make("Topics", {{Block{Block::Paragraph{"Three things."}}, "Topics", false}}),
            {topicSection("1. Budget · 0:14", {"✓ Keep it", "**Cost:** low"}), topicSection("2. Travel", {}),
             topicSection("not a topic", {"Moves to May"})});
        test::PictureHost host(block, 460);
        ASSERT_TRUE(block->openAll());
        EXPECT_EQ(block->openAll()->text(), QStringLiteral("Open all"));
        // Only the point that begins with the check mark counts as decided, so one of the two
        // does.
        EXPECT_EQ(block->rows()[0]->shown().decided, 1u);
        // "not a topic" has no number of its own and takes its place in the list, the third.
        EXPECT_EQ(block->rows()[2]->shown().number, 3);
        // "2. Travel" has no points, so its button must not promise any to a screen reader.
        EXPECT_EQ(block->rows()[1]->toggleButton()->accessibleDescription(), QString());
        EXPECT_EQ(block->rows()[0]->toggleButton()->accessibleDescription(), QStringLiteral("Shows its points"));
        // The chip without a call shows the clock from the start and stands on the title's baseline.
        auto* row = block->rows()[0];
        ASSERT_TRUE(row->chip());
        // The time is the one in the heading, 0:14, and not the 5.0 of the points.
        EXPECT_EQ(row->chip()->time(), "0:14");
        auto* title = row->toggleButton()->findChild<CallNotesText*>();
        ASSERT_TRUE(title);
        // The title and the chip have different parents, so both baselines are brought into the
        // block's coordinates before they are compared.
        const double titleBaseline = title->mapTo(block, QPoint()).y() + title->firstBaseline();
        const double chipBaseline = row->chip()->mapTo(block, QPoint()).y() + row->chip()->baseline();
        EXPECT_NEAR(titleBaseline, chipBaseline, 0.5);
        // Taken before the press, as there is no way to get the closed height once the topics are
        // open.
        const int closed = block->height();
        QTest::mouseClick(block->openAll(), Qt::LeftButton);
        // The set holds the positions of the rows, counted from 0. The row without points is in it
        // as well.
        EXPECT_EQ(block->open(), (std::set<size_t>{0, 1, 2}));
        EXPECT_EQ(block->openAll()->text(), QStringLiteral("Fold all"));
        // The new height is read only after the block has been laid out again at the same width.
        test::PictureHost::layOut(block, 460);
        EXPECT_GT(block->height(), closed);
        test::picture(block, scale == 1 ? "notes-topics-open" : "notes-topics-open-large");
        QTest::mouseClick(row->toggleButton(), Qt::LeftButton);
        EXPECT_EQ(block->open(), (std::set<size_t>{1, 2}));
        // One folded topic is enough for the button to offer "Open all" again. From {1, 2} it
        // therefore takes two presses to fold everything: the first opens all three, the second
        // empties the set.
        EXPECT_EQ(block->openAll()->text(), QStringLiteral("Open all"));
        QTest::mouseClick(block->openAll(), Qt::LeftButton);
        QTest::mouseClick(block->openAll(), Qt::LeftButton);
        EXPECT_TRUE(block->open().empty());
    }
    auto* single = new CallNotesTopics(nullptr, std::nullopt, MeetingPage::Section::make("Topics", {}),
                                       {topicSection("1. Only", {"a"})});
    test::PictureHost host(single, 460);
    // With a single topic the button would do no more than the topic's own, so there is none.
    EXPECT_FALSE(single->openAll());
}

// Makes an offering that says yes to a redo for whichever call it is asked about. Starting one
// adds to asked and stores the finish callback in done without calling it. Both are captured by
// reference, so the caller's variables must still exist whenever the hook runs.
CallNotesLibrary::Offering redoHooks(std::function<void(CallNotesLibrary::RedoOutcome)>& done, int& asked) {
    CallNotesLibrary::Offering offering;
    offering.offers = [](const CallNotesLibrary::Call&) {
        CallNotesOffers offers;
        offers.redo = CallNotesOffers::Redo::rewritesOnline;
        return offers;
    };
    offering.redo = [&done, &asked](const CallNotesLibrary::Call&,
                                    std::function<void(CallNotesLibrary::RedoOutcome)> finish) {
        ++asked;
        // The redo stays under way until the test calls done with an outcome of its choice.
        done = std::move(finish);
    };
    return offering;
}

TEST(CallNotesRedoButtonView, WritingThenTheOutcomeUnderTheButton) {
    StoredCall stored("# Notes\n\n## Summary\n\nHeld.\n\n---\n\n_Written on your computer._\n");
    Loaded loaded(stored);
    std::function<void(CallNotesLibrary::RedoOutcome)> done;
    int asked = 0;
    loaded.library.setOffering(redoHooks(done, asked));
    auto* redo = new CallNotesRedoButton(&loaded.library, loaded.call(), "Redo with better notes");
    test::PictureHost host(redo, 360);
    EXPECT_EQ(redo->shownLabel(), QStringLiteral("Redo with better notes"));
    EXPECT_TRUE(redo->button()->isEnabled());
    // The tooltip follows from the kind of redo the hook offers, rewritesOnline.
    EXPECT_EQ(redo->button()->toolTip(), QStringLiteral("Writes these notes again online."));
    QTest::mouseClick(redo->button(), Qt::LeftButton);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(redo->shownLabel(), QStringLiteral("Writing them again\u2026"));
    EXPECT_FALSE(redo->button()->isEnabled());
    test::picture(redo, "notes-redo-writing");
    // A second click while one runs starts nothing.
    QTest::mouseClick(redo->button(), Qt::LeftButton);
    EXPECT_EQ(asked, 1);
    // Calling an empty std::function throws, so the test stops here if the hook never got its
    // callback.
    ASSERT_TRUE(done);
    done(CallNotesLibrary::RedoOutcome::offline);
    // The outcome need not have arrived when done() returns, so the test waits for the library to
    // leave the redoing state.
    ASSERT_TRUE(test::waitUntil([&] { return !loaded.library.redoing(); }));
    EXPECT_TRUE(redo->button()->isEnabled());
    EXPECT_EQ(redo->shownLabel(), QStringLiteral("Redo with better notes"));
    ASSERT_TRUE(redo->state().outcome);
    EXPECT_FALSE(redo->outcome()->isHidden());
    // Compared with the sentence in the button's own state, so the wording can change without
    // breaking this test.
    EXPECT_EQ(redo->outcome()->text(), QString::fromStdString(*redo->state().outcome));
    EXPECT_TRUE(redo->outcome()->alignment() & Qt::AlignRight);
    test::PictureHost::layOut(redo, 360);
    test::picture(redo, "notes-redo-outcome");
}

TEST(CallNotesNoticeBannerView, TryAgainTurnsIntoASpinnerWhileThisCallIsWritten) {
    StoredCall stored(
        "# Notes\n\n_No notes yet. The online notes service didn't answer, so Corvane will try again "
        "later._\n");
    Loaded loaded(stored);
    const CallNotesNotice notice{
        CallNotesNotice::WaitingForService{"The online notes service didn't answer, so Corvane will try again later."}};
    {
        // Built before any offering is set: the same notice shows its text but has no action. The
        // extra scope ends this host before the banner with the offering is made.
        auto* bare = new CallNotesNoticeBanner(&loaded.library, loaded.call(), notice);
        test::PictureHost host(bare, 460);
        EXPECT_EQ(bare->action(), CallNotesBannerRules::Action::none);
        EXPECT_TRUE(bare->tryAgain()->isHidden());
    }
    std::function<void(CallNotesLibrary::RedoOutcome)> done;
    int asked = 0;
    loaded.library.setOffering(redoHooks(done, asked));
    auto* banner = new CallNotesNoticeBanner(&loaded.library, loaded.call(), notice);
    test::PictureHost host(banner, 460);
    test::picture(banner, "notes-banner-service");
    EXPECT_EQ(banner->text()->text(),
              QStringLiteral("The online notes service didn't answer, so Corvane will try again later."));
    ASSERT_FALSE(banner->tryAgain()->isHidden());
    // The button's label is part of the banner's name, so a screen reader hears the message and
    // what can be done about it together.
    EXPECT_EQ(banner->accessibleName(), banner->text()->text() + QStringLiteral(", Try again"));
    QTest::mouseClick(banner->tryAgain(), Qt::LeftButton);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(banner->action(), CallNotesBannerRules::Action::spinner);
    EXPECT_TRUE(banner->tryAgain()->isHidden());
    EXPECT_FALSE(banner->spinner()->isHidden());
    // A failed redo must bring the button back, or the user couldn't try once more.
    done(CallNotesLibrary::RedoOutcome::failed);
    ASSERT_TRUE(test::waitUntil([&] { return !loaded.library.redoing(); }));
    EXPECT_FALSE(banner->tryAgain()->isHidden());
    // This notice has no look, so there is nothing to draw. The banner is never given to a host
    // and is deleted by hand.
    auto* none = new CallNotesNoticeBanner(&loaded.library, loaded.call(), CallNotesNotice{CallNotesNotice::NoModel{}});
    EXPECT_FALSE(none->look());
    delete none;
}

// A page whose notes were not written says so in a banner with "Try again", reachable by Tab and
// read with its title; the press asks this computer's model again for this call, a spinner stands
// in while it does, and the call is read again when it ends.
TEST(CallNotesNoticeBannerView, NotesNotWrittenOfferTryAgainWithTheLocalModel) {
    StoredCall stored("# Notes\n\nNo summary this time: the local model at http://127.0.0.1:8080 did not answer.\n" +
                      std::string(MeetingFiles::transcriptTabLine) + "\n");
    Loaded loaded(stored);
    auto* page = new CallNotesPage(loaded.library, loaded.call());
    test::PictureHost host(page, 560);
    auto* banner = page->findChild<CallNotesNoticeBanner*>();
    ASSERT_TRUE(banner);
    // The banner doesn't repeat the stored line word for word: "No summary this time:" turns into
    // "Notes not written:", the reason is kept, and a sentence pointing to the transcript follows.
    EXPECT_EQ(banner->text()->text(),
              QStringLiteral("Notes not written: the local model at http://127.0.0.1:8080 did not answer. The full "
                             "transcript is in the Transcript tab."));
    // Without the controller's hook there is nothing to press.
    EXPECT_EQ(banner->action(), CallNotesBannerRules::Action::none);
    delete page;

    std::vector<fs::path> asked;
    std::function<void()> done;
    loaded.library.setWriteAgain([&](const fs::path& folder, std::function<void()> finished) {
        asked.push_back(folder);
        done = std::move(finished);
    });
    // The page is built anew because the first one was made before the hook was set.
    auto* again = new CallNotesPage(loaded.library, loaded.call());
    test::PictureHost host2(again, 560);
    test::picture(again, "notes-page-not-written");
    banner = again->findChild<CallNotesNoticeBanner*>();
    ASSERT_TRUE(banner);
    ASSERT_FALSE(banner->tryAgain()->isHidden());
    EXPECT_EQ(banner->tryAgain()->accessibleName(), QStringLiteral("Try again"));
    EXPECT_EQ(banner->accessibleName(), banner->text()->text() + QStringLiteral(", Try again"));
    EXPECT_NE(banner->tryAgain()->focusPolicy() & Qt::TabFocus, 0);
    banner->tryAgain()->setFocus();
    QTest::keyClick(banner->tryAgain(), Qt::Key_Space);
    ASSERT_EQ(asked, std::vector<fs::path>{stored.call});
    // The library remembers which call is being written by its name, so the banner of that call
    // can show the spinner and others need not.
    EXPECT_EQ(loaded.library.redoing(), loaded.call().name());
    EXPECT_EQ(banner->action(), CallNotesBannerRules::Action::spinner);
    EXPECT_FALSE(banner->spinner()->isHidden());
    // A second press while it runs asks nothing more.
    loaded.library.writeAgain(loaded.call());
    EXPECT_EQ(asked.size(), 1u);
    // The count is read before done(), so the increase checked below can only come from the end of
    // the writing.
    const auto loads = loaded.library.loadsStarted();
    ASSERT_TRUE(done);
    done();
    // Checked straight after done(), without waiting: the state must be cleared within the
    // callback.
    EXPECT_FALSE(loaded.library.redoing());
    EXPECT_GT(loaded.library.loadsStarted(), loads);
    EXPECT_FALSE(banner->tryAgain()->isHidden());
}

// While "Try again" has this computer's model write the notes again, Stop stands beside the spinner
// and calls the writing off: a model that stalls would otherwise hold the spinner for minutes.
TEST(CallNotesNoticeBannerView, TryAgainWithTheLocalModelCanBeStopped) {
    StoredCall stored("# Notes\n\nNo summary this time: the local model at http://127.0.0.1:8080 did not answer.\n" +
                      std::string(MeetingFiles::transcriptTabLine) + "\n");
    Loaded loaded(stored);
    std::function<void()> done;
    bool writing = false;
    std::vector<fs::path> stopped;
    // The hook only notes that writing has begun. The writing flag is what the library gets when
    // it asks whether this call's notes are being written.
    loaded.library.setWriteAgain([&](const fs::path&, std::function<void()> finished) {
        writing = true;
        done = std::move(finished);
    });
    // Two functions: the first says whether a folder's notes are being written, the second asks
    // for that to stop. The stop only records the folder, so the test decides when the writing
    // ends.
    loaded.library.setNotesWriting(CallNotesLibrary::NotesWriting{
        [&](const fs::path&) { return writing; }, [&](const fs::path& folder) { stopped.push_back(folder); }});
    auto* page = new CallNotesPage(loaded.library, loaded.call());
    test::PictureHost host(page, 560);
    auto* banner = page->findChild<CallNotesNoticeBanner*>();
    ASSERT_TRUE(banner);
    // Stop exists from the start and is shown or hidden as needed, unlike the page's stop button,
    // which may be missing altogether.
    ASSERT_TRUE(banner->stop());
    EXPECT_TRUE(banner->stop()->isHidden()) << "nothing runs yet";
    QTest::mouseClick(banner->tryAgain(), Qt::LeftButton);
    ASSERT_EQ(banner->action(), CallNotesBannerRules::Action::spinner);
    EXPECT_FALSE(banner->spinner()->isHidden());
    ASSERT_FALSE(banner->stop()->isHidden());
    test::picture(page, "notes-page-try-again-stop");
    EXPECT_EQ(banner->stop()->text(), QStringLiteral("Stop"));
    EXPECT_EQ(banner->accessibleName(), banner->text()->text() + QStringLiteral(", Stop"));
    // Side by side inside the banner, the spinner first.
    const QRect spin = banner->spinner()->geometry();
    const QRect stop = banner->stop()->geometry();
    EXPECT_LE(spin.right(), stop.left());
    EXPECT_TRUE(banner->rect().contains(stop));
    // The spinner must not cover the message either, as the text shares the banner's width with it
    // and the button.
    EXPECT_FALSE(spin.intersects(banner->text()->geometry()));
    QTest::mouseClick(banner->stop(), Qt::LeftButton);
    EXPECT_EQ(stopped, std::vector<fs::path>{stored.call});
    // The flag is cleared before done(), so that anyone who asks during the callback hears that
    // the writing is over. The other way round, Stop could stay visible.
    writing = false;
    ASSERT_TRUE(done);
    done();
    EXPECT_TRUE(banner->stop()->isHidden());
    EXPECT_FALSE(banner->tryAgain()->isHidden());
}

// While a call's notes are being written its Notes tab offers Stop under the waiting words; once
// they are not, or for a call still going on, it does not.
TEST(CallNotesPageView, NotesBeingWrittenCanBeStopped) {
    StoredCall stored("");
    // The notes file is removed before the library loads, so the call is found without a page.
    // With an empty file in place it would have one to read.
    fs::remove(stored.call / "Notes.md");
    Loaded loaded(stored);
    ASSERT_FALSE(loaded.call().page);
    bool writing = true;
    std::vector<fs::path> stopped;
    loaded.library.setNotesWriting(CallNotesLibrary::NotesWriting{
        [&](const fs::path&) { return writing; }, [&](const fs::path& folder) { stopped.push_back(folder); }});
    auto* page = new CallNotesPage(loaded.library, loaded.call());
    test::PictureHost host(page, 560);
    test::picture(page, "notes-page-writing-stop");
    ASSERT_TRUE(page->stopButton());
    EXPECT_EQ(page->stopButton()->accessibleName(), QStringLiteral("Stop"));
    EXPECT_NE(page->stopButton()->focusPolicy() & Qt::TabFocus, 0);
    page->stopButton()->setFocus();
    QTest::keyClick(page->stopButton(), Qt::Key_Space);
    // Stopping names the call's folder, exactly once for one key press.
    EXPECT_EQ(stopped, std::vector<fs::path>{stored.call});
    delete page;
    writing = false;
    // A new page is built after the flag changes, since the choice to show the button is checked
    // here on construction.
    auto* after = new CallNotesPage(loaded.library, loaded.call());
    EXPECT_FALSE(after->stopButton());
    delete after;
}

TEST(CallNotesPageView, PiecesInPageOrderWithTheLockForAPageWithoutNotes) {
    // One page with every kind of piece: a notice, a loose line, two plain sections, topics and a
    // closing. The closing sentences come from the shared constants, so they match what the reader
    // of the page looks for.
    const std::string page =
        "# Notes\n\n_No notes yet. They'll be written online once you're back online._\n\nA loose line.\n\n"
        "## Summary\n\nHeld.\n\n## Topics\n\n### 1. Budget · 0:05\n\n- Keep it · 0:05\n\n### 2. Travel\n\n- May\n\n"
        "## Key points\n\n- One · 0:30\n\n---\n\n_" +
        std::string(MeetingFiles::writtenOnThisComputerLine) + " " + std::string(MeetingFiles::closingSentence) + "_\n";
    StoredCall stored(page);
    Loaded loaded(stored);
    auto* notes = new CallNotesPage(loaded.library, loaded.call());
    test::PictureHost host(notes, 560);
    test::picture(notes, "notes-page");
    std::vector<std::string> kinds;
    for (auto* child : inOrder<QWidget>(notes)) {
        // findChildren also returns widgets nested deeper, such as the texts inside a card. Only
        // direct children are pieces of the page.
        if (child->parentWidget() != notes) continue;
        if (qobject_cast<CallNotesNoticeBanner*>(child)) kinds.push_back("banner");
        if (auto* card = qobject_cast<CallNotesCard*>(child))
            kinds.push_back(card->head() ? card->head()->shownHeading().toStdString() : "loose");
        if (qobject_cast<CallNotesTopics*>(child)) kinds.push_back("topics");
        if (auto* closing = qobject_cast<CallNotesClosingBlock*>(child)) {
            kinds.push_back("closing");
            // This page says that it has no notes yet, so its closing shows the lock. No offering
            // was set on the library, so there is no redo button either.
            EXPECT_EQ(closing->closing()->symbol(), "lock.fill");
            EXPECT_FALSE(closing->redo());
        }
    }
    EXPECT_EQ(kinds, (std::vector<std::string>{"banner", "loose", "Summary", "topics", "Key points", "closing"}));
    // The topics opened stay open when the same call's page is drawn again, not for another call.
    auto* topics = notes->findChild<CallNotesTopics*>();
    ASSERT_TRUE(topics);
    QTest::mouseClick(topics->openAll(), Qt::LeftButton);
    // The page is deleted before the next is made, so the open topics can't be kept in the widget
    // and must come from what both pages share, the library.
    delete notes;
    auto* again = new CallNotesPage(loaded.library, loaded.call());
    EXPECT_EQ(again->findChild<CallNotesTopics*>()->open(), (std::set<size_t>{0, 1}));
    delete again;
    // A copy with the same contents and another folder. The folder is all that sets it apart, so
    // its topics must start folded.
    auto other = loaded.call();
    other.folder = other.folder.parent_path() / "another call";
    auto* elsewhere = new CallNotesPage(loaded.library, other);
    EXPECT_TRUE(elsewhere->findChild<CallNotesTopics*>()->open().empty());
    delete elsewhere;
}

}  // namespace
}  // namespace corvane
