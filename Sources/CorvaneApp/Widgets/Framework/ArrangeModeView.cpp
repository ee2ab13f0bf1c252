/*
 * Shows a tab's widgets as blocks and turns each accepted drop into stored settings. lists() reads
 * the registry afresh and sorts the widgets, and fill() builds the rows, blocks and wells from
 * that. A drop travels from a block or well to dropOnBlock or dropOnWell, which check the payload,
 * write and call wrote(), and that schedules a rebuild. Blocks are not moved by hand: a new place
 * shows once the content is rebuilt. The drop marks live in the view, and the parts read them
 * while painting.
 */
#include "CorvaneApp/Widgets/Framework/ArrangeModeView.hpp"

#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QRegularExpression>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "CorvaneApp/Widgets/Framework/ArrangeDrag.hpp"
#include "CorvaneApp/Widgets/Framework/DragSafeContent.hpp"
#include "CorvaneApp/Widgets/Framework/SystemControlsRailEditor.hpp"
#include "CorvaneApp/Widgets/SystemControls/SystemControlsModel.hpp"
#include "CorvaneApp/Widgets/WidgetRules/WidgetArrangement.hpp"
#include "CorvaneApp/Widgets/WidgetViews/WidgetViewKit.hpp"
#include "IslandKit/Symbols/SymbolPainter.hpp"
#include "IslandKit/Theme/Theme.hpp"
#include "Platform/Defaults/DefaultsStore.hpp"
#include "Text/Localization.hpp"

