/*
 * Feeds offered clipboard types and an optional source id to the classifier and compares its
 * decision, then checks the sentence made for a skip reason. The private marker is decided first,
 * then ignored types, then ignored apps; only a copy that passes these is sorted into file, text,
 * picture or unsupported. The wording depends on the language last given to l10n::setUp, so a test
 * sets it before asking for words.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "Clipboard/ClipboardClassifier.hpp"
#include "Text/Localization.hpp"

using namespace corvane;
using Reason = ClipboardSkipReason;

namespace {

TEST(ClipboardClassifier, RulesApplyInTheirOrder) {
    const ClipboardClassifier defaults{ClipboardClassifier::defaultIgnoredTypes(),
                                       ClipboardClassifier::defaultIgnoredApps()};
    // Empty sets switch off the configurable rules only. The marker from alwaysIgnoredTypes still
    // applies, so this classifier also skips a copy that carries it.
    const ClipboardClassifier none{{}, {}};
    struct Row {
        const char* name;
        // A reference, not a copy: the two classifiers above must outlive the rows.
        const ClipboardClassifier& classifier;
        std::vector<std::string> types;
        std::optional<std::string> source;
        ClipboardDecision decision;
    };
    // Rows that trip two rules at once fix the order. With an ignored type listed first and the
    // marker second, the answer is still MarkedPrivate, so the types must be searched for a marker
    // before the ignored ones are considered. An ignored app with no types at all gives
    // IgnoredApp, so the source is checked before an empty list counts as unsupported.
    const Row rows[] = {
        {"nothing listed", none, {}, "org.gnome.gedit", ClipboardDecision::unsupported()},
        {"nothing listed from an ignored app",
         defaults,
         {},
         "keepassxc",
         ClipboardDecision::skip(Reason::IgnoredApp{"keepassxc"})},
        {"a marker wins with empty sets",
         none,
         {"text/plain;charset=utf-8", "x-kde-passwordManagerHint"},
         std::nullopt,
         ClipboardDecision::skip(Reason::MarkedPrivate{"x-kde-passwordManagerHint"})},
        {"a marker wins over an earlier ignored type",
         defaults,
         {"com.agilebits.onepassword", "x-kde-passwordManagerHint"},
         std::nullopt,
         ClipboardDecision::skip(Reason::MarkedPrivate{"x-kde-passwordManagerHint"})},
        {"a marker wins over an ignored app",
         defaults,
         {"x-kde-passwordManagerHint", "UTF8_STRING"},
         "keepassxc",
         ClipboardDecision::skip(Reason::MarkedPrivate{"x-kde-passwordManagerHint"})},
        {"an ignored type before an ignored app",
         defaults,
         {"text/plain", "com.typeit4me.clipping"},
         "seahorse",
         ClipboardDecision::skip(Reason::IgnoredType{"com.typeit4me.clipping"})},
        {"no source never matches", defaults, {"text/plain"}, std::nullopt, ClipboardDecision::takeText()},
        {"an ignored desktop app",
         defaults,
         {"text/plain;charset=utf-8"},
         "org.keepassxc.KeePassXC",
         ClipboardDecision::skip(Reason::IgnoredApp{"org.keepassxc.KeePassXC"})},
        {"a file beside text", none, {"text/plain", "text/uri-list"}, std::nullopt, ClipboardDecision::takeFile()},
        {"a file manager's copy", none, {"x-special/gnome-copied-files"}, std::nullopt, ClipboardDecision::takeFile()},
        {"text beside a picture", none, {"image/png", "UTF8_STRING"}, std::nullopt, ClipboardDecision::takeText()},
        {"text in any charset", none, {"text/plain;charset=iso-8859-1"}, std::nullopt, ClipboardDecision::takeText()},
        {"HTML alone is no plain text", none, {"text/html"}, std::nullopt, ClipboardDecision::unsupported()},
        {"a picture alone", none, {"image/tiff"}, std::nullopt, ClipboardDecision::takeImage()},
        {"another picture type alone", none, {"image/heic"}, std::nullopt, ClipboardDecision::unsupported()},
        {"letter case counts", none, {"Text/Plain"}, std::nullopt, ClipboardDecision::unsupported()},
        {"app ids are exact", defaults, {"text/plain"}, "KeePassXC", ClipboardDecision::takeText()},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.classifier.decide(row.types, row.source), row.decision);
    }
}

TEST(ClipboardClassifier, DefaultSetsHoldTheirMembers) {
    EXPECT_EQ(ClipboardClassifier::alwaysIgnoredTypes(), std::set<std::string>{"x-kde-passwordManagerHint"});
    EXPECT_EQ(ClipboardClassifier::defaultIgnoredTypes().size(), 5u);
    for (const char* id :
         {"com.bitwarden.desktop", "org.keepassxc.KeePassXC", "keepassxc", "org.gnome.seahorse.Application", "seahorse",
          "bitwarden", "1password", "org.kde.kwalletmanager5", "kwalletmanager5"})
        EXPECT_EQ(ClipboardClassifier::defaultIgnoredApps().count(id), 1u) << id;
    // Another system's ids are no default here.
    for (const char* id : {"com.apple.keychainaccess", "com.agilebits.onepassword7", "com.1password.1password"})
        EXPECT_EQ(ClipboardClassifier::defaultIgnoredApps().count(id), 0u) << id;
    // The nine ids looked up above plus a size of nine prove that the set holds nothing else. A
    // new default app has to be added to both.
    EXPECT_EQ(ClipboardClassifier::defaultIgnoredApps().size(), 9u);
}

TEST(ClipboardSkipWords, OneClausePerReasonAndTheNameAskedOnce) {
    l10n::setUp("en");
    int asked = 0;
    std::string askedFor;
    // Counts its calls, so a row can show that the name is looked up once for an ignored app and
    // not at all for the other reasons.
    const auto name = [&](const std::string& id) {
        ++asked;
        askedFor = id;
        return std::string("KeePassXC");
    };
    struct Row {
        Reason reason;
        std::string words;
        int asks;
    };
    // Sizes are worded in decimal units: 262145 bytes read as 262 KB, where units of 1024 would
    // give 256.
    const Row rows[] = {
        {{Reason::MarkedPrivate{"x"}}, "the app it came from marked it private", 0},
        {{Reason::IgnoredType{"x"}}, "it came from a password manager", 0},
        {{Reason::IgnoredApp{"keepassxc"}}, "it came from KeePassXC, which is never recorded", 1},
        {{Reason::TooLarge{262145}}, "it was too large to keep (262 KB)", 0},
        {{Reason::Empty{}}, "there was nothing in it to keep", 0},
        {{Reason::Unsupported{}}, "it wasn't text, a picture or a file", 0},
    };
    for (const Row& row : rows) {
        asked = 0;
        EXPECT_EQ(row.reason.words(name), row.words);
        EXPECT_EQ(asked, row.asks) << row.words;
    }
    // askedFor is not reset between rows; it still holds the id from the one row that asks.
    EXPECT_EQ(askedFor, "keepassxc");
    EXPECT_EQ(Reason::tooLargeNotice(16777217),
              "The last thing you copied was too large to keep (16.8 MB). It's still on the clipboard, just not in the "
              "history.");
}

TEST(ClipboardSkipWords, Spanish) {
    l10n::setUp("es");
    EXPECT_EQ(Reason{Reason::IgnoredApp{"a"}}.words([](const std::string&) { return std::string("Bitwarden"); }),
              "venía de Bitwarden, que nunca se guarda");
    // An empty callback is enough here because this reason names no app.
    EXPECT_EQ(Reason{Reason::Empty{}}.words({}), "no tenía nada que guardar");
    // The language outlasts the test, so English is put back for whatever runs next in the same
    // process.
    l10n::setUp("en");
}

}  // namespace
