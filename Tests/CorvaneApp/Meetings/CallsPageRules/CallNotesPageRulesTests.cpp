/*
 * Pins down the decisions and wording behind the call notes page: which marker an item gets, how a
 * stretch without notes is described, how a typed correction becomes an answer, which symbol the
 * closing takes and what is said when no model can write. Most tests walk a table of cases and let
 * a trace or message tell which row failed. The expected texts are English and depend on the
 * language in force, so the last test, which switches to Spanish, has to switch back.
 */
#include <gtest/gtest.h>

#include "CorvaneApp/Meetings/CallsPageRules/CallNotesItemRules.hpp"
#include "CorvaneApp/Meetings/CallsPageRules/CallNotesWordRules.hpp"
#include "MeetingStore/CallsCard.hpp"
#include "Text/Localization.hpp"

namespace corvane {
namespace {

using Kind = CallNotesMarker::Kind;

// The rows overlap, and so fix the order in which the inputs count: yours beats decided, and
// decided beats the checkbox. A ticked item that was decided is still a seal, not done. Striking
// through is separate and follows checked alone, so of the two seal rows only the ticked one is
// struck.
TEST(CallNotesMarkerRules, FirstThatHoldsWins) {
    struct Case {
        // Has three states: no value is an item without a checkbox, which ends as a dot, while
        // false is an unticked one, which ends as open.
        std::optional<bool> checked;
        bool yours;
        bool decided;
        Kind kind;
        std::optional<std::string> symbol;
        std::optional<std::string> label;
        bool struck;
    };
    const Case cases[] = {
        {true, true, false, Kind::bar, std::nullopt, std::nullopt, true},
        {false, true, true, Kind::bar, std::nullopt, std::nullopt, false},
        {true, false, true, Kind::seal, "checkmark.seal.fill", "Decided", true},
        {std::nullopt, false, true, Kind::seal, "checkmark.seal.fill", "Decided", false},
        {std::nullopt, false, false, Kind::dot, std::nullopt, std::nullopt, false},
        {true, false, false, Kind::done, "checkmark.circle.fill", "Done", true},
        {false, false, false, Kind::open, std::nullopt, "To-do", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.kind));
        const CallNotesMarker marker = CallNotesMarker::of(c.checked, c.yours, c.decided);
        EXPECT_EQ(marker.kind, c.kind);
        EXPECT_EQ(marker.symbol, c.symbol);
        EXPECT_EQ(marker.label, c.label);
        EXPECT_EQ(CallNotesItemRules::struck(c.checked), c.struck);
    }
}

// Without a start date the span is told as elapsed time. 75 seconds read 1:15, 3725.9 are cut to
// 1:02:05 and not rounded up, and hours appear once there is one. A negative start counts as 0, so
// -4 reads 0:00.
TEST(CallNotesItemRulesTexts, UnwrittenSentenceAndSaidTimes) {
    struct Case {
        double start, end;
        const char* sentence;
    };
    const Case cases[] = {
        {75, 130, "Couldn't write notes for 1:15–2:10. The transcript has it all."},
        {3600, 3725.9, "Couldn't write notes for 1:00:00–1:02:05. The transcript has it all."},
        {-4, 10, "Couldn't write notes for 0:00–0:10. The transcript has it all."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sentence);
        EXPECT_EQ(CallNotesItemRules::unwritten({c.start, c.end}, std::nullopt), c.sentence);
    }
    // With a start date both ends become clock times, counted in seconds from that date. The
    // expected text is built with CallsCard::time, so the check holds whatever zone and format the
    // default calendar gives.
    const Date ten{1772618400};  // 10:00 UTC
    const std::string from = CallsCard::time(75, ten, CallsCard::Calendar{});
    const std::string to = CallsCard::time(130, ten, CallsCard::Calendar{});
    EXPECT_EQ(CallNotesItemRules::unwritten({75, 130}, ten),
              "Couldn't write notes for " + from + "–" + to + ". The transcript has it all.");
    // The clamp to zero holds for clock times too: -5 gives the time of the start itself.
    EXPECT_EQ(CallNotesItemRules::said(-5, ten), CallsCard::time(0, ten, CallsCard::Calendar{}));
    EXPECT_EQ(CallNotesItemRules::said(3723, std::nullopt), "1:02:03");
    EXPECT_EQ(CallNotesItemRules::saidLabel("10:05 AM"), "Said at 10:05 AM");
    // Filled once: a time holding a placeholder is never filled again.
    EXPECT_EQ(CallNotesItemRules::saidLabel("%@ %1$@"), "Said at %@ %1$@");
}

TEST(CallNotesWordRulesTexts, HeardTextAndAnswers) {
    // The two leading spaces belong to the result.
    EXPECT_EQ(CallNotesWordRules::heardText({"A"}), "  heard as “A”");
    EXPECT_EQ(CallNotesWordRules::heardText({"A", "B", "C"}), "  heard as “A”, “B”, “C”");
    const std::vector<std::string> heard{"Kuber Netes", "cube a net is"};
    // use and leave give back the same word and heard list and differ only in the third field. The
    // last field stays empty, because no other word replaced the suggested one.
    EXPECT_EQ(CallNotesWordRules::use("Kubernetes", heard),
              (CallNotesWordAnswer{"Kubernetes", heard, true, std::nullopt}));
    EXPECT_EQ(CallNotesWordRules::leave("Kubernetes", heard),
              (CallNotesWordAnswer{"Kubernetes", heard, false, std::nullopt}));
    EXPECT_EQ(CallNotesWordRules::useTitle("%@"), "Use “%@”");
    EXPECT_EQ(CallNotesWordRules::useHelp("K8s"),
              "Write “K8s” everywhere it was heard, in the notes and the transcript");
    EXPECT_EQ(CallNotesWordRules::typeHelp("K8s"), "Write the word yourself, when “K8s” is wrong too");
}

// Typed text is tidied before it is compared with the suggestion: blanks at the ends go, a line
// break inside becomes a space and other control characters vanish. If the result equals the
// suggestion, the answer is the one use gives; otherwise the last field keeps the suggestion that
// was replaced. Case counts, so "kubernetes" is a replacement. If nothing is left, there is no
// answer.
TEST(CallNotesWordRulesTexts, TypedWordSettles) {
    const std::vector<std::string> heard{"Kuber Netes"};
    struct Case {
        const char* typing;
        std::optional<CallNotesWordAnswer> answer;
    };
    // A hex escape takes in all hex digits after it. The one inside the fifth word ends where it
    // should because r is not a hex digit; a letter from a to f there would be swallowed.
    const Case cases[] = {
        {"Kubernetes", CallNotesWordAnswer{"Kubernetes", heard, true, std::nullopt}},
        {"  kubernetes\t\n", CallNotesWordAnswer{"kubernetes", heard, true, std::string("Kubernetes")}},
        {"Kube Netes", CallNotesWordAnswer{"Kube Netes", heard, true, std::string("Kubernetes")}},
        {"Kube\nNetes", CallNotesWordAnswer{"Kube Netes", heard, true, std::string("Kubernetes")}},
        {"Kube\x01rnetes\x7f", CallNotesWordAnswer{"Kubernetes", heard, true, std::nullopt}},
        {"Kube\u2028Netes\u0085", CallNotesWordAnswer{"Kube Netes", heard, true, std::string("Kubernetes")}},
        {"   ", std::nullopt},
        {"\n\t", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typing);
        EXPECT_EQ(CallNotesWordRules::settle(c.typing, "Kubernetes", heard), c.answer);
    }
    EXPECT_EQ(CallNotesWordRules::typed("ça  va"), "ça  va");
}

}  // namespace
}  // namespace corvane

