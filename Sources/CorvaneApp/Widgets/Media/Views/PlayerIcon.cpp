#include "CorvaneApp/Widgets/Media/Views/PlayerIcon.hpp"

#include <QFileInfo>

#include "CorvaneApp/Widgets/Media/MediaWidgetModel.hpp"
#include "IslandKit/Support/QtText.hpp"

namespace corvane::PlayerIcon {

QIcon image(const MediaWidgetModel& media, MediaPlayerKind player) {
    const auto name = media.playerIconName(player);
    if (!name) return {};
    const QString icon = qs(*name);
    // A desktop entry may name its icon by an absolute file instead of a theme name.
    if (QFileInfo(icon).isAbsolute()) return QFileInfo(icon).isFile() ? QIcon(icon) : QIcon();
    return QIcon::fromTheme(icon);
}

}  // namespace corvane::PlayerIcon