namespace corvane {
namespace {

// Shared by blocks, pinned rows and the "Empty" text, so that all of them line up at one height.
constexpr int kBlockHeight = 30;
constexpr int kBlockPadding = 8;

QString qs(const std::string& text) { return QString::fromStdString(text); }

// A symbol drawn at its size in a square of its own, in a tone or a tint.
class SymbolView final : public QWidget {
public:
    SymbolView(std::string name, int size, QColor tint, TextTone tone, QWidget* parent)
        : QWidget(parent), name_(std::move(name)), tint_(tint), tone_(tone) {
        setFixedSize(size, size);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // An invalid colour, which is what `{}` makes, means no tint; the tone is then looked up
        // at each paint.
        drawSymbol(painter, name_, rect(), tint_.isValid() ? tint_ : toneColour(tone_, this));
    }

private:
    std::string name_;
    QColor tint_;
    TextTone tone_;
};

// One movable widget: a handle and its name on a quiet fill that turns blue while a drag is over
// it. Dragging it carries the widget's id; dropping a block on it moves that block before it.
class Block final : public ArrangeDropTarget {
public:
    // Copies the id and the name out of the widget and keeps no reference to it, so painting and
    // dragging don't depend on the widget any more. The column is the one the block is shown in,
    // and a drop on the block stores that column for the dropped widget.
    Block(ArrangeModeView* view, const IslandWidget& widget, WidgetColumn column, QWidget* parent)
        : ArrangeDropTarget(parent), view_(view), id_(widget.id()), name_(qs(widget.displayName())), column_(column) {
        // setDropTarget finds the blocks to repaint by the "block-" prefix; with another name the
        // mark would not be redrawn.
        setObjectName(QStringLiteral("block-") + qs(id_));
        setFixedHeight(kBlockHeight);
        // The action is stored outside this constructor's reach and may be called late, so it
        // guards the view and copies the id.
        QPointer<ArrangeModeView> target(view);
        offerAccessibleAction(this, qs(l10n::tr("Move to next column")), [target, id = id_] {
            if (target) target->moveToNextColumn(id);
        });
        // A block named Clock in the first column is spoken as "Clock, leading".
        setAccessibleName(name_ + QStringLiteral(", ") + ArrangeModeView::label(column));
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(kBlockPadding, 0, kBlockPadding, 0);
        row->setSpacing(8);
        // The handle's 10 pt glyph sits in a square as wide as the text is high.
        row->addWidget(new SymbolView("line.3.horizontal", 10, {}, TextTone::tertiary, this));
        row->addWidget(new TextLabel(name_, Theme::scaledFont(11.5, QFont::Medium), TextTone::primary, false, this), 1);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        // The mark is asked of the view and not kept here, so at most one id is marked at a time.
        const bool target = view_ && view_->dropTarget() == id_;
        painter.setBrush(target ? withOpacity(Theme::running(), 0.18) : whiteAt(0.06));
        painter.drawRoundedRect(rect(), 8, 8);
    }
    // A press of any button is noted; dragBegins asks for the left one when the mouse moves.
    void mousePressEvent(QMouseEvent* event) override { pressedAt_ = event->position().toPoint(); }
    void mouseMoveEvent(QMouseEvent* event) override {
        // dragBegins comes first and uses up the press even if the view is gone. run() returns
        // after the drag has ended, and nothing of the block is used after it.
        if (dragBegins(event, pressedAt_) && view_) view_->drag().run(this, kWidgetDragType, id_, name_);
    }
    bool takesDrag(const QMimeData* data) const override { return view_ && view_->takes(data); }
    void markDrop(bool over) override {
        if (view_) view_->setDropTarget(over ? std::optional(id_) : std::nullopt);
    }
    bool takeDrop(const QMimeData* data) override { return view_ && view_->dropOnBlock(id_, column_, data); }

private:
    // Becomes null when the view is destroyed, so each handler tests it before use.
    QPointer<ArrangeModeView> view_;
    std::string id_;
    QString name_;
    WidgetColumn column_;
    // Set by a press and emptied when a drag begins; while it is empty, a move starts nothing.
    std::optional<QPoint> pressedAt_;
};

// One column's blocks inside a dashed outline that turns blue while a drag is over it; "Empty"
// when the column holds no widget. A drop outside its blocks stores the column only.
class Well final : public ArrangeDropTarget {
public:
    Well(ArrangeModeView* view, WidgetColumn column, const WidgetRegistry::Widgets& widgets, QWidget* parent)
        : ArrangeDropTarget(parent), view_(view), column_(column) {
        // setDropColumn finds the wells by the "well-" prefix, so the name must keep it.
        setObjectName(QStringLiteral("well-") + qs(std::string(WidgetArrangement::storedText(column))));
        auto* stack = new QVBoxLayout(this);
        stack->setContentsMargins(4, 4, 4, 4);
        stack->setSpacing(6);
        // Blocks get the well's own column, so a drop on a block and a drop beside it store the
        // same column.
        for (const auto& widget : widgets) stack->addWidget(new Block(view, *widget, column, this));
        if (widgets.empty()) {
            auto* empty = new TextLabel(qs(l10n::tr("Empty")), Theme::scaledMonospacedFont(10, QFont::DemiBold),
                                        TextTone::tertiary, false, this);
            // Gives an empty column the height of one block, which leaves room to drop on.
            empty->setMinimumLineHeight(kBlockHeight);
            empty->setCentred(true);
            stack->addWidget(empty);
        }
        stack->addStretch(1);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        // An unset drop column equals no column, so without a drag over a well both outlines stay
        // quiet.
        const bool target = view_ && view_->dropColumn() == column_;
        paintDashedOutline(painter, rect(), target ? withOpacity(Theme::running(), 0.6) : whiteAt(0.07), 9);
    }
    bool takesDrag(const QMimeData* data) const override { return view_ && view_->takes(data); }
    void markDrop(bool over) override {
        if (view_) view_->setDropColumn(over ? std::optional(column_) : std::nullopt);
    }
    bool takeDrop(const QMimeData* data) override { return view_ && view_->dropOnWell(column_, data); }

private:
    QPointer<ArrangeModeView> view_;
    WidgetColumn column_;
};

// A widget that wants the person: locked, above the blocks.
class PinnedRow final : public QWidget {
public:
    // A plain widget with no mouse or drop handling, which is what makes the row fixed: it starts
    // no drag and takes none.
    PinnedRow(const IslandWidget& widget, QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("pinned-") + qs(widget.id()));
        setFixedHeight(kBlockHeight);
        setAccessibleName(qs(widget.displayName()));
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(kBlockPadding, 0, kBlockPadding, 0);
        row->setSpacing(8);
        row->addWidget(new SymbolView("lock.fill", 9, {}, TextTone::tertiary, this));
        row->addWidget(new TextLabel(qs(widget.displayName()), Theme::scaledFont(11.5, QFont::Medium),
                                     TextTone::secondary, false, this),
                       1);
        if (widget.demandsAttention())
            row->addWidget(new TextLabel(qs(l10n::tr("Waiting for you")),
                                         Theme::scaledMonospacedFont(10, QFont::DemiBold), TextTone::tertiary, false,
                                         this));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(whiteAt(0.025));
        painter.drawRoundedRect(rect(), 8, 8);
    }
};

QWidget* headerRow(const std::function<void()>& done, QWidget* parent) {
    auto* header = new QWidget(parent);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    row->addWidget(new SymbolView("rectangle.on.rectangle", 10, Theme::running(), TextTone::primary, header));
    auto* title = new TextLabel(qs(l10n::tr("Arranging")), Theme::scaledFont(11, QFont::DemiBold), TextTone::primary,
                                false, header);
    title->setTint(Theme::running());
    row->addWidget(title);
    row->addStretch(1);
    PlainButton::Look look;
    look.font = Theme::scaledFont(11, QFont::DemiBold);
    look.tone = TextTone::primary;
    look.fill = whiteAt(0.1);
    look.radius = -1;
    look.horizontalPadding = 10;
    look.height = 22;
    auto* button = new PlainButton(qs(l10n::tr("Done")), look, header);
    button->setObjectName(QStringLiteral("done"));
    button->setAccessibleName(button->text());
    // The callback is copied into the handler, and the header is the connection's context, so the
    // handler goes when the header does. An empty callback makes the click do nothing.
    QObject::connect(button, &QAbstractButton::clicked, header, [done] {
        if (done) done();
    });
    row->addWidget(button);
    return header;
}

QWidget* emptyState(const std::function<void()>& chooseWidgets, QWidget* parent) {
    auto* state = new QWidget(parent);
    auto* stack = new QVBoxLayout(state);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(5);
    stack->addWidget(new TextLabel(qs(l10n::tr("Every widget on this tab is switched off")),
                                   Theme::scaledFont(12, QFont::DemiBold), TextTone::primary, false, state));
    stack->addWidget(new TextLabel(
        qs(l10n::tr("There's nothing to arrange. Switch a widget on and it comes back where you left it.")),
        Theme::scaledFont(11, QFont::Normal), TextTone::secondary, true, state));
    stack->addSpacing(2);
    PlainButton::Look look;
    look.font = Theme::scaledFont(11, QFont::DemiBold);
    look.tone = TextTone::primary;
    look.fill = whiteAt(0.08);
    look.radius = 7;
    look.horizontalPadding = 10;
    look.height = 24;
    auto* button = new PlainButton(qs(l10n::tr("Choose widgets")), look, state);
    button->setObjectName(QStringLiteral("choose-widgets"));
    button->setAccessibleName(button->text());
    QObject::connect(button, &QAbstractButton::clicked, state, [chooseWidgets] {
        if (chooseWidgets) chooseWidgets();
    });
    // The alignment keeps the button at its own width; without it the layout would stretch it
    // across the column.
    stack->addWidget(button, 0, Qt::AlignLeft);
    return state;
}

}  // namespace

