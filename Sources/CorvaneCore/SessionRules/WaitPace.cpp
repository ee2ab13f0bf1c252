#include "SessionRules/WaitPace.hpp"

#include "Text/Localization.hpp"

namespace corvane {

std::optional<WaitPace::Stage> WaitPace::stageFromRaw(int raw) {
    if (raw < 0 || raw > 3) return std::nullopt;
    return static_cast<Stage>(raw);
}

WaitPace::Stage WaitPace::stage(double elapsed) const {
    if (elapsed >= stuck) return Stage::stuck;
    if (elapsed >= explained) return Stage::explained;
    if (elapsed >= alive) return Stage::alive;
    return Stage::quiet;
}

std::string WaitPace::still(std::string_view words) {
    if (words.empty()) return std::string();
    std::string lowered(words);
    // A capital of ASCII or Latin-1 ("Á" is C3 81) becomes small; anything else (a digit, a
    // sign, another script) is kept as it is.
    const unsigned char first = static_cast<unsigned char>(lowered.front());
    if (first >= 'A' && first <= 'Z') {
        lowered.front() = static_cast<char>(first - 'A' + 'a');
    } else if (first == 0xC3 && lowered.size() > 1) {
        const unsigned char second = static_cast<unsigned char>(lowered[1]);
        if (second >= 0x80 && second <= 0x9E && second != 0x97) lowered[1] = static_cast<char>(second + 0x20);
    }
    return l10n::tr("Still %@", {lowered});
}

std::optional<double> WaitClockRule::nextRedraw(double elapsed) const {
    if (frozenAt) return std::nullopt;
    for (const double boundary : pace.boundaries())
        if (boundary > elapsed) return boundary - elapsed;
    return std::nullopt;
}

}  // namespace corvane
