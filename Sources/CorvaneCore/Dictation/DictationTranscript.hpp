#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvane {

// One transcript as its final part and the latest non-final result.
struct DictationTranscript {
    std::string finalized;
    std::string volatileText;

    void apply(std::string_view text, bool isFinal);
    void reset() { *this = {}; }
    // What is shown while the person speaks.
    std::string display() const { return joined(finalized, volatileText); }
    // What is typed at the end.
    const std::string& deliverable() const { return finalized; }
    bool isEmpty() const { return finalized.empty() && volatileText.empty(); }

    // Two pieces with one blank between them, or none before punctuation, a mathematical symbol or
    // an apostrophe.
    static std::string joined(std::string_view a, std::string_view b);

    bool operator==(const DictationTranscript&) const = default;
};

// Which of two languages' transcripts of the same speech wins.
namespace TranscriptRace {

struct Candidate {
    std::string localeIdentifier;
    std::string text;
    // Character-weighted mean from 0 to 1; 0 when none was reported.
    double confidence = 0;
    bool operator==(const Candidate&) const = default;
};

inline constexpr double takeoverMargin = 0.1;
inline constexpr double clearMargin = 0.25;
inline constexpr size_t clearAfter = 80;

// The language delivered: the primary unless another leads it by more than the takeover margin.
std::optional<Candidate> winner(const std::vector<Candidate>& among, std::string_view primary);
// A language so far ahead that the other can be dropped.
std::optional<Candidate> clearWinner(const std::vector<Candidate>& among);
// The language shown while speech comes in.
std::string liveChoice(const std::vector<Candidate>& among, std::string_view showing);

}  // namespace TranscriptRace

}  // namespace corvane