#include "CorvaneApp/Meetings/CallsPageRules/CallNotesClosingRules.hpp"

namespace corvane {
namespace {

// Builds a paragraph as it stands after the page's rule: under no heading, with the last field
// true.
MeetingPage::Placed closingParagraph(std::string text) {
    return MeetingPage::Placed{MeetingPage::Block{MeetingPage::Block::Paragraph{std::move(text)}}, std::nullopt, true};
}

// The stored text alone picks the symbol. Emphasis marks of either kind and blanks around the line
// don't hide it, and it may follow another paragraph. An empty closing falls back to the lock.
// paragraphs gives the texts back unchanged, marks and blanks included.
TEST(CallNotesClosingRules, SymbolFollowsTheStoredWriterLine) {
    struct Case {
        std::vector<std::string> paragraphs;
        const char* symbol;
    };
    const Case cases[] = {
        {{"_Written on your computer. No audio was kept._"}, "cpu"},
        {{"*The online notes service didn't answer, so these were written on your computer. No audio was kept.*"},
         "cpu"},
        {{"_Written online by Corvane. No audio was kept._"}, "lock.fill"},
        {{"Something else", "  _Written on your computer._  "}, "cpu"},
        {{}, "lock.fill"},
    };
    for (const Case& c : cases) {
        std::vector<MeetingPage::Placed> lines;
        for (const auto& text : c.paragraphs) lines.push_back(closingParagraph(text));
        // The last row has no first paragraph, so the message checks for that before reading one.
        EXPECT_EQ(CallNotesClosing::symbol(lines), c.symbol) << (c.paragraphs.empty() ? "" : c.paragraphs[0]);
        EXPECT_EQ(CallNotesClosing::paragraphs(lines), c.paragraphs);
    }
    // Only paragraphs count: a heading after the rule takes no room.
    std::vector<MeetingPage::Placed> mixed{
        MeetingPage::Placed{MeetingPage::Block{MeetingPage::Block::Heading{"Written on your computer", 2}}, {}, true}};
    EXPECT_EQ(CallNotesClosing::symbol(mixed), "lock.fill");
    EXPECT_TRUE(CallNotesClosing::paragraphs(mixed).empty());
}

}  // namespace
}  // namespace corvane

#include "CorvaneApp/Meetings/CallsPageRules/CallNotesNoModelRules.hpp"

namespace corvane {
namespace {

TEST(CallNotesNoModelRulesTests, TextsByCaseInBothLanguages) {
    const auto off = CallNotesNoModelRules::of(CallNotesOffers::Empty::turnOnLocalModel);
    EXPECT_EQ(off.title, "Set the local model's address to get notes and to-dos");
    EXPECT_TRUE(off.offersSettings);
    EXPECT_TRUE(off.assistantTile);
    const auto cannot = CallNotesNoModelRules::of(CallNotesOffers::Empty::cantWriteNotes);
    EXPECT_EQ(cannot.detail, "The local model isn't available on this computer. The transcript is ready.");
    EXPECT_FALSE(cannot.offersSettings);
    EXPECT_FALSE(cannot.assistantTile);
    l10n::setUp("es");
    EXPECT_EQ(CallNotesNoModelRules::of(CallNotesOffers::Empty::cantWriteNotes).title,
              "Este ordenador no puede escribir notas por sí mismo");
    EXPECT_EQ(CallNotesItemRules::saidLabel("10:05"), "Dicho a las 10:05");
    // The language is shared state, and later tests expect English. The checks above are EXPECTs,
    // which carry on after a failure, so this line is still reached when one of them fails.
    l10n::setUp("en");
}

}  // namespace
}  // namespace corvane
