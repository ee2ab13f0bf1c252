#pragma once

#include <QObject>
#include <QPointF>
#include <functional>
#include <optional>
#include <string>

#include "Foundation/Date.hpp"
#include "Island/DropBoxValues.hpp"
#include "Island/DropKinds.hpp"
#include "Island/Moment.hpp"

class QMimeData;

namespace corvane {

class IslandUiState;
struct IslandShelf;

// The open island's own drop handling: while the panel is open and something is dragged over it,
// it keeps the island's drop state in step (lit, refused, the picture offer and the chip under the
// pointer) and on release puts the items on the shelf as copies, never moving them, or converts
// the pictures when the pointer is over a chip of the picture row. Points are in the panel
// window's coordinates. Main thread only.
class ShelfPanelDropTarget final : public QObject {
    Q_OBJECT
public:
    struct Services {
        // The offer of the picture row for what is dragged: the converter's sources over its
        // writable types.
        std::function<PictureOffer(const QMimeData&)> pictureOffer;
        // Announces a moment with its detail.
        std::function<void(Moment, const std::string&)> announce;
        // Called once after every drop, taken or not.
        std::function<void()> onSettled;
        // Whether the panel is open now; the resting island's drops belong to the drop catcher.
        std::function<bool()> isOpen;
    };

    ShelfPanelDropTarget(IslandShelf& shelf, IslandUiState& ui, Services services, QObject* parent = nullptr);

    // The kind of the drag: none when it carries none of the watched types.
    static std::optional<ShelfDropKind> kind(const QMimeData& data);

    void entered(const QMimeData& data);
    // The action to offer: copy, or none when the drag is refused.
    Qt::DropAction updated(const QMimeData& data, QPointF panelPoint);
    void exited();
    bool performDrop(const QMimeData& data, QPointF panelPoint);

    // Takes the drag events of the panel window it is installed on.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    IslandShelf& shelf_;
    IslandUiState& ui_;
    Services services_;
    bool active_ = false;
};

}  // namespace corvane
