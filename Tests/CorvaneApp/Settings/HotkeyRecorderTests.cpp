/*
 * Drives a HotkeyRecorder with key presses sent to a neighbouring text field, as they would arrive
 * while the user records a shortcut. The fixture puts both widgets in one window and logs what the
 * recorder reports: accepted bindings in stored, and the start and end of recording in
 * grabsWithdrawn. The tests follow a recording to each of its ends (a valid shortcut, Escape, Tab,
 * stop() or a hidden window) and check that keys go to the field again after one is stored. The
 * last ones cover the release of global grabs while recording and the translation of Qt keys.
 */
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <memory>
#include <set>

#include "CorvaneApp/Settings/HotkeyRecorder.hpp"
#include "Platform/Hotkeys/HotkeyGrabber.hpp"
#include "Support/Services/Application.hpp"
#include "Support/Wait.hpp"

namespace corvane {
namespace {

using Binding = GlobalHotkey::Binding;

const Binding kStart{40, Binding::kCommand | Binding::kOption};  // Super+Alt+K

class HotkeyRecorderTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::ensureApplication();
        window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(window.get());
        field = new QLineEdit();
        // The layout hands the field to the window, which deletes it, so the fixture keeps a plain
        // pointer; the same goes for the recorder.
        layout->addWidget(field);
        recorder = new HotkeyRecorder(QStringLiteral("Keep awake"), kStart);
        layout->addWidget(recorder);
        QObject::connect(recorder, &HotkeyRecorder::bindingChanged, [this](const Binding& b) { stored.push_back(b); });
        recorder->onRecordingChanged = [this](bool on) { grabsWithdrawn.push_back(on); };
        window->show();
        window->activateWindow();
        field->setFocus();
        // Key presses go to the field, so a test starts once the window is really on screen.
        ASSERT_TRUE(test::waitUntil([&] { return field->isVisible(); }));
    }

    // A key press as the desktop delivers it: to the focused field.
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) { QTest::keyClick(field, key, modifiers); }

    std::unique_ptr<QWidget> window;
    QLineEdit* field = nullptr;
    HotkeyRecorder* recorder = nullptr;
    std::vector<Binding> stored;
    std::vector<bool> grabsWithdrawn;
};

TEST_F(HotkeyRecorderTest, RefusesBareAndShiftOnlyKeysAndStoresARealShortcut) {
    EXPECT_EQ(recorder->chipText(), QStringLiteral("Alt+Super+K"));
    recorder->start();
    EXPECT_EQ(recorder->chipText(), QStringLiteral("Press keys…"));

    press(Qt::Key_A);
    // A refused key does not end the recording; the user can try again at once.
    EXPECT_TRUE(recorder->isRecording());
    EXPECT_EQ(recorder->lastRejection(),
              "Add a modifier — Super, Alt, Ctrl or Shift. A key on its own would be taken from every app.");
    press(Qt::Key_A, Qt::ShiftModifier);
    EXPECT_EQ(recorder->lastRejection(), "Shift on its own types capitals — add Super, Alt or Ctrl.");
    // A key the table cannot name, and a modifier alone, are ignored.
    press(Qt::Key_F5, Qt::ControlModifier);
    press(Qt::Key_Control, Qt::ControlModifier);
    EXPECT_TRUE(recorder->isRecording());
    EXPECT_TRUE(stored.empty());
    // Nothing reached the focused field meanwhile.
    EXPECT_TRUE(field->text().isEmpty());

    // The keypad flag is dropped from the stored mask: Ctrl 0x1000 plus Shift 0x200 gives 0x1200.
    // The key code of A is 0, so zero is a valid key here and does not mean "none".
    press(Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier | Qt::KeypadModifier);
    EXPECT_FALSE(recorder->isRecording());
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored.front(), (Binding{0, 0x1200}));
    EXPECT_EQ(recorder->lastRejection(), std::nullopt);
    EXPECT_EQ(recorder->chipText(), QStringLiteral("Ctrl+Shift+A"));
    // One pair for the whole recording: the refused and ignored keys in between reported nothing.
    EXPECT_EQ(grabsWithdrawn, (std::vector<bool>{true, false}));

    // Keys reach the application again.
    press(Qt::Key_B);
    EXPECT_EQ(field->text(), QStringLiteral("b"));
}

