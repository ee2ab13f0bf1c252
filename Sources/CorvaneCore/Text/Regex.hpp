#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvane {

struct RegexOptions {
    bool caseInsensitive = false;
    bool dotMatchesLineSeparators = false;
    bool anchorsMatchLines = false;
};

// A compiled regular expression on ICU's engine (Perl-style syntax, look-ahead, "$1" references)
// with a bound on the work one call may do. Some patterns take time that grows with the square of
// the input, and these run on the bridge's executor and the main thread: past the bound a call
// stops and says it gave up, and each caller picks its own safe side.
// Thread-safe: one Regex may be used from several threads at once.
class Regex final {
public:
    using Options = RegexOptions;

    enum class Outcome { matched, noMatch, gaveUp };

    struct Match {
        Outcome outcome = Outcome::noMatch;
        // Group 0 is the whole match; a group that took no part is nullopt.
        std::vector<std::optional<std::string>> groups;
        size_t start = 0;  // UTF-8 byte offsets of the whole match in the input
        size_t end = 0;
        bool matched() const { return outcome == Outcome::matched; }
    };

    struct Replacement {
        Outcome outcome = Outcome::noMatch;  // matched when at least one replacement was made
        std::string text;                    // the input unchanged when the call gave up
        bool gaveUp() const { return outcome == Outcome::gaveUp; }
    };

    // Work bound in the engine's steps (each about ten thousand match operations); the default
    // keeps one call within a few tens of milliseconds.
    static constexpr int32_t kDefaultWorkLimit = 100;

    // A pattern that matches `text` literally, escaped character by character: ASCII punctuation
    // and blanks behind a backslash, control characters as "\x{…}", everything else as it is. A
    // "\Q…\E" quote would end early at a text holding "\E".
    static std::string escaped(std::string_view text);

    // nullopt when the pattern does not compile.
    static std::optional<Regex> make(std::string_view pattern, Options options = {},
                                     int32_t workLimit = kDefaultWorkLimit);

    Match firstMatch(std::string_view input) const;
    // All non-overlapping matches; `gaveUp` is set when the bound was reached part-way.
    std::vector<Match> allMatches(std::string_view input, bool* gaveUp = nullptr) const;
    Outcome search(std::string_view input) const { return firstMatch(input).outcome; }
    // Replaces every match; the template may use "$1" group references.
    Replacement replaceAll(std::string_view input, std::string_view replacementTemplate) const;

    // One thread's reusable matcher of a Regex: building an ICU matcher costs far more than a
    // search on a short command, so a caller that searches often keeps one per thread. Not safe to
    // share between threads; keeps its Regex's compiled pattern alive.
    class Searcher final {
    public:
        explicit Searcher(const Regex& regex);
        ~Searcher();
        Searcher(Searcher&&) noexcept;
        Searcher& operator=(Searcher&&) noexcept;
        Searcher(const Searcher&) = delete;
        Searcher& operator=(const Searcher&) = delete;
        // The same answer as Regex::search, within the same work bound.
        Outcome search(std::string_view input);

    private:
        struct State;
        std::unique_ptr<State> state_;
    };

    Regex(const Regex&) = default;
    Regex& operator=(const Regex&) = default;
    ~Regex();

private:
    struct Compiled;
    explicit Regex(std::shared_ptr<const Compiled> compiled) : compiled_(std::move(compiled)) {}
    std::shared_ptr<const Compiled> compiled_;
};

}  // namespace corvane
