/*
 * Checks the setup steps' rules by passing plain values to them and comparing the returned texts,
 * symbols, tones and button choices; no window is opened here. Several tests run a table of cases
 * through one loop, where a trace names the row that failed. In the dictation tests a
 * DictationSwitches value decides which step is current, and that step decides the card's tag, its
 * button and the list that a press opens. The calendar tests first build a CalendarAccessCard and
 * then ask whether it counts as a problem. Expected texts are in English and compared whole, so a
 * changed word in a rule fails here too.
 */
#include <gtest/gtest.h>

#include <set>

#include "Setup/SetupStepRules.hpp"

namespace corvane {
namespace {

using Mic = DictationSwitches::Microphone;
using Step = DictationSwitches::Step;

// An empty code and an unlisted one such as "de" both fall back to 74, so a missing language still
// gives a usable width.
TEST(SetupWelcome, LabelWidthWidensOnlyForSpanish) {
    EXPECT_EQ(SetupWelcome::labelWidth("es"), 90);
    EXPECT_EQ(SetupWelcome::labelWidth("en"), 74);
    EXPECT_EQ(SetupWelcome::labelWidth(""), 74);
    EXPECT_EQ(SetupWelcome::labelWidth("de"), 74);
}

// The set drops duplicates: if two tabs shared a text, it would end up smaller than kAllIslandTabs
// and the size check would fail. A new tab therefore needs a text of its own.
TEST(SetupWelcome, EveryTabHasItsOwnDescription) {
    std::set<std::string> seen;
    for (IslandTab tab : kAllIslandTabs) {
        std::string text = SetupWelcome::detail(tab);
        EXPECT_FALSE(text.empty());
        // Matches the letters "Mac" anywhere in the text, and case counts. The text is printed on
        // failure because the loop sets no trace for the tab.
        EXPECT_EQ(text.find("Mac"), std::string::npos) << text;
        seen.insert(text);
    }
    EXPECT_EQ(seen.size(), kAllIslandTabs.size());
    EXPECT_EQ(SetupWelcome::detail(IslandTab::shelf), "Drop files here to move them somewhere else");
}

// The suggestion, es-ES, is also in the language list on purpose. That overlap lets the menu test
// show that a suggested language is lifted out of the list and not repeated.
SetupLanguages languages(bool suggested) {
    SetupLanguages result;
    result.languages = {{"en-US", "English"}, {"es-ES", "Spanish"}, {"fr-FR", "French"}};
    if (suggested) result.suggestion = SpokenLanguage{"es-ES", "Spanish"};
    result.primaryName = "English";
    return result;
}

// A name lookup that knows nothing, used to reach the last fallback of detail().
std::string noName(std::string_view) { return {}; }
// Knows just pt-BR, which languages() does not list. "Also hears French" must therefore come from
// the list, while "Also hears Portuguese" can come from this lookup alone.
std::string knownName(std::string_view id) { return id == "pt-BR" ? "Portuguese" : ""; }

TEST(SetupLanguages, MenuPutsTheSuggestionFirstAndNeverTwice) {
    using Item = SetupLanguages::Item;
    // A divider has no title and no id, and its flag is true. The flag is what tells it apart,
    // because the choice for no second language has an empty id as well.
    Item divider{"", "", true};
    // With es-ES suggested, Spanish stands between two dividers and the last group keeps English
    // and French in their listed order. The wording of the first item follows the form: "Nothing
    // else" in the window, "Off" in the panel.
    EXPECT_EQ(languages(true).menu(SetupForm::window), (std::vector<Item>{{"Nothing else", "", false},
                                                                          divider,
                                                                          {"Spanish", "es-ES", false},
                                                                          divider,
                                                                          {"English", "en-US", false},
                                                                          {"French", "fr-FR", false}}));
    // Without a suggestion its group and its divider both go, so two dividers do not end up side
    // by side, and Spanish returns to its place in the list.
    EXPECT_EQ(languages(false).menu(SetupForm::panel), (std::vector<Item>{{"Off", "", false},
                                                                          divider,
                                                                          {"English", "en-US", false},
                                                                          {"Spanish", "es-ES", false},
                                                                          {"French", "fr-FR", false}}));
}

// The cases fix an order of precedence. Dictation being off wins over everything, then a chosen
// second language, then the suggestion. For example, with fr-FR chosen and Spanish suggested, the
// note is the general one and the suggestion is not mentioned.
TEST(SetupLanguages, NotesAndDetailsFollowSwitchSecondAndSuggestion) {
    const std::string both =
        "Both are heard at once and whichever came out clearer is kept, so you can switch language mid-sentence. "
        "The second one downloads the first time you pick it.";
    struct Case {
        bool on;
        bool suggested;
        std::string second;
        std::string note;
        std::string detail;
    };
    // The off rows pair a suggestion without a second language and a second language without a
    // suggestion; both must give the same texts, so neither value leaks through while dictation is
    // off.
    const std::vector<Case> cases = {
        {false, true, "", "Turn dictation on to choose the languages it listens for.", "Turn dictation on first"},
        {false, false, "es-ES", "Turn dictation on to choose the languages it listens for.", "Turn dictation on first"},
        {true, true, "fr-FR", both, "Also hears French"},
        {true, true, "",
         "This computer also uses Spanish. Dictation hears English and nothing else until you add a second "
         "language.",
         "Off \u2014 this computer also uses Spanish"},
        {true, false, "", both, "Off \u2014 hears English only"},
        {true, false, "pt-BR", both, "Also hears Portuguese"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.second + (c.on ? " on" : " off") + (c.suggested ? " suggested" : ""));
        SetupLanguages rules = languages(c.suggested);
        EXPECT_EQ(rules.note(c.on, c.second), c.note);
        EXPECT_EQ(rules.detail(c.on, c.second, knownName), c.detail);
    }
    // Neither the list nor the lookup knows xx-YY, so the raw id is shown in place of an empty
    // name.
    EXPECT_EQ(languages(false).detail(true, "xx-YY", noName), "Also hears xx-YY");
}

// The range mark is an element of its own in keys, drawn between the two ends. The accessible name
// puts the word "to" in its place, so a screen reader gets "Ctrl+1 to Ctrl+9".
TEST(SetupKeyRow, AccessibleNameLeavesRangeMarksOut) {
    std::vector<SetupKeyRow> rows = SetupKeyRow::clipboardKeys();
    // An assertion that stops the test, because the lines below index rows 0 to 3 and would read
    // past the end of a shorter list.
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].keys, (std::vector<std::string>{"Ctrl+1", "\u2026", "Ctrl+9"}));
    EXPECT_EQ(rows[0].accessibleName(), "Ctrl+1 to Ctrl+9: paste one of the most recent");
    EXPECT_EQ(rows[1].accessibleName(), "Alt+1 to Alt+9: paste one of your pins");
    EXPECT_EQ(rows[2].accessibleName(), "Alt+P: pin or unpin what's selected");
    EXPECT_EQ(rows[3].accessibleName(), "Alt+Backspace: delete what's selected");
}

