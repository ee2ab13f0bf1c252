/*
 * Switches the language to Spanish, asks the session types for the lines they show, and compares
 * each with its exact text. SetUp must run before any line is built, since the builders are passed
 * no language. The cases cover singular and plural forms and the number put in each placeholder.
 */
#include "AgentSession.hpp"
#include "BackgroundTask.hpp"
#include "Localization.hpp"
#include "QuestionPrompt.hpp"
#include "SessionState.hpp"

#include "SessionTestSupport.hpp"

#include <gtest/gtest.h>

namespace corvane {
namespace {

// The texts this area builds are in the Spanish catalogue, placeholders kept.
class SessionTranslationTest : public ::testing::Test {
protected:
    void SetUp() override { l10n::setUp("es"); }
    // The language is shared by the whole process, so leaving it Spanish would change the texts
    // later tests read.
    void TearDown() override { l10n::setUp("en"); }
};

TEST_F(SessionTranslationTest, SpanishTexts) {
    ASSERT_EQ(l10n::currentLanguage(), "es");
    EXPECT_EQ(BackgroundTask::waitingLine(1), "Esperando una tarea en segundo plano");
    EXPECT_EQ(BackgroundTask::waitingLine(3), "Esperando 3 tareas en segundo plano");
    // The number counts the requests behind the one named, which is not included.
    EXPECT_EQ(SessionState::waitingLine(testing::request("r", "Ejecutar ls"), 2), "Ejecutar ls \u00B7 2 más después de esta");
    EXPECT_EQ((QuestionReceipt{"q", {}, QuestionReceipt::Reason::agentExited, testing::at(0)}.title()),
              "Terminó antes de que respondieras");
    EXPECT_EQ((QuestionReceipt{"q", {}, QuestionReceipt::Reason::ignored, testing::at(0)}.title()),
              "Preguntó en su terminal");
    QuestionWalk walk({testing::question("A?"), testing::question("B?")});
    EXPECT_EQ(walk.position(), "1 de 2");
    EXPECT_EQ(testing::askRequest("q", {testing::question("A?")}).waitingLine(), "Esperando tu respuesta");
    EXPECT_EQ(testing::askRequest("q", {testing::question("A?"), testing::question("B?")}).waitingLine(),
              "Esperando tu respuesta \u00B7 2 preguntas");
    // The counter does include the pending request: one pending and one queued give 2.
    AgentSession session;
    session.pendingPermission = testing::request("a");
    session.queuedPermissions = std::vector<PermissionRequest>{testing::request("b")};
    EXPECT_EQ(session.queueCounter(), "2 en espera");
}

}  // namespace
}  // namespace corvane
