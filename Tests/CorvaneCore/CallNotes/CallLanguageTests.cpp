/*
 * Checks how a call's language is settled from two sources: the language tags the speech engine
 * heard in, and a statistical reading of the transcript text. Most tests feed hand-made readings
 * or a scripted fake reader, so the bars for confidence and text length can be probed one at a
 * time; the last test runs the real CLD2 detector. Data goes from a record's lines to one joined
 * text, then to a reading of hypotheses and a character count, and then to a decision that a log
 * line reports.
 */
#include <gtest/gtest.h>

#include "MeetingStore/CallLanguage.hpp"
#include "MeetingStore/MeetingRecord.hpp"
#include "Platform/TextLanguage/Cld2TextLanguage.hpp"
#include "Support/Fakes/TextLanguage/FakeTextLanguage.hpp"

namespace corvane {
namespace {

using CallLanguage::Decision;
using Source = CallLanguage::Decision::Source;

// The character count is given apart from the hypotheses, so a test can move confidence and text
// length independently without writing a text of that length.
CallLanguage::Reading readingOf(std::map<std::string, double> hypotheses, int64_t characters) {
    return {std::move(hypotheses), characters};
}

// The two call settings are replaced as a pair, never slot by slot. With es-ES set first, the
// blank second slot stays blank instead of taking fr-FR; with the first blank, de-DE is dropped
// and both dictation values are used. The flag records the fallback, and is true even when the
// dictation values are blank too.
TEST(CallLanguage, WantedFallsBackToDictationWhole) {
    EXPECT_EQ(CallLanguage::wanted("es-ES", "", "en-US", "fr-FR"), (CallLanguage::Wanted{"es-ES", "", false}));
    EXPECT_EQ(CallLanguage::wanted("", "de-DE", "en-US", "fr-FR"), (CallLanguage::Wanted{"en-US", "fr-FR", true}));
    EXPECT_EQ(CallLanguage::wanted("", "", "", ""), (CallLanguage::Wanted{"", "", true}));
}

// The code is the part before the first hyphen or underscore, so zh-Hans-CN gives zh and pt_BR
// gives pt. An empty identifier has no code at all, which is distinct from an empty code.
TEST(CallLanguage, CodesOfIdentifiers) {
    const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
        {"", std::nullopt}, {"zh-Hans-CN", "zh"}, {"en-US", "en"}, {"pt_BR", "pt"}, {"es", "es"}};
    for (const auto& [identifier, expected] : cases) EXPECT_EQ(CallLanguage::code(identifier), expected) << identifier;
}

TEST(CallLanguage, ReadingFoldsTagsAndCountsCharacters) {
    test::FakeTextLanguage fake;
    // Both Chinese tags fold into zh, 0.4 + 0.3 = 0.7, while the undetermined and blank tags are
    // dropped rather than kept as languages. The sum is compared with a tolerance because it is
    // floating point.
    fake.answer("日本語ですか", {{"zh-Hans", 0.4}, {"zh-Hant", 0.3}, {"und", 0.2}, {"", 0.1}});
    const auto reading = CallLanguage::reading("日本語ですか", fake.reader());
    EXPECT_EQ(reading.hypotheses.size(), 1u);
    EXPECT_NEAR(reading.hypotheses.at("zh"), 0.7, 1e-12);
    // Six characters, although the text takes 18 bytes in UTF-8: the length bars must mean the
    // same in every script.
    EXPECT_EQ(reading.characters, 6);
    // A reading passes the reader an empty list of candidate languages, so the engine's languages
    // do not influence what the text is taken for.
    EXPECT_EQ(fake.asked.back(), std::vector<std::string>{});
    // Combining marks are one character with their letter; an undetermined text reads as nothing.
    const auto undetermined = CallLanguage::reading("e\u0301e\u0301", fake.reader());
    EXPECT_TRUE(undetermined.hypotheses.empty());
    EXPECT_EQ(undetermined.characters, 2);
}

// The hypotheses sit in an ordered map, so a tie goes to the alphabetically first code, de,
// although fr is written first here. With no hypotheses there is no top, not a pair with a zero
// score.
TEST(CallLanguage, TopPrefersTheFirstCodeAmongEquals) {
    EXPECT_EQ(readingOf({{"fr", 0.4}, {"de", 0.4}}, 10).top(), (std::pair<std::string, double>{"de", 0.4}));
    EXPECT_EQ(readingOf({}, 10).top(), std::nullopt);
}

TEST(CallLanguage, Decisions) {
    struct Case {
        std::vector<std::string> engine;
        CallLanguage::Reading reading;
        std::optional<Decision> expected;
    };
    // The first two rows differ in length alone: es at 0.85 overrules the engine over 250
    // characters but not over 150. When the engine decides, the text may still choose among the
    // engine's own languages, which is how es-ES wins from second place at 0.79. On a tie, or when
    // the text names a language the engine did not use, the first usable engine tag wins, blank
    // tags being skipped. With no engine tags the text needs less: 0.55 over 20 characters is
    // enough, 0.49 is not.
    const std::vector<Case> cases = {
        {{"en-US"}, readingOf({{"es", 0.85}}, 250), Decision{"es", "Spanish", Source::text}},
        {{"en-US"}, readingOf({{"es", 0.85}}, 150), Decision{"en", "English", Source::engine}},
        {{"en-US", "es-ES"}, readingOf({{"es", 0.79}, {"en", 0.2}}, 300), Decision{"es", "Spanish", Source::engine}},
        {{"en-US", "en-GB"}, readingOf({}, 0), Decision{"en", "English", Source::engine}},
        {{"", "es-MX"}, readingOf({}, 0), Decision{"es", "Spanish", Source::engine}},
        {{"fr-FR", "de-DE"}, readingOf({{"fr", 0.3}, {"de", 0.3}}, 50), Decision{"fr", "French", Source::engine}},
        {{"fr-FR", "de-DE"}, readingOf({{"en", 0.9}}, 50), Decision{"fr", "French", Source::engine}},
        {{}, readingOf({{"fr", 0.55}}, 20), Decision{"fr", "French", Source::text}},
        {{}, readingOf({{"fr", 0.49}}, 20), std::nullopt},
        {{}, readingOf({}, 500), std::nullopt},
        // A code without an English name decides nothing from the text, and the engine takes over.
        {{"de-DE"}, readingOf({{"qqq", 0.95}}, 400), Decision{"de", "German", Source::engine}},
        {{}, readingOf({{"qqq", 0.95}}, 400), std::nullopt},
    };
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(CallLanguage::decide(cases[i].engine, cases[i].reading), cases[i].expected) << "case " << i;
}

// Hearing a call again takes a confident text, enough characters, a language other than the one
// already heard in, and a language in the known set. The rows break these one by one: es missing
// from the set, 39 characters, es-ES already used, and a score of 0.45. A blank heardIn does not
// block it.
TEST(CallLanguage, HearingAgain) {
    struct Case {
        std::string heardIn;
        CallLanguage::Reading reading;
        std::set<std::string> known;
        std::optional<std::string> expected;
    };
    const std::vector<Case> cases = {
        {"en-US", readingOf({{"es", 0.7}}, 60), {"en", "es"}, "es"},
        {"en-US", readingOf({{"es", 0.7}}, 60), {"en"}, std::nullopt},
        {"en-US", readingOf({{"es", 0.7}}, 39), {"en", "es"}, std::nullopt},
        {"es-ES", readingOf({{"es", 0.7}}, 60), {"en", "es"}, std::nullopt},
        {"en-US", readingOf({{"es", 0.45}}, 60), {"en", "es"}, std::nullopt},
        {"", readingOf({{"es", 0.7}}, 60), {"es"}, "es"},
    };
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(CallLanguage::hearAgain(cases[i].heardIn, cases[i].reading, cases[i].known), cases[i].expected)
            << "case " << i;
}

TEST(CallLanguage, LogLines) {
    // The line shows the engine's full tags but just the top text hypothesis, to two decimals, so
    // en at 0.1 is left out.
    CallLanguage::Check check{
        {"en-US", "es-ES"}, readingOf({{"es", 0.86}, {"en", 0.1}}, 412), Decision{"es", "Spanish", Source::text}};
    EXPECT_EQ(check.logLine(),
              "language check: engine en-US + es-ES, text es 0.86 over 412 chars → Spanish, from the text");
    // Replacing the decision alone changes the end of the line and nothing before it: logging
    // reports the stored decision and does not work it out again.
    check.decision = Decision{"en", "English", Source::engine};
    EXPECT_EQ(check.logLine(),
              "language check: engine en-US + es-ES, text es 0.86 over 412 chars → English, from the engine");
    EXPECT_EQ(CallLanguage::Check{}.logLine(), "language check: engine none, text none over 0 chars → not named");
}

// Lines last two seconds, which fixes how far neighbours overlap or stand apart in the tests
// below.
MeetingSegment said(MeetingSpeaker speaker, double start, std::string text) {
    MeetingSegment segment;
    segment.speaker = speaker;
    segment.start = start;
    segment.end = start + 2;
    segment.text = std::move(text);
    return segment;
}

TEST(CallLanguage, CheckReadsTheRecordWithoutEchoes) {
    test::FakeTextLanguage fake;
    MeetingRecord record;
    EXPECT_EQ(CallLanguage::check(record, fake.reader()).logLine(),
              "language check: engine none, text none over 0 chars → not named");

    // Written without accents on purpose of counting: in plain ASCII, size() in bytes equals the
    // number of characters expected below.
    const std::string theirs = "Buenos dias a todos, empezamos la reunion con el presupuesto del ano que viene";
    record.languages = {"en-US", "es-ES"};
    // The second line repeats the first from the other speaker half a second later, while the
    // first is still being said, so it counts as an echo.
    record.segments = {said(MeetingSpeaker::them, 0, theirs), said(MeetingSpeaker::me, 0.5, theirs),
                       said(MeetingSpeaker::me, 5, "De acuerdo")};
    // The fake is keyed by the exact joined text, so the es hypothesis comes back only if the echo
    // is gone and the remaining lines are joined by one space.
    fake.answer(theirs + " De acuerdo", {{"es", 0.9}});
    const auto check = CallLanguage::check(record, fake.reader());
    EXPECT_EQ(check.engine, record.languages);
    EXPECT_EQ(check.reading.characters, static_cast<int64_t>(theirs.size() + 1 + 10));  // the echo is left out
    // The text has 78 + 1 + 10 = 89 characters, too few to overrule the engine even at 0.9, so es
    // is picked from among the engine's languages and the source stays the engine.
    EXPECT_EQ(check.decision, (Decision{"es", "Spanish", Source::engine}));
}

TEST(CallLanguage, CheckReadsNoMoreThanTheFirstLinesOfALongCall) {
    struct Case {
        size_t lines;
        size_t read;
    };
    // The rows sit below, at, just past and far past the limit. The first expects three lines to
    // be read whole, so it needs linesRead to be at least 3.
    const std::vector<Case> cases{{3, 3},
                                  {CallLanguage::linesRead, CallLanguage::linesRead},
                                  {CallLanguage::linesRead + 1, CallLanguage::linesRead},
                                  {20 * CallLanguage::linesRead, CallLanguage::linesRead}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lines);
        MeetingRecord record;
        std::string expected;
        for (size_t i = 0; i < c.lines; ++i) {
            const std::string text = "line" + std::to_string(i);
            // Starts three seconds apart leave a one-second gap between lines, and the numbered
            // texts differ, so a missing or extra line shows up in the joined text.
            record.segments.push_back(said(MeetingSpeaker::them, static_cast<double>(i) * 3, text));
            if (i < c.read) expected += (i ? " " : "") + text;
        }
        std::vector<std::string> given;
        // The text arrives as a view, so it is copied into a string to be compared after the call.
        // Returning no hypotheses is enough, since this test looks at the input of the reader and
        // not at the decision.
        const TextLanguageReader reader = [&](std::string_view text, const std::vector<std::string>&) {
            given.emplace_back(text);
            return std::vector<std::pair<std::string, double>>{};
        };
        const auto check = CallLanguage::check(record, reader);
        // The reader must be asked once for the whole text, not once per line; the assertion also
        // guards front() below.
        ASSERT_EQ(given.size(), 1u);
        EXPECT_EQ(given.front(), expected);
        EXPECT_EQ(check.reading.characters, static_cast<int64_t>(expected.size()));
    }
}

