/*
 * Keeps the clipboard tab's widgets in step with its model by remaking them rather than patching
 * them. Typing, chips, hovering and clicks call the model; its changed signal queues one rebuild,
 * which reads the model again for the header, then the body, then the height. Since widgets are
 * replaced, what must outlive them, such as the scroll place, the focus on a row's button or the
 * armed clear, is kept in members or read before the old ones go. Rows are made only as far as
 * scrolling needs and are dropped while the tab is hidden. Showing and hiding also begin and end
 * the model's keyboard session.
 */
#include "CorvaneApp/Widgets/Clipboard/ClipboardSectionView.hpp"

#include <malloc.h>

#include <QAccessible>
#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>

#include "Clipboard/ClipboardShortcuts.hpp"
#include "CorvaneApp/IslandModel/HoverTrace.hpp"
#include "CorvaneApp/Views/ProblemCard.hpp"
#include "CorvaneApp/Widgets/Clipboard/ClipboardRowView.hpp"
#include "CorvaneApp/Widgets/Clipboard/ClipboardWidgetModel.hpp"
#include "CorvaneApp/Widgets/WidgetViews/WidgetViewKit.hpp"
#include "IslandKit/Mascot/MascotView.hpp"
#include "IslandKit/Symbols/SymbolPainter.hpp"
#include "IslandKit/Theme/FocusRings.hpp"
#include "IslandKit/Theme/Theme.hpp"
#include "Text/Localization.hpp"

namespace corvane {
namespace {

QString qs(const std::string& text) { return QString::fromStdString(text); }

// A widget that paints a rounded ground behind its children.
class Ground final : public QWidget {
public:
    using Painter = std::function<void(QPainter&, const QRectF&, const QWidget*)>;
    // The painter also receives the widget, because theme colours are looked up for the view they
    // are drawn in.
    Ground(Painter painter, QWidget* parent = nullptr) : QWidget(parent), painter_(std::move(painter)) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter_(painter, QRectF(rect()), this);
    }

private:
    Painter painter_;
};

// A symbol drawn at a size in a colour.
class SymbolView final : public QWidget {
public:
    SymbolView(std::string name, double size, QColor colour, QWidget* parent = nullptr)
        : QWidget(parent), name_(std::move(name)), size_(size), colour_(colour) {
        // Rounded up, so a fractional size is not cut off at the right and bottom edges.
        setFixedSize(int(std::ceil(size)), int(std::ceil(size)));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        drawSymbol(painter, name_, QRectF(rect()), colour_);
    }

private:
    std::string name_;
    double size_;
    QColor colour_;
};

// takeAt hands over the layout item, so it is deleted here. The widget is hidden at once but
// deleted on a later turn, so that code still running in one of its handlers does not lose it
// midway.
void clearLayout(QLayout* layout) {
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
}

}  // namespace

// The header and the empty body have to exist before the closing rebuild(), which fills both from
// the model.
ClipboardSectionView::ClipboardSectionView(ClipboardWidgetModel& model, QWidget* parent, const HoverTrace* trace)
    : QWidget(parent), model_(&model), trace_(trace) {
    setAccessibleName(qs(l10n::tr("Clipboard")));
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(8);
    buildHeader();
    column_->addWidget(header_);
    body_ = new QWidget(this);
    bodyColumn_ = new QVBoxLayout(body_);
    bodyColumn_->setContentsMargins(0, 0, 0, 0);
    bodyColumn_->setSpacing(8);
    column_->addWidget(body_);
    clearTimer_.setSingleShot(true);
    connect(&clearTimer_, &QTimer::timeout, this, [this] { setConfirmingClear(false); });
    connect(&model, &ClipboardWidgetModel::changed, this, &ClipboardSectionView::scheduleRebuild);
    // The section watches itself as well, so a press on its bare ground reaches the press rule in
    // eventFilter.
    installEventFilter(this);
    rebuild();
}

// While the base class is being destroyed, virtual calls no longer reach this class's hideEvent,
// so a section destroyed while visible ends the keyboard session here.
ClipboardSectionView::~ClipboardSectionView() {
    if (model_ && isVisible()) model_->endKeyboardSession();
}

// Several changes in one turn of the event loop lead to one rebuild. A direct call to rebuild() in
// the meantime clears the flag, and the queued one then does nothing.
void ClipboardSectionView::scheduleRebuild() {
    if (rebuildPending_) return;
    rebuildPending_ = true;
    QTimer::singleShot(0, this, [this] {
        if (rebuildPending_) rebuild();
    });
}

// --- Header

