#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <span>
#include <utility>
#include <vector>

#include "CorvaneDiarizer/DiarizerConfig.hpp"
#include "Platform/AudioFeatures/LogMelFrontEnd.hpp"

namespace corvane {

// Tells the voices of one 16 kHz mono stream apart with a plain feature that needs no model file:
// the stream is cut into stretches of speech at its pauses and, inside a stretch, where the voice
// changes, and the pieces are grouped in two steps.
//
// First, each piece is described by the mean and spread of its 20 MFCCs, every value has the mean
// of the pieces heard so far taken off and is divided by their spread, and the pieces are clustered
// by average linkage on their cosine distance, cut low enough that every group holds one voice. This
// measure is relative to the stream: it tells three voices apart as well as two, but on its own it
// would split one voice alone, whose pieces, normalised among themselves, differ only by what was
// said.
//
// Then those groups are joined while they are plausibly one voice, by a measure that is not relative:
// each group's loud frames (well above the noise) as one Gaussian with a spread per cepstrum, and
// the likelihood ratio of one Gaussian for both groups against one each. Two groups stay two people
// only when that ratio beats a Bayesian information penalty (for the amount of speech they hold) and
// is, per frame, larger than a voice differs from itself (the same reader in two recordings, one
// voice's pieces about different things); otherwise they are joined, the nearest pair first.
//
// The number of people follows from those two measures alone, and it is redone as the stream grows;
// person numbers are carried from one clustering to the next by the speech they share.
class PlainVoices {
public:
    static constexpr int sampleRate = 16000;
    static constexpr int hop = 160;  // one frame every 10 ms
    static constexpr double frameSeconds = 0.01;
    static constexpr int cepstra = 20;  // c1…c20 of 40 log-mel bands
    // A piece is described by its cepstra's mean and spread. The deltas' means and spreads follow
    // what was said more than who said it: on a call's coded sound they drew the pieces of two
    // voices so near that the linkage merged them as the call grew.
    static constexpr int pooledDims = 2 * cepstra;
    static constexpr int bands = 40;
    // Silence: a frame whose mean log-mel value lies less than `noiseMargin` above the stream's
    // noise (its quietest frames) or more than `speechRange` below its loud ones holds no voice.
    static constexpr double noiseMargin = 1.2;
    static constexpr double speechRange = 7.0;
    // A loud frame, which the groups' Gaussians are made of, lies `loudMargin` above the noise: in
    // noise the quieter voiced frames are half noise, and they drew two voices' Gaussians together.
    static constexpr double loudMargin = 2.0;
    // A pause of this many frames ends a stretch of speech (turns in a conversation are often no
    // more than 0.3 s apart); shorter ones lie inside one.
    static constexpr int64_t pauseFrames = 22;
    // The windows either side of a possible change, the step between two looked at, and how many
    // voiced frames each side needs.
    static constexpr int64_t changeWindow = 120;
    static constexpr int64_t changeStep = 10;
    static constexpr int64_t changeVoiced = 50;
    // Two changes lie at least this far apart.
    static constexpr int64_t changeSpacing = 100;
    // A change found on the step is placed anew on the frame within `placeReach` of it that best
    // parts the frames within `placeWindow` of it in two, with `placeVoiced` voiced frames a side.
    static constexpr int64_t placeWindow = 200;
    static constexpr int64_t placeReach = 90;
    static constexpr int64_t placeVoiced = 30;
    // A split whose sides' means lie less than this apart (squared, per voiced frame and cepstrum,
    // in the frames' spread) is no clearer a place than the step's, and the change stays where it
    // was found: on the tuning clips, the changes between two voices part at 0.07 or more, the
    // splits inside one voice mostly at 0.03 to 0.06.
    static constexpr double placeApart = 0.06;
    // Pieces with fewer voiced frames than this take no part in the linkage: their feature is too
    // rough. They join the voice nearest to them.
    static constexpr int64_t linkVoiced = 60;
    // Voices are told apart once this many pieces take part in the linkage.
    static constexpr size_t fewestToTell = 6;

