#pragma once

#include <QColor>
#include <cstdint>
#include <optional>
#include <string_view>

#include "CallWatch/CallGlyph.hpp"
#include "IslandKit/Theme/Theme.hpp"
#include "MeetingStore/CallPeople.hpp"

class QWidget;

namespace corvane {

// The colours of everything that shows calls: fixed colours by role, the palette that tells the
// other voices of a call apart, and the brand colours of call applications. Two colours follow the
// island's scheme and are resolved by the scheme (or the widget) that draws them.
namespace CallsLook {

// An sRGB colour from a 24-bit RRGGBB value, opaque.
QColor rgb(uint32_t value);

QColor takeText(ColorScheme scheme);
QColor takeText(const QWidget* view);
QColor todoText(ColorScheme scheme);
QColor todoText(const QWidget* view);

QColor saidText();
QColor summaryText();
QColor yours();
QColor decisions();
QColor keyPoints();
QColor questions();
QColor topics();
QColor words();
QColor recording();
QColor sidebar();
QColor noteText();
QColor summaryBody();
QColor spokenText();
QColor quietText();
QColor openBox();
QColor you();

// The six colours of the other voices, as 24-bit values and as colours; `other(n)` wraps after six.
const uint32_t* otherValues();
inline constexpr int otherCount = 6;
QColor other(int64_t n);

// The brand colour of a logo name (exact), if it has one.
std::optional<QColor> brand(std::string_view logoName);
// The tint of a call application's glyph: a logo's brand colour (the secondary text colour when it
// has none); for symbols, the camera blue, the room violet, the recording colour, else green.
QColor tint(const CallGlyph::Kind& kind, ColorScheme scheme = ColorScheme::dark);

// The colour of a seat among a call's people: the person's blue, the secondary text colour for a
// name that sits nowhere, else one of the six voice colours by the seat's number.
QColor colour(const CallPeople::Seat& seat);

}  // namespace CallsLook

}  // namespace corvane
