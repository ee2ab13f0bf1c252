/*
 * Draws the tiles of the shelf grid and turns pointer and key input on them into calls on the
 * shared shelf model. A finished tile gets its presses, drags and opens through callbacks of its
 * drag-out layer, and handles the remove corner, the menu and the keys itself. The selection lives
 * in the model, so the tile reads it again when it paints or acts. Setting an item refreshes the
 * texts and, for a new path, the picture, which for a file arrives later through BlockingWork. A
 * tile still being added has no model and shows waiting dots over the same text layout.
 */
#include "CorvaneApp/Widgets/Shelf/ShelfTileView.hpp"

#include <QAccessible>
#include <QApplication>
#include <QContextMenuEvent>
#include <QCursor>
#include <QFontMetricsF>
#include <QGraphicsOpacityEffect>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QUrl>
#include <algorithm>

#include "CorvaneApp/IslandModel/HoverTrace.hpp"
#include "CorvaneApp/IslandModel/IslandDropState.hpp"
#include "CorvaneApp/Services/BlockingWork.hpp"
#include "CorvaneApp/SessionCards/WaitingIndicator.hpp"
#include "CorvaneApp/Widgets/Shelf/ShelfDragOutLayer.hpp"
#include "CorvaneApp/Widgets/Shelf/ShelfThumbnails.hpp"
#include "CorvaneApp/Widgets/Shelf/ShelfTileDetails.hpp"
#include "CorvaneApp/Widgets/WidgetViews/WidgetViewKit.hpp"
#include "IslandKit/Symbols/SymbolPainter.hpp"
#include "IslandKit/Theme/Clickable.hpp"
#include "IslandKit/Theme/FocusRing.hpp"
#include "IslandKit/Theme/Theme.hpp"
#include "Text/Localization.hpp"

