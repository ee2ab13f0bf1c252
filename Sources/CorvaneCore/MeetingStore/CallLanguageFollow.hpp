#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "MeetingStore/TextLanguageReader.hpp"

namespace corvane::CallLanguageFollow {

// One timed run of recognised text; runs carry their own spacing. Times are seconds on the
// transcriber's clock, absent when the run carries none.
struct Timed {
    std::string text;
    std::optional<double> start;
    std::optional<double> end;
    bool operator==(const Timed&) const = default;
};

// The language code of a locale identifier ("es" for "es_MX" and "es-MX"); none when it has none.
std::optional<std::string> code(std::string_view identifier);
// The English name of the identifier's language; none when empty, without a language code, or when
// the name is only the code again.
std::optional<std::string> name(std::string_view identifier);
// The same name in the application's first language (`language`, "en" or "es"), its first letter
// upper-cased (a Spanish screen shows "Español").
std::optional<std::string> shownName(std::string_view identifier, std::string_view language);

// --- Following a side's language: watch, seam and confirmation -----------------------------------

inline constexpr int64_t shadowCounted = 8;   // lines a shadow's watch holds before it can contradict
inline constexpr double replay = 90.0;        // seconds back a shadow's seam may come from the winner's watch
inline constexpr int64_t compareAfter = 300;  // characters a challenger hears since the seam before comparing
inline constexpr double giveUpAfter = 180.0;  // seconds after the seam a challenge without comparison is refused
inline constexpr double retryAfter = 300.0;   // seconds a refused language stays barred
inline constexpr double dictationLift = 0.2;  // added to a dictation listener's confidence before comparing
inline constexpr double coverageRight = 0.9;  // word ratio that counts as covering the same speech
inline constexpr double moreWords = 1.1;      // word ratio a challenger without confidences must reach
inline constexpr double sure = 0.9;           // confidence that counts as sure

// The kind of speech module a listener runs.
enum class Module { speech, dictation };
// "speech" or "dictation", as stored and logged.
std::string_view rawValue(Module module);
std::optional<Module> moduleNamed(std::string_view raw);

// The recent line languages one listener has heard, oldest first.
class Watch {
public:
    static constexpr size_t window = 12;  // lines kept
    static constexpr int64_t enough = 3;  // lines of one other language that make it seen

    struct Line {
        std::string language;
        double start = 0;
        bool operator==(const Line&) const = default;
    };

    explicit Watch(std::string own) : own_(std::move(own)) {}

    const std::string& own() const { return own_; }
    const std::vector<Line>& lines() const { return lines_; }

    // An absent language adds nothing.
    void add(const std::optional<std::string>& language, double start);
    int64_t count(const std::string& language) const;
    // Drops the lines that start strictly before `time`.
    void forget(double before);
    // The other language seen in at least `enough` lines: the most lines, then the latest line.
    std::optional<std::string> other() const;

    bool operator==(const Watch&) const = default;

private:
    std::string own_;
    std::vector<Line> lines_;
};

// The languages a track refused, each at the time of its last refusal.
struct Refusals {
    std::map<std::string, double> refused;

    void refuse(const std::string& language, double at);
    bool allows(const std::string& language, double at) const;
    bool operator==(const Refusals&) const = default;
};

// One heard line as input to a hearing summary.
struct Said {
    double start = 0;
    double end = 0;
    int64_t words = 0;
    double weighted = 0;  // the line's total of recognition confidences
    int64_t scored = 0;   // how many confidences that total holds
    bool operator==(const Said&) const = default;
};

// What one listener heard over a stretch.
struct Hearing {
    Module module = Module::speech;
    int64_t words = 0;
    std::optional<double> confidence;  // none when nothing in the stretch carried one
    bool operator==(const Hearing&) const = default;
};

// A shadow's watch of at least `shadowCounted` lines with fewer than 2 in the winner's language.
bool shadowSaysBack(const Watch& shadow, const std::string& winner);
// The first watch line in `language` from `replayFrom` on, else the earliest line start from then.
std::optional<double> seam(const Watch& watch, const std::string& language, const std::vector<double>& lineStarts,
                           double replayFrom);
// The start of the earliest line of the newest unbroken run of lines (start, language) not in the
// winner's language, none of them before `after`; lines without a language do not break the run.
std::optional<double> seamFromOwnLines(const std::vector<std::pair<double, std::optional<std::string>>>& lines,
                                       const std::string& winner, double after);
// A time in the first half of a line (start, end) moves back to its start; the last such line decides.
double snap(double time, const std::vector<std::pair<double, double>>& lines);
bool challengerPlacesTheSeam(Module challenger, Module winner);

Hearing hearing(const std::vector<Said>& lines, Module module, double from, double until);
double lifted(Module module, double confidence);
// Whether the challenger's hearing of a stretch overturns the incumbent's.
bool confirms(const Hearing& challenger, const Hearing& incumbent);

// --- Listeners, line language and pieces ---------------------------------------------------------

inline constexpr int64_t wordsToRead = 4;      // words a text needs before its language is read
inline constexpr int64_t wordsShownRead = 20;  // newest words of a listener read to choose the shown one
inline constexpr double pieceGap = 0.5;        // seconds of silence that start a new piece
inline constexpr int64_t shortestPiece = 2;    // words a piece needs to stand alone

// A speech module in one locale.
struct Listener {
    std::string identifier;
    Module module = Module::speech;

    std::optional<std::string> code() const { return CallLanguageFollow::code(identifier); }
    bool operator==(const Listener&) const = default;
};

// The listener for a language: the speech transcriber in its nearest locale whenever it has the
// language, else the dictation transcriber's, else none. `near` is the winner's identifier
// followed by the system's locale.
std::optional<Listener> listener(std::string_view language, const std::vector<std::string>& speech,
                                 const std::vector<std::string>& dictation, const std::vector<std::string>& near);

// Words that word segmentation finds (no punctuation or spaces).
int64_t words(std::string_view text);

// The language a line reads as among the codes in play; none below `wordsToRead` words.
std::optional<std::string> language(std::string_view text, const std::set<std::string>& among,
                                    const TextLanguageReader& reader);

// A listener racing for a side: its identifier, its language code and the recent text it holds.
struct Lane {
    std::string identifier;
    std::optional<std::string> code;
    std::string words;
};

// The identifier to show: the shown one while its newest words read as its own language, else the
// first lane that reads as its own, else the shown one still.
std::string shown(const std::vector<Lane>& lanes, const std::string& showing, const TextLanguageReader& reader);

// Timed runs cut into lines where a pause of at least `gap` seconds falls, pieces of one word
// joined to a neighbour.
std::vector<Timed> pieces(const std::vector<Timed>& runs, double gap);

}  // namespace corvane::CallLanguageFollow

template <>
struct std::hash<corvane::CallLanguageFollow::Listener> {
    size_t operator()(const corvane::CallLanguageFollow::Listener& listener) const noexcept {
        return std::hash<std::string>{}(listener.identifier) * 31 + static_cast<size_t>(listener.module);
    }
};
