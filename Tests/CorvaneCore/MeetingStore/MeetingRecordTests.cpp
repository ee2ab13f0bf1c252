/*
 * Exercises a stored meeting record: its JSON form, the tidying done when it is built or read, the
 * changes a running call makes to it, and the way voices turn into names and labels. Most tests
 * build a record with makeRecord and line, change it through its methods and compare whole lists,
 * so the order of entries is part of what they check. The JSON tests pass through encoded and
 * decoded, some of them repeatedly, to show that a file settles after one reading. Tests that
 * switch the language with l10n::setUp share that setting with the others and therefore put
 * English back at the end.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "CallDetection/OngoingCall.hpp"
#include "Foundation/JsonWriter.hpp"
#include "MeetingStore/MeetingEcho.hpp"
#include "MeetingStore/MeetingNotesTitle.hpp"
#include "MeetingStore/MeetingRecord.hpp"
#include "Text/Localization.hpp"

namespace corvane {
namespace {

using S = MeetingSpeaker;
// A whole second, because dates are written without fractions and a fractional start would not
// compare equal after a round trip.
const Date kStart{1772616600};  // 2026-03-04T09:30:00Z
// This app id is what makes a record a room instead of a call. It decides whether a "you" mark is
// kept and whether unnamed speakers are labelled "Someone".
const std::string kRoom(OngoingCall::inPersonAppId);

// The constructor takes its fields by position, so a new field there shifts the arguments here and
// in the two tests that call it directly. The record has no end date; tests that need one assign
// it afterwards.
MeetingRecord makeRecord(std::string appId = "us.zoom.xos", std::vector<MeetingSegment> segments = {},
                         std::vector<MeetingVoiceName> names = {}, std::optional<MeetingEvent> event = std::nullopt,
                         std::optional<MeetingLink::Provider> site = std::nullopt) {
    return MeetingRecord(std::move(appId), "Zoom", site, kStart, std::nullopt, {}, std::move(segments),
                         std::move(event), {}, {}, {}, {}, {}, std::nullopt, std::move(names), std::nullopt,
                         std::nullopt, std::nullopt);
}

// The segment constructor raises an end that lies before the start, so a line with an earlier end
// has to come from JSON or from a later assignment.
MeetingSegment line(S speaker, double start, double end, std::string text,
                    std::optional<int64_t> person = std::nullopt) {
    return MeetingSegment(speaker, start, end, std::move(text), person);
}

std::optional<MeetingRecord> decode(const std::string& text) { return MeetingRecord::decoded(text); }

// Left without its closing brace so that a case can append fields to it; each use must add the
// brace itself.
const std::string kMinimal = R"({"bundleID":"us.zoom.xos","appName":"Zoom","startedAt":"2026-03-04T09:30:00Z")";

// MARK: meeting.json

TEST(MeetingRecordJson, MinimalFileReadsEmptyAndWritesEveryListBack) {
    auto record = decode(kMinimal + "}");
    ASSERT_TRUE(record);
    EXPECT_EQ(*record, makeRecord());
    auto written = parseJson(record->encoded());
    ASSERT_TRUE(written);
    std::vector<std::string> keys;
    for (const auto& [key, value] : written->items()) keys.push_back(key);
    // The eight lists are written even when empty, while a single value that is absent, such as
    // endedAt or topic, leaves no key.
    EXPECT_EQ(keys, (std::vector<std::string>{"appName", "bundleID", "jots", "languages", "listenings", "marks",
                                              "names", "pauses", "segments", "shadow", "startedAt"}));
    for (const char* list : {"jots", "languages", "listenings", "marks", "names", "pauses", "segments", "shadow"})
        EXPECT_EQ((*written)[list], nlohmann::json::array()) << list;
}

TEST(MeetingRecordJson, FullRecordIsPrettySortedWithWholeSecondDatesAndRoundTrips) {
    // The start carries 0.75 of a second to show that the fraction is lost in the file. The name
    // "x" comes with a "you" mark in a room, where construction clears the name; if it stayed, the
    // record read back would not compare equal.
    MeetingRecord record(
        kRoom, "In person", MeetingLink::Provider::googleMeet, Date{1772616600.75}, kStart.addingSeconds(3600),
        {"en-US", "es-ES"}, {line(S::them, 1, 2, "Hola a todos", 2), line(S::me, 3, 4, "Hi")},
        MeetingEvent{"Weekly review", kStart, {"Ana"}}, {{5, "budget"}}, {7.5}, {{8, 9}, {10, {}}},
        {{S::them, 0, "es-ES"}}, {{line(S::them, 1, 2, "Hello everyone"), "en-US"}}, std::nullopt, {{3, "x", true}},
        MeetingRecording{"call.m4a", 61.5}, MeetingNotesWriter::thisComputer(kStart, false), "Plans for the launch");
    auto text = record.encoded();
    // The layout is checked as text: sorted keys, two spaces for each level, a space on both sides
    // of the colon, and whole numbers without a decimal point, so 2.0 is written as 2.
    EXPECT_NE(text.find("\n  \"appName\" : \"In person\",\n  \"bundleID\""), std::string::npos) << text;
    EXPECT_NE(text.find("\"startedAt\" : \"2026-03-04T09:30:00Z\""), std::string::npos);
    EXPECT_NE(text.find("\"end\" : 2,\n      \"person\" : 2,\n      \"speaker\" : \"them\""), std::string::npos)
        << text;
    auto back = decode(text);
    ASSERT_TRUE(back);
    auto expected = record;
    expected.startedAt = kStart;  // whole seconds are kept
    EXPECT_EQ(*back, expected);
    // Encoding what was read gives the same text, so opening and saving a record again does not
    // change its file.
    EXPECT_EQ(back->encoded(), text);
}

// Stretches that went unheard are kept only when there are some, so a record without any reads and
// writes as before; those of one side that meet are one stretch.
TEST(MeetingRecordJson, UnheardStretchesRoundTripAndJoin) {
    auto record = makeRecord();
    EXPECT_EQ(parseJson(record.encoded())->count("unheard"), 0u);
    record.addUnheard({S::them, 40, 45});
    record.addUnheard({S::them, 10, 12});
    record.addUnheard({S::them, 11.5, 14});
    record.addUnheard({S::me, 13, 15});
    record.addUnheard({S::me, std::nan(""), 15});
    // The stretches 10 to 12 and 11.5 to 14 overlap on one side and become 10 to 14. The stretch
    // from 13 to 15 overlaps them too but belongs to the other side, so it stays apart. The one
    // with a NaN start is dropped, and the list is ordered by start although 40 was added first.
    EXPECT_EQ(record.unheard, (std::vector<MeetingUnheard>{{S::them, 10, 14}, {S::me, 13, 15}, {S::them, 40, 45}}));
    auto text = record.encoded();
    EXPECT_NE(text.find("\"unheard\" : [\n    {\n      \"end\" : 14,\n      \"speaker\" : \"them\",\n      "
                        "\"start\" : 10\n    }"),
              std::string::npos)
        << text;
    auto back = decode(text);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->unheard, record.unheard);
    EXPECT_EQ(back->encoded(), text);
}

TEST(MeetingRecordJson, ReadingRules) {
    struct Case {
        std::string name;
        std::string json;
        bool reads;
    };
    // One bad entry in a list fails the whole record; it is not skipped. An unknown site, speaker
    // or writer's place fails it as well, and the site must match in case. An unknown "why" still
    // reads, because the writer treats it as absent.
    const Case cases[] = {
        {"unknown keys",
         kMinimal + R"(,"colour":"blue","segments":[{"speaker":"me","start":1,"end":2,"text":"a","mood":1}]})", true},
        {"nulls are absent", kMinimal + R"(,"site":null,"endedAt":null,"segments":null,"topic":null})", true},
        {"missing bundleID", R"({"appName":"Zoom","startedAt":"2026-03-04T09:30:00Z"})", false},
        {"missing appName", R"({"bundleID":"a","startedAt":"2026-03-04T09:30:00Z"})", false},
        {"missing startedAt", R"({"bundleID":"a","appName":"Zoom"})", false},
        {"unknown site", kMinimal + R"(,"site":"skype"})", false},
        {"site in another case", kMinimal + R"(,"site":"Zoom"})", false},
        {"unknown speaker", kMinimal + R"(,"segments":[{"speaker":"us","start":1,"end":2,"text":"a"}]})", false},
        {"speaker of a listening", kMinimal + R"(,"listenings":[{"speaker":"they","from":1,"language":"en"}]})", false},
        {"text not a string", kMinimal + R"(,"segments":[{"speaker":"me","start":1,"end":2,"text":3}]})", false},
        {"segment without end", kMinimal + R"(,"segments":[{"speaker":"me","start":1,"text":"a"}]})", false},
        {"marks not numbers", kMinimal + R"(,"marks":["1"]})", false},
        {"list not a list", kMinimal + R"(,"jots":{}})", false},
        {"isYou required", kMinimal + R"(,"names":[{"voice":1,"name":"Ana"}]})", false},
        {"event without attendees", kMinimal + R"(,"event":{"title":"a","start":"2026-03-04T09:30:00Z"}})", false},
        {"malformed date", kMinimal + R"(,"endedAt":"tomorrow"})", false},
        {"writer with unknown place",
         kMinimal + R"(,"notesWriter":{"place":"desk","writtenAt":"2026-03-04T09:30:00Z"}})", false},
        {"writer with unknown why",
         kMinimal + R"(,"notesWriter":{"place":"mac","writtenAt":"2026-03-04T09:30:00Z","why":"?"}})", true},
        {"unheard stretches", kMinimal + R"(,"unheard":[{"speaker":"them","start":12,"end":18.5}]})", true},
        {"unheard without end", kMinimal + R"(,"unheard":[{"speaker":"them","start":12}]})", false},
        {"unheard of no side", kMinimal + R"(,"unheard":[{"speaker":"all","start":1,"end":2}]})", false},
        {"not an object", "[]", false},
        {"not JSON", "{", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(decode(c.json).has_value(), c.reads);
    }
}

TEST(MeetingRecordJson, NormalisesWhatItReads) {
    // The two lines that start at 1 come before the one at 9. Of the two names for voice 2 the
    // later wins and takes the later place, so voice 1 ends up first. Voice 4 has a blank name and
    // voice 5 a "you" mark in a call, so neither is kept. The topic loses its "Title:" prefix, its
    // quotes and its full stop.
    auto record = decode(kMinimal + R"(,
        "segments":[{"speaker":"me","start":9,"end":3,"text":" late "},{"speaker":"them","start":1,"end":2,"text":"a"},
                    {"speaker":"me","start":1,"end":2,"text":"b"}],
        "marks":[30,10,20],
        "names":[{"voice":2,"name":"Ana","isYou":false},{"voice":1,"name":"  Bo \n  Li ","isYou":false},
                 {"voice":2,"name":"Bea","isYou":false},{"voice":4,"name":"   ","isYou":false},
                 {"voice":5,"name":"Me","isYou":true}],
        "topic":"  Title: \"Plans for Q3.\"  "})");
    ASSERT_TRUE(record);
    // Stored lines keep their text and an end before their start; equal starts keep file order.
    ASSERT_EQ(record->segments.size(), 3u);
    EXPECT_EQ(record->segments[0].text, "a");
    EXPECT_EQ(record->segments[1].text, "b");
    EXPECT_EQ(record->segments[2].text, " late ");
    EXPECT_EQ(record->segments[2].end, 3);
    EXPECT_EQ(record->marks, (std::vector<double>{10, 20, 30}));
    EXPECT_EQ(record->names, (std::vector<MeetingVoiceName>{{1, "Bo Li", false}, {2, "Bea", false}}));
    EXPECT_EQ(record->topic, "Plans for Q3");
}

TEST(MeetingRecordJson, AnEchoMarkIsWrittenOnlyOnAMarkedLineAndAnOldLineReadsUnmarked) {
    auto echo = line(S::me, 1.15, 2, "see you");
    // The flag is set after construction, since the line helper has no argument for it. It must
    // survive the constructor's handling of the segments, or the comparison after reading would
    // fail.
    echo.echo = true;
    const auto record = makeRecord("us.zoom.xos", {line(S::them, 1, 2, "see you"), echo, line(S::me, 3, 4, "bye")});
    const auto written = parseJson(record.encoded());
    ASSERT_TRUE(written);
    const auto& lines = (*written)["segments"];
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_FALSE(lines[0].contains("echo"));
    EXPECT_EQ(lines[1]["echo"], true);
    EXPECT_FALSE(lines[2].contains("echo"));
    const auto back = decode(record.encoded());
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, record);

    const auto old = decode(kMinimal + R"(,"segments":[{"speaker":"me","start":1,"end":2,"text":"a"}]})");
    ASSERT_TRUE(old);
    ASSERT_EQ(old->segments.size(), 1u);
    EXPECT_FALSE(old->segments[0].echo);
    // A missing echo reads as false, but one of the wrong type fails the record like any other bad
    // field of a segment.
    EXPECT_FALSE(decode(kMinimal + R"(,"segments":[{"speaker":"me","start":1,"end":2,"text":"a","echo":"yes"}]})"));
}

TEST(MeetingRecordJson, WhatHeardTheCallRoundTripsAndAnOldFileReadsWithoutIt) {
    const MeetingHeardBy whisper{"Whisper", "openai--whisper-tiny", std::nullopt};
    // The outer engine is the one that heard the call; the inner part names the model that had
    // been chosen and why it could not be read.
    const MeetingHeardBy fellBack{
        "PocketSphinx", std::nullopt,
        MeetingHeardBy::FallBack{"Whisper", "openai--whisper-tiny", "a tensor is missing: decoder.ln.weight"}};
    struct Case {
        const char* name;
        std::optional<MeetingHeardBy> heardBy;
        const char* stored;  // the heardBy object as written, sorted; empty when absent
    };
    for (const auto& c : std::vector<Case>{
             {"not kept", std::nullopt, ""},
             {"as chosen", whisper, R"({"engine":"Whisper","model":"openai--whisper-tiny"})"},
             {"fell back", fellBack,
              R"({"engine":"PocketSphinx","fallBack":{"engine":"Whisper","model":"openai--whisper-tiny",)"
              R"("reason":"a tensor is missing: decoder.ln.weight"}})"},
         }) {
        SCOPED_TRACE(c.name);
        auto record = makeRecord();
        record.heardBy = c.heardBy;
        const auto written = parseJson(record.encoded());
        ASSERT_TRUE(written);
        if (*c.stored)
            EXPECT_EQ(writeJson((*written)["heardBy"], JsonWriteOptions{}), c.stored);
        else
            EXPECT_FALSE(written->contains("heardBy"));
        const auto back = decode(record.encoded());
        ASSERT_TRUE(back);
        EXPECT_EQ(*back, record);
        EXPECT_EQ(back->heardBy, c.heardBy);
    }
    // A file from before the field, and one whose note of it cannot be read, read as a record.
    const auto old = decode(kMinimal + "}");
    ASSERT_TRUE(old);
    EXPECT_EQ(old->heardBy, std::nullopt);
    // Unlike other fields, a bad heardBy does not fail the record but is dropped as a whole. In
    // the last case the readable outer engine goes too, because its fallBack has neither model nor
    // reason.
    for (const char* bad : {R"("heardBy":{"model":"x"})", R"("heardBy":{"engine":7})", R"("heardBy":"Whisper")",
                            R"("heardBy":{"engine":"PocketSphinx","fallBack":{"engine":"Whisper"}})"}) {
        SCOPED_TRACE(bad);
        const auto read = decode(kMinimal + "," + bad + "}");
        ASSERT_TRUE(read);
        EXPECT_EQ(read->heardBy, std::nullopt);
    }
}

TEST(MeetingRecordJson, WhatHeardTheCallIsSaidInTheFilesLineAndToThePerson) {
    const MeetingHeardBy whisper{"Whisper", "openai--whisper-tiny", std::nullopt};
    const MeetingHeardBy fellBack{"PocketSphinx", std::nullopt,
                                  MeetingHeardBy::FallBack{"Whisper", "tiny", "config.json is not valid JSON."}};
    EXPECT_EQ(whisper.fileLine(), "Heard with Whisper (openai--whisper-tiny).");
    EXPECT_EQ(whisper.fallBackSentence(), std::nullopt);
    // The reason ends in a full stop of its own, which is removed so that it can stand inside the
    // brackets.
    EXPECT_EQ(fellBack.fileLine(),
              "Heard with PocketSphinx: the chosen speech model, Whisper (tiny), could not be read (config.json is "
              "not valid JSON).");
    // The sentence is put together in the language set at the time of the call, so setUp has to
    // come before each check.
    l10n::setUp("en");
    EXPECT_EQ(fellBack.fallBackSentence(),
              "The chosen speech model, Whisper (tiny), could not be read (config.json "
              "is not valid JSON), so PocketSphinx heard the words instead.");
    l10n::setUp("es");
    // The reason is the model's own sentence, as it came.
    EXPECT_EQ(fellBack.fallBackSentence(),
              "No se pudo leer el modelo de voz elegido, Whisper (tiny) (config.json is "
              "not valid JSON), así que PocketSphinx oyó las palabras en su lugar.");
    l10n::setUp("en");
}

TEST(MeetingRecordJson, RoomKeepsTheYouMarkOnlyInARoom) {
    // The same entry gives two results. In a call it is dropped altogether, name included; in a
    // room the mark is kept and the name is cleared, since the label then comes from the mark.
    const std::string names = R"(,"names":[{"voice":3,"name":"Ana","isYou":true}]})";
    auto call = decode(kMinimal + names);
    ASSERT_TRUE(call);
    EXPECT_TRUE(call->names.empty());
    auto room =
        decode(R"({"bundleID":"com.corvane.in-person","appName":"Room","startedAt":"2026-03-04T09:30:00Z")" + names);
    ASSERT_TRUE(room);
    EXPECT_EQ(room->names, (std::vector<MeetingVoiceName>{{3, "", true}}));
}

// MARK: construction and naming

TEST(MeetingRecord, ConstructorClampsSegmentsAndNormalisesTopic) {
    // An end before the start, or one that is not a number, becomes the start, which gives a line
    // of length zero instead of a negative or undefined one.
    EXPECT_EQ(line(S::me, 9, 3, "x").end, 9);
    EXPECT_EQ(line(S::me, 9, std::nan(""), "x").end, 9);
    // A topic that says nothing in particular is refused, quoted or not. The match is narrow:
    // "Kitchen tiles and delivery dates" is refused, while the same words with "the" are kept.
    // "TÍTULO:" is stripped as a prefix in capitals and with its accent, but "Topic:" is not a
    // known prefix and stays. Of several lines only the first with text counts.
    const std::pair<std::optional<std::string>, std::optional<std::string>> topics[] = {
        {std::nullopt, std::nullopt},
        {"   ", std::nullopt},
        {"Meeting", std::nullopt},
        {"N/A.", std::nullopt},
        {"Kitchen tiles and delivery dates", std::nullopt},
        {"\"Meeting about the kitchen\".", std::nullopt},
        {"Meeting about the kitchen tiles and delivery dates", std::nullopt},
        {"Kitchen planning", "Kitchen planning"},
        {"Kitchen tiles and the delivery dates", "Kitchen tiles and the delivery dates"},
        {"**Budget review**", "Budget review"},
        {"TÍTULO: Plan", "Plan"},
        {"Topic: Plan", "Topic: Plan"},
        {"\n\nFirst line\nSecond", "First line"},
    };
    for (const auto& [given, expected] : topics) {
        // The record is built anew because the tidying of the topic happens in the constructor;
        // assigning the field would skip it.
        auto record = makeRecord();
        record = MeetingRecord(record.appId, record.appName, {}, kStart, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {},
                               {}, given);
        EXPECT_EQ(record.topic, expected) << given.value_or("(none)");
    }
}

TEST(MeetingRecord, NotesTitleCutsLongTitles) {
    std::string words = "Quarterly planning for the platform team, budgets - and more hiring talk";
    // The limit is 60 characters. Here they end exactly after "more", so the cut falls between two
    // words and nothing else is lost. The run of 75 letters below has no space to cut at and is
    // simply shortened to 60.
    EXPECT_EQ(MeetingNotes::title(words), "Quarterly planning for the platform team, budgets - and more");
    std::string solid(75, 'a');
    EXPECT_EQ(MeetingNotes::title(solid), std::string(60, 'a'));
    EXPECT_EQ(MeetingNotes::title("Plan [S3]"), "Plan");
}

TEST(MeetingRecord, ATopicReadsBackAsItself) {
    // Prefixes, quotes, boxes and stars can be nested, so stripping one may uncover another and
    // has to go on until nothing changes. In the case with 58 letters, the letters, the space and
    // the quote fill the 60 characters, so the cut lands at the "[x] tail" and only the letters
    // are left.
    const std::pair<std::string, std::optional<std::string>> topics[] = {
        {"Title: \"[X] Plans\u2026\"", "Plans\u2026"},
        {"Title: Title: Plan", "Plan"},
        {"\"- [ ] Budget\"", "Budget"},
        {"**Title: \"Meeting\"**", std::nullopt},
        {"\u201C[x] Hiring.\u201D.", "Hiring"},
        {"Title: \"" + std::string(58, 'w') + " \"[x] tail\"", std::string(58, 'w')},
        {"[X] [ ] Plan [S1]", "Plan"},
    };
    for (const auto& [given, expected] : topics) {
        SCOPED_TRACE(given);
        auto once = MeetingNotes::title(given);
        EXPECT_EQ(once, expected);
        // Tidying a title that is already tidy must change nothing. A topic is tidied at each
        // reading, so otherwise it could shrink a little with every save.
        EXPECT_EQ(MeetingNotes::title(once), once);

        // Stored as given (as an older file may hold it) and read back again and again: the first
        // reading tidies it, and it stays so.
        auto record = makeRecord();
        // Assigned to the field directly, since the constructor would have tidied it before it was
        // stored.
        record.topic = given;
        auto text = record.encoded();
        for (int i = 0; i < 3; ++i) {
            auto back = MeetingRecord::decoded(text);
            ASSERT_TRUE(back.has_value());
            EXPECT_EQ(back->topic, expected);
            text = back->encoded();
        }
    }
}

TEST(MeetingRecord, NamingVoices) {
    struct Case {
        std::string appId;
        int64_t voice;
        std::optional<std::string> name;
        bool isYou;
        std::vector<MeetingVoiceName> expected;
    };
    const std::vector<MeetingVoiceName> before{{3, "Old", false}, {2, "Bea", false}};
    // Naming a voice removes its old entry and appends the new one, so voice 3 moves behind voice
    // 2. In a room a "you" mark replaces the name; in a call the mark is ignored and the name
    // stays. An absent, empty or blank name just removes the entry. Inner white space, the em
    // space included, becomes a single space.
    const Case cases[] = {
        {kRoom, 3, "Ana", true, {{2, "Bea", false}, {3, "", true}}},
        {"us.zoom.xos", 3, "Ana", true, {{2, "Bea", false}, {3, "Ana", false}}},
        {"us.zoom.xos", 3, "", true, {{2, "Bea", false}}},
        {"us.zoom.xos", 2, " \t\n ", false, {{3, "Old", false}}},
        {"us.zoom.xos", 9, "Ana\u2003 Li", false, {{3, "Old", false}, {2, "Bea", false}, {9, "Ana Li", false}}},
        {"us.zoom.xos", 3, std::nullopt, false, {{2, "Bea", false}}},
    };
    for (const auto& c : cases) {
        auto record = makeRecord(c.appId, {}, before);
        record.name(c.voice, c.name, c.isYou);
        EXPECT_EQ(record.names, c.expected) << c.appId << " voice " << c.voice;
    }
    auto record = makeRecord();
    // Replacing the whole list keeps the same rule of one entry for each voice, with the later one
    // winning.
    record.replaceNames({{1, "A", false}, {1, "B", false}});
    EXPECT_EQ(record.names, (std::vector<MeetingVoiceName>{{1, "B", false}}));
}

TEST(MeetingRecord, DurationAndEmptiness) {
    auto record = makeRecord();
    EXPECT_TRUE(record.isEmpty());
    EXPECT_EQ(record.duration(kStart.addingSeconds(90)), 90);
    // A moment before the start gives zero, not a negative length.
    EXPECT_EQ(record.duration(kStart.addingSeconds(-5)), 0);
    record.endedAt = kStart.addingSeconds(-10);
    // Once endedAt is set, the moment passed in no longer counts: the end lies 10 seconds before
    // the start, so the result is 0 and not 90.
    EXPECT_EQ(record.duration(kStart.addingSeconds(90)), 0);
    record.jot("note", 1);
    // A jot alone does not count as content, so a call in which only a note was typed is still
    // empty.
    EXPECT_TRUE(record.isEmpty());
}

// MARK: operations

TEST(MeetingRecordOperations, AddKeepsOrderAndDropsBlankLines) {
    auto record = makeRecord();
    record.add(line(S::me, 5, 6, " \n\t "));
    EXPECT_TRUE(record.segments.empty());
    // Text is trimmed on the way in, and a new line goes behind those with the same start. The
    // three lines at 5 therefore keep the order in which they were added, whatever their side or
    // end, and the line at 1 moves to the front.
    record.add(line(S::me, 5, 6, "  first  "));
    record.add(line(S::them, 5, 6, "second"));
    record.add(line(S::me, 5, 7, "third"));
    record.add(line(S::me, 1, 2, "earliest"));
    std::vector<std::string> texts;
    for (const auto& s : record.segments) texts.push_back(s.text);
    EXPECT_EQ(texts, (std::vector<std::string>{"earliest", "first", "second", "third"}));

    record.addShadow({line(S::them, 3, 4, " uno "), "es"});
    record.addShadow({line(S::them, 2, 4, "  "), "es"});
    ASSERT_EQ(record.shadow.size(), 1u);
    EXPECT_EQ(record.shadow[0].segment.text, "uno");

    // Jots follow the same rules as lines: trimmed, dropped when empty, and ordered by time, which
    // puts the one at 2 before the one at 4.
    record.jot("  b ", 4);
    record.jot("", 1);
    record.jot("a", 2);
    EXPECT_EQ(record.jots, (std::vector<MeetingJot>{{2, "a"}, {4, "b"}}));
}

TEST(MeetingRecordOperations, MarksCoverTheLineRunningAndThoseJustBefore) {
    auto record = makeRecord();
    EXPECT_FALSE(record.isMarked(line(S::me, 0, 1000, "x")));
    record.mark(100);
    record.mark(50);
    record.mark(100);
    EXPECT_EQ(record.marks, (std::vector<double>{50, 100, 100}));
    // Reduced to a single mark, because the one at 50 would also cover the line from 40 to 65 and
    // hide the 30-second limit.
    record.marks = {100};
    // A mark at 100 covers a line that started by 100 and ended no earlier than 70. The limit
    // itself counts, so the line ending at 70 is marked and the one ending at 65 is not. A line
    // that starts at 101 comes too late.
    const std::pair<MeetingSegment, bool> cases[] = {
        {line(S::me, 60, 75, "ended 25 s before"), true},
        {line(S::me, 90, 130, "running"), true},
        {line(S::me, 101, 110, "after"), false},
        {line(S::me, 40, 65, "ended 35 s before"), false},
        {line(S::me, 70, 70, "ended exactly 30 s before"), true},
    };
    for (const auto& [segment, marked] : cases) EXPECT_EQ(record.isMarked(segment), marked) << segment.text;
}

TEST(MeetingRecordOperations, PauseStateMachine) {
    auto record = makeRecord();
    // With no pause open, resuming does nothing. It must not add an entry.
    record.resume(10);
    EXPECT_TRUE(record.pauses.empty());
    record.pause(50);
    // A second pause while one is open is ignored, so the first start stands.
    record.pause(60);
    EXPECT_EQ(record.pauses, (std::vector<MeetingPause>{{50, std::nullopt}}));
    EXPECT_TRUE(record.isPaused());
    // A resume earlier than the pause closes it at its own start, 50, so its length is zero and
    // not negative.
    record.resume(40);
    EXPECT_EQ(record.pauses, (std::vector<MeetingPause>{{50, 50.0}}));
    EXPECT_FALSE(record.isPaused());
    // A pause cannot begin before the last one ended, so 45 is moved up to 50. This keeps the list
    // in order and free of overlaps.
    record.pause(45);
    EXPECT_EQ(record.pauses.back(), (MeetingPause{50, std::nullopt}));
    record.resume(70);
    EXPECT_EQ(record.pauses, (std::vector<MeetingPause>{{50, 50.0}, {50, 70.0}}));
}

TEST(MeetingRecordOperations, FollowPause) {
    auto record = makeRecord();
    EXPECT_FALSE(record.followPause(std::nullopt, kStart.addingSeconds(5)));
    // The first argument is when the pause began, or nothing while the call runs; the second is
    // the current moment. The pause is stored from its own beginning, 30, not from 40 when it was
    // noticed. The result says whether the record changed, so repeating the same state gives
    // false, and so does another beginning while paused.
    EXPECT_TRUE(record.followPause(kStart.addingSeconds(30), kStart.addingSeconds(40)));
    EXPECT_EQ(record.pauses, (std::vector<MeetingPause>{{30, std::nullopt}}));
    EXPECT_FALSE(record.followPause(kStart.addingSeconds(30), kStart.addingSeconds(45)));
    EXPECT_FALSE(record.followPause(kStart.addingSeconds(35), kStart.addingSeconds(45)));
    EXPECT_EQ(record.pauses.back().start, 30);
    EXPECT_TRUE(record.followPause(std::nullopt, kStart.addingSeconds(90)));
    EXPECT_EQ(record.pauses, (std::vector<MeetingPause>{{30, 90.0}}));

    auto early = makeRecord();
    // Moments before the start of the call are raised to 0, for the beginning of a pause as well
    // as its end.
    EXPECT_TRUE(early.followPause(kStart.addingSeconds(-20), kStart));
    EXPECT_EQ(early.pauses, (std::vector<MeetingPause>{{0, std::nullopt}}));
    EXPECT_TRUE(early.followPause(std::nullopt, kStart.addingSeconds(-20)));
    EXPECT_EQ(early.pauses, (std::vector<MeetingPause>{{0, 0.0}}));
}

TEST(MeetingRecordOperations, Listen) {
    auto record = makeRecord();
    record.listen(S::them, 0, "en");
    record.listen(S::me, 5, "es");
    // The side already listens in English, so nothing is added. The entry of the other side in
    // between makes no difference.
    record.listen(S::them, 30, "en");
    EXPECT_EQ(record.listenings, (std::vector<MeetingListening>{{S::them, 0, "en"}, {S::me, 5, "es"}}));
    record.listen(S::them, 30, "fr");
    // A change at 10 removes this side's later entry at 30, since the newer choice holds from 10
    // onwards. The other side's entry at 5 is untouched.
    record.listen(S::them, 10, "de");
    EXPECT_EQ(record.listenings,
              (std::vector<MeetingListening>{{S::them, 0, "en"}, {S::me, 5, "es"}, {S::them, 10, "de"}}));
    auto other = makeRecord();
    // The same with nothing earlier to fall back on: the only entry is replaced.
    other.listen(S::them, 30, "fr");
    other.listen(S::them, 10, "de");
    EXPECT_EQ(other.listenings, (std::vector<MeetingListening>{{S::them, 10, "de"}}));
}

TEST(MeetingRecordOperations, SwitchLanguage) {
    for (bool keep : {true, false}) {
        SCOPED_TRACE(keep ? "kept" : "discarded");
        // The second line starts exactly at the switch, which shows that the moment itself belongs
        // to the part that is replaced.
        auto record = makeRecord("us.zoom.xos", {line(S::them, 100, 110, "before"), line(S::them, 120, 125, "old one"),
                                                 line(S::me, 130, 131, "mine"), line(S::them, 140, 150, "old two")});
        record.addShadow({line(S::them, 121, 122, "gone"), "fr"});
        record.addShadow({line(S::me, 121, 122, "mine kept"), "fr"});
        // Of the new lines only those of the switched side that start at 120 or later and have
        // text are taken, and they are sorted in among the rest. The one at 119, the one of the
        // other side and the blank one are left out. "before" and "mine" stay as they were.
        record.switchLanguage(
            S::them, 120, "es",
            {line(S::them, 141, 150, "nuevo dos"), line(S::me, 150, 151, "other side"),
             line(S::them, 119, 120, "too early"), line(S::them, 121, 125, "nuevo uno"), line(S::them, 160, 161, "  ")},
            keep ? std::optional<std::string>("en") : std::nullopt);
        std::vector<std::string> texts;
        for (const auto& s : record.segments) texts.push_back(s.text);
        EXPECT_EQ(texts, (std::vector<std::string>{"before", "nuevo uno", "mine", "nuevo dos"}));
        std::vector<std::string> shadow;
        for (const auto& s : record.shadow) shadow.push_back(s.segment.text + "/" + s.language);
        if (keep) {
            // With a language given for the old lines, they move to the shadow under it. The
            // switched side's earlier shadow line from 121 goes in both runs, while the other
            // side's is kept.
            EXPECT_EQ(shadow, (std::vector<std::string>{"old one/en", "mine kept/fr", "old two/en"}));
        } else {
            EXPECT_EQ(shadow, (std::vector<std::string>{"mine kept/fr"}));
        }
        EXPECT_EQ(record.listenings, (std::vector<MeetingListening>{{S::them, 120, "es"}}));
    }
}

TEST(MeetingRecordOperations, ReplaceListsSortStably) {
    auto record = makeRecord();
    // "c" and "d" both start at 3 and must keep the order given, so the sort has to be stable.
    record.replaceSegments({line(S::me, 3, 4, "c"), line(S::me, 1, 2, "a"), line(S::them, 3, 4, "d")});
    EXPECT_EQ(record.segments[0].text, "a");
    EXPECT_EQ(record.segments[1].text, "c");
    EXPECT_EQ(record.segments[2].text, "d");
    record.replaceShadow({{line(S::me, 5, 6, "y"), "es"}, {line(S::me, 2, 3, "x"), "es"}});
    EXPECT_EQ(record.shadow[0].segment.text, "x");
}

// MARK: voices and labels

TEST(MeetingRecordVoices, CallWithoutNumbers) {
    // Without person numbers all lines of the other side share voice 0, and the user's own lines
    // have no voice. Naming voice 0 therefore changes the label of each such line and of the side
    // as a whole.
    auto record = makeRecord("us.zoom.xos", {line(S::me, 0, 1, "hello there friend"), line(S::them, 2, 3, "hi"),
                                             line(S::them, 4, 5, "yes indeed")});
    EXPECT_EQ(record.voices(), (std::vector<int64_t>{0}));
    EXPECT_EQ(record.voice(record.segments[0]), std::nullopt);
    EXPECT_EQ(record.label(record.segments[1]), "Them");
    EXPECT_EQ(record.label(record.segments[0]), "You");
    EXPECT_EQ(record.label(S::them), "Them");
    record.name(0, "Ana", false);
    EXPECT_EQ(record.label(record.segments[1]), "Ana");
    EXPECT_EQ(record.label(S::them), "Ana");
    // Without any numbers the last person is 0, so there is a value even then.
    EXPECT_EQ(record.lastPerson(), 0);
    EXPECT_TRUE(makeRecord().voices().empty());
}

TEST(MeetingRecordVoices, OneToOneEvent) {
    MeetingEvent event{"  1:1  ", kStart, {"  Ana Li \n"}};
    // With a single attendee there is just one other voice, so the number 4 on the line is read as
    // voice 0 and the label is the attendee's name, trimmed. A name given to voice 0 goes before
    // it.
    auto record = makeRecord("us.zoom.xos", {line(S::them, 2, 3, "hi", 4)}, {}, event);
    EXPECT_EQ(event.name(), "1:1");
    EXPECT_EQ(record.otherName(), "Ana Li");
    EXPECT_EQ(record.voice(record.segments[0]), 0);
    EXPECT_EQ(record.label(record.segments[0]), "Ana Li");
    EXPECT_EQ(record.label(S::them), "Ana Li");
    record.name(0, "Ana", false);
    EXPECT_EQ(record.label(record.segments[0]), "Ana");
    // A second attendee ends that shortcut: nobody can be told from the invitation, so the line
    // keeps its number and is labelled "Person 4".
    event.attendees.push_back("Bo");
    auto two = makeRecord("us.zoom.xos", {line(S::them, 2, 3, "hi", 4)}, {}, event);
    EXPECT_EQ(two.otherName(), std::nullopt);
    EXPECT_EQ(two.voice(two.segments[0]), 4);
    EXPECT_EQ(two.label(two.segments[0]), "Person 4");
    EXPECT_EQ(MeetingEvent{}.name(), std::nullopt);
}

TEST(MeetingRecordVoices, Rooms) {
    // In a room where no line has a number, both sides count as voice 0. Even a line of the user's
    // own side is then "Someone", not "You", until voice 0 gets a name.
    auto oneVoice = makeRecord(kRoom, {line(S::them, 0, 1, "hi"), line(S::me, 2, 3, "hello")});
    EXPECT_TRUE(oneVoice.isOneVoiceRoom());
    EXPECT_EQ(oneVoice.voice(oneVoice.segments[0]), 0);
    EXPECT_EQ(oneVoice.label(oneVoice.segments[0]), "Someone");
    EXPECT_EQ(oneVoice.label(oneVoice.segments[1]), "Someone");
    EXPECT_EQ(oneVoice.label(S::me), "Someone");
    oneVoice.name(0, "Ana", false);
    EXPECT_EQ(oneVoice.label(S::them), "Ana");
    EXPECT_EQ(oneVoice.label(oneVoice.segments[0]), "Ana");

    auto numbered =
        makeRecord(kRoom, {line(S::them, 0, 1, "a", 1), line(S::them, 2, 3, "b"), line(S::them, 4, 5, "c", 4),
                           line(S::them, 6, 7, "d", 3), line(S::them, 8, 9, "e", 2)});
    EXPECT_FALSE(numbered.isOneVoiceRoom());
    EXPECT_EQ(numbered.voice(numbered.segments[1]), std::nullopt);
    EXPECT_EQ(numbered.label(numbered.segments[1]), "Someone");
    // Voices are listed in the order they first speak, while lastPerson is the highest number, 4,
    // and not the last in the list, 2.
    EXPECT_EQ(numbered.voices(), (std::vector<int64_t>{1, 4, 3, 2}));
    EXPECT_EQ(numbered.lastPerson(), 4);
    numbered.name(0, "Ana", false);
    EXPECT_EQ(numbered.label(S::them), "Someone");
    EXPECT_EQ(numbered.label(numbered.segments[3]), "Person 3");
    // In a room a mark without a name is enough, and the label becomes "You".
    numbered.name(3, std::nullopt, true);
    EXPECT_EQ(numbered.label(numbered.segments[3]), "You");
    EXPECT_EQ(numbered.givenLabel(3), "You");
    EXPECT_EQ(numbered.givenName(3), (MeetingVoiceName{3, "", true}));
    // givenLabel answers only for voices that were named or marked; label is the one that falls
    // back to "Person 7" or the like.
    EXPECT_EQ(numbered.givenLabel(7), std::nullopt);
}

TEST(MeetingRecordVoices, VoicesSkipEchoedLines) {
    // "yeah" starts 1.5 seconds after the other side's "Yeah." ended and repeats it, so it is left
    // out of the spoken lines and two of three remain.
    auto record = makeRecord("us.zoom.xos", {line(S::them, 8, 8.5, "Yeah.", 2), line(S::me, 10, 10.4, "yeah"),
                                             line(S::them, 20, 22, "we looked at the budget today", 5)});
    EXPECT_EQ(record.spokenSegments().size(), 2u);
    EXPECT_EQ(record.voices(), (std::vector<int64_t>{2, 5}));
    // Words are compared without case, accents or punctuation, and an apostrophe splits a word in
    // two.
    EXPECT_EQ(MeetingEcho::words("Can't stop Café"), (std::vector<std::string>{"can", "t", "stop", "cafe"}));
    EXPECT_TRUE(MeetingEcho::isEcho(line(S::me, 20, 20.5, "the budget"), {record.segments[2]}));
    // The same words are no echo when they start 4 seconds after the other line ended at 22.
    EXPECT_FALSE(MeetingEcho::isEcho(line(S::me, 26, 26.5, "the budget"), {record.segments[2]}));
    // Two words more than the other side said narrow the time allowed. This line passes when it
    // starts 0.8 seconds after the end at 9.2, but not 1.5 seconds after 8.5, a gap that was still
    // enough for "yeah".
    auto longThem = line(S::them, 0, 9.2, "we need the final numbers");
    EXPECT_TRUE(MeetingEcho::isEcho(line(S::me, 10, 12, "we need the final numbers by friday"), {longThem}));
    longThem.end = 8.5;
    EXPECT_FALSE(MeetingEcho::isEcho(line(S::me, 10, 12, "we need the final numbers by friday"), {longThem}));
}

TEST(MeetingRecordVoices, RecordingTitleComesFromTheFileName) {
    // The extension is removed, and underscores and repeated spaces become one space. When nothing
    // is left, a fixed title stands in.
    EXPECT_EQ((MeetingRecording{"Team_sync  2024.m4a", 61}).title(), "Team sync 2024");
    EXPECT_EQ((MeetingRecording{".m4a", 61}).title(), "Recording");
}

TEST(MeetingRecordVoices, CallNameBySite) {
    using P = MeetingLink::Provider;
    // A known site goes before the app's name, since a browser's name says little about the call.
    // An unknown site counts as none.
    const std::pair<std::optional<P>, std::string> cases[] = {
        {P::zoom, "Zoom"},        {P::googleMeet, "Google Meet"}, {P::teams, "Microsoft Teams"},
        {P::webex, "Webex"},      {P::whereby, "Whereby"},        {P::around, "Around"},
        {P::jitsi, "Jitsi Meet"}, {P::blueJeans, "BlueJeans"},    {P::discord, "Discord"},
        {P::unknown, "Firefox"},  {std::nullopt, "Firefox"},
    };
    for (const auto& [site, name] : cases) {
        auto record = makeRecord("org.mozilla.firefox", {}, {}, std::nullopt, site);
        record.appName = "Firefox";
        EXPECT_EQ(record.callName(), name);
    }
}

TEST(MeetingRecordVoices, ShownLabels) {
    l10n::setUp("en");
    // Only the exact stored labels are translated, and "Person" only when digits alone follow.
    // Anything else is taken for a name, so "you" and "Person abc" stay as they are.
    const std::pair<std::string, std::string> english[] = {
        {"You", "You"},
        {"Person 12", "Person 12"},
        {"Person ", "Person "},
        {"Person abc", "Person abc"},
        {"Ana", "Ana"},
        {"you", "you"},
        // A name from an invitation shows its direction overrides and controls as escapes.
        {"Ana \u202eanA\x1b[2J", "Ana \u27e8U+202E\u27e9anA\u27e8U+001B\u27e9[2J"},
    };
    for (const auto& [stored, shown] : english) EXPECT_EQ(MeetingRecord::shownLabel(stored), shown);
    l10n::setUp("es");
    // Records and labels hold the English words, and translation happens only when a label is
    // shown, so the stored form does not depend on the language.
    const std::pair<std::string, std::string> spanish[] = {
        {"You", "Tú"},
        {"Them", "Ellos"},
        {"Someone", "Alguien"},
        {"Person 12", "Persona 12"},
        {"Person x1", "Person x1"},
        {"Ana", "Ana"},
    };
    for (const auto& [stored, shown] : spanish) EXPECT_EQ(MeetingRecord::shownLabel(stored), shown);
    l10n::setUp("en");
}

}  // namespace
}  // namespace corvane
