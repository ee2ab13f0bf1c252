#include "CorvaneDiarizer/PlainVoices.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <numeric>
#include <set>

namespace corvane {
namespace {

constexpr int kFftSize = 512;
// The noise and loudness levels are read from the last minute of frames.
constexpr size_t kLevelFrames = 6000;
// A stretch of speech with no pause in it is closed after this many frames all the same, so that a
// call in steady noise still gets its voices told apart while it goes on.
constexpr int64_t kLongestStretch = 2000;
// The least spread a value is divided by in the normalisations: a steady sound's pieces are all but
// equal, and divided by their rounding they would be told apart.
constexpr double kLeastSpread = 0.05;
// The least variance a cepstrum's Gaussian is given: a group of steady frames would otherwise be
// infinitely unlike any other.
constexpr double kLeastVariance = 1e-3;

LogMelSettings featureSettings() {
    LogMelSettings settings;
    settings.sampleRate = PlainVoices::sampleRate;
    settings.fftSize = kFftSize;
    settings.hop = PlainVoices::hop;
    settings.windowLength = 400;
    settings.bands = PlainVoices::bands;
    settings.scale = MelScale::htk;
    settings.areaNormalised = false;
    settings.lowestHertz = 20;
    settings.highestHertz = 7600;
    settings.log = MelLog::natural;
    settings.floorStyle = MelFloor::added;
    settings.floor = 1e-8;
    return settings;
}

// The value at `share` of the sorted order of `values` (which it reorders).
float quantile(std::vector<float>& values, double share) {
    if (values.empty()) return 0;
    const auto at = static_cast<size_t>(share * static_cast<double>(values.size() - 1));
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(at), values.end());
    return values[at];
}

}  // namespace

PlainVoices::PlainVoices() : PlainVoices(Settings{}) {}

PlainVoices::PlainVoices(Settings settings)
    : settings_(settings),
      frontEnd_(featureSettings()),
      dct_(static_cast<size_t>(cepstra * bands)),
      windowSums_(pooledDims, 0.0),
      windowSquares_(pooledDims, 0.0) {
    const double pi = 3.14159265358979323846;
    for (int k = 0; k < cepstra; ++k)
        for (int n = 0; n < bands; ++n)
            dct_[static_cast<size_t>(k * bands + n)] =
                static_cast<float>(std::cos(pi / bands * (n + 0.5) * (k + 1)) * std::sqrt(2.0 / bands));
}

void PlainVoices::append(std::span<const float> samples) {
    pending_.insert(pending_.end(), samples.begin(), samples.end());
    computeFrames();
    decideVoicing();
}

void PlainVoices::computeFrames() {
    if (pending_.size() < static_cast<size_t>(kFftSize)) return;
    const auto count = static_cast<int64_t>((pending_.size() - kFftSize) / hop + 1);
    MelFraming framing;
    framing.frames = count;
    framing.first = 0;
    framing.length = static_cast<int64_t>(pending_.size());
    const std::vector<float> logMel = frontEnd_.frameAfterFrame(pending_, framing);
    for (int64_t i = 0; i < count; ++i) {
        const float* mel = logMel.data() + i * bands;
        Frame frame{};
        float energy = 0;
        for (int n = 0; n < bands; ++n) energy += mel[n];
        frame.energy = energy / bands;
        for (int k = 0; k < cepstra; ++k) {
            float sum = 0;
            const float* basis = dct_.data() + k * bands;
            for (int n = 0; n < bands; ++n) sum += basis[n] * mel[n];
            frame.values[k] = sum;
        }
        frames_.push_back(frame);
        energies_.push_back(frame.energy);
        ++frameCount_;
    }
    pending_.erase(pending_.begin(), pending_.begin() + count * hop);
}