void ClipboardSectionView::buildHeader() {
    header_ = new QWidget(this);
    searchBox_ = new Ground(
        [](QPainter& painter, const QRectF& rect, const QWidget* view) { paintCardGround(painter, rect, view, 8); },
        header_);
    auto* row = new QHBoxLayout(searchBox_);
    row->setContentsMargins(9, 7, 9, 7);
    row->setSpacing(7);
    row->addWidget(new SymbolView("magnifyingglass", 11, Theme::textTertiary(this), searchBox_));
    search_ = new QLineEdit(searchBox_);
    search_->setFrame(false);
    search_->setPlaceholderText(qs(l10n::tr("Search clipboard")));
    search_->setFont(Theme::scaledFont(12, QFont::Normal));
    search_->setAccessibleName(qs(l10n::tr("Search clipboard")));
    search_->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; padding: 0; }"));
    tintSearchText();
    // The filter tints the text before each paint of the field and sees presses on it.
    search_->installEventFilter(this);
    row->addWidget(search_, 1);
    PlainButton::Look look;
    look.symbol = "xmark.circle.fill";
    look.symbolSize = 11;
    look.tone = TextTone::tertiary;
    look.width = 14;
    look.height = 14;
    clearSearch_ = new PlainButton(QString(), look, searchBox_);
    clearSearch_->setAccessibleName(qs(l10n::tr("Clear search")));
    // The field itself is not emptied here: rebuild() copies the model's query into it.
    connect(clearSearch_, &QAbstractButton::clicked, this, [this] {
        if (model_) model_->setQuery("");
    });
    row->addWidget(clearSearch_);
    // textEdited fires for the person's edits but not for setText, so the text that rebuild()
    // writes into the field does not come back as a new query.
    connect(search_, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (model_) model_->setQuery(text.toStdString());
    });
    chipRow_ = new QWidget(header_);
    // The chips start in their text form; placeHeader() remakes them as symbols when the width
    // calls for it.
    rebuildChips(false);
}

// The old chips are deleted at once, so this must not run inside a chip's own click handler. That
// holds because a click only changes the model, and the changed signal rebuilds on a later turn.
void ClipboardSectionView::rebuildChips(bool compact) {
    chipsCompact_ = compact;
    for (PlainButton* chip : chips_) delete chip;
    chips_.clear();
    // A widget accepts a new layout only once its old one is gone.
    delete chipRow_->layout();
    auto* row = new QHBoxLayout(chipRow_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(5);
    const ClipboardFilter current = model_ ? model_->filter() : ClipboardFilter::all;
    for (ClipboardFilter filter : kAllClipboardFilters) {
        const bool selected = filter == current;
        PlainButton::Look look;
        look.font = Theme::scaledFont(11, selected ? QFont::DemiBold : QFont::Normal);
        look.tint = selected ? Theme::running() : Theme::textSecondary(this);
        if (compact) {
            look.symbol = std::string(ClipboardFilters::symbol(filter));
            look.symbolSize = 11;
            // The 11 pt symbol plus the horizontal padding of 9 on both sides: 29 in all.
            look.width = 11 + 18;
        }
        look.horizontalPadding = 9;
        look.height = 26;
        look.radius = 7;
        look.fill = selected ? withOpacity(Theme::running(), 0.14) : QColor();
        auto* chip = new PlainButton(compact ? QString() : qs(ClipboardFilters::label(filter)), look, chipRow_);
        const QString label = qs(ClipboardFilters::label(filter));
        chip->setToolTip(label);
        chip->setAccessibleName(qs(l10n::tr("%@ filter", {ClipboardFilters::label(filter)})));
        chip->setCheckable(true);
        chip->setChecked(selected);
        // eventFilter recognises a chip by this property when it draws the edge, and takes the
        // edge's colour from the checked state.
        chip->setProperty("filter", qs(std::string(toString(filter))));
        // The 1 pt inside edge: the running colour on the chosen chip, the row stroke on the others.
        chip->installEventFilter(this);
        connect(chip, &QAbstractButton::clicked, this, [this, filter] {
            HoverTrace::note(trace_, [filter] { return "clipboard filter tap " + std::string(toString(filter)); });
            if (model_ && model_->filter() != filter) model_->setFilter(filter);
        });
        row->addWidget(chip);
        // Shown now, not on the next turn, so that the row's size counts it at once.
        chip->show();
        chips_.push_back(chip);
    }
}

// The typed text in the primary colour of the scheme the section draws in now, which is known only
// once it stands in its window; looked at before each paint of the field.
void ClipboardSectionView::tintSearchText() {
    const QColor text = Theme::textPrimary(this);
    const QColor placeholder = Theme::textTertiary(this);
    QPalette palette = search_->palette();
    // This runs before each paint of the field, and setting a palette can ask for another paint,
    // so nothing is set while both colours already match.
    if (palette.color(QPalette::Text) == text && palette.color(QPalette::PlaceholderText) == placeholder) return;
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::PlaceholderText, placeholder);
    search_->setPalette(palette);
}

// chips_ is filled in the order of kAllClipboardFilters, so the same index serves both. The result
// is null for a filter without a chip, and the pointer holds only until the next rebuildChips().
PlainButton* ClipboardSectionView::chip(ClipboardFilter filter) const {
    for (size_t i = 0; i < kAllClipboardFilters.size() && i < chips_.size(); ++i)
        if (kAllClipboardFilters[i] == filter) return chips_[i];
    return nullptr;
}

