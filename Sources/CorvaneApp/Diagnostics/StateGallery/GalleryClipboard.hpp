#pragma once

#include <map>
#include <string>

#include "CorvaneApp/Diagnostics/StateGallery/GalleryState.hpp"

namespace corvane {

// The Clipboard tab over canned clipboard models, by catalogue id.
std::map<std::string, GalleryState::Draw> clipboardDrawings();

}  // namespace corvane
