#pragma once

#include <map>
#include <string>

#include "CorvaneApp/Diagnostics/StateGallery/GalleryState.hpp"

namespace corvane {

// The sound card from canned outputs and levels, by catalogue id. Nothing here reaches a model or
// the person's settings.
std::map<std::string, GalleryState::Draw> soundDrawings();

}  // namespace corvane
