#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Calendar/CalendarAccess.hpp"
#include "Dictation/DictationSwitches.hpp"
#include "Foundation/HookInstallStatus.hpp"
#include "Island/IslandNeighbours.hpp"

namespace corvane {

// The two presentations of every setup step: a compact panel inside the island, or a window of its
// own. They share their rules and differ in a few texts.
enum class SetupForm { panel, window };

// The welcome step's rows: one per tab the island shows.
namespace SetupWelcome {
// The tab's one-line description, localized.
std::string detail(IslandTab tab);
// The width of the tab-name column; Spanish names need more room.
int labelWidth(std::string_view language);
}  // namespace SetupWelcome

// One language dictation can hear: its locale identifier and its display name.
struct SpokenLanguage {
    std::string id;
    std::string name;
    bool operator==(const SpokenLanguage&) const = default;
};

// The second dictation language as the features step offers it.
struct SetupLanguages {
    // One entry of the second-language menu; a divider has no title and no tag.
    struct Item {
        std::string title;
        std::string tag;
        bool isDivider = false;
        bool operator==(const Item&) const = default;
    };

    std::vector<SpokenLanguage> languages;
    std::optional<SpokenLanguage> suggestion;
    std::string primaryName;

    // Every language but the suggested one, in list order.
    std::vector<SpokenLanguage> others() const;
    // "Nothing else" (window) or "Off" (panel), then the suggestion after a divider, then a divider
    // and the others.
    std::vector<Item> menu(SetupForm form) const;
    // The window's note under the menu.
    std::string note(bool dictationOn, std::string_view second) const;
    // The panel row's one-line state. `nameOf` names an identifier that is not in the list (empty
    // when it knows none).
    std::string detail(bool dictationOn, std::string_view second, std::string (*nameOf)(std::string_view)) const;
};

// A line of key caps with what they do; "…" stands between the ends of a range.
struct SetupKeyRow {
    std::vector<std::string> keys;
    std::string label;
    bool operator==(const SetupKeyRow&) const = default;

    static constexpr std::string_view rangeMark = "\u2026";
    // What assistive technology reads: the keys without the range marks, joined by " to ", then
    // ": " and the label.
    std::string accessibleName() const;
    // The clipboard's fixed keys inside Corvane's own windows.
    static std::vector<SetupKeyRow> clipboardKeys();
};

// One coding agent's card or row, by the status of its hooks.
struct SetupAgentLook {
    enum class Tone { done, quiet, needs };
    enum class Trailing { connectedText, connect, checkAgainAndShowFile };

    std::string symbol;
    Tone symbolTone = Tone::quiet;
    // The outline: none drawn for `quiet` in the window, the row stroke in the panel.
    Tone borderTone = Tone::quiet;
    // The detail line's colour follows the status, not the text it shows.
    Tone detailTone = Tone::quiet;
    Trailing trailing = Trailing::connect;

    static SetupAgentLook of(const HookInstallStatus& status);
    // Connect acts only on an agent that is not connected at the moment of the press, so a second
    // press of the same button never disconnects it again.
    static bool connectActs(const HookInstallStatus& currentStatus);
};

// One card of the permissions step.
struct SetupPermissionCard {
    std::string symbol;
    std::string title;
    std::optional<std::string> tag;
    std::string detail;
    bool granted = false;
    std::optional<std::string> button;
    bool operator==(const SetupPermissionCard&) const = default;
};

namespace SetupPermissions {
// The switches the hold-to-talk card draws: the canned ones while present, else the live ones.
std::optional<DictationSwitches> shown(const std::optional<DictationSwitches>& preview,
                                       const std::optional<DictationSwitches>& live);
// Whether the hold-to-talk card is drawn at all.
bool showsHoldToTalk(bool hasDictation, bool dictationOn, const std::optional<DictationSwitches>& preview,
                     const std::optional<DictationSwitches>& shownSwitches);
// The hold-to-talk card; `key` is the hold key's display name.
SetupPermissionCard holdToTalk(const DictationSwitches& switches, std::string_view key,
                               std::optional<DictationSwitches::Step> openedFor);
// The step whose list a press of the hold-to-talk button opens, which the card then remembers; the
// remembered one unchanged when the press opens no list.
std::optional<DictationSwitches::Step> openedFor(const DictationSwitches& switches,
                                                 std::optional<DictationSwitches::Step> before);

// The calendar's block: a problem to fix, or the plain permission card.
struct CalendarProblem {
    std::string sentence;
    std::optional<std::string> button;
    bool acts = false;
    bool operator==(const CalendarProblem&) const = default;
};
std::optional<CalendarProblem> calendarProblem(const std::optional<CalendarAccessCard>& card, SetupForm form);
SetupPermissionCard calendar(bool granted, SetupForm form);
}  // namespace SetupPermissions

}  // namespace corvane