// The first arrangement whose width fits: text chips beside the field, symbol chips beside it, or
// the field above the symbol chips.
void ClipboardSectionView::placeHeader() {
    // Before the first layout the width can be 0; 360 stands in so that a form can be chosen.
    const int available = width() > 0 ? width() : 360;
    const int fieldMinimum = searchBox_->sizeHint().width();
    // Measuring a form means making its chips, so the form measured last is the one left in
    // chipRow_. With a field of 150 and text chips of 220, 150 + 6 + 220 = 376 does not fit 360;
    // symbol chips of 140 give 296 and do.
    auto chipsWidth = [this](bool compact) {
        if (chipsCompact_ != compact) rebuildChips(compact);
        return chipRow_->sizeHint().width();
    };
    HeaderForm form = HeaderForm::stacked;
    if (fieldMinimum + 6 + chipsWidth(false) <= available)
        form = HeaderForm::textChips;
    else if (fieldMinimum + 6 + chipsWidth(true) <= available)
        form = HeaderForm::iconChips;
    else
        chipsWidth(true);
    headerForm_ = form;
    // Deleting a layout leaves its widgets alone: the field and the chip row stay children of the
    // header and go into the new arrangement.
    delete header_->layout();
    if (form == HeaderForm::stacked) {
        auto* stack = new QVBoxLayout(header_);
        stack->setContentsMargins(0, 0, 0, 0);
        stack->setSpacing(8);
        stack->addWidget(searchBox_);
        stack->addWidget(chipRow_, 0, Qt::AlignLeft);
    } else {
        auto* row = new QHBoxLayout(header_);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(6);
        row->addWidget(searchBox_, 1);
        row->addWidget(chipRow_, 0);
    }
}

// --- Body

void ClipboardSectionView::rebuild() {
    // Cleared first, so a rebuild still queued finds nothing to do, and a change made during this
    // one can queue another.
    rebuildPending_ = false;
    if (!model_) return;
    ClipboardWidgetModel& model = *model_;
    // Written only when it differs, because setText moves the cursor to the end and drops the
    // selection, which would disturb someone typing in the middle of the query.
    if (search_->text().toStdString() != model.query()) search_->setText(qs(model.query()));
    clearSearch_->setVisible(!model.query().empty());
    tintSearchText();
    // Remade in the current form to show the model's filter; placeHeader() then decides whether
    // that form still fits.
    rebuildChips(chipsCompact_);
    placeHeader();
    rebuildBody();
    // Comes last, since the height depends on both the header's form and the parts of the body.
    holdHeight();
}

// Shown at once rather than on the next turn, so that the section's height counts it when the
// island measures it.
void ClipboardSectionView::addToBody(QWidget* part) {
    bodyColumn_->addWidget(part);
    part->show();
}

