#pragma once

#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "MeetingStore/CallLanguageFollow.hpp"
#include "MeetingStore/MeetingRecord.hpp"

// Telling the other side's voices apart: spans from the diarizer's frames, the voice of each
// recognised word, lines cut where the voice changes, and person numbers that stay stable while a
// call grows.
namespace corvane::CallVoices {

using Timed = CallLanguageFollow::Timed;
using Voice = std::optional<int64_t>;

// A stretch of call time during which one diarizer voice slot spoke.
struct Span {
    int64_t voice = 0;  // the diarizer's column, valid within one listening run
    double start = 0;   // seconds from the call's start
    double end = 0;     // never before `start`
    bool operator==(const Span&) const = default;
};

// Turns the diarizer's rows of probabilities, chunk after chunk, into spans.
class Tracker {
public:
    struct SoFar {
        std::vector<Span> spans;
        double through = 0;
        bool operator==(const SoFar&) const = default;
    };

    Tracker(double origin, double frameSeconds, float threshold, double shortest);

    double origin() const { return origin_; }
    double frameSeconds() const { return frameSeconds_; }
    float threshold() const { return threshold_; }
    double shortest() const { return shortest_; }
    const std::vector<Span>& spans() const { return spans_; }
    int64_t frames() const { return frames_; }

    // One chunk of `frames` rows of `voices` values (voice v of row r at r × voices + v). A chunk
    // with no voice slots or too few values is skipped whole.
    void add(std::span<const float> probabilities, int64_t frames, int64_t voices);
    // The spans as if the run ended now, sorted by start; the tracker is left as it is.
    SoFar soFar() const;
    // Closes the run: voices still speaking long enough become spans, all sorted by start.
    void finish();

private:
    // Closes the open voices that already last long enough and sorts the spans.
    static void close(std::vector<Span>& spans, const std::map<int64_t, int64_t>& open, double origin,
                      double frameSeconds, double shortest, int64_t frames);

    double origin_;
    double frameSeconds_;
    float threshold_;
    double shortest_;
    std::vector<Span> spans_;
    int64_t frames_ = 0;
    std::map<int64_t, int64_t> open_;  // voice slot → the frame at which it rose
};

// The person numbers of one listening run, kept between numberings of its growing stretch.
struct Numbering {
    std::vector<int64_t> order;         // voice slots in the order they were first numbered
    std::map<int64_t, int64_t> people;  // voice slot → person number at the last numbering
    std::optional<int64_t> lone;        // the slot left alone when the stretch fell to one voice

    // The names as they read under this numbering, given the numbering they were given under.
    std::vector<MeetingVoiceName> carry(const std::vector<MeetingVoiceName>& names,
                                        const std::map<int64_t, int64_t>& numberedAs) const;

    bool operator==(const Numbering&) const = default;
};

// What one numbering did, for the log.
struct Outcome {
    int64_t heard = 0;                  // distinct voice slots among the spans used
    int64_t people = 0;                 // person numbers given
    int64_t folded = 0;                 // voices too small to count
    int64_t split = 0;                  // lines cut into two or more pieces
    std::optional<std::string> reason;  // why nothing was numbered
    std::vector<double> talk;           // talk seconds per voice slot, largest first
    bool operator==(const Outcome&) const = default;
};

// One piece of a cut line with the voice that said it.
struct Piece {
    MeetingSegment segment;
    Voice voice;
    bool operator==(const Piece&) const = default;
};

// The voice with the most time over [a, b]; an empty stretch counts each touching span once.
Voice majority(double a, double b, std::span<const Span> spans);
// The voice of a word: the majority over it, else the nearest span within a second. `spans` is
// sorted by start; with `longest` only spans that can reach the word are looked at.
Voice voice(double a, double b, const std::vector<Span>& spans, std::optional<double> longest);
// Short runs of words between two runs of one voice take that voice.
std::vector<Voice> smooth(const std::vector<Voice>& voices, const std::vector<Timed>& words);
// The spoken tokens of a text: its pieces between white space, punctuation joined to the token
// before it.
std::vector<std::string_view> spoken(std::string_view text);
// At least two different words: "yeah yeah" is not talk, "okay sure" is.
bool isTalk(std::string_view text);
// A line cut where its words' voice changes; never empty.
std::vector<Piece> cut(const MeetingSegment& segment, const std::vector<Timed>& words, const std::vector<Voice>& voices,
                       const std::vector<Span>& spans);
// Voices in `small` give way to their nearest earlier neighbour (the first known for a start).
std::vector<Voice> fold(const std::vector<Voice>& voices, const std::set<int64_t>& small);

// Numbers the other side's lines of the stretch [from, through] and rewrites the record.
Outcome number(MeetingRecord& record, double from, double through, const std::vector<Span>& spans,
               const std::vector<Timed>& words, Numbering& numbering);
// A whole recording at once.
Outcome number(MeetingRecord& record, double from, const std::vector<Span>& spans, const std::vector<Timed>& words);

// The other side was named as one person before any line had a number.
bool isNamedAsOne(const MeetingRecord& record);
// Whether the person may name the voice with this number.
bool canName(int64_t number, const MeetingRecord& record);

}  // namespace corvane::CallVoices