namespace corvane {

namespace {

QString qs(const std::string& text) { return QString::fromStdString(text); }

QFont nameFont() { return Theme::scaledFont(10); }
QFont subtitleFont() { return Theme::scaledFont(9); }

// Rounded up to a whole number, so heightFor loses nothing when it turns its sum into an int: a
// height of 11.3 counts as 12.
double lineHeight(const QFont& font) { return std::ceil(QFontMetricsF(font).height()); }

QPainterPath rounded(const QRectF& rect, double radius) {
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

// A pen is centred on its path, so the path moves in by half the width to keep the whole stroke
// inside the rectangle. At width 1.5 and radius 8 the path is inset by 0.75 with radius 7.25,
// which leaves the outer edge of the stroke on the box's own corner curve.
void strokeInside(QPainter& painter, const QRectF& rect, double radius, const QColor& colour, double width) {
    const double half = width / 2;
    painter.setPen(QPen(colour, width));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(rect.adjusted(half, half, -half, -half), radius - half, radius - half);
}

}  // namespace

// Characters are replaced one for one, so the length is unchanged; a tab between two words becomes
// one space.
QString shelfShownName(const QString& name) {
    QString shown = name;
    for (QChar& c : shown)
        if (c.category() == QChar::Other_Control || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            c = QLatin1Char(' ');
    return shown;
}

QStringList shelfNameLines(const QFont& font, const QString& fileName, double width) {
    // A line feed in the name would make the painter break the line inside a rectangle one line
    // high, clipping both halves; it reads as a space instead.
    const QString name = shelfShownName(fileName);
    const QFontMetricsF metrics(font);
    if (metrics.horizontalAdvance(name) <= width) return {name};
    int fits = 0;
    // Whole prefixes are measured instead of adding up single characters, so kerning counts. If 12
    // characters fit, the search below tries positions 12 down to 7 and stops there, because an
    // earlier break would leave half of the first line or more empty. The separator itself stays
    // at the end of the first line.
    for (int i = 1; i <= name.size(); ++i) {
        if (metrics.horizontalAdvance(name.left(i)) > width) break;
        fits = i;
    }
    // Prefer to break after a space, a dash or a dot within the first line.
    for (int i = fits; i > fits / 2; --i)
        if (name[i - 1] == QLatin1Char(' ') || name[i - 1] == QLatin1Char('-') || name[i - 1] == QLatin1Char('_')) {
            fits = i;
            break;
        }
    // When not even one character fits, the first line takes one anyway, so it is never empty for
    // a name that has characters. The rest is shortened only if it is too wide, and in its middle,
    // which keeps the end of the name and so its extension in sight.
    fits = std::max(fits, 1);
    return {name.left(fits), metrics.elidedText(name.mid(fits), Qt::ElideMiddle, width)};
}

// Has to add up to the layout of paintEvent: the box, a 4 pt gap, 2 pt above and below two name
// lines, then the subtitle. With lines of 12 and 11 pt that is 56 + 4 + 2 + 24 + 2 + 11 = 99. The
// width plays no part, since two name lines are reserved even for a short name.
int ShelfTileView::heightFor(int) {
    return int(boxHeight + 4 + 2 + 2 * lineHeight(nameFont()) + 2 + lineHeight(subtitleFont()));
}

namespace {}  // namespace

MotionCurve shelfMotion(bool reduceMotion) {
    if (reduceMotion) return MotionCurve(Timed{TimingCurve::easeInOut(), 0.2});
    return MotionCurve(Spring{0.3, 1.0});
}

// Progress is clamped, so an animation value past either end cannot give an opacity outside 0 to
// 1. Halfway in, a tile has opacity 0.5 and scale 0.85 + 0.15 * 0.5 = 0.925, or scale 1 if it only
// fades.
ShelfTileLook shelfTileLook(double progress, bool fadesOnly) {
    const double p = std::clamp(progress, 0.0, 1.0);
    return {p, fadesOnly ? 1.0 : 0.85 + 0.15 * p};
}

ShelfTileView::ShelfTileView(ShelfModel& model, IslandDropState& drop, ShelfItem item, QWidget* parent,
                             const HoverTrace* trace)
    : QWidget(parent), model_(model), drop_(drop), trace_(trace), item_(std::move(item)) {
    presence_.landOnTarget();
    connect(&presence_, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
    setAttribute(Qt::WA_Hover);
    setMouseTracking(true);
    layer_ = new ShelfDragOutLayer(this);
    // The callbacks capture the tile and not the item, so after setItem they speak for the item
    // shown now.
    layer_->onPress = [this](ShelfDragOutLayer::Modifier modifier) { model_.press(item_, modifier); };
    layer_->onRelease = [this](ShelfDragOutLayer::Modifier modifier) {
        model_.released(item_, modifier);
        HoverTrace::note(
            trace_, [this] { return "shelf tiles chosen: " + std::to_string(model_.selection().selected.size()); });
    };
    // The files are worked out from the selection at the moment the layer asks, so nothing here
    // has to be kept in step when the selection or the order changes.
    layer_->dragged = [this] {
        std::vector<std::filesystem::path> files;
        for (const auto& each : model_.itemsFor(model_.selection().dragged(item_.path.string(), model_.order())))
            files.push_back(each.path);
        return files;
    };
    layer_->onBegin = [this] {
        HoverTrace::note(trace_, [] { return std::string("shelf drag out began"); });
        if (model_.onDragOut) model_.onDragOut();
    };
    layer_->onMove = [this](QPoint at) {
        HoverTrace::note(trace_,
                         [at] { return "shelf drag out at " + std::to_string(at.x()) + " " + std::to_string(at.y()); });
    };
    layer_->onAnswer = [this](Qt::DropAction answer) {
        HoverTrace::note(trace_, [answer] {
            const unsigned operation = ShelfDragOutLayer::operationOf(answer).rawValue;
            return std::string("shelf drag out answered: ") + (operation == ShelfDragOperation::copy   ? "copy"
                                                               : operation == ShelfDragOperation::link ? "link"
                                                               : operation == ShelfDragOperation::move ? "move"
                                                                                                       : "refused");
        });
    };
    layer_->onOpen = [this] {
        for (const auto& each : targets()) model_.open(each);
    };
    layer_->onEnd = [this](const std::vector<std::filesystem::path>& files, ShelfDragOperation operation) {
        HoverTrace::note(trace_, [&] {
            return "shelf drag out ended: " + std::to_string(files.size()) + " files, operation " +
                   std::to_string(operation.rawValue);
        });
        model_.finishedDragOut(files, operation);
    };
    // Offered before the first description: with a screen reader on, the name set there already
    // makes the tile's accessible interface, which must be the one that holds the action.
    offerAccessibleAction(this, qs(l10n::tr("Remove")), [this] { model_.recycle({item_.path.string()}); });
    // Tab reaches every tile: Return opens it, Space chooses it, Delete removes it and the menu key
    // (or Shift+F10) opens its menu.
    setFocusPolicy(Qt::TabFocus);
    // The layer has to exist by now, because setItem writes its file and picture. Both paths are
    // the same object here, yet the picture still loads, since thumbnail_ is null.
    setItem(item_);
    connect(&model_, &ShelfModel::selectionChanged, this, [this] {
        describe();
        update();
    });
    // The leave that came while a drag out ran was let pass; once it ends, the button follows the
    // pointer again, which is often over some other window by then.
    connect(&drop_, &IslandDropState::isDraggingOutChanged, this, [this] {
        // setHovering ignores calls while a drag out runs, so the state is corrected only once
        // isDraggingOut() is false. A hidden tile counts as not hovered even if the pointer is
        // within its rectangle.
        if (!drop_.isDraggingOut()) setHovering(isVisible() && rect().contains(mapFromGlobal(QCursor::pos())));
    });
}

void ShelfTileView::setItem(const ShelfItem& item) {
    // Compared before item_ is overwritten, or the paths would always match. A new size or date
    // for the same path keeps the picture; a missing picture is asked for again.
    const bool samePath = item.path == item_.path && (!thumbnail_.isNull());
    item_ = item;
    layer_->file = item_.path;
    describe();
    if (!samePath) loadThumbnail();
    update();
}

bool ShelfTileView::isSelected() const { return model_.selection().contains(item_.path.string()); }

// Control characters turn into spaces first, then simplified() trims the ends and joins runs of
// spaces, so two words parted by two line feeds are read with one space between them. The name
// shown on the tile keeps its runs of spaces.
void ShelfTileView::describe() {
    // A name may hold line feeds and other control characters: read aloud as one line.
    const std::string name =
        shelfShownName(QString::fromStdString(item_.path.filename().string())).simplified().toStdString();
    setToolTip(qs(ShelfTileDetails::help(item_)));
    setAccessibleName(qs(l10n::tr("%@, %@", {name, item_.isDirectory ? l10n::tr("folder") : l10n::tr("file")})));
    std::string value;
    // With neither size nor date known there are no parts, and the description is set to an empty
    // text.
    for (const auto& part : ShelfTileDetails::parts(item_)) value += (value.empty() ? "" : ", ") + part;
    setAccessibleDescription(qs(value));
}

void ShelfTileView::loadThumbnail() {
    if (model_.isPreview()) {
        // A preview's files are only names: the icon of their type, nothing read from disk.
        thumbnail_ = ShelfThumbnails::namedIcon(item_.path, item_.isDirectory, 64);
        isIcon_ = true;
        layer_->image = thumbnail_;
        update();
        return;
    }
    if (item_.isDirectory) {
        thumbnail_ = ShelfThumbnails::icon(item_.path, 64);
        isIcon_ = true;
        layer_->image = thumbnail_;
        update();
        return;
    }
    // The work gets its own copy of the path and touches no member of the tile. Until the result
    // comes, the previous picture, if there is one, stays in place.
    BlockingWork::run(
        this, [path = item_.path] { return ShelfThumbnails::thumbnail(path); },
        [this, path = item_.path](const QImage& image) {
            // The tile may have been given another item in the meantime; a late picture for the
            // old path is dropped so that it cannot replace the new one.
            if (path != item_.path) return;
            // A null image means there is no thumbnail. The flag is kept beside the picture
            // because paintEvent limits icons to 34 pt and clips thumbnails to the box.
            isIcon_ = image.isNull();
            thumbnail_ = isIcon_ ? ShelfThumbnails::icon(path, 64) : image;
            layer_->image = thumbnail_;
            update();
        });
}

QStringList ShelfTileView::nameLines() const {
    // The 8 pt are the 4 pt margins that paintEvent leaves on each side; both must change
    // together, or lines would be broken for a width they are not drawn in.
    return shelfNameLines(nameFont(), qs(item_.path.filename().string()), width() - 8);
}

// The items an action on this tile applies to, as the selection decides from this path and the
// current order. Opening, the Delete key and the menu entries all go through here, so they agree
// on what they act upon.
std::vector<ShelfItem> ShelfTileView::targets() const {
    return model_.itemsFor(model_.selection().targets(item_.path.string(), model_.order()));
}

// Repaints only when the state really changes. What is ignored during a drag out is made up for by
// the isDraggingOutChanged connection in the constructor.
void ShelfTileView::setHovering(bool hovering) {
    // A drag out of the shelf leaves the button as it was until it ends.
    if (drop_.isDraggingOut() || hovering == hovering_) return;
    hovering_ = hovering;
    HoverTrace::note(trace_,
                     [hovering] { return std::string("shelf tile under the pointer: ") + (hovering ? "yes" : "no"); });
    update();
}

void ShelfTileView::enterEvent(QEnterEvent* event) {
    setHovering(true);
    QWidget::enterEvent(event);
}

void ShelfTileView::leaveEvent(QEvent* event) {
    setHovering(false);
    QWidget::leaveEvent(event);
}

void ShelfTileView::mousePressEvent(QMouseEvent* event) {
    // The layer takes left presses elsewhere; what reaches here is the remove corner.
    removePressed_ =
        hovering_ && event->button() == Qt::LeftButton && removeButtonRect().contains(event->position().toPoint());
    event->accept();
}

void ShelfTileView::mouseReleaseEvent(QMouseEvent* event) {
    // The flag is cleared by each release, wherever it lands, so one press can remove at most
    // once. Letting go outside the corner calls the removal off.
    if (std::exchange(removePressed_, false) && removeButtonRect().contains(event->position().toPoint()))
        pressRemove(event->globalPosition());
    event->accept();
}

// Removes this tile's item alone, even when others are selected. The guard is the model's, shared
// by the tiles, and compares global points: when a neighbour moves under the pointer after a
// removal, the second press of a double click does not take it too. The interval is turned from
// milliseconds into seconds, 400 becoming 0.4.
void ShelfTileView::pressRemove(QPointF global) {
    const double interval = QApplication::doubleClickInterval() / 1000.0;
    if (!model_.removeGuard().allowsRemoval(global.x(), global.y(), Date::now(), interval)) return;
    model_.recycle({item_.path.string()});
}

void ShelfTileView::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    fillMenu(menu);
    // From the keyboard the menu opens under the tile's picture, not where the pointer rests.
    menu.exec(event->reason() == QContextMenuEvent::Keyboard ? mapToGlobal(QPoint(width() / 2, int(boxHeight)))
                                                             : event->globalPos());
    // The menu held the pointer, so the tile saw no leave while it was open.
    if (!rect().contains(mapFromGlobal(QCursor::pos()))) setHovering(false);
}

void ShelfTileView::keyPressEvent(QKeyEvent* event) {
    // The Enter key of the number pad comes with KeypadModifier set; without this mask it would
    // fail the test for no modifiers.
    const auto modifiers = event->modifiers() & ~Qt::KeypadModifier;
    switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (modifiers != Qt::NoModifier) break;
            for (const auto& each : targets()) model_.open(each);
            return;
        case Qt::Key_Space:
            if (modifiers != Qt::NoModifier) break;
            // A press and a release together make one full toggle, through the same two model
            // calls that a pointer click takes.
            model_.press(item_, ShelfSelection::Modifier::toggle);
            model_.released(item_, ShelfSelection::Modifier::toggle);
            return;
        // Unlike the remove button, this covers all targets and does not ask the guard. The paths
        // are collected first and handed over in a single call.
        case Qt::Key_Delete: {
            if (modifiers != Qt::NoModifier) break;
            std::vector<std::string> files;
            for (const auto& each : targets()) files.push_back(each.path.string());
            model_.recycle(files);
            return;
        }
        case Qt::Key_F10:
            if (modifiers != Qt::ShiftModifier) break;
            {
                // Built with the Keyboard reason, so contextMenuEvent places the menu under the
                // box and does not look at the pointer.
                QContextMenuEvent menu(QContextMenuEvent::Keyboard, QPoint(width() / 2, int(boxHeight)),
                                       mapToGlobal(QPoint(width() / 2, int(boxHeight))));
                contextMenuEvent(&menu);
            }
            return;
        default:
            break;
    }
    // Keys with other modifiers and keys not handled above end here; QWidget ignores them, which
    // lets the parent have them.
    QWidget::keyPressEvent(event);
}

void ShelfTileView::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    update();
}

void ShelfTileView::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    update();
}

