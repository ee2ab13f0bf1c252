/*
 * Shows the shelf as a rounded box of tiles or an empty state, with notices above, a footer below,
 * the rail beside it and a row of picture formats underneath. Signals from the model and the drop
 * state meet in scheduleRebuild, which queues a single rebuild. That creates or retires cards and
 * tiles, sets the animations' goals and then calls layOut, which both measures and places.
 * Animations run on their own between rebuilds and end by tidying up what they faded out. Pointer
 * events on the content draw a selection box, matched against tileFrames and passed to the model.
 */
#include "CorvaneApp/Widgets/Shelf/ShelfSectionView.hpp"

#include <QFontMetricsF>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <cmath>

#include "CorvaneApp/IslandModel/IslandDropState.hpp"
#include "CorvaneApp/Views/ProblemCard.hpp"
#include "CorvaneApp/Widgets/Shelf/PictureFormatRow.hpp"
#include "CorvaneApp/Widgets/Shelf/ShelfDragOutLayer.hpp"
#include "CorvaneApp/Widgets/Shelf/ShelfModel.hpp"
#include "CorvaneApp/Widgets/Shelf/ShelfRailView.hpp"
#include "CorvaneApp/Widgets/Shelf/ShelfTileDetails.hpp"
#include "CorvaneApp/Widgets/Shelf/ShelfTileView.hpp"
#include "CorvaneApp/Widgets/WidgetViews/IslandCommon.hpp"
#include "CorvaneApp/Widgets/WidgetViews/WidgetViewKit.hpp"
#include "IslandKit/Mascot/MascotView.hpp"
#include "IslandKit/Motion/Motion.hpp"
#include "IslandKit/Theme/Theme.hpp"
#include "Platform/FileReveal/FileReveal.hpp"
#include "Shelf/ShelfRailLayout.hpp"
#include "Text/Localization.hpp"

namespace corvane {

namespace {

QString qs(const std::string& text) { return QString::fromStdString(text); }

// Inner margin of the box on its four sides.
constexpr double kPadding = 8;
constexpr double kSpacing = 8;
// Least height of the empty state; layOut takes its size hint instead when larger text makes that
// taller.
constexpr double kEmptyHeight = 64;

}  // namespace

// The selection rectangle over the tiles; it never takes the pointer.
class ShelfSectionView::SelectionOverlay final : public QWidget {
public:
    explicit SelectionOverlay(ShelfSectionView* section) : QWidget(section), section_(section) {
        // Presses and moves over the overlay go to what lies under it. Without this the overlay,
        // which layOut raises to the top, would swallow the clicks meant for the tiles.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        // The overlay's geometry is the content rectangle, so a box in content coordinates can be
        // drawn without shifting it.
        const auto& box = section_->selectionBox();
        if (!box) return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(withOpacity(Theme::running(), 0.15));
        painter.setPen(QPen(withOpacity(Theme::running(), 0.8), 1));
        // Pulled in by half of the 1-wide pen, so the stroke stays within the box.
        painter.drawRoundedRect(box->adjusted(0.5, 0.5, -0.5, -0.5), 2, 2);
    }

private:
    ShelfSectionView* section_;
};

// Slides one tile to a new place in the grid. It is a child of the tile, so it dies with it, and
// of() finds it there without a separate table.
class ShelfSectionView::TileGlide final : public QObject {
public:
    explicit TileGlide(QWidget* tile) : QObject(tile) {
        progress.landOnTarget();
        // Blends the two end points: going from (0, 0) to (100, 40), a value of 0.25 puts the tile
        // at (25, 10).
        connect(&progress, &QVariantAnimation::valueChanged, tile,
                [this, tile](const QVariant& value) { tile->move((from + (to - from) * value.toDouble()).toPoint()); });
    }
    // Null for a tile that has never glided. The class has no Q_OBJECT macro, which qobject_cast
    // needs, hence dynamic_cast.
    static TileGlide* of(const QWidget* tile) {
        for (QObject* child : tile->children())
            if (auto* glide = dynamic_cast<TileGlide*>(child)) return glide;
        return nullptr;
    }
    bool isRunning() const { return progress.state() == QAbstractAnimation::Running; }

