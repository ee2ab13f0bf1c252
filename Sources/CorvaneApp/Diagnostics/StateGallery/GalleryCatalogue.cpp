#include "CorvaneApp/Diagnostics/StateGallery/GalleryCatalogue.hpp"

#include <span>

#include "CorvaneApp/Diagnostics/StateGallery/GalleryClipboard.hpp"
#include "CorvaneApp/Diagnostics/StateGallery/GalleryOnboarding.hpp"
#include "CorvaneApp/Diagnostics/StateGallery/GallerySound.hpp"
#include "CorvaneApp/Diagnostics/StateGallery/GalleryWidgets.hpp"

namespace corvane {

namespace {

// One state of an area's table; `why` names what will draw it, or null for the area's default.
struct CatalogueRow {
    const char* id;
    const char* name;
    const char* why = nullptr;
};

// Widgets
constexpr CatalogueRow kWidgets[] = {
    {"W1", "Media: playing"},
    {"W2", "Media: paused"},
    {"W3", "Media: no cover"},
    {"W4", "Media: live stream"},
    {"W5", "Media: player quit (last played)"},
    {"W6", "Media: player open but stopped (Spotify is still running)"},
    {"W7", "Media: nothing playing (no card; Home is the row below)"},
    {"W8", "Media: Spotify/Music control refused"},
    {"W9", "Media: moving wave can't hear audio (Settings)"},
    {"W10", "Sound: one output"},
    {"W11", "Sound: several outputs / list open"},
    {"W12", "Sound: muted"},
    {"W13", "Sound: HDMI output, no volume to set, nothing playing"},
    {"W14", "Sound: per-app levels"},
    {"W15", "Sound: app went quiet"},
    {"W16", "Sound: per-app level can't apply (the permission, said once)"},
    {"W17", "Sound: more than four apps"},
    {"W18", "Sound: Multi-Output Device"},
    {"W19", "Calendar: never asked"},
    {"W20", "Calendar: denied"},
    {"W21", "Calendar: managed by your company"},
    {"W22", "Calendar: add-only access"},
    {"W23", "Calendar: you declined"},
    {"W24", "Calendar: no meetings"},
    {"W24a", "Calendar: no calendars ticked"},
    {"W25", "Calendar: picked day empty"},
    {"W26", "Calendar: header on a picked day"},
    {"W27", "Calendar: events (all-day, past, now, soon, later) on today"},
    {"W28", "Calendar: loading a day"},
    {"W29", "Calendar: refusal on file"},
    {"W30", "Calendar: the desktop never showed the dialog"},
    {"W31", "Battery: normal / low / hidden %"},
    {"W32", "Battery: charging, at 5%"},
    {"W33", "Battery: plugged in, holding (optimised charging)"},
    {"W34", "System controls: the six buttons"},
    {"W35", "System controls: every button hidden (the shortcut map takes the column)"},
    {"W36", "Wi-Fi: refused"},
    {"W37", "Wi-Fi: no hardware"},
    {"W38", "Awake: stopped by battery (goes 5 min after first seen)"},
    {"W39", "Awake: kept awake for agents (cup in the island, button off, line says why)"},
    {"W57", "Awake: how-long menu open (menu button beside the cup, or a right-click)"},
    {"W58", "Awake: on for a set time, 42 min left, with +30 min"},
    {"W59", "Awake: on for a set time, under a minute left"},
    {"W60", "Awake: \"Until…\" set to 08:00, picked at 23:00 (tomorrow)"},
    {"W61", "Awake: the set time ran out (quiet line, no sound, goes 5 min after first seen)"},
    {"W40", "Dark mode: not allowed"},
    {"W41", "Screenshot: no Screen Recording"},
    {"W42", "Record: no Screen Recording / recorder didn't start"},
    {"W43", "Shortcut map"},
    {"W44", "Shortcut map: dictation row"},
    {"W45", "Shortcut map: clipboard and shelf rows"},
    {"W78", "Try these: a new computer, nothing done yet"},
    {"W79", "Try these: two done, no dictation, no calendar"},
    {"W80", "Try these: above the music and the controls"},
    {"W47", "System stats: normal"},
    {"W48", "System stats: first seconds (before the first figures)"},
    {"W49", "System stats: no GPU figure, idle computer"},
    {"W50", "System stats: busiest apps"},
    {"W51", "Repository: clean / changed / ahead"},
    {"W52", "Repository: detached"},
    {"W53", "Repository: same facts in the session row",
     "The session row's half needs AppModel and a live session (the Agents area); the widget's half is W51."},
    {"W54", "Repository: mid-rebase with a conflict (git's own output, parsed)"},
    {"W62", "Calls tab: today, yesterday and an older day, mixed apps"},
    {"W63", "Calls tab: six calls, the most it shows"},
    {"W64", "Calls tab: one call"},
    {"W65", "Calls tab: call notes on, no calls yet"},
    {"W70", "Calls tab: \"Take notes\" for a meeting in the room"},
    {"W71", "Calls tab: taking notes of a call, the card above the tab"},
    {"W73", "Calls tab: notes paused"},
    {"W74", "Calls tab: first call, notes being taken, nothing saved yet"},
    {"W72", "Calls tab: no calls yet, \"Take notes\""},
    {"W75", "Calls tab: \"Add recording\" beside \"Take notes\""},
    {"W76", "Calls tab: a recording being read, its row on top"},
    {"W77", "Calls tab: no calls yet, \"Take notes\" and \"Add recording\""},
    {"W66", "Dashboard: call notes on (no Calls card)"},
    {"W67", "Agents tab: Claude usage figures (tooltip not drawn)"},
    {"W68", "Agents tab: usage figures 2 h old, dated"},
    {"W69", "Agents tab: no usage figures, so no line"},
};

// Clipboard
constexpr CatalogueRow kClipboard[] = {
    {"C1", "Off — the tab goes; Settings says why"},
    {"C2", "Pause for a while", "There is no pause — the clipboard is only on or off."},
    {"C3", "Empty"},
    {"C4", "Filter shows nothing (Images, none stored)"},
    {"C5", "Search finds nothing (Links filter on — says so, offers everything)"},
    {"C6", "Has items (text, image, file, pinned)"},
    {"C7", "Auto-paste without Accessibility"},
    {"C8", "Password copy skipped — Settings"},
    {"C9", "Too large — the notch says so (Settings names it too, as in C8)"},
    {"C10", "Shortcut taken by another app — Settings"},
    {"C11", "Image file gone (the row says so; picking it leaves the clipboard alone)"},
};

// Shelf
constexpr CatalogueRow kShelf[] = {
    {"S1", "Empty"},
    {"S2", "Dragging over"},
    {"S3", "Refused (link / text)"},
    {"S4", "Refused (anything else) — said without its type identifier"},
    {"S5", "Has files"},
    {"S6", "Folders: being measured (\"Folder\"), and measured empty (\"Folder · Empty\")"},
    {"S7", "File arriving"},
    {"S8", "Couldn't add (disk full)"},
    {"S9", "Couldn't create the shelf folder"},
    {"S10", "Couldn't save an image"},
    {"S11", "No Downloads access (Open Settings)"},
    {"S12", "Move to Downloads failed"},
    {"S13", "AirDrop failure (text dropped on AirDrop)"},
    {"S14", "\"Add selection\" with Finder control refused (Open Settings)\"\""},
    {"S15", "Trash failed"},
    {"S19", "A phone photo over the shelf: the format row"},
    {"S20", "Three pictures on the JPG chip (and One PDF at the end)"},
    {"S21", "A picture copy that failed"},
    {"S16", "Drop box: a file near the top"},
    {"S17", "Drop box: the file on it"},
    {"S18", "Drop box: kept"},
    {"S22", "Drop box: a photo near the top, formats over actions"},
    {"S23", "Drop box: three pictures on the JPG chip"},
    {"S24", "Drop box: the file on AirDrop"},
    {"S25", "Drop box: a copy on its way"},
    {"S26", "Drop box: AirDrop refused"},
    {"S28", "Drop box: a PDF on Split pages"},
    {"S29", "Drop box: a film"},
    {"S30", "Drop box: an MP3 on Write it out"},
    {"S31", "Drop box: a Word file"},
    {"S32", "Drop box: a folder and two files"},
    {"S35", "First three drags: the line under the notch"},
};

// Dictation
constexpr CatalogueRow kDictation[] = {
    {"T1", "Listening, no words yet"},
    {"T2", "Listening with words"},
    {"T3", "No text field (\"Release to copy it\")"},
    {"T5", "Key released, still finishing the last words"},
    {"T6", "Tidying up"},
    {"T6a", "Tidying up before any words showed (no grey \"…\" above it)"},
    {"T7", "Heard nothing (input fault)"},
    {"T8", "Too short"},
    {"T10", "Can't type (no Accessibility)",
     "The notch card is T23. The notification and the line in Settings › Voice: That page needs the live dictation "
     "model, which starts the audio engine."},
    {"T11", "Input Monitoring missing / stale",
     "A notification plus the Permissions rows in Settings. That page needs the live dictation model, which starts the "
     "audio engine."},
    {"T12", "Microphone allowed after the desktop's prompt (the hold before was spent on it)"},
    {"T13", "Nothing caught"},
    {"T14", "Nothing to type into"},
    {"T15", "Microphone denied"},
    {"T16", "No speech model"},
    {"T18", "Microphone failed to start"},
    {"T19", "Two-minute limit"},
    {"T20", "Clean-up failed / unavailable"},
    {"T21", "Secure input on (above the hold it slowed down)"},
    {"T22", "A key or click while talking (words copied, not typed)"},
    {"T23", "Can't type yet (no Accessibility): words copied, button to the switch"},
};

// Onboarding
constexpr CatalogueRow kOnboarding[] = {
    {"O1", "Setup chrome (\"setup · 1 of 5\")"},
    {"O2", "Welcome: \"This is Corvane\""},
    {"O2a", "Welcome window: the usage counts question"},
    {"O3", "Connect your agents"},
    {"O4", "The keys that reach it"},
    {"O5", "Two permissions / that's setup"},
    {"O10", "Wizard: \"The rest of it\""},
    {"O11", "Wizard: agent conflict (window / panel)"},
    {"O12", "Wizard: agents declined"},
    {"O13", "Wizard: Calendar in the island"},
    {"O13a", "Wizard window: Calendar refused"},
    {"O14", "Wizard: Automation"},
    {"O14a", "Setup: Apple Intelligence switched off"},
    {"O14b", "Setup: Apple Intelligence not on this computer"},
    {"O14c", "Setup: Apple Intelligence still downloading"},
    {"O14d", "Setup: Apple Intelligence on"},
    {"O15", "Wizard: \"Skip Setup\" vs \"Skip setup\""},
    {"O16", "Setup picked up after a quit"},
    {"O17", "After an update: what's new, once"},
    {"O18", "After skipping an update: folded, newest first"},
    {"O19", "After an unexpected quit: crash reports, asked once"},
    {"O20", "Set up before counts existed: usage counts, asked once"},
    {"O21", "Setup: hold to talk, 1 of 3 (microphone)"},
    {"O21a", "Setup: hold to talk, microphone refused"},
    {"O21b", "Setup: hold to talk, 2 of 3 (Input Monitoring)"},
    {"O21c", "Setup: hold to talk, 3 of 3 (Accessibility)"},
    {"O21d", "Setup: hold to talk, ready"},
    {"O21e", "Setup window: hold to talk, 2 of 3"},
    {"O21f", "Setup: hold to talk, microphone turned off by the computer's manager"},
    {"O21g", "Setup: hold to talk, Input Monitoring on but an old approval"},
};

// Settings
constexpr CatalogueRow kSettings[] = {
    {"X1", "Window: Calls, then the pages down the side, Voice open"},
    {"X1a", "Window: Calls chosen, a call's notes beside the list"},
    {"X2", "Search: nothing found / results",
     "What is typed in the search box is the window's private state; there is no way to set it."},
    {"X3", "General: About",
     "The General page builds a live health report and needs the updater model of the software-update framework."},
    {"X4", "General: Updates"},
    {"X4a", "General: Send crash reports, and what a report is"},
    {"X4b", "General: Share usage counts, and what a count is"},
    {"X5", "General: Health"},
    {"X5a", "General: Health, Input Monitoring on but not working"},
    {"X6", "General: launch at login failed"},
    {"X6a", "General: language"},
    {"X8", "The notch: island picture",
     "The page needs a dozen widget models whose switches read the real preferences, and the island picture is wired "
     "by the app."},
    {"X9", "The notch: width", "The page needs a dozen widget models whose switches read the real preferences."},
    {"X10", "The notch: usage figures connected / replaced / not set up",
     "The page reads Claude's settings file on appear; no preview seam yet."},
    {"X11", "The notch: a widget turned off", "Turning a widget off means writing a real preference."},
    {"X12", "The notch: media wave problem / usage failure",
     "The page needs a dozen widget models whose switches read the real preferences."},
    {"X13", "The notch: calendars", "The page needs a dozen widget models whose switches read the real preferences."},
    {"X13a", "The notch: title line, Learn more offers five pages"},
    {"X14", "Voice: keys clash / microphone missing",
     "The Voice page re-checks the hold key's event tap on appear, which can raise the Input Monitoring prompt."},
    {"X15", "Voice: the six rows"},
    {"X15a", "Voice: Catalan on calls, a language only dictation knows"},
    {"X15b", "Voice: Apple Intelligence switched off, the tidy-up says so"},
    {"X15c", "Voice: a computer that can't run Apple Intelligence"},
    {"X16", "Voice: Input Monitoring stale",
     "The hold key's fault is private to the dictation model; the row is the same Fix as X34, drawn there."},
    {"X17", "Voice: more options open"},
    {"X18", "Voice: typed-bar section",
     "The sentence shows only with the typed bar switched on, and switching it on writes a real preference."},
    {"X19", "Voice: microphone row",
     "The Voice page re-checks the hold key's event tap on appear, which can raise the Input Monitoring prompt."},
    {"X20", "Clipboard: off / hotkey / auto-paste"},
    {"X21", "Clipboard: Clear all"},
    {"X22", "Clipboard: where it's kept"},
    {"X23", "Clipboard: last copy skipped"},
    {"X24", "Agents: connected / not"},
    {"X25", "Agents: conflict"},
    {"X26", "Agents: jargon"},
    {"X27", "Agents: advanced sections (match counts, which rule wins)"},
    {"X28", "Agents: rules empty / unreadable / invalid"},
    {"X29a", "Permissions: \"Ask for everything\", all allowed"},
    {"X29b", "Permissions: other side of calls refused, Screenshot not allowed"},
    {"X29c", "Permissions: before the first call"},
    {"X30", "Permissions: restricted by your organisation"},
    {"X31", "Permissions: Calendar turned off after it was allowed"},
    {"X31a", "Permissions: Calendar not asked yet, the desktop kept quiet"},
    {"X32", "Permissions: Microphone turned off, Accessibility not allowed"},
    {"X33", "Permissions: Input Monitoring not allowed"},
    {"X33a", "Permissions: Accessibility not allowed, after Allow opened its list"},
    {"X34", "Permissions: Input Monitoring on, but an old approval refuses it"},
    {"X35", "Permissions: Automation"},
    {"X36", "Permissions: Fix"},
    {"X37", "Permissions: footer"},
    {"X41", "Voice: call notes on, with Open past calls"},
    {"X41a", "Voice: call notes on, words to know listed"},
};

// Call notes
constexpr CatalogueRow kCallNotes[] = {
    {"K1", "Window: a call's notes"},
    {"K2", "Window: the transcript"},
    {"K3", "Window: notes still being written"},
    {"K4", "Window: no calls yet"},
    {"K20", "Window: tapped a line, the transcript shows where it was said"},
    {"K21", "Window: one-to-one call, names instead of Them"},
    {"K28", "Window: notes with minutes the model couldn't write"},
    {"K31", "Window: notes written from a Spanish listening of a Catalan stretch"},
    {"K32", "Window: \"Catalan from 10:12\", a to-do from the Spanish listening tapped"},
    {"K39", "Window: searching \"budget\""},
    {"K40", "Window: a search that finds nothing"},
    {"K41", "Window: notes being taken, \"Stop notes\" at the foot of the list"},
    {"K42", "Window: a meeting in the room, \"Name people\" beside the tabs"},
    {"K43", "Window: \"Who's who\", one voice heard saying its name"},
    {"K44", "Window: \"Who's who\" opened again, \"That's me\" and Marc already given"},
    {"K45", "Window: the notes once everyone is named"},
    {"K46", "Window: the transcript once everyone is named"},
    {"K47", "Box: \"Who is Person 3?\" from a name in the transcript"},
    {"K70", "Window: a note taken alone, \"Who's who\" offers its one voice"},
    {"K71", "Box: \"Who is Someone?\" from a note taken alone"},
    {"K72", "Window: a note taken alone, once \"That's me\" is saved"},
    {"K48", "Window: a recording held over the window, its name and length"},
    {"K49", "Window: a recording being read, a third of the way"},
    {"K50", "Window: a recording read, the notes being written"},
    {"K61", "Window: Copy pressed mid-call, it says \"Copied\" for a moment"},
    {"K62", "Window: Copy pressed beside \"Name people\", \"Copied\" below its icon"},
    {"K5", "Compact: call starts, \"Notes?\" for 10 s"},
    {"K6", "Compact: notes still on offer (grey dot)"},
    {"K7", "Compact: \"Always\" counting down to the notes"},
    {"K8", "Compact: taking notes (breathing dot)"},
    {"K9", "Compact: taking notes, muted in the call"},
    {"K10", "Compact: notes paused"},
    {"K11", "Compact: call over, writing the notes"},
    {"K12", "Compact: notes ready, two to-dos"},
    {"K98", "Compact: call saved, notes later (written online once the service answers)"},
    {"K33", "Compact: call over, too little said for notes"},
    {"K38", "Compact: taking notes of a meeting in the room"},
    {"K53", "Side window: following the call as it is written"},
    {"K54", "Side window: scrolled up, \"3 new lines\" to come back down"},
    {"K55", "Side window: notes paused"},
    {"K56", "Side window: call over, the notes being written"},
    {"K57", "Side window: the notes are ready, with two to-dos"},
    {"K97", "Side window: call saved, its notes written online later"},
    {"K58", "Side window: the notes stopped mid-call, the way to what was said"},
    {"K58a", "Side window: the notes stopped before a word, and what to do"},
    {"K59", "Window: the call that is on, its transcript live"},
    {"K60", "Window: the call that is on, its notes tab"},
    {"K63", "Side window: your words in grey at the end of your last line as you say them"},
    {"K64", "Side window: the other side starts to speak, in grey on a row of its own"},
    {"K65", "Side window: the first words, before any line is written"},
    {"K66", "Window: the call that is on, words in grey as they are said"},
    {"K68", "Side window: a meeting in person, the room as Someone, the cloud once for each run"},
    {"K69", "Window: a meeting in person, the cloud and name once for each run"},
    {"K73a", "Side window: opened before the transcript is there, getting it"},
    {"K73", "Side window: two people told apart while the meeting goes on, Person 2 being named"},
    {"K13", "Panel: notes offered for the call, written on this computer"},
    {"K13b", "Panel: notes offered, Apple Intelligence switched off"},
    {"K14", "Panel: \"Always\" counting down to the notes"},
    {"K15", "Panel: taking notes, the first minute (heads-up)"},
    {"K15a", "Panel: notes start, both sides heard"},
    {"K15b", "Panel: notes start, the other side refused"},
    {"K16", "Panel: taking notes, two jots"},
    {"K17", "Panel: notes paused"},
    {"K18", "Panel: call over, writing the notes"},
    {"K18a", "Panel: the notes stopped, and what to do"},
    {"K19", "Panel: notes ready, five to-dos"},
    {"K96", "Panel: call saved, notes later"},
    {"K22", "Panel: notes ready, too little said"},
    {"K29", "Panel: notes ready, minutes with no notes"},
    {"K34", "Panel: notes of a meeting in the room, the first minute (heads-up)"},
    {"K35", "Panel: notes of a meeting in the room, past the first minute"},
    {"K36", "Panel: room notes stopped when the computer went to sleep, writing"},
    {"K37", "Panel: room notes ready after the computer went to sleep"},
};

// Motion
constexpr CatalogueRow kMotion[] = {
    {"N1", "Open"}, {"N2", "Close"}, {"N3", "Swap"}, {"N4", "Confirm"}, {"N5", "Nudge"},
};
std::vector<GalleryState> placeholders(const char* area, std::span<const CatalogueRow> rows, const char* why) {
    std::vector<GalleryState> states;
    states.reserve(rows.size());
    for (const CatalogueRow& row : rows)
        states.push_back(GalleryState::notYet(row.id, area, row.name, row.why ? row.why : why));
    return states;
}

}  // namespace

std::vector<GalleryState> GalleryWidgets::states() {
    std::vector<GalleryState> states =
        placeholders("Widgets", kWidgets, "Waits for the Calls tab, which comes with call notes.");
    const auto sound = soundDrawings();
    for (GalleryState& state : states)
        if (auto drawing = sound.find(state.id); drawing != sound.end())
            state = GalleryState(state.id, state.area, state.name, GalleryState::Ground::panel, 648, drawing->second);
    auto drawings = GalleryWidgets::drawings();
    for (GalleryState& state : states)
        if (auto drawing = drawings.find(state.id); drawing != drawings.end())
            state = GalleryState(state.id, state.area, state.name, drawing->second.ground, drawing->second.width,
                                 std::move(drawing->second.draw));
    return states;
}

std::vector<GalleryState> GalleryClipboard::states() {
    // The tab's states are drawn; the ones that live on the settings page wait for it.
    std::vector<GalleryState> states =
        placeholders("Clipboard", kClipboard, "Drawn by the Clipboard settings page once it is in place.");
    const auto drawings = clipboardDrawings();
    for (GalleryState& state : states)
        if (auto drawing = drawings.find(state.id); drawing != drawings.end())
            state = GalleryState(state.id, state.area, state.name, GalleryState::Ground::panel, 640, drawing->second);
    return states;
}

std::vector<GalleryState> GalleryShelf::states() {
    return placeholders("Shelf", kShelf, "Drawn by the shelf and drop box views once they are in place.");
}

std::vector<GalleryState> GalleryDictation::states() {
    return placeholders("Dictation", kDictation,
                        "Drawn by the dictation strip and its notice cards once they are in place.");
}

std::vector<GalleryState> GalleryOnboarding::states() {
    // Every setup state is drawn by the real setup views over a canned setup model, 640 wide.
    std::vector<GalleryState> states =
        placeholders("Onboarding", kOnboarding, "Drawn by the first-run setup views once they are in place.");
    auto drawings = GalleryOnboarding::drawings();
    for (GalleryState& state : states)
        if (auto drawing = drawings.find(state.id); drawing != drawings.end())
            state = GalleryState(state.id, state.area, state.name, drawing->second.ground, 640,
                                 std::move(drawing->second.draw));
    return states;
}

std::vector<GalleryState> GallerySettings::states() {
    return placeholders("Settings", kSettings, "Drawn by the settings window's pages once they are in place.");
}

std::vector<GalleryState> GalleryCallNotes::states() {
    return placeholders("Call notes", kCallNotes, "Drawn by the call notes views once they are in place.");
}

std::vector<GalleryState> GalleryMotion::states() {
    return placeholders("Motion", kMotion, "Drawn by the island's motion strips once they are in place.");
}

}  // namespace corvane
