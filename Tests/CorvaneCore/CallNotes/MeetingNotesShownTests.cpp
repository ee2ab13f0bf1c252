/*
 * Checks how stored English note lines are turned into the language the app is shown in, and that
 * the code writing those lines and the code reading them agree on their wording. The parameterised
 * tests run once in English and once in Spanish: the fixture selects the language, and the
 * expected text is picked to match. A line that isn't recognised must come back exactly as stored,
 * since it may be somebody's own words. The last tests compare the shared sentences and look up
 * the Spanish form of each listed text.
 */
#include <gtest/gtest.h>

#include "CallNotes/MeetingNotesShown.hpp"
#include "MeetingStore/MeetingFiles.hpp"
#include "MeetingStore/MeetingFixedLines.hpp"
#include "Text/Localization.hpp"

using namespace corvane;

namespace {

// The parameter is the language code handed to l10n::setUp, so a new language also needs expected
// texts beyond the two-way choice that spanish() allows.
class MeetingNotesShownLines : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override { l10n::setUp(GetParam()); }
    // The chosen language outlives a test, so it is put back to English for tests that don't use
    // this fixture.
    void TearDown() override { l10n::setUp("en"); }
    bool spanish() const { return GetParam() == "es"; }
};

// Joins a writer sentence and the closing sentence with one space, the form of a page's last line
// without its italics marks.
std::string closed(std::string_view writer) {
    return std::string(writer) + " " + std::string(MeetingFiles::closingSentence);
}

}  // namespace

TEST_P(MeetingNotesShownLines, HeadingsAndFixedLines) {
    EXPECT_EQ(MeetingNotesShown::heading("To-dos"), spanish() ? "Tareas" : "To-dos");
    EXPECT_EQ(MeetingNotesShown::heading("Check these words"),
              spanish() ? "Revisa estas palabras" : "Check these words");
    // A heading that isn't one of the fixed ones passes through, even in Spanish.
    EXPECT_EQ(MeetingNotesShown::heading("Launch plans"), "Launch plans");

    // The italics marks are set aside for the lookup and put back around the translation.
    EXPECT_EQ(MeetingNotesShown::line("_Nothing was heard yet._"),
              spanish() ? "_Todavía no se ha oído nada._" : "_Nothing was heard yet._");
    // With nothing between the marks there is nothing to look up, and both underscores have to
    // survive.
    EXPECT_EQ(MeetingNotesShown::line("__"), "__");
    EXPECT_EQ(MeetingNotesShown::line("_We met._"), "_We met._");
    EXPECT_EQ(MeetingNotesShown::line("Anna books the room."), "Anna books the room.");
    // Two fixed sentences on one line are translated as a pair, although the joined text is no
    // catalogue key itself.
    EXPECT_EQ(MeetingNotesShown::line(std::string(MeetingFiles::tooLittleLine) + " " +
                                      std::string(MeetingFiles::transcriptTabLine)),
              spanish() ? "Se dijo demasiado poco en esta llamada para tomar notas. La transcripción completa está en "
                          "la pestaña Transcripción."
                        : "Too little was said on this call for notes. The full transcript is in the Transcript tab.");
    EXPECT_EQ(MeetingNotesShown::line(MeetingFiles::turnOnLocalModel),
              spanish() ? "Activa el modelo local para obtener notas y tareas."
                        : "Turn on the local model to get notes and to-dos.");
}

TEST_P(MeetingNotesShownLines, ClosingLines) {
    EXPECT_EQ(MeetingNotesShown::line(closed(MeetingFiles::writtenOnYourComputerLine)),
              spanish() ? "Escritas en tu ordenador. No se guardó audio. El resumen lo escribe una IA y puede "
                          "equivocarse; revisa la transcripción antes de fiarte de él."
                        : closed(MeetingFiles::writtenOnYourComputerLine));
    // The model's name is carried over unchanged into the translated sentence, so it needs no
    // entry of its own.
    EXPECT_EQ(MeetingNotesShown::line(closed("Written online by Corvane, with model-7b.")),
              spanish() ? "Escritas en línea por Corvane, con model-7b. No se guardó audio. El resumen lo escribe una "
                          "IA y puede equivocarse; revisa la transcripción antes de fiarte de él."
                        : closed("Written online by Corvane, with model-7b."));
    // A head that is a fixed line but no writer line leaves the whole line as stored.
    const auto notWriter = closed(MeetingFiles::noSummaryLine);
    EXPECT_EQ(MeetingNotesShown::line(notWriter), notWriter);
}

