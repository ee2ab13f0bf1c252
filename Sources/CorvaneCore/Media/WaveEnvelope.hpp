#pragma once

#include <array>
#include <vector>

namespace corvane {

// Turns five raw band magnitudes into five bar heights between 0.12 and 1: each band is measured
// against its own running peak, which falls back by 3 % per call, and the bars rise quickly and
// fall slowly. Pure; called once per wave tick.
struct WaveEnvelope {
    static constexpr int bandCount = 5;
    static constexpr double attack = 0.35;
    static constexpr double release = 0.82;
    static constexpr double peakDecay = 0.97;
    static constexpr double peakFloor = 0.005;
    static constexpr double minimumLevel = 0.12;

    std::array<double, bandCount> peaks{peakFloor, peakFloor, peakFloor, peakFloor, peakFloor};
    std::array<double, bandCount> levels{minimumLevel, minimumLevel, minimumLevel, minimumLevel, minimumLevel};

    // Takes the band values (missing, negative or non-finite ones count as 0; extra ones are
    // ignored) and gives the new levels.
    std::vector<double> ingest(const std::vector<double>& bands);

    bool operator==(const WaveEnvelope&) const = default;
};

}  // namespace corvane