void PlainVoices::decideVoicing() {
    const int64_t last = frameCount_;
    if (last <= decided_) return;
    const size_t window = std::min(energies_.size(), kLevelFrames);
    std::vector<float> recent(energies_.end() - static_cast<std::ptrdiff_t>(window), energies_.end());
    const float noise = quantile(recent, 0.1);
    const float loud = quantile(recent, 0.97);
    const float threshold = std::max(static_cast<float>(noise + noiseMargin), static_cast<float>(loud - speechRange));
    const float loudThreshold =
        std::max(static_cast<float>(noise + loudMargin), static_cast<float>(loud - speechRange));
    for (int64_t t = decided_; t < last; ++t) {
        Frame& now = frames_[static_cast<size_t>(t - base_)];
        now.voiced = now.energy > threshold;
        now.loud = now.energy > loudThreshold;
        if (now.voiced) {
            if (stretchFirst_ < 0) stretchFirst_ = t;
            lastVoiced_ = t;
        } else if (stretchFirst_ >= 0 && t - lastVoiced_ >= pauseFrames) {
            closeStretch(stretchFirst_, lastVoiced_ + 1);
            stretchFirst_ = -1;
        }
        if (stretchFirst_ >= 0 && t + 1 - stretchFirst_ >= kLongestStretch) {
            closeStretch(stretchFirst_, t + 1);
            stretchFirst_ = -1;
        }
    }
    decided_ = last;
    // Frames before the open stretch are no longer read.
    const int64_t keep = stretchFirst_ >= 0 ? stretchFirst_ : decided_;
    while (base_ < keep && !frames_.empty()) {
        frames_.pop_front();
        ++base_;
    }
}

void PlainVoices::finish() {
    computeFrames();
    pending_.clear();
    decideVoicing();
    if (stretchFirst_ >= 0) {
        closeStretch(stretchFirst_, lastVoiced_ + 1);
        stretchFirst_ = -1;
    }
}

void PlainVoices::addSums(std::vector<double>& sums, int64_t& voiced, int64_t first, int64_t end) const {
    for (int64_t t = first; t < end; ++t) {
        const Frame& f = frame(t);
        if (!f.voiced) continue;
        ++voiced;
        for (int i = 0; i < cepstra; ++i) {
            sums[static_cast<size_t>(i)] += f.values[i];
            sums[static_cast<size_t>(cepstra + i)] += static_cast<double>(f.values[i]) * f.values[i];
        }
    }
}

void PlainVoices::addLoudSums(std::vector<double>& sums, int64_t& loud, int64_t first, int64_t end) const {
    for (int64_t t = first; t < end; ++t) {
        const Frame& f = frame(t);
        if (!f.voiced || !f.loud) continue;
        ++loud;
        for (int i = 0; i < cepstra; ++i) {
            sums[static_cast<size_t>(i)] += f.values[i];
            sums[static_cast<size_t>(cepstra + i)] += static_cast<double>(f.values[i]) * f.values[i];
        }
    }
}

std::vector<double> PlainVoices::pooled(const std::vector<double>& sums, int64_t voiced) {
    std::vector<double> out(pooledDims, 0.0);
    if (voiced <= 0) return out;
    const auto n = static_cast<double>(voiced);
    for (int i = 0; i < cepstra; ++i) {
        const double mean = sums[static_cast<size_t>(i)] / n;
        out[static_cast<size_t>(i)] = mean;
        out[static_cast<size_t>(cepstra + i)] =
            std::sqrt(std::max(0.0, sums[static_cast<size_t>(cepstra + i)] / n - mean * mean));
    }
    return out;
}