void ShelfTileView::fillMenu(QMenu& menu) {
    // The menu is a window of its own: it takes the island's dark look with light words, not the
    // panel's black ground with the desktop's dark words.
    QPalette look = menu.palette();
    const QColor ground(38, 38, 40);
    const QColor words = Theme::textPrimary(this);
    // Without a colour group, setColor covers all groups at once. The words are set group by group
    // because disabled entries take a dimmer colour.
    for (auto role : {QPalette::Window, QPalette::Base, QPalette::Button}) look.setColor(role, ground);
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        look.setColor(QPalette::Active, role, words);
        look.setColor(QPalette::Inactive, role, words);
        look.setColor(QPalette::Disabled, role, Theme::textTertiary(this));
    }
    look.setColor(QPalette::Highlight, Theme::running());
    look.setColor(QPalette::HighlightedText, Qt::white);
    menu.setPalette(look);
    // The entries ask for targets() when they are chosen, not when the menu is filled, so they
    // follow the selection of that moment.
    menu.addAction(qs(l10n::tr("Open")), this, [this] {
        for (const auto& each : targets()) model_.open(each);
    });
    menu.addAction(qs(l10n::tr("Reveal in the file manager")), this, [this] {
        for (const auto& each : targets()) model_.reveal(each);
    });
    // No "Send Nearby…": nothing on this desktop sends to a nearby device, so it is not offered.
    // What a drop moved here can go back where it was found.
    const auto chosen = targets();
    // One item with a known origin is enough for the entry to appear.
    if (std::any_of(chosen.begin(), chosen.end(), [this](const ShelfItem& each) { return model_.origin(each); }))
        menu.addAction(qs(l10n::tr("Put back")), this, [this] { model_.putBack(targets()); });
    menu.addSeparator();
    menu.addAction(qs(l10n::tr("Remove")), this, [this] {
        std::vector<std::string> files;
        for (const auto& each : targets()) files.push_back(each.path.string());
        model_.recycle(files);
    });
}

