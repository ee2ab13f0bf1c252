/*
 * Presses buttons on a shown SpeechModelRows widget and reads back its titles, subtitles, buttons
 * and keyboard focus. Requests travel from the buttons into ScriptedChoices, which logs them as
 * strings; new state travels back when a test calls edit, which changes the View and fires the
 * callback the rows registered. A press alone therefore does not alter what is shown: the test
 * plays the backend's part by editing the View next. Buttons are looked up by accessible name, so
 * the spoken wording is under test along with the visible text.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QPixmap>
#include <QPointer>
#include <QTest>

#include "CorvaneApp/Meetings/CallViews/CallViews.hpp"
#include "CorvaneApp/Settings/Look/LookControls.hpp"
#include "CorvaneApp/Settings/Look/LookLabels.hpp"
#include "CorvaneApp/Settings/Look/LookRows.hpp"
#include "CorvaneApp/Settings/Pages/Voice/SpeechModelRows.hpp"
#include "IslandKit/Theme/Theme.hpp"
#include "SpeechModels/SpeechModelCatalog.hpp"
#include "SpeechModels/SpeechModelInstall.hpp"
#include "Support/PinnedFonts.hpp"
#include "Support/Services/Application.hpp"
#include "Support/TestEnvironment.hpp"
#include "Support/Wait.hpp"
#include "Text/Localization.hpp"

namespace corvane {
namespace {

using Phase = SpeechModelDownload::State::Phase;

// Choices the test sets; every request is noted and changes nothing unless the test says so.
class ScriptedChoices final : public SpeechModelChoices {
public:
    View view() const override { return view_; }
    void download(const std::string& repository) override { asked.push_back("download " + repository); }
    void cancel() override { asked.push_back("cancel"); }
    void remove(const std::string& repository) override { asked.push_back("remove " + repository); }
    void use(const std::string& repository) override { asked.push_back("use " + repository); }
    void keepInUse() override { asked.push_back("keep"); }
    void useFolder(const std::filesystem::path& folder) override { asked.push_back("folder " + folder.string()); }
    void stopUsingFolder() override { asked.push_back("stop folder"); }
    // Holds one follower: a later call replaces the earlier context and callback. The context is
    // kept in a QPointer, which turns null when that object is destroyed, and edit relies on this.
    void follow(QObject* context, std::function<void()> changed) override {
        context_ = context;
        changed_ = std::move(changed);
    }
    // Changes the View first and calls the follower second, so a refresh reads the new state.
    // Tests assert right after edit without turning the event loop, so the rows have to bring
    // themselves up to date inside this callback.
    void edit(const std::function<void(View&)>& how) {
        how(view_);
        // With no follower yet, or once its context is gone, only the View changes. Without the
        // context check the callback could run into a destroyed widget.
        if (context_ && changed_) changed_();
    }
    // Requests in order of arrival, one string each, such as "download openai/whisper-tiny".
    // Comparing the whole vector also proves that no extra request was sent; back() checks just
    // the latest one.
    std::vector<std::string> asked;

private:
    View view_;
    QPointer<QObject> context_;
    std::function<void()> changed_;
};

// Returns the first button with exactly this accessible name that is not hidden inside the given
// widget, or null, which several tests expect as proof that an action is not offered. A disabled
// button still matches, so whether it can be pressed needs its own isEnabled check.
QAbstractButton* buttonNamed(QWidget* within, const std::string& name) {
    for (auto* button : within->findChildren<QAbstractButton*>())
        if (button->accessibleName().toStdString() == name && button->isVisibleTo(within)) return button;
    return nullptr;
}

class SpeechModelRowsTest : public ::testing::Test {
protected:
    // Language and text scale are set before each test because the expectations are literal
    // English strings and must not depend on what ran earlier in the process.
    void SetUp() override {
        test::usePinnedFonts();
        test::ensureApplication();
        l10n::setUp("en");
        Theme::setTextScale(1.0);
    }

    // Builds the widget on the fixture's choices and shows it. Without a picker argument it gets
    // one that returns nullopt, as if the user closed the dialog without choosing, so no real
    // dialog can open and block the test.
    std::unique_ptr<SpeechModelRows> rows(SpeechModelRows::PickFolder pick = {}) {
        if (!pick) pick = [](QWidget*) -> std::optional<std::filesystem::path> { return std::nullopt; };
        auto made = std::make_unique<SpeechModelRows>(choices, pick);
        made->resize(560, 420);
        made->show();
        made->activateWindow();
        // Delivers the pending show and activation events first; the tests then set focus and read
        // QApplication::focusWidget, which needs an active window.
        QCoreApplication::processEvents();
        return made;
    }

    // A fixture member, so it outlives the rows, which the test bodies hold in a local pointer and
    // which keep calling into it.
    ScriptedChoices choices;
};

TEST_F(SpeechModelRowsTest, EachOfferShowsItsSizeAndSentenceAndNothingIsFetchedUntilAsked) {
    auto shown = rows();
    for (const auto& offer : SpeechModelCatalog::offers()) {
        SCOPED_TRACE(offer.repository);
        LookRow* row = shown->modelRow(offer.repository);
        ASSERT_NE(row, nullptr);
        const std::string size = SpeechModelCatalog::sizeText(offer.downloadBytes);
        EXPECT_NE(row->title().toStdString().find(size), std::string::npos);
        EXPECT_EQ(row->subtitle()->toStdString(), offer.sentence);
        // The accessible name joins title and size, as in "Download Tiny, 155 MB". Changing either
        // in the catalog changes the name the other tests search for.
        EXPECT_NE(buttonNamed(shown.get(), "Download " + offer.title + ", " + size), nullptr);
    }
    EXPECT_EQ(shown->modelRow(SpeechModelCatalog::kDefaultModel)->subtitle()->toStdString(), "Best on this computer");
    EXPECT_TRUE(choices.asked.empty());
}

TEST_F(SpeechModelRowsTest, DownloadAndCancelAnswerTheKeyboard) {
    auto shown = rows();
    auto* download = buttonNamed(shown.get(), "Download Tiny, 155 MB");
    ASSERT_NE(download, nullptr);
    EXPECT_TRUE(download->focusPolicy() & Qt::TabFocus);
    download->setFocus(Qt::TabFocusReason);
    // Space is sent straight to the button, where Qt turns press and release into a click. The
    // focus policy check above is what shows that a user can get there with Tab.
    QTest::keyClick(download, Qt::Key_Space);
    EXPECT_EQ(choices.asked, std::vector<std::string>{"download openai/whisper-tiny"});

    choices.edit([](SpeechModelChoices::View& view) {
        // The fields are phase, repository, bytes done, bytes total and the failure sentence,
        // empty here.
        view.download = {Phase::fetching, "openai/whisper-tiny", 31000000, 155151741, {}};
    });
    LookRow* row = shown->modelRow("openai/whisper-tiny");
    ASSERT_NE(row, nullptr);
    // 31000000 of 155151741 bytes is 19.98 percent. The text cuts it down to 19 instead of
    // rounding to 20, while the bar keeps the exact fraction.
    EXPECT_EQ(row->subtitle()->toStdString(), "Downloading… 19%");
    auto* bar = row->findChild<RecordingProgressBar*>();
    ASSERT_NE(bar, nullptr);
    EXPECT_NEAR(bar->fraction(), 0.1998, 0.001);
    // The other models wait for this one.
    auto* base = buttonNamed(shown.get(), "Download Base, 294 MB");
    ASSERT_NE(base, nullptr);
    EXPECT_FALSE(base->isEnabled());

    // Progress moves in place: the same row and bar, the keyboard where it was.
    auto* cancel = buttonNamed(shown.get(), "Cancel the download of Tiny");
    ASSERT_NE(cancel, nullptr);
    cancel->setFocus(Qt::TabFocusReason);
    // 77575871 is half of the odd total rounded up, just over 50 percent. One byte fewer would be
    // cut down to 49.
    choices.edit([](SpeechModelChoices::View& view) { view.download.done = 77575871; });
    // Pointer equality proves the row was not rebuilt. A rebuild at each progress step would drop
    // the focus from Cancel and leave the bar pointer used below dangling.
    EXPECT_EQ(shown->modelRow("openai/whisper-tiny"), row);
    EXPECT_EQ(row->subtitle()->toStdString(), "Downloading… 50%");
    EXPECT_NEAR(bar->fraction(), 0.5, 0.001);
    EXPECT_EQ(QApplication::focusWidget(), cancel);
    QTest::keyClick(cancel, Qt::Key_Space);
    EXPECT_EQ(choices.asked.back(), "cancel");

    // Once the files are checked and put in place there is nothing left to cancel.
    choices.edit([](SpeechModelChoices::View& view) {
        view.download.phase = Phase::installing;
        view.download.done = view.download.total;
    });
    // The row is looked up afresh, since a change of phase, unlike progress within one, is not
    // promised to keep the same widget.
    EXPECT_EQ(shown->modelRow("openai/whisper-tiny")->subtitle()->toStdString(), "Checking and installing…");
    EXPECT_EQ(buttonNamed(shown.get(), "Cancel the download of Tiny"), nullptr);
}

TEST_F(SpeechModelRowsTest, AFailedDownloadSaysWhyAndOffersToTryAgain) {
    auto shown = rows();
    const std::string why = SpeechModelInstall::sentence(SpeechModelProblem::connectionLost);
    choices.edit([&](SpeechModelChoices::View& view) {
        // Both byte counts are zero, so a failed row must not depend on a usable total; its
        // subtitle is the failure sentence itself.
        view.download = {Phase::failed, "openai/whisper-small", 0, 0, why};
    });
    EXPECT_EQ(shown->modelRow("openai/whisper-small")->subtitle()->toStdString(), why);
    auto* again = buttonNamed(shown.get(), "Download Small, 971 MB");
    ASSERT_NE(again, nullptr);
    // Only the visible text changes to Try Again. The accessible name stays the Download one,
    // which is why the lookup above finds it.
    EXPECT_EQ(again->text().toStdString(), "Try Again");
    EXPECT_TRUE(again->isEnabled());
    QTest::keyClick(again, Qt::Key_Space);
    EXPECT_EQ(choices.asked.back(), "download openai/whisper-small");
}

TEST_F(SpeechModelRowsTest, AnInstalledModelNamesItsSizeAndLanguagesAndCanBeUsedOrRemoved) {
    auto shown = rows();
    choices.edit([](SpeechModelChoices::View& view) {
        // Each entry holds the repository, the bytes on disk and the number of languages. Sizes
        // are shown in decimal megabytes: 151100000 becomes "151 MB", which differs from the 155
        // MB of the download.
        view.installed = {{"openai/whisper-tiny", 151100000, 99}, {"openai/whisper-base", 290000000, 99}};
        view.chosenModel = "openai/whisper-base";
        view.inUse = "openai/whisper-base";
    });
    EXPECT_EQ(shown->modelRow("openai/whisper-tiny")->subtitle()->toStdString(),
              "Installed, 151 MB on disk, 99 languages");
    EXPECT_EQ(shown->modelRow("openai/whisper-base")->subtitle()->toStdString(),
              "Installed, 290 MB on disk, 99 languages · In use");
    // The model in use has no Use button, yet it can still be removed, as the lines below check.
    EXPECT_EQ(buttonNamed(shown.get(), "Use Base"), nullptr);
    auto* use = buttonNamed(shown.get(), "Use Tiny");
    ASSERT_NE(use, nullptr);
    QTest::keyClick(use, Qt::Key_Space);
    auto* remove = buttonNamed(shown.get(), "Remove Base");
    ASSERT_NE(remove, nullptr);
    remove->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), remove);
    QTest::keyClick(remove, Qt::Key_Space);
    // Both requests are logged although the first changed nothing: Base is still in use when
    // Remove is pressed, because no edit came between.
    EXPECT_EQ(choices.asked, (std::vector<std::string>{"use openai/whisper-tiny", "remove openai/whisper-base"}));
    // No Download for what is on disk.
    EXPECT_EQ(buttonNamed(shown.get(), "Download Tiny, 155 MB"), nullptr);
    // Once it is gone, the keyboard stays in its row, on Download.
    choices.edit([](SpeechModelChoices::View& view) {
        // Base is the last entry, so pop_back removes the model whose Remove button holds the
        // focus. That button goes away, and the focus must be handed on instead of being lost.
        view.installed.pop_back();
        view.chosenModel = view.inUse = "";
    });
    auto* download = buttonNamed(shown.get(), "Download Base, 294 MB");
    ASSERT_NE(download, nullptr);
    EXPECT_EQ(QApplication::focusWidget(), download);
}

TEST_F(SpeechModelRowsTest, AModelFetchedBesideTheOneInUseIsOfferedWithTwoAnswersOnTheKeyboard) {
    auto shown = rows();
    choices.edit([](SpeechModelChoices::View& view) {
        view.installed = {{"openai/whisper-base", 290000000, 99}};
        view.chosenModel = view.inUse = "openai/whisper-base";
        view.download = {Phase::fetching, "openai/whisper-tiny", 31000000, 155151741, {}};
    });
    // While the download runs there is no question to answer; the row depends on offered being
    // set.
    EXPECT_EQ(shown->offerRow(), nullptr);
    auto* cancel = buttonNamed(shown.get(), "Cancel the download of Tiny");
    ASSERT_NE(cancel, nullptr);
    cancel->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), cancel);

    // Tiny arrives while Base hears: the question comes with the keyboard on its first answer.
    choices.edit([](SpeechModelChoices::View& view) {
        // Download, installed and offered change in one edit, so the rows refresh once and the
        // focus goes from the vanishing Cancel straight to the new question.
        view.download = {};
        view.installed.push_back({"openai/whisper-tiny", 151100000, 99});
        view.offered = "openai/whisper-tiny";
    });
    ASSERT_NE(shown->offerRow(), nullptr);
    EXPECT_EQ(shown->offerRow()->title().toStdString(), "Use Tiny instead of Base?");
    EXPECT_EQ(shown->offerRow()->subtitle()->toStdString(),
              "Tiny is downloaded. Base hears dictation and call notes until you choose.");
    auto* take = buttonNamed(shown.get(), "Use Tiny instead of Base");
    auto* keep = buttonNamed(shown.get(), "Keep Base in use");
    ASSERT_NE(take, nullptr);
    ASSERT_NE(keep, nullptr);
    EXPECT_EQ(take->text().toStdString(), "Use Tiny");
    EXPECT_EQ(keep->text().toStdString(), "Keep Base");
    EXPECT_EQ(QApplication::focusWidget(), take);
    // Tab from the first answer must land on the second, which fixes their order in the focus
    // chain.
    QTest::keyClick(take, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), keep);
    QTest::keyClick(keep, Qt::Key_Space);
    // Both answers can be pressed in turn because the View still holds the offer; the row goes
    // only when offered is reset.
    QTest::keyClick(take, Qt::Key_Space);
    EXPECT_EQ(choices.asked, (std::vector<std::string>{"keep", "use openai/whisper-tiny"}));

    choices.edit([](SpeechModelChoices::View& view) { view.offered.reset(); });
    EXPECT_EQ(shown->offerRow(), nullptr);
}

TEST_F(SpeechModelRowsTest, AFolderIsChosenThroughThePickerAndARefusalIsShown) {
    int asks = 0;
    auto shown = rows([&](QWidget*) -> std::optional<std::filesystem::path> {
        ++asks;
        return std::filesystem::path("/models/whisper-medium");
    });
    auto* choose = buttonNamed(shown.get(), "Use a Model Folder…");
    ASSERT_NE(choose, nullptr);
    QTest::keyClick(choose, Qt::Key_Space);
    // The count proves that one press opens the picker once and that its result is passed on
    // before the key click returns.
    EXPECT_EQ(asks, 1);
    EXPECT_EQ(choices.asked.back(), "folder /models/whisper-medium");
    const std::string refused = SpeechModelInstall::sentence(SpeechModelProblem::notAModelFolder);
    choices.edit([&](SpeechModelChoices::View& view) { view.folderSentence = refused; });
    bool noted = false;
    // Any LookNote may carry the refusal, so the test does not depend on where the note sits.
    for (auto* note : shown->findChildren<LookNote*>()) noted = noted || note->text().toStdString() == refused;
    EXPECT_TRUE(noted);
    choices.edit([](SpeechModelChoices::View& view) {
        view.folderSentence.reset();
        view.chosenFolder = "/models/whisper-medium";
        // inUse can hold a folder path as well as a repository. Here it equals chosenFolder, which
        // adds "In use" to the folder row.
        view.inUse = "/models/whisper-medium";
    });
    EXPECT_EQ(shown->folderRow()->subtitle()->toStdString(), "/models/whisper-medium · In use");
    auto* stop = buttonNamed(shown.get(), "Stop using the model folder");
    ASSERT_NE(stop, nullptr);
    QTest::keyClick(stop, Qt::Key_Space);
    EXPECT_EQ(choices.asked.back(), "stop folder");
}

TEST_F(SpeechModelRowsTest, TabReachesEveryControlAndEachIsNamed) {
    auto shown = rows();
    choices.edit([](SpeechModelChoices::View& view) {
        view.installed = {{"openai/whisper-tiny", 151100000, 99}};
        view.chosenFolder = "/models/mine";
    });
    // Collects the visible, enabled buttons. Disabled ones are left out because Tab skips them.
    std::set<QWidget*> controls;
    for (auto* button : shown->findChildren<QAbstractButton*>())
        if (button->isVisibleTo(shown.get()) && button->isEnabled()) {
            EXPECT_FALSE(button->accessibleName().isEmpty());
            controls.insert(button);
        }
    ASSERT_GE(controls.size(), 6U);  // Use, Remove, two Downloads, the folder's two
    // The set is ordered by address, so the starting button is arbitrary. That is fine, as Tab
    // wraps round at the end of the window.
    QWidget* first = *controls.begin();
    first->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(test::waitUntil([&] { return QApplication::focusWidget() == first; }));
    std::set<QWidget*> reached{first};
    // Twice as many presses as buttons leaves room for other widgets that also take a Tab stop.
    for (size_t i = 0; i < controls.size() * 2; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        reached.insert(QApplication::focusWidget());
    }
    for (QWidget* control : controls) EXPECT_TRUE(reached.count(control)) << control->accessibleName().toStdString();
}

}  // namespace
}  // namespace corvane