void ClipboardSectionView::rebuildBody() {
    ClipboardWidgetModel& model = *model_;
    // Read while the old scroll area still exists; the new one starts at the top.
    const int scrolled = scroll_ ? scroll_->verticalScrollBar()->value() : 0;
    // Has to run before rows_ is cleared, as it looks for the focused button among the old rows.
    keepRowFocus();
    clearLayout(bodyColumn_);
    // The old widgets are about to be deleted, so the pointers to them are dropped here, before
    // the early return for an empty list can leave one behind.
    rows_.clear();
    listColumn_ = nullptr;
    listBuilt_ = 0;
    notices_.clear();
    divider_ = footer_ = empty_ = nullptr;
    clear_ = searchEverything_ = nullptr;
    scroll_ = nullptr;

    if (model.pictureGone()) {
        QPointer<ClipboardWidgetModel> target = model_;
        auto* card = new ProblemCard({"photo", ClipboardWidgetModel::pictureGoneSentence(), ProblemCard::Tone::stopped,
                                      ClipboardWidgetModel::pictureGoneButton(),
                                      [target] {
                                          if (target) target->removeGonePicture();
                                      }},
                                     body_);
        addToBody(card);
        notices_.push_back(card);
    }
    // Only a copy skipped for its size gets a card; other reasons for skipping show nothing here.
    if (!model.skipNoticeDismissed() && model.lastSkip())
        if (const auto* large = std::get_if<ClipboardSkipReason::TooLarge>(&model.lastSkip()->reason)) {
            QPointer<ClipboardWidgetModel> target = model_;
            auto* card = new ProblemCard({"exclamationmark.circle", ClipboardSkipReason::tooLargeNotice(large->bytes),
                                          ProblemCard::Tone::needs, l10n::tr("Close"),
                                          [target] {
                                              if (target) target->setSkipNoticeDismissed(true);
                                          }},
                                         body_);
            addToBody(card);
            notices_.push_back(card);
        }

    const std::vector<ClipboardItem>& items = model.items();
    if (items.empty()) {
        empty_ = makeEmptyState();
        addToBody(empty_);
        // With no rows left, this hands the keyboard to the search field if a row's button had it,
        // for instance after deleting the last entry.
        restoreRowFocus();
        return;
    }

    scroll_ = new QScrollArea(body_);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setWidgetResizable(true);
    scroll_->setStyleSheet(QStringLiteral(
        "QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"
        "QScrollBar:vertical { background: transparent; width: 6px; margin: 0; }"
        "QScrollBar::handle:vertical { background: rgba(255, 255, 255, 40); border-radius: 3px; min-height: 24px; }"
        "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
        "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: transparent; }"));
    // Made without a parent; the scroll area takes ownership in setWidget below.
    auto* list = new QWidget;
    auto* listColumn = new QVBoxLayout(list);
    listColumn->setContentsMargins(1, 4, 1, 4);
    listColumn->setSpacing(4);
    std::optional<std::string> firstUnpinned;
    // The divider stands before the first unpinned entry, and only when some entry is pinned. A
    // list all pinned, or with nothing pinned, has none.
    const bool anyPinned = std::ranges::any_of(items, [](const ClipboardItem& item) { return item.pinned; });
    if (anyPinned)
        for (const auto& item : items)
            if (!item.pinned) {
                firstUnpinned = item.id;
                break;
            }
    // Rows are made for what the list shows and somewhat beyond, the rest as the list scrolls
    // toward them: a long history holds widgets (and thumbnails) only for what can be seen. The
    // list keeps the height of all its rows, so the scroll bar reads as it would with all made.
    int contentHeight = 8;
    // Starts with the top and bottom margins of 4, then adds each row and the divider with a gap
    // of 4. Five rows without a divider give 8 + 5 * 36 = 188; the list's own height is 184,
    // because five rows have four gaps between them.
    std::size_t targetIndex = 0;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (firstUnpinned && items[i].id == *firstUnpinned) contentHeight += dividerHeight() + 4;
        contentHeight += ClipboardRowView::rowHeight + 4;
        if (model.scrollTarget() && items[i].id == *model.scrollTarget()) targetIndex = i;
    }
    // The entries and shortcuts are copied, because later rows are made from them while scrolling
    // and must belong to the same list the height was worked out for.
    listItems_ = items;
    listShortcuts_ = ClipboardShortcuts::assign(items);
    listFirstUnpinned_ = firstUnpinned;
    listColumn_ = listColumn;
    listBuilt_ = 0;
    // The stretch takes up the height of rows not made yet, which keeps the finished ones at the
    // top. buildRowsUpTo() relies on it being the last item.
    listColumn->addStretch(1);
    list->setMinimumHeight(contentHeight - 4);
    const int pitch = ClipboardRowView::rowHeight + 4;
    // Enough rows for two list heights below the old scroll place, or 8 entries past the scroll
    // target's index if that is more, so the target's row exists when it is looked up below. At a
    // scroll place of 720 the first part is 720 / 36 = 20 rows plus those for two list heights.
    buildRowsUpTo(std::max<std::size_t>(std::size_t((scrolled + 2 * listMaxHeight) / pitch), targetIndex + 8));
    scroll_->setWidget(list);
    scroll_->setFixedHeight(std::min(listMaxHeight, contentHeight));
    connect(scroll_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        const int pitch = ClipboardRowView::rowHeight + 4;
        const std::size_t seen = std::size_t((value + 2 * listMaxHeight) / pitch);
        // Makes 16 more rows than needed, so that small scroll steps do not each have to build.
        if (seen > listBuilt_) buildRowsUpTo(seen + 16);
    });
    addToBody(scroll_);
    footer_ = makeFooter();
    addToBody(footer_);

    // The list keeps its place across a rebuild; the keyboard's choice is then scrolled into view.
    if (scrolled > 0) {
        QPointer<QScrollArea> area = scroll_;
        // Waits a turn because the new scroll bar has no range before it is laid out and would
        // clamp the value. The pointer is guarded, as another rebuild may replace the area first.
        QTimer::singleShot(0, this, [area, scrolled] {
            if (area) area->verticalScrollBar()->setValue(scrolled);
        });
    }
    // Runs once the new rows exist. It may change the model's choice, which queues one more
    // rebuild.
    restoreRowFocus();
    // The keyboard's choice moves while the search field keeps the keyboard: a screen reader is
    // told of the chosen row as if it had the focus, so that its name and place are read.
    if (model.selection() != announcedChoice_) {
        // Remembered so that a rebuild with the same choice stays silent. A cleared choice is
        // remembered too, so choosing the same row again is told again.
        announcedChoice_ = model.selection();
        for (ClipboardRowView* row : rows_)
            if (announcedChoice_ && row->item().id == *announcedChoice_) {
                QAccessibleEvent focus(row, QAccessible::Focus);
                QAccessible::updateAccessibility(&focus);
                QAccessibleEvent chosen(row, QAccessible::Selection);
                QAccessible::updateAccessibility(&chosen);
                emit chosenRowTold(row);
            }
    }
    if (model.scrollTarget() && model.scrollTarget() != scrolledTo_) {
        // Each target is scrolled to once: a later rebuild with the same target does not pull the
        // list back after the person has scrolled away. When the model drops its target this is
        // reset, and the same entry can be scrolled to again.
        scrolledTo_ = model.scrollTarget();
        for (ClipboardRowView* row : rows_)
            if (row->item().id == *scrolledTo_) {
                QPointer<QScrollArea> area = scroll_;
                QPointer<ClipboardRowView> target = row;
                // Queued after the restoring of the old scroll place, so this one has the last
                // word.
                QTimer::singleShot(0, this, [area, target] {
                    if (area && target) area->ensureWidgetVisible(target, 0, 4);
                });
            }
    } else if (!model.scrollTarget()) {
        scrolledTo_.reset();
    }
}