void ShelfTileView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Coming or going: faded and scaled about the centre, drawn that way rather than laid out.
    const ShelfTileLook look = shelfTileLook(presence_.value(), false);
    if (look.opacity <= 0) return;
    painter.setOpacity(look.opacity);
    // Moving the centre to the origin, scaling and moving back keeps the centre in place: a tile
    // 80 wide at 0.85 starts at x = 40 - 34 = 6.
    if (look.scale != 1) {
        const QPointF centre = QRectF(rect()).center();
        painter.translate(centre);
        painter.scale(look.scale, look.scale);
        painter.translate(-centre);
    }
    const bool selected = isSelected();
    const QRectF box(0, 0, width(), boxHeight);
    painter.setPen(Qt::NoPen);
    painter.setBrush(whiteAt(selected ? 0.16 : 0.05));
    painter.drawRoundedRect(box, 8, 8);
    if (!thumbnail_.isNull()) {
        // Size in logical units: 128 pixels at a device pixel ratio of 2 count as 64.
        const QSizeF natural = thumbnail_.size() / thumbnail_.devicePixelRatio();
        const QSizeF limit = isIcon_ ? QSizeF(std::min(34.0, box.width()), 34) : box.size();
        // Icons keep to 34 pt and never grow beyond their own size; thumbnails fill the box.
        QSizeF size = natural.scaled(limit, Qt::KeepAspectRatio);
        const QRectF frame(box.center().x() - size.width() / 2, box.center().y() - size.height() / 2, size.width(),
                           size.height());
        // The clip has to end with the picture; without save and restore it would also cut off the
        // name and subtitle, which lie below the box.
        painter.save();
        if (!isIcon_) painter.setClipPath(rounded(box, 8));
        painter.drawImage(frame, thumbnail_);
        painter.restore();
    }
    if (selected) strokeInside(painter, box, 8, Theme::running(), 1.5);
    if (FocusRing::shows(this)) FocusRing::draw(painter, box.adjusted(3, 3, -3, -3), 5, this);

    const QFont name = nameFont();
    const double line = lineHeight(name);
    // Two lines are reserved whatever the name needs, so subtitles line up across a row of tiles.
    const QRectF nameBlock(0, boxHeight + 4, width(), 2 + 2 * line + 2);
    const QStringList lines = nameLines();
    if (selected) {
        double widest = 0;
        for (const QString& each : lines) widest = std::max(widest, QFontMetricsF(name).horizontalAdvance(each));
        painter.setPen(Qt::NoPen);
        painter.setBrush(withOpacity(Theme::running(), 0.35));
        // The 8 pt of extra width match the text's 4 pt margins, and the height follows the lines
        // in use: at 12 pt a line, 16 for one and 28 for two. It never grows wider than the tile.
        painter.drawRoundedRect(
            QRectF(0, nameBlock.top(), std::min<double>(width(), widest + 8), 4 + line * lines.size()), 5, 5);
    }
    painter.setFont(name);
    painter.setPen(selected ? Theme::textPrimary(this) : Theme::textSecondary(this));
    for (int i = 0; i < lines.size(); ++i)
        painter.drawText(QRectF(4, nameBlock.top() + 2 + i * line, width() - 8, line), Qt::AlignLeft | Qt::AlignVCenter,
                         lines[i]);
    const QFont subtitle = subtitleFont();
    painter.setFont(subtitle);
    painter.setPen(Theme::textTertiary(this));
    painter.drawText(QRectF(4, nameBlock.bottom(), width() - 8, lineHeight(subtitle)), Qt::AlignLeft | Qt::AlignVCenter,
                     elided(subtitle, qs(ShelfTileDetails::subtitle(item_)), width() - 8));

    if (hovering_) {
        // Drawn last, so it lies over the picture. The disc is 14 pt wide inside a 20 pt area, so
        // presses up to 3 pt beyond its sides still count.
        const QRectF button = removeButtonRect();
        const QRectF disc = QRectF(button.center() - QPointF(7, 7), QSizeF(14, 14));
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0, 0, 0, int(0.55 * 255)));
        painter.drawEllipse(disc);
        painter.setPen(QPen(Theme::textPrimary(this), 1.6, Qt::SolidLine, Qt::RoundCap));
        const QPointF c = disc.center();
        painter.drawLine(c + QPointF(-3, -3), c + QPointF(3, 3));
        painter.drawLine(c + QPointF(3, -3), c + QPointF(-3, 3));
    }
}

