/*
 * Works out what the setup steps show, as plain values for a panel or a window to draw. Texts,
 * menu entries, card contents and button rules are computed from the state passed in, and nothing
 * here draws or stores anything. The language functions share one convention: an empty identifier
 * means no second language. In the permissions part, the switches to draw are chosen first, then
 * whether the card appears, then its contents, with the remembered step passed back in by the
 * caller.
 */
#include "Setup/SetupStepRules.hpp"

#include "Text/Localization.hpp"

namespace corvane {

using l10n::tr;

namespace SetupWelcome {

std::string detail(IslandTab tab) {
    // Lists the tabs without a default, so compilers can warn about a new tab with no description.
    // The empty string after it serves only values outside the enum.
    switch (tab) {
        case IslandTab::home:
            return tr("Music, sound, battery and this computer's quick switches");
        case IslandTab::dashboard:
            return tr("Your next meetings, and how busy this computer is");
        case IslandTab::shelf:
            return tr("Drop files here to move them somewhere else");
        case IslandTab::clipboard:
            return tr("Everything you copied, searchable");
        case IslandTab::calls:
            return tr("Your last calls, and the notes from each");
        case IslandTab::agents:
            return tr("Approve, deny and answer your coding agents");
    }
    return {};
}

int labelWidth(std::string_view language) { return language == "es" ? 90 : 74; }

}  // namespace SetupWelcome

// Compares identifiers, not display names. Without a suggestion the whole list comes back.
std::vector<SpokenLanguage> SetupLanguages::others() const {
    std::vector<SpokenLanguage> result;
    for (const SpokenLanguage& language : languages) {
        if (suggestion && language.id == suggestion->id) continue;
        result.push_back(language);
    }
    return result;
}

// In the panel, with languages en, es and fr and es suggested, the entries are "Off", divider, es,
// divider, en, fr. Without a suggestion they are "Off", divider, en, es, fr. The first entry's tag
// is empty, and so is a divider's, so a reader must check isDivider to tell them apart.
std::vector<SetupLanguages::Item> SetupLanguages::menu(SetupForm form) const {
    std::vector<Item> items;
    items.push_back({form == SetupForm::window ? tr("Nothing else") : tr("Off"), "", false});
    if (suggestion) {
        items.push_back({"", "", true});
        items.push_back({suggestion->name, suggestion->id, false});
    }
    items.push_back({"", "", true});
    for (const SpokenLanguage& language : others()) items.push_back({language.name, language.id, false});
    return items;
}

std::string SetupLanguages::note(bool dictationOn, std::string_view second) const {
    if (!dictationOn) return tr("Turn dictation on to choose the languages it listens for.");
    // Once a second language is picked, or when there is none to suggest, the general explanation
    // below is used instead.
    if (second.empty() && suggestion) {
        return tr("This computer also uses %@. Dictation hears %@ and nothing else until you add a second language.",
                  {suggestion->name, primaryName});
    }
    return tr(
        "Both are heard at once and whichever came out clearer is kept, so you can switch language mid-sentence. "
        "The second one downloads the first time you pick it.");
}

// The checks go from strongest to weakest: dictation off hides everything else, then a chosen
// second language, then the suggestion, and last the primary language alone.
std::string SetupLanguages::detail(bool dictationOn, std::string_view second,
                                   std::string (*nameOf)(std::string_view)) const {
    if (!dictationOn) return tr("Turn dictation on first");
    if (!second.empty()) {
        std::string name;
        for (const SpokenLanguage& language : languages) {
            if (language.id == second) {
                name = language.name;
                break;
            }
        }
        // The name is looked up in the list, then through `nameOf`, which may be null, and finally
        // the raw identifier is shown, so the sentence isn't left with a gap.
        if (name.empty() && nameOf) name = nameOf(second);
        if (name.empty()) name = std::string(second);
        return tr("Also hears %@", {name});
    }
    if (suggestion) return tr("Off \u2014 this computer also uses %@", {suggestion->name});
    return tr("Off \u2014 hears %@ only", {primaryName});
}

// The keys "Ctrl+1", the range mark and "Ctrl+9" read as "Ctrl+1 to Ctrl+9: " followed by the
// label. A single key gets no joining word, because one is added only when something is already in
// the text.
std::string SetupKeyRow::accessibleName() const {
    std::string joined;
    for (const std::string& key : keys) {
        if (key == rangeMark) continue;
        if (!joined.empty()) joined += tr(" to ");
        joined += key;
    }
    return joined + ": " + label;
}

std::vector<SetupKeyRow> SetupKeyRow::clipboardKeys() {
    const std::string range(rangeMark);
    return {
        {{"Ctrl+1", range, "Ctrl+9"}, tr("paste one of the most recent")},
        {{"Alt+1", range, "Alt+9"}, tr("paste one of your pins")},
        {{"Alt+P"}, tr("pin or unpin what's selected")},
        {{"Alt+Backspace"}, tr("delete what's selected")},
    };
}

// Installed is tested first, then conflict; any other status falls through to the quiet look that
// offers to connect.
SetupAgentLook SetupAgentLook::of(const HookInstallStatus& status) {
    if (status.isInstalled()) {
        return {"checkmark.circle.fill", Tone::done, Tone::done, Tone::quiet, Trailing::connectedText};
    }
    if (status.isConflict()) {
        return {"circle.dashed", Tone::needs, Tone::needs, Tone::needs, Trailing::checkAgainAndShowFile};
    }
    return {"circle.dashed", Tone::quiet, Tone::quiet, Tone::quiet, Trailing::connect};
}

// Pass the status read at the moment of the press, not the one the button was drawn with, or a
// second press would be judged by an outdated status.
bool SetupAgentLook::connectActs(const HookInstallStatus& currentStatus) { return currentStatus.isNotInstalled(); }

namespace SetupPermissions {

// The preview replaces the live switches as a whole; the two aren't merged.
std::optional<DictationSwitches> shown(const std::optional<DictationSwitches>& preview,
                                       const std::optional<DictationSwitches>& live) {
    return preview ? preview : live;
}

// A preview shows the card even where dictation is missing or turned off. Without one, dictation
// must be both present and on. With no switches at all there is nothing to draw, so that test
// comes first.
bool showsHoldToTalk(bool hasDictation, bool dictationOn, const std::optional<DictationSwitches>& preview,
                     const std::optional<DictationSwitches>& shownSwitches) {
    if (!shownSwitches) return false;
    if (preview) return true;
    return hasDictation && dictationOn;
}

SetupPermissionCard holdToTalk(const DictationSwitches& switches, std::string_view key,
                               std::optional<DictationSwitches::Step> openedFor) {
    SetupPermissionCard card;
    card.symbol = "mic";
    card.title = tr("Hold to talk");
    card.tag = switches.stepLabel();
    card.detail = switches.instruction(key);
    std::optional<DictationSwitches::Step> current = switches.current();
    // The first test is needed because two empty optionals compare equal: without it, a card with
    // no step left and no remembered step would get the extra sentence.
    if (current && current == openedFor) card.detail += " " + DictationSwitches::ticksByItself();
    // Having no current step means nothing is left to switch on, which is what the card shows as
    // granted.
    card.granted = !current;
    card.button = switches.button();
    return card;
}

// Any current step but the microphone opens a list; the microphone does so only after it was
// refused. For a microphone not refused, or with no step left, `before` is returned, so the card's
// memory survives the press.
std::optional<DictationSwitches::Step> openedFor(const DictationSwitches& switches,
                                                 std::optional<DictationSwitches::Step> before) {
    std::optional<DictationSwitches::Step> current = switches.current();
    if (!current) return before;
    bool opensList = *current != DictationSwitches::Step::microphone ||
                     switches.microphone == DictationSwitches::Microphone::refused;
    return opensList ? current : before;
}

// The form is unnamed because it doesn't affect the result. No card, or a card that reports no
// problem, gives nothing.
std::optional<CalendarProblem> calendarProblem(const std::optional<CalendarAccessCard>& card, SetupForm) {
    if (!card || !card->isProblem) return std::nullopt;
    CalendarProblem problem;
    problem.sentence = card->sentence;
    problem.button = CalendarAccessCard::button(card->remedy);
    // The button text is set whatever the remedy, so `acts` is what tells a button that does
    // something from one that doesn't.
    problem.acts = card->remedy != CalendarAccessCard::Remedy::nothing;
    return problem;
}

// A granted calendar leaves the button unset in both forms. The window keeps one detail text
// either way, while the panel's text changes with the grant.
SetupPermissionCard calendar(bool granted, SetupForm form) {
    SetupPermissionCard card;
    card.symbol = "calendar";
    card.title = tr("Calendar");
    card.granted = granted;
    if (form == SetupForm::window) {
        card.detail = tr("Shows today's agenda in the island. Read-only, and only the calendars you pick.");
        if (!granted) card.button = tr("Grant Access");
    } else {
        card.detail = granted ? tr("Granted \u2014 the next meeting shows beside the island")
                              : tr("Shows what's next, and nothing leaves this computer");
        if (!granted) card.button = tr("Ask the desktop");
    }
    return card;
}

}  // namespace SetupPermissions

}  // namespace corvane
