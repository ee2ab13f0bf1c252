/*
 * Paints a Downloads row over a Trash row and makes each reachable by pointer, keyboard and screen
 * reader. The rows' geometry comes from rowRect, which painting, the key buttons and the
 * accessible parts share. The drop state drives syncLighting, which aims one animation per row,
 * and the steps of those animations repaint the widget. A change in the model's items or arriving
 * files moves the keys, tells assistive technology and repaints. A pressed key goes through
 * sendWithKey to the model, while dropped files are handled elsewhere, from the frame that
 * publishFrame hands to the drop state.
 */
#include "CorvaneApp/Widgets/Shelf/ShelfRailView.hpp"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QFontMetricsF>
#include <QHelpEvent>
#include <QPainter>
#include <QPointer>
#include <QToolTip>
#include <map>

#include "CorvaneApp/IslandModel/IslandDropState.hpp"
#include "CorvaneApp/Widgets/Shelf/ShelfModel.hpp"
#include "CorvaneApp/Widgets/WidgetViews/WidgetViewKit.hpp"
#include "IslandKit/Motion/Motion.hpp"
#include "IslandKit/Symbols/SymbolPainter.hpp"
#include "IslandKit/Theme/Theme.hpp"
#include "Shelf/ShelfRailLayout.hpp"
#include "Text/Localization.hpp"

namespace corvane {

namespace {

QString qs(const std::string& text) { return QString::fromStdString(text); }

std::string label(ShelfRailDestination destination) {
    switch (destination) {
        case ShelfRailDestination::downloads:
            return l10n::tr("Downloads");
        case ShelfRailDestination::trash:
            return l10n::tr("Trash");
    }
    // Reached only by a value outside the enumerators. With no default case, a compiler can warn
    // when a new destination is left out of the switch.
    return {};
}

const char* symbol(ShelfRailDestination destination) {
    switch (destination) {
        case ShelfRailDestination::downloads:
            return "arrow.down.circle";
        case ShelfRailDestination::trash:
            return "trash";
    }
    return "";
}

// Index into lighting_, which has two entries: Trash takes 1 and anything else 0. A third
// destination would share the Downloads animation until both this and the array grow.
int slot(ShelfRailDestination destination) { return destination == ShelfRailDestination::trash ? 1 : 0; }

std::string help(ShelfRailDestination destination) {
    switch (destination) {
        case ShelfRailDestination::downloads:
            return l10n::tr("Drag a shelf item here to move it to your Downloads folder.");
        case ShelfRailDestination::trash:
            return l10n::tr("Drag a shelf item here to put it in the Trash — recoverable from there.");
    }
    return {};
}

// What a key press on a row does, as a screen reader tells it.
std::string keyHelp(ShelfRailDestination destination) {
    if (destination == ShelfRailDestination::trash)
        return l10n::tr("Puts the chosen shelf items, or all of them, in the Trash — recoverable from there.");
    return l10n::tr("Moves the chosen shelf items, or all of them, to your Downloads folder.");
}

// The keyboard's way to a row the pointer reaches by dragging: a button drawn by the row under it,
// the island's ring over it while the keyboard is there.
class RailKey final : public QAbstractButton {
public:
    // The parent is the rail, so the button is deleted with it and its geometry is in the rail's
    // coordinates.
    RailKey(ShelfRailDestination destination, QWidget* parent) : QAbstractButton(parent) {
        // Tab reaches the button, but a mouse press on it does not take the keyboard focus away
        // from where it is.
        setFocusPolicy(Qt::TabFocus);
        setAccessibleName(qs(label(destination)));
        setAccessibleDescription(qs(help(destination) + " " + keyHelp(destination)));
        // The button lies over its row and so gets the tooltip event there before the rail does;
        // it needs the help text itself.
        setToolTip(qs(help(destination)));
    }

protected:
    // QAbstractButton leaves painting abstract, so an override is required. It draws nothing,
    // which lets the row painted by the rail beneath show through.
    void paintEvent(QPaintEvent*) override {}
};

// One destination of the rail as a screen reader finds it: its name, what dropping there does,
// and where it is drawn. The rail is painted as one widget, so its parts are not widgets.
class RailPartAccessible final : public QAccessibleInterface {
public:
    RailPartAccessible(ShelfRailView* rail, ShelfRailDestination destination)
        : rail_(rail), destination_(destination) {}

