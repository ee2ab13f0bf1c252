#pragma once

#include <map>
#include <string>

#include "CorvaneApp/Diagnostics/StateGallery/GalleryState.hpp"

namespace corvane {

// The Calls tab's states drawn by the real card over canned calls, keyed by state id.
std::map<std::string, GalleryState::Draw> callsDrawings();

}  // namespace corvane