void PlainVoices::closeStretch(int64_t first, int64_t end) {
    if (end <= first) return;
    // The distance between the windows either side of each point the step reaches.
    std::vector<int64_t> points;
    std::vector<std::vector<double>> lefts;
    std::vector<std::vector<double>> rights;
    for (int64_t p = first + changeWindow; p + changeWindow <= end; p += changeStep) {
        std::vector<double> left(pooledDims, 0.0);
        std::vector<double> right(pooledDims, 0.0);
        int64_t leftVoiced = 0;
        int64_t rightVoiced = 0;
        addSums(left, leftVoiced, p - changeWindow, p);
        addSums(right, rightVoiced, p, p + changeWindow);
        if (leftVoiced < changeVoiced || rightVoiced < changeVoiced) continue;
        points.push_back(p);
        lefts.push_back(pooled(left, leftVoiced));
        rights.push_back(pooled(right, rightVoiced));
        for (size_t i = 0; i < pooledDims; ++i) {
            windowSums_[i] += lefts.back()[i];
            windowSquares_[i] += lefts.back()[i] * lefts.back()[i];
        }
        ++windowCount_;
    }
    std::vector<int64_t> cuts;
    if (!points.empty() && windowCount_ > 1) {
        const auto n = static_cast<double>(windowCount_);
        std::vector<double> mean(pooledDims);
        std::vector<double> spread(pooledDims);
        for (size_t i = 0; i < pooledDims; ++i) mean[i] = windowSums_[i] / n;
        for (size_t i = 0; i < pooledDims; ++i)
            spread[i] = std::max(std::sqrt(std::max(0.0, windowSquares_[i] / n - mean[i] * mean[i])), kLeastSpread);
        const auto scaled = [&](std::vector<double> v) {
            for (size_t i = 0; i < pooledDims; ++i) v[i] = (v[i] - mean[i]) / spread[i];
            return v;
        };
        std::vector<double> distance(points.size());
        for (size_t i = 0; i < points.size(); ++i) distance[i] = cosineDistance(scaled(lefts[i]), scaled(rights[i]));
        std::vector<size_t> peaks;
        for (size_t i = 0; i < points.size(); ++i) {
            const bool above = distance[i] > settings_.changeDistance;
            const bool left = i == 0 || distance[i] >= distance[i - 1];
            const bool right = i + 1 == points.size() || distance[i] >= distance[i + 1];
            if (above && left && right) peaks.push_back(i);
        }
        std::sort(peaks.begin(), peaks.end(), [&](size_t a, size_t b) { return distance[a] > distance[b]; });
        for (size_t i : peaks) {
            const int64_t p = points[i];
            if (std::all_of(cuts.begin(), cuts.end(), [&](int64_t c) { return std::abs(c - p) >= changeSpacing; }))
                cuts.push_back(p);
        }
        std::sort(cuts.begin(), cuts.end());
    }
    // Each piece is told by its frames between the cuts on the step, and shown between the cuts
    // placed on the frame. Placed on the frame, a cut inside one voice moves to where its two sides
    // differ most, and pieces described from there drew one voice apart into two people on the
    // clips; the cuts on the step lie near enough to a change for its voice to be told.
    std::vector<int64_t> shown;
    for (int64_t cut : cuts) {
        const int64_t least = shown.empty() ? first + 1 : shown.back() + 1;
        shown.push_back(std::clamp(placeChange(cut, first, end), least, std::max(least, end - 1)));
    }
    cuts.push_back(end);
    shown.push_back(end);
    int64_t from = first;
    int64_t shownFrom = first;
    for (size_t i = 0; i < cuts.size(); ++i) {
        Piece piece;
        piece.first = shownFrom;
        piece.end = shown[i];
        piece.sums.assign(pooledDims, 0.0);
        addSums(piece.sums, piece.voiced, from, cuts[i]);
        piece.loudSums.assign(pooledDims, 0.0);
        addLoudSums(piece.loudSums, piece.loud, from, cuts[i]);
        if (piece.voiced > 0) pieces_.push_back(std::move(piece));
        from = cuts[i];
        shownFrom = shown[i];
    }
    dirty_ = true;
}

