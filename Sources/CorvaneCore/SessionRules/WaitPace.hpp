#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace corvane {

// How long a wait may run before the interface changes its tone. Pure: the caller supplies the
// elapsed time, in seconds from the start of the wait.
struct WaitPace {
    enum class Stage { quiet = 0, alive = 1, explained = 2, stuck = 3 };
    static constexpr std::array<Stage, 4> allStages{Stage::quiet, Stage::alive, Stage::explained, Stage::stuck};
    // Raw values 0 … 3; anything else gives no stage.
    static std::optional<Stage> stageFromRaw(int raw);

    double alive = 1;      // shown as under way from here on
    double explained = 5;  // explained in words from here on
    double stuck = 20;     // counts as stuck from here on and may offer a way out

    bool operator==(const WaitPace&) const = default;

    // The pace every wait of the application uses.
    static constexpr WaitPace usual() { return WaitPace{1, 5, 20}; }

    // The largest threshold first; every threshold is inclusive. NaN gives quiet.
    Stage stage(double elapsed) const;
    // The only elapsed times at which the stage can change: alive, explained, stuck.
    std::array<double, 3> boundaries() const { return {alive, explained, stuck}; }

    // "Still %@" (localized) with the text's first character lowercased; an empty text unchanged.
    static std::string still(std::string_view words);
};

// The clock of a wait: the stage at a moment and when next to look again. It fires only at the
// pace's boundaries and never while an override freezes it.
struct WaitClockRule {
    WaitPace pace = WaitPace::usual();
    std::optional<double> frozenAt;  // a fixed elapsed time, for galleries

    WaitPace::Stage stage(double elapsed) const { return pace.stage(frozenAt ? *frozenAt : elapsed); }
    // Seconds until the next boundary after `elapsed`; none when frozen or past the last one.
    std::optional<double> nextRedraw(double elapsed) const;
};

// What a waiting indicator says at each stage of its wait.
struct WaitWords {
    std::string words;
    bool wordsFromStart = false;
    std::optional<std::string> laterWords;  // the explained stage's words when wordsFromStart is on
    std::string stuckWords;                 // "This is taking longer than usual." from standard(words)

    static WaitWords standard(std::string words, bool wordsFromStart = false,
                              std::optional<std::string> laterWords = std::nullopt);
    // None in the quiet and alive stages unless wordsFromStart; the words (or their later or
    // "still" form) once explained; the stuck words once stuck.
    std::optional<std::string> sentence(WaitPace::Stage stage) const;
    // The words of a dots-only indicator for accessibility: "…" trimmed from both ends.
    static std::string spoken(std::string_view words);
};

}  // namespace corvane