// With real detection, the long Spanish paragraph overrules an English engine, while the short
// greeting can just choose between the engine's two languages. The English text quoting a Spanish
// phrase must stay English, and its source is the text even though the engine agrees.
TEST(CallLanguage, DecidesTextsOfOurOwnWithCld2) {
    const Cld2TextLanguage cld2;
    const std::string paragraph =
        "La reunión de esta mañana fue muy productiva. Hablamos del presupuesto para el próximo año y de los "
        "cambios en el equipo de ventas. María propuso contratar a dos personas más antes de septiembre. Todos "
        "estuvieron de acuerdo en revisar las cifras la semana que viene.";
    const std::string quoting =
        "We spent most of the meeting on the launch plan for the new release. Anna walked us through the "
        "schedule, and Tom said the client had written back with a short note that read \"muchas gracias por "
        "todo\" before asking for the final figures. We agreed to send the report by Friday and meet on Monday.";
    struct Case {
        std::vector<std::string> engine;
        std::string text;
        Decision expected;
    };
    const std::vector<Case> cases = {
        {{"en-US"}, paragraph, {"es", "Spanish", Source::text}},
        {{"en-US", "es-ES"}, "Hola, ¿qué tal? Nos vemos mañana.", {"es", "Spanish", Source::engine}},
        {{"en-US"}, quoting, {"en", "English", Source::text}},
    };
    for (const auto& c : cases) {
        const auto reading = CallLanguage::reading(c.text, cld2.reader());
        EXPECT_EQ(CallLanguage::decide(c.engine, reading), c.expected) << c.text;
    }
    // Choosing between given candidates works on a text this short, 29 characters, where an open
    // decision against the engine would not.
    EXPECT_EQ(CallLanguageFollow::language("Vamos a comer algo juntos hoy", {"en", "es"}, cld2.reader()), "es");
}

}  // namespace
}  // namespace corvane