    // Assistive technology may still hold this interface after the rail is gone; the methods that
    // use the rail check for null, and this tells the caller that the part is dead.
    bool isValid() const override { return rail_ != nullptr; }
    // No QObject stands behind a part, so Qt cannot find or cache it by object;
    // ShelfRailAccessible has to register it by hand.
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return rail_ ? rail_->window()->windowHandle() : nullptr; }
    QVector<QPair<QAccessibleInterface*, QAccessible::Relation>> relations(QAccessible::Relation) const override {
        return {};
    }
    QAccessibleInterface* focusChild() const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override {
        return rail_ ? QAccessible::queryAccessibleInterface(rail_.data()) : nullptr;
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text kind) const override {
        if (kind == QAccessible::Name) return qs(label(destination_));
        if (kind == QAccessible::Description) return qs(help(destination_));
        return {};
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override {
        if (!rail_) return {};
        // With no rows shown this falls back to an empty rectangle, which contains no point, so a
        // hit test never lands on the part.
        const QRectF local = rail_->rowRect(destination_).value_or(QRectF());
        return QRect(rail_->mapToGlobal(local.topLeft().toPoint()), local.size().toSize());
    }
    QAccessible::Role role() const override { return QAccessible::StaticText; }
    QAccessible::State state() const override {
        QAccessible::State state;
        state.invisible = !rail_ || !rail_->isVisible();
        return state;
    }

    ShelfRailDestination destination() const { return destination_; }

private:
    // Becomes null by itself when the rail is destroyed, which a plain pointer would not.
    QPointer<ShelfRailView> rail_;
    ShelfRailDestination destination_;
};

// The rail: a group of the destinations it shows now.
class ShelfRailAccessible final : public QAccessibleWidget {
public:
    explicit ShelfRailAccessible(ShelfRailView* rail) : QAccessibleWidget(rail, QAccessible::Grouping) {}
    ~ShelfRailAccessible() override {
        // Removes the interfaces registered in part(). The key buttons' interfaces are not in
        // parts_, since Qt manages those along with their widgets.
        for (const auto& [destination, id] : parts_) QAccessible::deleteAccessibleInterface(id);
    }

    // Counts destinations rather than child widgets as the base class would, so it is 0 while the
    // rail is blank, even though the hidden key buttons still exist.
    int childCount() const override { return int(shown().size()); }
    QAccessibleInterface* child(int index) const override {
        const auto destinations = shown();
        // Callers may pass an index from before the rows went away, so the range is checked
        // against what is shown now.
        if (index < 0 || index >= int(destinations.size())) return nullptr;
        return part(destinations[size_t(index)]);
    }
    // Compares pointers, which works because part() hands back the same interface for a
    // destination each time it is asked.
    int indexOfChild(const QAccessibleInterface* child) const override {
        const auto destinations = shown();
        for (size_t i = 0; i < destinations.size(); ++i)
            if (part(destinations[i]) == child) return int(i);
        return -1;
    }
    // The point is in screen coordinates, as are the rectangles it is tested against. A point in
    // the gap between the rows gives null.
    QAccessibleInterface* childAt(int x, int y) const override {
        for (int i = 0; i < childCount(); ++i)
            if (QAccessibleInterface* part = child(i); part->rect().contains(x, y)) return part;
        return nullptr;
    }

private:
    ShelfRailView* rail() const { return static_cast<ShelfRailView*>(widget()); }
    std::vector<ShelfRailDestination> shown() const {
        // Matches the condition in rowRect, so a screen reader is not offered a row that is not
        // painted.
        if (!rail()->hasDestinations()) return {};
        return {kAllShelfRailDestinations.begin(), kAllShelfRailDestinations.end()};
    }
    QAccessibleInterface* part(ShelfRailDestination destination) const {
        // Downloads and Trash are read as the buttons the keyboard reaches them by.
        if (QAbstractButton* key = rail()->key(destination)) return QAccessible::queryAccessibleInterface(key);
        // A part is created on first request and then looked up by its id, so repeated queries do
        // not pile up new interfaces.
        auto found = parts_.find(destination);
        if (found == parts_.end())
            found = parts_
                        .emplace(destination,
                                 QAccessible::registerAccessibleInterface(new RailPartAccessible(rail(), destination)))
                        .first;
        return QAccessible::accessibleInterface(found->second);
    }