ArrangeModeView::ArrangeModeView(WidgetRegistry registry, IslandTab tab, SystemControlsModel* controls, Actions actions,
                                 QWidget* parent)
    : QWidget(parent),
      registry_(std::move(registry)),
      tab_(tab),
      controls_(controls),
      actions_(std::move(actions)),
      drag_(new ArrangeDrag(this)) {
    setAttribute(Qt::WA_TranslucentBackground);
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(10, 10, 10, 10);
    layout_->setSpacing(0);
    // Made in the body and not in the initializer list, because it needs the layout created just
    // above. It is given the drag object so that rebuilding can wait for a running drag.
    content_ = std::make_unique<DragSafeContent>(
        *this, *layout_, drag_, 9, [this](QWidget& content, QVBoxLayout& stack) { fill(content, stack); });
    // The first fill is asked for directly, as no drag can be running yet; later ones go through
    // scheduleRebuild().
    content_->rebuild();
}

MotionCurve ArrangeModeView::doneMotion(bool reduceMotion) {
    if (reduceMotion) return MotionCurve(Timed{TimingCurve::easeInOut(), 0.2});
    return MotionCurve(Spring{0.3, 1.0});
}

QString ArrangeModeView::label(WidgetColumn column) {
    switch (column) {
        case WidgetColumn::leading:
            return qs(l10n::tr("leading"));
        case WidgetColumn::trailing:
            return qs(l10n::tr("trailing"));
        case WidgetColumn::full:
            return qs(l10n::tr("full width"));
    }
    // Reached just by a value outside the enum. With no default case above, a compiler can warn
    // when a column is added.
    return {};
}

// A stored choice wins over the widget's own column. A widget that is full width by itself counts
// as trailing once trailing is stored, and as full again if nothing is stored.
WidgetColumn ArrangeModeView::effectiveColumn(const IslandWidget& widget) const {
    return WidgetArrangement::column(registry_.defaults(), widget.id()).value_or(widget.column());
}