double PlainVoices::likelihoodRatio(const std::vector<double>& sumsA, int64_t countA, const std::vector<double>& sumsB,
                                    int64_t countB) {
    if (countA <= 0 || countB <= 0) return 0;
    const size_t dims = std::min(sumsA.size(), sumsB.size()) / 2;
    // n/2 · Σ log variance of the frames' Gaussian: a set's part of its log-likelihood, constants left out.
    const auto spreadTerm = [dims](const double* sums, const double* squares, double n) {
        double total = 0;
        for (size_t i = 0; i < dims; ++i) {
            const double mean = sums[i] / n;
            total += std::log(std::max(squares[i] / n - mean * mean, kLeastVariance));
        }
        return n / 2 * total;
    };
    std::vector<double> both(2 * dims);
    for (size_t i = 0; i < 2 * dims; ++i) both[i] = sumsA[i] + sumsB[i];
    const auto a = static_cast<double>(countA);
    const auto b = static_cast<double>(countB);
    return spreadTerm(both.data(), both.data() + dims, a + b) - spreadTerm(sumsA.data(), sumsA.data() + dims, a) -
           spreadTerm(sumsB.data(), sumsB.data() + dims, b);
}

int64_t PlainVoices::placeChange(int64_t found, int64_t first, int64_t end) const {
    // The wide windows tell that the voice changes near `found`, but their distance stays high
    // over much of a window's length, so its peak lies up to half a second or more off the change.
    // Here every frame near it is split in two at each voiced frame in reach, and the split kept
    // is the one whose two sides' means lie farthest apart, each cepstrum measured in the spread of
    // all the frames and weighed by n₁n₂/n: the likelihood ratio of two Gaussians against one with
    // the same diagonal spread. A ratio that lets each side have its own spread too placed the
    // changes of the tuning clips a little worse.
    const int64_t from = std::max(first, found - placeWindow);
    const int64_t to = std::min(end, found + placeWindow);
    std::vector<int64_t> at;  // the voiced frames
    std::vector<double> running(2 * cepstra, 0.0);
    std::vector<double> before;  // per voiced frame, the sums and sums of squares of the ones before it
    before.reserve(static_cast<size_t>(to - from + 1) * 2 * cepstra);
    for (int64_t t = from; t < to; ++t) {
        const Frame& f = frame(t);
        if (!f.voiced) continue;
        at.push_back(t);
        before.insert(before.end(), running.begin(), running.end());
        for (int i = 0; i < cepstra; ++i) {
            running[static_cast<size_t>(i)] += f.values[i];
            running[static_cast<size_t>(cepstra + i)] += static_cast<double>(f.values[i]) * f.values[i];
        }
    }
    before.insert(before.end(), running.begin(), running.end());
    const auto n = static_cast<int64_t>(at.size());
    if (n < 2 * placeVoiced) return found;
    const double all = static_cast<double>(n);
    std::vector<double> spread(cepstra);
    for (size_t i = 0; i < cepstra; ++i) {
        const double mean = running[i] / all;
        spread[i] = std::max(running[cepstra + i] / all - mean * mean, kLeastSpread * kLeastSpread);
    }
    int64_t best = found;
    double farthest = -1;
    for (int64_t k = placeVoiced; k + placeVoiced <= n; ++k) {
        const int64_t place = at[static_cast<size_t>(k)];
        if (std::abs(place - found) > placeReach) continue;
        const double* split = before.data() + k * 2 * cepstra;
        const double left = static_cast<double>(k);
        const double right = all - left;
        double apart = 0;
        for (size_t i = 0; i < cepstra; ++i) {
            const double d = split[i] / left - (running[i] - split[i]) / right;
            apart += d * d / spread[i];
        }
        apart *= left * right / all;
        if (apart > farthest) {
            farthest = apart;
            best = place;
        }
    }
    return farthest / all / cepstra < placeApart ? found : best;
}

double PlainVoices::cosineDistance(const std::vector<double>& a, const std::vector<double>& b) {
    double dot = 0;
    double aa = 0;
    double bb = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
        dot += a[i] * b[i];
        aa += a[i] * a[i];
        bb += b[i] * b[i];
    }
    if (aa <= 0 || bb <= 0) return 1;
    return 1 - dot / std::sqrt(aa * bb);
}

