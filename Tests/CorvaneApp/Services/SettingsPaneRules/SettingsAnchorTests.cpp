/*
 * Checks the table of settings anchors and the search over it: first each anchor's name, page,
 * title and keywords, then which anchors a query finds, in what order and with what score.
 * searchSettings also takes a SettingsAvailability, and settings that depend on a flag that is off
 * drop out of the hits. Hit lists are mostly compared whole, so a new keyword that matches one of
 * these queries changes the expected result.
 */
#include <gtest/gtest.h>

#include <set>

#include "CorvaneApp/Services/SettingsPaneRules/SettingsPane.hpp"
#include "SettingsSearch/SettingsSearch.hpp"

namespace corvane {
namespace {

using Hits = std::vector<SettingsAnchor>;
using A = SettingsAnchor;

// With all four flags on, nothing is left out for availability. The values are given by position,
// so they depend on the order of the struct's fields.
const SettingsAvailability kEverything{true, true, true, true};

TEST(SettingsAnchorTable, FiftyTwoSettingsEachOnASidebarPageAndNamedByItsText) {
    std::set<std::string_view> names;
    for (SettingsAnchor anchor : kAllSettingsAnchors) {
        SCOPED_TRACE(std::string(toString(anchor)));
        names.insert(toString(anchor));
        EXPECT_EQ(parseSettingsAnchor(toString(anchor)), anchor);
        // folded has to leave the page unchanged: an anchor may not name a page that folds into
        // another one.
        EXPECT_EQ(folded(pane(anchor)), pane(anchor));
        EXPECT_FALSE(title(anchor).empty());
        EXPECT_FALSE(keywords(anchor).empty());
    }
    // The set keeps distinct names, so an anchor that repeated another's name would not count
    // towards the 52.
    EXPECT_EQ(names.size(), 52u);
    EXPECT_EQ(parseSettingsAnchor("nothing"), std::nullopt);
    EXPECT_EQ(toString(SettingsAnchor::permissionAutomation), "permissionAutomation");
    EXPECT_EQ(pane(SettingsAnchor::rules), SettingsPane::agents);
    EXPECT_EQ(pane(SettingsAnchor::shelf), SettingsPane::appearance);
    // Spanish keywords may be empty, unlike the general ones checked in the loop. "idioma" still
    // finds appLanguage below, so it gets there through its other texts.
    EXPECT_TRUE(spanishKeywords(SettingsAnchor::appLanguage).empty());
}

TEST(SettingsAnchorSearch, RanksTheOwnQueries) {
    struct Case {
        std::string query;
        Hits hits;
    };
    // Order matters in these lists. "xyz sound" finds nothing although "sound" alone has four
    // hits, so one matching word is not enough. An empty query and one of pure punctuation also
    // find nothing, and the Spanish queries are typed without accents.
    const std::vector<Case> cases{
        {"sound", {A::sounds, A::promptSound, A::permissionScreenAudio, A::perAppVolume}},
        {"Sounds", {A::sounds}},
        {"keep awake", {A::keepAwakeAgents, A::keepAwakeCutoff, A::keepAwakeScreen, A::keepAwakeShortcut}},
        {"mic", {A::microphoneInput, A::permissionMicrophone}},
        {"espanol", {A::appLanguage, A::language, A::callLanguages}},
        {"idioma", {A::appLanguage, A::language, A::callLanguages}},
        {"quien", {A::tellVoicesApart}},
        {"xyz sound", {}},
        {"", {}},
        {"?!", {}},
        {"pantalla", {A::displays, A::keepAwakeScreen, A::permissionScreenAudio}},
        {"clip", {A::clipboardHistory, A::clipboardShortcut, A::neverRecorded, A::autoPaste}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query);
        EXPECT_EQ(searchSettings(c.query, kEverything), c.hits);
    }
}

TEST(SettingsAnchorSearch, ScoresOfTheRankedHits) {
    auto scoreOf = [](SettingsAnchor anchor, std::string_view query) {
        // Both keyword lists go into one, so Spanish words score while the app is in English too.
        std::vector<std::string> words;
        for (auto w : keywords(anchor)) words.emplace_back(w);
        for (auto w : spanishKeywords(anchor)) words.emplace_back(w);
        return SettingsSearch::score(query, title(anchor), words, title(pane(anchor)));
    };
    // These scores bear out the order of the "sound" hits above: sounds with 8, promptSound with 7
    // and perAppVolume last with 5.
    EXPECT_EQ(scoreOf(A::sounds, "sound"), 8);
    EXPECT_EQ(scoreOf(A::promptSound, "sound"), 7);
    EXPECT_EQ(scoreOf(A::perAppVolume, "sound"), 5);
    EXPECT_EQ(scoreOf(A::sounds, "Sounds"), 9);
    // Two matching words reach 16, well above the 9 that the single word "Sounds" gets.
    EXPECT_EQ(scoreOf(A::keepAwakeScreen, "keep awake"), 16);
    EXPECT_EQ(scoreOf(A::permissionMicrophone, "mic"), 8);
    EXPECT_EQ(scoreOf(A::callLanguages, "idioma"), 5);
    EXPECT_EQ(scoreOf(A::tellVoicesApart, "quien"), 5);
}

TEST(SettingsAnchorSearch, ThePageWordFindsEveryIslandSetting) {
    Hits hits = searchSettings("island", kEverything);
    // Has to stop the test on failure, as the indexing and begin() + 2 below need at least two
    // hits.
    ASSERT_EQ(hits.size(), 17u);
    EXPECT_EQ(hits[0], A::panelWidth);
    EXPECT_EQ(hits[1], A::windowLayouts);
    Hits rest(hits.begin() + 2, hits.end());
    Hits expected;
    // The other 15 hits must follow in the order of kAllSettingsAnchors, so the expected list is
    // rebuilt from it without the two leaders.
    for (SettingsAnchor anchor : kAllSettingsAnchors)
        if (pane(anchor) == SettingsPane::appearance && anchor != A::panelWidth && anchor != A::windowLayouts)
            expected.push_back(anchor);
    EXPECT_EQ(rest, expected);
}

TEST(SettingsAnchorSearch, TheOldWordStillFindsTheIslandsWidthAndLayouts) {
    // The same two anchors that lead the "island" hits, and no others on that page, answer to the
    // old word.
    EXPECT_EQ(searchSettings("notch", kEverything), (Hits{A::panelWidth, A::windowLayouts}));
}

TEST(SettingsAnchorSearch, LeavesOutWhatIsNotAvailable) {
    SettingsAvailability noCalls = kEverything;
    noCalls.callNotesOn = false;
    // With every flag on this query has three hits; callLanguages is the one that goes when call
    // notes are off.
    EXPECT_EQ(searchSettings("idioma", noCalls), (Hits{A::appLanguage, A::language}));
    EXPECT_EQ(searchSettings("anteriores", noCalls), Hits{});
    EXPECT_EQ(searchSettings("anteriores", kEverything), Hits{A::pastCalls});
    // The callNotes setting itself stays findable while its feature is off, unlike callLanguages
    // and pastCalls.
    EXPECT_EQ(searchSettings("call notes", noCalls).front(), A::callNotes);

    SettingsAvailability offline = kEverything;
    offline.notesOnlineOn = false;
    EXPECT_EQ(searchSettings("online", offline), Hits{});
    EXPECT_EQ(searchSettings("online", kEverything), Hits{A::notesOnline});

    SettingsAvailability noAddresses = kEverything;
    // Both flags go off together, and each of the two queries then loses its only hit.
    noAddresses.crashReportsAvailable = false;
    noAddresses.usageCountsAvailable = false;
    EXPECT_EQ(searchSettings("crash", noAddresses), Hits{});
    EXPECT_EQ(searchSettings("posthog", noAddresses), Hits{});
    EXPECT_EQ(searchSettings("crash", kEverything), Hits{A::crashReports});
    EXPECT_EQ(searchSettings("posthog", kEverything), Hits{A::usageCounts});
}

}  // namespace
}  // namespace corvane
