/*
 * Runs the clipboard settings page over a real ClipboardWidgetModel, with fakes for the desktop
 * clipboard, clock, paste service and key grabs, and with files below the test's own home. A copy
 * travels from the fake clipboard into the model when the clock is advanced by one poll; the model
 * records or skips it, and the test then reads the page's rows, chips and cards. In the other
 * direction, clicks on the page are checked in the model and in the defaults it writes. Language,
 * environment and application list must be ready before the model and page are built, which SetUp
 * takes care of.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <filesystem>

#include "Clipboard/ClipboardStore.hpp"
#include "CorvaneApp/IslandModel/Moments.hpp"
#include "CorvaneApp/Services/HotkeyRules/GlobalHotkey.hpp"
#include "CorvaneApp/Settings/HotkeyRecorder.hpp"
#include "CorvaneApp/Settings/Look/LookControls.hpp"
#include "CorvaneApp/Settings/Look/LookLabels.hpp"
#include "CorvaneApp/Settings/Look/LookRows.hpp"
#include "CorvaneApp/Settings/Pages/Clipboard/ClipboardPage.hpp"
#include "CorvaneApp/Settings/PermissionWatch/PermissionWatch.hpp"
#include "CorvaneApp/Views/ProblemCard.hpp"
#include "CorvaneApp/Widgets/Clipboard/ClipboardWidgetModel.hpp"
#include "Platform/Applications/InstalledApplications.hpp"
#include "Platform/Defaults/DefaultsStore.hpp"
#include "Platform/Hotkeys/HotkeyGrabber.hpp"
#include "Support/Fakes/FakeDesktopClipboard.hpp"
#include "Support/Fakes/FakePasteService.hpp"
#include "Support/Island/HandClock.hpp"
#include "Support/PinnedFonts.hpp"
#include "Support/Services/Application.hpp"
#include "Support/TestEnvironment.hpp"
#include "Support/Wait.hpp"
#include "Text/Localization.hpp"

namespace corvane {
namespace {

namespace fs = std::filesystem;
using test::waitUntil;

const std::string kText = "text/plain;charset=utf-8";

// Answers each grab from one flag, so a test can make the desktop refuse a shortcut. HotkeyCenter
// holds a pointer to it, and the flag has to be set before the model asks for the key.
class Grabber final : public HotkeyGrabber {
public:
    bool taken = false;
    int32_t grab(uint32_t, uint32_t, uint32_t) override { return taken ? kTaken : kGrabbed; }
    void release(uint32_t) override {}
};

// Members are destroyed in reverse order, so the model goes before the clipboard, clock, paste
// service and hotkey center it points to. Keep it declared after them. Pages are locals of the
// tests and therefore go before the model.
class ClipboardPageTest : public test::IsolatedTest {
protected:
    void SetUp() override {
        test::usePinnedFonts();
        test::ensureApplication();
        l10n::setUp("en");
        fs::path system = home.root() / "usr-share";
        home.setEnv("XDG_DATA_DIRS", system.string());
        fs::path bin = home.root() / "bin";
        // The test's folder comes first, so its xterm is found ahead of one installed on the
        // computer, while the rest of PATH stays usable.
        home.setEnv("PATH", bin.string() + ":" + std::getenv("PATH"));
        test::writeFile(bin / "xterm", "#!/bin/sh\n");
        // A plain written file has no execute permission, and a lookup of programs along PATH can
        // pass over such a file.
        fs::permissions(bin / "xterm", fs::perms::owner_all);
        // The file name supplies the id the tests expect, debian-xterm, and Name supplies the word
        // shown to people, XTerm. The two differ on purpose, so a sentence that shows the raw id
        // fails.
        test::writeFile(system / "applications/debian-xterm.desktop",
                        "[Desktop Entry]\nType=Application\nName=XTerm\nExec=xterm\n");
        // The call takes no folders as arguments, so XDG_DATA_DIRS and PATH have to be set above
        // it.
        applications = InstalledApplications::fromDesktopEntries();

        ClipboardWidgetModel::Services services;
        services.clipboard = &clipboard;
        services.clock = &clock;
        // The lambda reads the field at each call, so a test can change the application in front
        // between two copies.
        services.frontApplication = [this] { return front; };
        services.paste = &paste;
        services.hotkeys = &center;
        services.moments = &moments;
        services.storeFile = home.root() / "state" / "clipboard.json";
        model = std::make_unique<ClipboardWidgetModel>(defaults, ClipboardHistory{}, std::move(services));
        model->start();
    }

    // Builds a page whose outside actions only leave traces in the fixture: a counter for the
    // accessibility action, the folder to reveal, and the preset path in place of a file dialog.
    // Without a watch the page gets no permission readings. The page is shown at a fixed size so
    // its rows are laid out.
    std::unique_ptr<ClipboardPage> page(PermissionWatch* watch = nullptr) {
        ClipboardPage::Services services;
        services.model = model.get();
        services.defaults = &defaults;
        services.applications = applications.get();
        services.watch = watch;
        services.openAccessibility = [this] { ++openedAccessibility; };
        services.revealFolder = [this](const fs::path& folder) { revealed = folder; };
        services.pickApplication = [this](QWidget*) { return picked; };
        auto made = std::make_unique<ClipboardPage>(std::move(services));
        made->resize(620, 1200);
        made->show();
        return made;
    }

    // Offers the text and moves the clock by exactly one poll interval, which is when the started
    // model looks at the clipboard. An offer without the advance would go unnoticed.
    void copied(const std::string& text) {
        clipboard.offer({{kText}, text, {}, {}});
        clock.advance(ClipboardWidgetModel::pollSeconds);
    }

    void save(QWidget* widget, const std::string& name) {
        // Pending layout requests (fonts rescaled on polish, rows rebuilt) settle first.
        for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
        // The picture has twice the pixels in each direction, 1240 by 2400 for a 620 by 1200 page.
        // The ratio of 2 set below keeps drawing in the page's own coordinates, so the result is
        // sharper, not a page in one corner.
        QPixmap pixmap(widget->size() * 2);
        pixmap.setDevicePixelRatio(2);
        widget->render(&pixmap);
        // ASSERT leaves only this helper. A failed save marks the test as failed, but the caller
        // carries on.
        ASSERT_TRUE(pixmap.save(QString::fromStdString((test::screensFolder() / name).string())));
    }

    DefaultsStore defaults{home.root() / "defaults.json"};
    test::FakeDesktopClipboard clipboard;
    test::HandClock clock{Date{1'800'000'000}};
    test::FakePasteService paste;
    Grabber grabber;
    HotkeyCenter center{&grabber};
    Moments moments;
    // The source of each copy unless a test replaces it. It is on no ignore list, so its copies
    // are recorded.
    std::optional<FrontApplication> front = FrontApplication{"org.example.Editor", "Editor"};
    std::unique_ptr<InstalledApplications> applications;
    std::unique_ptr<ClipboardWidgetModel> model;
    int openedAccessibility = 0;
    // Empty until the page asks to reveal a folder, which tells "never asked" apart from any path.
    std::optional<fs::path> revealed;
    std::optional<fs::path> picked;
};

// The id doubles as the text and as the source of the fingerprint, so items with different ids
// also differ in content.
ClipboardItem textItem(const std::string& id, bool pinned) {
    ClipboardItem item;
    item.id = id;
    item.payload = ClipboardItem::Text{id};
    item.fingerprint = ClipboardItem::textFingerprint(id);
    item.pinned = pinned;
    return item;
}

TEST_F(ClipboardPageTest, StoredSummaryCountsItemsAndPinnedOnes) {
    // Pins the first `pinned` items: with 12 and 3, items 0 to 2 are pinned and 3 to 11 are not.
    auto history = [](int items, int pinned) {
        std::vector<ClipboardItem> list;
        for (int i = 0; i < items; ++i) list.push_back(textItem("item " + std::to_string(i), i < pinned));
        return ClipboardHistory(std::move(list));
    };
    EXPECT_EQ(ClipboardPage::storedSummary(ClipboardHistory{}), "nothing yet");
    EXPECT_EQ(ClipboardPage::storedSummary(history(1, 0)), "1 item");
    EXPECT_EQ(ClipboardPage::storedSummary(history(5, 0)), "5 items");
    // The first number is the whole history with the pinned items included, so it reads 12 and not
    // 9.
    EXPECT_EQ(ClipboardPage::storedSummary(history(12, 3)), "12 items · 3 pinned");
}

TEST_F(ClipboardPageTest, SkipSentencesNameTheApplicationAsTheDesktopDoes) {
    struct Case {
        ClipboardSkipReason reason;
        const char* words;
    };
    const Case cases[] = {
        {{ClipboardSkipReason::IgnoredApp{"debian-xterm"}}, "it came from XTerm, which is never recorded"},
        {{ClipboardSkipReason::MarkedPrivate{"x-kde-passwordManagerHint"}}, "the app it came from marked it private"},
        {{ClipboardSkipReason::IgnoredType{"com.agilebits.onepassword"}}, "it came from a password manager"},
        {{ClipboardSkipReason::Empty{}}, "there was nothing in it to keep"},
        {{ClipboardSkipReason::Unsupported{}}, "it wasn't text, a picture or a file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.words);
        EXPECT_EQ(ClipboardPage::describe(c.reason, applications.get()), c.words);
    }
    // Only the start is compared, which leaves the wording of the size in the brackets open.
    EXPECT_TRUE(ClipboardPage::describe({ClipboardSkipReason::TooLarge{3'000'000}}, applications.get())
                    .starts_with("it was too large to keep ("));
    // Without the installed applications at hand, a known id still reads as its name, never as
    // the id itself.
    EXPECT_EQ(ClipboardPage::describe({ClipboardSkipReason::IgnoredApp{"org.gnome.seahorse.Application"}}, nullptr),
              "it came from Passwords and Keys, which is never recorded");
}

// The id is the path below the applications folder, with slashes turned into dashes and the
// .desktop ending dropped. It must equal the id capture reports for the front application, or an
// added app would not be skipped.
TEST_F(ClipboardPageTest, AnEntryFileGivesTheIdCaptureUses) {
    const fs::path system = home.root() / "usr-share" / "applications";
    EXPECT_EQ(ClipboardPage::appId(system / "debian-xterm.desktop", applications.get()), "debian-xterm");
    // Without the installed list the path alone decides: kde/org.kde.kate.desktop below
    // applications becomes kde-org.kde.kate.
    EXPECT_EQ(ClipboardPage::appId(home.root() / "x/applications/kde/org.kde.kate.desktop", nullptr),
              "kde-org.kde.kate");
    EXPECT_EQ(ClipboardPage::appId(home.root() / "notes.txt", applications.get()), std::nullopt);
    // The ending is right, but the file lies under no applications folder and there is no list to
    // look it up in, so no id can be formed.
    EXPECT_EQ(ClipboardPage::appId(home.root() / "loose.desktop", nullptr), std::nullopt);
}

TEST_F(ClipboardPageTest, AddingAnAppMakesAChipAndItsCopiesAreSkipped) {
    auto shown = page();
    picked = home.root() / "usr-share" / "applications" / "debian-xterm.desktop";
    shown->addApplication();
    EXPECT_EQ(model->extraIgnoredApps(), std::vector<std::string>{"debian-xterm"});
    EXPECT_EQ(defaults.value(ClipboardWidgetModel::ignoredAppsKey), nlohmann::json({"debian-xterm"}));
    // back() on an empty vector is undefined, so the test stops here if there are no chips.
    ASSERT_FALSE(shown->chipIds().empty());
    // Chips for the person's own apps follow the built-in ones, which puts the newest at the end.
    EXPECT_EQ(shown->chipIds().back(), "debian-xterm");
    // The chip is looked up by its accessible name, which also proves that a screen reader hears
    // both the application's name and who added it.
    bool chip = false;
    for (auto* widget : shown->findChildren<QWidget*>())
        if (widget->accessibleName().toStdString() == "XTerm, added by you") chip = true;
    EXPECT_TRUE(chip);

    // The same entry again adds nothing; turning the built-in list off leaves only the person's chip.
    shown->addApplication();
    EXPECT_EQ(model->extraIgnoredApps().size(), 1u);
    model->setIgnoresPasswordManagerTypes(false);
    EXPECT_EQ(shown->chipIds(), std::vector<std::string>{"debian-xterm"});

    // isVisibleTo asks whether the row would show along with the page, so the answer does not
    // depend on the window really being on a screen.
    EXPECT_FALSE(shown->lastSkipRow()->isVisibleTo(shown.get()));
    // The change has to come before copied(), because the poll inside it decides which application
    // the text is put down to.
    front = FrontApplication{"debian-xterm", "XTerm"};
    copied("selected in the terminal");
    ASSERT_TRUE(model->lastSkip().has_value());
    EXPECT_TRUE(shown->lastSkipRow()->isVisibleTo(shown.get()));
    auto* value = shown->lastSkipRow()->findChild<LookValue*>();
    ASSERT_TRUE(value);
    EXPECT_EQ(value->text().toStdString(), "it came from XTerm, which is never recorded");
}

TEST_F(ClipboardPageTest, HistoryOffDimsOnlyWhatNeedsIt) {
    auto shown = page();
    copied("one");
    EXPECT_TRUE(shown->keepRow()->isEnabled());
    // Clicking the real toggle covers the whole way from the row through the model to the stored
    // default.
    shown->recordRow()->toggle()->click();
    EXPECT_FALSE(model->isEnabled());
    EXPECT_EQ(defaults.value(ClipboardWidgetModel::enabledKey), nlohmann::json(false));
    EXPECT_FALSE(shown->keepRow()->isEnabled());
    EXPECT_FALSE(shown->shortcutRow()->isEnabled());
    EXPECT_FALSE(shown->recorder()->isEnabled());
    // What is already stored can still be cleared or pasted while recording is off, so these two
    // rows stay usable.
    EXPECT_TRUE(shown->storedRow()->isEnabled());
    EXPECT_TRUE(shown->autoPasteRow()->isEnabled());
    copied("two");
    EXPECT_EQ(model->history().items.size(), 1u) << "nothing new is recorded while off";
}

TEST_F(ClipboardPageTest, KeepAndClearWorkOnTheStoredHistory) {
    auto shown = page();
    // With nothing stored there is nothing to clear, so the button starts out disabled.
    EXPECT_FALSE(shown->storedRow()->findChildren<LookButton*>().at(0)->isEnabled());
    for (int i = 0; i < 55; ++i) copied("text " + std::to_string(i));
    model->togglePin(model->history().items.back());
    shown->pick(50);
    EXPECT_EQ(model->capacity(), 50);
    // The limit counts unpinned items only: 50 of them plus the pinned one make 51.
    EXPECT_EQ(model->history().items.size(), 51u) << "50 unpinned and the pinned one";
    EXPECT_EQ(shown->storedRow()->subtitle()->toStdString(), "51 items · 1 pinned");

    shown->askToClearAll();
    // askToClearAll() returns while the question is still open, which is what lets the test press
    // its buttons from here.
    QMessageBox* question = shown->clearAllQuestion();
    ASSERT_TRUE(question);
    EXPECT_EQ(question->text().toStdString(), "Delete all clipboard history?");
    QAbstractButton* cancel = nullptr;
    QAbstractButton* remove = nullptr;
    for (auto* button : question->buttons()) {
        if (button->text().toStdString() == "Cancel") cancel = button;
        if (button->text().toStdString() == "Delete all") remove = button;
    }
    ASSERT_TRUE(cancel && remove);
    cancel->click();
    EXPECT_EQ(model->history().items.size(), 51u);
    // The question goes away some time after the click. Waiting until it is gone makes sure that
    // the next lookup finds the new question and not the cancelled one.
    ASSERT_TRUE(waitUntil([&] { return shown->clearAllQuestion() == nullptr; }));
    shown->askToClearAll();
    for (auto* button : shown->clearAllQuestion()->buttons())
        if (button->text().toStdString() == "Delete all") button->click();
    EXPECT_TRUE(model->history().items.empty());
    EXPECT_EQ(shown->storedRow()->subtitle()->toStdString(), "nothing yet");
    // The count is taken before the clock moves, so the wait below can only be satisfied by a save
    // that comes after the clearing.
    const int saved = model->savedCount();
    // Saves are held back by this delay, and the hand clock has to pass it before anything is
    // written.
    clock.advance(ClipboardWidgetModel::saveDelaySeconds);
    ASSERT_TRUE(waitUntil([&] { return model->savedCount() > saved; }));
    // A fresh store reads the file itself, so this checks what is on disk and not what the model
    // holds in memory.
    EXPECT_TRUE(ClipboardStore(home.root() / "state" / "clipboard.json").load().items.empty());
    EXPECT_FALSE(fs::exists(home.root() / "state" / "clipboard-images")) << "no empty picture folder is left";
    for (auto* button : shown->storedRow()->findChildren<LookButton*>()) EXPECT_FALSE(button->isEnabled());
}

TEST_F(ClipboardPageTest, RefusedShortcutShowsItsCardOnlyWhileHistoryIsOn) {
    auto shown = page();
    EXPECT_EQ(shown->hotkeyCard(), nullptr);
    // Set before setHotkey(), since the grab is tried when the key is set.
    grabber.taken = true;
    model->setHotkey({9, GlobalHotkey::Binding::kControl | GlobalHotkey::Binding::kOption});
    ASSERT_TRUE(model->hotkeyError().has_value());
    ASSERT_TRUE(shown->hotkeyCard());
    EXPECT_EQ(shown->hotkeyCard()->fields().sentence, *model->hotkeyError());
    const auto stored = defaults.data(ClipboardWidgetModel::hotkeyKey);
    ASSERT_TRUE(stored.has_value());
    // Both sides are parsed, so spacing and key order do not matter. 6144 is kControl and kOption
    // joined in one number.
    EXPECT_EQ(nlohmann::json::parse(*stored), nlohmann::json::parse(R"({"keyCode":9,"carbonModifiers":6144})"))
        << "the refused key stays stored";
    model->setEnabled(false);
    // The key is still refused, but with history off it has no use, so the card goes.
    EXPECT_EQ(shown->hotkeyCard(), nullptr);
}

TEST_F(ClipboardPageTest, AutomaticPasteWithoutXTestShowsTheCardThatLeadsToPermissions) {
    // The watch may call its reader from another thread, so `desktop` is read and written under
    // this lock. Both are declared before the watch and so outlive it.
    std::mutex lock;
    PermissionSnapshot desktop;
    PermissionWatch watch(
        [&] {
            std::lock_guard guard(lock);
            return desktop;
        },
        20);
    auto shown = page(&watch);
    // The card depends on a reading, so the first one must have arrived before its absence means
    // anything.
    ASSERT_TRUE(waitUntil([&] { return watch.latest().has_value(); }));
    // Synthetic input is missing already, but nobody needs it while automatic paste is off.
    EXPECT_FALSE(shown->accessibilityCard()->isVisibleTo(shown.get()));
    shown->autoPasteRow()->toggle()->click();
    EXPECT_TRUE(model->pastesAutomatically());
    EXPECT_EQ(shown->autoPasteRow()->subtitle()->toStdString(), "Types Ctrl+V into the app in front");
    EXPECT_TRUE(shown->accessibilityCard()->isVisibleTo(shown.get()));
    ASSERT_TRUE(shown->accessibilityCard()->offersAction());
    shown->accessibilityCard()->fields().action();
    EXPECT_EQ(openedAccessibility, 1);
    save(shown.get(), "clipboard-page-paste-card.png");
    {
        // The inner block frees the lock before the wait below. Held any longer, it would block
        // the reader and the new value could never arrive.
        std::lock_guard guard(lock);
        desktop.synthesizeInput = true;
    }
    ASSERT_TRUE(waitUntil([&] { return !shown->accessibilityCard()->isVisibleTo(shown.get()); }));
}

TEST_F(ClipboardPageTest, ShowInTheFileManagerOpensTheStoresRealFolder) {
    auto shown = page();
    shown->revealStorage();
    ASSERT_TRUE(revealed.has_value());
    // The folder is the parent of the storeFile given in SetUp, not a path the page makes up.
    EXPECT_EQ(*revealed, home.root() / "state");
    shown->setMoreOptionsOpen(true);
    save(shown.get(), "clipboard-page-more.png");
}

}  // namespace
}  // namespace corvane
