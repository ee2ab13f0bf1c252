#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace corvane {

// The feedback sounds; the player that acts on them lives with the application's feedback.
enum class CorvaneSound { needsYou, done, approved, wentWrong };

inline constexpr std::array<CorvaneSound, 4> kAllCorvaneSounds{CorvaneSound::needsYou, CorvaneSound::done,
                                                               CorvaneSound::approved, CorvaneSound::wentWrong};

std::string_view toString(CorvaneSound sound);
std::optional<CorvaneSound> parseCorvaneSound(std::string_view text);

// The sound file's name, without its "wav" extension.
std::string_view resourceName(CorvaneSound sound);
bool isImportant(CorvaneSound sound);
// Of two overlapping sounds, the one of higher rank survives.
int rank(CorvaneSound sound);

}  // namespace corvane