    // Both end points are in the coordinates of grid_, the tile's parent.
    QPointF from;
    QPointF to;
    MotionAnimation progress{0};
};

ShelfSectionView::ShelfSectionView(ShelfModel& model, IslandDropState& drop, QWidget* parent, const HoverTrace* trace)
    : QWidget(parent), model_(model), drop_(drop), trace_(trace) {
    rail_ = new ShelfRailView(model_, drop_, this);
    // The tiles live in a band of their own, which cuts them off where the island's room ends.
    grid_ = new QWidget(this);
    formatRow_ = new PictureFormatRow(drop_, this);
    // Starts hidden and takes no room; syncFormats shows it when there are formats to offer.
    formatRow_->hide();

    // The empty state: the mascot, two lines and "Add selection".
    empty_ = new QWidget(this);
    auto* row = new QHBoxLayout(empty_);
    row->setContentsMargins(12, 0, 12, 0);
    row->setSpacing(10);
    auto* mascot = new MascotView(MascotExpression::attentive, MascotMotion::breathing, empty_);
    mascot->setTint(Theme::running());
    mascot->setFixedSize(30, 30);
    row->addWidget(mascot, 0, Qt::AlignVCenter);
    auto* lines = new QVBoxLayout;
    lines->setSpacing(1);
    lines->addStretch(1);
    lines->addWidget(new TextLabel(qs(l10n::tr("Drop files here")), Theme::scaledFont(12, QFont::Medium),
                                   TextTone::secondary, false, empty_));
    lines->addWidget(new TextLabel(qs(l10n::tr("or add what's selected in the file manager")), Theme::scaledFont(10),
                                   TextTone::tertiary, false, empty_));
    lines->addStretch(1);
    row->addLayout(lines);
    row->addSpacing(6);
    row->addStretch(1);
    PlainButton::Look add;
    add.font = Theme::scaledFont(11, QFont::DemiBold);
    add.tone = TextTone::primary;
    add.fill = whiteAt(0.08);
    add.radius = 7;
    add.horizontalPadding = 10;
    add.height = 24;
    addSelection_ = new PlainButton(qs(l10n::tr("Add selection")), add, empty_);
    addSelection_->setToolTip(
        qs(l10n::tr("Adds whatever is selected in the file manager, leaving the originals in place.")));
    connect(addSelection_, &QAbstractButton::clicked, this, [this] { model_.addFileManagerSelection(); });
    row->addWidget(addSelection_, 0, Qt::AlignVCenter);
    empty_->setToolTip(
        qs(l10n::tr("Dropping a file moves it here. Hold Ctrl while you drop to leave the original where it is.")));

    // The footer: the count and size, "Open folder" and "Clear".
    footer_ = new QWidget(this);
    auto* bar = new QHBoxLayout(footer_);
    bar->setContentsMargins(0, 0, 0, 0);
    bar->setSpacing(6);
    summary_ = new TextLabel(QString(), Theme::scaledFont(10), TextTone::tertiary, false, footer_);
    bar->addWidget(summary_, 0, Qt::AlignVCenter);
    bar->addStretch(1);
    PlainButton::Look plain;
    plain.font = Theme::scaledFont(10, QFont::Medium);
    plain.tone = TextTone::secondary;
    openFolder_ = new PlainButton(qs(l10n::tr("Open folder")), plain, footer_);
    connect(openFolder_, &QAbstractButton::clicked, this, [this] {
        FileReveal::reveal(model_.layout().tray());
        // The callback is optional, and calling an empty std::function throws.
        if (model_.onNavigateAway) model_.onNavigateAway();
    });
    clear_ = new PlainButton(qs(l10n::tr("Clear")), plain, footer_);
    clear_->setToolTip(qs(l10n::tr("Moves everything to the Trash — recoverable from there.")));
    connect(clear_, &QAbstractButton::clicked, this, [this] {
        // The paths are copied before the model is asked to remove them, so the loop never runs
        // over a list that is changing. Files still arriving are not included.
        std::vector<std::string> files;
        for (const auto& item : model_.items()) files.push_back(item.path.string());
        model_.recycle(files);
    });
    bar->addWidget(openFolder_, 0, Qt::AlignVCenter);
    bar->addWidget(clear_, 0, Qt::AlignVCenter);

    // Created after the other children and so stacked above them. Cards made later land on top of
    // it until layOut raises it again.
    overlay_ = new SelectionOverlay(this);

    // Gives the accent a valid colour before the first drag, as the drawn colours mix towards it
    // even at rest.
    litAccent_ = Theme::running();
    // Takes up the current drag state at once, so a view built in the middle of a drag does not
    // fade in its highlight.
    lighting_.jumpTo(isTargeted() ? 1 : 0);
    lighting_.landOnTarget();
    formatPresence_.landOnTarget();
    connect(&lighting_, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
    // Whole at rest: the frame checks read an effect's opacity even while it is switched off.
    formatFade_ = new QGraphicsOpacityEffect;
    formatFade_->setOpacity(1);
    formatFade_->setEnabled(false);
    // The row takes ownership of the effect; formatFade_ only points to it.
    formatRow_->setGraphicsEffect(formatFade_);
    connect(&formatPresence_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        const double opacity = std::clamp(value.toDouble(), 0.0, 1.0);
        formatFade_->setOpacity(opacity);
        // At full opacity the effect is switched off, so the row is painted directly instead of
        // through an offscreen picture.
        formatFade_->setEnabled(opacity < 1);
    });
    // The row that faded out leaves the layout once it is gone.
    connect(&formatPresence_, &QAbstractAnimation::finished, this, [this] {
        // The signal also comes at the end of a fade-in, where the target is 1, and the row has to
        // stay then.
        if (formatPresence_.target() > 0 || !formatRow_->isVisibleTo(this)) return;
        // The row must be hidden before the layout runs, since layOut keeps room for it as long as
        // it is visible.
        formatRow_->hide();
        updateGeometry();
        layOut(width(), true);
    });

    // One operation can raise several of these signals. Going through the queue turns them into a
    // single rebuild that sees the final state.
    for (auto signal : {&ShelfModel::itemsChanged, &ShelfModel::ingestingChanged, &ShelfModel::lastErrorChanged,
                        &ShelfModel::undoableDropChanged})
        connect(&model_, signal, this, [this] { scheduleRebuild(); });
    for (auto signal : {&IslandDropState::isDropTargetedChanged, &IslandDropState::isDraggingOutChanged,
                        &IslandDropState::dropRejectionChanged, &IslandDropState::pictureOfferChanged})
        connect(&drop_, signal, this, [this] { scheduleRebuild(); });
    // Run directly rather than queued, so the first size query already finds the cards and tiles
    // in place.
    rebuild();
}

ShelfSectionView::~ShelfSectionView() = default;

double ShelfSectionView::minimumContentHeight() {
    return std::ceil(QFontMetricsF(Theme::scaledFont(12, QFont::Medium)).height()) + 99;
}

// A file still arriving already counts as content, so its tile takes the place of the empty state.
bool ShelfSectionView::isEmptyShelf() const { return model_.items().empty() && model_.ingesting().empty(); }

// A drag that began on the shelf does not light it up as a drop target.
bool ShelfSectionView::isTargeted() const { return drop_.isDropTargeted() && !drop_.isDraggingOut(); }

// A refusal wins over an offer: even when the drag carries pictures, the format row stays away
// while there is a reason to refuse.
bool ShelfSectionView::showsFormats() const {
    return isTargeted() && !drop_.dropRejection() && !drop_.pictureOffer().isEmpty();
}

// The look that the current state settles to. Painting uses the drawn variants further down, which
// lie between rest and this while lighting_ runs.
QColor ShelfSectionView::borderColor() const {
    if (isTargeted()) return drop_.dropRejection() ? Theme::danger() : Theme::running();
    return isEmptyShelf() ? withOpacity(Theme::textTertiary(this), 0.5) : Theme::rowStroke(this);
}

double ShelfSectionView::borderWidth() const { return isTargeted() ? 1.5 : 1; }

// Painting asks this directly, so the dashes switch over at once while colour and width are still
// fading.
bool ShelfSectionView::borderIsDashed() const { return isEmptyShelf() && !isTargeted(); }

QColor ShelfSectionView::boxFill() const {
    if (isTargeted()) return withOpacity(drop_.dropRejection() ? Theme::danger() : Theme::running(), 0.14);
    return Theme::rowFill(this);
}

QColor ShelfSectionView::drawnBorderColor() const {
    const QColor rest = isEmptyShelf() ? withOpacity(Theme::textTertiary(this), 0.5) : Theme::rowStroke(this);
    // Works from the resting colour towards the remembered accent, so a fade-out needs no
    // knowledge of the drag that has just ended.
    return Theme::mix(rest, litAccent_, lighting_.value());
}

double ShelfSectionView::drawnBorderWidth() const { return 1 + 0.5 * std::clamp(lighting_.value(), 0.0, 1.0); }

QColor ShelfSectionView::drawnBoxFill() const {
    return Theme::mix(Theme::rowFill(this), withOpacity(litAccent_, 0.14), lighting_.value());
}

void ShelfSectionView::setReduceMotion(std::function<bool()> reduceMotion) { reduceMotion_ = std::move(reduceMotion); }

void ShelfSectionView::syncLighting() {
    const bool targeted = isTargeted();
    // Updated only while targeted. After a refused drag leaves, the highlight therefore fades out
    // in the danger colour instead of changing to the accept colour on its way.
    if (targeted) litAccent_ = drop_.dropRejection() ? Theme::danger() : Theme::running();
    const double target = targeted ? 1 : 0;
    // Most rebuilds do not change the target. Returning here lets a running fade go on
    // undisturbed.
    if (lighting_.target() == target) return;
    if (!moves()) {
        lighting_.jumpTo(target);
        return;
    }
    // The pointer's quick ease, the same with less motion.
    lighting_.animateTo(target, MotionEffect::pointer());
}

void ShelfSectionView::syncFormats() {
    const bool shows = showsFormats();
    const bool shown = formatRow_->isVisibleTo(this);
    // The second half of the test catches a row that is still fading out: it is visible, but its
    // target is 0, so it has to be turned around.
    if (shows && (!shown || formatPresence_.target() < 1)) {
        if (!shown) {
            // Only a row that was hidden starts from 0. One caught while fading out carries on
            // from its present opacity, without a blink.
            formatPresence_.jumpTo(moves() ? 0 : 1);
            formatRow_->show();
        }
        if (moves()) formatPresence_.animateTo(1, shelfMotion(reduceMotion()));
    } else if (!shows && shown && formatPresence_.target() > 0) {
        if (!moves()) {
            formatPresence_.jumpTo(0);
            // With no animation the row goes at once. This runs before rebuild lays out, so the
            // layout that follows no longer keeps its room.
            formatRow_->hide();
            return;
        }
        // The row stays visible and keeps its room until the finished handler, set up in the
        // constructor, hides it.
        formatPresence_.animateTo(0, shelfMotion(reduceMotion()));
    }
}

void ShelfSectionView::fadeIn(QWidget* card) {
    if (!moves()) return;
    auto* effect = new QGraphicsOpacityEffect;
    effect->setOpacity(0);
    // The card now owns the effect, and the animation made next is the card's child, so deleting
    // the card in the middle of a fade cleans up both.
    card->setGraphicsEffect(effect);
    auto* motion = new MotionAnimation(0, card);
    connect(motion, &QVariantAnimation::valueChanged, effect,
            [effect](const QVariant& value) { effect->setOpacity(std::clamp(value.toDouble(), 0.0, 1.0)); });
    // At rest the card is drawn plainly again.
    connect(motion, &QAbstractAnimation::finished, card, [card, motion] {
        // Clearing the effect also deletes it, so nothing may use the pointer after this.
        card->setGraphicsEffect(nullptr);
        // The animation is still emitting its own signal here, so it is deleted later, from the
        // event loop.
        motion->deleteLater();
    });
    motion->animateTo(1, shelfMotion(reduceMotion()));
}

void ShelfSectionView::bringIn(MotionAnimation& presence) {
    if (!moves()) return;
    presence.jumpTo(0);
    presence.animateTo(1, shelfMotion(reduceMotion()));
}

// Retires a tile that the caller then drops from its map. From there on nothing but the fade keeps
// track of it, and the tile deletes itself when that ends.
void ShelfSectionView::takeOut(QWidget* tile, MotionAnimation& presence) {
    // A glide left running would go on moving the tile while it fades.
    if (TileGlide* glide = TileGlide::of(tile)) glide->progress.stop();
    // A tile that cannot be seen has no fade worth waiting for, so it is hidden and queued for
    // deletion straight away.
    if (!moves() || !tile->isVisible()) {
        tile->hide();
        tile->deleteLater();
        return;
    }
    // On its way out it takes no clicks and keeps its last place.
    tile->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Becomes null if the tile is destroyed first, for example along with the whole section.
    QPointer<QWidget> going(tile);
    connect(&presence, &QAbstractAnimation::finished, tile, [going] {
        if (going) going->deleteLater();
    });
    presence.animateTo(0, shelfMotion(reduceMotion()));
}

void ShelfSectionView::placeTile(QWidget* tile, const QRectF& frame) {
    // Whole pixels, so the comparisons with the tile's present size and position below are exact.
    const QRect target = frame.toRect();
    TileGlide* glide = TileGlide::of(tile);
    const bool gliding = glide && glide->isRunning();
    // Already on its way there.
    if (gliding && glide->to == QPointF(target.topLeft()) && tile->size() == target.size()) return;
    // A glide changes the position only, so a tile whose size changes is put in place directly, as
    // is one that is hidden or already there.
    const bool glides =
        glideMoves_ && moves() && tile->isVisible() && tile->size() == target.size() && tile->pos() != target.topLeft();
    if (!glides) {
        // Otherwise the next step of the old glide would pull the tile away from the place it is
        // being given.
        if (gliding) glide->progress.stop();
        tile->setGeometry(target);
        return;
    }
    // Made on the first glide and used again for later ones.
    if (!glide) glide = new TileGlide(tile);
    // From wherever it is now, so a glide turned around mid-way bends instead of jumping.
    glide->from = tile->pos();
    glide->to = target.topLeft();
    // Both ends must be set before this: a change of the value moves the tile, and at 0 it lands
    // on from, which is where it stands.
    glide->progress.jumpTo(0);
    glide->progress.animateTo(1, shelfMotion(reduceMotion()));
}

// Counts finished items only; files still arriving are not in the number.
QString ShelfSectionView::summary() const {
    const auto count = static_cast<long long>(model_.items().size());
    return qs(l10n::trPlural("%lld item · %@", "%lld items · %@", count,
                             {count, ShelfTileDetails::bytes(model_.totalSize())}));
}

// The condition under which a press may start a selection box: tiles to select, and no notice in
// their place.
bool ShelfSectionView::boxLayerActive() const { return !isEmptyShelf() && !drop_.dropRejection(); }

void ShelfSectionView::scheduleRebuild() {
    // The flag holds the number of waiting rebuilds at one, however many signals come before the
    // event loop runs.
    if (rebuildQueued_) return;
    rebuildQueued_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // The flag may have been cleared by a direct rebuild in the meantime, and this call
            // then has nothing left to do. Queueing also means that a card's button can change the
            // model without the card being deleted inside its own click.
            if (rebuildQueued_) rebuild();
        },
        Qt::QueuedConnection);
}