TEST_P(MeetingNotesShownLines, LanguageLines) {
    // These lines are taken apart into the version's language and the list of unread ones, and
    // each name has to be known. One unknown name, as in the misspelled line, or an empty list
    // leaves the whole line as stored.
    const std::string one =
        "Written from an English version of the call, because the local model can't read Welsh yet.";
    const std::string three =
        "Written from a French version of the call, because the local model can't read Welsh or Basque or Irish yet.";
    const std::string misspelled =
        "Written from an English version of the call, because the local model can't read Welsch yet.";
    const std::string nothing = "Written from an English version of the call, because the local model can't read yet.";
    // In English a known line keeps its stored article.
    EXPECT_EQ(MeetingNotesShown::line(one),
              spanish() ? "Escritas a partir de una versión en inglés de la llamada, porque el modelo local todavía no "
                          "sabe leer galés."
                        : one);
    // The list is built anew for Spanish: "Welsh or Basque or Irish" becomes "galés, euskera o
    // irlandés", with a comma before the last pair. English keeps the stored "or" twice.
    EXPECT_EQ(MeetingNotesShown::line(three),
              spanish() ? "Escritas a partir de una versión en francés de la llamada, porque el modelo local todavía "
                          "no sabe leer galés, euskera o irlandés."
                        : three);
    EXPECT_EQ(MeetingNotesShown::line(misspelled), misspelled);
    EXPECT_EQ(MeetingNotesShown::line(nothing), nothing);
    // Italics marks around a language line don't hinder its recognition and stay outside the
    // result.
    EXPECT_EQ(MeetingNotesShown::line("_" + one + "_"), "_" + MeetingNotesShown::line(one) + "_");
}

TEST_P(MeetingNotesShownLines, StretchesAndTheSentenceAfterNoNotesYet) {
    auto clock = [](double seconds) { return MeetingFiles::clock(seconds); };
    // The ends are given in reverse on purpose: between puts them in order, so 720 and 930 seconds
    // read as 12:00 to 15:30.
    EXPECT_EQ(MeetingNotesShown::unwritten(MeetingNotes::Stretch::between(930, 720), clock),
              spanish() ? "No se pudieron escribir notas de 12:00\u201315:30. La transcripción lo tiene todo."
                        : MeetingNotes::Stretch::between(930, 720).sentence());
    // This takes just the sentence that follows "No notes yet.", not the full waiting line.
    EXPECT_EQ(MeetingNotesShown::afterNoNotesYet("They'll be written online once you're back online."),
              spanish() ? "Se escribirán en línea cuando vuelvas a tener conexión."
                        : "They'll be written online once you're back online.");
    // An unknown sentence is returned untouched in both languages.
    EXPECT_EQ(MeetingNotesShown::afterNoNotesYet("Something else."), "Something else.");
}

INSTANTIATE_TEST_SUITE_P(MeetingsLanguages, MeetingNotesShownLines, ::testing::Values("en", "es"));