std::pair<std::vector<double>, std::vector<double>> PlainVoices::scale(const std::vector<std::vector<double>>& rows) {
    const size_t dims = rows.empty() ? 0 : rows.front().size();
    const auto n = static_cast<double>(rows.size());
    std::vector<double> mean(dims, 0.0);
    std::vector<double> spread(dims, 0.0);
    for (const auto& row : rows)
        for (size_t i = 0; i < dims; ++i) mean[i] += row[i] / n;
    for (const auto& row : rows)
        for (size_t i = 0; i < dims; ++i) spread[i] += (row[i] - mean[i]) * (row[i] - mean[i]) / n;
    for (double& s : spread) s = std::max(std::sqrt(s), kLeastSpread);
    return {mean, spread};
}

std::vector<std::vector<double>> PlainVoices::normalised(const std::vector<std::vector<double>>& rows) {
    const auto [mean, spread] = scale(rows);
    std::vector<std::vector<double>> out = rows;
    for (auto& row : out)
        for (size_t i = 0; i < row.size(); ++i) row[i] = (row[i] - mean[i]) / spread[i];
    return out;
}

std::vector<int64_t> PlainVoices::averageLinkage(const std::vector<std::vector<double>>& features, double distance) {
    const size_t n = features.size();
    std::vector<int64_t> labels(n, 0);
    if (n <= 1) return labels;
    std::vector<double> d(n * n, 0.0);
    for (size_t i = 0; i < n; ++i)
        for (size_t j = i + 1; j < n; ++j) d[i * n + j] = d[j * n + i] = cosineDistance(features[i], features[j]);
    std::vector<double> size(n, 1.0);
    std::vector<bool> active(n, true);
    std::vector<size_t> parent(n);
    std::iota(parent.begin(), parent.end(), 0);
    std::vector<size_t> nearest(n, 0);
    std::vector<double> nearestDistance(n, std::numeric_limits<double>::infinity());
    const auto findNearest = [&](size_t i) {
        nearestDistance[i] = std::numeric_limits<double>::infinity();
        for (size_t k = 0; k < n; ++k)
            if (k != i && active[k] && d[i * n + k] < nearestDistance[i]) {
                nearestDistance[i] = d[i * n + k];
                nearest[i] = k;
            }
    };
    for (size_t i = 0; i < n; ++i) findNearest(i);
    for (size_t merges = 0; merges + 1 < n; ++merges) {
        size_t i = n;
        for (size_t k = 0; k < n; ++k)
            if (active[k] && (i == n || nearestDistance[k] < nearestDistance[i])) i = k;
        if (i == n || nearestDistance[i] > distance) break;
        const size_t j = nearest[i];
        for (size_t k = 0; k < n; ++k) {
            if (!active[k] || k == i || k == j) continue;
            const double merged = (size[i] * d[i * n + k] + size[j] * d[j * n + k]) / (size[i] + size[j]);
            d[i * n + k] = d[k * n + i] = merged;
        }
        size[i] += size[j];
        active[j] = false;
        parent[j] = i;
        for (size_t k = 0; k < n; ++k) {
            if (!active[k]) continue;
            if (k == i || nearest[k] == i || nearest[k] == j)
                findNearest(k);
            else if (d[k * n + i] < nearestDistance[k]) {
                nearestDistance[k] = d[k * n + i];
                nearest[k] = i;
            }
        }
    }
    std::map<size_t, int64_t> numbered;
    for (size_t r = 0; r < n; ++r) {
        size_t root = r;
        while (parent[root] != root) root = parent[root];
        auto [at, added] = numbered.emplace(root, static_cast<int64_t>(numbered.size()));
        labels[r] = at->second;
    }
    return labels;
}