// Every list keeps the registry's arranged order. A tab with one widget waiting, two switched on
// and one off gives four in tabWidgets, one in pinned and two in movable; those two are also in
// the list of their column. The one that is off appears in tabWidgets alone.
ArrangeModeView::Lists ArrangeModeView::lists() const {
    Lists lists;
    for (const auto& widget : registry_.arrangedWidgets()) {
        if (widget->placement() != WidgetPlacement::panel || widget->tab() != tab_) continue;
        lists.tabWidgets.push_back(widget);
        // Asked before isEnabled(), so a widget that wants the person is pinned even when it
        // reports itself as off, and it is never movable at the same time.
        if (widget->demandsAttention()) {
            lists.pinned.push_back(widget);
            continue;
        }
        if (!widget->isEnabled()) continue;
        lists.movable.push_back(widget);
        switch (effectiveColumn(*widget)) {
            case WidgetColumn::full:
                lists.full.push_back(widget);
                break;
            case WidgetColumn::leading:
                lists.leading.push_back(widget);
                break;
            case WidgetColumn::trailing:
                lists.trailing.push_back(widget);
                break;
        }
    }
    return lists;
}

// Compares with all widgets of the tab and not just the movable ones, so a block whose widget is
// switched off or becomes pinned during the drag can still land. An id from another tab, or data
// without the private type, is refused.
bool ArrangeModeView::takes(const QMimeData* data) const {
    auto id = dragPayload(data, kWidgetDragType);
    if (!id) return false;
    for (const auto& widget : lists().tabWidgets)
        if (widget->id() == *id) return true;
    return false;
}

bool ArrangeModeView::dropOnBlock(const std::string& targetID, WidgetColumn column, const QMimeData* data) {
    if (!takes(data)) return false;
    // takes() has just found a payload of this type, so the optional holds a value here.
    const std::string dropped = *dragPayload(data, kWidgetDragType);
    // The column is written before the order because move() may return without writing. Dropping a
    // block on itself therefore stores the column and raises the revision by one; dropping it on
    // another block raises it by two, once for the column and once for the order.
    WidgetArrangement::setColumn(registry_.defaults(), column, dropped);
    wrote();
    move(dropped, targetID);
    return true;
}

bool ArrangeModeView::dropOnWell(WidgetColumn column, const QMimeData* data) {
    if (!takes(data)) return false;
    // The stored order is left alone, so the block appears in the column where that order puts it,
    // which need not be the end.
    WidgetArrangement::setColumn(registry_.defaults(), column, *dragPayload(data, kWidgetDragType));
    wrote();
    return true;
}

// Acts on movable widgets alone: an id that is unknown, pinned, switched off or on another tab
// changes nothing. The step starts from the effective column, so a widget with nothing stored
// moves on from its own column.
void ArrangeModeView::moveToNextColumn(const std::string& id) {
    for (const auto& widget : lists().movable) {
        if (widget->id() != id) continue;
        const WidgetColumn current = effectiveColumn(*widget);
        const WidgetColumn next = current == WidgetColumn::leading    ? WidgetColumn::trailing
                                  : current == WidgetColumn::trailing ? WidgetColumn::full
                                                                      : WidgetColumn::leading;
        WidgetArrangement::setColumn(registry_.defaults(), next, id);
        wrote();
        return;
    }
}

// The whole list of every registered widget is written, so the first move stores them all and
// keeps the widgets of other tabs in their places.
void ArrangeModeView::move(const std::string& id, const std::string& target) {
    // Without this, the id would be erased below and then not be found as the target.
    if (id == target) return;
    std::vector<std::string> ids;
    for (const auto& widget : registry_.arrangedWidgets()) ids.push_back(widget->id());
    auto from = std::find(ids.begin(), ids.end(), id);
    if (from == ids.end()) return;
    ids.erase(from);
    // Searched after the erase, which shifts the later entries and makes older iterators invalid.
    // With A, B, C, D, moving D to B leaves A, B, C and then gives A, D, B, C; moving A to C
    // leaves B, C, D and gives B, A, C, D. In both directions the moved one ends up just before
    // the target.
    auto to = std::find(ids.begin(), ids.end(), target);
    // Nothing has been stored up to here, so an unknown target leaves the order as it was.
    if (to == ids.end()) return;
    ids.insert(to, id);
    WidgetArrangement::setStoredOrder(registry_.defaults(), ids);
    wrote();
}

// Must follow each write of a column or an order: it counts the write and brings the view up to
// date. The rebuild is scheduled and not done on the spot, because a drop arrives while run() is
// still in its loop and the source block is in use.
void ArrangeModeView::wrote() {
    ++revision_;
    scheduleRebuild();
}

void ArrangeModeView::setDropTarget(std::optional<std::string> id) {
    if (id == dropTarget_) return;
    dropTarget_ = std::move(id);
    // All blocks are repainted, as the one that loses the mark changes as well as the one that
    // gains it.
    for (QWidget* child : findChildren<QWidget*>(QRegularExpression(QStringLiteral("^block-")))) child->update();
}