// Takes a total, not a number to add, and goes on from listBuilt_. With 20 rows made and 25
// entries, a count of 30 makes 5 more, and a count of 10 makes none.
void ClipboardSectionView::buildRowsUpTo(std::size_t count) {
    // A change while the tab is away makes no rows: showing it again does.
    if (!model_ || !listColumn_ || rowsReleased_) return;
    ClipboardWidgetModel& model = *model_;
    const QString hint = activationHint();
    QWidget* list = listColumn_->parentWidget();
    for (; listBuilt_ < std::min(count, listItems_.size()); ++listBuilt_) {
        const ClipboardItem& item = listItems_[listBuilt_];
        // Before the stretch that closes the list.
        const int at = listColumn_->count() - 1;
        // The divider is made together with the row it stands before, so it appears only once
        // building gets that far.
        if (listFirstUnpinned_ && item.id == *listFirstUnpinned_) {
            divider_ = makeDivider();
            listColumn_->insertWidget(at, divider_);
        }
        std::optional<ClipboardShortcut> shortcut;
        if (auto found = listShortcuts_.find(item.id); found != listShortcuts_.end()) shortcut = found->second;
        // The chosen and flashing states are read now and stay with the row; a change in the model
        // reaches the screen through new rows.
        auto* row = new ClipboardRowView(model, item, model.selection() == item.id, model.flashing() == item.id,
                                         shortcut, list);
        row->setAccessibleDescription(hint);
        row->setCursor(Qt::PointingHandCursor);
        // The filter gives the row its hovering and clicking, and on its buttons it notices the
        // keyboard arriving.
        row->installEventFilter(this);
        for (QWidget* button : {static_cast<QWidget*>(row->pinButton()), static_cast<QWidget*>(row->deleteButton())})
            if (button) button->installEventFilter(this);
        QPointer<ClipboardWidgetModel> target = model_;
        offerAccessibleAction(row, qs(l10n::tr("Choose")), [target, item] {
            if (target) target->activate(item);
        });
        // The chosen row has real pin and delete buttons, so it needs no such actions. A pinned
        // row already shows its pin button, so it gets just the delete action.
        if (model.selection() != item.id) {
            if (!item.pinned)
                offerAccessibleAction(row, qs(l10n::tr("Pin")), [target, item] {
                    if (target) target->togglePin(item);
                });
            offerAccessibleAction(row, qs(l10n::tr("Delete")), [target, item] {
                if (target) target->deleteItem(item);
            });
        }
        // The position is counted anew, because a divider may have moved the stretch. With three
        // rows and the stretch, the divider goes in at 3 and the row at 4.
        listColumn_->insertWidget(listColumn_->count() - 1, row);
        // Qt does not show a child added to a parent that is already visible. Rows made before the
        // list is shown appear along with it.
        if (list->isVisible()) row->show();
        rows_.push_back(row);
    }
}

// Measured on a throwaway divider, so the height worked out for the list follows the font in use.
// divider_ is not touched.
int ClipboardSectionView::dividerHeight() {
    QWidget* divider = makeDivider();
    const int measured = divider->sizeHint().height();
    delete divider;
    return measured;
}

