/*
 * Builds a centred page from the look that CallNotesNoModelRules::of gives for an Empty value:
 * tile, title, sentence and a row of buttons, stacked in one vertical layout that ends in a
 * stretch. The constructor lays all of this out once, and setRedo later slips a further widget in
 * before that stretch. Button presses leave the page through the openSettings callback or through
 * the library, which is held by a QPointer, so the page may outlive it.
 */
#include "CorvaneApp/Meetings/CallsPage/CallNotesNoModel.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "CorvaneApp/Meetings/CallViews/CallsLook.hpp"
#include "CorvaneApp/Meetings/CallsPage/CallNotesOfferButton.hpp"
#include "CorvaneApp/Meetings/CallsPageRules/CallNotesNoModelRules.hpp"
#include "IslandKit/Symbols/SymbolPainter.hpp"
#include "IslandKit/Theme/Theme.hpp"
#include "Text/Localization.hpp"

namespace corvane {

namespace {

// The 52-point tile with the model's symbol at a fixed 24 points; decorative.
class ModelTile final : public QWidget {
public:
    ModelTile(bool assistant, QWidget* parent) : QWidget(parent), assistant_(assistant) {
        setFixedSize(52, 52);
        setAccessibleName(QString());
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing, true);
        QPainterPath tile;
        tile.addRoundedRect(QRectF(rect()), 13, 13);
        QColor fill = assistant_ ? Theme::assistant() : QColor(255, 255, 255);
        fill.setAlphaF(assistant_ ? 0.14f : 0.06f);
        painter.fillPath(tile, fill);
        // The symbol sits in the middle of the tile: 14 + 24 + 14 = 52 points in both directions.
        drawSymbol(painter, "apple.intelligence", QRectF(14, 14, 24, 24),
                   assistant_ ? CallsLook::saidText() : Theme::textSecondary());
    }

private:
    bool assistant_;
};

QLabel* centred(const std::string& text, const QFont& font, const QColor& colour, QWidget* parent) {
    auto* label = new QLabel(QString::fromStdString(text), parent);
    label->setFont(font);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    label->setWordWrap(true);
    // A policy made here starts with height-for-width off and replaces the label's own, so the
    // flag has to be set again. Without it the layout would not ask how tall the wrapped text
    // becomes at a given width.
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    policy.setHeightForWidth(true);
    label->setSizePolicy(policy);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    return label;
}

}  // namespace

CallNotesNoModel::CallNotesNoModel(CallNotesLibrary* library, CallNotesLibrary::Call call, CallNotesOffers::Empty empty,
                                   std::function<void()> openSettings, QWidget* parent)
    : QWidget(parent), library_(library) {
    (void)call;  // the call's own redo lives with the library's redo state
    const CallNotesNoModelRules::Look look = CallNotesNoModelRules::of(empty);
    assistantTile_ = look.assistantTile;
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(24, 50, 24, 24);
    page->setSpacing(0);
    page->addWidget(new ModelTile(look.assistantTile, this), 0, Qt::AlignHCenter);
    page->addSpacing(20);
    title_ = centred(look.title, Theme::scaledFont(16, QFont::DemiBold), Theme::textPrimary(), this);
    title_->setAccessibleName(title_->text());
    page->addWidget(title_);
    page->addSpacing(8);
    detail_ = centred(look.detail, Theme::scaledFont(12.5), Theme::textSecondary(), this);
    detail_->setMaximumWidth(440);
    // At most 440 points wide, centred: the stretches take what is left.
    auto* detailRow = new QHBoxLayout;
    detailRow->addStretch(0);
    detailRow->addWidget(detail_, 1);
    detailRow->addStretch(0);
    page->addLayout(detailRow);
    page->addSpacing(18);
    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    row->addStretch(1);
    // The callback is moved into the button only in this branch. Otherwise it is dropped with the
    // constructor's argument, and the row holds the transcript button alone.
    if (look.offersSettings) {
        // Nothing switches on: the person types an address, and the button takes them to its field.
        offers_.push_back(new CallNotesOfferButton(
            l10n::tr("Set the Address"), CallNotesOfferButton::Tone::light,
            [openSettings = std::move(openSettings)] {
                // An empty std::function throws when it is called, so a page made without a
                // callback ignores the press.
                if (openSettings) openSettings();
            },
            this));
        offers_.back()->setAccessibleName(QString::fromStdString(l10n::tr("Set the local model's address")));
    }
    offers_.push_back(new CallNotesOfferButton(
        l10n::tr("Read the transcript"), CallNotesOfferButton::Tone::outline,
        [this] {
            if (library_) library_->setTab(CallNotesLibrary::Tab::transcript);
        },
        this));
    // The row follows the order in which the buttons were pushed: the settings button first when
    // there is one, then the transcript button.
    for (auto* button : offers_) row->addWidget(button, 0, Qt::AlignVCenter);
    row->addStretch(1);
    page->addLayout(row);
    page->addStretch(1);
}

void CallNotesNoModel::setRedo(QWidget* redo) {
    // The cast relies on the constructor having installed a QVBoxLayout as this page's layout.
    auto* page = static_cast<QVBoxLayout*>(layout());
    redo_ = redo;
    // Before the closing stretch.
    const int at = page->count() - 1;
    // With the constructor's eight items the stretch has index 7: the gap goes in at 7, the widget
    // at 8, and the stretch moves to 9, so it stays last and keeps the content at the top. Another
    // call would add a second widget below the first, with redo_ naming the later one.
    page->insertSpacing(at, 12);
    page->insertWidget(at + 1, redo, 0, Qt::AlignHCenter);
}

}  // namespace corvane

#include "moc_CallNotesNoModel.cpp"