TEST(MeetingsMeetingFixedLinesShared, WritersAndReadersShareTheSentences) {
    // The transcript writer's empty line is the shown form's fixed line.
    MeetingRecord record;
    // The record has no segments, which is what makes the transcript print its empty line.
    record.appId = "org.jitsi.desktop";
    record.appName = "Jitsi";
    const auto page = MeetingFiles::transcript(record, "UTC");
    EXPECT_NE(page.find("_" + std::string(MeetingFiles::nothingHeardYetLine) + "_"), std::string::npos);
    // The same sentence exists as a constant in two classes; if one is reworded alone, lines
    // written with it are no longer recognised.
    EXPECT_EQ(MeetingFiles::tooLittleLine, MeetingNotes::tooLittle);
    EXPECT_EQ(MeetingFiles::computerCantWriteNotes, "This computer can't write notes itself.");
    // Notes are detected by their section headings, in Spanish as well as English. The person's
    // own jots and the words to check don't count as notes, and neither does a page with only a
    // fixed sentence.
    EXPECT_TRUE(MeetingFiles::hasNotes("# Call\n\n## Topics\n\n### Launch\n\n- date set\n"));
    EXPECT_TRUE(MeetingFiles::hasNotes("# Call\n\n## Resumen\n\nHecho.\n"));
    EXPECT_FALSE(MeetingFiles::hasNotes("# Call\n\n## Your notes\n\n- mine\n\n## Check these words\n"));
    EXPECT_FALSE(MeetingFiles::hasNotes("# Call\n\nTurn on the local model to get notes and to-dos.\n"));
}

TEST(MeetingsCallNotesCatalogue, EveryNewTextHasItsSpanishForm) {
    // Keys are the English texts themselves, placeholders included, so rewording one in the
    // program without its catalogue entry loses the translation. Using the constants where they
    // exist keeps this list in step with them.
    const std::vector<std::string_view> keys = {
        "Heads up: I'm taking notes of this call. No recording is kept.",
        "Let everyone in the room know you're taking notes. No audio is kept.",
        "Stopped when the computer went to sleep.",
        "Marked the last %lld seconds",
        "Click to read them.",
        "Couldn't make a folder for the notes. Check that your computer has free space, then take notes again.",
        "Corvane couldn't get the speech model for your language. Check that this computer is online, then take "
        "notes again.",
        "Couldn't save the notes. The transcript so far is kept in Calls.",
        "%@ so far",
        "Call ended \u00B7 %@",
        "1 new line",
        "A summary of what was said.",
        "Summary",
        "Your notes",
        "To-dos",
        "Decisions",
        "Open questions",
        "Key points",
        "Topics",
        "Check these words",
        MeetingFiles::transcriptTabLine,
        MeetingFiles::tooLittleLine,
        MeetingFiles::nothingHeardLine,
        MeetingFiles::nothingHeardYetLine,
        MeetingFiles::noSummaryLine,
        MeetingFiles::turnOnLocalModel,
        MeetingFiles::modelOffLine,
        MeetingFiles::offlineLine,
        MeetingFiles::noNotesOfflineLine,
        MeetingFiles::noNotesFailedLine,
        "No notes yet.",
        MeetingFiles::closingSentence,
        MeetingFiles::writtenOnlineLine,
        MeetingFiles::writtenOnYourComputerLine,
        MeetingFiles::serviceDownLine,
        MeetingFiles::writtenOnThisComputerLine,
        "Written online by Corvane, with %@.",
        "%@ or %@",
        "Written from a %@ version of the call, because the local model can't read %@ yet.",
        "Couldn't write notes for %@\u2013%@. The transcript has it all.",
    };
    l10n::setUp("es");
    // A key without a translation shows up as its own English text. A Spanish form spelled exactly
    // like the English would therefore fail here too.
    for (auto key : keys) EXPECT_NE(l10n::tr(key), key) << key;
    // The first text is for a count of one, the second for other counts. They can be equal in
    // English, as with "jotted", and still need two forms in Spanish.
    const std::vector<std::pair<std::string_view, std::string_view>> counted = {
        {"%lld jotted", "%lld jotted"},
        {"%lld new line", "%lld new lines"},
        {"A summary and one to-do from this call.", "A summary and %@ to-dos from this call."},
    };
    for (const auto& [one, other] : counted)
        for (long long count : {1LL, 2LL})
            EXPECT_NE(l10n::trPlural(one, other, count, {std::string("x")}),
                      l10n::format(count == 1 ? one : other, {count}))
                << one;
    // There is no fixture to restore the language here. The checks above are EXPECTs, which carry
    // on after a failure, so this line is still reached.
    l10n::setUp("en");
}
