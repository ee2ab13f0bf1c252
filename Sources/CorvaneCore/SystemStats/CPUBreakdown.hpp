#pragma once

#include <optional>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

#include "SystemStats/ProcessGroup.hpp"

namespace corvane {

// The busiest process groups under the CPU ring, each with its share of the whole machine, and one
// leftover line for the rest; worked out ahead for every row count the card may give it.
struct CPUBreakdown {
    struct Line {
        struct Leftover {
            bool operator==(const Leftover&) const = default;
        };
        std::variant<ProcessGroup, Leftover> kind;
        double share = 0;

        std::string id() const;
        const ProcessGroup* group() const { return std::get_if<ProcessGroup>(&kind); }
        bool isLeftover() const { return std::holds_alternative<Leftover>(kind); }
        bool operator==(const Line& other) const { return id() == other.id() && share == other.share; }
    };
    struct Fit {
        std::vector<Line> lines;
        bool leftoverHoldsApps = false;
        bool operator==(const Fit&) const = default;
    };

    double headline = 0;
    std::vector<Fit> fits;  // fits[k - 1]: at most k rows

    static constexpr double threshold = 1.0;
    static constexpr double hysteresis = 1.0;
    static constexpr size_t maximumApps = 3;
    static constexpr int maximumLines = 4;
    // "System & background" and "Everything else", localized.
    static const std::string& backgroundName();
    static const std::string& everythingElseName();

    const std::vector<Line>& lines() const;
    bool leftoverHoldsApps() const { return !fits.empty() && fits.back().leftoverHoldsApps; }
    bool isEmpty() const { return lines().empty(); }
    const std::string& leftoverName() const;
    std::string name(const Line& line) const;

    CPUBreakdown fitted(int maxLines) const;
    std::vector<int> displayedPercents() const;

    static std::unordered_map<ProcessGroup, double> shares(const std::unordered_map<ProcessGroup, double>& seconds,
                                                           double window, int processors);
    static int displayedPercent(double percent);
    static double clampedPercent(double percent);
    static Fit fold(std::vector<Line> lines, double headline, int maxLines);

    bool operator==(const CPUBreakdown&) const = default;
};

// Ranks the shares of each reading and keeps the order of the lines steady from one reading to the
// next, so rows do not swap while two groups use about the same.
class CPUBreakdownRanker {
public:
    CPUBreakdown rank(const std::unordered_map<ProcessGroup, double>& shares, double headline);
    void forget();
    static std::vector<CPUBreakdown::Line> stableOrder(std::vector<CPUBreakdown::Line> lines,
                                                       const std::vector<std::string>& previous);

private:
    std::vector<std::string> candidateOrder_;
    std::vector<bool> heldApps_;
};

}  // namespace corvane
