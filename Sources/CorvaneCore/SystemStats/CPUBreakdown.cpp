/*
 * Turns CPU seconds per process group into the few lines of the breakdown. shares() converts
 * seconds to percent of the whole machine, rank() filters, orders and folds them into one Fit per
 * row count, fitted() cuts that list to the room at hand, and displayedPercents() makes whole
 * numbers of the result. The last Fit is the one in force, so dropping fits from the end is how a
 * layout is chosen. The ranker carries order and leftover state between readings, so successive
 * readings belong in the same ranker, until forget() starts afresh.
 */
#include "SystemStats/CPUBreakdown.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

#include "Text/Localization.hpp"

namespace corvane {
namespace {

std::string lowerName(const CPUBreakdown::Line& line) {
    std::string name = line.group() ? line.group()->name : std::string();
    for (char& c : name)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return name;
}

double sumOf(const std::vector<CPUBreakdown::Line>& lines) {
    double sum = 0;
    for (const auto& line : lines) sum += line.share;
    return sum;
}

}  // namespace

// A group's key contains a colon, so this plain word can't collide with one.
std::string CPUBreakdown::Line::id() const { return group() ? group()->key() : std::string("leftover"); }

const std::string& CPUBreakdown::backgroundName() {
    static const std::string name = l10n::tr("System & background");
    return name;
}

const std::string& CPUBreakdown::everythingElseName() {
    static const std::string name = l10n::tr("Everything else");
    return name;
}

// The static empty vector gives the returned reference something to refer to when there are no
// fits.
const std::vector<CPUBreakdown::Line>& CPUBreakdown::lines() const {
    static const std::vector<Line> none;
    return fits.empty() ? none : fits.back().lines;
}

const std::string& CPUBreakdown::leftoverName() const {
    return leftoverHoldsApps() ? everythingElseName() : backgroundName();
}

std::string CPUBreakdown::name(const Line& line) const { return line.group() ? line.group()->name : leftoverName(); }

// Because fits[k - 1] is made for k rows, keeping the first maxLines entries puts the right one
// last. Zero or less leaves no fits and so no lines.
CPUBreakdown CPUBreakdown::fitted(int maxLines) const {
    if (maxLines >= int(fits.size())) return *this;
    CPUBreakdown copy = *this;
    copy.fits.resize(size_t(std::max(maxLines, 0)));
    return copy;
}

double CPUBreakdown::clampedPercent(double percent) {
    if (std::isnan(percent) || percent < 0) return 0;
    return std::min(percent, 100.0);
}

int CPUBreakdown::displayedPercent(double percent) { return int(std::round(clampedPercent(percent))); }

// Rounds by largest remainder, so that the numbers add up to the rounded headline where possible.
// With a headline of 10 and shares of 4.6, 3.3 and 2.1, the floors 4, 3 and 2 make 9; the one
// missing point goes to 4.6, giving 5, 3 and 2.
std::vector<int> CPUBreakdown::displayedPercents() const {
    const auto& shown = lines();
    const int target = displayedPercent(headline);
    std::vector<int> floors;
    std::vector<double> remainders;
    int sum = 0;
    for (const auto& line : shown) {
        const double share = std::max(line.share, 0.0);
        const int floor = int(std::floor(share));
        floors.push_back(floor);
        remainders.push_back(share - floor);
        sum += floor;
    }
    std::vector<size_t> order(floors.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return remainders[a] > remainders[b]; });
    const int missing = std::max(target - sum, 0);
    int raised = 0;
    for (size_t at : order) {
        // A share is not raised past its ordinary rounding just to reach the sum: 2.4 and 2.4
        // under a headline of 4.8 stay 2 and 2, though the headline shows 5.
        if (raised >= missing || remainders[at] < 0.5) break;
        ++floors[at];
        ++raised;
    }
    return floors;
}

std::unordered_map<ProcessGroup, double> CPUBreakdown::shares(const std::unordered_map<ProcessGroup, double>& seconds,
                                                              double window, int processors) {
    std::unordered_map<ProcessGroup, double> result;
    // Written as a negation so that a NaN window is turned away too.
    if (!(window > 0) || processors <= 0) return result;
    for (const auto& [group, used] : seconds)
        if (std::isfinite(used) && used > 0) result[group] = used / (window * processors) * 100;
    return result;
}

