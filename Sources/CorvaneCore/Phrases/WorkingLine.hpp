#pragma once

#include <string_view>

namespace corvane {

// The summary of a session while its agent works. Events and session records carry it in English,
// which is also its gettext key: the decoder that writes it, the reducer that restores it and the
// card that translates it where shown all name this one constant, so a change of the text cannot
// leave the stored summary without its translation.
inline constexpr std::string_view kWorkingLine = "Working\u2026";

}  // namespace corvane