// Returned without a parent: the caller inserts it into a layout or deletes it.
QWidget* ClipboardSectionView::makeDivider() {
    auto* divider = new QWidget;
    auto* row = new QHBoxLayout(divider);
    row->setContentsMargins(2, 3, 2, 3);
    row->setSpacing(7);
    auto line = [this] {
        auto* stroke = new Ground([](QPainter& painter, const QRectF& rect, const QWidget* view) {
            painter.fillRect(QRectF(rect.left(), rect.center().y() - 0.5, rect.width(), 1), Theme::rowStroke(view));
        });
        stroke->setFixedHeight(1);
        stroke->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        return stroke;
    };
    row->addWidget(line(), 1);
    QFont font = Theme::scaledFont(10, QFont::DemiBold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
    auto* label = new TextLabel(qs(l10n::tr("RECENT")), font, TextTone::tertiary);
    row->addWidget(label);
    row->addWidget(line(), 1);
    return divider;
}

QWidget* ClipboardSectionView::makeFooter() {
    auto* footer = new QWidget;
    auto* column = new QVBoxLayout(footer);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    // The card appears only while automatic pasting is switched on and the permission for it is
    // absent.
    if (model_->pastesAutomatically() && !model_->pasteTrusted()) {
        QPointer<ClipboardWidgetModel> target = model_;
        auto* card = new ProblemCard(
            {"exclamationmark.circle", l10n::tr("Auto-paste needs the synthetic input permission (XTest)."),
             ProblemCard::Tone::needs, l10n::tr("Turn it on"),
             [target] {
                 if (target) target->openAccessibilitySettings();
             }},
            footer);
        column->addWidget(card);
        notices_.push_back(card);
    }
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    const QFont font = Theme::scaledFont(10, QFont::Normal);
    auto* count = new TextLabel(countText(), font, TextTone::tertiary);
    count->setObjectName("count");
    // The count keeps its full width, while the note beside it may shrink to nothing, so a narrow
    // footer cuts the note first.
    count->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto* note = new TextLabel(qs(l10n::tr(" · nothing from a password manager")), font, TextTone::tertiary);
    note->setToolTip(qs(l10n::tr("Entries marked confidential by password managers are never recorded.")));
    note->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    note->setMinimumWidth(0);
    auto* counts = new QHBoxLayout;
    counts->setSpacing(0);
    counts->addWidget(count);
    counts->addWidget(note, 1);
    row->addLayout(counts, 1);
    PlainButton::Look look;
    look.font = Theme::scaledFont(10, QFont::Medium);
    look.tint = confirmingClear_ ? Theme::danger() : Theme::textTertiary(this);
    clear_ = new PlainButton(qs(confirmingClear_ ? l10n::tr("Sure?") : l10n::tr("Clear")), look);
    // The first click only arms the button; a second one while it is armed clears the unpinned
    // entries. The armed state lives in confirmingClear_, because each rebuild replaces the
    // button.
    connect(clear_, &QAbstractButton::clicked, this, [this] {
        if (!confirmingClear_) return setConfirmingClear(true);
        setConfirmingClear(false);
        if (model_) model_->clearUnpinned();
    });
    row->addWidget(clear_);
    column->addLayout(row);
    return footer;
}

// Has two forms: a search without a match says so, and an empty list shows the mascot with the
// privacy line.
QWidget* ClipboardSectionView::makeEmptyState() {
    auto* empty = new Ground([](QPainter& painter, const QRectF& rect, const QWidget* view) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(withOpacity(Theme::rowFill(view), 0.5));
        painter.drawRoundedRect(rect, 10, 10);
    });
    auto* column = new QVBoxLayout(empty);
    column->setContentsMargins(0, 22, 0, 22);
    column->setSpacing(6);
    column->setAlignment(Qt::AlignHCenter);
    const QFont messageFont = Theme::scaledFont(11, QFont::Normal);
    if (model_->isSearching()) {
        column->addWidget(new SymbolView("magnifyingglass", 19, Theme::textTertiary(this)), 0, Qt::AlignHCenter);
        auto* message = new TextLabel(emptyMessage(), messageFont, TextTone::secondary, true);
        message->setCentred(true);
        column->addWidget(message, 0, Qt::AlignHCenter);
        // Offered only while a filter narrows the search; with all kinds already searched there is
        // nothing to widen.
        if (model_->filter() != ClipboardFilter::all) {
            column->addSpacing(2);
            PlainButton::Look look;
            look.font = Theme::scaledFont(11, QFont::DemiBold);
            look.tint = Theme::running();
            look.fill = withOpacity(Theme::running(), 0.14);
            look.radius = -1;
            look.horizontalPadding = 10;
            look.height = int(std::ceil(QFontMetricsF(look.font).height())) + 6;
            searchEverything_ = new PlainButton(qs(ClipboardFilters::searchEverythingButton()), look);
            connect(searchEverything_, &QAbstractButton::clicked, this, [this] {
                if (model_ && model_->filter() != ClipboardFilter::all) model_->setFilter(ClipboardFilter::all);
            });
            column->addWidget(searchEverything_, 0, Qt::AlignHCenter);
        }
    } else {
        auto* mascot = new MascotView(MascotExpression::unimpressed, MascotMotion::breathing);
        mascot->setTint(Theme::running());
        mascot->setFixedSize(34, 34);
        column->addWidget(mascot, 0, Qt::AlignHCenter);
        auto* message = new TextLabel(emptyMessage(), messageFont, TextTone::secondary, true);
        message->setCentred(true);
        column->addWidget(message, 0, Qt::AlignHCenter);
        auto* privacy = new TextLabel(qs(l10n::tr("Passwords and anything an app marks private are never stored.")),
                                      Theme::scaledFont(10, QFont::Normal), TextTone::tertiary, true);
        privacy->setCentred(true);
        column->addWidget(privacy, 0, Qt::AlignHCenter);
    }
    return empty;
}

// --- Texts

QString ClipboardSectionView::countText() const {
    if (!model_) return {};
    // A chosen filter is the list the person looks at: the count is of the entries it lets through,
    // so "Images" with three pictures among eight entries reads "3 items", and a search in it "1 of 3".
    const ClipboardFilter filter = model_->filter();
    const auto& all = model_->history().items;
    const auto total = static_cast<long long>(
        std::ranges::count_if(all, [filter](const auto& item) { return ClipboardFilters::matches(filter, item); }));
    if (model_->isSearching())
        return qs(l10n::tr("%lld of %lld", {static_cast<long long>(model_->items().size()), total}));
    // Pinned entries are counted within the filter as well. With eight entries, three of them
    // pictures and one of those pinned, the picture filter reads "3 items · 1 pinned".
    const auto pinned = static_cast<long long>(std::ranges::count_if(
        all, [filter](const auto& item) { return item.pinned && ClipboardFilters::matches(filter, item); }));
    if (pinned > 0)
        return qs(l10n::trPlural("%lld item · %lld pinned", "%lld items · %lld pinned", total, {total, pinned}));
    return qs(l10n::trPlural("%lld item", "%lld items", total, {total}));
}

QString ClipboardSectionView::emptyMessage() const {
    if (!model_) return {};
    if (model_->isSearching()) return qs(ClipboardFilters::searchMissMessage(model_->filter(), model_->query()));
    return qs(ClipboardFilters::emptyMessage(model_->filter()));
}

// Says what choosing a row will do: paste only when automatic pasting is on and permitted,
// otherwise put the entry on the clipboard. Without a model it gives the plain clipboard text.
QString ClipboardSectionView::activationHint() const {
    if (!model_ || !model_->pastesAutomatically()) return qs(l10n::tr("Puts this item on the clipboard"));
    if (model_->pasteTrusted()) return qs(l10n::tr("Pastes this item into the app in front"));
    return qs(
        l10n::tr("Puts this item on the clipboard. Auto-paste is on but needs the synthetic input permission (XTest)"));
}