void ShelfSectionView::rebuild() {
    // Cleared first, so a signal raised while rebuilding queues another pass instead of being
    // lost.
    rebuildQueued_ = false;
    // Cards and tiles are brought up to date before layOut, which places only widgets that already
    // exist.
    syncCards();
    syncTiles();
    summary_->setText(summary());
    syncLighting();
    syncFormats();
    // A refusal switches box selection off.
    if (!boxLayerActive()) {
        // An empty shelf does the same. With start_ cleared, further moves of a held pointer are
        // ignored until the next press.
        start_.reset();
        isBoxing_ = false;
        selectionBox_.reset();
    }
    // Tells the enclosing layout that the height may differ, so it asks heightForWidth again.
    updateGeometry();
    // Only a change of the shelf moves the tiles that stay; a resize places them at once.
    glideMoves_ = true;
    layOut(width(), true);
    glideMoves_ = false;
    update();
}

void ShelfSectionView::syncCards() {
    const auto rejection = drop_.dropRejection();
    // Compares the text with what the card shows, so a rebuild for some other reason keeps the
    // card and does not start its fade again.
    if (rejection != shownRejection_ || (rejection && !notice_)) {
        // Deleting null does nothing, so this also serves the first refusal.
        delete notice_;
        notice_ = nullptr;
        shownRejection_ = rejection;
        if (rejection) {
            notice_ = new ProblemCard({"exclamationmark.circle", *rejection, ProblemCard::Tone::needs}, this);
            // A child added to a parent that is already visible stays hidden until it is shown
            // explicitly.
            notice_->show();
            fadeIn(notice_);
        }
    }
    const auto error = model_.lastError();
    if (error != shownError_ || (error && !errorCard_)) {
        delete errorCard_;
        errorCard_ = nullptr;
        shownError_ = error;
        if (error) {
            // No fix is offered on this desktop: the card closes.
            QPointer<ShelfSectionView> self(this);
            errorCard_ =
                new ProblemCard({"exclamationmark.circle", *error, ProblemCard::Tone::stopped, l10n::tr("Close"),
                                 [self] {
                                     // The pointer is checked because the callback belongs to the
                                     // card; it does nothing once the section is gone.
                                     if (self) self->model_.clearLastError();
                                 }},
                                this);
            errorCard_->show();
            fadeIn(errorCard_);
        }
    }
    const auto& undoable = model_.undoableDrop();
    if (undoable != shownUndo_) {
        delete undoCard_;
        undoCard_ = nullptr;
        // Kept as a copy, since undoable refers to the model's own list, which will change.
        shownUndo_ = undoable;
        if (!undoable.empty()) {
            // A single entry is named, several are counted: one entry a.txt reads "Moved a.txt to
            // the shelf.", while three give "Moved 3 items to the shelf."
            const std::string sentence =
                undoable.size() == 1 ? l10n::tr("Moved %@ to the shelf.", {undoable.front()})
                                     : l10n::trPlural("Moved %lld item to the shelf.", "Moved %lld items to the shelf.",
                                                      static_cast<long long>(undoable.size()));
            QPointer<ShelfSectionView> self(this);
            undoCard_ = new ProblemCard({"arrow.uturn.backward", sentence, ProblemCard::Tone::note, l10n::tr("Undo"),
                                         [self] {
                                             if (self) self->model_.undoDrop();
                                         }},
                                        this);
            undoCard_->setToolTip(qs(l10n::tr("Puts what you dropped back where it was.")));
            undoCard_->show();
            fadeIn(undoCard_);
        }
    }
}

