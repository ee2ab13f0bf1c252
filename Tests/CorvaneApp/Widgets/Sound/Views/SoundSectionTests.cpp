/*
 * Drives the sound card and its widget over real models that read a fake audio server, a clock
 * moved by hand and a defaults file in a temporary home. The fixture fills the fake, then starts
 * the output model; a test builds a view on that model, clicks it or edits the fake, and reads the
 * outcome from both the view and the fake. Editing the fake alone changes nothing on screen: the
 * edit has to be followed by tellChanges(), start() or the mixer's refresh(). The mixer is
 * optional, and tests about the output alone pass nullptr for it.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>

#include "CorvaneApp/Services/DiagnosticLogRules/OwnerLogs.hpp"
#include "CorvaneApp/Widgets/Sound/AppVolumeModel.hpp"
#include "CorvaneApp/Widgets/Sound/AudioOutputModel.hpp"
#include "CorvaneApp/Widgets/Sound/SoundWidgetModel.hpp"
#include "CorvaneApp/Widgets/Sound/Views/SoundViews.hpp"
#include "CorvaneApp/Widgets/Sound/Views/SoundWidget.hpp"
#include "CorvaneApp/Widgets/WidgetPictures.hpp"
#include "Platform/Defaults/DefaultsStore.hpp"
#include "Support/Fakes/FakeAudioDevices.hpp"
#include "Support/Island/HandClock.hpp"
#include "Support/Sound/FakeRunningApplications.hpp"
#include "Support/TestEnvironment.hpp"
#include "Support/Wait.hpp"

namespace corvane {
namespace {

// The constant is there for its initialiser, which registers the environment before main runs the
// tests. GoogleTest takes ownership of the pointer, so it must not be deleted here.
const auto* const environment = ::testing::AddGlobalTestEnvironment(new test::WidgetViewsEnvironment);
using T = AudioOutputDevice::Transport;
constexpr uint32_t kFull = AudioDevices::kNormalVolume;

// GoogleTest builds a new fixture for each test, so edits to the fake never carry over from one
// test to another. Within a test they do, which is why the table test below cleans up between its
// cases.
class SoundSectionTest : public test::IsolatedTest {
protected:
    SoundSectionTest()
        : defaults(home.root() / "defaults.json"),
          clock(Date{1'800'000'000}),
          diagnostics(gate, home.root() / "appvolume.log"),
          held(home.root() / "held-volumes.json") {
        // Two outputs are the smallest list that still offers a choice; with one the control can't
        // switch.
        audio.outputList = {{"desk", "Desk speakers", T::builtIn}, {"headset", "Headset", T::usb}};
        audio.current = "desk";
        audio.level = 0.5f;
        // Comes last because output was built while the fake was still empty; starting it now lets
        // it find both devices and the level of 0.5.
        output.start();
    }

    // Returns a model that is not yet started, so a test can add streams first and then call
    // start(). The services point at members of the fixture, so the model must be gone before the
    // fixture is; a local unique_ptr in the test body sees to that.
    std::unique_ptr<AppVolumeModel> makeMixer() {
        // Set before the model is built, so the mixer finds itself switched on in the store.
        defaults.set(AppVolumeModel::kEnabledKey, true);
        AppVolumeModel::Services services;
        services.devices = &audio;
        services.defaults = &defaults;
        services.clock = &clock;
        services.running = [this] { return std::make_unique<test::FakeRunningApplications>(apps); };
        services.diagnostics = &diagnostics;
        services.held = &held;
        // Answers no for every application, so none of the made-up ones is taken for this program
        // itself.
        services.isSelf = [](const RunningApp&) { return false; };
        return std::make_unique<AppVolumeModel>(std::move(services));
    }
    // Application n plays stream n from process 100 + n.
    void play(int n, const std::string& id, const std::string& name) {
        // The pid is the one value that the two records below share, and so what ties a stream to
        // its application: play(1, ...) gives both of them 101.
        const auto pid = pid_t(100 + n);
        apps[pid] = RunningApp{pid, id, name, "", true};
        // The stream is put on "desk" whatever the current output is, even in the combined case
        // below. Both channels start at full volume.
        audio.streamList.push_back({uint32_t(n), pid, std::nullopt, "player", true, "desk", {kFull, kFull}});
    }

    test::FakeAudioDevices audio;
    DefaultsStore defaults;
    test::HandClock clock;
    // Left closed: these views write no log.
    OwnerLogs gate;
    AppVolumeDiagnostics diagnostics;
    HeldVolumes held;
    std::map<pid_t, RunningApp> apps;
    // Built from audio and clock, so it has to stay declared after them: members are built in this
    // order and destroyed in reverse.
    AudioOutputModel output{audio, clock, nullptr, nullptr};
    SoundWidgetModel sound{defaults};
};

TEST_F(SoundSectionTest, ThePillOpensTheChooserAndAPickSwitchesAndClosesIt) {
    auto* view = new SoundSectionView({&output, nullptr, &sound});
    test::PictureHost host(view, 320);
    OutputDeviceControl* pill = view->header()->control();
    ASSERT_NE(pill, nullptr);
    EXPECT_EQ(pill->text(), QStringLiteral("Desk speakers"));
    EXPECT_TRUE(pill->canSwitch());
    EXPECT_EQ(view->chooser(), nullptr);
    pill->click();
    EXPECT_TRUE(view->choosing());
    ASSERT_NE(view->chooser(), nullptr);
    // The open chooser may not have its full height at once, so the test polls until it matches
    // the size hint; a picture taken earlier could show it part open.
    ASSERT_TRUE(test::waitUntil([&] { return view->chooser()->height() == view->chooser()->sizeHint().height(); }));
    test::PictureHost::layOut(view, 320);
    test::picture(view, "sound-card-chooser-open");
    ASSERT_EQ(view->chooser()->rows().size(), 2u);
    EXPECT_EQ(view->chooser()->rows()[0]->choice(), (OutputChoice{"desk", "Desk speakers", true}));
    EXPECT_EQ(view->header()->control()->toolTip(), QStringLiteral("Close the list of outputs"));
    // Row 1 is the headset, as rows follow the order of outputList. One click has to do three
    // things: switch the server, update the model's name and close the chooser.
    view->chooser()->rows()[1]->click();
    EXPECT_EQ(audio.current, "headset");
    EXPECT_EQ(output.currentDeviceName(), "Headset");
    EXPECT_FALSE(view->choosing());
    EXPECT_EQ(view->header()->control()->text(), QStringLiteral("Headset"));
}

TEST_F(SoundSectionTest, TheChooserClosesAsOutputsGo) {
    audio.outputList.push_back({"hdmi", "Television", T::hdmi});
    // Started again because the constructor's start() saw only two outputs.
    output.start();
    auto* view = new SoundSectionView({&output, nullptr, &sound});
    test::PictureHost host(view, 320);
    view->header()->control()->click();
    ASSERT_TRUE(view->choosing());
    audio.outputList.pop_back();
    audio.tellChanges();
    EXPECT_TRUE(view->choosing()) << "three to two outputs leaves it open";
    EXPECT_EQ(view->chooser()->rows().size(), 2u);
    audio.outputList.erase(audio.outputList.begin());  // the current one goes: the server moves on
    // The fake doesn't pick a new current output by itself. It is set before tellChanges() so that
    // the model never reads a current device that is missing from the list.
    audio.current = "headset";
    audio.tellChanges();
    EXPECT_FALSE(view->choosing()) << "one output left: nothing to choose";
    EXPECT_EQ(view->chooser(), nullptr);
    ASSERT_NE(view->header()->control(), nullptr);
    // The control stays as a plain label: no switching, an empty chevron, and a tooltip that names
    // the output instead of offering the list.
    EXPECT_FALSE(view->header()->control()->canSwitch());
    EXPECT_EQ(view->header()->control()->chevron(), QString());
    EXPECT_EQ(view->header()->control()->toolTip(), QStringLiteral("Playing through Headset"));
}

TEST_F(SoundSectionTest, LeavingTheIslandClosesTheChooser) {
    auto* view = new SoundSectionView({&output, nullptr, &sound});
    test::PictureHost host(view, 320);
    view->header()->control()->click();
    ASSERT_TRUE(view->choosing());
    host.window.hide();
    // Checked while the window is still hidden, so it is the hiding that closes the chooser, not
    // the next showing.
    EXPECT_FALSE(view->choosing());
    host.window.show();
    EXPECT_EQ(view->chooser(), nullptr) << "the card comes back closed";
}

TEST_F(SoundSectionTest, TheOutputRowSetsTheVolumeAndItsGlyphMutes) {
    auto* view = new SoundSectionView({&output, nullptr, &sound});
    test::PictureHost host(view, 320);
    test::picture(view, "sound-card-output-only");
    LevelRows* rows = view->console()->console()->rows();
    ASSERT_NE(rows, nullptr);
    ASSERT_NE(rows->outputRow(), nullptr);
    EXPECT_TRUE(rows->appRows().empty());
    LevelBar* bar = rows->outputRow()->bar();
    // A press a third of the way along the bar asks for a level of 1/3, which reads as 33%.
    // sendEvent delivers before it returns, so the checks need no wait.
    QMouseEvent down(QEvent::MouseButtonPress, QPointF(bar->width() / 3.0, 5), bar->mapToGlobal(QPointF(0, 5)),
                     Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(bar, &down);
    ASSERT_TRUE(audio.level.has_value());
    EXPECT_NEAR(*audio.level, 1.0 / 3, 0.01);
    EXPECT_EQ(rows->outputRow()->bar()->valueText(), QStringLiteral("33%"));

    LevelGlyph* glyph = rows->outputRow()->glyph();
    ASSERT_TRUE(glyph->isButton());
    EXPECT_EQ(glyph->help(), QStringLiteral("Mute Volume"));
    // The glyph acts on the release, so no press is sent. The event lives on the stack and is sent
    // a second time below, where it undoes the mute.
    QMouseEvent up(QEvent::MouseButtonRelease, QPointF(8, 8), glyph->mapToGlobal(QPointF(8, 8)), Qt::LeftButton,
                   Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(glyph, &up);
    EXPECT_TRUE(audio.muted);
    EXPECT_EQ(rows->outputRow()->bar()->valueText(), QStringLiteral("Muted"));
    EXPECT_EQ(rows->outputRow()->levelSource().symbol, "speaker.slash.fill");
    test::picture(view, "sound-card-output-muted");
    QCoreApplication::sendEvent(rows->outputRow()->glyph(), &up);
    EXPECT_FALSE(audio.muted);
}

TEST_F(SoundSectionTest, AnOutputWithoutAVolumeShowsTheNoteUntilAnAppPlays) {
    audio.level = std::nullopt;
    // The fixture already started the model with a level of 0.5; this start makes it see that the
    // output has none.
    output.start();
    auto mixer = makeMixer();
    mixer->start();
    auto* view = new SoundSectionView({&output, mixer.get(), &sound});
    test::PictureHost host(view, 320);
    EXPECT_NE(view->note(), nullptr);
    EXPECT_EQ(view->console()->console()->rows(), nullptr) << "no volume and no application: no rows";
    test::picture(view, "sound-card-own-volume");
    play(1, "org.browser", "Browser");
    // play() only edits the fakes. The refresh makes the mixer find the new stream, and the view
    // that is already open follows without being rebuilt.
    mixer->refresh();
    EXPECT_EQ(view->note(), nullptr) << "an application's place takes the note away";
    ASSERT_NE(view->console()->console()->rows(), nullptr);
    EXPECT_EQ(view->console()->console()->rows()->outputRow(), nullptr);
    EXPECT_EQ(view->console()->console()->rows()->appRows().size(), 1u);
}

// At most four applications get a row and the rest are counted in the note: six playing give 4
// rows and "+2 more apps", five give 4 and "+1 more app" in the singular.
TEST_F(SoundSectionTest, PlacesNoticeAndHiddenCountOverTheModels) {
    struct Case {
        const char* name;
        int playing;
        bool combined;
        size_t rows;
        const char* note;
        std::optional<CardNotice> notice;
    };
    for (const Case& c :
         {Case{"one", 1, false, 1, "", std::nullopt}, Case{"six", 6, false, 4, "+2 more apps playing", std::nullopt},
          Case{"five", 5, false, 4, "+1 more app playing", std::nullopt},
          Case{"refused on a combined output", 2, true, 2, "", CardNotice::multiOutput}}) {
        SCOPED_TRACE(c.name);
        // One fixture serves all the cases, so what the last one played has to go first.
        audio.streamList.clear();
        apps.clear();
        audio.combined.clear();
        if (c.combined) {
            audio.outputList.push_back({"both", "Both", T::aggregate});
            audio.combined["both"] = {"desk", "headset"};
            audio.current = "both";
            audio.tellChanges();
        }
        // Six names, so no case may have more than six applications playing.
        const char* names[] = {"Alpha", "Beta", "Gamma", "Delta", "Epsilon", "Zeta"};
        for (int i = 0; i < c.playing; ++i) play(i + 1, std::string("org.") + names[i], names[i]);
        auto mixer = makeMixer();
        mixer->start();
        // The notice comes from a refused change, so the test has to try one: an application's
        // gain can't be set while the output combines several devices.
        if (c.combined) mixer->setGain(0.5f, mixer->apps().front());
        auto* view = new SoundSectionView({&output, mixer.get(), &sound});
        test::PictureHost host(view, 320);
        LevelConsole* console = view->console()->console();
        ASSERT_NE(console->rows(), nullptr);
        EXPECT_EQ(console->rows()->appRows().size(), c.rows);
        EXPECT_EQ(console->rows()->note()->shownText(), QString::fromUtf8(c.note));
        EXPECT_EQ(console->notice()->notice(), c.notice);
        if (c.combined) {
            EXPECT_FALSE(console->rows()->appRows()[0]->levelSource().failure.has_value())
                << "the refusal is the notice's, not a line under the row";
            test::picture(view, "sound-card-combined-output");
            audio.outputList.pop_back();
            audio.current = "desk";
            audio.tellChanges();
        } else if (c.playing == 6) {
            test::picture(view, "sound-card-six-apps");
        }
        // The view holds a plain pointer to the mixer, so it must go before the mixer does.
        delete view;
        mixer.reset();
    }
}

TEST_F(SoundSectionTest, TheWidgetOffersItsCardOnlyWhileOnAndSomethingShows) {
    SoundWidget widget({&output, nullptr, &sound});
    EXPECT_EQ(widget.id(), "sound");
    EXPECT_TRUE(widget.isEnabled());
    EXPECT_TRUE(bool(widget.panelSection()));
    sound.setEnabled(false);
    EXPECT_FALSE(bool(widget.panelSection()));
    sound.setEnabled(true);
    // The list, the current device and the level are all emptied, and the widget has no mixer, so
    // nothing is left that could fill a card.
    audio.outputList.clear();
    audio.current.reset();
    audio.level.reset();
    audio.tellChanges();
    EXPECT_FALSE(output.hasRow());
    EXPECT_FALSE(bool(widget.panelSection())) << "no output row, no place and no device: nothing to show";
}

TEST_F(SoundSectionTest, TheConsoleLookFollowsTheWidgetModel) {
    // A separate model over the same store, built with an explicit second argument, unlike the
    // fixture's own.
    SoundWidgetModel threshold(defaults, 1);
    auto* view = new SoundSectionView({&output, nullptr, &threshold});
    test::PictureHost host(view, 320);
    EXPECT_EQ(view->console()->console()->form(), AppMix::Form::rows);
    // This call alone turns the open view from rows to the console, where the output sits in a
    // column instead of a row.
    threshold.setPanelVisible(true, 1);
    EXPECT_EQ(view->console()->console()->form(), AppMix::Form::console);
    ASSERT_NE(view->console()->console()->outputColumn(), nullptr);
    EXPECT_EQ(view->console()->console()->outputColumn()->label(), QStringLiteral("Output"));
}

}  // namespace
}  // namespace corvane
