#include "CorvaneApp/Views/IslandPicture.hpp"

#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QVariant>
#include <QWidget>

namespace corvane {

namespace {
constexpr const char* kPictureProperty = "corvane.islandPicture";
}

void markIslandPicture(QWidget* picture) {
    if (picture) picture->setProperty(kPictureProperty, true);
}

bool isInIslandPicture(const QWidget* widget) {
    for (const QWidget* at = widget; at;) {
        if (at->property(kPictureProperty).toBool()) return true;
        // A widget drawn in a scene has no parent above its proxy: go on from the scene's view.
        if (at->isWindow()) {
            const QGraphicsProxyWidget* proxy = at->graphicsProxyWidget();
            if (!proxy || !proxy->scene() || proxy->scene()->views().isEmpty()) return false;
            at = proxy->scene()->views().first();
            continue;
        }
        at = at->parentWidget();
    }
    return false;
}

}  // namespace corvane
