/*
 * Tests the editor that sorts the system control chips between the rail and the off shelf, by
 * drops and by the chips' accessible action. Each test starts from a fresh store with all six
 * controls shown, changes something through the editor or the model, and compares the chips, the
 * count text, the model and the stored values. Which controls are off and how they are ordered are
 * stored under separate keys, so one can change without the other.
 */
#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleActionInterface>

#include "CorvaneApp/Widgets/Framework/ArrangeDrag.hpp"
#include "CorvaneApp/Widgets/Framework/ArrangeFixture.hpp"
#include "CorvaneApp/Widgets/Framework/SystemControlsRailEditor.hpp"
#include "CorvaneApp/Widgets/WidgetViews/WidgetViewKit.hpp"

namespace corvane {
namespace {

using Controls = std::vector<SystemControl>;

class RailEditorTest : public test::ArrangeFixture {
protected:
    SystemControlsRailEditor* open() {
        auto* editor = new SystemControlsRailEditor(controls, drag);
        host_ = std::make_unique<test::PictureHost>(editor, 520);
        return editor;
    }
    // Has to stay declared before host_: members are destroyed in reverse order, so the editor's
    // host goes first, while the drag state given to the editor is still alive.
    ArrangeDrag drag;
    // Needed after a drop or a change to the model before chips or the count are read again. The
    // model itself is current at once, so controls.shown() can be checked without it.
    void settle(SystemControlsRailEditor* editor) {
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        test::PictureHost::layOut(editor, 520);
    }
    // The object name ends in the same raw value that a drag carries, so awake is found as
    // "chip-awake". Passing the rail or the shelf as within also tells which side the chip is on;
    // the result is nullptr when it is not there.
    static QWidget* chip(QWidget* within, SystemControl control) {
        return within->findChild<QWidget*>(QStringLiteral("chip-") +
                                           QString::fromStdString(std::string(toString(control))));
    }
    // The off part appears only when something is off: "6 on", but "5 on · 1 off". The label has
    // to exist, as the result of the lookup is used unchecked.
    static QString count(QWidget* editor) { return editor->findChild<TextLabel*>(QStringLiteral("count"))->text(); }
    std::unique_ptr<test::PictureHost> host_;
};

// Every chip dragged to the off shelf: the six raw values are off and the rail says so.
TEST_F(RailEditorTest, DraggingEveryChipOffEmptiesTheRail) {
    SystemControlsRailEditor* editor = open();
    EXPECT_EQ(count(editor), QStringLiteral("6 on"));
    test::picture(editor, "rail-editor-all-on");
    for (SystemControl control : kAllSystemControls) {
        auto data = payload(kControlDragType, std::string(toString(control)));
        ASSERT_TRUE(test::dropOnto(editor->findChild<QWidget*>(QStringLiteral("off-shelf")), *data));
        settle(editor);
    }
    // The off list is stored in alphabetical order, not in rail order, which begins with wifi.
    EXPECT_EQ(defaults.value(SystemControlsArrangement::kOffKey),
              (nlohmann::json{"awake", "capture", "dark", "record", "sleepDisplay", "wifi"}));
    EXPECT_EQ(count(editor), QStringLiteral("0 on · 6 off"));
    auto* rail = editor->findChild<QWidget*>(QStringLiteral("rail"));
    bool says = false;
    for (auto* label : rail->findChildren<TextLabel*>())
        says = says || label->text() == QStringLiteral("No buttons shown");
    EXPECT_TRUE(says);
    test::picture(editor, "rail-editor-all-off");

    // A chip from the shelf dropped on the rail comes back on at its stored place.
    auto dark = payload(kControlDragType, "dark");
    // rail was looked up after the last settle(), so it is the current one. The other five
    // controls stay off, which leaves dark as the only one shown.
    ASSERT_TRUE(test::dropOnto(rail, *dark));
    EXPECT_EQ(controls.shown(), Controls{SystemControl::dark});
}

TEST_F(RailEditorTest, DropsOnChipsSwitchAndMoveBeforeThem) {
    SystemControlsRailEditor* editor = open();
    controls.setShown(SystemControl::record, false);
    settle(editor);
    auto record = payload(kControlDragType, "record");
    // record lies on the shelf now, so this one drop both switches it on and places it: wifi,
    // awake becomes wifi, record, awake. The chip is searched for within the rail because awake is
    // shown there.
    ASSERT_TRUE(
        test::dropOnto(chip(editor->findChild<QWidget*>(QStringLiteral("rail")), SystemControl::awake), *record));
    EXPECT_EQ(controls.shown(), (Controls{SystemControl::wifi, SystemControl::record, SystemControl::awake,
                                          SystemControl::dark, SystemControl::capture, SystemControl::sleepDisplay}));
    EXPECT_EQ(defaults.value(SystemControlsArrangement::kOrderKey),
              (nlohmann::json{"wifi", "record", "awake", "dark", "capture", "sleepDisplay"}));
    settle(editor);
    EXPECT_EQ(count(editor), QStringLiteral("6 on"));

    // Onto itself: the set is written again, the order stays.
    auto wifi = payload(kControlDragType, "wifi");
    // With all six shown the off list is empty whether or not the drop writes it. Removing the key
    // first makes the write visible, since only a new one can bring the empty array back.
    defaults.remove(SystemControlsArrangement::kOffKey);
    ASSERT_TRUE(test::dropOnto(chip(editor->findChild<QWidget*>(QStringLiteral("rail")), SystemControl::wifi), *wifi));
    EXPECT_EQ(defaults.value(SystemControlsArrangement::kOffKey), nlohmann::json::array());
    EXPECT_EQ(controls.arrangement().order.front(), "wifi");

    // A widget block, text from elsewhere and an unknown value are refused and write nothing.
    const std::string before = test::readFile(defaults.file());
    // The second entry names a real control but is plain text; the third has the right type but
    // names no control. Both the type and the value have to match.
    const std::unique_ptr<QMimeData> refused[] = {payload(kWidgetDragType, "media"), text(QStringLiteral("wifi")),
                                                  payload(kControlDragType, "toaster")};
    for (const auto& data : refused) {
        EXPECT_FALSE(test::dropOnto(editor->findChild<QWidget*>(QStringLiteral("off-shelf")), *data));
        EXPECT_FALSE(test::dropOnto(chip(editor, SystemControl::dark), *data));
    }
    EXPECT_EQ(test::readFile(defaults.file()), before);
}

TEST_F(RailEditorTest, ChipsSpeakTheirStateAndSwitchThroughTheirAction) {
    SystemControlsRailEditor* editor = open();
    QWidget* awake = chip(editor, SystemControl::awake);
    EXPECT_EQ(awake->accessibleName(), QStringLiteral("Keep this computer awake, shown"));
    EXPECT_EQ(awake->height(), 22);
    QAccessibleInterface* spoken = QAccessible::queryAccessibleInterface(awake);
    ASSERT_TRUE(spoken && spoken->actionInterface());
    // The chip is shown, so the one action it offers is to switch off. doAction() picks the action
    // by this name, so the text has to be the same in both calls.
    EXPECT_EQ(spoken->actionInterface()->actionNames(), QStringList{QStringLiteral("Switch off")});
    spoken->actionInterface()->doAction(QStringLiteral("Switch off"));
    EXPECT_EQ(controls.hidden(), Controls{SystemControl::awake});
    settle(editor);
    // The earlier pointer dates from before the rebuild. Searching within the shelf also proves
    // that the chip has moved there from the rail.
    awake = chip(editor->findChild<QWidget*>(QStringLiteral("off-shelf")), SystemControl::awake);
    ASSERT_NE(awake, nullptr);
    EXPECT_EQ(awake->accessibleName(), QStringLiteral("Keep this computer awake, switched off"));
    EXPECT_EQ(count(editor), QStringLiteral("5 on · 1 off"));
    test::picture(editor, "rail-editor-one-off");
}

}  // namespace
}  // namespace corvane
