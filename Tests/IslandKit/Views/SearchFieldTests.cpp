/*
 * Checks, with simulated keys and clicks on a live widget, which actions on a search field count
 * as edits and which keep or drop the keyboard focus. The fixture builds a new window and field
 * for each test and records the field's edit signal in a spy. Tests type through the field's inner
 * editor, then compare its text, focus and clear button with the number and last value of the
 * recorded edits.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <memory>

#include "IslandKit/Views/SearchField.hpp"
#include "Support/Services/Application.hpp"
#include "Support/Wait.hpp"

namespace corvane {
namespace {

// A shown window holding one field, so that it can take the keyboard focus.
class SearchFieldTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::ensureApplication();
        window = std::make_unique<QWidget>();
        auto* column = new QVBoxLayout(window.get());
        field = new SearchField(window.get());
        column->addWidget(field);
        window->resize(200, 60);
        window->show();
        window->activateWindow();
        // Keyboard focus only reaches a widget in the active window, and activation arrives later
        // through the event loop, so the tests start once it has happened.
        ASSERT_TRUE(test::waitUntil([&] { return window->isActiveWindow(); }));
        edits = std::make_unique<QSignalSpy>(field, &SearchField::textEdited);
    }

    void focusAndType(const QString& text) {
        field->takeFocus();
        ASSERT_TRUE(test::waitUntil([&] { return field->isFocused(); }));
        // Sends one key click per character, so typing "mic" is expected to record three edits.
        QTest::keyClicks(field->editor(), text);
    }

    // The placeholder keeps "no edit recorded" distinct from an edit that left the text empty.
    QString lastEdit() const { return edits->isEmpty() ? QStringLiteral("(none)") : edits->last().at(0).toString(); }

    std::unique_ptr<QWidget> window;
    // Owned by the window through Qt's parent link, so it is not deleted here.
    SearchField* field = nullptr;
    std::unique_ptr<QSignalSpy> edits;
};

TEST_F(SearchFieldTest, EscapeEmptiesTheFieldAndGivesTheFocusUp) {
    focusAndType(QStringLiteral("mic"));
    EXPECT_EQ(edits->count(), 3);
    EXPECT_EQ(lastEdit(), QStringLiteral("mic"));
    EXPECT_TRUE(field->clearButton()->isVisible());

    QTest::keyClick(field->editor(), Qt::Key_Escape);
    EXPECT_EQ(field->text(), QString());
    EXPECT_FALSE(field->isFocused());
    EXPECT_FALSE(field->clearButton()->isVisible());
    // Three typed letters plus one edit for the emptying.
    EXPECT_EQ(edits->count(), 4);
    EXPECT_EQ(lastEdit(), QString());

    // Escape in an empty field only gives the focus up: nothing was edited.
    field->takeFocus();
    ASSERT_TRUE(test::waitUntil([&] { return field->isFocused(); }));
    QTest::keyClick(field->editor(), Qt::Key_Escape);
    EXPECT_FALSE(field->isFocused());
    EXPECT_EQ(edits->count(), 4);
}

TEST_F(SearchFieldTest, ClearButtonEmptiesTheFieldAndKeepsTheFocus) {
    focusAndType(QStringLiteral("voice"));
    QAbstractButton* clear = field->clearButton();
    ASSERT_TRUE(clear->isVisible());
    // With this policy a mouse click on the button leaves the focus in the editor.
    EXPECT_EQ(clear->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(clear->accessibleName(), QStringLiteral("Clear search"));

    QTest::mouseClick(clear, Qt::LeftButton);
    EXPECT_EQ(field->text(), QString());
    EXPECT_TRUE(field->isFocused());
    EXPECT_FALSE(clear->isVisible());
    EXPECT_EQ(lastEdit(), QString());
    // Five letters of "voice" plus one clearing.
    EXPECT_EQ(edits->count(), 6);
}

TEST_F(SearchFieldTest, TextSetByTheOwnerIsNoEditAndTheHintNamesTheField) {
    field->setText(QStringLiteral("gear"));
    EXPECT_EQ(field->text(), QStringLiteral("gear"));
    EXPECT_TRUE(field->clearButton()->isVisible());
    field->setText(QString());
    EXPECT_FALSE(field->clearButton()->isVisible());
    // Neither filling nor emptying the field through setText may reach the spy.
    EXPECT_EQ(edits->count(), 0);

    field->setHint(QStringLiteral("Search settings"));
    EXPECT_EQ(field->hint(), QStringLiteral("Search settings"));
    EXPECT_EQ(field->editor()->placeholderText(), QStringLiteral("Search settings"));
    EXPECT_EQ(field->editor()->accessibleName(), QStringLiteral("Search settings"));
}

}  // namespace
}  // namespace corvane