std::vector<ProblemCard*> ClipboardSectionView::notices() const { return notices_; }

// Arming starts the timer whose end disarms again. A call that changes nothing returns first, so
// it neither restarts the timer nor queues a rebuild. The new label and colour come with the
// rebuild.
void ClipboardSectionView::setConfirmingClear(bool on) {
    if (on == confirmingClear_) return;
    confirmingClear_ = on;
    if (on)
        clearTimer_.start(int(clearConfirmSeconds * 1000));
    else
        clearTimer_.stop();
    scheduleRebuild();
}

// --- Events

int ClipboardSectionView::heightForWidth(int width) const {
    // The wrapped messages make the height depend on the width; without such a part the layout's
    // plain hint serves.
    return column_->hasHeightForWidth() ? column_->heightForWidth(width) : column_->sizeHint().height();
}

void ClipboardSectionView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // A new width can change the header's form, so the header is placed before the height is
    // taken.
    placeHeader();
    holdHeight();
}

bool ClipboardSectionView::event(QEvent* event) {
    // A part came or went (a notice, rows, the footer): the height follows.
    if (event->type() == QEvent::LayoutRequest) holdHeight();
    return QWidget::event(event);
}

// Hosts that lay the section out by its minimum size still give it the height its parts need.
void ClipboardSectionView::holdHeight() {
    const int wanted = heightForWidth(width() > 0 ? width() : sizeHint().width());
    // Set only when it differs, because this runs on layout requests and a changed limit sets off
    // more layout work.
    if (minimumHeight() != wanted) setMinimumHeight(wanted);
    updateGeometry();
}

void ClipboardSectionView::showEvent(QShowEvent* event) {
    // The rows given back while the tab was away are made again before its first frame.
    if (std::exchange(rowsReleased_, false)) {
        rebuildBody();
        holdHeight();
    }
    QWidget::showEvent(event);
    tintSearchText();
    // Gives the field the keyboard each time the tab appears, so typing searches straight away.
    search_->setFocus(Qt::OtherFocusReason);
    if (model_) model_->beginKeyboardSession();
}

void ClipboardSectionView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // Disarmed on hiding, so that the tab does not come back one click away from clearing.
    setConfirmingClear(false);
    if (model_) model_->endKeyboardSession();
    // A tab nobody sees holds no rows: they go once the hiding is over, and the memory they held
    // goes back to the system.
    QTimer::singleShot(0, this, [this] {
        // The tab may have been shown again before this turn came; its rows are then in use and
        // stay.
        if (isVisible() || rows_.empty()) return;
        releaseRows();
    });
}

// Deletes the rows at once rather than later, so it must not be called from a row's own event. The
// scroll area and its layout stay behind, empty.
void ClipboardSectionView::releaseRows() {
    for (ClipboardRowView* row : rows_) delete row;
    rows_.clear();
    if (divider_) delete divider_;
    divider_ = nullptr;
    listBuilt_ = 0;
    listItems_.clear();
    listShortcuts_.clear();
    // While this is up, a change in the model still rebuilds the other parts but makes no rows;
    // showEvent lowers it and makes them.
    rowsReleased_ = true;
    ::malloc_trim(0);
}

// The rows are made anew on every change; the keyboard on a row's pin or delete leaves the old
// button without moving along the window's chain (which would choose another row) and comes back
// to the new one.
void ClipboardSectionView::keepRowFocus() {
    QWidget* focused = QApplication::focusWidget();
    // When the focus is elsewhere, rowFocus_ is left as it stands: restoreRowFocus() may have
    // chosen a row in the last rebuild and be waiting for this one to find its button.
    if (!focused) return;
    for (std::size_t place = 0; place < rows_.size(); ++place) {
        ClipboardRowView* row = rows_[place];
        if (focused != row->pinButton() && focused != row->deleteButton()) continue;
        // The id finds the same entry again; the place serves when the entry is gone.
        rowFocus_ = RowFocus{row->item().id, focused == row->pinButton(), place};
        focused->clearFocus();
        return;
    }
}

// May take two rebuilds, because a row not yet chosen can lack the wanted button: the first
// chooses the row, the second focuses the button. Deleting the entry at place 2 of five leaves
// four rows, and min(2, 3) picks the entry that followed it. Deleting the last one, at place 4,
// picks row 3, the new last.
void ClipboardSectionView::restoreRowFocus() {
    if (!rowFocus_ || !model_) return;
    if (rows_.empty()) {
        rowFocus_.reset();
        search_->setFocus(Qt::OtherFocusReason);
        return;
    }
    ClipboardRowView* row = nullptr;
    for (ClipboardRowView* candidate : rows_)
        if (candidate->item().id == rowFocus_->id) row = candidate;
    if (!row) {
        // The entry went (its delete was pressed): the row in its place takes the keyboard.
        row = rows_[std::min(rowFocus_->place, rows_.size() - 1)];
        // The new id is kept, so the next rebuild looks for this row and not for the deleted
        // entry.
        rowFocus_->id = row->item().id;
    }
    QWidget* button = rowFocus_->pin ? row->pinButton() : row->deleteButton();
    if (!row->isSelected() || !button) {
        // Its buttons show once it is chosen, on the next rebuild.
        if (!rowFocus_->choosing && model_->selection() != row->item().id) {
            // Marks that the choosing was tried, so a row that still lacks the button on the next
            // round does not start it again.
            rowFocus_->choosing = true;
            model_->setSelection(row->item().id);
            return;
        }
        // Falls back to whichever button the row has, such as the pin on a pinned row. If it has
        // none, the focus is not moved.
        button = row->pinButton() ? static_cast<QWidget*>(row->pinButton()) : row->deleteButton();
    }
    rowFocus_.reset();
    if (button) button->setFocus(Qt::TabFocusReason);
}