TEST_F(HotkeyRecorderTest, EscapeCancelsKeepingTheShortcutAndTheRefusal) {
    recorder->start();
    press(Qt::Key_K);
    // Sets up a refusal first, so that the checks below can tell whether Escape keeps it.
    ASSERT_TRUE(recorder->lastRejection());
    press(Qt::Key_Escape);
    EXPECT_FALSE(recorder->isRecording());
    EXPECT_EQ(recorder->binding(), kStart);
    EXPECT_TRUE(recorder->lastRejection());
    EXPECT_EQ(recorder->problem(), recorder->lastRejection());
    // Starting again clears it.
    recorder->start();
    EXPECT_FALSE(recorder->lastRejection());
    recorder->stop();
    // Covers both recordings of this test: neither Escape nor stop() reports a binding.
    EXPECT_TRUE(stored.empty());
}

TEST_F(HotkeyRecorderTest, TabStillMovesTheKeyboardOnAndEndsRecording) {
    recorder->start();
    press(Qt::Key_K);
    ASSERT_TRUE(recorder->lastRejection());
    press(Qt::Key_Tab);
    EXPECT_FALSE(recorder->isRecording());
    // The key still did its usual work in the window, so recording does not trap keyboard users.
    EXPECT_FALSE(field->hasFocus()) << "Tab was taken as a shortcut key";
    EXPECT_TRUE(stored.empty());
    EXPECT_EQ(recorder->binding(), kStart);
    EXPECT_TRUE(recorder->lastRejection()) << "the refusal stays until recording starts again";
}

TEST_F(HotkeyRecorderTest, AltAloneStoresAndHidingStopsRecording) {
    recorder->start();
    press(Qt::Key_K, Qt::AltModifier);
    // Alt is enough as the sole modifier, unlike Shift: 40 is K and 0x800 is Alt.
    EXPECT_EQ(stored.back(), (Binding{40, 0x800}));
    recorder->start();
    window->hide();
    EXPECT_FALSE(recorder->isRecording());
}

// A desktop that grabs whatever it is asked.
class HoldingGrabber final : public HotkeyGrabber {
public:
    // The ids grabbed at this moment, so a test can see a grab being withdrawn and taken again.
    std::set<uint32_t> held;
    int32_t grab(uint32_t id, uint32_t, uint32_t) override {
        held.insert(id);
        return kGrabbed;
    }
    void release(uint32_t id) override { held.erase(id); }
};

TEST_F(HotkeyRecorderTest, CorvanesOwnGrabsAreWithdrawnWhileRecording) {
    HoldingGrabber grabber;
    HotkeyCenter center(&grabber);
    GlobalHotkey own(&center);
    // Uses the same shortcut the recorder shows; while it stayed grabbed, the desktop would keep
    // that key press from the recorder.
    ASSERT_TRUE(own.registerHotkey(kStart, [] {}));
    recorder->setHotkeyCenter(&center);
    recorder->start();
    EXPECT_TRUE(grabber.held.empty());
    press(Qt::Key_Escape);
    // The grab comes back under the id that the hotkey had before, also when recording was
    // cancelled.
    EXPECT_EQ(grabber.held, std::set<uint32_t>{*own.id()});
    // The recorder belongs to the fixture and outlives center, a local of this test, so it must
    // let go of the pointer before center is destroyed.
    recorder->setHotkeyCenter(nullptr);
}

TEST(HotkeyRecorderRules, QtKeysBecomeTheTablesCodes) {
    EXPECT_EQ(HotkeyRecorder::keyCode(Qt::Key_W), 13u);
    EXPECT_EQ(HotkeyRecorder::keyCode(Qt::Key_5), 23u);
    EXPECT_EQ(HotkeyRecorder::keyCode(Qt::Key_Space), 49u);
    EXPECT_EQ(HotkeyRecorder::keyCode(Qt::Key_Left), 123u);
    EXPECT_EQ(HotkeyRecorder::keyCode(Qt::Key_Return), 36u);
    // A key without a code gives no value rather than 0, which would be the key A.
    EXPECT_EQ(HotkeyRecorder::keyCode(Qt::Key_F1), std::nullopt);
    // Masks add up: Super 0x100 and Alt 0x800 make 0x900. In the next line the keypad flag adds
    // nothing to Ctrl.
    EXPECT_EQ(HotkeyRecorder::modifierMask(Qt::MetaModifier | Qt::AltModifier), 0x900u);
    EXPECT_EQ(HotkeyRecorder::modifierMask(Qt::ControlModifier | Qt::KeypadModifier), 0x1000u);
}

}  // namespace
}  // namespace corvane
