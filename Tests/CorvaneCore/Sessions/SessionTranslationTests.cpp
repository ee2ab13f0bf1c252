/*
 * Compares texts built by the session types with their Spanish wording, including singular and
 * plural forms and inserted numbers. The fixture switches the language around the test, and the
 * texts are then asked for through the ordinary methods.
 */
#include <gtest/gtest.h>

#include "SessionTestSupport.hpp"
#include "Sessions/AgentSession.hpp"
#include "Sessions/BackgroundTask.hpp"
#include "Sessions/QuestionPrompt.hpp"
#include "Sessions/SessionState.hpp"
#include "Text/Localization.hpp"

namespace corvane {
namespace {

// The texts this area builds are in the Spanish catalogue, placeholders kept.
class SessionTranslationTest : public ::testing::Test {
protected:
    void SetUp() override { l10n::setUp("es"); }
    // The language outlives the test object, so English is put back for the tests that run later;
    // GoogleTest calls this even when an ASSERT ended the body early.
    void TearDown() override { l10n::setUp("en"); }
};

TEST_F(SessionTranslationTest, SpanishTexts) {
    ASSERT_EQ(l10n::currentLanguage(), "es");
    EXPECT_EQ(BackgroundTask::waitingLine(1), "Esperando una tarea en segundo plano");
    EXPECT_EQ(BackgroundTask::waitingLine(3), "Esperando 3 tareas en segundo plano");
    EXPECT_EQ(SessionState::waitingLine(test::request("r", "Ejecutar ls"), 2),
              "Ejecutar ls \u00B7 2 más después de esta");
    // The outer parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_EQ((QuestionReceipt{"q", {}, QuestionReceipt::Reason::agentExited, test::at(0)}.title()),
              "Terminó antes de que respondieras");
    EXPECT_EQ((QuestionReceipt{"q", {}, QuestionReceipt::Reason::ignored, test::at(0)}.title()),
              "Preguntó en su terminal");
    QuestionWalk walk({test::question("A?"), test::question("B?")});
    EXPECT_EQ(walk.position(), "1 de 2");
    EXPECT_EQ(test::askRequest("q", {test::question("A?")}).waitingLine(), "Esperando tu respuesta");
    EXPECT_EQ(test::askRequest("q", {test::question("A?"), test::question("B?")}).waitingLine(),
              "Esperando tu respuesta \u00B7 2 preguntas");
    AgentSession session;
    session.pendingPermission = test::request("a");
    session.queuedPermissions = std::vector<PermissionRequest>{test::request("b")};
    // The counter includes the request in front: one pending plus one queued gives 2.
    EXPECT_EQ(session.queueCounter(), "2 en espera");
}

}  // namespace
}  // namespace corvane