// Drops lines from the end until the rest fit together with the leftover row they may need.
// Dropping can itself create that row: with a headline of 30, shares 15, 10 and 5 and two rows,
// losing the 5 still needs three rows, so the 10 goes too, leaving 15 and a leftover of 15.
CPUBreakdown::Fit CPUBreakdown::fold(std::vector<Line> lines, double headline, int maxLines) {
    bool dropped = false;
    while (!lines.empty()) {
        const double leftover = headline - sumOf(lines);
        const int needed = int(lines.size()) + (leftover >= 1 ? 1 : 0);
        if (maxLines >= needed) break;
        lines.pop_back();
        dropped = true;
        // When not even the first line fits with its leftover, nothing is shown; a leftover alone
        // appears only if there were no lines to begin with.
        if (lines.empty()) return {{}, true};
    }
    const double leftover = std::max(headline - sumOf(lines), 0.0);
    if (leftover >= 1) lines.push_back({Line::Leftover{}, leftover});
    return {std::move(lines), dropped};
}

// Picks the next line from those within the hysteresis of the highest remaining share, preferring
// the earlier place in `previous`. If B led A, B at 10 stays ahead of A at 10.5 but falls behind A
// at 11.2. Being "close enough" is not transitive, so this can't be a comparator for std::sort.
std::vector<CPUBreakdown::Line> CPUBreakdownRanker::stableOrder(std::vector<CPUBreakdown::Line> lines,
                                                                const std::vector<std::string>& previous) {
    std::map<std::string, size_t> place;
    for (size_t i = 0; i < previous.size(); ++i) place.emplace(previous[i], i);
    const auto placeOf = [&](const CPUBreakdown::Line& line) {
        auto found = place.find(line.id());
        return found == place.end() ? std::numeric_limits<size_t>::max() : found->second;
    };
    const auto before = [&](const CPUBreakdown::Line& a, const CPUBreakdown::Line& b) {
        if (placeOf(a) != placeOf(b)) return placeOf(a) < placeOf(b);
        if (a.share != b.share) return a.share > b.share;
        const std::string an = lowerName(a), bn = lowerName(b);
        if (an != bn) return an < bn;
        return a.id() < b.id();
    };
    std::vector<CPUBreakdown::Line> result;
    while (!lines.empty()) {
        double top = -std::numeric_limits<double>::infinity();
        for (const auto& line : lines) top = std::max(top, line.share);
        // The size stands for "none yet". Shares must be finite, as rank() ensures, so that the
        // top line passes the test and `best` ends as a valid index.
        size_t best = lines.size();
        for (size_t i = 0; i < lines.size(); ++i)
            if (lines[i].share > top - CPUBreakdown::hysteresis &&
                (best == lines.size() || before(lines[i], lines[best])))
                best = i;
        result.push_back(lines[best]);
        lines.erase(lines.begin() + long(best));
    }
    return result;
}

CPUBreakdown CPUBreakdownRanker::rank(const std::unordered_map<ProcessGroup, double>& shares, double headline) {
    if (std::isnan(headline) || headline < 0) headline = 0;
    headline = std::min(headline, 100.0);
    double sum = 0;
    std::vector<std::pair<ProcessGroup, double>> kept;
    for (const auto& [group, share] : shares)
        if (std::isfinite(share) && share > 0) {
            kept.emplace_back(group, share);
            sum += share;
        }
    // Shares adding up to more than the headline are shrunk to it: 30 and 20 under 40 become 24
    // and 16. They are not scaled up; a shortfall goes to the leftover.
    const double scale = (sum > 0 && headline < sum) ? headline / sum : 1;
    std::vector<CPUBreakdown::Line> candidates;
    for (const auto& [group, share] : kept)
        if (scale * share >= CPUBreakdown::threshold) candidates.push_back({group, scale * share});
    candidates = stableOrder(std::move(candidates), candidateOrder_);
    // Remembered before the cut, so that a group just below the visible ones keeps its place for
    // the next reading.
    candidateOrder_.clear();
    for (const auto& line : candidates) candidateOrder_.push_back(line.id());
    const bool cut = candidates.size() > CPUBreakdown::maximumApps;
    if (cut) candidates.resize(CPUBreakdown::maximumApps);
    CPUBreakdown breakdown;
    breakdown.headline = headline;
    std::vector<bool> held;
    for (int k = 1; k <= CPUBreakdown::maximumLines; ++k) {
        CPUBreakdown::Fit fit = CPUBreakdown::fold(candidates, headline, k);
        // Once a row count's leftover has held an app it stays marked until forget(), which keeps
        // the leftover's name from flipping between readings.
        const bool wasHeld = size_t(k - 1) < heldApps_.size() && heldApps_[size_t(k - 1)];
        fit.leftoverHoldsApps = fit.leftoverHoldsApps || cut || wasHeld;
        held.push_back(fit.leftoverHoldsApps);
        breakdown.fits.push_back(std::move(fit));
    }
    heldApps_ = std::move(held);
    return breakdown;
}

void CPUBreakdownRanker::forget() {
    candidateOrder_.clear();
    heldApps_.clear();
}

}  // namespace corvane
