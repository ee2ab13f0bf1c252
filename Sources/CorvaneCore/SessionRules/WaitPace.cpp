/*
 * Maps the elapsed time of a wait to a stage, and the stage to the sentence an indicator shows.
 * WaitClockRule tells the caller how long it can sleep before the stage may change, and
 * WaitWords::sentence falls back on WaitPace::still when no later wording was given.
 */
#include "SessionRules/WaitPace.hpp"

#include "Text/Localization.hpp"

namespace corvane {

std::optional<WaitPace::Stage> WaitPace::stageFromRaw(int raw) {
    // The cast below would accept any int, so the bounds have to follow the first and last value
    // of Stage.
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
        // Capitals U+00C0 to U+00DE have their small form 0x20 higher; 0x97 is the multiplication
        // sign, which has none.
        if (second >= 0x80 && second <= 0x9E && second != 0x97) lowered[1] = static_cast<char>(second + 0x20);
    }
    return l10n::tr("Still %@", {lowered});
}

std::optional<double> WaitClockRule::nextRedraw(double elapsed) const {
    if (frozenAt) return std::nullopt;
    // Relies on ascending boundaries. The comparison is strict because a boundary already reached
    // has taken effect: with the usual pace, 3 gives 2 and exactly 5 gives 15.
    for (const double boundary : pace.boundaries())
        if (boundary > elapsed) return boundary - elapsed;
    return std::nullopt;
}

WaitWords WaitWords::standard(std::string words, bool wordsFromStart, std::optional<std::string> laterWords) {
    return WaitWords{std::move(words), wordsFromStart, std::move(laterWords),
                     l10n::tr("This is taking longer than usual.")};
}

std::optional<std::string> WaitWords::sentence(WaitPace::Stage stage) const {
    switch (stage) {
        case WaitPace::Stage::quiet:
        case WaitPace::Stage::alive:
            return wordsFromStart ? std::optional<std::string>(words) : std::nullopt;
        case WaitPace::Stage::explained:
            // The words appear here for the first time, so "still" would make no sense yet.
            if (!wordsFromStart) return words;
            return laterWords ? *laterWords : WaitPace::still(words);
        case WaitPace::Stage::stuck:
            return stuckWords;
    }
    return std::nullopt;
}

std::string WaitWords::spoken(std::string_view words) {
    // Three bytes in UTF-8, so each match is removed whole and no partial character is left.
    static constexpr std::string_view ellipsis = "\u2026";
    while (words.starts_with(ellipsis)) words.remove_prefix(ellipsis.size());
    while (words.ends_with(ellipsis)) words.remove_suffix(ellipsis.size());
    return std::string(words);
}

}  // namespace corvane
