// Spanish texts, in their own program: the tool verbs are looked up once per process, so this
// program selects Spanish before anything asks for them.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "Phrases/AgoPhrase.hpp"
#include "Phrases/SubmittedPrompt.hpp"
#include "Phrases/ToolPhrase.hpp"
#include "SessionTexts/AgentsConnection.hpp"
#include "SessionTexts/GateAnnouncement.hpp"
#include "SessionTexts/SessionCardText.hpp"
#include "SessionTexts/TerminalTrouble.hpp"
#include "Support/TestEnvironment.hpp"
#include "Text/Localization.hpp"

using namespace corvane;
using Moment = ToolPhrase::Moment;

// Selects Spanish before each test body and puts English back after it, so each test starts from
// the same language.
class SessionTextsSpanish : public corvane::test::IsolatedTest {
protected:
    void SetUp() override { l10n::setUp("es"); }
    void TearDown() override { l10n::setUp("en"); }
};

TEST_F(SessionTextsSpanish, ToolPhrases) {
    // Stops the test at once if Spanish could not be selected, since each comparison below would
    // then fail for that one reason.
    ASSERT_EQ(l10n::currentLanguage(), "es");
    nlohmann::json read{{"file_path", "/a/report.txt"}};
    EXPECT_EQ(ToolPhrase::phrase("Read", read, Moment::asking), "Leer report.txt");
    EXPECT_EQ(ToolPhrase::phrase("Read", read, Moment::running), "Leyendo report.txt");
    // With a null input there is no file_path to name, so the phrase falls back to a general
    // object.
    EXPECT_EQ(ToolPhrase::phrase("Read", nlohmann::json(), Moment::finished), "Leyó un archivo");
    EXPECT_EQ(ToolPhrase::phrase("Grep", nlohmann::json{{"pattern", "needle"}}, Moment::asking),
              "Buscar \u201Cneedle\u201D en los archivos");
    EXPECT_EQ(ToolPhrase::phrase("Bash", nlohmann::json{{"command", "ls"}}, Moment::running), "Ejecutando: ls");
    // An unknown tool is named from its own identifier: the Tool ending is dropped and the
    // capitals split the words, so FooBarTool becomes "Foo bar". Only the frame around it is
    // translated.
    EXPECT_EQ(ToolPhrase::phrase("FooBarTool", nlohmann::json(), Moment::asking), "¿Permitir Foo bar?");
    // Phrases built from English verbs of a tool's own name stay English.
    EXPECT_EQ(ToolPhrase::phrase("ListMcpResourcesTool", nlohmann::json(), Moment::running), "Listing MCP resources");
}

TEST_F(SessionTextsSpanish, CardTextsAndAges) {
    EXPECT_EQ(word(SessionStatus::idle), "Tu turno");
    // The lookup key is the English text itself, ellipsis character included, and the translation
    // happens when the card is shown.
    EXPECT_EQ(SessionCardText::shown("Working\u2026"), "Trabajando\u2026");
    EXPECT_EQ(SessionCardText::shown(SessionCardText::handedBack), "Pregunta en su terminal");
    // The localized word restates the state as well as the English one.
    EXPECT_TRUE(SessionCardText::restatesState("Tu turno.", SessionStatus::idle));
    // The English word still counts as a restatement while Spanish is selected.
    EXPECT_TRUE(SessionCardText::restatesState("Your turn", SessionStatus::idle));
    // Date takes seconds, so 300 is five minutes and 3 * 86400 is three days.
    EXPECT_EQ(AgoPhrase::since(Date{0}, Date{300}), "hace 5 min");
    EXPECT_EQ(AgoPhrase::since(Date{0}, Date{3 * 86400}), "hace 3 días");
    EXPECT_EQ(activity(SubmittedPrompt::TaskOutcome::failed), "Tarea en segundo plano fallida");
}

TEST_F(SessionTextsSpanish, AnnouncementAndConnection) {
    PermissionRequest request;
    request.id = "r";
    request.toolName = "Bash";
    // The summary goes into the sentence as given. It is Spanish here because the test writes it
    // so, while the words around it come from the translation.
    request.summary = "Ejecutar un comando de shell";
    EXPECT_EQ(
        GateAnnouncement::text("Codex", request, RiskAssessor::Risk{"borra archivos"}, std::string("F5")),
        "Codex necesita permiso: Ejecutar un comando de shell. Riesgo \u2014 borra archivos. Pulsa F5 para responder.");
    // The last name is joined with "y" and takes no comma before it.
    EXPECT_EQ(AgentsConnection::names({"A", "B", "C"}), "A, B y C");
}

TEST_F(SessionTextsSpanish, CountedSentencesTakeTheFormOfTheirCount) {
    PermissionRequest asking;
    asking.id = "q";
    asking.toolName = "AskUserQuestion";
    asking.summary = "¿Qué base?";
    // A single question is quoted straight after the verb, without a count.
    asking.setQuestions({QuestionPrompt{"¿Qué base?", std::nullopt, {}, false}});
    EXPECT_EQ(GateAnnouncement::text("Codex", asking, std::nullopt, std::nullopt), "Codex pregunta: ¿Qué base?");
    // This replaces the earlier list, so the count is 2, not 3, and only the first question is
    // quoted. Without a risk or a shortcut the sentence ends there.
    asking.setQuestions({QuestionPrompt{"¿Qué base?", std::nullopt, {}, false},
                         QuestionPrompt{"¿Y el puerto?", std::nullopt, {}, false}});
    EXPECT_EQ(GateAnnouncement::text("Codex", asking, std::nullopt, std::nullopt),
              "Codex hace 2 preguntas, empezando por: ¿Qué base?");

    // One agent takes the singular "está conectado". Two take the plural "están conectados" and a
    // different ending, so the whole sentence is chosen by count, not just the verb.
    EXPECT_EQ(AgentsConnection({"Codex"}, {}).emptyLine(),
              "Codex está conectado. Inícialo en cualquier terminal y aparecerá aquí, con todo lo que pregunte.");
    EXPECT_EQ(AgentsConnection({"Claude Code", "Codex"}, {}).emptyLine(),
              "Claude Code y Codex están conectados. Inicia cualquiera en una terminal y aparecerá aquí, con todo lo "
              "que pregunte.");

    // The minute and hour abbreviations have one form, but a single day must read "día" where
    // three days read "días".
    EXPECT_EQ(AgoPhrase::since(Date{0}, Date{60}), "hace 1 min");
    EXPECT_EQ(AgoPhrase::since(Date{0}, Date{7200}), "hace 2 h");
    EXPECT_EQ(AgoPhrase::since(Date{0}, Date{86400}), "hace 1 día");
}

TEST_F(SessionTextsSpanish, TerminalTroubleSentences) {
    // The two troubles lead to different advice: a refusal points to the desktop's window
    // settings, while no answer asks the user to check that the program works. The program name is
    // inserted unchanged.
    EXPECT_EQ(TerminalTrouble::notAllowed("xterm").sentence(),
              "Corvane no tiene permiso para controlar xterm. Permítele traer ventanas al frente en los ajustes de "
              "ventanas de tu escritorio y vuelve a intentarlo.");
    EXPECT_EQ(TerminalTrouble::didNotOpen("xterm").sentence(),
              "xterm no respondió, así que no se abrió nada. Comprueba que funciona y vuelve a intentarlo.");
}