void ArrangeModeView::setDropColumn(std::optional<WidgetColumn> column) {
    // Repeated reports of the same column stop here and cause no repaint.
    if (column == dropColumn_) return;
    dropColumn_ = column;
    for (QWidget* child : findChildren<QWidget*>(QRegularExpression(QStringLiteral("^well-")))) child->update();
}

void ArrangeModeView::scheduleRebuild() { content_->schedule(); }

// Builds the whole content from top to bottom: header, pinned rows, blocks or the empty state,
// then the rail editor. Each part is made with the content widget as its ancestor, so deleting
// that widget deletes them all.
void ArrangeModeView::fill(QWidget& content, QVBoxLayout& stack) {
    stack.addWidget(headerRow(actions_.done, &content));

    // Read once per fill, so all sections below agree on which widgets are pinned, movable or in a
    // column.
    const Lists lists = this->lists();
    if (!lists.pinned.empty()) {
        auto* pinned = new QWidget(&content);
        auto* rows = new QVBoxLayout(pinned);
        rows->setContentsMargins(0, 0, 0, 0);
        rows->setSpacing(4);
        rows->addWidget(new TextLabel(qs(l10n::tr("Agent requests — always first, can't be moved")),
                                      Theme::scaledFont(10, QFont::Normal), TextTone::tertiary, false, pinned));
        for (const auto& widget : lists.pinned) rows->addWidget(new PinnedRow(*widget, pinned));
        stack.addWidget(pinned);
    }

    // Decided by the movable widgets alone, so the empty state can stand below pinned rows.
    if (lists.movable.empty()) {
        stack.addWidget(emptyState(actions_.chooseWidgets, &content));
    } else {
        auto* blocks = new QWidget(&content);
        auto* rows = new QVBoxLayout(blocks);
        rows->setContentsMargins(0, 0, 0, 0);
        rows->setSpacing(6);
        rows->addWidget(new TextLabel(qs(l10n::tr("Drag a block. Left and right are the two columns; the wide "
                                                  "ones span both.")),
                                      Theme::scaledFont(10, QFont::Normal), TextTone::tertiary, true, blocks));
        // Full-width blocks stand in no well. A widget becomes full width by a drop on one of them
        // or by the spoken action.
        for (const auto& widget : lists.full) rows->addWidget(new Block(this, *widget, WidgetColumn::full, blocks));
        // One filled column is enough to show both wells, so the empty one can take a drop. If
        // both are empty, neither is shown.
        if (!lists.leading.empty() || !lists.trailing.empty()) {
            auto* wells = new QHBoxLayout;
            wells->setSpacing(8);
            wells->addWidget(new Well(this, WidgetColumn::leading, lists.leading, blocks), 1, Qt::AlignTop);
            wells->addWidget(new Well(this, WidgetColumn::trailing, lists.trailing, blocks), 1, Qt::AlignTop);
            rows->addLayout(wells);
        }
        stack.addWidget(blocks);
    }

    if (tab_ == IslandTab::home) {
        // Searched among the movable widgets, so the editor disappears when the widget with the
        // button row is switched off or pinned.
        const auto carrier = std::find_if(lists.movable.begin(), lists.movable.end(),
                                          [](const auto& widget) { return widget->hasButtonRow(); });
        SystemControlsModel* controls = controls_;
        // A model passed to the constructor wins; the carrying widget is asked only when there was
        // none. If that gives no model either, the editor is left out.
        if (carrier != lists.movable.end() && !controls)
            if (const auto* rail = dynamic_cast<const ButtonRowCarrier*>(carrier->get())) controls = rail->controls();
        // The editor shares this view's drag object, so a chip being dragged holds back rebuilds
        // here too.
        if (carrier != lists.movable.end() && controls)
            stack.addWidget(new SystemControlsRailEditor(*controls, *drag_, &content));
    }
}

QSize ArrangeModeView::sizeHint() const { return layout_->sizeHint(); }

void ArrangeModeView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Theme::rowFill(this));
    painter.drawRoundedRect(rect(), 12, 12);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(withOpacity(Theme::running(), 0.28), 1));
    // Insetting by half a point keeps the 1-point line inside the view. At a width of 100 its
    // centre runs at 0.5 and 99.5, so it covers 0 to 1 and 99 to 100; on the bare edge its outer
    // half would be cut off. The radius shrinks from 12 to 11.5 to stay parallel to the fill.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 11.5, 11.5);
}

}  // namespace corvane

#include "moc_ArrangeModeView.cpp"