void PlainVoices::cluster() {
    dirty_ = false;
    if (pieces_.empty()) {
        people_ = 0;
        return;
    }
    std::vector<size_t> linked;
    for (size_t i = 0; i < pieces_.size(); ++i)
        if (pieces_[i].voiced >= linkVoiced) linked.push_back(i);
    if (linked.empty()) {
        linked.resize(pieces_.size());
        std::iota(linked.begin(), linked.end(), 0);
    }
    std::vector<std::vector<double>> all;
    all.reserve(pieces_.size());
    for (const Piece& piece : pieces_) all.push_back(pooled(piece.sums, piece.voiced));
    // The normalisation is the linked pieces' (the short ones' features are rough), applied to all.
    std::vector<std::vector<double>> rows;
    for (size_t i : linked) rows.push_back(all[i]);
    const auto [mean, spread] = scale(rows);
    for (auto& row : all)
        for (size_t i = 0; i < pooledDims; ++i) row[i] = (row[i] - mean[i]) / spread[i];
    std::vector<std::vector<double>> linkedRows;
    for (size_t i : linked) linkedRows.push_back(all[i]);
    // Normalised over a handful of pieces, any two lie far apart (two are always opposite), so
    // so few are one person until more are heard.
    const std::vector<int64_t> linkedLabels = linked.size() < fewestToTell
                                                  ? std::vector<int64_t>(linked.size(), 0)
                                                  : averageLinkage(linkedRows, settings_.linkDistance);
    const int64_t clusters = linkedLabels.empty() ? 0 : *std::max_element(linkedLabels.begin(), linkedLabels.end()) + 1;
    std::vector<int64_t> labels(pieces_.size(), -1);
    for (size_t r = 0; r < linked.size(); ++r) labels[linked[r]] = linkedLabels[r];
    // The short pieces join the voice whose pieces lie nearest them on average.
    for (size_t i = 0; i < pieces_.size(); ++i) {
        if (labels[i] >= 0) continue;
        std::vector<double> sum(static_cast<size_t>(clusters), 0.0);
        std::vector<double> count(static_cast<size_t>(clusters), 0.0);
        for (size_t r = 0; r < linked.size(); ++r) {
            sum[static_cast<size_t>(linkedLabels[r])] += cosineDistance(all[i], linkedRows[r]);
            count[static_cast<size_t>(linkedLabels[r])] += 1;
        }
        int64_t best = 0;
        for (int64_t c = 1; c < clusters; ++c)
            if (sum[static_cast<size_t>(c)] / count[static_cast<size_t>(c)] <
                sum[static_cast<size_t>(best)] / count[static_cast<size_t>(best)])
                best = c;
        labels[i] = best;
    }
    labels = joinedGroups(labels, clusters);
    const int64_t people = labels.empty() ? 0 : *std::max_element(labels.begin(), labels.end()) + 1;
    // Person numbers carry over from the last clustering by the voiced frames each cluster shares
    // with each earlier person, the largest shares first.
    std::map<std::pair<int64_t, int64_t>, int64_t> shared;  // (cluster, person) → frames
    for (size_t i = 0; i < pieces_.size(); ++i)
        if (pieces_[i].person >= 0) shared[{labels[i], pieces_[i].person}] += pieces_[i].voiced;
    std::vector<std::pair<int64_t, std::pair<int64_t, int64_t>>> byShare;
    for (const auto& [key, frames] : shared) byShare.push_back({frames, key});
    std::sort(byShare.begin(), byShare.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    std::map<int64_t, int64_t> personOf;
    std::set<int64_t> taken;
    for (const auto& [frames, key] : byShare) {
        if (personOf.count(key.first) || taken.count(key.second)) continue;
        personOf[key.first] = key.second;
        taken.insert(key.second);
    }
    for (int64_t c = 0; c < people; ++c)
        if (!personOf.count(c)) personOf[c] = nextPerson_++;
    for (size_t i = 0; i < pieces_.size(); ++i) pieces_[i].person = personOf[labels[i]];
    people_ = people;
}

std::vector<int64_t> PlainVoices::joinedGroups(const std::vector<int64_t>& labels, int64_t groups) const {
    const auto n = static_cast<size_t>(groups);
    std::vector<std::vector<double>> sums(n, std::vector<double>(pooledDims, 0.0));
    std::vector<int64_t> counts(n, 0);
    for (size_t i = 0; i < pieces_.size(); ++i) {
        const auto g = static_cast<size_t>(labels[i]);
        for (size_t k = 0; k < pooledDims; ++k) sums[g][k] += pieces_[i].loudSums[k];
        counts[g] += pieces_[i].loud;
    }
    // Below zero, two groups are one voice: their ratio is within the penalty or small per frame.
    // The penalty's part is taken per frame too, so that the pair most plainly one voice joins first.
    const auto cost = [&](size_t a, size_t b) {
        if (counts[a] <= 0 || counts[b] <= 0) return -std::numeric_limits<double>::infinity();
        const auto frames = static_cast<double>(counts[a] + counts[b]);
        const double ratio = likelihoodRatio(sums[a], counts[a], sums[b], counts[b]);
        const double penalty = settings_.penaltyWeight * cepstra * std::log(frames);
        return std::min((ratio - penalty) / frames, ratio / frames - settings_.leastDifference);
    };
    std::vector<double> costs(n * n, std::numeric_limits<double>::infinity());
    for (size_t a = 0; a < n; ++a)
        for (size_t b = a + 1; b < n; ++b) costs[a * n + b] = cost(a, b);
    std::vector<size_t> joinedTo(n);
    std::iota(joinedTo.begin(), joinedTo.end(), 0);
    std::vector<bool> active(n, true);
    for (;;) {
        size_t bestA = n;
        size_t bestB = n;
        for (size_t a = 0; a < n; ++a)
            for (size_t b = a + 1; b < n; ++b)
                if (active[a] && active[b] && (bestA == n || costs[a * n + b] < costs[bestA * n + bestB])) {
                    bestA = a;
                    bestB = b;
                }
        if (bestA == n || costs[bestA * n + bestB] > 0) break;
        for (size_t k = 0; k < pooledDims; ++k) sums[bestA][k] += sums[bestB][k];
        counts[bestA] += counts[bestB];
        active[bestB] = false;
        joinedTo[bestB] = bestA;
        for (size_t k = 0; k < n; ++k)
            if (active[k] && k != bestA) costs[std::min(k, bestA) * n + std::max(k, bestA)] = cost(bestA, k);
    }
    std::map<size_t, int64_t> numbered;
    std::vector<int64_t> out(labels.size());
    for (size_t i = 0; i < labels.size(); ++i) {
        size_t root = static_cast<size_t>(labels[i]);
        while (joinedTo[root] != root) root = joinedTo[root];
        out[i] = numbered.emplace(root, static_cast<int64_t>(numbered.size())).first->second;
    }
    return out;
}

const std::vector<PlainVoices::Piece>& PlainVoices::pieces() {
    if (dirty_) cluster();
    return pieces_;
}

int64_t PlainVoices::people() {
    if (dirty_) cluster();
    return people_;
}

std::vector<DiarizerSegment> PlainVoices::segments() {
    // The numbers a call shows go in the order the voices were first heard: Person 1 is the first
    // voice, whichever cluster kept the number the first few pieces had together.
    std::vector<const Piece*> inTime;
    for (const Piece& piece : pieces()) inTime.push_back(&piece);
    std::stable_sort(inTime.begin(), inTime.end(), [](const Piece* a, const Piece* b) { return a->first < b->first; });
    // A blip too short to take part in the linkage (a click as the call connects) is no voice's
    // first word: the listener drops its span, and whichever voice it joined would be Person 1.
    std::vector<int64_t> heardFirst;
    for (bool longOnly : {true, false})
        for (const Piece* piece : inTime)
            if ((!longOnly || piece->voiced >= linkVoiced) &&
                std::find(heardFirst.begin(), heardFirst.end(), piece->person) == heardFirst.end())
                heardFirst.push_back(piece->person);
    std::vector<int64_t> numbers = heardFirst;
    std::sort(numbers.begin(), numbers.end());
    std::map<int64_t, int64_t> shown;
    for (size_t i = 0; i < heardFirst.size(); ++i) shown[heardFirst[i]] = numbers[i];
    std::vector<DiarizerSegment> out;
    for (const Piece& piece : pieces())
        out.push_back({shown[piece.person], static_cast<float>(static_cast<double>(piece.first) * frameSeconds),
                       static_cast<float>(static_cast<double>(piece.end) * frameSeconds)});
    return out;
}

}  // namespace corvane