    // Mutable because the accessibility queries are const, yet may have to create a part.
    mutable std::map<ShelfRailDestination, QAccessible::Id> parts_;
};

QAccessibleInterface* shelfRailAccessible(const QString& className, QObject* object) {
    // Qt asks an installed factory about objects of other classes too. Returning null for them
    // lets Qt go on to its other factories; without the class check the cast below would be wrong.
    if (className != QLatin1String(ShelfRailView::staticMetaObject.className()) || !object->isWidgetType())
        return nullptr;
    return new ShelfRailAccessible(static_cast<ShelfRailView*>(object));
}

}  // namespace

ShelfRailView::ShelfRailView(ShelfModel& model, IslandDropState& drop, QWidget* parent)
    : QWidget(parent), model_(model), drop_(drop) {
    // A function-local static runs its initializer once, so the factory is installed with the
    // first rail and not again for later ones.
    static const bool accessible = [] {
        QAccessible::installFactory(shelfRailAccessible);
        return true;
    }();
    (void)accessible;
    setFixedWidth(int(ShelfRailLayout::railWidth));
    // Both keys must exist before placeKeys runs further down, as it uses the pointers without a
    // check.
    downloadsKey_ = new RailKey(ShelfRailDestination::downloads, this);
    trashKey_ = new RailKey(ShelfRailDestination::trash, this);
    connect(downloadsKey_, &QAbstractButton::clicked, this, [this] { sendWithKey(ShelfRailDestination::downloads); });
    connect(trashKey_, &QAbstractButton::clicked, this, [this] { sendWithKey(ShelfRailDestination::trash); });
    for (auto& lighting : lighting_) lighting.landOnTarget();
    for (auto& lighting : lighting_)
        connect(&lighting, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
    connect(&drop_, &IslandDropState::overRailDestinationChanged, this, &ShelfRailView::syncLighting);
    // Picks up a destination that was already set before the connection was made. The rail is not
    // visible yet, so the lighting jumps there instead of animating.
    syncLighting();
    // The first item to arrive and the last to leave switch the rows on and off, so the keys, the
    // accessible parts and the painting have to follow together.
    connect(&model_, &ShelfModel::itemsChanged, this, [this] {
        placeKeys();
        describe();
        update();
    });
    // Files still arriving count too: the rows appear as soon as the first one starts, before the
    // model has an item.
    connect(&model_, &ShelfModel::ingestingChanged, this, [this] {
        placeKeys();
        describe();
        update();
    });
    placeKeys();
    describe();
}

QAbstractButton* ShelfRailView::key(ShelfRailDestination destination) const {
    switch (destination) {
        case ShelfRailDestination::downloads:
            return downloadsKey_;
        case ShelfRailDestination::trash:
            return trashKey_;
    }
    return nullptr;
}

// Lays each key over its painted row. It has to run again whenever the rail's height or
// hasDestinations may have changed.
void ShelfRailView::placeKeys() {
    for (ShelfRailDestination destination : {ShelfRailDestination::downloads, ShelfRailDestination::trash}) {
        QAbstractButton* button = key(destination);
        const auto row = rowRect(destination);
        // Rounds outward, so the key covers the whole row: one from 54.5 to 100 gives a button
        // from 54 to 100. Without a row the old geometry stays, which does no harm as the button
        // is hidden next.
        if (row) button->setGeometry(row->toAlignedRect());
        // A hidden button also drops out of the Tab order, so the keyboard cannot reach a row that
        // is not drawn.
        button->setVisible(row.has_value());
    }
}

// Collects the paths in the model's order. With items a, b and c and only b selected, b alone is
// sent; with nothing selected, all three are. The paths are copied first, so the list stays whole
// while the model changes its items.
void ShelfRailView::sendWithKey(ShelfRailDestination destination) {
    std::vector<std::string> chosen, all;
    for (const ShelfItem& item : model_.items()) {
        all.push_back(item.path.string());
        if (model_.selection().contains(item.path.string())) chosen.push_back(item.path.string());
    }
    const auto& files = chosen.empty() ? all : chosen;
    // Reached when files are still arriving: the rows and keys show, but there is no finished item
    // to send.
    if (files.empty()) return;
    if (destination == ShelfRailDestination::trash)
        model_.recycle(files);
    else
        model_.moveOut(files);
}

bool ShelfRailView::hasDestinations() const { return !model_.items().empty() || !model_.ingesting().empty(); }

std::optional<QRectF> ShelfRailView::rowRect(ShelfRailDestination destination) const {
    if (!hasDestinations()) return std::nullopt;
    const double row = ShelfRailLayout::rowHeight(height());
    // Downloads hangs from the top edge and Trash stands on the bottom one, and the space left
    // over becomes the gap. In a rail 100 high with rows of 46, Trash starts at 54 and the gap is
    // 8.
    const double top = destination == ShelfRailDestination::trash ? height() - row : 0;
    return QRectF(0, top, width(), row);
}

const MotionAnimation& ShelfRailView::lighting(ShelfRailDestination destination) const {
    return lighting_[slot(destination)];
}

MotionAnimation& ShelfRailView::lighting(ShelfRailDestination destination) { return lighting_[slot(destination)]; }

void ShelfRailView::syncLighting() {
    // An optional: when it is empty it equals no destination, so both rows head for 0. When the
    // pointer goes from Downloads to Trash, the first heads for 0 and the second for 1 in the same
    // pass.
    const auto over = drop_.overRailDestination();
    for (ShelfRailDestination destination : kAllShelfRailDestinations) {
        MotionAnimation& lighting = this->lighting(destination);
        const double target = over == destination ? 1 : 0;
        // Leaves a running animation alone when its goal has not changed; starting it again would
        // make the highlight stutter.
        if (lighting.target() == target) continue;
        // While the rail is hidden nobody sees a transition, so the value is set at once and is
        // right when the rail next shows.
        if (isVisible())
            lighting.animateTo(target, MotionEffect::pointer());
        else
            lighting.jumpTo(target);
    }
    update();
}

// The rows come and go with the shelf's items; a screen reader hears that the rail's parts changed.
void ShelfRailView::describe() {
    QAccessibleEvent changed(this, QAccessible::ObjectReorder);
    QAccessible::updateAccessibility(&changed);
}

bool ShelfRailView::event(QEvent* event) {
    if (event->type() != QEvent::ToolTip) return QWidget::event(event);
    // Each part has its own help.
    const QPoint at = static_cast<QHelpEvent*>(event)->pos();
    // Uses the layout's hit test on the rail's current size, which gives nothing for a point
    // outside the rows or a blank rail. An earlier tip is then hidden so that it does not linger.
    const auto over = ShelfRailLayout::destination(at.x(), at.y(), width(), height(), hasDestinations());
    if (!over)
        QToolTip::hideText();
    else
        QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), qs(help(*over)), this);
    return true;
}