// Matches the tiles to the model by path. With tiles for a and b and items b and c, c gets a new
// tile, b keeps its own and a is taken out. Tiles that stay are not rebuilt, so they can glide to
// their new places.
void ShelfSectionView::syncTiles() {
    std::set<std::string> paths;
    for (const ShelfItem& item : model_.items()) {
        const std::string path = item.path.string();
        paths.insert(path);
        auto found = tiles_.find(path);
        if (found == tiles_.end()) {
            auto* tile = new ShelfTileView(model_, drop_, item, grid_, trace_);
            tile->show();
            tiles_.emplace(path, tile);
            bringIn(tile->presence());
        } else if (!(found->second->item() == item)) {
            // The path is the same but the item's details differ, so the tile is refreshed in
            // place.
            found->second->setItem(item);
        }
    }
    for (auto it = tiles_.begin(); it != tiles_.end();) {
        if (paths.count(it->first)) {
            ++it;
            continue;
        }
        takeOut(it->second, it->second->presence());
        // Erasing returns the next valid iterator. The fading tile is now out of reach of layOut
        // and the selection box, and if its path comes back it gets a fresh tile.
        it = tiles_.erase(it);
    }
    // Arriving files are known by name, not by path. When one is done its tile leaves here, and
    // the finished item gets a tile of its own in the loop above.
    std::set<std::string> names(model_.ingesting().begin(), model_.ingesting().end());
    for (const std::string& name : model_.ingesting())
        if (!ingestingTiles_.count(name)) {
            auto* tile = new ShelfIngestingTileView(name, grid_);
            tile->show();
            ingestingTiles_.emplace(name, tile);
            bringIn(tile->presence());
        }
    for (auto it = ingestingTiles_.begin(); it != ingestingTiles_.end();) {
        if (names.count(it->first)) {
            ++it;
            continue;
        }
        takeOut(it->second, it->second->presence());
        it = ingestingTiles_.erase(it);
    }
}

