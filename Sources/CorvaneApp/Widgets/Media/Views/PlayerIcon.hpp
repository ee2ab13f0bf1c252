#pragma once

#include <QIcon>

#include "Media/MediaPlayer.hpp"

namespace corvane {

class MediaWidgetModel;

// A music player's application icon: the icon of its desktop entry through the icon theme (or the
// entry's icon file). The model reads the entry only while the player runs and keeps what it read
// for the rest of the run; a player never seen running has no icon (a null icon).
namespace PlayerIcon {
QIcon image(const MediaWidgetModel& media, MediaPlayerKind player);
}

}  // namespace corvane
