/*
 * Holds the call colours as 24-bit constants and turns them into QColor on request. Roles have
 * fixed functions, while voices and logos are looked up in tables. The tint and seat functions
 * choose among these by the kind of glyph or person, with the theme's secondary text colour for a
 * logo or seat that has no colour of its own. Nothing here keeps state, so calls can come in any
 * order.
 */
#include "CorvaneApp/Meetings/CallViews/CallsLook.hpp"

#include <array>
#include <utility>

namespace corvane::CallsLook {

namespace {

// Sized by otherCount: raising the count without adding a value would fill the gap with zero,
// which is black.
constexpr std::array<uint32_t, otherCount> kOthers = {0xF5A55A, 0x3ECF8E, 0xF472B6, 0xA78BFA, 0x4FC3D9, 0xF3D9A8};

// Holds the same names as the path table in CallGlyphImage. A logo added only here shows the phone
// in its brand colour; one added only there is drawn in the secondary text colour.
constexpr std::array<std::pair<std::string_view, uint32_t>, 13> kBrands = {{
    {"googlemeet", 0x34A853},
    {"whatsapp", 0x25D366},
    {"slack", 0xE9497A},
    {"discord", 0x7983F5},
    {"telegram", 0x2AABEE},
    {"signal", 0x3A76F0},
    {"chrome", 0x4C8DF6},
    {"safari", 0x3A9BFF},
    {"firefox", 0xFF7139},
    {"arc", 0xF56A6A},
    {"brave", 0xFB542B},
    {"opera", 0xFF4D5A},
    {"vivaldi", 0xF05A5A},
}};

QColor adaptive(ColorScheme scheme, uint32_t dark, uint32_t light) {
    return rgb(scheme == ColorScheme::dark ? dark : light);
}

}  // namespace

// Each channel is shifted down and masked to eight bits: 0xF5A55A gives 245, 165, 90. Bits above
// the lowest 24 are ignored.
QColor rgb(uint32_t value) {
    return QColor(static_cast<int>((value >> 16) & 0xFF), static_cast<int>((value >> 8) & 0xFF),
                  static_cast<int>(value & 0xFF));
}

QColor takeText(ColorScheme scheme) { return adaptive(scheme, 0x7DB8F7, 0x1F6FC5); }
QColor takeText(const QWidget* view) { return takeText(Theme::colorScheme(view)); }
QColor todoText(ColorScheme scheme) { return adaptive(scheme, 0xF5A55A, 0xB35A0B); }
QColor todoText(const QWidget* view) { return todoText(Theme::colorScheme(view)); }

QColor saidText() { return rgb(0xA88BFA); }
QColor summaryText() { return rgb(0xB79CFB); }
QColor yours() { return rgb(0xF3D9A8); }
QColor decisions() { return Theme::done(); }
QColor keyPoints() { return rgb(0x4A9BFF); }
QColor questions() { return rgb(0x4FC3D9); }
QColor topics() { return keyPoints(); }
QColor words() { return rgb(0xF2C14E); }
// Shares the questions colour, so changing that one also recolours the progress bar, the ring and
// the waveform tint.
QColor recording() { return questions(); }
QColor sidebar() { return rgb(0x0C0D11); }
QColor noteText() { return rgb(0xD5D9E1); }
QColor summaryBody() { return rgb(0xE2E5EC); }
QColor spokenText() { return rgb(0xDDE1E8); }
QColor quietText() { return rgb(0xC9CED8); }
QColor openBox() { return rgb(0x5A6372); }
QColor you() { return rgb(0x4A9BFF); }

const uint32_t* otherValues() { return kOthers.data(); }

QColor other(int64_t n) {
    // The remainder of a negative number is negative in C++, so six is added and the remainder
    // taken again: -1 becomes 5, and 7 becomes 1.
    const int64_t index = ((n % otherCount) + otherCount) % otherCount;
    return rgb(kOthers[static_cast<size_t>(index)]);
}

std::optional<QColor> brand(std::string_view logoName) {
    for (const auto& [name, value] : kBrands)
        if (name == logoName) return rgb(value);
    return std::nullopt;
}

QColor tint(const CallGlyph::Kind& kind, ColorScheme scheme) {
    if (const auto* logo = std::get_if<CallGlyph::Kind::Logo>(&kind.value))
        return brand(logo->name).value_or(Theme::textSecondary(scheme));
    // std::get throws if the value is not a symbol, so a further kind of glyph needs its own
    // branch before this line.
    const auto& name = std::get<CallGlyph::Kind::Symbol>(kind.value).name;
    if (name == "video.fill") return rgb(0x4A9BFF);
    if (name == "person.2.fill") return rgb(0xA78BFA);
    if (name == "waveform") return recording();
    return rgb(0x3DD06A);
}

QColor colour(const CallPeople::Seat& seat) {
    if (std::holds_alternative<CallPeople::Seat::You>(seat.value)) return you();
    // The qualified name is needed because the local `other` hides the function.
    if (const auto* other = std::get_if<CallPeople::Seat::Other>(&seat.value)) return CallsLook::other(other->position);
    return Theme::textSecondary();
}

}  // namespace corvane::CallsLook