void ShelfRailView::publishFrame() {
    // A rail that is hidden or has no width reports nothing, so the drop state keeps the last
    // frame it was given.
    if (width() <= 0 || !isVisible()) return;
    const QPoint origin = mapTo(window(), QPoint(0, 0));
    drop_.setRailFrame(QRectF(origin, QSizeF(size())));
}

// Qt sends a move event for a move within the parent only. After an ancestor has moved, the frame
// in window coordinates is current again once publishFrame is called.
void ShelfRailView::moveEvent(QMoveEvent*) { publishFrame(); }
void ShelfRailView::resizeEvent(QResizeEvent*) {
    // The row height and the top of the Trash row depend on the rail's height, so the keys are
    // laid out anew.
    placeKeys();
    publishFrame();
}
// Moves and resizes that came while the rail was hidden were not published, so the frame is
// reported now.
void ShelfRailView::showEvent(QShowEvent*) { publishFrame(); }

// Both rows take the shelf's items away from it, so both light in the warning colour.
void ShelfRailView::paintCard(QPainter& painter, const QRectF& rect, double lit) const {
    const QColor accent = Theme::needs();
    // The outline grows from 1 to 1.5 as the row lights up.
    const double line = 1 + 0.5 * std::clamp(lit, 0.0, 1.0);
    painter.setBrush(Theme::mix(Theme::rowFill(this), withOpacity(accent, 0.16), lit));
    painter.setPen(QPen(Theme::mix(Theme::rowStroke(this), accent, lit), line));
    // A pen straddles its path, so the path is pulled in by half the line to keep the stroke
    // inside the row. Fully lit, the inset is 0.75 and the path's radius 11.25, which puts the
    // outer edge at 12.
    const double half = line / 2;
    painter.drawRoundedRect(rect.adjusted(half, half, -half, -half), 12 - half, 12 - half);
}

