#include "LunetkaKit/Symbols/SymbolTable.hpp"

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
    {"arrow.down.circle", {0xf181}},              // arrow_circle_down
    {"bell.badge", {0xe7f7}},                     // notifications_active
    {"captions.bubble", {0xe01c}},                // closed_caption
    {"character.cursor.ibeam", {0xe262}},         // text_fields
    {"checkmark.shield", {0xe8e8}},               // verified_user
    {"clock", {0xe8b5}},                          // schedule
    {"doc.on.clipboard", {0xe14f}},               // content_paste
    {"dock.rectangle", {0xe06c}},                 // call_to_action
    {"gearshape", {0xe8b8}},                      // settings
    {"globe", {0xe894}},                          // language
    {"hand.point.up.left", {0xe913}},             // touch_app
    {"hand.raised", {0xe925}},                    // pan_tool
    {"headphones", {0xf01f}},                     // headphones
    {"info.circle", {0xe88f}},                    // info_outline
    {"ladybug", {0xe868}},                        // bug_report
    {"leaf", {0xea35}},                           // eco
    {"list.clipboard", {0xe85d}},                 // assignment
    {"lock.shield", {0xe32a}},                    // security
    {"macwindow", {0xe069}},                      // web_asset
    {"magnifyingglass", {0xe8b6}},                // search
    {"menubar.rectangle", {0xe051}},              // web
    {"mic", {0xe029}},                            // mic
    {"person.crop.circle.badge.plus", {0xe7fe}},  // person_add
    {"phone", {0xe0cd}},                          // phone
    {"phone.bubble", {0xe61d}},                   // phone_in_talk
    {"sparkle", {0xe65f}},                        // auto_awesome
    {"sparkles", {0xe65f}},                       // auto_awesome
    {"square.grid.2x2", {0xe9b0}},                // grid_view
    {"tag", {0xe54e}},                            // local_offer
    {"text.bubble", {0xe0b7}},                    // chat
    {"tray.2", {0xe97f}},                         // all_inbox
    {"tray.and.arrow.down", {0xe168}},            // move_to_inbox
    {"tray.full", {0xe156}},                      // inbox
    {"video", {0xe04b}},                          // videocam
    {"waveform", {0xe1b8}},                       // graphic_eq
    {"wrench.and.screwdriver", {0xe869}},         // build
    {"xmark.circle.fill", {0xe5c9}},              // cancel
};

constexpr bool sortedAndUnique(std::span<const SymbolEntry> entries) {
    for (size_t i = 1; i < entries.size(); ++i)
        if (!(entries[i - 1].name < entries[i].name)) return false;
    return true;
}
// The lookup searches by halves, so a line out of order would hide names.
static_assert(sortedAndUnique(kSymbols), "keep the symbol table sorted by name, each name once");

void reportMissing(std::string_view name) {
    static std::mutex mutex;
    static std::set<std::string, std::less<>> reported;
    std::lock_guard lock(mutex);
    if (reported.contains(name)) return;
    reported.emplace(name);
    Log::app().error("symbol table has no glyph for \"" + std::string(name) + "\"");
}

}  // namespace

std::span<const SymbolEntry> symbolTable() { return kSymbols; }

std::optional<SymbolGlyph> symbolGlyph(std::string_view name) {
    auto it = std::lower_bound(std::begin(kSymbols), std::end(kSymbols), name,
                               [](const SymbolEntry& entry, std::string_view key) { return entry.name < key; });
    if (it != std::end(kSymbols) && it->name == name) return it->glyph;
    reportMissing(name);
    return std::nullopt;
}

}  // namespace corvane
