/*
 * Covers the decision whether a quit has to be confirmed while notes are being taken, first as
 * pure rules and then through QuitQuestion::reply with real message boxes. The rules turn a reason
 * code and an on-purpose flag into a reason, and the reason decides whether to ask. QuitQuestion
 * keeps its state for the whole process, so the fixture resets it around each test. The question
 * box blocks reply until it is answered, so a test has to arrange the answer before it calls
 * reply.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <csignal>

#include "CorvaneApp/Services/QuitQuestion.hpp"
#include "CorvaneApp/Services/ServiceRules/QuitCheck.hpp"
#include "Support/Services/Application.hpp"
#include "Support/TestEnvironment.hpp"
#include "Text/Localization.hpp"

using namespace corvane;
using corvane::test::LogCapture;

TEST(QuitCheckRules, ReasonFromCodeAndPurpose) {
    using QuitCheck::fourCharCode;
    using QuitCheck::Reason;
    // The first character lands in the highest byte: 's' 0x73, 'h' 0x68, 'u' 0x75 and 't' 0x74
    // give 0x73687574.
    EXPECT_EQ(fourCharCode("shut"), 0x73687574u);
    // The six codes match the six sessionEnding rows below; a code added to the set without a row
    // here fails this count.
    EXPECT_EQ(QuitCheck::sessionEndingCodes().size(), 6u);
    // The on-purpose flag wins even over a session code. A code outside the six, zero included,
    // counts the same as no code at all.
    struct Case {
        const char* name;
        std::optional<uint32_t> code;
        bool onPurpose;
        Reason expected;
    } cases[] = {
        {"no code", std::nullopt, false, Reason::asked},
        {"on purpose wins", fourCharCode("shut"), true, Reason::onPurpose},
        {"on purpose without code", std::nullopt, true, Reason::onPurpose},
        {"logo", fourCharCode("logo"), false, Reason::sessionEnding},
        {"rlgo", fourCharCode("rlgo"), false, Reason::sessionEnding},
        {"rrst", fourCharCode("rrst"), false, Reason::sessionEnding},
        {"rsdn", fourCharCode("rsdn"), false, Reason::sessionEnding},
        {"rest", fourCharCode("rest"), false, Reason::sessionEnding},
        {"shut", fourCharCode("shut"), false, Reason::sessionEnding},
        {"other code", fourCharCode("quit"), false, Reason::asked},
        {"zero", 0u, false, Reason::asked},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(QuitCheck::reason(c.code, c.onPurpose), c.expected);
    }
    // Only true together with Reason::asked leads to a question; a false first argument or either
    // of the other reasons suppresses it.
    EXPECT_TRUE(QuitCheck::asks(true, Reason::asked));
    EXPECT_FALSE(QuitCheck::asks(false, Reason::asked));
    EXPECT_FALSE(QuitCheck::asks(true, Reason::sessionEnding));
    EXPECT_FALSE(QuitCheck::asks(true, Reason::onPurpose));
}

TEST(QuitCheckRules, QuestionSpeaksOfTheCallOrTheMeeting) {
    l10n::setUp("en");
    // The argument picks the wording, false for a call and true for a meeting. The title is the
    // same for both.
    auto call = QuitCheck::question(false);
    EXPECT_EQ(call.title, "Corvane is taking notes");
    EXPECT_EQ(call.message,
              "Quitting now stops the notes for this call. What's been said so far is kept, and the notes are "
              "written from it when Corvane opens again.");
    EXPECT_EQ(call.keep, "Keep taking notes");
    EXPECT_EQ(call.quit, "Quit anyway");
    auto room = QuitCheck::question(true);
    EXPECT_NE(room.message.find("for this meeting."), std::string::npos);
    EXPECT_EQ(room.title, call.title);
    l10n::setUp("es");
    auto spanish = QuitCheck::question(true);
    EXPECT_EQ(spanish.keep, "Seguir tomando notas");
    EXPECT_NE(spanish.message.find("reunión"), std::string::npos);
    l10n::setUp("en");
}

namespace {

class QuitQuestionTest : public ::testing::Test {
protected:
    void SetUp() override {
        corvane::test::ensureApplication();
        QuitQuestion::resetForTesting();
        l10n::setUp("en");
    }
    void TearDown() override { QuitQuestion::resetForTesting(); }

    // Answers the next modal question box with `answer` once it shows.
    static void answerNextBox(std::function<void(QMessageBox*)> answer) {
        // The box does not exist yet at this point, and once it does, reply() is blocked in the
        // box's own event loop. A repeating timer still fires inside that loop, so it can find the
        // box and answer it.
        auto* timer = new QTimer;
        timer->setInterval(10);
        QObject::connect(timer, &QTimer::timeout, [timer, answer] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            // No box is up yet, so the timer keeps running and looks again 10 ms later.
            if (!box) return;
            // Stopped before answering, because the answer may process events and another tick
            // would then answer a second time.
            timer->stop();
            // Deletion is deferred, as the timer is still emitting the signal that runs this
            // lambda.
            timer->deleteLater();
            answer(box);
        });
        timer->start();
    }

    // Matches the visible text, so the language in use has to be the one the text is written in.
    // The result is null when no button matches.
    static QPushButton* button(QMessageBox* box, const char* text) {
        for (auto* b : box->buttons())
            if (b->text() == QString::fromUtf8(text)) return qobject_cast<QPushButton*>(b);
        return nullptr;
    }
};

}  // namespace

TEST_F(QuitQuestionTest, NoNotesQuitsWithoutAsking) {
    LogCapture log;
    int asked = 0;
    QuitQuestion::setAsker([&](const QuitCheck::Question&) { return ++asked, false; });
    // nullopt stands for no notes in progress: the quit goes through with no question and no log
    // line.
    EXPECT_EQ(QuitQuestion::reply(std::nullopt), QuitQuestion::Reply::terminateNow);
    EXPECT_EQ(asked, 0);
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(QuitQuestionTest, KeepCancelsAndQuitAnywayQuits) {
    LogCapture log;
    answerNextBox([](QMessageBox* box) {
        EXPECT_EQ(box->text().toStdString(), "Corvane is taking notes");
        // Enter presses the default button, so a stray Enter keeps the notes going.
        EXPECT_EQ(box->defaultButton(), button(box, "Keep taking notes"));
        button(box, "Keep taking notes")->click();
    });
    EXPECT_EQ(QuitQuestion::reply(QuitQuestion::NotesInProgress{false}), QuitQuestion::Reply::cancel);
    EXPECT_TRUE(log.contains("app", "quit during notes: kept taking notes"));

    answerNextBox([](QMessageBox* box) {
        EXPECT_NE(box->informativeText().toStdString().find("for this meeting."), std::string::npos);
        button(box, "Quit anyway")->click();
    });
    EXPECT_EQ(QuitQuestion::reply(QuitQuestion::NotesInProgress{true}), QuitQuestion::Reply::terminateNow);
    EXPECT_TRUE(log.contains("app", "quit during notes: quit anyway"));
}

TEST_F(QuitQuestionTest, EscapeKeepsTakingNotes) {
    answerNextBox([](QMessageBox* box) {
        // The key event goes straight to the box, so the test does not depend on keyboard focus.
        // Escape has to count as keeping the notes, not as leave to quit.
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(box, &escape);
    });
    EXPECT_EQ(QuitQuestion::reply(QuitQuestion::NotesInProgress{false}), QuitQuestion::Reply::cancel);
}

TEST_F(QuitQuestionTest, SessionEndAndOwnRelaunchNeverAsk) {
    int asked = 0;
    QuitQuestion::setAsker([&](const QuitCheck::Question&) { return ++asked, false; });
    EXPECT_EQ(QuitQuestion::quitReasonCode(), std::nullopt);
    // No reason code is set here, so the quit passes on the on-purpose flag alone.
    QuitQuestion::setOnPurpose();
    EXPECT_EQ(QuitQuestion::reply(QuitQuestion::NotesInProgress{}), QuitQuestion::Reply::terminateNow);
    // Without this reset the on-purpose flag would let the next quit through by itself, and the
    // check of the signal path would prove nothing.
    QuitQuestion::resetForTesting();
    QuitQuestion::setAsker([&](const QuitCheck::Question&) { return ++asked, false; });

    // What a SIGTERM handler does: only the flag, which is safe in a handler.
    auto previous = std::signal(SIGUSR2, [](int) { QuitQuestion::noteSystemEnding(); });
    // raise returns only after the handler has run, so the flag is already set for the checks
    // below.
    std::raise(SIGUSR2);
    std::signal(SIGUSR2, previous);
    EXPECT_TRUE(QuitQuestion::systemIsEnding());
    // The flag is reported as the code "shut", which the rules count as the session ending.
    EXPECT_EQ(QuitQuestion::quitReasonCode(), QuitCheck::fourCharCode("shut"));
    EXPECT_EQ(QuitQuestion::reply(QuitQuestion::NotesInProgress{}), QuitQuestion::Reply::terminateNow);
    EXPECT_EQ(asked, 0);
}
