/*
 * Checks how names given to voices are written into finished notes, and how names are suggested
 * from what voices say about themselves. Applying takes a record, a text and a language reader:
 * labels such as "Person 2" become the given name, or the right form of "you" when the voice is
 * the person. Voice 0 stands for the other side without a number, with different rules for calls
 * and for rooms. Suggestions come from introductions in the segments and from the invitation, and
 * the tests at the end follow them from a single phrase up to a whole record.
 */
#include <gtest/gtest.h>

#include "CallDetection/OngoingCall.hpp"
#include "CallNotes/MeetingNaming.hpp"

namespace corvane {
namespace {

// A recogniser that reads every text as `language`; an empty one reads nothing.
TextLanguageReader readingAs(std::string language) {
    // The text and the other argument are ignored, so a test alone decides which language is read.
    // The string is captured by value because the reader is used after this function has returned.
    return [language](std::string_view, const std::vector<std::string>&) {
        std::vector<std::pair<std::string, double>> made;
        if (!language.empty()) made.emplace_back(language, 0.99);
        return made;
    };
}

// Each name entry holds the voice number, the given name and whether that voice is the person. The
// app id decides between call and room: the last test switches to a room by changing that field
// alone.
MeetingRecord namingCall(std::vector<MeetingVoiceName> names, bool inPerson = false) {
    MeetingRecord record;
    record.appId = inPerson ? std::string(OngoingCall::inPersonAppId) : "us.zoom.xos";
    record.appName = inPerson ? "In person" : "Zoom";
    record.names = std::move(names);
    return record;
}

struct ApplyCase {
    std::string text;
    std::string made;
};

void expectApplied(const MeetingRecord& record, const std::vector<ApplyCase>& cases, const std::string& language) {
    for (const auto& c : cases) {
        SCOPED_TRACE(language + ": " + c.text);
        EXPECT_EQ(MeetingNaming::apply(record, c.text, readingAs(language)), c.made);
    }
}

TEST(MeetingNamingApplyCall, ANamedVoiceReplacesItsLabelOnly) {
    const auto record = namingCall({{2, "Ana", false}});
    // The label is found in English and Spanish and in any case, but only as a whole: 21, 2x and
    // 12 merely contain the digit. Dashes and dots around it are left as they were.
    expectApplied(record,
                  {
                      {"Person 2 will send it.", "Ana will send it."},
                      {"persona 2 and PERSON 2 agreed", "Ana and Ana agreed"},
                      {"Person 21, Person 2x and Person 12 stay", "Person 21, Person 2x and Person 12 stay"},
                      {"- Send the deck \u2014 Person 2 \u00B7 Friday", "- Send the deck \u2014 Ana \u00B7 Friday"},
                      {"No voice here", "No voice here"},
                  },
                  "en");
}

TEST(MeetingNamingApplyCall, AGivenNameIsInsertedLiterallyNeverMatched) {
    // These names contain characters with a meaning in patterns or replacement texts and must come
    // out unchanged. The name "Person 2" also shows that inserted text is not searched again,
    // while the label of voice 3 after it is still replaced.
    for (const std::string name : {"$1 & co", "Ana\\E.*", "(Bo)", "Person 2"}) {
        SCOPED_TRACE(name);
        const auto record = namingCall({{2, name, false}, {3, "Cy", false}});
        EXPECT_EQ(MeetingNaming::apply(record, "Person 2 asked Person 3.", readingAs("en")), name + " asked Cy.");
    }
}

TEST(MeetingNamingApplyCall, TheUnnumberedOtherSideTakesThemTheInvitedNameAndTheOtherPerson) {
    // "Them" is matched only in exactly that form, because "them" is an everyday word and "Themes"
    // merely begins with it. The longer phrases for the other person are unambiguous enough to be
    // matched in other languages and with either apostrophe.
    auto record = namingCall({{0, "Ana", false}});
    // No invited people and no numbered voices: the words for the other person count too.
    expectApplied(record,
                  {
                      {"Them said so; them, Themes and THEM stay.", "Ana said so; them, Themes and THEM stay."},
                      {"The other person agreed with la otra persona.", "Ana agreed with Ana."},
                      {"l'altra persona e l\u2019altra persona", "Ana e Ana"},
                  },
                  "en");
    // A one-to-one invitation: its name is matched whatever its case, and the other person is
    // no longer unnamed.
    record.event = MeetingEvent{"Sync", Date{}, {"  Bea (Sales)  "}};
    // The blanks around the invited name are trimmed before matching, and its brackets are taken
    // as plain characters.
    expectApplied(record,
                  {
                      {"Bea (Sales) and bea (sales) met Them", "Ana and Ana met Ana"},
                      {"the other person stays", "the other person stays"},
                  },
                  "en");
    // Two numbered voices: "the other person" names nobody in particular.
    record.event.reset();
    record.segments = {MeetingSegment(MeetingSpeaker::them, 0, 2, "hello"),
                       MeetingSegment(MeetingSpeaker::them, 3, 4, "hi")};
    // Without the event the phrase would count again, as in the first block. The two different
    // person numbers are what keeps it out.
    record.segments[0].person = 1;
    record.segments[1].person = 2;
    EXPECT_EQ(MeetingNaming::apply(record, "the other person", readingAs("en")), "the other person");
}

TEST(MeetingNamingApplyCall, TheUnnumberedOtherSideMarkedAsThePersonChangesNothing) {
    // In a call, marking voice 0 as the person without giving a name leaves the text alone. The
    // same entry in a room does have an effect, shown at the end of the next test.
    const auto record = namingCall({{0, "", true}});
    EXPECT_EQ(MeetingNaming::apply(record, "Them and the other person", readingAs("en")), "Them and the other person");
    EXPECT_EQ(MeetingNaming::apply(namingCall({}), "Person 2 and Them", readingAs("en")), "Person 2 and Them");
}

TEST(MeetingNamingApplyRoom, SomeoneChangesOnlyInTheOwnerPlace) {
    // The owner place runs from the dash to the dot or the end of the line. "Someone" must fill it
    // alone: "Someone else" after a dash stays, as does "Someone" at the start of a sentence.
    expectApplied(namingCall({{0, "Ana", false}}, true),
                  {
                      {"- Send the deck \u2014 Someone \u00B7 Friday", "- Send the deck \u2014 Ana \u00B7 Friday"},
                      {"- Book the room \u2014 someone\n- Next", "- Book the room \u2014 Ana\n- Next"},
                      {"Someone said so \u2014 Someone else", "Someone said so \u2014 Someone else"},
                  },
                  "en");
    EXPECT_EQ(MeetingNaming::apply(namingCall({{0, "", true}}, true), "- Call \u2014 Someone", readingAs("en")),
              "- Call \u2014 You");
}

TEST(MeetingNamingApplyYou, EnglishTakesYouAtSentenceStartsAndOwnerPlaces) {
    // A capital is used at the start of the text, after a sentence end, after a list or checkbox
    // mark, after an opening question mark and in the owner place, even behind another owner.
    // Elsewhere it is "you". Only the label changes, so the verb keeps its form, as in "You books
    // it".
    expectApplied(namingCall({{2, "", true}}),
                  {
                      {"Person 2 will send it.", "You will send it."},
                      {"We should ask Person 2 first.", "We should ask you first."},
                      {"Done. Person 2 left", "Done. You left"},
                      {"- Send the deck \u2014 Person 2", "- Send the deck \u2014 You"},
                      {"- Send the deck \u2014 Ana, Person 2", "- Send the deck \u2014 Ana, You"},
                      {"- [ ] Person 2 books it", "- [ ] You books it"},
                      {"\u00BFPerson 2?", "\u00BFYou?"},
                  },
                  "en");
    // No language decided is English.
    EXPECT_EQ(MeetingNaming::apply(namingCall({{2, "", true}}), "ask Person 2", readingAs("")), "ask you");
}

TEST(MeetingNamingApplyYou, OtherLanguagesTakeTheirSecondPerson) {
    const auto record = namingCall({{2, "", true}});
    // The word before the label matters: "con" and the label fuse into "contigo", while "para" and
    // "a" keep their place and take "ti". Without such a word the subject form is used, with a
    // capital at a sentence start. The owner place takes the English "You" even in Spanish text.
    expectApplied(record,
                  {
                      {"Habl\u00E9 con Persona 2 ayer.", "Habl\u00E9 contigo ayer."},
                      {"con Persona 2 empezamos", "Contigo empezamos"},
                      {"Es para Persona 2 y a Persona 2.", "Es para ti y a ti."},
                      {"Fin. Persona 2 dijo que s\u00ED", "Fin. T\u00FA dijo que s\u00ED"},
                      {"y Persona 2 dijo", "y t\u00FA dijo"},
                      {"- Enviar el informe \u2014 Persona 2", "- Enviar el informe \u2014 You"},
                  },
                  "es");
    // French has two forms without any preposition: "toi" inside a sentence and "Tu" at its start.
    expectApplied(record, {{"Et Person 2 a dit. Person 2 part", "Et toi a dit. Tu part"}}, "fr");
    expectApplied(
        record, {{"mit Person 2 und f\u00FCr Person 2. Person 2 kommt", "mit dir und f\u00FCr dich. Du kommt"}}, "de");
    // Italian changes only the pronoun after "con" and does not fuse the two words as Spanish
    // does.
    expectApplied(record, {{"Parlo con Persona 2 e Persona 2", "Parlo con te e tu"}}, "it");
    expectApplied(record, {{"e Persona 2 disse", "e voc\u00EA disse"}}, "pt");
    expectApplied(record, {{"i Persona 2 va dir", "i tu va dir"}}, "ca");
    // A language outside the table keeps the English word everywhere.
    expectApplied(record, {{"met Person 2 en Person 2", "met You en You"}}, "nl");
}

TEST(MeetingNamingIntroductions, OnlyAcceptableNamesAfterAnIntroduction) {
    struct Case {
        std::string text;
        std::optional<std::string> name;
        std::optional<std::string> heard;
    };
    const std::vector<Case> cases = {
        {"I\u2019m Ana", std::nullopt, std::nullopt},  // only the straight apostrophe is in the phrase
        {"Well, I am Ana.", "Ana", "I am Ana"},
        {"my name is Ana", "Ana", "my name is Ana"},
        {"I'm A", std::nullopt, std::nullopt},
        {"I'm Ana-Mar\u00EDa today", "Ana-Mar\u00EDa", "I'm Ana-Mar\u00EDa"},
        {"Soy Espa\u00F1ol", std::nullopt, std::nullopt},
        {"I'm Ana Really", "Ana", "I'm Ana"},
        {"em dic Jordi Puig", "Jordi Puig", "em dic Jordi Puig"},
        {"I'm sorry, I'm Bea", "Bea", "I'm Bea"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto found = MeetingNaming::introductionMatch(c.text);
        EXPECT_EQ(found ? std::optional(found->first) : std::nullopt, c.name);
        EXPECT_EQ(found ? std::optional(found->second) : std::nullopt, c.heard);
        // The shorter method must agree with the match on every row, including those without a
        // name.
        EXPECT_EQ(MeetingNaming::introduction(c.text), c.name);
    }
}

TEST(MeetingNamingIntroductions, QuotesAreCutPastTheirLimit) {
    const std::string exact(140, 'a');
    // The limit is inclusive, so a text of exactly 140 characters gets no ellipsis.
    EXPECT_EQ(MeetingNaming::excerpt(exact, 140), exact);
    // 143 characters: cut at the last blank of the first 140, the comma trimmed, "…" added.
    const std::string longer = std::string(120, 'a') + " bbbbbbbb, cccccccccccc";
    EXPECT_EQ(MeetingNaming::excerpt(longer, 140), std::string(120, 'a') + " bbbbbbbb\u2026");
    // With no blank to cut at, the text is cut hard at the limit. The ellipsis is added on top,
    // making 141 characters.
    EXPECT_EQ(MeetingNaming::excerpt(std::string(141, 'a'), 140), std::string(140, 'a') + "\u2026");
}

TEST(MeetingNamingSuggestions, TakenNamesAndRoomsAreLeftOut) {
    MeetingRecord record = namingCall({{3, "Ana", false}});
    // The last argument is the voice number, so each of the three voices introduces itself once or
    // more.
    record.segments = {MeetingSegment(MeetingSpeaker::them, 0, 2, "Hi, I'm Ana P\u00E9rez here", 2),
                       MeetingSegment(MeetingSpeaker::them, 3, 4, "And I'm Ana", 3),
                       MeetingSegment(MeetingSpeaker::them, 5, 6, "I'm Cy, I'm Dee", 4)};
    // The first invited name equals the introduced one apart from case and accent. The second
    // equals the name already given to voice 3.
    record.event = MeetingEvent{"Sync", Date{}, {"ana perez", "Ana"}};
    const auto sketches = MeetingNaming::sketches(record);
    ASSERT_EQ(sketches.size(), 3u);
    // The introduced form wins over an invited one that folds alike; a name given to voice 3 is
    // not offered to another voice, while voice 3 itself still gets it.
    EXPECT_EQ(sketches[0].suggestions,
              (std::vector<MeetingNaming::Sketch::Suggestion>{{"Ana P\u00E9rez", std::string("I'm Ana P\u00E9rez")}}));
    // Names heard from the voice come before invited ones, which have no heard text. Only a name
    // that was given blocks others: the invited "ana perez" is still offered here although voice 2
    // introduced itself that way.
    EXPECT_EQ(sketches[1].suggestions, (std::vector<MeetingNaming::Sketch::Suggestion>{{"Ana", std::string("I'm Ana")},
                                                                                       {"ana perez", std::nullopt}}));
    // A voice keeps its first introduction.
    ASSERT_FALSE(sketches[2].suggestions.empty());
    EXPECT_EQ(sketches[2].suggestions.front().name, "Cy");

    record.appId = std::string(OngoingCall::inPersonAppId);
    // An invited name has no heard text, so requiring one on every suggestion shows that the
    // invitation is not used in a room.
    for (const auto& sketch : MeetingNaming::sketches(record))
        for (const auto& suggestion : sketch.suggestions) EXPECT_TRUE(suggestion.heard.has_value());
}

}  // namespace
}  // namespace corvane