// A conflict and a hook awaiting trust must look the same: both need the user to act on a file, so
// both offer to check again and show it. Their detail texts are what differ.
TEST(SetupAgentLook, StatusDecidesSymbolColoursAndControl) {
    using Tone = SetupAgentLook::Tone;
    using Trailing = SetupAgentLook::Trailing;
    struct Case {
        HookInstallStatus status;
        std::string symbol;
        Tone symbolTone, borderTone, detailTone;
        Trailing trailing;
        // True for notInstalled alone, the same row whose trailing control is connect. The two
        // must agree, or the button would show and do nothing.
        bool connects;
    };
    const std::vector<Case> cases = {
        {HookInstallStatus::installed(), "checkmark.circle.fill", Tone::done, Tone::done, Tone::quiet,
         Trailing::connectedText, false},
        {HookInstallStatus::notInstalled(), "circle.dashed", Tone::quiet, Tone::quiet, Tone::quiet, Trailing::connect,
         true},
        {HookInstallStatus::conflict("foreign lines"), "circle.dashed", Tone::needs, Tone::needs, Tone::needs,
         Trailing::checkAgainAndShowFile, false},
        {HookInstallStatus::awaitingTrust("trust it"), "circle.dashed", Tone::needs, Tone::needs, Tone::needs,
         Trailing::checkAgainAndShowFile, false},
    };
    for (const Case& c : cases) {
        // Three rows share the symbol "circle.dashed", so the status detail is added to tell their
        // traces apart.
        SCOPED_TRACE(c.symbol + " " + c.status.detail());
        SetupAgentLook look = SetupAgentLook::of(c.status);
        EXPECT_EQ(look.symbol, c.symbol);
        EXPECT_EQ(look.symbolTone, c.symbolTone);
        EXPECT_EQ(look.borderTone, c.borderTone);
        EXPECT_EQ(look.detailTone, c.detailTone);
        EXPECT_EQ(look.trailing, c.trailing);
        EXPECT_EQ(SetupAgentLook::connectActs(c.status), c.connects);
    }
}

