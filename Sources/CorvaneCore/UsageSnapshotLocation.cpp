/*
 * Gives the default cache path, usage.json in the state folder.
 */
#include "UsageSnapshotLocation.hpp"

#include "Locations.hpp"

namespace corvane {

std::filesystem::path usageSnapshotDefaultCacheURL() { return locations::stateFolder() / "usage.json"; }

}  // namespace corvane
