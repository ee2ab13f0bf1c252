#pragma once

#include <vector>

#include "CorvaneApp/Diagnostics/StateGallery/GalleryState.hpp"

namespace corvane {

// The areas of the gallery, each a list built anew on every read. An area lists every one of its
// states from the start; a state whose views are not in the application yet is its placeholder.
// The island and agents areas have headers of their own.
namespace GalleryIsland {
std::vector<GalleryState> states();
}
namespace GalleryAgents {
std::vector<GalleryState> states();
}
namespace GalleryWidgets {
std::vector<GalleryState> states();
}
namespace GalleryClipboard {
std::vector<GalleryState> states();
}
namespace GalleryShelf {
std::vector<GalleryState> states();
}
namespace GalleryDictation {
std::vector<GalleryState> states();
}
namespace GalleryOnboarding {
std::vector<GalleryState> states();
}
namespace GallerySettings {
std::vector<GalleryState> states();
}
// The call-notes area: the window's states with the compact call states after them, the live
// transcript's, then the island panel's.
namespace GalleryCallNotes {
std::vector<GalleryState> states();
}
namespace GalleryMotion {
std::vector<GalleryState> states();
}

}  // namespace corvane