ShelfSectionView::Plan ShelfSectionView::measure(int width) const {
    // Runs the same code as the real layout, so the measured and the placed height come from one
    // calculation. The cast holds only as long as layOut keeps its changes to widgets behind
    // place.
    return const_cast<ShelfSectionView*>(this)->layOut(width, false);
}

// Rounded up, so a fraction of a pixel does not cut off the last line.
int ShelfSectionView::heightForWidth(int width) const { return int(std::ceil(measure(width).height)); }

ShelfSectionView::Plan ShelfSectionView::layOut(int width, bool place) {
    // The rail and the gap come off the width first. If the rail were 72 wide, a width of 400
    // would leave a box of 320 and 304 inside its padding. A very narrow view stops at 0 instead
    // of going negative.
    const double boxWidth = std::max(0.0, width - kSpacing - ShelfRailLayout::railWidth);
    const double inner = std::max(0.0, boxWidth - 2 * kPadding);
    const QPointF origin(kPadding, kPadding);
    // Takes positions relative to the content corner inside the padding and does nothing while
    // only measuring.
    auto put = [&](QWidget* widget, double x, double y, double w, double h) {
        if (place) widget->setGeometry(QRectF(origin + QPointF(x, y), QSizeF(w, h)).toRect());
    };
    auto show = [&](QWidget* widget, bool shown) {
        // isVisibleTo asks about the widget's own state, so the answer is right even while the
        // section or its window is hidden.
        if (place && widget->isVisibleTo(this) != shown) widget->setVisible(shown);
    };
    double y = 0;
    const bool refused = drop_.dropRejection().has_value();
    // Both start out hidden, and the branch that needs one shows it again.
    show(empty_, false);
    show(footer_, false);
    if (refused) {
        // The notice stands in for everything else in the box, with 10 above and below: a card 40
        // high makes the content 60.
        const int h = notice_ ? notice_->heightForWidth(int(inner)) : 0;
        if (notice_) put(notice_, 0, 10, inner, h);
        y = 10 + h + 10;
    } else {
        // Cards stack from the top, the error before the undo offer, and each moves y down by its
        // height and a gap for whatever comes next.
        if (errorCard_) {
            const int h = errorCard_->heightForWidth(int(inner));
            put(errorCard_, 0, y, inner, h);
            y += h + kSpacing;
        }
        if (undoCard_) {
            const int h = undoCard_->heightForWidth(int(inner));
            put(undoCard_, 0, y, inner, h);
            y += h + kSpacing;
        }
        if (isEmptyShelf()) {
            const double h = std::max<double>(kEmptyHeight, empty_->sizeHint().height());
            show(empty_, true);
            put(empty_, 0, y, inner, h);
            y += h;
        } else {
            const ShelfGridColumns columns = ShelfGridColumns::fitting(inner);
            const int tileHeight = ShelfTileView::heightFor(int(columns.width));
            const int count = int(model_.items().size() + model_.ingesting().size());
            // Division rounded up: 7 tiles in 3 columns make 3 lines. This relies on fitting()
            // returning at least one column.
            const int lines = (count + columns.count - 1) / columns.count;
            // Gaps lie between lines only, so 3 lines of 90 come to 270 plus two gaps of 8, which
            // is 286.
            const double whole = lines * tileHeight + std::max(0, lines - 1) * kSpacing;
            const double footerHeight = footer_->sizeHint().height();
            // Everything but the grid must fit in the island's room (the picture row's room is
            // kept whether or not it shows, so the grid does not jump as it fades); the grid keeps
            // at least one line and scrolls through the rest.
            const double room = IslandWidgetProps::yieldingContentRoom(this);
            const double others = y + kSpacing + footerHeight + 2 * kPadding + kSpacing + formatRow_->heightFor();
            // With a whole grid of 286, tiles 90 high, a room of 300 and 150 for the rest, 150 is
            // shown and 136 is left to scroll. If the rest took 250, one line of 90 would still
            // show.
            const double shown = std::min(whole, std::max<double>(tileHeight, room - others));
            gridScrollRange_ = std::max(0.0, whole - shown);
            // The range shrinks when items leave or the room grows, and an old offset could then
            // point past the end.
            gridScroll_ = std::clamp(gridScroll_, 0.0, gridScrollRange_);
            // One line with its gap, the distance that a single wheel notch scrolls.
            gridStep_ = tileHeight + kSpacing;
            const double top = y;
            if (place) {
                // The band is only as high as the visible part; being their parent, it clips the
                // tiles that reach beyond it.
                grid_->setGeometry(QRectF(origin + QPointF(0, top), QSizeF(inner, shown)).toRect());
                grid_->show();
            }
            int index = 0;
            auto cell = [&](QWidget* tile) {
                const int column = index % columns.count, line = index / columns.count;
                // The scroll offset goes into the tile's position, so tiles above the visible part
                // get a negative y.
                const QRectF frame(QPointF(column * (columns.width + ShelfGridColumns::spacing),
                                           line * (tileHeight + kSpacing) - gridScroll_),
                                   QSizeF(columns.width, tileHeight));
                if (place) placeTile(tile, frame);
                ++index;
            };
            // Finished items come first, in the model's order, then the arriving files. A resize
            // can come between a model change and the queued rebuild, so an item without a tile
            // yet is skipped.
            for (const ShelfItem& item : model_.items())
                if (auto found = tiles_.find(item.path.string()); found != tiles_.end()) cell(found->second);
            for (const std::string& name : model_.ingesting())
                if (auto found = ingestingTiles_.find(name); found != ingestingTiles_.end()) cell(found->second);
            y += shown;
            show(footer_, true);
            put(footer_, 0, y + kSpacing, inner, footerHeight);
            y += kSpacing + footerHeight;
        }
    }
    // Tiles show only with the grid; the notice and the error card only in their own state.
    const bool grid = !refused && !isEmptyShelf();
    if (!grid) {
        // Without a grid there is nothing to scroll, and it starts from the top when it comes
        // back.
        gridScroll_ = 0;
        gridScrollRange_ = 0;
    }
    // When a refusal's notice gives way, the tiles come back the way new ones come in.
    auto showTile = [&](QWidget* tile, MotionAnimation& presence) {
        // Read before show changes the visibility. Measuring never counts as a return, so it
        // cannot start a fade.
        const bool returns = place && grid && !tile->isVisibleTo(this);
        show(tile, grid);
        if (returns) bringIn(presence);
    };
    for (const auto& [path, tile] : tiles_) showTile(tile, tile->presence());
    for (const auto& [name, tile] : ingestingTiles_) showTile(tile, tile->presence());
    if (notice_) show(notice_, refused);
    if (errorCard_) show(errorCard_, !refused);
    if (undoCard_) show(undoCard_, !refused);
    const double contentHeight = std::max(y, minimumContentHeight());
    Plan plan;
    plan.boxHeight = contentHeight + 2 * kPadding;
    plan.height = plan.boxHeight;
    // The picture row keeps its room while it fades out.
    const bool formats = place ? formatRow_->isVisibleTo(this) : showsFormats() || formatRow_->isVisibleTo(this);
    // Measuring also counts a row that is due but not yet shown, so the height asked for already
    // has room for it.
    if (formats) plan.height += kSpacing + formatRow_->heightFor();
    if (place) {
        box_ = QRectF(0, 0, boxWidth, plan.boxHeight);
        // As high as the box, without the picture row. The resulting move or resize makes the rail
        // publish its new frame for the drop handling.
        rail_->setGeometry(QRectF(boxWidth + kSpacing, 0, ShelfRailLayout::railWidth, plan.boxHeight).toRect());
        if (formats) formatRow_->setGeometry(0, int(plan.boxHeight + kSpacing), width, formatRow_->heightFor());
        overlay_->setGeometry(contentRect().toRect());
        // Cards created since the last layout lie above the overlay and would hide the selection
        // box.
        overlay_->raise();
    }
    return plan;
}