ShelfIngestingTileView::ShelfIngestingTileView(std::string name, QWidget* parent)
    : QWidget(parent), name_(std::move(name)) {
    WaitingIndicator::Options options;
    options.words = l10n::tr("Adding %@…", {name_});
    options.stuckWords = l10n::tr("This is taking longer than usual.");
    options.retryLabel = l10n::tr("Try again");
    options.cancelLabel = l10n::tr("Cancel");
    options.dotsOnly = true;
    options.pace = WaitPace::usual();
    indicator_ = new WaitingIndicator(std::move(options), this);
    // The fade takes the waiting dots along; it is switched off at rest, so nothing is drawn twice.
    fade_ = new QGraphicsOpacityEffect;
    fade_->setOpacity(1);
    fade_->setEnabled(false);
    // The widget takes ownership of the effect; fade_ only points at it and is valid as long as no
    // other effect is set.
    setGraphicsEffect(fade_);
    presence_.landOnTarget();
    connect(&presence_, &QVariantAnimation::valueChanged, this, [this] {
        const double opacity = this->opacity();
        fade_->setOpacity(opacity);
        fade_->setEnabled(opacity < 1);
    });
    setToolTip(qs(l10n::tr("Adding %@…", {name_})));
    setAccessibleName(qs(l10n::tr("%@, adding", {name_})));
}

