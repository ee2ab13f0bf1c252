/*
 * Joins the file name onto the folder that locations::stateFolder() works out.
 */
#include "Foundation/UsageSnapshotLocation.hpp"

#include "Foundation/Locations.hpp"

namespace corvane {

std::filesystem::path usageSnapshotDefaultCacheURL() { return locations::stateFolder() / "usage.json"; }

}  // namespace corvane