std::map<std::string, QRectF> ShelfSectionView::tileFrames() const {
    std::map<std::string, QRectF> frames;
    // Translates from the grid's coordinates to those of the content, in which the selection box
    // is kept. With the content at (8, 8) and the grid at (8, 56), a tile at (0, 98) becomes (0,
    // 146). Scrolling is already part of the tiles' positions.
    const QPointF origin = contentRect().topLeft() - QPointF(grid_->pos());
    for (const auto& [path, tile] : tiles_) {
        // A gliding tile counts where it is going.
        const TileGlide* glide = TileGlide::of(tile);
        const QRectF frame = glide && glide->isRunning() ? QRectF(glide->to, tile->size()) : QRectF(tile->geometry());
        frames[path] = frame.translated(-origin);
    }
    return frames;
}

void ShelfSectionView::resizeEvent(QResizeEvent*) { layOut(width(), true); }

void ShelfSectionView::setGridScroll(double offset) {
    const double clamped = std::clamp(offset, 0.0, gridScrollRange_);
    // At either end the clamped value does not change, which is how wheelEvent learns that the
    // grid has nowhere to go.
    if (clamped == gridScroll_) return;
    gridScroll_ = clamped;
    layOut(width(), true);
}

void ShelfSectionView::wheelEvent(QWheelEvent* event) {
    // The grid takes the wheel while it has somewhere to go; at its ends the island's own scroll
    // view does.
    const QPoint pixels = event->pixelDelta();
    // Touchpads report pixels, which are used as they are. A wheel reports 120 per notch, so one
    // notch is one line: with a step of 98, a notch down from the top scrolls to 98.
    const double delta = !pixels.isNull() ? pixels.y() : event->angleDelta().y() / 120.0 * gridStep_;
    const double before = gridScroll_;
    setGridScroll(gridScroll_ - delta);
    if (gridScroll_ != before)
        event->accept();
    else
        event->ignore();
}

