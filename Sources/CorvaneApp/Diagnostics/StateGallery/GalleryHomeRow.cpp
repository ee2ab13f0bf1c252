// The island's home row, kept apart from the models' headers: the row's setting for its cards is
// the open island's environment, which shares a name with the island controller's.
#include <QHBoxLayout>

#include "CorvaneApp/Diagnostics/StateGallery/GalleryWidgets.hpp"
#include "CorvaneApp/ExpandedIsland/IslandCommon.hpp"

namespace corvane::GalleryWidgets {

QWidget* homeRow(QWidget* controls, QWidget* sound) {
    if (!controls) controls = controlsCard();
    if (!sound) sound = oneOutputSoundCard();
    auto* root = new QWidget;
    // Both cards grow to the taller one's height, as in the island's home tab.
    IslandEnvironment::setFillsPairedRow(root, true);
    auto* row = new QHBoxLayout(root);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    for (QWidget* card : {controls, sound}) {
        card->setParent(root);
        card->setFixedWidth(306);
        row->addWidget(card);
    }
    root->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    return root;
}

}  // namespace corvane::GalleryWidgets