double ShelfIngestingTileView::opacity() const { return shelfTileLook(presence_.value(), true).opacity; }

void ShelfIngestingTileView::resizeEvent(QResizeEvent*) {
    // The indicator is in no layout and is centred in the box by hand. With a tile 90 wide and a
    // hint of 30 by 10 it goes to x = 30, y = 23.
    const QSize hint = indicator_->sizeHint();
    indicator_->setGeometry((width() - hint.width()) / 2, int(ShelfTileView::boxHeight - hint.height()) / 2,
                            hint.width(), hint.height());
}

void ShelfIngestingTileView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(whiteAt(0.05));
    painter.drawRoundedRect(QRectF(0, 0, width(), ShelfTileView::boxHeight), 8, 8);
    const QFont name = nameFont();
    const double line = lineHeight(name);
    painter.setFont(name);
    painter.setPen(Theme::textTertiary(this));
    // Names here use the full width, without side margins, so the same width goes to the splitting
    // and to the drawing below.
    const QStringList lines = shelfNameLines(name, qs(name_), width());
    // Equals 62, where a finished tile's first name line starts, and the subtitle below also lands
    // at the same height, so text does not jump vertically between the two kinds.
    const double top = ShelfTileView::boxHeight + 4 + 2;
    for (int i = 0; i < lines.size(); ++i)
        painter.drawText(QRectF(0, top + i * line, width(), line), Qt::AlignLeft | Qt::AlignVCenter, lines[i]);
    const QFont subtitle = subtitleFont();
    painter.setFont(subtitle);
    painter.drawText(QRectF(0, top + 2 * line + 2, width(), lineHeight(subtitle)), Qt::AlignLeft | Qt::AlignVCenter,
                     qs(ShelfTileDetails::arrivingSubtitle()));
}

}  // namespace corvane

#include "moc_ShelfTileView.cpp"