void ShelfSectionView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double line = drawnBorderWidth();
    const double half = line / 2;
    painter.setPen(Qt::NoPen);
    painter.setBrush(drawnBoxFill());
    // The fill is drawn without a pen and the border in a second pass, because the border's path
    // is pulled in by half its width and the fill's is not.
    painter.drawRoundedRect(box_, 12, 12);
    QPen pen(drawnBorderColor(), line);
    // Qt measures dashes in pen widths, so dividing by the width gives dashes of 5 and gaps of 4
    // whatever the line's thickness. The width is at least 1 here.
    if (borderIsDashed()) pen.setDashPattern({5 / line, 4 / line});
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(box_.adjusted(half, half, -half, -half), 12 - half, 12 - half);
}

void ShelfSectionView::mousePressEvent(QMouseEvent* event) {
    const QRectF content = contentRect();
    if (event->button() != Qt::LeftButton || !boxLayerActive() || !content.contains(event->position())) {
        // The base class ignores the press, so it can go on to the parent.
        QWidget::mousePressEvent(event);
        return;
    }
    // Kept in content coordinates, like the tile frames and the overlay.
    start_ = event->position() - content.topLeft();
    // Read once at the press and used for the whole gesture, so letting go of the key half-way
    // does not change what the box does.
    modifier_ = ShelfDragOutLayer::modifierOf(event->modifiers());
    isBoxing_ = false;
    event->accept();
}