void ShelfRailView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    for (ShelfRailDestination destination : kAllShelfRailDestinations) {
        const auto row = rowRect(destination);
        if (!row) continue;
        // Keeps the colour mixing within its two ends even if the animation's value strays outside
        // 0 to 1.
        const double lit = std::clamp(lighting(destination).value(), 0.0, 1.0);
        paintCard(painter, *row, lit);
        const QColor symbolColour = Theme::mix(Theme::textTertiary(this), Theme::needs(), lit);
        const QColor textColour = Theme::mix(Theme::textSecondary(this), Theme::textPrimary(this), lit);
        const QString text = qs(label(destination));
        // A row tall enough stacks its symbol over its name, as a card; a short one sets them side
        // by side, or shows the symbol alone when the name does not fit.
        const QFont font = Theme::scaledFont(12, QFont::Medium);
        const double textHeight = std::ceil(QFontMetricsF(font).height());
        // Symbol, gap and text line. With text 15 high the stack is 44, and the test below then
        // asks for a row of at least 56, which leaves 6 free above and below.
        const double stack = 22 + 7 + textHeight;
        if (stack + 12 <= row->height() && QFontMetricsF(font).horizontalAdvance(text) <= row->width() - 12) {
            const double top = row->center().y() - stack / 2;
            drawSymbol(painter, symbol(destination), QRectF(row->center().x() - 11, top, 22, 22), symbolColour);
            painter.setFont(font);
            painter.setPen(textColour);
            // The text starts 29 below the symbol's top: 22 for the symbol and 7 for the gap, the
            // same figures as in the stack.
            painter.drawText(QRectF(row->left(), top + 29, row->width(), textHeight), Qt::AlignCenter, text);
            continue;
        }
        const QFont small = Theme::scaledFont(10, QFont::DemiBold);
        const QRectF inner = row->adjusted(8, 0, -8, 0);
        // The symbol and its gap take 21 of the width between the side margins. In a row 80 wide
        // that width is 64, so a name of up to 43 fits.
        if (14 + 7 + QFontMetricsF(small).horizontalAdvance(text) <= inner.width()) {
            drawSymbol(painter, symbol(destination), QRectF(inner.left(), row->center().y() - 7, 14, 14), symbolColour);
            painter.setFont(small);
            painter.setPen(textColour);
            painter.drawText(QRectF(inner.left() + 21, row->top(), inner.width() - 21, row->height()),
                             Qt::AlignLeft | Qt::AlignVCenter, text);
        } else {
            // Without its name the row is still identified by the key's tooltip and accessible
            // name.
            drawSymbol(painter, symbol(destination), QRectF(row->center().x() - 7, row->center().y() - 7, 14, 14),
                       symbolColour);
        }
    }
}

}  // namespace corvane

#include "moc_ShelfRailView.cpp"
