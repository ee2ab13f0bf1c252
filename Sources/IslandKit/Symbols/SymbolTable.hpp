#pragma once

#include <optional>
#include <span>
#include <string_view>

namespace corvane {

// A glyph of the symbol font (Material Icons).
struct SymbolGlyph {
    char32_t codePoint = 0;
    // How large the glyph is drawn against the square it is given: at 1 the icon's live area
    // fills the square; a glyph that reads smaller or larger than its neighbours gets another.
    double scale = 1.0;

    bool operator==(const SymbolGlyph&) const = default;
};

struct SymbolEntry {
    std::string_view name;
    SymbolGlyph glyph;
};

// The three symbol scales a view may ask for, as factors of the point size. The symbol font has a
// single weight, so a requested weight changes nothing rather than being faked.
enum class SymbolScale { small, medium, large };
double symbolScaleFactor(SymbolScale scale);

// Every symbol name the views draw with its glyph, sorted by name.
std::span<const SymbolEntry> symbolTable();

// The glyph of a symbol name. A name missing from the table is a mistake in the view that asks:
// it gets nullopt and the log says which name (once per name), so nothing goes blank unnoticed.
std::optional<SymbolGlyph> symbolGlyph(std::string_view name);

}  // namespace corvane
