// The island's home row, kept apart from the models' headers: the row's setting for its cards is
// the open island's environment, which shares a name with the island controller's.
#include <QHBoxLayout>

#include "CorvaneApp/Diagnostics/StateGallery/GalleryWidgets.hpp"
#include "CorvaneApp/Widgets/SystemControls/Views/SystemControlsSectionView.hpp"
#include "CorvaneApp/Widgets/WidgetViews/IslandCommon.hpp"

namespace corvane::GalleryWidgets {

void fitCard(QWidget* card, int width) {
    card->setFixedWidth(width);
    // The rail fits its tiles to the width it is given only once it is resized, which a card that
    // is drawn without being shown never is; its height is settled here instead.
    if (auto* controls = qobject_cast<SystemControlsSectionView*>(card))
        controls->rail()->setFixedHeight(controls->rail()->heightForWidth(width - 2 * HomeCardBackground::inset));
}

QWidget* homeRow(QWidget* controls, QWidget* sound) {
    if (!controls) controls = controlsCard();
    if (!sound) sound = oneOutputSoundCard();
    auto* root = new QWidget;
    // Both cards grow to the taller one's height, as in the island's home tab.
    IslandWidgetProps::setFillsPairedRow(root, true);
    auto* row = new QHBoxLayout(root);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    for (QWidget* card : {controls, sound}) {
        card->setParent(root);
        fitCard(card, 306);
        row->addWidget(card);
    }
    root->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    return root;
}

}  // namespace corvane::GalleryWidgets