// The card shows the first switch still missing, in the order microphone, keyboard events,
// synthetic input. With the microphone allowed and the keyboard switch on, the card jumps to "3 of
// 3"; with both later switches on, the tag and the button go and the card counts as granted.
TEST(SetupPermissions, HoldToTalkWalksTheChain) {
    struct Case {
        DictationSwitches switches;
        std::optional<std::string> tag;
        std::optional<std::string> button;
        bool granted;
        // The step whose list a press opens, starting from nothing opened. It stays empty where
        // the press only asks the desktop, where there is no button, and once everything is
        // granted.
        std::optional<Step> openedAfterPress;
    };
    // The three microphone rows share one tag but differ in what a press can do: notAsked can
    // still be asked, refused has to be changed in a list, and blocked offers no button at all.
    const std::vector<Case> cases = {
        {{Mic::notAsked, false, false, false}, "1 of 3 \u00b7 Microphone", "Ask the desktop", false, std::nullopt},
        {{Mic::refused, false, false, false}, "1 of 3 \u00b7 Microphone", "Open the list", false, Step::microphone},
        {{Mic::blocked, false, false, false}, "1 of 3 \u00b7 Microphone", std::nullopt, false, std::nullopt},
        {{Mic::allowed, false, false, false},
         "2 of 3 \u00b7 Keyboard events (XInput 2)",
         "Open the list",
         false,
         Step::inputMonitoring},
        {{Mic::allowed, true, false, false},
         "3 of 3 \u00b7 Synthetic input (XTest)",
         "Open the list",
         false,
         Step::accessibility},
        {{Mic::allowed, true, true, false}, std::nullopt, std::nullopt, true, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag.value_or("all granted"));
        SetupPermissionCard card = SetupPermissions::holdToTalk(c.switches, "Right Alt", std::nullopt);
        EXPECT_EQ(card.title, "Hold to talk");
        EXPECT_EQ(card.symbol, "mic");
        EXPECT_EQ(card.tag, c.tag);
        EXPECT_EQ(card.button, c.button);
        EXPECT_EQ(card.granted, c.granted);
        // The opened step is passed as empty above, so the detail is the bare instruction without
        // the added sentence tested below.
        EXPECT_EQ(card.detail, c.switches.instruction("Right Alt"));
        EXPECT_EQ(SetupPermissions::openedFor(c.switches, std::nullopt), c.openedAfterPress);
    }
}

// The opened step is remembered by the caller and handed back in, so it can be out of date by the
// time the card is drawn. The sentence depends on it matching the step that is current now.
TEST(SetupPermissions, OpenedListAddsTheTickSentenceOnlyWhileItsStepIsCurrent) {
    DictationSwitches keyMissing{Mic::allowed, false, false, false};
    std::optional<Step> opened = SetupPermissions::openedFor(keyMissing, std::nullopt);
    ASSERT_EQ(opened, Step::inputMonitoring);
    EXPECT_EQ(SetupPermissions::holdToTalk(keyMissing, "Right Alt", opened).detail,
              keyMissing.instruction("Right Alt") + " " + DictationSwitches::ticksByItself());
    // The keyboard switch has been noticed meanwhile, so the current step is accessibility while
    // opened still says inputMonitoring. The mismatch drops the sentence without the caller having
    // to clear the value.
    DictationSwitches keyNoticed{Mic::allowed, true, false, false};
    EXPECT_EQ(SetupPermissions::holdToTalk(keyNoticed, "Right Alt", opened).detail,
              keyNoticed.instruction("Right Alt"));
    // Asking for the microphone opens no list, so what was opened before is kept.
    EXPECT_EQ(SetupPermissions::openedFor({Mic::notAsked, false, false, false}, Step::accessibility),
              Step::accessibility);
}

