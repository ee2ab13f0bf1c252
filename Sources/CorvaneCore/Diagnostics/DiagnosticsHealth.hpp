#pragma once

#include <optional>
#include <string>
#include <vector>

#include "Diagnostics/DiagnosticsReport.hpp"

namespace corvane {

// The support report graded into rows a person can act on: each hook, each permission, updates
// and, while on, secure input; a fault names where it is fixed.
struct DiagnosticsHealth {
    enum class Severity { fact, fault, unknown };
    enum class Remedy { agentsSettings, permissionsSettings, updateSettings };

    struct Row {
        std::string title;
        std::string detail;
        Severity severity = Severity::fact;
        std::optional<Remedy> remedy;
        bool operator==(const Row&) const = default;
        const std::string& id() const { return title; }
    };

    std::vector<Row> rows;
    bool operator==(const DiagnosticsHealth&) const = default;

    static DiagnosticsHealth from(const DiagnosticsReport& report);

    std::vector<Row> faults() const;
    bool isHealthy() const { return faults().empty(); }
    // One sentence about the rows that may or may not matter, for a card without faults.
    std::string healthySummary() const;
};

}  // namespace corvane
