/*
 * Checks how a call record is prepared for a model that can't read all of its languages. A
 * MeetingNotesSource is built from a record and a predicate saying which languages are readable;
 * it swaps unreadable lines for shadow lines where there are some and reports what is left unread.
 * The tests then look at the resulting lines, languages and explanation, and at which questions
 * the predicate was asked.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "CallNotes/MeetingNotesSource.hpp"

namespace corvane {
namespace {

using S = MeetingSpeaker;

// Reads the given identifiers' languages; records every identifier it is asked about.
struct CountingPredicate {
    std::set<std::string> reads;
    std::vector<std::string> asked;
    // The function points back to this object to record its questions, so the predicate has to
    // outlive each use of it; the tests keep it in a local variable. Only the first two characters
    // decide, so "es_ES" and "es_MX" get the same answer.
    std::function<bool(const std::string&)> function() {
        return [this](const std::string& identifier) {
            asked.push_back(identifier);
            return reads.contains(identifier.substr(0, 2));
        };
    }
};

MeetingSegment said(S speaker, double start, std::string text) {
    return MeetingSegment(speaker, start, start + 1, text);
}

std::vector<std::string> texts(const std::vector<MeetingSegment>& lines) {
    std::vector<std::string> out;
    for (const auto& l : lines) out.push_back(l.text);
    return out;
}

TEST(MeetingNotesSource, ShadowLinesStandInForUnreadableStretches) {
    MeetingRecord record;
    record.languages = {"es_ES", "ca_ES"};
    record.segments = {said(S::them, 5, "hola"), said(S::them, 20, "bon dia"), said(S::me, 6, "hello"),
                       said(S::them, 30, "adeu")};
    // The other side is heard as Spanish from 0 and as Catalan from 15, so "bon dia" at 20 and
    // "adeu" at 30 are unreadable. Their shadows replace them. The shadow at 6 falls in the
    // Spanish span, and the one at 21 belongs to a speaker with no unreadable span, so both are
    // ignored.
    record.listenings = {{S::them, 0, "es_ES"}, {S::them, 15, "ca_ES"}};
    record.shadow = {{said(S::them, 20, "buenos dias"), "es_MX"},
                     {said(S::them, 30, "adios"), "es_ES"},
                     {said(S::me, 21, "not mine"), "es_ES"},
                     {said(S::them, 6, "readable span"), "es_ES"}};
    CountingPredicate predicate{{"es"}, {}};
    MeetingNotesSource source(record, predicate.function());
    EXPECT_EQ(texts(source.record.segments), (std::vector<std::string>{"hola", "hello", "buenos dias", "adios"}));
    // Catalan goes because none of its lines remain, and es_MX comes in with its shadow line;
    // es_ES is not listed twice.
    EXPECT_EQ(source.record.languages, (std::vector<std::string>{"es_ES", "es_MX"}));
    EXPECT_TRUE(source.unreadable.empty());
    EXPECT_EQ(source.line,
              "Written from a Spanish version of the call, because the local model can't read Catalan yet.");
    // One question per language code, with the identifier met first.
    EXPECT_EQ(predicate.asked, (std::vector<std::string>{"es_ES", "ca_ES"}));
    // The shadow lines stay in the record even after they have been used.
    EXPECT_EQ(source.record.shadow, record.shadow);
}

TEST(MeetingNotesSource, UnreadableStretchesWithoutShadows) {
    struct Case {
        const char* name;
        std::vector<MeetingListening> listenings;
        std::vector<std::string> languages;
        std::vector<std::string> expectedLanguages;
        std::vector<std::string> unreadable;
        std::vector<std::string> readable;
    } cases[] = {
        {"no spans: everything readable, languages narrowed",
         {},
         {"ca_ES", "en_US"},
         {"en_US"},
         {},
         {"one", "two", "three"}},
        {"unreadable kept and listed once",
         {{S::them, 0, "ca_ES"}, {S::them, 15, "ca_ES"}},
         {"ca_ES"},
         {"ca_ES"},
         {"ca_ES"},
         {"one"}},
        {"empty identifier keys itself", {{S::them, 0, ""}}, {"ca_ES"}, {"ca_ES"}, {""}, {"one"}},
    };
    for (const auto& c : cases) {
        MeetingRecord record;
        record.languages = c.languages;
        // The lines are given out of time order, to show that the source sorts them.
        record.segments = {said(S::them, 20, "three"), said(S::me, 1, "one"), said(S::them, 2, "two")};
        record.listenings = c.listenings;
        // Spans cover only the other side; lines before the first span's time count as its language.
        CountingPredicate predicate{{"en"}, {}};
        MeetingNotesSource source(record, predicate.function());
        EXPECT_EQ(source.record.languages, c.expectedLanguages) << c.name;
        EXPECT_EQ(source.unreadable, c.unreadable) << c.name;
        EXPECT_EQ(texts(source.readable), c.readable) << c.name;
        // Unreadable lines without a shadow stay in the record; only the readable list leaves them
        // out.
        EXPECT_EQ(texts(source.record.segments), (std::vector<std::string>{"one", "two", "three"})) << c.name;
        EXPECT_FALSE(source.line) << c.name;
        // A set drops repeats, so equal sizes mean that no identifier was asked about twice.
        std::set<std::string> asked(predicate.asked.begin(), predicate.asked.end());
        EXPECT_EQ(asked.size(), predicate.asked.size()) << c.name;
    }
}

TEST(MeetingNotesSource, TwoReplacedLanguagesAndArticles) {
    MeetingRecord record;
    record.segments = {said(S::them, 1, "a"), said(S::me, 2, "b")};
    record.listenings = {{S::me, 0, "ca_ES"}, {S::them, 0, "eu_ES"}};
    record.shadow = {{said(S::them, 1, "en a"), "en_US"}, {said(S::me, 2, "en b"), "en_GB"}};
    CountingPredicate predicate{{"en"}, {}};
    MeetingNotesSource source(record, predicate.function());
    // Two English variants make one "English", with "an" before the vowel. Catalan is named first
    // although the Basque line was spoken earlier, so the order isn't that of the lines.
    EXPECT_EQ(source.line,
              "Written from an English version of the call, because the local model can't read Catalan or Basque yet.");
}

}  // namespace
}  // namespace corvane