// A preview shows the card whatever the other two flags say. Without one, the card needs dictation
// to exist, to be on, and live switches to read.
TEST(SetupPermissions, HoldToTalkShowsForLiveDictationOrPreviewSwitches) {
    DictationSwitches any{Mic::notAsked, false, false, false};
    struct Case {
        bool hasDictation, on;
        std::optional<DictationSwitches> preview, live;
        bool shows;
    };
    // The last row is the telling one: dictation is off and live switches exist, yet the card
    // shows because a preview is given. The second row is the same without the preview, and there
    // it stays hidden.
    const std::vector<Case> cases = {
        {true, true, std::nullopt, any, true},           {true, false, std::nullopt, any, false},
        {true, true, std::nullopt, std::nullopt, false}, {false, false, any, std::nullopt, true},
        {false, true, std::nullopt, any, false},         {true, false, any, any, true},
    };
    // The rows have no name, so the index serves as the trace.
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        const Case& c = cases[i];
        std::optional<DictationSwitches> shown = SetupPermissions::shown(c.preview, c.live);
        EXPECT_EQ(SetupPermissions::showsHoldToTalk(c.hasDictation, c.on, c.preview, shown), c.shows);
    }
    // Differs from the live value, so equality proves that the preview was picked when both are
    // present.
    DictationSwitches done{Mic::allowed, true, true, false};
    EXPECT_EQ(SetupPermissions::shown(done, any), done);
}

// Two things lead to no problem: no card at all, and a card that merely invites the user to grant
// access. The form varies between the calls, and the outcome follows the card.
TEST(SetupPermissions, CalendarBlockIsAProblemOnlyForProblemCards) {
    EXPECT_FALSE(SetupPermissions::calendarProblem(std::nullopt, SetupForm::panel));
    std::optional<CalendarAccessCard> invitation =
        CalendarAccessCard::card(CalendarAuthorization::notDetermined, std::nullopt);
    ASSERT_TRUE(invitation);
    EXPECT_FALSE(SetupPermissions::calendarProblem(invitation, SetupForm::window));

    // Access the user declined can still be changed, so this problem carries a button that acts.
    // Its sentence and button text are taken from the card, not written a second time.
    std::optional<CalendarAccessCard> refused =
        CalendarAccessCard::card(CalendarAuthorization::denied, CalendarAccessOutcome::declined);
    ASSERT_TRUE(refused && refused->isProblem);
    auto problem = SetupPermissions::calendarProblem(refused, SetupForm::window);
    ASSERT_TRUE(problem);
    EXPECT_EQ(problem->sentence, refused->sentence);
    EXPECT_EQ(problem->button, CalendarAccessCard::button(refused->remedy));
    EXPECT_TRUE(problem->acts);

    // Restricted access is not the user's to change. The problem is still reported, but without a
    // button and with acts false.
    std::optional<CalendarAccessCard> managed =
        CalendarAccessCard::card(CalendarAuthorization::restricted, std::nullopt);
    ASSERT_TRUE(managed && managed->isProblem);
    problem = SetupPermissions::calendarProblem(managed, SetupForm::panel);
    ASSERT_TRUE(problem);
    EXPECT_FALSE(problem->button);
    EXPECT_FALSE(problem->acts);
}

// The window keeps one description whether access is granted or not, and just drops its button.
// The panel swaps its description as well, from a promise to a confirmation.
TEST(SetupPermissions, CalendarCardTextsPerForm) {
    struct Case {
        bool granted;
        SetupForm form;
        std::string detail;
        std::optional<std::string> button;
    };
    const std::string window = "Shows today's agenda in the island. Read-only, and only the calendars you pick.";
    const std::vector<Case> cases = {
        {false, SetupForm::window, window, "Grant Access"},
        {true, SetupForm::window, window, std::nullopt},
        {false, SetupForm::panel, "Shows what's next, and nothing leaves this computer", "Ask the desktop"},
        {true, SetupForm::panel, "Granted \u2014 the next meeting shows beside the island", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.detail);
        SetupPermissionCard card = SetupPermissions::calendar(c.granted, c.form);
        EXPECT_EQ(card.title, "Calendar");
        EXPECT_EQ(card.detail, c.detail);
        EXPECT_EQ(card.button, c.button);
        EXPECT_EQ(card.granted, c.granted);
    }
}

}  // namespace
}  // namespace corvane