    // Settings tuned on conversations of two and three voices, in noise and alone, that the scored
    // ones never heard (Tests/README.md, `scripts/bench-diarizer build tune`).
    struct Settings {
        // Where the linkage stops: pieces this far apart (cosine distance) are kept in two groups for
        // the second step to judge. Above 0.9 the two voices of three with the least speech began to
        // fall together.
        double linkDistance = 0.9;
        // Two groups are two people when their likelihood ratio is above this many times the
        // information penalty of a Gaussian with a spread per cepstrum (5 scored a little higher on
        // the tuning clips, in noise; the larger one, which joins more readily, keeps one voice
        // whole with more room), …
        double penaltyWeight = 8;
        // … and above this much per loud frame they hold. On the tuning clips one voice's groups lay
        // up to 0.51 apart and two voices' (in noise too) at least 0.78; over a browser call's coded
        // sound one voice's turns lay up to about 0.63 apart and its two voices about 0.83.
        double leastDifference = 0.7;
        // A change inside a stretch where the distance of the windows either side peaks above this.
        double changeDistance = 0.8;
    };

    // A piece of speech with its voice.
    struct Piece {
        int64_t first = 0;  // frames
        int64_t end = 0;
        int64_t voiced = 0;
        std::vector<double> sums;  // the cepstra's sums then their sums of squares
        int64_t loud = 0;
        std::vector<double> loudSums;  // the same over the loud frames
        int64_t person = -1;
    };

    PlainVoices();
    explicit PlainVoices(Settings settings);

    const Settings& settings() const { return settings_; }
    void append(std::span<const float> samples);
    // The stream has ended: its last stretch is closed.
    void finish();
    // The pieces heard so far with their person, clustered anew when pieces were added since.
    const std::vector<Piece>& pieces();
    // The same as diarizer segments, in seconds from the stream's first sample.
    std::vector<DiarizerSegment> segments();
    int64_t frames() const { return frameCount_; }
    int64_t people();

    // The mean and spread of a piece's frames: pooledDims values.
    static std::vector<double> pooled(const std::vector<double>& sums, int64_t voiced);
    // Average-linkage clusters of `features` (one row each) on the cosine distance, cut at
    // `distance`: a label per row, the labels 0… in order of first row.
    static std::vector<int64_t> averageLinkage(const std::vector<std::vector<double>>& features, double distance);
    // The log-likelihood ratio of one Gaussian (a spread per value) for two sets of frames against
    // one each, from each set's count, sums and sums of squares (as in Piece::sums).
    static double likelihoodRatio(const std::vector<double>& sumsA, int64_t countA, const std::vector<double>& sumsB,
                                  int64_t countB);
    // Each row with the rows' mean taken off and divided by the rows' spread, value by value.
    static std::vector<std::vector<double>> normalised(const std::vector<std::vector<double>>& rows);
    // The mean and spread `normalised` uses for these rows; a spread is never below a twentieth.
    static std::pair<std::vector<double>, std::vector<double>> scale(const std::vector<std::vector<double>>& rows);
    static double cosineDistance(const std::vector<double>& a, const std::vector<double>& b);

private:
    struct Frame {
        float values[cepstra];
        float energy;
        bool voiced;
        bool loud;
    };
    void computeFrames();
    void decideVoicing();
    void closeStretch(int64_t first, int64_t end);
    int64_t placeChange(int64_t found, int64_t first, int64_t end) const;
    const Frame& frame(int64_t index) const { return frames_[static_cast<size_t>(index - base_)]; }
    void addSums(std::vector<double>& sums, int64_t& voiced, int64_t first, int64_t end) const;
    void addLoudSums(std::vector<double>& sums, int64_t& loud, int64_t first, int64_t end) const;
    void cluster();
    std::vector<int64_t> joinedGroups(const std::vector<int64_t>& labels, int64_t groups) const;

    Settings settings_;
    LogMelFrontEnd frontEnd_;
    std::vector<float> dct_;  // cepstra × bands
    std::vector<float> pending_;
    std::deque<Frame> frames_;
    int64_t base_ = 0;             // index of frames_.front()
    int64_t frameCount_ = 0;       // frames with cepstra
    int64_t decided_ = 0;          // frames whose voicing is known
    std::vector<float> energies_;  // every frame's, for the noise and loudness levels
    int64_t stretchFirst_ = -1;    // the open stretch's first voiced frame
    int64_t lastVoiced_ = -1;
    std::vector<Piece> pieces_;
    bool dirty_ = false;
    int64_t nextPerson_ = 0;
    int64_t people_ = 0;
    std::vector<double> windowSums_;  // the change windows' features so far, for their normalisation
    std::vector<double> windowSquares_;
    int64_t windowCount_ = 0;
};

}  // namespace corvane
