#pragma once

#include <filesystem>

namespace corvane {

// The drop box writes each output in a private ".corvane-work-XXXXXX" folder inside the shelf
// folder and removes it when the job ends; a run that was killed leaves it behind. At launch no job
// runs yet, so every such folder left in `shelf` is removed with what it holds. Only real folders
// of that name go (a link of that name, or a file, is not ours); answers how many were removed.
int removeStaleWorkFolders(const std::filesystem::path& shelf);

}  // namespace corvane
