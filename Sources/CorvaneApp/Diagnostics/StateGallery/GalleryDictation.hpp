#pragma once

#include <map>
#include <string>

#include "CorvaneApp/Diagnostics/StateGallery/GalleryState.hpp"
#include "CorvaneApp/IslandModel/IslandDictationValues.hpp"

namespace corvane {

// The dictation overlay's values in each moment of a hold, by state id, made anew at each call.
std::map<std::string, DictationOverlayValues> galleryDictationMoments();

// The overlay in those moments, as the expanded island places it under its top bar.
std::map<std::string, GalleryState::Draw> galleryDictationDrawings();

}  // namespace corvane
