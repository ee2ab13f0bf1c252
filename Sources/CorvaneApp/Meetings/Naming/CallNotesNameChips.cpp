/*
 * Builds the capsule chips that answer a name field with one press, and keeps them in step with
 * the draft they share with that field. A press only writes a new draft; the draft's change signal
 * then leads to refresh(), which works out from the draft alone which chips look chosen. An edit
 * to the draft from elsewhere updates the chips by the same path.
 */
#include "CorvaneApp/Meetings/Naming/CallNotesNameChips.hpp"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

#include "CorvaneApp/Meetings/CallViews/CallsLook.hpp"
#include "CorvaneApp/Meetings/Naming/NamingState.hpp"
#include "IslandKit/Symbols/SymbolPainter.hpp"
#include "IslandKit/Theme/Clickable.hpp"
#include "IslandKit/Theme/FocusRing.hpp"
#include "IslandKit/Theme/FocusRings.hpp"
#include "IslandKit/Theme/Theme.hpp"
#include "IslandKit/Views/ChipFlow.hpp"
#include "Text/Localization.hpp"

namespace corvane {

namespace {

constexpr double symbolSize = 8.5;
constexpr double symbolGap = 4;
constexpr double chipPadding = 8;

QFont chipFont() { return Theme::scaledFont(10.5, QFont::DemiBold); }

std::vector<CallNotesNameOffer> offersOf(const std::vector<MeetingNaming::Sketch::Suggestion>& suggestions) {
    std::vector<CallNotesNameOffer> offers;
    for (const auto& suggestion : suggestions) offers.push_back(CallNotesNameOffer::from(suggestion));
    return offers;
}

}  // namespace

CallNotesNameChip::CallNotesNameChip(std::string title, std::optional<std::string> symbol, bool on, QWidget* parent)
    : QAbstractButton(parent), symbol_(std::move(symbol)), on_(on) {
    setText(QString::fromStdString(title));
    setAccessibleName(text());
    // Checked is how a screen reader hears that a chip is chosen; a click never toggles it.
    setCheckable(true);
    setChecked(on_);
    // Tab reaches every chip and Space presses it; a click leaves the focus in the name field.
    setFocusPolicy(Qt::TabFocus);
    FocusRings::drawsItsOwnRing(this);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAttribute(Qt::WA_Hover);
    Clickable::attach(this);
}

// refresh() calls this on every chip, so an unchanged state returns before it asks for a repaint.
// on_ drives the painting and the checked state informs a screen reader; the two change together
// here.
void CallNotesNameChip::setOn(bool on) {
    if (on_ == on) return;
    on_ = on;
    setChecked(on);
    update();
}

void CallNotesNameChip::setSymbol(std::optional<std::string> symbol) {
    if (symbol_ == symbol) return;
    symbol_ = std::move(symbol);
    // A symbol adds 8.5 + 4 = 12.5 points of width, so gaining or losing one needs a new layout as
    // well as a repaint. The holder's layout is also told directly, so that it drops any sizes it
    // has kept.
    updateGeometry();
    if (auto* holder = parentWidget(); holder && holder->layout()) holder->layout()->invalidate();
    update();
}

QSize CallNotesNameChip::sizeHint() const {
    // A title 60.2 points wide gives 60.2 + 16 = 76.2 and a 77-point chip; with a symbol it is
    // 88.7 and 89. Rounding up keeps the last letter from losing a fraction of a point.
    double width = QFontMetricsF(chipFont()).horizontalAdvance(text()) + 2 * chipPadding;
    if (symbol_) width += symbolSize + symbolGap;
    return {static_cast<int>(std::ceil(width)), 20};
}

void CallNotesNameChip::enterEvent(QEnterEvent* event) {
    hovered_ = true;
    update();
    QAbstractButton::enterEvent(event);
}

void CallNotesNameChip::leaveEvent(QEvent* event) {
    hovered_ = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void CallNotesNameChip::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QRectF box = QRectF(rect());
    QPainterPath capsule;
    capsule.addRoundedRect(box, box.height() / 2, box.height() / 2);
    QColor fill = on_ ? Theme::running() : QColor(255, 255, 255);
    fill.setAlphaF(on_ ? 0.14f : (hovered_ ? 0.09f : 0.05f));
    painter.fillPath(capsule, fill);
    QColor border = on_ ? Theme::running() : QColor(255, 255, 255);
    border.setAlphaF(on_ ? 0.28f : 0.08f);
    QPainterPath inner;
    // A 1-point pen straddles its path, so the path is inset by half a point to keep the whole
    // border within the widget. At a height of 20 the radius goes from 10 to 9.5, so the ends stay
    // half circles.
    inner.addRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), box.height() / 2 - 0.5, box.height() / 2 - 0.5);
    painter.strokePath(inner, QPen(border, 1));

    const QColor ink = on_ ? CallsLook::takeText(ColorScheme::dark) : Theme::textSecondary();
    double x = chipPadding;
    if (symbol_) {
        drawSymbol(painter, *symbol_, QRectF(x, (box.height() - symbolSize) / 2, symbolSize, symbolSize), ink);
        x += symbolSize + symbolGap;
    }
    painter.setFont(chipFont());
    painter.setPen(ink);
    painter.drawText(QRectF(x, 0, box.width() - x, box.height()), Qt::AlignVCenter | Qt::AlignLeft, text());
    // The ring runs along the capsule's edge, inside the chip, where nothing clips it.
    if (FocusRing::shows(this)) FocusRing::draw(painter, box.adjusted(3, 3, -3, -3), -1, this);
}

