/*
 * Checks the update status rules, the UpdaterModel on top of an update framework, the settings
 * section that shows them, and the launch at login entry. The status rules are pure: an outcome
 * and the previous status give a new status, and that gives a line of text. For the model a
 * FakeFramework plays the framework, with the test calling its callbacks and then letting the Qt
 * event loop run. The login tests write a real autostart file below an isolated home folder.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>

#include "CorvaneApp/Services/QuitQuestion.hpp"
#include "CorvaneApp/Settings/Pages/General/LoginItemRules/LaunchAtLogin.hpp"
#include "CorvaneApp/Updates/UpdateRules/UpdateStatus.hpp"
#include "CorvaneApp/Updates/UpdaterModel.hpp"
#include "CorvaneApp/Updates/UpdatesSection.hpp"
#include "Support/Services/Application.hpp"
#include "Support/TestEnvironment.hpp"
#include "Support/Wait.hpp"
#include "Text/Localization.hpp"

using namespace corvane;
using corvane::test::LogCapture;

namespace {

// The language is a setting of the whole process. It is set before each test and put back
// afterwards, so a test that switches to Spanish does not affect the next one.
class English : public ::testing::Test {
protected:
    void SetUp() override { l10n::setUp("en"); }
    void TearDown() override { l10n::setUp("en"); }
};

}  // namespace

TEST(UpdateStatusRules, AfterAFinishedCycle) {
    // A status that is ready on quit wins over any code, because the download is still there to
    // install. Otherwise no code, 1001, 4007 and 4008 give quiet, 1003 and 1005 give needsMoving,
    // and another code such as 2001 gives lastCheckFailed. The old status is not kept: 4008 after
    // needsMoving ends as quiet.
    struct Case {
        const char* name;
        std::optional<long long> code;
        UpdateStatus previous;
        UpdateStatus expected;
    } cases[] = {
        {"no error", std::nullopt, UpdateStatus::lastCheckFailed(), UpdateStatus::quiet()},
        {"no update found after a failure", 1001, UpdateStatus::lastCheckFailed(), UpdateStatus::quiet()},
        {"installation cancelled", 4007, UpdateStatus::quiet(), UpdateStatus::quiet()},
        {"installation put off", 4008, UpdateStatus::needsMoving(), UpdateStatus::quiet()},
        {"disk image", 1003, UpdateStatus::quiet(), UpdateStatus::needsMoving()},
        {"translocated", 1005, UpdateStatus::quiet(), UpdateStatus::needsMoving()},
        {"any other code", 2001, UpdateStatus::quiet(), UpdateStatus::lastCheckFailed()},
        {"ready stays, whatever the code", 1003, UpdateStatus::readyOnQuit("1.3.0"),
         UpdateStatus::readyOnQuit("1.3.0")},
        {"ready stays without error", std::nullopt, UpdateStatus::readyOnQuit(""), UpdateStatus::readyOnQuit("")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(UpdateStatus::after(c.code, c.previous), c.expected);
    }
}

TEST_F(English, StatusLines) {
    const std::string didNotStart =
        "Updates couldn't start in this copy of Corvane. New versions are at https://corvane.app.";
    // The two texts are what is shown when a check can be started and when it cannot; no value
    // means no line. Only quiet and lastCheckFailed depend on this and show the checking text when
    // it cannot. An empty version gets a sentence of its own instead of a gap in the text.
    struct Case {
        UpdateStatus status;
        std::optional<std::string> canCheck;
        std::optional<std::string> cannotCheck;
    } cases[] = {
        {UpdateStatus::quiet(), std::nullopt, "Checking for updates…"},
        {UpdateStatus::lastCheckFailed(), "The last check didn't get through. Corvane tries again on its own.",
         "Checking for updates…"},
        {UpdateStatus::needsMoving(), "Move Corvane to your Applications folder to get updates.",
         "Move Corvane to your Applications folder to get updates."},
        {UpdateStatus::didNotStart(), didNotStart, didNotStart},
        {UpdateStatus::readyOnQuit("1.3.0"), "Corvane 1.3.0 is downloaded and installs when you quit Corvane.",
         "Corvane 1.3.0 is downloaded and installs when you quit Corvane."},
        {UpdateStatus::readyOnQuit(""), "A new version of Corvane is downloaded and installs when you quit Corvane.",
         "A new version of Corvane is downloaded and installs when you quit Corvane."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status.value.index());
        EXPECT_EQ(UpdateStatus::line(c.status, true), c.canCheck);
        EXPECT_EQ(UpdateStatus::line(c.status, false), c.cannotCheck);
    }
    // The line is put into words when it is asked for, so the same status follows a change of
    // language.
    l10n::setUp("es");
    EXPECT_EQ(UpdateStatus::line(UpdateStatus::readyOnQuit("1.3.0"), true),
              "Corvane 1.3.0 ya está descargado y se instala cuando salgas de Corvane.");
}

namespace {

// The public fields set what the framework answers, and the counters record what was asked of it.
// The callbacks onEvent, onStateChanged and onWillRelaunch come from the base class and are filled
// in by the model; the tests call them as the framework would.
class FakeFramework final : public UpdateFramework {
public:
    bool configured = true;
    std::optional<std::string> startProblem;
    bool automatic = true;
    std::optional<Date> last;
    bool can = true;
    int starts = 0;
    int checks = 0;
    std::vector<bool> automaticWrites;

    bool isConfigured() const override { return configured; }
    // A text is the reason why starting failed; no value means success.
    std::optional<std::string> start() override {
        ++starts;
        return startProblem;
    }
    bool checksAutomatically() const override { return automatic; }
    // The write is recorded but the answer of checksAutomatically stays the same, so a test can
    // tell whether the model remembers the value by itself.
    void setChecksAutomatically(bool on) override { automaticWrites.push_back(on); }
    std::optional<Date> lastCheck() const override { return last; }
    bool canCheck() const override { return can; }
    void checkForUpdates() override { ++checks; }
};

// Status changes arrive through the Qt event loop, which needs an application object. The quit
// flag belongs to the whole process and is reset on both sides of a test.
class UpdaterModelTest : public ::testing::Test {
protected:
    void SetUp() override {
        corvane::test::ensureApplication();
        QuitQuestion::resetForTesting();
    }
    void TearDown() override { QuitQuestion::resetForTesting(); }
};

}  // namespace

TEST_F(UpdaterModelTest, WithoutAFrameworkUpdatesAreNotOffered) {
    // A model without a framework has to accept start and checkForUpdates and do nothing.
    UpdaterModel model;
    EXPECT_FALSE(model.isAvailable());
    EXPECT_FALSE(model.canCheck());
    model.start();
    model.checkForUpdates();
    EXPECT_EQ(model.status(), UpdateStatus::quiet());

    auto unconfigured = std::make_unique<FakeFramework>();
    unconfigured->configured = false;
    // The model takes ownership, so the plain pointer is taken before the move and is valid as
    // long as the model lives.
    auto* fake = unconfigured.get();
    UpdaterModel offline(std::move(unconfigured));
    EXPECT_FALSE(offline.isAvailable());
    EXPECT_FALSE(offline.canCheck());
    offline.start();
    offline.checkForUpdates();
    // A framework that is not configured is left alone: neither call may reach it.
    EXPECT_EQ(fake->starts, 0);
    EXPECT_EQ(fake->checks, 0);
}

TEST_F(UpdaterModelTest, EventsChangeTheStatusOnALaterTurn) {
    auto framework = std::make_unique<FakeFramework>();
    auto* fake = framework.get();
    UpdaterModel model(std::move(framework));
    ASSERT_TRUE(model.isAvailable());
    EXPECT_TRUE(model.canCheck());
    int changes = 0;
    QObject::connect(&model, &UpdaterModel::changed, [&] { ++changes; });

    // The callback only queues the change, so the status is still quiet straight after it.
    fake->onEvent({UpdateFramework::Event::Kind::finished, 2001, ""});
    EXPECT_EQ(model.status(), UpdateStatus::quiet());  // not inside the callback
    ASSERT_TRUE(corvane::test::waitUntil([&] { return model.status() == UpdateStatus::lastCheckFailed(); }));
    fake->onEvent({UpdateFramework::Event::Kind::finished, 1001, ""});
    ASSERT_TRUE(corvane::test::waitUntil([&] { return model.status() == UpdateStatus::quiet(); }));
    fake->onEvent({UpdateFramework::Event::Kind::readyOnQuit, std::nullopt, "1.3.0"});
    ASSERT_TRUE(corvane::test::waitUntil([&] { return model.status() == UpdateStatus::readyOnQuit("1.3.0"); }));
    fake->onEvent({UpdateFramework::Event::Kind::finished, 1003, ""});
    // This event must change nothing, so there is no new status to wait for; running the loop once
    // gives the queued event its turn. From quiet, code 1003 would have given needsMoving.
    QCoreApplication::processEvents();
    EXPECT_EQ(model.status(), UpdateStatus::readyOnQuit("1.3.0"));
    // Four events but three signals: to lastCheckFailed, to quiet and to readyOnQuit. The last
    // event left the status as it was and is not announced.
    EXPECT_EQ(changes, 3);

    fake->can = false;
    fake->last = Date{1000};
    // Changing the fields alone tells the model nothing; it takes up the new values after this
    // callback.
    fake->onStateChanged();
    ASSERT_TRUE(corvane::test::waitUntil([&] { return !model.canCheck(); }));
    EXPECT_EQ(model.lastCheck(), Date{1000});

    model.setChecksAutomatically(false);
    model.setChecksAutomatically(false);
    // Two calls with the same value give one write. The fake still answers true, so the second
    // call is recognised by the value the model itself holds.
    EXPECT_EQ(fake->automaticWrites, std::vector<bool>{false});

    EXPECT_FALSE(QuitQuestion::onPurpose());
    fake->onWillRelaunch();
    // This callback takes effect at once, unlike the events above, since a relaunch may not leave
    // time for another turn of the loop.
    EXPECT_TRUE(QuitQuestion::onPurpose());
}

TEST_F(UpdaterModelTest, AStartThatFailsIsLoggedAndShown) {
    LogCapture log;
    auto framework = std::make_unique<FakeFramework>();
    framework->startProblem = "no feed";
    UpdaterModel model(std::move(framework));
    model.start();
    // A failed start is known when start returns, so no wait is needed here.
    EXPECT_EQ(model.status(), UpdateStatus::didNotStart());
    EXPECT_TRUE(log.contains("app", "updater did not start — no feed"));
}

TEST_F(UpdaterModelTest, SectionRows) {
    // The fixture sets no language, and the texts below are compared in English.
    l10n::setUp("en");
    bool stored = true;
    int checks = 0;
    // The first argument is a pair of functions that read and store the switch, so the section
    // keeps no setting of its own. After it come the last check, whether a check can start, the
    // status line and the action of the button.
    UpdatesSection section({[&] { return stored; }, [&](bool on) { stored = on; }}, std::nullopt, false, std::nullopt,
                           [&] { ++checks; });
    EXPECT_EQ(section.automaticSwitch()->text().toStdString(), "Check for updates automatically");
    EXPECT_TRUE(section.automaticSwitch()->isChecked());
    EXPECT_EQ(section.lastCheckedSubtitle()->text().toStdString(), "Never");
    EXPECT_EQ(section.checkNowButton()->text().toStdString(), "Check now");
    EXPECT_FALSE(section.checkNowButton()->isEnabled());
    // Without a status line there is no note at all, not an empty label.
    EXPECT_EQ(section.statusNote(), nullptr);

    // Two clicks are needed to see both directions, from true to false and back to true.
    section.automaticSwitch()->click();
    EXPECT_FALSE(stored);
    section.automaticSwitch()->click();
    EXPECT_TRUE(stored);

    UpdatesSection ready({[] { return false; }, [](bool) {}}, Date{1700000000}, true,
                         UpdateStatus::line(UpdateStatus::readyOnQuit("1.3.0"), true), [&] { ++checks; });
    EXPECT_TRUE(ready.checkNowButton()->isEnabled());
    // The counter is shared by both sections, but the first one's button is disabled and was not
    // clicked, so the count is exactly 1.
    ready.checkNowButton()->click();
    EXPECT_EQ(checks, 1);
    ASSERT_NE(ready.statusNote(), nullptr);
    EXPECT_EQ(ready.statusNote()->text().toStdString(),
              "Corvane 1.3.0 is downloaded and installs when you quit Corvane.");
    // The wording of the date depends on time zone and locale, so the test only asks that it is no
    // longer Never.
    EXPECT_NE(ready.lastCheckedSubtitle()->text().toStdString(), "Never");

    auto notes = UpdatesSection::notes();
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_TRUE(notes[0].starts_with("Corvane asks once, on its second launch"));
    EXPECT_TRUE(notes[1].ends_with("the update is refused rather than run."));
}

class LaunchAtLoginTest : public corvane::test::IsolatedTest {
protected:
    void SetUp() override { l10n::setUp("en"); }
};

TEST_F(LaunchAtLoginTest, WritesAndRemovesTheAutostartEntry) {
    auto entry = home.root() / ".config" / "autostart" / "corvane.desktop";
    EXPECT_EQ(LaunchAtLogin::entryPath(), entry);
    EXPECT_FALSE(LaunchAtLogin::isEnabled());

    // The folder has a space in its name, so the path has to be written in quotes on the Exec
    // line.
    EXPECT_EQ(LaunchAtLogin::setEnabled(true, "/opt/My Apps/bin/Corvane"), std::nullopt);
    EXPECT_TRUE(LaunchAtLogin::isEnabled());
    auto text = corvane::test::readFile(entry);
    EXPECT_NE(text.find("[Desktop Entry]\nType=Application\nName=Corvane\n"), std::string::npos);
    EXPECT_NE(text.find("\nExec=\"/opt/My Apps/bin/Corvane\"\n"), std::string::npos) << text;
    // Others may read the file and only the owner may write it; it needs no execute bit.
    EXPECT_EQ(corvane::test::modeOf(entry), 0644u);

    EXPECT_EQ(LaunchAtLogin::setEnabled(false, "/opt/My Apps/bin/Corvane"), std::nullopt);
    EXPECT_FALSE(LaunchAtLogin::isEnabled());
    // Removing an entry that is not there counts as success.
    EXPECT_EQ(LaunchAtLogin::setEnabled(false, "/x"), std::nullopt);  // already off
}

TEST_F(LaunchAtLoginTest, ExecQuotesReservedCharacters) {
    // Exec goes through two rounds of escaping and TryExec through one. For Exec, $ becomes \$
    // inside the quotes, and the backslash is then doubled as in every string value, giving \\$. A
    // percent sign is doubled because it would start a field code. TryExec takes the plain path,
    // so a space there needs no quotes and only the backslash is doubled.
    struct Case {
        const char* path;
        const char* exec;
    } cases[] = {
        {"/usr/bin/Corvane", "Exec=/usr/bin/Corvane\nTryExec=/usr/bin/Corvane\n"},
        {"/home/a b/Corvane", "TryExec=/home/a b/Corvane\n"},
        {"/home/back\\slash/Corvane", "TryExec=/home/back\\\\slash/Corvane\n"},
        {"/home/a b/Corvane", "Exec=\"/home/a b/Corvane\"\n"},
        {"/home/$HOME/Corvane", "Exec=\"/home/\\\\$HOME/Corvane\"\n"},
        {"/home/100%/Corvane", "Exec=\"/home/100%%/Corvane\"\n"},
        {"/home/q\"x/Corvane", "Exec=\"/home/q\\\\\"x/Corvane\"\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // Only a part is searched for, because each row checks one line of the entry; the whole
        // text is printed on failure.
        EXPECT_NE(LaunchAtLogin::entryText(c.path).find(c.exec), std::string::npos) << LaunchAtLogin::entryText(c.path);
    }
}

TEST_F(LaunchAtLoginTest, AFolderThatCannotBeWrittenGivesTheProblemNote) {
    // A file where the autostart folder belongs: no entry can be written, whoever runs the test.
    corvane::test::writeFile(home.root() / ".config" / "autostart", "not a folder");
    LogCapture log;
    auto note = LaunchAtLogin::setEnabled(true, "/usr/bin/Corvane");
    ASSERT_TRUE(note.has_value());
    // The caller gets the fixed note meant for the user, while the failure itself goes to the log.
    EXPECT_EQ(*note, LaunchAtLogin::problemNote());
    // The state is read from the disk and not from the last request, so a failed write still shows
    // as off.
    EXPECT_FALSE(LaunchAtLogin::isEnabled());
    EXPECT_TRUE(log.contains("app", "launch at login not changed"));
    LaunchAtLoginProblem problem{*note};
    EXPECT_STREQ(LaunchAtLoginProblem::icon, "exclamationmark.circle");
    EXPECT_FALSE(LaunchAtLoginProblem::hasButton);
    EXPECT_EQ(problem.note, *note);
}