// Tab from the header into a list nothing is chosen in chooses the first row, so that its pin
// and delete are the next stops.
bool ClipboardSectionView::focusNextPrevChild(bool next) {
    const auto inListOrAfter = [this](const QWidget* widget) {
        return (scroll_ && scroll_->isAncestorOf(widget)) || (footer_ && footer_->isAncestorOf(widget));
    };
    QWidget* focused = QApplication::focusWidget();
    const bool chosen =
        std::any_of(rows_.begin(), rows_.end(), [](const ClipboardRowView* row) { return row->isSelected(); });
    // Applies only to a forward Tab, with nothing chosen and the focus in the section but before
    // the list. Other cases take Qt's usual order.
    if (next && model_ && !rows_.empty() && !chosen && focused && isAncestorOf(focused) && !inListOrAfter(focused)) {
        const std::vector<QWidget*> order = FocusRings::readingOrder(this);
        auto at = std::find(order.begin(), order.end(), focused);
        if (at != order.end()) {
            // The next stop Tab would reach: visible, enabled and accepting Tab. If there is one
            // before the list, such as another chip, the usual order is right and nothing is
            // chosen.
            QWidget* following = nullptr;
            for (auto it = at + 1; it != order.end() && !following; ++it)
                if (((*it)->focusPolicy() & Qt::TabFocus) && (*it)->isVisible() && (*it)->isEnabled()) following = *it;
            if (!following || inListOrAfter(following)) {
                const std::string first = rows_.front()->item().id;
                // Asks restoreRowFocus() for the first row's pin button, as if the keyboard had
                // been there before the rebuild.
                rowFocus_ = RowFocus{first, true, 0};
                model_->setSelection(first);
                // Called directly rather than queued, so that the row's buttons exist and take the
                // focus within this same key press.
                rebuild();
                // restoreRowFocus() empties rowFocus_ once it has finished. If it is still set,
                // the request is dropped and Tab moves in the usual way.
                if (!rowFocus_) return true;
                rowFocus_.reset();
            }
        }
    }
    return QWidget::focusNextPrevChild(next);
}

// Serves the search field, the section itself, the chips, the rows and the rows' buttons. It
// returns false except for a completed click on a row and a chip's paint, so other events go on to
// their widget.
bool ClipboardSectionView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == search_ && event->type() == QEvent::Paint) tintSearchText();
    if (!model_) return false;
    // The keyboard reaching a row's button chooses that row.
    if (event->type() == QEvent::FocusIn)
        if (auto* row = qobject_cast<ClipboardRowView*>(watched->parent()); row && !row->isSelected())
            model_->setSelection(row->item().id);
    // A press anywhere in the tab gives the island the keyboard, so typing reaches the search.
    if (event->type() == QEvent::MouseButtonPress && model_->onTakeKeyboard) model_->onTakeKeyboard();
    if (auto* row = qobject_cast<ClipboardRowView*>(watched)) {
        const std::string id = row->item().id;
        switch (event->type()) {
            case QEvent::Enter:
                model_->setSelection(id);
                break;
            case QEvent::Leave:
                // Cleared only if this row is still the chosen one; the keyboard may have moved
                // the choice while the pointer rested here.
                if (model_->selection() == id) model_->setSelection(std::nullopt);
                break;
            case QEvent::MouseButtonRelease:
                // A press dragged off the row and released outside it does not count as a click.
                if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton &&
                    row->rect().contains(static_cast<QMouseEvent*>(event)->position().toPoint())) {
                    const ClipboardItem item = row->item();
                    QPointer<ClipboardWidgetModel> target = model_;
                    // Activation waits for the next turn and works on a copy of the entry, so
                    // whatever it sets off does not delete this row while its event is still being
                    // handled.
                    QTimer::singleShot(0, this, [target, item] {
                        if (target) target->activate(item);
                    });
                    return true;
                }
                break;
            default:
                break;
        }
    }
    if (event->type() == QEvent::Paint)
        if (auto* chip = qobject_cast<PlainButton*>(watched); chip && chip->property("filter").isValid()) {
            // Let the chip paint first, then draw its edge over it.
            chip->removeEventFilter(this);
            QCoreApplication::sendEvent(chip, event);
            chip->installEventFilter(this);
            QPainter painter(chip);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(QPen(chip->isChecked() ? Theme::running() : Theme::rowStroke(chip), 1));
            painter.setBrush(Qt::NoBrush);
            painter.drawRoundedRect(QRectF(chip->rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6.5, 6.5);
            // The chip has been painted already; letting the event go on would paint it again over
            // the edge.
            return true;
        }
    return false;
}

}  // namespace corvane

#include "moc_ClipboardSectionView.cpp"