void ShelfSectionView::mouseMoveEvent(QMouseEvent* event) {
    if (!start_) return;
    const QRectF content = contentRect();
    QPointF point = event->position() - content.topLeft();
    if (!isBoxing_) {
        const QPointF delta = point - *start_;
        // Up to this distance the gesture is still a click: a move by (2, 2) is about 2.8 long and
        // draws no box, one by (3, 0) does.
        if (std::hypot(delta.x(), delta.y()) < 3) return;
        isBoxing_ = true;
        // The selection as it was before the box. Each move hands it to the model again, along
        // with the tiles touched now, so tiles that the box has left can go back to their earlier
        // state.
        boxBefore_ = model_.selection().selected;
    }
    // A pointer dragged outside stretches the box to the edge of the content and no further.
    point.setX(std::clamp(point.x(), 0.0, content.width()));
    point.setY(std::clamp(point.y(), 0.0, content.height()));
    // Normalized because a drag up or to the left gives a negative width or height.
    boxChanged(QRectF(*start_, point).normalized());
}

void ShelfSectionView::boxChanged(const QRectF& rect) {
    selectionBox_ = rect;
    std::set<std::string> touched;
    // Overlapping any part of a tile is enough. The set is built afresh on each move instead of
    // being added to.
    for (const auto& [path, frame] : tileFrames())
        if (frame.intersects(rect)) touched.insert(path);
    model_.boxed(touched, boxBefore_, modifier_);
    overlay_->update();
}

void ShelfSectionView::mouseReleaseEvent(QMouseEvent* event) {
    if (!start_) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    if (isBoxing_) {
        // Only the drawn rectangle goes; the selection stays as the last move left it.
        selectionBox_.reset();
        overlay_->update();
    } else if (modifier_ == ShelfSelection::Modifier::none) {
        // A plain click on empty ground deselects, while one with a modifier held leaves the
        // selection alone.
        model_.clearSelection();
    }
    // Ends the gesture, so later moves are ignored until the next accepted press.
    start_.reset();
    isBoxing_ = false;
}

}  // namespace corvane

#include "moc_ShelfSectionView.cpp"
