/*
 * Drives the Voice settings page, its known-words row and its cleanup-instructions sheet as shown
 * Qt widgets over scripted, in-memory state. Tests set that state or a stored default, build a
 * widget, act through clicks, keys, emitted signals or direct calls, then read back the widgets,
 * the recorded writes or the store. A change to the scripted state calls the page's follower at
 * once, but rows and focus may settle later, so many checks wait for a condition or let events run
 * first. The fixture owns the scripted models and the store, and the widgets are locals of the
 * tests, so they are destroyed before what they point to.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>

#include "CorvaneApp/Settings/Look/LookControls.hpp"
#include "CorvaneApp/Settings/Look/LookLabels.hpp"
#include "CorvaneApp/Settings/Look/LookRows.hpp"
#include "CorvaneApp/Settings/Pages/Voice/CleanupInstructionsSheet.hpp"
#include "CorvaneApp/Settings/Pages/Voice/DictationPane.hpp"
#include "CorvaneApp/Settings/Pages/Voice/KnownWordsRow.hpp"
#include "CorvaneApp/Settings/Pages/Voice/SpeechModelRows.hpp"
#include "CorvaneApp/Settings/Pages/Voice/VoicePageModels.hpp"
#include "CorvaneApp/Settings/SettingsModel.hpp"
#include "Dictation/TranscriptCleanup.hpp"
#include "IslandKit/Theme/Theme.hpp"
#include "Platform/Defaults/DefaultsStore.hpp"
#include "Support/PinnedFonts.hpp"
#include "Support/Services/Application.hpp"
#include "Support/TestEnvironment.hpp"
#include "Support/Wait.hpp"
#include "Text/Localization.hpp"

namespace corvane {
namespace {

using test::waitUntil;

// A dictation state the test sets: every setter changes it and tells the page, as the model does.
class ScriptedVoiceModels final : public VoicePageModels {
public:
    // Both grants start as given, so a test about a missing permission has to take one away with
    // edit(). The instructions start equal to the built-in text, which is why the sheet opens with
    // its way back to the default disabled.
    ScriptedVoiceModels() {
        state_.systemLocale = "en_US";
        state_.cleanupInstructions = std::string(TranscriptCleanup::defaultInstructions());
        state_.availableLocales = {"en_US"};
        state_.readiness.canType = true;
        state_.readiness.canWatchHoldKey = true;
    }

    // Returns a copy, so a snapshot held by a caller doesn't move when a later setter changes the
    // state.
    VoicePageState state() const override { return state_; }
    void setEnabled(bool on) override {
        change([&] { state_.isEnabled = on; });
    }
    // Counts each call, even one that sets the key already held, so a test can tell "not written"
    // from "written with the same value".
    void setHoldKey(HoldKey key) override {
        ++holdKeyWrites;
        change([&] { state_.holdKey = key; });
    }
    void setLocaleIdentifier(const std::string& id) override {
        change([&] { state_.localeIdentifier = id; });
    }
    void setSecondaryLocaleIdentifier(const std::string& id) override {
        change([&] { state_.secondaryLocaleIdentifier = id; });
    }
    void setInputDeviceUID(const std::string& uid) override {
        change([&] { state_.inputDeviceUID = uid; });
    }
    void setCleansTranscript(bool on) override {
        change([&] { state_.cleansTranscript = on; });
    }
    void setCleanupInstructions(const std::string& text) override {
        change([&] { state_.cleanupInstructions = text; });
    }
    void setPausesMusic(bool on) override {
        change([&] { state_.pausesMusic = on; });
    }
    // The list keeps nullopt as it came, while the state turns it into an empty string. A test
    // that cares whether an address was removed or set to empty text has to look at the list.
    void setModelAddress(std::optional<std::string> address) override {
        addresses.push_back(address);
        change([&] { state_.modelAddress = address.value_or(std::string()); });
    }
    // Counted without a call to change(), so the follower hears nothing of it; the same goes for
    // applyHotkey().
    void lookForInputs() override { ++inputReadings; }
    void applyHotkey() override { ++hotkeyApplied; }
    // Runs the callback before returning, so the caller must be ready for its answer inside its
    // own call.
    void requestMicrophoneAccess(std::function<void()> done) override { done(); }
    // There is room for one follower: a second call replaces the first, so with two followers
    // alive just the later one hears of changes.
    void follow(QObject* context, std::function<void()> changed) override {
        context_ = context;
        changed_ = std::move(changed);
    }

    // Sets several fields and tells the follower once, after the last of them, so it doesn't see a
    // half-set state. It bypasses the setters, so holdKeyWrites and addresses stay as they were.
    void edit(const std::function<void(VoicePageState&)>& how) {
        change([&] { how(state_); });
    }

    int holdKeyWrites = 0;
    int inputReadings = 0;
    int hotkeyApplied = 0;
    std::vector<std::optional<std::string>> addresses;

private:
    // The state is changed before the follower runs, because the follower reads it back through
    // state(). The call is direct, so whatever the follower does at once is finished when the
    // setter returns.
    void change(const std::function<void()>& how) {
        how();
        if (context_ && changed_) changed_();
    }
    VoicePageState state_;
    // Turns null by itself when the followed object is destroyed. Without it, an edit made after a
    // test's page is gone would run a callback that belongs to a dead widget.
    QPointer<QObject> context_;
    std::function<void()> changed_;
};

// Reads the store and not the row, so it shows what was really saved. A missing key and a stored
// empty list both give an empty result; use contains() where that difference matters.
std::vector<std::string> storedWords(const DefaultsStore& store) {
    std::vector<std::string> words;
    if (auto value = store.value("meetings.knownWords"))
        for (const auto& word : *value) words.push_back(word.get<std::string>());
    return words;
}

// A word's name is read from the parent of its remove button, and the result keeps the order of
// removeButtons(), so index 1 here and removeButtons()[1] belong to the same word.
std::vector<std::string> chipTexts(KnownWordsRow& row) {
    std::vector<std::string> names;
    for (QAbstractButton* remove : row.removeButtons())
        names.push_back(remove->parentWidget()->accessibleName().toStdString());
    return names;
}

// Matches the whole shown title, case included, and gives null when there is none. Tests that
// trigger the result directly rely on the title being in the menu.
QAction* choiceNamed(LookMenu* menu, const std::string& title) {
    for (QAction* action : menu->menu()->actions())
        if (action->text().toStdString() == title) return action;
    return nullptr;
}

bool has(const std::vector<std::string>& list, const std::string& item) {
    return std::find(list.begin(), list.end(), item) != list.end();
}

// GoogleTest makes a new fixture object for each test, so counters, recorded addresses and stored
// words don't carry over from one test to the next. Within a test they do, also from one loop pass
// to the next.
class VoicePageTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::usePinnedFonts();
        test::ensureApplication();
        // The tests compare English titles and messages word for word, so the language is fixed
        // here.
        l10n::setUp("en");
        Theme::setTextScale(1.0);
        store_ = DefaultsStore::inMemory();
    }
    // The text scale belongs to the process and not to the fixture. TearDown runs even when an
    // ASSERT has ended the test early, so a scale set halfway through a test doesn't leak into the
    // next one.
    void TearDown() override { Theme::setTextScale(1.0); }

    // Builds a shown page over the fixture's models and store. The services hold plain pointers,
    // so settings and speechModels must outlive the returned page; the tests declare them before
    // it, and locals are destroyed in reverse order.
    std::unique_ptr<DictationPane> page(std::optional<std::vector<std::string>> words = std::nullopt,
                                        SettingsModel* settings = nullptr, SpeechModelChoices* speechModels = nullptr) {
        DictationPane::Services services;
        services.speechModels = speechModels;
        services.dictation = &models_;
        services.defaults = store_.get();
        services.settings = settings;
        services.displayLocale = "en";
        auto made = std::make_unique<DictationPane>(services, false, CallListeners({"en_US"}, {"en_US"}, {"en_US"}),
                                                    std::move(words));
        made->resize(620, 1400);
        // Focus and visibility checks need a shown window. The height set above is generous, so
        // tests about scrolling shrink the page afterwards.
        made->show();
        return made;
    }

    // Handling one event can queue another, such as a layout request, so a few passes are made.
    // This waits for no condition; where a result may take longer, use waitUntil.
    void settle() {
        for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    }

    // Writes a picture for people to look at; nothing is compared, and the one check is that the
    // file was written. An ASSERT inside a helper leaves just the helper, so the calling test goes
    // on after a failed save.
    void save(QWidget* widget, const std::string& name, double ratio = 2) {
        settle();
        QPixmap pixmap(widget->size() * ratio);
        // Has to come before render(), so that painting uses the widget's own coordinates and
        // fills the bitmap. A page of 620 by 1400 at ratio 2 gives 1240 by 2800 pixels.
        pixmap.setDevicePixelRatio(ratio);
        widget->render(&pixmap);
        ASSERT_TRUE(pixmap.save(QString::fromStdString((test::screensFolder() / name).string())));
    }

    ScriptedVoiceModels models_;
    std::unique_ptr<DefaultsStore> store_;
};

TEST_F(VoicePageTest, FreshThePageIsOffWithDimmedMenusAndNoPermissionRows) {
    auto shown = page();
    EXPECT_EQ(shown->holdKeyMenu()->value().toStdString(), "Off");
    // isEnabledTo() looks at the menu and its parents up to the page, so a menu dimmed through its
    // row counts as dimmed too.
    EXPECT_FALSE(shown->languageMenu()->isEnabledTo(shown.get()));
    EXPECT_FALSE(shown->microphoneMenu()->isEnabledTo(shown.get()));
    EXPECT_FALSE(shown->secondaryMenu()->isEnabledTo(shown.get()));
    EXPECT_EQ(shown->permissionsHeader(), nullptr);
    // fn is not among the choices, although a stored state may still hold HoldKey::function;
    // AStoredFnShowsCtrlCheckedAndStaysUntilAnotherKeyIsPicked covers that case.
    EXPECT_EQ(choiceNamed(shown->holdKeyMenu(), "fn"), nullptr);
    ASSERT_NE(choiceNamed(shown->holdKeyMenu(), "Off"), nullptr);
    EXPECT_TRUE(choiceNamed(shown->holdKeyMenu(), "Off")->isChecked());
    save(shown.get(), "voice-page-off.png");
}

TEST_F(VoicePageTest, ChoosingAltSwitchesDictationOnAndShowsThePermissionRows) {
    auto shown = page();
    choiceNamed(shown->holdKeyMenu(), "Alt")->trigger();
    EXPECT_TRUE(models_.state().isEnabled);
    EXPECT_EQ(models_.state().holdKey, HoldKey::option);
    // Both grants are already given here, so the header follows from dictation being on and not
    // from something missing. It is waited for, since the row need not exist when trigger()
    // returns.
    ASSERT_TRUE(waitUntil([&] { return shown->permissionsHeader() != nullptr; }));
    EXPECT_EQ(shown->holdKeyMenu()->value().toStdString(), "Alt");
    EXPECT_TRUE(shown->languageMenu()->isEnabledTo(shown.get()));
    // Off clears isEnabled and leaves holdKey alone, so the key picked earlier is still known
    // while dictation is off.
    choiceNamed(shown->holdKeyMenu(), "Off")->trigger();
    EXPECT_FALSE(models_.state().isEnabled);
    EXPECT_EQ(models_.state().holdKey, HoldKey::option);
}

TEST_F(VoicePageTest, AStoredFnShowsCtrlCheckedAndStaysUntilAnotherKeyIsPicked) {
    models_.edit([](VoicePageState& state) {
        state.isEnabled = true;
        state.holdKey = HoldKey::function;
    });
    auto shown = page();
    EXPECT_EQ(shown->holdKeyMenu()->value().toStdString(), "Ctrl");
    EXPECT_TRUE(choiceNamed(shown->holdKeyMenu(), "Ctrl")->isChecked());
    choiceNamed(shown->holdKeyMenu(), "Ctrl")->trigger();
    // edit() put the key in place without counting, so zero means that picking the entry already
    // checked wrote nothing. A write here would turn the stored fn into Ctrl without the person
    // having changed anything.
    EXPECT_EQ(models_.holdKeyWrites, 0);
    EXPECT_EQ(models_.state().holdKey, HoldKey::function);
    choiceNamed(shown->holdKeyMenu(), "Shift")->trigger();
    EXPECT_EQ(models_.state().holdKey, HoldKey::shift);
}

TEST_F(VoicePageTest, AKeyboardGrantThatDoesNotWorkShowsNoButtonAndCounts) {
    models_.edit([](VoicePageState& state) {
        state.isEnabled = true;
        // One grant is taken away and canType stays true, so the header's status shows that a
        // single missing grant is enough for it not to be ok.
        state.readiness.canWatchHoldKey = false;
        state.holdKeyFault = HoldKeyFault::grantIsNotWorking;
        state.statusMessage = "The key is not seen.";
    });
    auto shown = page();
    ASSERT_NE(shown->permissionsHeader(), nullptr);
    const auto* status = shown->permissionsHeader()->findChild<LookStatus*>();
    ASSERT_NE(status, nullptr);
    EXPECT_FALSE(status->ok());
    LookRow* keyboard = nullptr;
    // Rows are found by their shown title, and a hidden row with that title is passed over.
    for (auto* row : shown->findChildren<LookRow*>())
        if (row->title().toStdString() == "Keyboard events (XInput 2)" && row->isVisibleTo(shown.get())) keyboard = row;
    ASSERT_NE(keyboard, nullptr);
    EXPECT_TRUE(keyboard->findChildren<LookButton*>().empty());
    // The model's status sentence is left out while the fault explains it.
    for (auto* card : shown->findChildren<QWidget*>())
        EXPECT_NE(card->accessibleName().toStdString(), "The key is not seen.");
}

TEST_F(VoicePageTest, AllowOnTheKeyboardRowAppliesTheKeyAndSaysCorvaneLookedAgain) {
    models_.edit([](VoicePageState& state) {
        state.isEnabled = true;
        state.readiness.canWatchHoldKey = false;
        state.holdKeyFault = HoldKeyFault::notGranted;
    });
    auto shown = page();
    // Taken after the page is built, so a call made while building it doesn't count towards the
    // one expected from the request.
    const int before = models_.hotkeyApplied;
    shown->requestInputMonitoring();
    EXPECT_EQ(models_.hotkeyApplied, before + 1);
    ASSERT_TRUE(waitUntil([&] {
        for (auto* note : shown->findChildren<LookNote*>())
            if (note->isVisibleTo(shown.get()) && note->text().startsWith(QStringLiteral("Corvane looked again")))
                return true;
        return false;
    }));
}

TEST_F(VoicePageTest, WithoutAnAddressTheTidyUpRowOpensTheAddressField) {
    models_.edit([](VoicePageState& state) {
        state.cleanupAvailability = ModelAvailability::needsOnDeviceModel();
        state.modelAvailability = ModelAvailability::needsOnDeviceModel();
    });
    auto shown = page();
    ASSERT_NE(shown->needsModelRow(), nullptr);
    EXPECT_EQ(shown->needsModelRow()->title().toStdString(), "Needs the local model");
    EXPECT_EQ(shown->howToTidyRow(), nullptr);
    EXPECT_FALSE(shown->moreOptionsOpen());
    auto buttons = shown->needsModelRow()->findChildren<LookButton*>();
    // Exactly one button, so buttons[0] below can't be some other action of the row. Its spoken
    // name says more than its label, because out of the row's context the label doesn't tell whose
    // address is meant.
    ASSERT_EQ(buttons.size(), 1u);
    EXPECT_EQ(buttons[0]->text().toStdString(), "Set the Address");
    EXPECT_EQ(buttons[0]->accessibleName().toStdString(), "Set the local model's address");
    // A widget reports focus just while its window is the active one, so the page is activated
    // before the click that should move the focus.
    shown->activateWindow();
    buttons[0]->click();
    EXPECT_TRUE(shown->moreOptionsOpen());
    EXPECT_TRUE(waitUntil([&] { return shown->addressField()->hasFocus(); }));
    // The field is open, but no address has been stored yet, so there is no server to report on.
    EXPECT_EQ(shown->addressStatus(), nullptr);
}

TEST_F(VoicePageTest, TheAddressButtonPutsTheKeyboardInTheFieldAndTheFieldInView) {
    models_.edit([](VoicePageState& state) {
        state.cleanupAvailability = ModelAvailability::needsOnDeviceModel();
        state.modelAvailability = ModelAvailability::needsOnDeviceModel();
    });
    // Two window heights put the row and the field at different scroll distances. Each pass builds
    // its own page, so More Options starts closed again.
    for (const int height : {420, 640}) {
        SCOPED_TRACE(height);
        auto shown = page();
        shown->resize(620, height);
        shown->activateWindow();
        settle();
        ASSERT_NE(shown->needsModelRow(), nullptr);
        shown->ensureWidgetVisible(shown->needsModelRow());
        auto* set = shown->needsModelRow()->findChild<LookButton*>();
        ASSERT_NE(set, nullptr);
        // By the keyboard, as a person without a pointer reaches it.
        set->setFocus(Qt::TabFocusReason);
        QTest::keyClick(set, Qt::Key_Space);
        QLineEdit* field = shown->addressField();
        // Maps the field into the viewport and asks for all of it to fit. In a window 420 high, a
        // field 30 high that starts at 400 would end at 430 and not pass, although most of it
        // shows.
        auto fieldShowsWhole = [&] {
            const QRect place(field->mapTo(shown->viewport(), QPoint(0, 0)), field->size());
            return shown->viewport()->rect().contains(place);
        };
        // Both conditions are asked together, because focus can arrive before the scrolling has
        // caught up with the opened rows.
        ASSERT_TRUE(waitUntil([&] { return field->hasFocus() && fieldShowsWhole(); }));
        // It stays there once the opened rows have settled.
        settle();
        EXPECT_TRUE(field->hasFocus());
        EXPECT_TRUE(fieldShowsWhole());
        if (height == 420) {
            save(shown.get(), "voice-page-address-field.png", 1);
            save(shown.get(), "voice-page-address-field@2x.png", 2);
        }
    }
}

TEST_F(VoicePageTest, ARevealOfTheLocalModelPutsTheKeyboardInTheAddressField) {
    SettingsModel settings;
    auto shown = page(std::nullopt, &settings);
    shown->resize(620, 480);
    shown->activateWindow();
    settle();
    EXPECT_FALSE(shown->moreOptionsOpen());
    // Goes through the settings model, so this also checks that the page listens to it;
    // RevealsOpenTheMoreOptionsForTheMicrophoneAndTheAddressOnly calls the page directly.
    settings.reveal(SettingsAnchor::localModel);
    QLineEdit* field = shown->addressField();
    ASSERT_TRUE(waitUntil([&] {
        const QRect place(field->mapTo(shown->viewport(), QPoint(0, 0)), field->size());
        return field->hasFocus() && shown->viewport()->rect().contains(place);
    }));
    EXPECT_TRUE(shown->moreOptionsOpen());
}

TEST_F(VoicePageTest, AnAnsweringServerIsNamedUnderTheAddress) {
    models_.edit([](VoicePageState& state) {
        state.cleanupAvailability = ModelAvailability::ready();
        state.modelAvailability = ModelAvailability::ready();
        state.modelAddress = "http://127.0.0.1:8080";
        // A file path, from which the page shows the name without its folder and its last ending:
        // this one becomes Qwen2.5-3B-Instruct-Q4_K_M. The dot in 2.5 has to stay, so cutting at
        // the first dot would be wrong.
        state.serverModel = "/models/Qwen2.5-3B-Instruct-Q4_K_M.gguf";
    });
    auto shown = page();
    shown->setMoreOptionsOpen(true);
    settle();
    ASSERT_NE(shown->addressStatus(), nullptr);
    EXPECT_TRUE(shown->addressStatus()->ok());
    bool named = false;
    for (auto* text : shown->findChildren<LookText*>())
        named = named || (text->isVisibleTo(shown.get()) &&
                          text->text() == QStringLiteral("Uses Qwen2.5-3B-Instruct-Q4_K_M, the model the server has "
                                                         "loaded."));
    EXPECT_TRUE(named);
    EXPECT_TRUE(shown->addressField()->accessibleDescription().contains(QStringLiteral("Qwen2.5-3B-Instruct-Q4_K_M")));
    shown->ensureWidgetVisible(shown->addressField());
    save(shown.get(), "voice-page-server-model.png", 1);
    save(shown.get(), "voice-page-server-model@2x.png", 2);
    // Once the server stops answering, the name goes.
    models_.edit([](VoicePageState& state) {
        state.modelAvailability = ModelAvailability::unknown("refused");
        state.serverModel.clear();
    });
    // The status may be missing for a moment while rows are made again, so the pointer is checked
    // before it is asked.
    ASSERT_TRUE(waitUntil([&] { return shown->addressStatus() && !shown->addressStatus()->ok(); }));
    for (auto* text : shown->findChildren<LookText*>())
        EXPECT_FALSE(text->isVisibleTo(shown.get()) && text->text().startsWith(QStringLiteral("Uses ")));
}

TEST_F(VoicePageTest, TheAddressIsStoredWhenEditingEndsAndEmptyRemovesIt) {
    auto shown = page();
    shown->setMoreOptionsOpen(true);
    QLineEdit* field = shown->addressField();
    EXPECT_EQ(field->placeholderText().toStdString(), "http://127.0.0.1:8080");
    // The blanks at both ends are there to be trimmed: the recorded address below has none.
    // setText() doesn't end an edit, so the signal is emitted by hand.
    field->setText(QStringLiteral(" http://127.0.0.1:8080 "));
    emit field->editingFinished();
    ASSERT_EQ(models_.addresses.size(), 1u);
    EXPECT_EQ(models_.addresses[0], "http://127.0.0.1:8080");
    // Nothing here contacts a server, so the test itself scripts that one answers.
    models_.edit([](VoicePageState& state) {
        state.modelAvailability = ModelAvailability::ready();
        state.cleanupAvailability = ModelAvailability::ready();
    });
    ASSERT_TRUE(waitUntil([&] { return shown->addressStatus() != nullptr && shown->howToTidyRow() != nullptr; }));
    EXPECT_TRUE(shown->addressStatus()->ok());
    EXPECT_EQ(shown->howToTidyRow()->subtitle().value_or(QString()).toStdString(), "Standard");
    // The same text again writes nothing; an empty one removes the address.
    emit field->editingFinished();
    EXPECT_EQ(models_.addresses.size(), 1u);
    // Emptying the field passes on nullopt and not an empty string, so removal stays distinct from
    // an address with no text.
    field->clear();
    emit field->editingFinished();
    ASSERT_EQ(models_.addresses.size(), 2u);
    EXPECT_EQ(models_.addresses[1], std::nullopt);
}

TEST_F(VoicePageTest, LeavingTheAddressWithTabKeepsItsRowThePlaceAndGivesTheNextControlTheKeyboard) {
    auto shown = page();
    shown->setMoreOptionsOpen(true);
    shown->resize(620, 480);
    shown->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(shown.get()));
    settle();
    QLineEdit* field = shown->addressField();
    shown->ensureWidgetVisible(field);
    settle();
    // The page must really be scrolled before the test goes on. At 0, the later check that the
    // place was kept could pass without proving anything.
    ASSERT_GT(shown->verticalScrollBar()->value(), 0);
    // Remembered as a pointer, because the row and its field have to be the same widgets after the
    // page is made again, not equal copies.
    QWidget* row = field->parentWidget();
    field->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(field, QStringLiteral("http://127.0.0.1:8080"));
    // A real Tab key moves the focus and ends the edit in one go, so the address is stored while
    // the next control is taking the keyboard. That overlap is what this test is about.
    QTest::keyClick(field, Qt::Key_Tab);
    QWidget* next = QApplication::focusWidget();
    ASSERT_NE(next, field);
    ASSERT_TRUE(next && shown->isAncestorOf(next));
    // The name is copied now because the control may be replaced when the rows are made again;
    // afterwards next is compared as a pointer and not read.
    const QString nextName = next->accessibleName();
    // Where Tab scrolled the page to show that control.
    const int scrolled = shown->verticalScrollBar()->value();
    ASSERT_EQ(models_.addresses.size(), 1u);
    // The page is made again for the stored address; the keyboard and the place stay.
    ASSERT_TRUE(waitUntil([&] {
        settle();
        QWidget* now = QApplication::focusWidget();
        return now && now != next && shown->isAncestorOf(now) && now->accessibleName() == nextName;
    })) << (QApplication::focusWidget() ? QApplication::focusWidget()->accessibleName().toStdString() : "none");
    // With an empty name the match above would accept any unnamed widget, so this makes that match
    // mean something.
    EXPECT_FALSE(nextName.isEmpty());
    EXPECT_EQ(shown->verticalScrollBar()->value(), scrolled);
    EXPECT_EQ(shown->addressField(), field);
    EXPECT_EQ(field->parentWidget(), row);
    EXPECT_EQ(field->text().toStdString(), "http://127.0.0.1:8080");
}

TEST_F(VoicePageTest, TheStatusBesideTheAddressIsReadAloud) {
    struct Case {
        ModelAvailability availability;
        const char* address;
        const char* said;
    };
    // The last two cases share the same kind of availability and differ in modelAddressIsLocal,
    // which is what turns "Not answering" into "Not on this computer".
    for (const Case& c : {Case{ModelAvailability::ready(), "http://127.0.0.1:8080", "Answering"},
                          Case{ModelAvailability::unknown("refused"), "http://127.0.0.1:8080", "Not answering"},
                          Case{ModelAvailability::unknown("x"), "http://192.0.2.1:8080", "Not on this computer"}}) {
        SCOPED_TRACE(c.said);
        // The page of the previous pass is gone, so this reaches no follower; the new page reads
        // the state while it is built.
        models_.edit([&](VoicePageState& state) {
            state.modelAddress = c.address;
            state.modelAddressIsLocal = std::string(c.said) != "Not on this computer";
            state.modelAvailability = c.availability;
        });
        auto shown = page();
        shown->setMoreOptionsOpen(true);
        settle();
        ASSERT_NE(shown->addressStatus(), nullptr);
        // Asks Qt's accessibility layer, as a screen reader would. The same words must also be the
        // field's description, so they are heard when the field gets the focus.
        QAccessibleInterface* status = QAccessible::queryAccessibleInterface(shown->addressStatus());
        ASSERT_TRUE(status);
        EXPECT_EQ(status->role(), QAccessible::StaticText);
        EXPECT_EQ(status->text(QAccessible::Name).toStdString(), c.said);
        EXPECT_EQ(shown->addressField()->accessibleDescription().toStdString(), c.said);
    }
}

TEST_F(VoicePageTest, AnAddressOffThisComputerOrOfStrayTextIsRefusedAtOnceAndNotStored) {
    auto shown = page();
    shown->setMoreOptionsOpen(true);
    QLineEdit* field = shown->addressField();
    const std::string form = "Type the server's address with its port, like http://127.0.0.1:8080.";
    struct Case {
        std::string typed;
        std::string why;
    };
    const std::vector<Case> cases{
        {"http://", form},
        {"http://example.com:8080", "Only a server on this computer is used: localhost or 127.0.0.1, with its port."},
        {"http://127.0.0.1:8080/" + std::string(10 * 1024, 'x'), "That's too long for an address on this computer."},
    };
    for (const Case& c : cases) {
        // Cut to 40 characters, so a failure in the long case doesn't print the whole text.
        SCOPED_TRACE(c.typed.substr(0, 40));
        field->setText(QString::fromStdString(c.typed));
        emit field->editingFinished();
        // Checked in each pass against a list that is never cleared, so a store made by an earlier
        // case would show up as well.
        EXPECT_TRUE(models_.addresses.empty());
        ASSERT_TRUE(shown->addressRefusal().has_value());
        EXPECT_EQ(shown->addressRefusal()->toStdString(), c.why);
        EXPECT_EQ(field->accessibleDescription().toStdString(), c.why);
        // The refused text stays to be mended.
        settle();
        EXPECT_EQ(field->text().toStdString(), c.typed);
    }
    save(shown.get(), "voice-page-address-refused.png");
    field->setText(QStringLiteral("http://localhost:11434"));
    emit field->editingFinished();
    ASSERT_EQ(models_.addresses.size(), 1u);
    EXPECT_EQ(models_.addresses[0], "http://localhost:11434");
    // Storing a good address also takes back the earlier refusal; otherwise the old reason would
    // stand under a valid text.
    EXPECT_EQ(shown->addressRefusal(), std::nullopt);
}

TEST_F(VoicePageTest, RevealsOpenTheMoreOptionsForTheMicrophoneAndTheAddressOnly) {
    for (SettingsAnchor anchor : kAllSettingsAnchors) {
        SCOPED_TRACE(std::string(toString(anchor)));
        // A new page for each anchor, because a part that has been opened stays open and would
        // make later anchors seem to open it.
        auto shown = page();
        shown->openForReveal(anchor);
        const bool opens = anchor == SettingsAnchor::microphoneInput || anchor == SettingsAnchor::localModel;
        EXPECT_EQ(shown->moreOptionsOpen(), opens);
        // Every Voice setting has its row, but notes online, which needs an online notes service.
        if (pane(anchor) == SettingsPane::voice) {
            EXPECT_EQ(shown->anchorRow(anchor) != nullptr, anchor != SettingsAnchor::notesOnline);
        }
    }
    // A reveal never closes the part.
    auto shown = page();
    shown->setMoreOptionsOpen(true);
    shown->openForReveal(SettingsAnchor::holdToDictate);
    EXPECT_TRUE(shown->moreOptionsOpen());
}

TEST_F(VoicePageTest, CallNotesOffLeavesOnlyTheirSwitchAndNoNotesOnlineRowWithoutAService) {
    auto shown = page();
    const auto titles = shown->rowTitles();
    EXPECT_TRUE(has(titles, "Language on calls"));
    EXPECT_TRUE(has(titles, "Past calls"));
    EXPECT_TRUE(has(titles, "Words to know"));
    EXPECT_EQ(shown->notesOnlineRow(), nullptr);
    store_->set("meetings.enabled", false);
    // The switch was written straight to the store, which the scripted models' follower doesn't
    // hear of, so the test tells the page to read it again.
    shown->sync();
    const auto off = shown->rowTitles();
    EXPECT_TRUE(has(off, "Call notes"));
    for (const char* gone : {"Language on calls", "Past calls", "Words to know", "Tell voices apart"})
        EXPECT_FALSE(has(off, gone)) << gone;
}

// A settings file from when a voice model folder could be chosen still holds its key: the page reads
// as without it, naming the plain feature, with no row for the folder.
TEST_F(VoicePageTest, AnOldVoiceModelFolderKeyIsIgnored) {
    store_->set("meetings.voices.encoderFolder", "/home/sam/Models/voice-encoder");
    auto shown = page();
    const auto titles = shown->rowTitles();
    EXPECT_TRUE(has(titles, "Tell voices apart"));
    EXPECT_TRUE(has(titles, "Voice feature"));
    EXPECT_FALSE(has(titles, "Voice model folder"));
}

TEST_F(VoicePageTest, OpenPastCallsCallsTheSettingsAction) {
    SettingsModel settings;
    int opened = 0;
    settings.onOpenPastCalls = [&] { ++opened; };
    auto shown = page(std::nullopt, &settings);
    shown->openPastCalls();
    EXPECT_EQ(opened, 1);
    // A page built without a settings model has nowhere to pass the request on to: the call must
    // do nothing, and the count stays at 1.
    auto bare = page();
    bare->openPastCalls();
    EXPECT_EQ(opened, 1);
}

TEST_F(VoicePageTest, KnownWordsAreAddedSplitAndStoredWithPlaceholderAndWidth) {
    KnownWordsRow row(store_.get(), std::nullopt);
    row.resize(540, 120);
    row.show();
    EXPECT_TRUE(row.saves());
    EXPECT_EQ(row.field()->placeholderText().toStdString(), "Add a name or word, like a product");
    // The empty row has a wide field for its longer prompt. Once there are words, the field
    // narrows to 110 and the prompt gets shorter, as checked further down.
    EXPECT_EQ(row.field()->width(), 210);
    EXPECT_FALSE(row.addButton()->isVisibleTo(&row));
    row.field()->setText(QStringLiteral("  "));
    EXPECT_FALSE(row.addButton()->isVisibleTo(&row));
    // Commas and semicolons part the words and blanks don't: "Linus  Torvalds " stays one entry,
    // with its inner run of blanks made one and the end trimmed, so three words come out.
    row.field()->setText(QStringLiteral("Ada, Grace;  Linus  Torvalds "));
    EXPECT_TRUE(row.addButton()->isVisibleTo(&row));
    emit row.field()->returnPressed();
    EXPECT_EQ(row.words(), (std::vector<std::string>{"Ada", "Grace", "Linus Torvalds"}));
    EXPECT_EQ(storedWords(*store_), row.words());
    EXPECT_TRUE(row.field()->text().isEmpty());
    ASSERT_TRUE(waitUntil([&] { return chipTexts(row).size() == 3; }));
    EXPECT_EQ(row.field()->placeholderText().toStdString(), "Add a word");
    EXPECT_EQ(row.field()->width(), 110);
    // Index 1 is Grace, and the store is read right after the click, so a removal is saved at once
    // and the other words keep their order.
    row.removeButtons()[1]->click();
    EXPECT_EQ(storedWords(*store_), (std::vector<std::string>{"Ada", "Linus Torvalds"}));
}

// The words walked by keyboard: the word whose remove button has the focus is ringed, Return
// removes it as Space does, and the focus goes on to the word that takes its place, then to the
// field after the last one, never out of the row.
TEST_F(VoicePageTest, AWordRemovedFromTheKeyboardIsRingedAndHandsTheFocusOn) {
    store_->set("meetings.knownWords", nlohmann::json::array({"Ada", "Grace", "Linus"}));
    KnownWordsRow row(store_.get(), std::nullopt);
    row.resize(540, 120);
    row.show();
    row.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&row));
    const auto removes = row.removeButtons();
    ASSERT_EQ(removes.size(), 3u);
    removes[0]->setFocus(Qt::TabFocusReason);
    QTest::keyClick(removes[0], Qt::Key_Tab);
    ASSERT_TRUE(removes[1]->hasFocus());
    EXPECT_TRUE(row.ringsWord(1));
    EXPECT_FALSE(row.ringsWord(0));
    // A point on the left edge halfway down the word, where its ring shows. Comparing it with the
    // same point on an unringed word avoids naming a colour that the theme may change.
    const QPoint edge(1, removes[1]->parentWidget()->height() / 2);
    EXPECT_NE(removes[1]->parentWidget()->grab().toImage().pixelColor(edge),
              removes[0]->parentWidget()->grab().toImage().pixelColor(edge));

    QTest::keyClick(removes[1], Qt::Key_Return);
    EXPECT_EQ(row.words(), (std::vector<std::string>{"Ada", "Linus"}));
    // The buttons are fetched again, since the earlier list describes the row before the removal.
    // Linus has moved from index 2 to index 1, and that is where the focus must be.
    const auto after = row.removeButtons();
    ASSERT_EQ(after.size(), 2u);
    EXPECT_TRUE(after[1]->hasFocus());
    EXPECT_TRUE(row.ringsWord(1));

    QTest::keyClick(after[1], Qt::Key_Space);
    EXPECT_EQ(row.words(), (std::vector<std::string>{"Ada"}));
    // The removed word was the last one, so none took its place. The focus goes on to the field
    // and not back to Ada.
    EXPECT_TRUE(row.field()->hasFocus());
}

TEST_F(VoicePageTest, AnEqualListWritesNothingAndAListHandedInIsNeverWritten) {
    store_->set("meetings.knownWords", nlohmann::json::array({"cafe"}));
    {
        KnownWordsRow row(store_.get(), std::nullopt);
        EXPECT_EQ(row.words(), (std::vector<std::string>{"cafe"}));
        // Another process's list, to tell a write from none.
        store_->set("meetings.knownWords", nlohmann::json::array({"cafe", "marker"}));
        // Case, accents and hyphens don't make a new word: "Café", "CAFE" and "ca-fe" all count as
        // the "cafe" already held. A text of dashes alone adds nothing either, and the field is
        // emptied all the same.
        for (const char* same : {"Café", "CAFE", "ca-fe", "---", ""}) {
            row.field()->setText(QString::fromUtf8(same));
            row.add();
            EXPECT_TRUE(row.field()->text().isEmpty());
        }
        row.remove("nothing like it");
        EXPECT_EQ(storedWords(*store_), (std::vector<std::string>{"cafe", "marker"}));
        EXPECT_EQ(row.words(), (std::vector<std::string>{"cafe"}));
    }
    // A list handed in replaces the stored one for this row: adding and removing work in memory,
    // saves() is false, and the store keeps what it had.
    KnownWordsRow preview(store_.get(), std::vector<std::string>{"Ada"});
    EXPECT_FALSE(preview.saves());
    preview.field()->setText(QStringLiteral("Grace"));
    preview.add();
    preview.remove("Ada");
    EXPECT_EQ(preview.words(), (std::vector<std::string>{"Grace"}));
    EXPECT_EQ(storedWords(*store_), (std::vector<std::string>{"cafe", "marker"}));
}

TEST_F(VoicePageTest, EscapeInTheWordFieldEmptiesItAndGivesUpTheKeyboard) {
    KnownWordsRow row(store_.get(), std::nullopt);
    row.show();
    row.activateWindow();
    row.field()->setFocus();
    ASSERT_TRUE(waitUntil([&] { return row.field()->hasFocus(); }));
    row.field()->setText(QStringLiteral("Ada"));
    QTest::keyClick(row.field(), Qt::Key_Escape);
    EXPECT_TRUE(row.field()->text().isEmpty());
    EXPECT_FALSE(row.field()->hasFocus());
    // Asks for the key itself, because storedWords() would give an empty list even if an empty one
    // had been saved.
    EXPECT_FALSE(store_->contains("meetings.knownWords"));
}

TEST_F(VoicePageTest, TheSheetStoresEachChangeAndBackToDefaultPutsTheBuiltInTextBack) {
    int done = 0;
    CleanupInstructionsSheet sheet(models_, [&] { ++done; });
    sheet.show();
    const std::string builtIn(TranscriptCleanup::defaultInstructions());
    EXPECT_EQ(sheet.editor()->toPlainText().toStdString(), builtIn);
    EXPECT_FALSE(sheet.backToDefault()->isEnabled());
    sheet.editor()->moveCursor(QTextCursor::End);
    // Typed at the end, so the expected text is the built-in one plus "!". The change reaches the
    // models as it is typed, without closing the sheet.
    sheet.editor()->insertPlainText(QStringLiteral("!"));
    EXPECT_EQ(models_.state().cleanupInstructions, builtIn + "!");
    EXPECT_TRUE(sheet.backToDefault()->isEnabled());
    sheet.backToDefault()->click();
    EXPECT_EQ(models_.state().cleanupInstructions, builtIn);
    // Pins the length of the built-in text, counted in bytes as std::string does. Whoever edits
    // that text has to change this number with it.
    EXPECT_EQ(models_.state().cleanupInstructions.size(), 582u);
    EXPECT_FALSE(sheet.backToDefault()->isEnabled());
    sheet.editor()->clear();
    // An emptied editor is stored as it is; the built-in text comes back through the button and
    // not by itself.
    EXPECT_EQ(models_.state().cleanupInstructions, "");
    save(&sheet, "voice-sheet.png");
    // Typing, going back to the default and emptying the editor are not ways to close the sheet,
    // so the callback hasn't run.
    EXPECT_EQ(done, 0);
}

TEST_F(VoicePageTest, TheSheetClosesWithCtrlReturnOrEscapeAndReturnTypesALineBreak) {
    struct Case {
        std::string name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        bool closes;
    };
    const std::vector<Case> cases{{"Return", Qt::Key_Return, Qt::NoModifier, false},
                                  {"Ctrl+Return", Qt::Key_Return, Qt::ControlModifier, true},
                                  {"Escape", Qt::Key_Escape, Qt::NoModifier, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int done = 0;
        CleanupInstructionsSheet sheet(models_, [&] { ++done; });
        sheet.show();
        sheet.activateWindow();
        sheet.editor()->setFocus();
        ASSERT_TRUE(waitUntil([&] { return sheet.editor()->hasFocus(); }));
        // Read in each pass, because the models live through the whole test: the line break typed
        // in the first pass is still in the text when the next sheet opens.
        const std::string before = models_.state().cleanupInstructions;
        QTest::keyClick(sheet.editor(), c.key, c.modifiers);
        EXPECT_EQ(done, c.closes ? 1 : 0);
        EXPECT_EQ(sheet.isVisible(), !c.closes);
        if (!c.closes) {
            const std::string after = models_.state().cleanupInstructions;
            // One more character and one more line break together mean that Return added a break
            // and nothing else, wherever the cursor stood.
            EXPECT_EQ(after.size(), before.size() + 1);
            EXPECT_EQ(std::count(after.begin(), after.end(), '\n'), std::count(before.begin(), before.end(), '\n') + 1);
        }
    }
}

TEST_F(VoicePageTest, TheSpeechModelsStandOnThePageAndTheKeyboardReachesThem) {
    SpeechModelChoices::View view;
    view.installed = {{"openai/whisper-base", 290000000, 99}};
    view.chosenModel = view.inUse = "openai/whisper-base";
    view.download = {SpeechModelDownload::State::Phase::fetching, "openai/whisper-tiny", 60000000, 155151741, {}};
    // Declared before the page, which keeps a plain pointer to it, so it is destroyed after the
    // page.
    CannedSpeechModelChoices choices(view);
    auto shown = page(std::vector<std::string>{}, nullptr, &choices);
    ASSERT_NE(shown->speechModelRows(), nullptr);
    EXPECT_TRUE(shown->speechModelRows()->isVisibleTo(shown.get()));
    auto order = shown->focusOrder();
    // One action for each situation in the view: Tiny is being fetched and can be cancelled, Base
    // is installed and can be removed, Small is neither and can be downloaded. All must be in the
    // focus order, or the keyboard couldn't reach them.
    for (const char* name :
         {"Cancel the download of Tiny", "Remove Base", "Download Small, 971 MB", "Use a Model Folder…"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(std::any_of(order.begin(), order.end(),
                                [&](QWidget* widget) { return widget->accessibleName().toStdString() == name; }));
    }
    shown->resize(620, 1900);
    auto* cancel = shown->speechModelRows()->findChildren<QAbstractButton*>().front();
    cancel->setFocus(Qt::TabFocusReason);
    shown->ensureWidgetVisible(shown->speechModelRows());
    save(shown.get(), "voice-page-speech-models.png", 1);
    save(shown.get(), "voice-page-speech-models@2x.png", 2);
}

TEST_F(VoicePageTest, AModelFetchedBesideTheOneInUseIsAskedAboutOnThePage) {
    SpeechModelChoices::View view;
    view.installed = {{"openai/whisper-base", 290000000, 99}, {"openai/whisper-tiny", 151100000, 99}};
    view.chosenModel = view.inUse = "openai/whisper-base";
    // Installed but not the one in use, which is what makes the page ask. Both button names follow
    // from the view: Tiny comes from offered, Base from inUse.
    view.offered = "openai/whisper-tiny";
    CannedSpeechModelChoices choices(view);
    auto shown = page(std::vector<std::string>{}, nullptr, &choices);
    ASSERT_NE(shown->speechModelRows()->offerRow(), nullptr);
    auto order = shown->focusOrder();
    for (const char* name : {"Use Tiny instead of Base", "Keep Base in use"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(std::any_of(order.begin(), order.end(),
                                [&](QWidget* widget) { return widget->accessibleName().toStdString() == name; }));
    }
    shown->resize(620, 1900);
    shown->ensureWidgetVisible(shown->speechModelRows());
    save(shown.get(), "voice-page-model-offer.png", 1);
    save(shown.get(), "voice-page-model-offer@2x.png", 2);
}

TEST_F(VoicePageTest, TheDictationAndCallNotesRowsNameTheModelThatHearsThem) {
    struct Case {
        // A known model is named from its identifier, so openai/whisper-tiny reads as Whisper
        // Tiny. A model folder is named by the last part of its path, in quotes, so the folders
        // above it aren't shown.
        const char* inUse;
        const char* line;
    } cases[] = {
        {"openai/whisper-tiny", "Heard by Whisper Tiny"},
        {"openai/whisper-base", "Heard by Whisper Base"},
        {"/models/whisper-medium", "Heard by the Whisper model in “whisper-medium”"},
        {"", "Heard by PocketSphinx"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.inUse);
        SpeechModelChoices::View view;
        view.inUse = c.inUse;
        CannedSpeechModelChoices choices(view);
        auto shown = page(std::vector<std::string>{}, nullptr, &choices);
        std::optional<QString> dictation;
        std::optional<QString> callNotes;
        for (auto* row : shown->findChildren<LookRow*>()) {
            if (row->title() == QStringLiteral("Hold to dictate")) dictation = row->subtitle();
            if (row->title() == QStringLiteral("Call notes")) callNotes = row->subtitle();
        }
        // Fails both when a row wasn't found and when it has no subtitle, as either leaves the
        // optional empty; the lines below read the values without asking again.
        ASSERT_TRUE(dictation && callNotes);
        EXPECT_EQ(dictation->toStdString(), c.line);
        // This row says something of its own before the separator, so just the end is compared.
        // The line is read as UTF-8 because one case has curly quotes.
        EXPECT_TRUE(callNotes->endsWith(QStringLiteral(" · ") + QString::fromUtf8(c.line))) << callNotes->toStdString();
        if (std::string(c.inUse) == "openai/whisper-tiny") {
            shown->resize(620, 900);
            save(shown.get(), "voice-page-heard-by.png", 1);
            save(shown.get(), "voice-page-heard-by@2x.png", 2);
        }
    }
}

TEST_F(VoicePageTest, PicturesAtTwoTextScales) {
    models_.edit([](VoicePageState& state) {
        state.isEnabled = true;
        state.cleanupAvailability = ModelAvailability::ready();
        state.modelAvailability = ModelAvailability::ready();
        state.modelAddress = "http://127.0.0.1:8080";
        // One missing grant, so the pictures also show the permission rows in their unfinished
        // state.
        state.readiness.canType = false;
    });
    for (double scale : {1.0, 1.4}) {
        // Set before the page is built, so its fonts and measures are made at this scale.
        Theme::setTextScale(scale);
        auto shown = page(std::vector<std::string>{"Ada", "Grace"});
        shown->setMoreOptionsOpen(true);
        shown->resize(620, 2400);
        ASSERT_NE(shown->howToTidyRow(), nullptr);
        settle();
        // The title is 12 pixels at scale 1.0; at 1.4 it is 16.8, which rounds to 17. Cutting off
        // the fraction would give 16 and fail.
        EXPECT_EQ(shown->howToTidyRow()->titleLabel()->font().pixelSize(), int(std::lround(12 * scale)));
        save(shown.get(), scale == 1.0 ? "voice-page-more.png" : "voice-page-more-large.png");
    }
}

}  // namespace
}  // namespace corvane
