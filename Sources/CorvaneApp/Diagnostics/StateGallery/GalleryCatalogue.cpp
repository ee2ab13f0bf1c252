/*
 * Holds the tables of four gallery areas (widgets, dictation, onboarding, call notes) and builds
 * each area's list of states from them. `placeholders` first turns the whole table into states
 * that say why they are not drawn; passes over maps of drawings then replace, in place, the states
 * whose ids match. The table therefore decides which states exist, their names and their order,
 * while the maps decide how they look. A drawing whose id is in no table row is dropped without a
 * word, and a row with no drawing stays a placeholder. Where several passes run, a later one
 * replaces what an earlier one set.
 */
#include "CorvaneApp/Diagnostics/StateGallery/GalleryCatalogue.hpp"

#include <map>
#include <span>
#include <string>

#include "CorvaneApp/Diagnostics/StateGallery/GalleryCallNotesPanel.hpp"
#include "CorvaneApp/Diagnostics/StateGallery/GalleryCalls.hpp"
#include "CorvaneApp/Diagnostics/StateGallery/GalleryLiveTranscript.hpp"
#include "CorvaneApp/Diagnostics/StateGallery/GalleryMeetings.hpp"
#include "CorvaneApp/Diagnostics/StateGallery/GalleryMeetingsCompact.hpp"
#include "CorvaneApp/Diagnostics/StateGallery/GalleryOnboarding.hpp"
#include "CorvaneApp/Diagnostics/StateGallery/GallerySound.hpp"
#include "CorvaneApp/Diagnostics/StateGallery/GalleryWidgets.hpp"

