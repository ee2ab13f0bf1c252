#include "CorvaneApp/Widgets/KeyMap/KeyMapSectionView.hpp"

namespace corvane {

KeyMapSectionView::KeyMapSectionView(KeyMapTips& tips, Keys keys, QWidget* parent)
    : QWidget(parent), tips_(&tips), keys_(std::move(keys)) {
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Closing a tip is queued, so the button that asked is not destroyed inside its own click.
    connect(&tips, &KeyMapTips::changed, this, &KeyMapSectionView::rebuild, Qt::QueuedConnection);
    rebuild();
}

std::vector<KeyMapRow> KeyMapSectionView::shownRows() const {
    const auto dictation = keys_.dictation ? keys_.dictation() : std::nullopt;
    const auto clipboard = keys_.clipboard ? keys_.clipboard() : std::nullopt;
    std::vector<KeyMapRow> rows;
    for (auto& row : KeyMapRow::rows(dictation, clipboard))
        if (!tips_ || !tips_->closed().count(row.id)) rows.push_back(std::move(row));
    return rows;
}

void KeyMapSectionView::rebuild() {
    delete card_;
    card_ = nullptr;
    auto rows = shownRows();
    if (!rows.empty()) {
        QPointer<KeyMapTips> tips = tips_;
        card_ = new KeyMapCard(
            std::move(rows),
            [tips](const std::string& id) {
                if (tips) tips->close(id);
            },
            this);
        card_->setGeometry(0, 0, width(), card_->heightForWidth(width()));
        card_->show();
    }
    updateGeometry();
}

void KeyMapSectionView::resizeEvent(QResizeEvent*) {
    if (card_) card_->setGeometry(0, 0, width(), card_->heightForWidth(width()));
}

}  // namespace corvane
