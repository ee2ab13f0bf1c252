#pragma once

#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include "Shelf/ShelfIngest.hpp"

namespace corvane {

// The file operations the shelf's work runs through: moves and copies that never replace, by
// default. Tests hand in a layer that fails on cue.
struct ShelfFileLayer {
    std::function<std::error_code(const std::filesystem::path&, const std::filesystem::path&)> move;
    std::function<std::error_code(const std::filesystem::path&, const std::filesystem::path&)> copy;
    std::function<bool(const std::filesystem::path&)> exists;
    std::function<void(const std::filesystem::path&)> remove;

    static ShelfFileLayer real();
};

// Carries out a plan one item after another, off the main thread; a failed item never stops the
// rest. A move that fails is recovered by what lies where afterwards (ShelfMoveRecovery).
ShelfIngestResult runIngestPlan(const ShelfIngestPlan& plan, const ShelfFileLayer& files);

// Moving shelf items out to another folder (Downloads): each under a name free there, never
// replacing anything (a name taken meanwhile is tried again with the next free one, five tries in
// all). An item counts as moved only when something is at its destination afterwards.
struct ShelfRelocationResult {
    std::vector<std::string> moved;  // the shelf names of the items that moved
    std::vector<ShelfFailure> failures;
    std::string destination;  // the folder's name as the person knows it, for the message
    std::optional<std::string> message() const;
    bool operator==(const ShelfRelocationResult&) const = default;
};
// `names`, when given, holds the name each item wants there (the one it had before it came onto the
// shelf); otherwise each keeps its shelf name.
ShelfRelocationResult relocate(const std::vector<std::filesystem::path>& items, const std::filesystem::path& folder,
                               const std::string& destinationLabel, const ShelfFileLayer& files,
                               const std::vector<std::string>& names = {});

// The names in a folder, hidden ones included; empty when it cannot be listed.
std::set<std::string> namesIn(const std::filesystem::path& folder);

}  // namespace corvane
