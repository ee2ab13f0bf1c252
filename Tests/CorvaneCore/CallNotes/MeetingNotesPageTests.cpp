/*
 * Renders small call records and notes to a Markdown page and compares the result with literal
 * text, spacing included. A record from pageRecord goes through the page helper into
 * MeetingFiles::notesPage with a fixed start, time zone and language reader, so the output doesn't
 * depend on the machine. The text around the body sits in shared constants that the tests join
 * with their own middle part. Later tests feed a finished page back into the functions that
 * replace or remove its waiting line, or call the small text helpers directly.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "MeetingStore/MeetingFiles.hpp"
#include "MeetingStore/MeetingFixedLines.hpp"
#include "MeetingStore/MeetingNotesPage.hpp"
#include "MeetingStore/OnlineNotes.hpp"

namespace corvane {
namespace {

using W = MeetingNotesWriter;
using Item = MeetingNotes::Item;

// This instant is 08:30 UTC, which Madrid, one hour ahead in winter, shows as the 09:30 in kTop.
// The 42 * 60 seconds that pageRecord adds give 10:12, so the start, the zone, the length and kTop
// have to change together.
const Date kPageStart{1772613000};
constexpr std::string_view kPageZone = "Europe/Madrid";
// The heading says Zoom although pageRecord's app name is "zoom.us": the raw app name must not
// reach the title.
const std::string kTop = "# Notes: call in Zoom\n\n2026-03-04 09:30\u201310:12 \u00b7 42 min\n\n";
// The final underscore closes the italics that each expected page opens right before its writer
// sentence.
const std::string kClosingTail =
    "No audio was kept. The summary is written by AI and can be wrong; check the transcript before relying on it._\n";

// Reads every text as the one language it is told to; counts its calls.
struct ScriptedReader {
    std::string code = "en";
    // The returned function holds its own copy of the code, so it stays valid after a temporary
    // ScriptedReader is gone. It ignores both arguments and answers with one language at 0.99.
    TextLanguageReader reader() const {
        auto said = code;
        return [said](std::string_view, const std::vector<std::string>&) {
            return std::vector<std::pair<std::string, double>>{{said, 0.99}};
        };
    }
};

// Makes one segment with exactly this many words, which lets a test sit on either side of the "too
// little" limit. With 0 words no segment is added at all, so the record counts as a call where
// nothing was heard.
MeetingRecord pageRecord(int words) {
    MeetingRecord r;
    r.appId = "us.zoom.xos";
    r.appName = "zoom.us";
    r.site = MeetingLink::Provider::zoom;
    r.startedAt = kPageStart;
    r.endedAt = Date{kPageStart.secondsSince1970 + 42 * 60};
    std::string text;
    for (int i = 0; i < words; ++i) text += i == 0 ? "word" : " word";
    if (words > 0) r.segments.emplace_back(MeetingSpeaker::them, 1, 2, text);
    return r;
}

// The title is left unset, so the page falls back to the "call in Zoom" heading of kTop.
MeetingNotes notesWith(std::string summary, std::vector<Item> todos = {}) {
    return MeetingNotes(summary, std::move(todos), {}, {}, {}, {}, std::nullopt, {}, {});
}

// The optional arguments are ordered by how often tests set them, not as in notesPage: there the
// reason comes right after the notes, and the writer and the missing model follow later. The
// "written from" line is fixed to none here, so a test that needs it calls notesPage itself.
std::string page(const MeetingRecord& record, const std::optional<MeetingNotes>& notes,
                 const std::optional<W>& writer = std::nullopt, const std::optional<ModelAvailability>& noModel = {},
                 const std::optional<std::string>& reason = {}, const std::string& code = "en") {
    return MeetingFiles::notesPage(record, notes, reason, std::nullopt, writer, noModel, ScriptedReader{code}.reader(),
                                   kPageZone);
}

TEST(MeetingNotesPage, WithoutNotes) {
    const W waits = W::noNotes(W::NoNotesYet::offline, kPageStart);
    const std::string noSummary = "No summary this time.\nThe full transcript is in the Transcript tab.\n\n";
    const std::string off =
        "Turn on the local model to get notes and to-dos.\nCorvane writes call notes with the local model, which is "
        "switched off. The full transcript is in the Transcript tab.\n\n";
    // Each row changes one input and gives only the middle of the page. The limit lies between 19
    // words, which are too few for notes, and 20, which get the "no summary" text. A switched-off
    // model replaces that text with the offer to turn it on, unless the writer says online notes
    // are still to come; a model that is merely not ready doesn't. Notes holding just an unwritten
    // stretch and a word to check are treated like no notes, and neither is printed.
    struct Case {
        const char* name;
        int words;
        std::optional<MeetingNotes> notes;
        std::optional<W> writer;
        std::optional<ModelAvailability> noModel;
        std::optional<std::string> reason;
        std::string body;
    } cases[] = {
        {"nothing heard",
         0,
         std::nullopt,
         {},
         {},
         {},
         "Nothing was heard on this call, so there is nothing to summarise.\n\n"},
        {"19 words", 19, std::nullopt, {}, {}, {}, "Too little was said on this call for notes.\n\n"},
        {"20 words", 20, std::nullopt, {}, {}, {}, noSummary},
        {"with a reason",
         20,
         std::nullopt,
         {},
         {},
         "The model gave up",
         "No summary this time: The model gave up\nThe full transcript is in the Transcript tab.\n\n"},
        {"model off", 20, std::nullopt, {}, ModelAvailability::needsOnDeviceModel(), {}, off},
        {"model off, online notes to come",
         20,
         std::nullopt,
         waits,
         ModelAvailability::needsOnDeviceModel(),
         {},
         "_No notes yet. They'll be written online once you're back online._\n\n" + noSummary},
        {"model not ready", 20, std::nullopt, {}, ModelAvailability::modelNotReady(), {}, noSummary},
        {"empty notes count as none",
         20,
         MeetingNotes("", {}, {}, {}, {}, {MeetingNotes::Stretch{5, 65}}, std::nullopt, {},
                      {MeetingNotes::Word{"Corvane", {"cor vain"}, {}, std::nullopt}}),
         {},
         {},
         {},
         noSummary},
    };
    for (const auto& c : cases) {
        auto text = page(pageRecord(c.words), c.notes, c.writer, c.noModel, c.reason);
        // Without notes the closing line names this computer and Corvane, unlike the "Written on
        // your computer." used once there are notes.
        EXPECT_EQ(text, kTop + c.body + "---\n\n_Written on this computer by Corvane. " + kClosingTail) << c.name;
    }
}

TEST(MeetingNotesPage, WriterSentences) {
    const auto notes = notesWith("We met.");
    // A missing writer reads the same as this computer. Online, a model that isn't named is
    // credited to Gemini, while a named model of unknown maker drops the "with" part instead of
    // showing its raw name.
    struct Case {
        const char* name;
        std::optional<W> writer;
        std::string sentence;
    } cases[] = {
        {"no writer", std::nullopt, "Written on your computer. "},
        {"on this computer", W::thisComputer(kPageStart, false), "Written on your computer. "},
        {"service down", W::thisComputer(kPageStart, false, W::ThisComputerWhy::serviceDown),
         "The online notes service didn't answer, so these were written on your computer. "},
        {"online, no model named", W::online(std::nullopt, kPageStart),
         "Written online by Corvane, with Google's Gemini. "},
        {"online gpt", W::online("GPT-5", kPageStart), "Written online by Corvane, with OpenAI's GPT. "},
        {"online unknown maker", W::online("claude-x", kPageStart), "Written online by Corvane. "},
    };
    for (const auto& c : cases) {
        auto text = page(pageRecord(30), notes, c.writer);
        // The rule and the opening underscore are part of the match, so extra text before the
        // writer sentence fails too.
        EXPECT_TRUE(text.ends_with("---\n\n_" + c.sentence + kClosingTail)) << c.name << "\n" << text;
    }
}

TEST(MeetingNotesPage, WholePageWithNotes) {
    auto record = pageRecord(30);
    // A jot before the start of the call is shown at 0:00, and its line break and runs of spaces
    // shrink to single spaces.
    record.jots = {{-4, "  call\n  Ana   back "}, {125, "budget"}};
    MeetingNotes notes("We planned \u2014 roughly \u2014 the launch.",
                       {Item{"Send the deck \u2014 final", "Ana \u2014 PM", {3}, 62, "before Friday"}},
                       {Item{"Ship in May", std::nullopt, {4}, std::nullopt, std::nullopt}},
                       {Item{"Who pays for travel?", std::nullopt, {5}, 3725, std::nullopt}},
                       {Item{"Launch is close", std::nullopt, {}, std::nullopt, std::nullopt}},
                       {MeetingNotes::Stretch{60, 125}}, "Launch plan",
                       {MeetingNotes::Topic::made("Budget", "Money for launch",
                                                  {MeetingNotes::Point{"Cost: under ten", true, {6}, 70}})},
                       {MeetingNotes::Word{"Corvane", {"cor vain", "core vane"}, {2}, 10}});
    // Sections without content are left out, but the order of the rest is fixed. The dash inside
    // the to-do's text turns into an en dash, because em dashes separate text, owner and due part;
    // the owner and the summary keep theirs. Times follow from the seconds: 62 gives 1:02, and
    // 3725 = 3600 + 2 * 60 + 5 gives 1:02:05. The topic takes its 1:10 from its only point, at 70.
    const std::string expected =
        "# Notes: Launch plan\n\n2026-03-04 09:30\u201310:12 \u00b7 42 min\n\n"
        "## Summary\n\nWe planned \u2014 roughly \u2014 the launch.\n\n"
        "_Couldn't write notes for 1:00\u20132:05. The transcript has it all._\n\n"
        "## Your notes\n\n- call Ana back \u00b7 0:00\n- budget \u00b7 2:05\n\n"
        "## Check these words\n\n- **Corvane** \u2014 heard as \u201ccor vain\u201d, "
        "\u201ccore vane\u201d \u00b7 0:10\n\n"
        "## To-dos\n\n- [ ] Send the deck \u2013 final \u2014 Ana \u2014 PM \u2014 _before Friday_ "
        "\u00b7 1:02\n\n"
        "## Decisions\n\n- Ship in May\n\n"
        "## Topics\n\n### 1. Budget \u00b7 1:10\n\nMoney for launch\n\n"
        "- \u2713 **Cost:** under ten \u00b7 1:10\n\n"
        "## Open questions\n\n- Who pays for travel? \u00b7 1:02:05\n\n"
        "## Key points\n\n- Launch is close\n\n"
        "---\n\n_Written on your computer. " +
        kClosingTail;
    EXPECT_EQ(page(record, notes), expected);

    // Spanish notes change only the section headings.
    auto spanish = page(record, notes, std::nullopt, std::nullopt, std::nullopt, "es");
    for (const char* heading : {"## Resumen\n", "## Tus notas\n", "## Revisa estas palabras\n", "## Tareas\n",
                                "## Decisiones\n", "## Temas\n", "## Preguntas abiertas\n", "## Puntos clave\n",
                                "# Notes: Launch plan\n", "_Couldn't write notes for 1:00"})
        EXPECT_NE(spanish.find(heading), std::string::npos) << heading;
    EXPECT_EQ(spanish.find("## Summary"), std::string::npos);
}

TEST(MeetingNotesPage, WaitingAndWrittenFromLines) {
    // The true passed to thisComputer is what puts the waiting line on the page; it comes first,
    // ahead of the "written from" line and the summary.
    auto text = MeetingFiles::notesPage(
        pageRecord(30), notesWith("We met."), std::nullopt, std::string("Written from a Spanish version of the call."),
        W::thisComputer(kPageStart, true), std::nullopt, ScriptedReader{}.reader(), kPageZone);
    EXPECT_TRUE(text.starts_with(kTop + "_" + std::string(MeetingFiles::offlineLine) +
                                 "_\n\n_Written from a Spanish version of the call._\n\n## Summary\n"))
        << text;
    // The rendered line is the one the waiting-line rules find and replace.
    auto failed = MeetingFiles::withWaitingLine(text, W::noNotes(W::NoNotesYet::failed, kPageStart));
    EXPECT_TRUE(failed.starts_with(kTop + "_" + std::string(MeetingFiles::noNotesFailedLine) + "_\n\n_Written from"));
    // Removing the line takes its blank line along, so the next line moves up directly under kTop.
    EXPECT_TRUE(MeetingFiles::withoutWaitingLine(text).starts_with(kTop + "_Written from"));

    // A summary made to look like a waiting line stays where it is.
    auto steered = page(pageRecord(30), notesWith("_No notes yet. Soon._"), W::thisComputer(kPageStart, false));
    EXPECT_EQ(MeetingFiles::withoutWaitingLine(steered), steered);
}

TEST(MeetingNotesPage, BoldLeads) {
    const std::string forty(40, 'a');
    // A lead is bolded up to the first colon if it has at most 40 characters and five words. At 41
    // characters or six words the text stays as it is, as it does with an asterisk in the lead or
    // nothing on one side of the colon.
    const std::pair<std::string, std::string> cases[] = {
        {"Cost: under ten", "**Cost:** under ten"},
        {"  Cost  :  under ten ", "**Cost:** under ten"},
        {"**Done**: x", "**Done**: x"},
        {"no colon here", "no colon here"},
        {forty + ": rest", "**" + forty + ":** rest"},
        {forty + "a: rest", forty + "a: rest"},
        {"one two three four five: rest", "**one two three four five:** rest"},
        {"one two three four five six: rest", "one two three four five six: rest"},
        {"a*b: rest", "a*b: rest"},
        {": rest", ": rest"},
        {"label: ", "label: "},
        {"a: b: c", "**a:** b: c"},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(MeetingFiles::boldLead(text), expected) << text;
}

TEST(MeetingNotesPage, EarlierNamesAndMakers) {
    EXPECT_EQ(MeetingFiles::earlierNotesName({}), "Notes (earlier version).md");
    // The number goes before the extension, and counting starts at 2 because the unnumbered name
    // is the first.
    EXPECT_EQ(MeetingFiles::earlierNotesName({"Notes (earlier version).md"}), "Notes (earlier version) 2.md");
    // Makers are found whatever the case and with or without a provider prefix. No model at all
    // means Gemini, whereas an unknown model has no maker.
    const std::pair<std::optional<std::string>, std::optional<std::string>> makers[] = {
        {std::nullopt, "Google's Gemini"}, {"openai/gpt-4o", "OpenAI's GPT"}, {"GPT-5", "OpenAI's GPT"},
        {"Google/x", "Google's Gemini"},   {"gemini-2.5", "Google's Gemini"}, {"llama", std::nullopt},
    };
    for (const auto& [model, maker] : makers) EXPECT_EQ(OnlineNotes::maker(model), maker) << model.value_or("none");
}

}  // namespace
}  // namespace corvane