CallNotesNameChips::CallNotesNameChips(NameDraftModel* draft,
                                       const std::vector<MeetingNaming::Sketch::Suggestion>& suggestions, bool inPerson,
                                       OnYou onYou, QWidget* parent)
    : CallNotesNameChips(draft, offersOf(suggestions), inPerson, std::move(onYou), parent) {}

CallNotesNameChips::CallNotesNameChips(NameDraftModel* draft, std::vector<Offer> offers, bool inPerson, OnYou onYou,
                                       QWidget* parent)
    : QWidget(parent), draft_(draft), offers_(std::move(offers)), onYou_(std::move(onYou)) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    auto* flow = new ChipFlow(5, 5, this);
    flow->setContentsMargins(0, 0, 0, 0);
    if (inPerson) {
        you_ = new CallNotesNameChip(l10n::tr("That's me"), std::nullopt, false, this);
        chips_.push_back(you_);
        flow->addWidget(you_);
        connect(you_, &QAbstractButton::clicked, this, [this] {
            // The next draft is worked out from the present one, not from the chip's look. onYou_
            // hears the result after this draft is set, which lets a holder clear the same claim
            // from its other voices; an empty callback is skipped.
            const CallNotesNameDraft next = CallNotesNameChoice::pressYou(draft_->draft());
            draft_->set(next);
            if (onYou_) onYou_(next.isYou);
        });
    }
    // Each lambda keeps the index of its offer. offers_ does not change after construction, so the
    // index stays valid for as long as the chip can be pressed.
    for (size_t i = 0; i < offers_.size(); ++i) {
        auto* chip = new CallNotesNameChip(offers_[i].title, offers_[i].symbol, false, this);
        chips_.push_back(chip);
        flow->addWidget(chip);
        connect(chip, &QAbstractButton::clicked, this,
                [this, i] { draft_->set(CallNotesNameChoice::choose(offers_[i])); });
    }
    // With nothing to offer the group takes no space.
    setVisible(!chips_.empty());
    connect(draft_, &NameDraftModel::changed, this, &CallNotesNameChips::refresh);
    // The chips were all made unchosen, so one refresh() here brings them to the draft's present
    // state.
    refresh();
}

int CallNotesNameChips::heightForWidth(int width) const {
    if (chips_.empty()) return 0;
    return layout()->heightForWidth(width);
}

QSize CallNotesNameChips::sizeHint() const {
    if (chips_.empty()) return {0, 0};
    return layout()->sizeHint();
}

void CallNotesNameChips::refresh() {
    const CallNotesNameDraft& draft = draft_->draft();
    // chips_ holds "That's me" first when it is shown, so offer i sits at chips_[i + 1] then and
    // at chips_[i] otherwise.
    size_t first = 0;
    if (you_) {
        you_->setOn(draft.isYou);
        // The check mark shows only while the voice is the person's.
        you_->setSymbol(draft.isYou ? std::optional<std::string>("checkmark") : std::nullopt);
        first = 1;
    }
    for (size_t i = 0; i < offers_.size(); ++i)
        chips_[first + i]->setOn(CallNotesNameChoice::isChosen(draft, offers_[i]));
    updateGeometry();
}

}  // namespace corvane

#include "moc_CallNotesNameChips.cpp"
