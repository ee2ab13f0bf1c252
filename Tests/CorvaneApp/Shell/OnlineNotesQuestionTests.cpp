/*
 * Opens the question about where call notes are written and answers it by Enter, by Escape and by
 * a click on the online button. Each round finds the message box among the application's windows,
 * checks its default button and accessible names, answers, and waits until the box has gone.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>
#include <cstdlib>
#include <optional>

#include "CorvaneApp/Shell/OnlineNotesParts.hpp"
#include "Support/Services/Application.hpp"
#include "Support/Wait.hpp"

using namespace corvane;

namespace {

QMessageBox* openQuestion() {
    // Only a visible box counts, since a closed one may still be among the top-level widgets.
    for (auto* widget : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible()) return box;
    return nullptr;
}

QPushButton* button(QMessageBox* box, const QString& text) {
    for (auto* each : box->buttons())
        if (each->text() == text) return qobject_cast<QPushButton*>(each);
    return nullptr;
}

// The question whether call notes may go online: staying on this computer is what Enter and
// Escape choose, each button is named for a screen reader, and the answer is given once.
TEST(OnlineNotesQuestion, KeepingTheNotesHereIsTheDefaultAndEachAnswerIsGivenOnce) {
    test::ensureApplication();
    struct Case {
        const char* name;
        int key;  // 0: the online button is clicked
        bool online;
    } cases[] = {{"Enter", Qt::Key_Return, false}, {"Escape", Qt::Key_Escape, false}, {"click", 0, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<bool> answers;
        OnlineNotesParts::askWhereNotesGo([&](bool online) { answers.push_back(online); });
        QMessageBox* box = nullptr;
        ASSERT_TRUE(test::waitUntil([&] { return (box = openQuestion()) != nullptr; }));
        auto* online = button(box, QStringLiteral("Write Online"));
        auto* here = button(box, QStringLiteral("Keep on This Computer"));
        ASSERT_TRUE(online && here);
        EXPECT_EQ(box->defaultButton(), here);
        EXPECT_EQ(online->accessibleName(), online->text());
        EXPECT_EQ(here->accessibleName(), here->text());
        EXPECT_FALSE(box->accessibleName().isEmpty());
        if (const char* folder = std::getenv("CORVANE_RENDER_FOLDER"))
            box->grab().save(QString::fromUtf8(folder) + QStringLiteral("/online-notes-question.png"));
        if (c.key) {
            // The key goes straight to the box, so the test does not depend on the window having
            // keyboard focus.
            QKeyEvent press(QEvent::KeyPress, c.key, Qt::NoModifier);
            QApplication::sendEvent(box, &press);
        } else {
            online->click();
        }
        ASSERT_TRUE(test::waitUntil([&] { return !answers.empty(); }));
        // Comparing the whole list also fails when an answer arrives twice.
        EXPECT_EQ(answers, std::vector<bool>{c.online});
        // The box must be gone before the next round, or openQuestion could return the old one.
        ASSERT_TRUE(test::waitUntil([&] { return openQuestion() == nullptr; }));
    }
}

}  // namespace
