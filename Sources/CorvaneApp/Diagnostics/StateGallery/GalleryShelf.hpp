#pragma once

#include <optional>
#include <string>
#include <vector>

#include "CorvaneApp/Widgets/Shelf/ShelfModel.hpp"
#include "Foundation/Date.hpp"
#include "Island/DropBoxValues.hpp"

namespace corvane {

// The canned values of the shelf area: a shelf under a home folder that never exists, items dated
// from one fixed moment. Nothing here is created, read or watched.
namespace GalleryShelfCanned {
const std::filesystem::path& root();
Date t0();
// Four plain files, in the order the shelf shows them.
const std::vector<ShelfItem>& files();
// A folder still being measured, and one measured empty.
ShelfItem folder();
ShelfItem emptyFolder();
}  // namespace GalleryShelfCanned

// One canned shelf: what it holds and what the island's drag state says about it.
struct GalleryShelfSetup {
    std::vector<ShelfItem> items;
    std::vector<std::string> ingesting;
    std::optional<std::string> error;
    bool targeted = false;
    std::optional<std::string> rejection;
    std::vector<PictureSource> pictures;
    std::optional<PictureTarget> over;
};

}  // namespace corvane
