/*
 * Builds gallery states, either around a drawing passed in or as a placeholder that both draws and
 * records the reason it stands there.
 */
#include "CorvaneApp/Diagnostics/StateGallery/GalleryState.hpp"

#include <utility>

#include "CorvaneApp/Diagnostics/StateGallery/GalleryFrame.hpp"

namespace corvane {

GalleryState::GalleryState(std::string id, std::string area, std::string name, Ground ground, int width, Draw draw)
    : id(std::move(id)),
      area(std::move(area)),
      name(std::move(name)),
      ground(ground),
      width(width),
      draw(std::move(draw)) {}

GalleryState GalleryState::notYet(std::string id, std::string area, std::string name, std::string why) {
    // The closure copies why, so moving the same string into placeholderReason afterwards leaves
    // its own text whole.
    GalleryState state(std::move(id), std::move(area), std::move(name), Ground::panel, 640,
                       [why] { return static_cast<QWidget*>(new GalleryPlaceholder(why)); });
    state.placeholderReason = std::move(why);
    return state;
}

}  // namespace corvane
