/*
 * Turns the symbol names that views use into glyphs of the icon font, through one constant table
 * fixed at compile time. A lookup halves its way through the sorted rows and hands back a copy of
 * the glyph it finds. A miss gives no glyph and goes through a lock-guarded set of names already
 * reported, the one piece of state here that changes. The size factors for small, medium and large
 * stand apart from the table and do not touch it.
 */
#include "IslandKit/Symbols/SymbolTable.hpp"

#include <algorithm>
#include <iterator>
#include <mutex>
#include <set>
#include <string>

#include "Foundation/Log.hpp"

namespace corvane {

namespace {

// One line per symbol name, kept sorted by name (checked below): the name the views use, the
// code point in Material Icons with the icon's name in that font beside it, and a scale where the
// glyph needs one.
constexpr SymbolEntry kSymbols[] = {
    {"antenna.radiowaves.left.and.right", {0xebba}},                  // cell_tower
    {"app.dashed", {0xe3c2}},                                         // crop_free
    {"apple.intelligence", {0xe322}},                                 // memory
    {"arrow.clockwise", {0xe5d5}},                                    // refresh
    {"arrow.counterclockwise", {0xe042}},                             // replay
    {"arrow.down", {0xe5db}},                                         // arrow_downward
    {"arrow.down.circle", {0xf181}},                                  // arrow_circle_down
    {"arrow.down.right.and.arrow.up.left", {0xf1cf}},                 // close_fullscreen
    {"arrow.trianglehead.counterclockwise", {0xe166}},                // undo
    {"arrow.turn.down.right", {0xe5da}},                              // subdirectory_arrow_right
    {"arrow.up", {0xe5d8}},                                           // arrow_upward
    {"arrow.up.circle.fill", {0xf182}},                               // arrow_circle_up
    {"arrow.up.forward", {0xf1e1}},                                   // north_east
    {"arrow.up.forward.app", {0xe89e}},                               // open_in_new
    {"arrow.up.right", {0xe0b2}},                                     // call_made
    {"arrow.up.right.square", {0xe89e}},                              // open_in_new
    {"arrow.uturn.backward", {0xe166}},                               // undo
    {"arrow.uturn.forward", {0xe15a}},                                // redo
    {"backward.fill", {0xe020}},                                      // fast_rewind
    {"battery.0", {0xebdc}},                                          // battery_0_bar
    {"battery.100", {0xe1a4}},                                        // battery_full
    {"battery.25", {0xebe0}},                                         // battery_2_bar
    {"battery.50", {0xebe2}},                                         // battery_4_bar
    {"battery.75", {0xebd4}},                                         // battery_5_bar
    {"battery.75percent", {0xebd4}},                                  // battery_5_bar
    {"bell.badge", {0xe7f7}},                                         // notifications_active
    {"bolt.fill", {0xea0b}},                                          // bolt
    {"bookmark", {0xe867}},                                           // bookmark_border
    {"bookmark.fill", {0xe866}},                                      // bookmark
    {"bubble.left.fill", {0xe0ca}},                                   // chat_bubble
    {"building.2.fill", {0xe7ee}},                                    // domain
    {"cable.connector", {0xefe6}},                                    // cable
    {"calendar", {0xe935}},                                           // calendar_today
    {"calendar.badge.checkmark", {0xe614}},                           // event_available
    {"camera.viewfinder", {0xe3b4}},                                  // center_focus_strong
    {"captions.bubble", {0xe01c}},                                    // closed_caption
    {"character.cursor.ibeam", {0xe262}},                             // text_fields
    {"chart.bar", {0xe26b}},                                          // bar_chart
    {"checklist", {0xe6b1}},                                          // checklist
    {"checkmark", {0xe5ca}},                                          // check
    {"checkmark.circle", {0xe92d}},                                   // check_circle_outline
    {"checkmark.circle.fill", {0xe86c}},                              // check_circle
    {"checkmark.seal.fill", {0xef76}},                                // verified
    {"checkmark.shield", {0xe8e8}},                                   // verified_user
    {"checkmark.square.fill", {0xe834}},                              // check_box
    {"chevron.down", {0xe5cf}},                                       // expand_more
    {"chevron.left", {0xe5cb}},                                       // chevron_left
    {"chevron.right", {0xe5cc}},                                      // chevron_right
    {"chevron.up", {0xe5ce}},                                         // expand_less
    {"chevron.up.chevron.down", {0xe5d7}},                            // unfold_more
    {"circle", {0xe836}},                                             // radio_button_unchecked
    {"circle.dashed", {0xe836}},                                      // radio_button_unchecked
    {"circle.dotted", {0xe57b}},                                      // trip_origin
    {"circle.lefthalf.filled", {0xeb37}},                             // contrast
    {"clock", {0xe8b5}},                                              // schedule
    {"clock.arrow.circlepath", {0xe889}},                             // history
    {"cpu", {0xe322}},                                                // memory
    {"cup.and.saucer", {0xe541}},                                     // local_cafe
    {"cup.and.saucer.fill", {0xefef}},                                // coffee
    {"cursorarrow", {0xe323}},                                        // mouse
    {"cursorarrow.rays", {0xe762}},                                   // ads_click
    {"doc", {0xe24d}},                                                // insert_drive_file
    {"doc.fill", {0xe873}},                                           // description
    {"doc.on.clipboard", {0xe14f}},                                   // content_paste
    {"doc.on.doc", {0xe14d}},                                         // content_copy
    {"dock.rectangle", {0xe06c}},                                     // call_to_action
    {"dot.radiowaves.up.forward", {0xe51e}},                          // sensors
    {"ear", {0xe023}},                                                // hearing
    {"ellipsis", {0xe5d3}},                                           // more_horiz
    {"exclamationmark.circle", {0xe001}},                             // error_outline
    {"exclamationmark.circle.fill", {0xe000}},                        // error
    {"exclamationmark.octagon.fill", {0xe160}},                       // report
    {"exclamationmark.triangle", {0xf083}},                           // warning_amber
    {"exclamationmark.triangle.fill", {0xe002}},                      // warning
    {"eye", {0xe8f4}},                                                // visibility
    {"fn", {0xe894}},                                                 // language
    {"folder", {0xe2c7}},                                             // folder
    {"forward.fill", {0xe01f}},                                       // fast_forward
    {"gauge.with.dots.needle.33percent", {0xe9e4}},                   // speed
    {"gauge.with.dots.needle.67percent", {0xe9e4}},                   // speed
    {"gear", {0xe8b8}},                                               // settings
    {"gearshape", {0xe8b8}},                                          // settings
    {"globe", {0xe894}},                                              // language
    {"hammer", {0xe869}},                                             // build
    {"hand.point.up.left", {0xe913}},                                 // touch_app
    {"hand.raised", {0xe925}},                                        // pan_tool
    {"hand.wave", {0xe766}},                                          // waving_hand
    {"headphones", {0xf01f}},                                         // headphones
    {"hifispeaker.2.fill", {0xe32d}},                                 // speaker
    {"hifispeaker.fill", {0xe32d}},                                   // speaker
    {"info.circle", {0xe88f}},                                        // info_outline
    {"info.circle.fill", {0xe88e}},                                   // info
    {"keyboard", {0xe312}},                                           // keyboard
    {"ladybug", {0xe868}},                                            // bug_report
    {"laptopcomputer", {0xe31e}},                                     // laptop
    {"largecircle.fill.circle", {0xe837}},                            // radio_button_checked
    {"leaf", {0xea35}},                                               // eco
    {"lightbulb.fill", {0xe90f}},                                     // lightbulb_outline
    {"line.3.horizontal", {0xe5d2}},                                  // menu
    {"link", {0xe157}},                                               // link
    {"list.bullet", {0xe241}},                                        // format_list_bulleted
    {"list.clipboard", {0xe85d}},                                     // assignment
    {"list.clipboard.fill", {0xe85d}},                                // assignment
    {"list.number", {0xe242}},                                        // format_list_numbered
    {"location.slash", {0xe0c7}},                                     // location_off
    {"lock", {0xe897}},                                               // lock
    {"lock.fill", {0xe897}},                                          // lock
    {"lock.shield", {0xe32a}},                                        // security
    {"macwindow", {0xe069}},                                          // web_asset
    {"magnifyingglass", {0xe8b6}},                                    // search
    {"menubar.arrow.up.rectangle", {0xe069}},                         // web_asset
    {"menubar.rectangle", {0xe051}},                                  // web
    {"mic", {0xe029}},                                                // mic
    {"mic.badge.xmark", {0xe02b}},                                    // mic_off
    {"mic.fill", {0xe029}},                                           // mic
    {"mic.slash", {0xe02b}},                                          // mic_off
    {"minus", {0xe15b}},                                              // remove
    {"moon", {0xe51c}},                                               // dark_mode
    {"moon.zzz", {0xef44}},                                           // bedtime
    {"moon.zzz.fill", {0xef44}},                                      // bedtime
    {"music.note", {0xe405}},                                         // music_note
    {"nosign", {0xe14b}},                                             // block
    {"note.text", {0xf1fc}},                                          // sticky_note_2
    {"pause.fill", {0xe034}},                                         // pause
    {"pencil", {0xe3c9}},                                             // edit
    {"pencil.line", {0xe3c9}},                                        // edit
    {"person.2", {0xe7fb}},                                           // people
    {"person.2.fill", {0xe7fb}},                                      // people
    {"person.3.fill", {0xe7ef}},                                      // group
    {"person.and.background.dotted", {0xe416}},                       // portrait
    {"person.crop.circle.badge.plus", {0xe7fe}},                      // person_add
    {"personalhotspot", {0xe1e2}},                                    // wifi_tethering
    {"phone", {0xe0cd}},                                              // phone
    {"phone.bubble", {0xe61d}},                                       // phone_in_talk
    {"phone.fill", {0xe0cd}},                                         // phone
    {"photo", {0xe410}},                                              // photo
    {"photo.badge.exclamationmark", {0xe3ad}},                        // broken_image
    {"pin", {0xf10d}},                                                // push_pin
    {"pin.fill", {0xf10d}},                                           // push_pin
    {"play.fill", {0xe037}},                                          // play_arrow
    {"plus", {0xe145}},                                               // add
    {"point.3.connected.trianglepath.dotted", {0xe9f4}},              // hub
    {"point.topleft.down.to.point.bottomright.curvepath", {0xeacd}},  // route
    {"power", {0xe8ac}},                                              // power_settings_new
    {"powerplug.fill", {0xe63c}},                                     // power
    {"questionmark", {0xeb8b}},                                       // question_mark
    {"questionmark.bubble.fill", {0xe0c6}},                           // live_help
    {"questionmark.circle", {0xe8fd}},                                // help_outline
    {"record.circle", {0xe061}},                                      // fiber_manual_record
    {"rectangle.on.rectangle", {0xe3e0}},                             // filter_none
    {"shippingbox", {0xe1a1}},                                        // inventory_2
    {"sidebar.right", {0xe949}},                                      // vertical_split
    {"sparkle", {0xe65f}},                                            // auto_awesome
    {"sparkles", {0xe65f}},                                           // auto_awesome
    {"speaker.slash", {0xe04f}},                                      // volume_off
    {"speaker.slash.fill", {0xe04f}},                                 // volume_off
    {"speaker.wave.2", {0xe050}},                                     // volume_up
    {"speaker.wave.2.fill", {0xe050}},                                // volume_up
    {"square", {0xe835}},                                             // check_box_outline_blank
    {"square.and.arrow.down", {0xe2c4}},                              // file_download
    {"square.dashed", {0xe162}},                                      // select_all
    {"square.grid.2x2", {0xe9b0}},                                    // grid_view
    {"square.grid.2x2.fill", {0xe9b0}},                               // grid_view
    {"square.stack", {0xe53b}},                                       // layers
    {"stop.fill", {0xe047}},                                          // stop
    {"tag", {0xe54e}},                                                // local_offer
    {"terminal", {0xeb8e}},                                           // terminal
    {"text.alignleft", {0xe236}},                                     // format_align_left
    {"text.badge.checkmark", {0xe065}},                               // playlist_add_check
    {"text.badge.xmark", {0xeb80}},                                   // playlist_remove
    {"text.bubble", {0xe0b7}},                                        // chat
    {"text.magnifyingglass", {0xe880}},                               // find_in_page
    {"text.quote", {0xe244}},                                         // format_quote
    {"text.viewfinder", {0xe5fa}},                                    // document_scanner
    {"timer", {0xe425}},                                              // timer
    {"trash", {0xe872}},                                              // delete
    {"tray", {0xe156}},                                               // inbox
    {"tray.2", {0xe97f}},                                             // all_inbox
    {"tray.and.arrow.down", {0xe168}},                                // move_to_inbox
    {"tray.and.arrow.down.fill", {0xe168}},                           // move_to_inbox
    {"tray.fill", {0xe156}},                                          // inbox
    {"tray.full", {0xe156}},                                          // inbox
    {"video", {0xe04b}},                                              // videocam
    {"video.fill", {0xe04b}},                                         // videocam
    {"wand.and.stars", {0xe663}},                                     // auto_fix_high
    {"wave.3.right", {0xe1e2}},                                       // wifi_tethering
    {"waveform", {0xe1b8}},                                           // graphic_eq
    {"waveform.badge.plus", {0xe03b}},                                // playlist_add
    {"wifi", {0xe63e}},                                               // wifi
    {"wifi.exclamationmark", {0xf063}},                               // signal_wifi_bad
    {"wifi.slash", {0xe648}},                                         // wifi_off
    {"wrench.and.screwdriver", {0xe869}},                             // build
    {"xmark", {0xe5cd}},                                              // close
    {"xmark.circle", {0xe888}},                                       // highlight_off
    {"xmark.circle.fill", {0xe5c9}},                                  // cancel
};

// Being constexpr, this runs in the static_assert below, so a misplaced row stops the build and
// costs nothing at run time. Names compare by character code, not as a person might sort them:
// "battery.100" comes before "battery.25" because '1' is less than '2', and "doc.on.doc" comes
// before "dock.rectangle" because '.' is less than 'k'. A name that is the start of another goes
// first, as "gear" before "gearshape".
constexpr bool sortedAndUnique(std::span<const SymbolEntry> entries) {
    // Starts at 1 so that each row is compared with the one before it. Neighbours are enough,
    // since "less than" carries along the chain. With no rows or a single row the loop does not
    // run, and the table counts as sorted.
    for (size_t i = 1; i < entries.size(); ++i)
        if (!(entries[i - 1].name < entries[i].name)) return false;
    // Reached when each row was strictly less than the next. Two equal names fail the test as
    // well, so a name added twice is caught here instead of leaving one of its rows out of reach.
    return true;
}
// The lookup searches by halves, so a line out of order would hide names.
static_assert(sortedAndUnique(kSymbols), "keep the symbol table sorted by name, each name once");

// Writes one error line for a name the first time it is missed and stays silent for that name
// afterwards. A view may ask for the same symbol at each repaint, and without this memory a single
// wrong name would fill the log.
void reportMissing(std::string_view name) {
    // Made on the first miss and shared by later calls; the language makes the set-up of a local
    // static safe across threads. It guards the set declared next, which is to be touched only
    // with this lock held.
    static std::mutex mutex;
    // Holds its own strings because a string_view may point into a buffer that is gone by the next
    // call. The std::less<> comparator lets the set be searched with the view itself, so a
    // repeated miss builds no string. Nothing takes names out again, so the set grows by one
    // string for each different missing name until the program ends.
    static std::set<std::string, std::less<>> reported;
    // Held from the search to the insertion, so two threads that miss the same name together
    // cannot both find it absent and log it twice. It is still held during the log call, and the
    // mutex is not recursive: nothing that call reaches may look up a missing symbol on the same
    // thread.
    std::lock_guard lock(mutex);
    // The search is by exact name, so "battery.60" and "battery.65" would each get a line of their
    // own.
    if (reported.contains(name)) return;
    // emplace builds the std::string in place from the view; that constructor is explicit, so the
    // conversion has to be asked for. The name is recorded before the line is written, so it
    // counts as reported even if the log call throws.
    reported.emplace(name);
    // The view is turned into a string first because a string literal and a string_view cannot be
    // joined with +. The quotes round the name make an empty name or a stray space visible in the
    // log.
    Log::app().error("symbol table has no glyph for \"" + std::string(name) + "\"");
}

}  // namespace

// The span looks straight at the constant array, so nothing is copied and both the span and the
// names in it stay valid for the whole run. Its length comes from the array, so a new row needs no
// count changed elsewhere. Rows that give only a code point take the scale 1.0 from SymbolGlyph's
// default. Walking the span reports nothing; only a failed lookup by name does.
std::span<const SymbolEntry> symbolTable() { return kSymbols; }

// The result is a plain multiplier for the caller to apply to its point size: a 20 point symbol
// becomes 16 when small, stays 20 when medium and becomes 25 when large. It is separate from
// SymbolGlyph::scale, which belongs to one glyph whatever size a view asks for, and nothing here
// combines the two.
double symbolScaleFactor(SymbolScale scale) {
    // There is no default case, so a compiler that checks switches over enums can point here when
    // a scale is added without a factor.
    switch (scale) {
        case SymbolScale::small:
            // 0.8 and the 1.25 of the large scale are reciprocals: 0.8 times 1.25 is 1, so small
            // lies as far below medium, as a ratio, as large lies above it.
            return 0.8;
        case SymbolScale::medium:
            // Medium is the neutral scale and leaves the point size as it is.
            return 1.0;
        case SymbolScale::large:
            return 1.25;
    }
    // Reached only by a value outside the three enumerators, such as one cast from an integer. It
    // is treated as medium, so the symbol keeps its size, and the function returns a value on each
    // path.
    return 1.0;
}

// The match is exact and minds the case: "battery" alone finds nothing although several names
// begin with it, and "Checkmark" is not "checkmark". A hit reads constant data and takes no lock,
// so lookups from several threads do not wait for each other. The glyph comes back by value, so
// the caller may change its copy without touching the table.
std::optional<SymbolGlyph> symbolGlyph(std::string_view name) {
    // Finds the first row whose name is not less than the one asked for, in about eight
    // comparisons for roughly two hundred rows. lower_bound calls the comparison with the row
    // first and the key second, which is why the two parameters differ in type and must keep this
    // order. It has to order names just as sortedAndUnique does; with another order the search
    // could step past a row that is there.
    auto it = std::lower_bound(std::begin(kSymbols), std::end(kSymbols), name,
                               [](const SymbolEntry& entry, std::string_view key) { return entry.name < key; });
    // lower_bound gives a place, not a match, so both tests are needed. For "battery.60" it stops
    // at "battery.75", the first name not less, and the comparison of names turns that down. For a
    // name after "xmark.circle.fill" it gives the end of the array, which must not be read, so
    // that test comes first.
    if (it != std::end(kSymbols) && it->name == name) return it->glyph;
    // Only misses get here, so the cost of the lock and the set falls on wrong names alone.
    reportMissing(name);
    // A repeated miss gives the same nullopt, only without a new log line. A default SymbolGlyph
    // would not do instead: with its code point of 0 the caller could take it for a real glyph.
    return std::nullopt;
}

}  // namespace corvane
