/*
 * Checks the rules behind the what's-new card, from comparing versions to what a launch does with
 * the result. A decision takes the running version, the last seen one and the first-run flag,
 * picks the unseen notes from the catalogue and folds them into one card, or says to remember the
 * version or do nothing. The launch functions add command-line flags and the stored last seen
 * version, and the final test runs the built program. The interface language is shared by the
 * whole process, so the fixture sets English before and after each of its tests.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "CorvaneApp/Services/LanguageRules/AppLanguage.hpp"
#include "CorvaneApp/Views/WhatsNewRules/WhatsNew.hpp"
#include "CorvaneApp/Views/WhatsNewRules/WhatsNewLaunch.hpp"
#include "Foundation/ChildProcess.hpp"
#include "Platform/Defaults/DefaultsStore.hpp"
#include "Support/TestEnvironment.hpp"
#include "Text/Localization.hpp"

using namespace corvane;
using corvane::test::LogCapture;

namespace {

// An empty title becomes "Title " plus the version. All items share one symbol, since these tests
// tell them apart by text.
WhatsNew::Notes notes(std::string version, std::vector<std::string> texts, std::string title = "") {
    WhatsNew::Notes n{version, title.empty() ? "Title " + version : title, {}};
    for (auto& text : texts) n.items.push_back({"star", text});
    return n;
}

class WhatsNewTest : public corvane::test::IsolatedTest {
protected:
    void SetUp() override { l10n::setUp("en"); }
    // A test may switch to Spanish or pass a language argument. Both outlive the test within the
    // process, so both are undone here, or a later test would read the wrong texts.
    void TearDown() override {
        l10n::setUp("en");
        AppLanguages::forgetProcessLanguages();
    }
};

}  // namespace

TEST(WhatsNewVersions, DigitRunsCompareAsNumbers) {
    // Parts made of digits compare by value, so 9 comes before 18 and "1.01" equals "1.1". A
    // version that runs out first is the smaller one: "1.2" comes before "1.2.0", and the empty
    // string before "1". Other characters compare in letter order.
    struct Case {
        const char* a;
        const char* b;
        int expected;
    } cases[] = {
        {"1.0.9", "1.0.18", -1}, {"1.0.26", "1.1.0", -1}, {"1.2.1", "1.2.1", 0},
        {"1.2.10", "1.2.9", 1},  {"1.2", "1.2.0", -1},    {"2.0", "10.0", -1},
        {"1.01", "1.1", 0},      {"", "1", -1},           {"1.0b", "1.0a", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
        EXPECT_EQ(WhatsNew::compareVersions(c.a, c.b), c.expected);
        // Swapping the arguments must flip the sign, so each pair also checks the opposite order.
        EXPECT_EQ(WhatsNew::compareVersions(c.b, c.a), -c.expected);
    }
}

TEST_F(WhatsNewTest, DecisionsFollowFirstRunDowngradeAndUnseenNotes) {
    auto catalog = WhatsNew::catalog();
    // A first run never shows a card: it remembers the version, or does nothing if that version is
    // already stored. A downgrade also does nothing, which leaves the higher last seen version in
    // place. An update to a version that brings no unseen notes is remembered without a card.
    struct Case {
        const char* name;
        std::string version;
        std::optional<std::string> lastSeen;
        bool firstRun;
        enum { show, remember, nothing } expected;
    } cases[] = {
        {"empty version", "", std::nullopt, false, Case::nothing},
        {"first run, same version", "1.2.1", "1.2.1", true, Case::nothing},
        {"first run, other version", "1.2.1", "1.0.18", true, Case::remember},
        {"first run, none stored", "1.2.1", std::nullopt, true, Case::remember},
        {"downgrade", "1.0.20", "1.2.1", false, Case::nothing},
        {"same version again", "1.2.1", "1.2.1", false, Case::nothing},
        {"update with notes", "1.2.1", "1.2.0", false, Case::show},
        {"no last seen", "1.0.18", std::nullopt, false, Case::show},
        {"newer version without notes of its own", "1.3.0", "1.2.1", false, Case::remember},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto decision = WhatsNew::decide(c.version, c.lastSeen, c.firstRun, catalog);
        switch (c.expected) {
            // Showing is recognised by a card being present; the other two outcomes have their own
            // queries.
            case Case::show:
                EXPECT_NE(decision.shownCard(), nullptr);
                break;
            case Case::remember:
                EXPECT_TRUE(decision.isRemember());
                break;
            case Case::nothing:
                EXPECT_TRUE(decision.isNothing());
                break;
        }
    }
}

TEST_F(WhatsNewTest, OnlyNotesNewerThanLastSeenUpToTheRunningVersionAreUnseen) {
    // 1.0.9 < 1.0.18 numerically: everything from 1.0.18 up to the running 1.0.18 is unseen.
    auto decision = WhatsNew::decide("1.0.18", std::string("1.0.9"), false, WhatsNew::catalog());
    // The checks below read through this pointer, so the test has to stop here if there is no
    // card.
    ASSERT_NE(decision.shownCard(), nullptr);
    const auto& card = *decision.shownCard();
    EXPECT_EQ(card.version, "1.0.18");
    EXPECT_EQ(card.label, "new in 1.0.18");
    EXPECT_EQ(card.title, "Cleaner calls, and this note");
    // Three items fit under the limit of four, so nothing is left over for the link.
    EXPECT_EQ(card.items.size(), 3u);
    EXPECT_EQ(card.moreCount, 0);

    // A running version without notes of its own still shows the unseen older ones.
    auto later = WhatsNew::decide("1.0.23", std::string("1.0.21"), false, WhatsNew::catalog());
    ASSERT_NE(later.shownCard(), nullptr);
    // The card carries the running version, 1.0.23, while its label names the newest notes,
    // 1.0.22. The launch stores the card's version as seen, so it has to be the running one.
    EXPECT_EQ(later.shownCard()->version, "1.0.23");
    EXPECT_EQ(later.shownCard()->label, "new in 1.0.22");
}

TEST_F(WhatsNewTest, SeveralVersionsFoldIntoOneCardNewestFirst) {
    // Out of order on purpose: the newest-first order must come from the versions, not from the
    // position in the catalogue.
    std::vector<WhatsNew::Notes> catalog{
        notes("1.0.3", {"c1", "c2", "c3", "c4"}),
        notes("1.0.1", {"a1", "a2", "a3", "a4"}),
        notes("1.0.2", {"b1", "b2", "b3"}),
        notes("1.0.0", {"old"}),
    };
    auto decision = WhatsNew::decide("1.0.3", std::string("1.0.0"), false, catalog);
    ASSERT_NE(decision.shownCard(), nullptr);
    const auto& card = *decision.shownCard();
    EXPECT_EQ(card.title, "New since your last update");
    // A folded card names the newest version and the last seen one. The notes of 1.0.0 itself
    // count as seen, so "old" is neither shown nor counted.
    EXPECT_EQ(card.label, "1.0.3 \u00b7 new since 1.0.0");
    // Four is the most a card lists. The newest version has four items of its own and comes first.
    ASSERT_EQ(card.items.size(), 4u);
    EXPECT_EQ(card.items.front().text, "c1");
    EXPECT_EQ(card.moreCount, 7);  // eleven items in three versions, four shown
}

TEST_F(WhatsNewTest, CardsOfUnseenNotes) {
    // No notes at all, and notes without a single item, both give no card instead of an empty one.
    EXPECT_FALSE(WhatsNew::card("1.0", std::nullopt, {}).has_value());
    EXPECT_FALSE(WhatsNew::card("1.0", std::nullopt, {notes("1.0", {})}).has_value());
    auto folded = WhatsNew::card("2.0", std::nullopt, {notes("2.0", {"x"}), notes("1.9", {"y"})});
    ASSERT_TRUE(folded.has_value());
    EXPECT_EQ(folded->label, "new in 2.0");  // no last seen: the newest entry's label
    EXPECT_EQ(folded->title, "New since your last update");

    // Given a single version's notes, this overload returns a card directly, not an optional. Six
    // items become four shown and two more.
    auto one = WhatsNew::card(notes("3.1", {"1", "2", "3", "4", "5", "6"}, "Big"));
    EXPECT_EQ(one.label, "new in 3.1");
    EXPECT_EQ(one.title, "Big");
    EXPECT_EQ(one.items.size(), 4u);
    EXPECT_EQ(one.moreCount, 2);
}

TEST_F(WhatsNewTest, HtmlEscapesOnceAndListsTheItems) {
    // Input is taken as plain text, so an ampersand is escaped even where it already begins an
    // entity. The ampersands that escaping itself adds are left alone; otherwise a less-than sign
    // would come out escaped twice.
    auto html = WhatsNew::html(notes("1.0", {"a < b & c > d", "already &lt; escaped"}, "Tom & <Jerry>"));
    EXPECT_EQ(html,
              "<h3>Tom &amp; &lt;Jerry&gt;</h3>\n"
              "<ul>\n"
              "  <li>a &lt; b &amp; c &gt; d</li>\n"
              "  <li>already &amp;lt; escaped</li>\n"
              "</ul>\n");
}

TEST_F(WhatsNewTest, HtmlOfAVersionIsExactInEnglishAndSpanish) {
    std::ostringstream english;
    // The return value says whether the HTML was asked for, not whether any was found; the text
    // goes to the given stream.
    EXPECT_TRUE(WhatsNewLaunch::printHTMLIfAsked({"--whats-new-html", "1.0.26"}, english));
    EXPECT_EQ(english.str(),
              "<h3>Call notes by topic</h3>\n"
              "<ul>\n"
              "  <li>Files dragged onto the island now land in the tray on a monitor too.</li>\n"
              "  <li>What you copy from Corvane itself, like a call's notes, now shows in clipboard history.</li>\n"
              "</ul>\n");

    std::ostringstream spanish;
    // No version follows the flag, so the running version's notes are printed, and "--lang" is not
    // mistaken for a version.
    EXPECT_TRUE(WhatsNewLaunch::printHTMLIfAsked({"--whats-new-html", "--lang", "es"}, spanish));
    // The language argument is kept for the whole process, which is why the teardown forgets it.
    EXPECT_EQ(AppLanguages::argumentLanguages(), std::vector<std::string>{"es"});
    EXPECT_NE(spanish.str().find("<h3>Notas de seminarios web y las palabras justas</h3>"), std::string::npos)
        << spanish.str();

    std::ostringstream unknown;
    // An unknown version still counts as asked: the result is true and the output stays empty.
    EXPECT_TRUE(WhatsNewLaunch::printHTMLIfAsked({"--whats-new-html", "9.9.9"}, unknown));
    EXPECT_EQ(unknown.str(), "");

    std::ostringstream none;
    // The shorter flag "--whats-new" belongs to the card and must not set off printing, even with
    // a version after it.
    EXPECT_FALSE(WhatsNewLaunch::printHTMLIfAsked({"--whats-new", "1.0.26"}, none));
    EXPECT_EQ(none.str(), "");
}

TEST_F(WhatsNewTest, EveryCatalogueTextHasItsSpanish) {
    // The catalogue takes its texts from the language set at the moment of the call, so each
    // language is set just before its catalogue is read.
    l10n::setUp("es");
    auto spanish = WhatsNew::catalog();
    l10n::setUp("en");
    auto english = WhatsNew::catalog();
    ASSERT_EQ(spanish.size(), english.size());
    // A fixed count: adding a version to the catalogue means raising it here.
    EXPECT_EQ(english.size(), 11u);
    for (size_t i = 0; i < english.size(); ++i) {
        SCOPED_TRACE(english[i].version);
        EXPECT_EQ(spanish[i].version, english[i].version);
        // A text counts as translated when it differs from the English one, so a title or item
        // worded the same in both languages would fail as well.
        EXPECT_NE(spanish[i].title, english[i].title);
        ASSERT_EQ(spanish[i].items.size(), english[i].items.size());
        for (size_t j = 0; j < english[i].items.size(); ++j) {
            // Symbols are names, not texts, and stay the same in every language.
            EXPECT_EQ(spanish[i].items[j].symbol, english[i].items[j].symbol);
            EXPECT_NE(spanish[i].items[j].text, english[i].items[j].text) << english[i].items[j].text;
        }
    }
}

TEST_F(WhatsNewTest, ForcedCardsAndTheSample) {
    auto sample = WhatsNewLaunch::sample();
    EXPECT_EQ(sample.version, "1.0.20");
    EXPECT_EQ(sample.label, "1.0.20 \u00b7 new since 1.0.18");
    EXPECT_EQ(sample.title, "New since your last update");
    EXPECT_EQ(sample.items.size(), 4u);
    EXPECT_EQ(sample.moreCount, 2);

    // With both flags given, the sample wins over the running version's own notes.
    EXPECT_EQ(WhatsNewLaunch::forcedCard({"--whats-new-sample", "--whats-new"}), sample);
    auto own = WhatsNewLaunch::forcedCard({"--whats-new"});
    ASSERT_TRUE(own.has_value());
    EXPECT_EQ(own->version, WhatsNewLaunch::runningVersion());
    EXPECT_EQ(own->title, "Webinar notes and the right words");
    // Arguments without either flag force no card.
    EXPECT_FALSE(WhatsNewLaunch::forcedCard({"--settings"}).has_value());
}

TEST_F(WhatsNewTest, LaunchRemembersShowsAndMarksSeen) {
    // The store lives in the test's own home folder and starts without a last seen version.
    DefaultsStore store(home.root() / "defaults.json");
    // Must exist before the first launch call, so that the lines logged there are captured.
    LogCapture log;

    // First run: remembered at once, no card.
    EXPECT_FALSE(WhatsNewLaunch::cardForLaunch(true, store, "1.2.0").has_value());
    EXPECT_EQ(store.string(WhatsNewLaunch::lastSeenKey), "1.2.0");
    EXPECT_TRUE(log.contains("whatsnew", "seen 1.2.0"));

    // The next version shows a card and stores nothing until it is seen.
    auto card = WhatsNewLaunch::cardForLaunch(false, store, "1.2.1");
    ASSERT_TRUE(card.has_value());
    EXPECT_EQ(card->title, "Webinar notes and the right words");
    EXPECT_TRUE(log.contains("whatsnew", "showing 1.2.1 (last seen 1.2.0, 4 lines)"));
    // Deciding to show a card leaves the stored version as it was.
    EXPECT_EQ(store.string(WhatsNewLaunch::lastSeenKey), "1.2.0");
    // Until the card is marked as seen, another launch of the same version offers it again.
    EXPECT_TRUE(WhatsNewLaunch::cardForLaunch(false, store, "1.2.1").has_value());

    // The version comes from the card itself, which ties what is stored to what was shown.
    WhatsNewLaunch::markSeen(card->version, store);
    EXPECT_EQ(store.string(WhatsNewLaunch::lastSeenKey), "1.2.1");
    EXPECT_FALSE(WhatsNewLaunch::cardForLaunch(false, store, "1.2.1").has_value());

    // An empty version is ignored; storing it would make every note count as unseen again.
    WhatsNewLaunch::markSeen("", store);
    EXPECT_EQ(store.string(WhatsNewLaunch::lastSeenKey), "1.2.1");
}

TEST_F(WhatsNewTest, ChangelogAddressNamesTheVersion) {
    EXPECT_EQ(WhatsNew::changelogURL("1.2.1"), "https://corvane.app/changelog#v1.2.1");
    // A different base address can be given, and its trailing slash is not doubled in the result.
    EXPECT_EQ(WhatsNew::changelogURL("1.0.26", "https://example.org/"), "https://example.org/changelog#v1.0.26");
}

TEST(WhatsNewProgram, PrintsTheHtmlWithoutADisplayAndEnds) {
    auto program = corvane::test::buildBin() / "Corvane";
    // The test needs the program to be built already; it does not build it.
    ASSERT_TRUE(std::filesystem::exists(program)) << program;
    corvane::test::TemporaryHome home;
    // No display of any kind: the answer must come before anything graphical starts.
    auto result = process::run({"env", "-u", "DISPLAY", "-u", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM=xcb",
                                program.string(), "--whats-new-html", "1.0.26"},
                               std::chrono::seconds(20));
    ASSERT_TRUE(result.has_value());
    // Qt's xcb platform cannot start without a display, so a clean exit shows that the text was
    // printed before any window system was needed.
    EXPECT_EQ(result->exitStatus, 0);
    EXPECT_EQ(result->output,
              "<h3>Call notes by topic</h3>\n"
              "<ul>\n"
              "  <li>Files dragged onto the island now land in the tray on a monitor too.</li>\n"
              "  <li>What you copy from Corvane itself, like a call's notes, now shows in clipboard history.</li>\n"
              "</ul>\n");

    // Here the version and the language are given together: the version picks the notes, the
    // language their wording.
    auto spanish =
        process::run({"env", "-u", "DISPLAY", program.string(), "--whats-new-html", "1.0.22", "--lang", "es"},
                     std::chrono::seconds(20));
    ASSERT_TRUE(spanish.has_value());
    EXPECT_EQ(spanish->exitStatus, 0);
    // Only the heading and the start of the list are compared, so rewording the Spanish items does
    // not break this test.
    EXPECT_TRUE(spanish->output.starts_with("<h3>Notas de llamadas, más como una app</h3>\n<ul>\n")) << spanish->output;
}