namespace corvane {

// Must agree with the definition, return type included: a compiler that sees only this declaration
// cannot notice a difference between the two.
std::map<std::string, GalleryState::Draw> galleryDictationDrawings();

namespace {

// One state of an area's table; `why` names what will draw it, or null for the area's default.
struct CatalogueRow {
    // Compared as a whole, case included, with the keys of the drawing maps, so "O2" and "O2a" are
    // unrelated states. It has to be unique within its area: most passes move a drawing out of its
    // map on the first match, which would leave nothing usable for a second row with the same id.
    const char* id;
    // Kept through each replacement, so the wording here is what the gallery gets even once a
    // state is drawn.
    const char* name;
    // Has a default so that rows can be written with two values. It matters while the state is a
    // placeholder and is gone once a drawing replaces it.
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
    {"W8", "Media: Spotify/Rhythmbox control refused"},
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
    {"W41", "Screenshot: the tool didn't open"},
    {"W42", "Record: the recorder didn't start"},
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
    {"T10", "Can't type (no synthetic input)",
     "The island card is T23. The notification and the line in Settings › Voice: That page needs the live dictation "
     "model, which starts the audio engine."},
    {"T11", "keyboard events missing / stale",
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
    {"T23", "Can't type yet (no synthetic input): words copied, button to the switch"},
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
    {"O14", "Wizard: what the desktop will ask"},
    {"O14a", "Setup: the local model switched off"},
    {"O14b", "Setup: the local model not on this computer"},
    {"O14c", "Setup: the local model still downloading"},
    {"O14d", "Setup: the local model on"},
    {"O15", "Wizard: \"Skip Setup\" vs \"Skip setup\""},
    {"O16", "Setup picked up after a quit"},
    {"O17", "After an update: what's new, once"},
    {"O18", "After skipping an update: folded, newest first"},
    {"O19", "After an unexpected quit: crash reports, asked once"},
    {"O20", "Set up before counts existed: usage counts, asked once"},
    {"O21", "Setup: hold to talk, 1 of 3 (microphone)"},
    {"O21a", "Setup: hold to talk, microphone refused"},
    {"O21b", "Setup: hold to talk, 2 of 3 (keyboard events)"},
    {"O21c", "Setup: hold to talk, 3 of 3 (synthetic input)"},
    {"O21d", "Setup: hold to talk, ready"},
    {"O21e", "Setup window: hold to talk, 2 of 3"},
    {"O21f", "Setup: hold to talk, microphone turned off by the computer's manager"},
    {"O21g", "Setup: hold to talk, keyboard events on but an old approval"},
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
    {"K74", "Window: notes the local model did not write, the reason with \"Try again\""},
    {"K75", "Window: a call's notes being written, \"Stop\" under the waiting words"},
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
    {"K13b", "Panel: notes offered, the local model switched off"},
    {"K14", "Panel: \"Always\" counting down to the notes"},
    {"K15", "Panel: taking notes, the first minute (heads-up)"},
    {"K15a", "Panel: notes start, both sides heard"},
    {"K15b", "Panel: notes start, the other side refused"},
    {"K16", "Panel: taking notes, two jots"},
    {"K17", "Panel: notes paused", "Waits for the banner's card of notes being taken, which is still being finished."},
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

// Makes one undrawn state per row, in table order, which the passes in the `states` functions rely
// on to keep the order. A row's own reason wins: in the Dictation table T10 brings its own, while
// T1 has none and gets the area's `why`. The test is for null, so an empty string in a row would
// count as a reason. `why` itself must not be null as long as some row leaves its reason out.
std::vector<GalleryState> placeholders(const char* area, std::span<const CatalogueRow> rows, const char* why) {
    std::vector<GalleryState> states;
    // The final size is known, so the list is allocated once.
    states.reserve(rows.size());
    for (const CatalogueRow& row : rows)
        states.push_back(GalleryState::notYet(row.id, area, row.name, row.why ? row.why : why));
    return states;
}

}  // namespace

// Runs three passes over the table: calls, sound, then the general widget drawings. The first two
// maps hold nothing but the drawing, so ground and width are fixed here for all their states; the
// general drawings bring their own ground and width.
std::vector<GalleryState> GalleryWidgets::states() {
    std::vector<GalleryState> states =
        placeholders("Widgets", kWidgets, "Waits for the Calls tab, which comes with call notes.");
    // This map and the next are const, so their drawings are copied into the states and not moved
    // out.
    const auto sound = soundDrawings();
    const auto calls = callsDrawings();
    // The replacement is built in full from the old state's id, area and name before it is
    // assigned, so reading from the state being overwritten is in order. W62, for example, keeps
    // its id, its area "Widgets" and its name from the table, and gains a panel ground, a width of
    // 648 and the closure from `callsDrawings`.
    for (GalleryState& state : states)
        if (auto drawing = calls.find(state.id); drawing != calls.end())
            state = GalleryState(state.id, state.area, state.name, GalleryState::Ground::panel, 648, drawing->second);
    // Comes after the calls, so an id present in both maps would end up with the sound drawing.
    for (GalleryState& state : states)
        if (auto drawing = sound.find(state.id); drawing != sound.end())
            state = GalleryState(state.id, state.area, state.name, GalleryState::Ground::panel, 648, drawing->second);
    // The qualified name is needed: the new variable is already in scope in its own initialiser
    // and hides the function there. The map is not const because the loop below moves drawings out
    // of it.
    auto drawings = GalleryWidgets::drawings();
    // Last of the three, so these drawings win over a calls or sound drawing with the same id.
    // Each match leaves its map entry without a usable drawing, which does no harm while ids are
    // unique in the table and the map is dropped on return.
    for (GalleryState& state : states)
        if (auto drawing = drawings.find(state.id); drawing != drawings.end())
            state = GalleryState(state.id, state.area, state.name, drawing->second.ground, drawing->second.width,
                                 std::move(drawing->second.draw));
    return states;
}

// The map holds drawings alone, so every dictation state that is drawn gets the panel ground and a
// width of 640. T10 and T11 carry their own reasons in the table; those show for as long as the
// map has no entry for them.
std::vector<GalleryState> GalleryDictation::states() {
    std::vector<GalleryState> states = placeholders(
        "Dictation", kDictation, "Drawn by the dictation strip and its notice cards once they are in place.");
    auto drawings = galleryDictationDrawings();
    // Walks the states and not the map, so the table's order stands whatever order the map keeps
    // its keys in; as strings, "T10" sorts before "T2".
    for (GalleryState& state : states)
        if (auto drawing = drawings.find(state.id); drawing != drawings.end())
            state = GalleryState(state.id, state.area, state.name, GalleryState::Ground::panel, 640,
                                 std::move(drawing->second));
    return states;
}

// The ground comes from each drawing, because this table mixes states of the island with states of
// the setup window; the width is the same for both.
std::vector<GalleryState> GalleryOnboarding::states() {
    // Every setup state is drawn by the real setup views over a canned setup model, 640 wide.
    std::vector<GalleryState> states =
        placeholders("Onboarding", kOnboarding, "Drawn by the first-run setup views once they are in place.");
    // Qualified for the same reason as in the Widgets area: the local variable hides the function
    // of that name.
    auto drawings = GalleryOnboarding::drawings();
    for (GalleryState& state : states)
        if (auto drawing = drawings.find(state.id); drawing != drawings.end())
            state = GalleryState(state.id, state.area, state.name, drawing->second.ground, 640,
                                 std::move(drawing->second.draw));
    return states;
}

// Four sources fill this table in turn: the island's banner, the Calls window, the live transcript
// and the closed island. The first three give a drawing that is wrapped in a new state; the last
// gives finished states that are put in whole. An id found in more than one source ends with the
// latest of them.
std::vector<GalleryState> GalleryCallNotes::states() {
    std::vector<GalleryState> states =
        placeholders("Call notes", kCallNotes, "Drawn by the call notes views once they are in place.");
    // The island's banner: the real one over a preview of each situation, 640 points on the panel.
    auto panel = GalleryCallNotesPanel::drawings();
    // A match also discards the reason K17 carries in the table, so that row needs no edit on the
    // day the banner map gains its drawing.
    for (GalleryState& state : states)
        if (auto drawing = panel.find(state.id); drawing != panel.end())
            state = GalleryState(state.id, state.area, state.name, GalleryState::Ground::panel, 640,
                                 std::move(drawing->second));
    // The Calls window and its boxes over preview libraries of the sample calls.
    auto windows = GalleryMeetings::windowDrawings();
    // Window states differ in size, so the width is read from the drawing, while the ground is the
    // same for all of them.
    for (GalleryState& state : states)
        if (auto drawing = windows.find(state.id); drawing != windows.end())
            state = GalleryState(state.id, state.area, state.name, GalleryState::Ground::window, drawing->second.width,
                                 std::move(drawing->second.draw));
    // The side window and the Calls window while a call is taken.
    auto live = GalleryLiveTranscript::drawings();
    // Runs after the Calls window's pass, so for an id in both maps the live drawing is the one
    // kept.
    for (GalleryState& state : states)
        if (auto drawing = live.find(state.id); drawing != live.end())
            state = GalleryState(state.id, state.area, state.name, GalleryState::Ground::window, drawing->second.width,
                                 std::move(drawing->second.draw));
    // The closed island during and after a call.
    for (GalleryState& compact : GalleryMeetings::compactStates())
        for (GalleryState& state : states)
            if (state.id == compact.id) {
                // The compact state replaces the whole entry, ground, width and area included, so
                // the table's name has to be carried over first; after the next line the table's
                // own state is gone. Without this the name set by the compact list would show.
                compact.name = state.name;
                // Moving is fine because `compact` is not used again once the inner loop is left.
                state = std::move(compact);
                // Needed as well as quicker: `compact` has been moved from, so comparing further
                // rows with its id would read an unspecified value. A compact state that matches
                // no row runs through the loop and is dropped.
                break;
            }
    // The passes assign in place, so the list still has the table's length and order.
    return states;
}

}  // namespace corvane
