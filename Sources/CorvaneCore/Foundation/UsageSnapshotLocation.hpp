#pragma once

#include <filesystem>

namespace corvane {

// Where usage.json lies: directly in the folder named by CORVANE_STATE_HOME whenever that variable
// is present (even empty), else Corvane/usage.json in the Application Support folder. Never fails
// and touches no file. session-names.json lies in the same folder.
std::filesystem::path usageSnapshotDefaultCacheURL();

}  // namespace corvane
