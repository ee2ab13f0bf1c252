#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "Shelf/PictureCopies.hpp"

// Dropped files and folders packed into one zip archive. Blocking, without state.
namespace corvane::DropBundleWork {

// Writes a new zip archive at `at` (never replacing a file there). One input is the archive's
// single top entry under its own name, a folder with everything inside it; several inputs go
// into one folder named after the archive (its name without extension), each under its own name
// or, when that name is taken (letter case ignored), the name with " 2", " 3" … before its
// extension. Symbolic links are stored as links and never followed, so a link in a dropped folder
// cannot pull the files it points at into the archive; sockets and pipes are left out.
// Throws `DropWork::Failure` unreadable for no inputs, for picture data among them, or for an
// input of several that cannot be read; unwritable when a single input cannot be read or the
// archive cannot be written. A failed archive leaves nothing at `at`.
void zip(const std::vector<PictureInput>& inputs, const std::filesystem::path& at);

// The names of several inputs inside the archive's folder, in the inputs' order.
std::vector<std::string> memberNames(const std::vector<std::string>& names);

}  // namespace corvane::DropBundleWork
