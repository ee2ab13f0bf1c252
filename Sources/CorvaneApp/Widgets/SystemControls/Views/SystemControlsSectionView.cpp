/*
 * Draws the home card with the rail of system tiles and the rows that slide in under it:
 * keep-awake strip, network line, countdown, and a problem or note. The model holds the state, and
 * its changed signal runs the section's sync, which pushes lit tiles and the open strip into the
 * rail and adds, updates or removes rows. Clicks travel the other way, through callbacks into the
 * model. A removed row outlives the pointer that named it until its slide ends. With a frozen
 * clock no timer runs and animations start switched off.
 */
#include "CorvaneApp/Widgets/SystemControls/Views/SystemControlsSectionView.hpp"

#include <QEnterEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QToolTip>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "CorvaneApp/Views/ProblemCard.hpp"
#include "CorvaneApp/Widgets/WidgetViews/IslandCommon.hpp"
#include "IslandKit/Motion/Motion.hpp"
#include "IslandKit/Symbols/SymbolPainter.hpp"
#include "IslandKit/Theme/FocusRing.hpp"
#include "IslandKit/Theme/FocusRings.hpp"
#include "IslandKit/Theme/Theme.hpp"
#include "IslandKit/Views/ChipFlow.hpp"
#include "Text/Localization.hpp"

namespace corvane {

namespace {

QString qs(const std::string& text) { return QString::fromStdString(text); }

// The colour comes in by value, so the caller's copy is untouched. The alpha, from 0 to 1,
// replaces the one the colour had and does not multiply it.
QColor withAlpha(QColor colour, double alpha) {
    colour.setAlphaF(static_cast<float>(alpha));
    return colour;
}

// Measured in the font that tileHeight and the rail's paintEvent also use. The three have to
// change together, or titles stop fitting the tiles laid out for them.
double titleWidth(const std::string& text) {
    return QFontMetricsF(Theme::scaledFont(10.5, QFont::Medium)).horizontalAdvance(qs(text));
}

// A small round symbol button (back, earlier, later); the step buttons repeat while held.
class SymbolButton final : public QAbstractButton {
public:
    SymbolButton(std::string symbol, QSizeF frame, bool filled, QColor colour, const std::string& tip, QWidget* parent)
        : QAbstractButton(parent), symbol_(std::move(symbol)), frame_(frame), filled_(filled), colour_(colour) {
        // The button shows no text, so the tip doubles as the name a screen reader speaks.
        setToolTip(qs(tip));
        setAccessibleName(qs(tip));
        setCursor(Qt::PointingHandCursor);
        setFixedSize(frame.toSize());
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF box(QPointF(0, 0), frame_);
        if (filled_) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(withAlpha(Theme::textPrimary(this), 0.08));
            painter.drawEllipse(box);
        }
        // The symbol's 10-point box is centred in the frame: in an 18 by 18 frame the centre is 9,
        // 9 and the box starts at 4, 4.
        drawSymbol(painter, symbol_, QRectF(box.center() - QPointF(5, 5), QSizeF(10, 10)), colour_);
    }

private:
    std::string symbol_;
    QSizeF frame_;
    bool filled_;
    QColor colour_;
};

// The until picker: the clock group (back, earlier, the until line, later) and Start. One row with
// Start at the right while the row fits, else Start on a second row at the right edge.
class UntilPicker final : public QWidget {
public:
    // Used between neighbouring parts of a row and between the two rows, and twice in the least
    // space before Start, which comes to 6 + 4 + 6 = 16 points.
    static constexpr double gap = 6;
    // Between the clock group and Start: the row's two gaps around a space of at least 4 points.
    static constexpr double leastSpace = gap + 4 + gap;

    explicit UntilPicker(QWidget* parent) : QWidget(parent) {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        QSizePolicy policy = sizePolicy();
        // The height depends on the width, because a narrow picker drops Start to a second row.
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }

    // The parts must already be children of the picker, since nothing here reparents them. The
    // call has to come before a size is asked for: the size methods read start_ directly, and only
    // place() waits for it.
    void setParts(std::vector<QWidget*> clock, QWidget* start) {
        clock_ = std::move(clock);
        start_ = start;
        place();
    }

    // A fixed-size button has no size hint of its own; its fixed size is its size.
    static QSize sizeOf(const QWidget* part) {
        return part->minimumSize() == part->maximumSize() ? part->minimumSize() : part->sizeHint();
    }

    // The parts plus one gap fewer than there are parts. With buttons of 16, 18 and 18 points, an
    // until line of 80 and three gaps of 6, that is 132 + 18 = 150.
    double clockWidth() const {
        double width = 0;
        for (QWidget* part : clock_) width += sizeOf(part).width();
        return width + gap * double(clock_.size() - 1);
    }
    double clockHeight() const {
        int height = 0;
        for (QWidget* part : clock_) height = std::max(height, sizeOf(part).height());
        return height;
    }
    // The one test for the form of the picker, shared by the sizes and by place(), so the height
    // asked for matches the rows drawn. A clock group of 150 and a Start of 50 need 150 + 16 + 50
    // = 216 points; at 215 Start moves down.
    bool fitsOneRow(double width) const { return clockWidth() + leastSpace + start_->sizeHint().width() <= width; }

    QSize sizeHint() const override {
        const double width = clockWidth() + leastSpace + start_->sizeHint().width();
        return {int(std::ceil(width)), heightForWidth(int(std::ceil(width)))};
    }
    // The narrowest form has two rows, so the width is that of the wider row and not the sum of
    // both.
    QSize minimumSizeHint() const override {
        const double width = std::max<double>(clockWidth(), start_->sizeHint().width());
        return {int(std::ceil(width)), heightForWidth(int(std::ceil(width)))};
    }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override {
        const double startHeight = start_->sizeHint().height();
        // One row is as tall as its taller part; two rows add up with a gap. A clock of 18 and a
        // Start of 20 give 20 in one row and 18 + 6 + 20 = 44 in two.
        if (fitsOneRow(width)) return int(std::ceil(std::max(clockHeight(), startHeight)));
        return int(std::ceil(clockHeight() + gap + startHeight));
    }

protected:
    void resizeEvent(QResizeEvent*) override { place(); }
    bool event(QEvent* event) override {
        // The until line's words changed width: the parts move, the strip may change its height.
        if (event->type() == QEvent::LayoutRequest) {
            // The parts are placed by hand, without a layout, so nobody else acts on a label that
            // changed its size. place() moves the neighbours, and updateGeometry() passes the
            // request on to the layout around the picker.
            place();
            updateGeometry();
        }
        return QWidget::event(event);
    }

private:
    void place() {
        // A resize may arrive before setParts has supplied Start; there is nothing to place until
        // then.
        if (!start_) return;
        const bool oneRow = fitsOneRow(width());
        const double clockHeight = this->clockHeight();
        const QSize start = start_->sizeHint();
        const double rowHeight = oneRow ? std::max<double>(clockHeight, start.height()) : clockHeight;
        double x = 0;
        for (QWidget* part : clock_) {
            const QSize size = sizeOf(part);
            // Parts shorter than the row are centred in it: an 18-point button in a 20-point row
            // starts at 1.
            part->setGeometry(QRectF(x, (rowHeight - size.height()) / 2, size.width(), size.height()).toRect());
            x += size.width() + gap;
        }
        // Start ends at the picker's right edge in both forms, so spare width in the single row
        // gathers between the clock group and Start.
        const double startTop = oneRow ? (rowHeight - start.height()) / 2 : clockHeight + gap;
        start_->setGeometry(QRectF(width() - start.width(), startTop, start.width(), start.height()).toRect());
    }

    std::vector<QWidget*> clock_;
    QWidget* start_ = nullptr;
};

// A tile of the rail as the keyboard and the screen reader meet it. The rail draws the tile and
// takes the pointer; this button only stands in its place, draws nothing, and reports its press.
// Its checked state follows the tile and is never flipped by the press itself: the model decides.
class RailTileButton final : public QPushButton {
public:
    RailTileButton(std::function<void()> press, QWidget* rail) : QPushButton(rail), press_(std::move(press)) {
        // Pointer events pass through to the rail, whose mousePressEvent tells the badge, the menu
        // click and the plain press apart. Tab still reaches the button.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::TabFocus);
        // The rail draws the ring around the tile's circle.
        FocusRings::drawsItsOwnRing(this);
        setFlat(true);
        connect(this, &QAbstractButton::clicked, this, [this] {
            if (press_) press_();
        });
    }
    // Left and Right move along the rail, as the arrows do in every row of buttons.
    std::function<void(RailTileButton*, int step)> step;

protected:
    void paintEvent(QPaintEvent*) override {}
    // Left empty so that a click does not toggle the button. The checked state is set from the
    // model in placeTileButtons, so a press the model does not act on leaves it as it was.
    void nextCheckState() override {}
    void focusInEvent(QFocusEvent* event) override {
        QPushButton::focusInEvent(event);
        // The focus ring is painted by the rail and not by this button, so gaining or losing focus
        // has to repaint the parent.
        parentWidget()->update();
    }
    void focusOutEvent(QFocusEvent* event) override {
        QPushButton::focusOutEvent(event);
        parentWidget()->update();
    }
    void keyPressEvent(QKeyEvent* event) override {
        const int key = event->key();
        // The keypad modifier is masked out so that Enter on the number pad counts as a plain key.
        // With Ctrl, Shift or another modifier held, the key goes on to QPushButton.
        if (!(event->modifiers() & ~Qt::KeypadModifier)) {
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                click();
                return;
            }
            // The badge button is given no step handler, so there the arrows fall through to
            // QPushButton.
            if ((key == Qt::Key_Left || key == Qt::Key_Right) && step) {
                step(this, key == Qt::Key_Left ? -1 : 1);
                return;
            }
        }
        QPushButton::keyPressEvent(event);
    }

private:
    std::function<void()> press_;
};

}  // namespace

// ControlRail ------------------------------------------------------------------------------------

ControlRail::ControlRail(SystemControlsModel& model, Actions actions, QWidget* parent)
    : QWidget(parent), model_(model), actions_(std::move(actions)) {
    // The vertical policy is fixed because the section view sets the height itself, in fitRail,
    // from heightForWidth.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Without tracking, move events come only while a button is held, and event() could not change
    // the cursor over a tile.
    setMouseTracking(true);
    setAccessibleName(qs(l10n::tr("System controls")));
    connect(&openness_, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
}

// The shared curve for lit tiles, the open ring, the strip's cross-fade and sliding rows, so that
// things which change together move together. Reduced motion swaps the spring for a short ease.
MotionCurve sectionMotion(bool reduceMotion) {
    if (reduceMotion) return MotionCurve(Timed{TimingCurve::easeInOut(), 0.2});
    return MotionCurve(Spring{0.3, 1.0});
}

// Each keyframe is a time and a scale. It starts and ends at 1, so a tile at rest has its plain
// size: a 15-point symbol shrinks to 12.75 at 0.1, grows to 16.8 at 0.25 and is back at 15 at 0.4.
MotionCurve symbolBounce() {
    return MotionCurve(Keyframes{{{0, 1},
                                  {0.1, 0.85, TimingCurve::easeOut()},
                                  {0.25, 1.12, TimingCurve::easeInOut()},
                                  {0.4, 1, TimingCurve::easeInOut()}}});
}

// Compares the model's state for each shown tile with the state last seen and starts motion only
// where they differ. It ends by placing the tile buttons, which brings their checked state and
// names up to date as well. Entries of tiles that left the rail are not dropped here, so a
// returning tile is compared with its last known state.
void ControlRail::syncLit() {
    const bool reduce = reduceMotion_ && reduceMotion_();
    for (auto control : model_.shown()) {
        const bool lit = model_.isOn(control);
        auto found = tileMotion_.find(control);
        if (found == tileMotion_.end()) {
            // A tile seen for the first time is drawn as it is, without a change to show.
            TileMotion motion;
            motion.lit = lit;
            motion.litness = std::make_unique<MotionAnimation>(lit ? 1 : 0);
            motion.bounce = std::make_unique<MotionAnimation>(1);
            motion.litness->landOnTarget();
            connect(motion.litness.get(), &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
            connect(motion.bounce.get(), &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
            tileMotion_.emplace(control, std::move(motion));
            continue;
        }
        TileMotion& motion = found->second;
        // Sync runs on each change of the model, including ones that do not concern this tile.
        // Skipping here lets a running cross-over finish instead of starting again.
        if (motion.lit == lit) continue;
        motion.lit = lit;
        // Without animation the colour lands at once and there is no bounce.
        if (!animated_) {
            motion.litness->jumpTo(lit ? 1 : 0);
            continue;
        }
        motion.litness->animateTo(lit ? 1 : 0, sectionMotion(reduce));
        // The symbol bounces when switched on and when switched off. Under reduced motion only the
        // colour changes.
        if (!reduce) motion.bounce->animateTo(1, symbolBounce());
    }
    placeTileButtons();
    update();
}

// For Wi-Fi the tip names the network state once it has been resolved; before that it falls back
// to the plain label, as for the other tiles.
QString ControlRail::tileTip(SystemControl control) const {
    if (control == SystemControl::wifi && model_.hasResolvedNetwork())
        return qs(model_.network().line(model_.isWiFiOn(), true));
    return qs(accessibilityLabel(control));
}

// Null when the tile has no button, for instance while it is not on the rail. The badge has its
// own pointer and is not found here.
QPushButton* ControlRail::tileButton(SystemControl control) const {
    const auto found = tileButtons_.find(control);
    return found == tileButtons_.end() ? nullptr : found->second;
}

void ControlRail::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeTileButtons();
}

// Matches the hidden buttons to the tiles now shown. Buttons still needed move from tileButtons_
// to kept, missing ones are made, and whatever stays behind in tileButtons_ belongs to tiles that
// left. Reusing a button, rather than making a new one, lets it keep the keyboard focus while the
// rail changes around it.
void ControlRail::placeTileButtons() {
    const auto circles = tileCircles();
    std::map<SystemControl, QPushButton*> kept;
    std::vector<QWidget*> order;
    for (const auto& [control, circle] : circles) {
        auto found = tileButtons_.find(control);
        QPushButton* button = nullptr;
        if (found != tileButtons_.end()) {
            button = found->second;
            // Taken out of the old map, so that the clean-up loop below deletes only the buttons
            // that nobody claimed.
            tileButtons_.erase(found);
        } else {
            auto* made = new RailTileButton(
                [this, control] {
                    if (actions_.press) actions_.press(control);
                },
                this);
            // The place in the row is looked up at each key press, because tiles can come and go
            // after the button was made. The ends do not wrap: with three tiles, Right on index 2
            // gives 3 and the focus stays.
            made->step = [this](RailTileButton* from, int step) {
                const auto shown = model_.shown();
                for (size_t i = 0; i < shown.size(); ++i) {
                    if (tileButton(shown[i]) != from) continue;
                    const auto next = std::ptrdiff_t(i) + step;
                    if (next < 0 || next >= std::ptrdiff_t(shown.size())) return;
                    if (auto* to = tileButton(shown[size_t(next)])) to->setFocus(Qt::TabFocusReason);
                    return;
                }
            };
            // Needed for setChecked below to have an effect; the checked state tells assistive
            // tools whether the tile is on.
            made->setCheckable(true);
            // A child made after its parent is already visible stays hidden until it is shown.
            made->show();
            button = made;
        }
        button->setAccessibleName(qs(accessibilityLabel(control)));
        if (control == SystemControl::wifi) button->setAccessibleDescription(tileTip(control));
        button->setChecked(model_.isOn(control));
        // The button covers circle and title together, the same box that mousePressEvent accepts
        // as the tile.
        const double width = naturalWidth(control);
        button->setGeometry(QRectF(circle.center().x() - width / 2, circle.top(), width, tileHeight()).toRect());
        kept.emplace(control, button);
        order.push_back(button);
        if (control == SystemControl::awake) {
            if (!badgeButton_) {
                // The badge is a stop of its own for the keyboard, made once along with the awake
                // tile and only moved afterwards.
                badgeButton_ = new RailTileButton(
                    [this] {
                        if (actions_.openMenu) actions_.openMenu(SystemControl::awake);
                    },
                    this);
                badgeButton_->setAccessibleName(qs(l10n::tr("How long to keep this computer awake")));
                badgeButton_->show();
            }
            badgeButton_->setGeometry(badgeRect(circle).toRect());
            // Puts the badge straight after the awake tile in the Tab order.
            order.push_back(badgeButton_);
        }
    }
    // Tiles no longer shown take their buttons with them.
    for (auto& [control, button] : tileButtons_) {
        // The badge lives only as long as the awake tile. Clearing the pointer makes a later
        // return of that tile build a new badge button.
        if (control == SystemControl::awake && badgeButton_) {
            delete badgeButton_;
            badgeButton_ = nullptr;
        }
        delete button;
    }
    tileButtons_ = std::move(kept);
    // Chains the buttons in pairs, so Tab follows the order of the rail even when a button was
    // made later than its right-hand neighbour.
    for (size_t i = 1; i < order.size(); ++i) QWidget::setTabOrder(order[i - 1], order[i]);
}

// The share of the lit colour, from 0 to 1. The clamp keeps the colour mix in range whatever the
// animation gives. A tile that syncLit has not met yet shows the model's state directly.
double ControlRail::litness(SystemControl control) const {
    const auto found = tileMotion_.find(control);
    if (found == tileMotion_.end()) return model_.isOn(control) ? 1 : 0;
    return std::clamp(found->second.litness->value(), 0.0, 1.0);
}

// Not clamped, unlike litness: the bounce is meant to pass above 1.
double ControlRail::symbolScale(SystemControl control) const {
    const auto found = tileMotion_.find(control);
    return found == tileMotion_.end() ? 1 : found->second.bounce->value();
}

// Null until syncLit has met the tile; the same holds for bounceMotion.
MotionAnimation* ControlRail::litMotion(SystemControl control) const {
    const auto found = tileMotion_.find(control);
    return found == tileMotion_.end() ? nullptr : found->second.litness.get();
}

MotionAnimation* ControlRail::bounceMotion(SystemControl control) const {
    const auto found = tileMotion_.find(control);
    return found == tileMotion_.end() ? nullptr : found->second.bounce.get();
}

// Moves the ring towards 1 while a strip is open and towards 0 when none is. ringed_ is not
// cleared on closing, so the tile whose strip closed keeps the ring while it fades out.
void ControlRail::syncOpenStrip() {
    const auto open = model_.openStrip();
    const double target = open ? 1 : 0;
    if (open && open != ringed_) {
        // Another tile's ring starts from nothing.
        ringed_ = open;
        openness_.jumpTo(0);
    }
    if (!animated_) {
        if (openness_.value() != target) openness_.jumpTo(target);
        update();
        return;
    }
    // Already there or on the way: starting again at each sync would keep holding the ring back.
    if (openness_.target() == target &&
        (openness_.state() == QAbstractAnimation::Running || openness_.value() == target))
        return;
    openness_.animateTo(target, sectionMotion(reduceMotion_ && reduceMotion_()));
}

// A tile is at least as wide as its circle, and a longer title widens it: a title of 61.3 points
// counts as 62 if the circle is narrower.
double ControlRail::naturalWidth(SystemControl control) const {
    return std::max(tileSide, std::ceil(titleWidth(title(control))));
}

double ControlRail::tileHeight() const {
    // Circle, a gap of 5 and one line of title. paintEvent uses the same 5 when it places the
    // title.
    return tileSide + 5 + std::ceil(QFontMetricsF(Theme::scaledFont(10.5, QFont::Medium)).height());
}

bool ControlRail::fitsOneRow(double width) const {
    const auto shown = model_.shown();
    double sum = 0;
    for (auto control : shown) sum += naturalWidth(control);
    // One gap fewer than there are tiles: five tiles have four gaps. An empty rail is left out,
    // because size() - 1 on an unsigned zero would wrap round to a huge number.
    if (!shown.empty()) sum += rowGap * double(shown.size() - 1);
    return sum <= width;
}

int ControlRail::heightForWidth(int width) const {
    const auto count = model_.shown().size();
    if (count == 0) return 0;
    // Adding 2 before dividing rounds up to full rows of three: 4 tiles give 2 rows, 6 give 2 and
    // 7 give 3. ringRoom is counted once, above the first row, for the open ring that reaches
    // outside the circle.
    const int rows = fitsOneRow(width) ? 1 : int((count + 2) / 3);
    return int(std::ceil(ringRoom + rows * tileHeight() + (rows - 1) * rowGap));
}

QSize ControlRail::sizeHint() const { return {320, heightForWidth(320)}; }

// The one source of tile positions. Painting, clicks, tips, the cursor and the hidden buttons all
// start from these circles, so a change of layout belongs here and nowhere else.
std::vector<std::pair<SystemControl, QRectF>> ControlRail::tileCircles() const {
    std::vector<std::pair<SystemControl, QRectF>> circles;
    const auto shown = model_.shown();
    if (shown.empty()) return circles;
    const double width = this->width();
    if (fitsOneRow(width)) {
        // Each tile takes an equal share of the row's width, centred in it.
        const double share = (width - rowGap * double(shown.size() - 1)) / double(shown.size());
        for (size_t i = 0; i < shown.size(); ++i) {
            // Each step to the right is one share plus one gap, and half a share more reaches the
            // middle.
            const double centre = double(i) * (share + rowGap) + share / 2;
            circles.push_back({shown[i], QRectF(centre - tileSide / 2, ringRoom, tileSide, tileSide)});
        }
        return circles;
    }
    // Three columns with two gaps of 6 between them: a width of 312 leaves (312 - 12) / 3 = 100
    // for each.
    const double column = (width - 2 * 6) / 3;
    for (size_t i = 0; i < shown.size(); ++i) {
        // The remainder picks the column and the quotient the row. With columns of 100, index 4 is
        // in column 1 of row 1, centred at 1 * 106 + 50 = 156.
        const double centre = double(i % 3) * (column + 6) + column / 2;
        const double top = ringRoom + double(i / 3) * (tileHeight() + rowGap);
        circles.push_back({shown[i], QRectF(centre - tileSide / 2, top, tileSide, tileSide)});
    }
    return circles;
}

// The full 22-point box is what a click or tip is tested against; paintEvent draws a smaller disc
// inside it. A circle centred at x 50 with its top at 4 gets a badge from 66, 31 to 88, 53.
QRectF ControlRail::badgeRect(const QRectF& circle) const {
    // Top centre of the tile, moved 27 right and 27 down: the circle's lower right.
    return QRectF(circle.center().x() - 11 + 27, circle.top() + 27, 22, 22);
}

// Paints from the current animation values, so each animation needs only to call update(). For
// each tile the order is circle, open ring, symbol, title, badge and focus ring, and the badge has
// to follow the circle it overlaps.
void ControlRail::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QFont titleFont = Theme::scaledFont(10.5, QFont::Medium);
    for (const auto& [control, circle] : tileCircles()) {
        // How lit the tile is drawn: the colours cross over while it changes.
        const double lit = litness(control);
        // How far this tile's strip is open: the ring fades and the badge turns with it.
        const double open = control == ringed_ ? std::clamp(openness_.value(), 0.0, 1.0) : 0.0;
        painter.setPen(Qt::NoPen);
        // At 0 the circle is a faint tint of the text colour, at 1 the full running colour, with a
        // blend of the two in between.
        painter.setBrush(Theme::mix(withAlpha(Theme::textPrimary(this), 0.08), Theme::running(), lit));
        painter.drawEllipse(circle);
        if (open > 0) {
            // A 2-point ring whose outer edge lies 4 points outside the circle.
            painter.setBrush(Qt::NoBrush);
            painter.setPen(QPen(withAlpha(Theme::running(), 0.6 * open), 2));
            // The pen is centred on its path, so an ellipse grown by 3 with a 2-point pen covers
            // the band from 2 to 4 points outside the circle.
            painter.drawEllipse(circle.adjusted(-3, -3, 3, 3));
            painter.setPen(Qt::NoPen);
        }
        // The bounce scales the symbol about the circle's centre.
        const double side = 15 * symbolScale(control);
        drawSymbol(painter, symbolName(control),
                   QRectF(circle.center() - QPointF(side / 2, side / 2), QSizeF(side, side)),
                   Theme::mix(Theme::textSecondary(this), QColor(Qt::white), lit));
        painter.setFont(titleFont);
        painter.setPen(Theme::mix(Theme::textTertiary(this), Theme::textPrimary(this), lit));
        const double w = titleWidth(title(control)) + 2;
        painter.drawText(QRectF(circle.center().x() - w / 2, circle.bottom() + 5, w, tileHeight() - tileSide - 5),
                         Qt::AlignHCenter | Qt::AlignTop, qs(title(control)));
        if (control == SystemControl::awake) {
            // The drawn disc is 22 - 2 * 3 = 16 points wide. The pill colour goes down first, one
            // point larger all round, so a rim separates the badge from the circle behind it.
            const QRectF badge = badgeRect(circle).adjusted(3, 3, -3, -3);
            painter.setPen(Qt::NoPen);
            painter.setBrush(Theme::pill());
            painter.drawEllipse(badge.adjusted(-1, -1, 1, 1));
            painter.setBrush(withAlpha(Theme::textPrimary(this), 0.16));
            painter.drawEllipse(badge);
            // The saved state keeps the shift and turn to the chevron alone; the next tile and the
            // focus rings need the rail's own coordinates.
            painter.save();
            painter.translate(badge.center());
            // Turns with the strip: half open is 90 degrees, where the colour also switches, and
            // fully open is 180, which points the chevron up.
            painter.rotate(180 * open);
            drawSymbol(painter, "chevron.down", QRectF(-4, -4, 8, 8),
                       open >= 0.5 ? Theme::running() : Theme::textSecondary(this));
            painter.restore();
            if (FocusRing::shows(badgeButton_)) FocusRing::draw(painter, badge, -1, this);
        }
        if (FocusRing::shows(tileButton(control))) FocusRing::draw(painter, circle, -1, this);
    }
}

// Acts on the press and not on the release. A right click or Ctrl with a left click counts as
// secondary and opens the menu of the awake tile; on the other tiles it has no meaning and goes to
// QWidget.
void ControlRail::mousePressEvent(QMouseEvent* event) {
    const QPointF at = event->position();
    const bool secondary = event->button() == Qt::RightButton ||
                           (event->button() == Qt::LeftButton && (event->modifiers() & Qt::ControlModifier));
    for (const auto& [control, circle] : tileCircles()) {
        const QRectF tile(circle.center().x() - naturalWidth(control) / 2, circle.top(), naturalWidth(control),
                          tileHeight());
        // Tested before the plain press, because the badge reaches over the tile and a click on it
        // would otherwise switch the tile.
        if (control == SystemControl::awake) {
            const QRectF badge = badgeRect(circle);
            QPainterPath round;
            round.addEllipse(badge);
            if (event->button() == Qt::LeftButton && round.contains(at)) {
                if (actions_.openMenu) actions_.openMenu(control);
                return;
            }
            if (secondary && tile.contains(at)) {
                if (actions_.openMenu) actions_.openMenu(control);
                return;
            }
        }
        // Ctrl with a left click is still a left click, so secondary has to be ruled out
        // separately or it would switch the tile.
        if (event->button() == Qt::LeftButton && !secondary && tile.contains(at)) {
            if (actions_.press) actions_.press(control);
            return;
        }
    }
    QWidget::mousePressEvent(event);
}

bool ControlRail::event(QEvent* event) {
    // One widget paints several tiles, so the tip is chosen by position. Returning true keeps
    // QWidget from showing a tip of its own.
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        for (const auto& [control, circle] : tileCircles()) {
            // The badge is asked first, as its box overlaps that of the circle.
            if (control == SystemControl::awake && badgeRect(circle).contains(help->pos())) {
                QToolTip::showText(help->globalPos(), qs(l10n::tr("How long to keep this computer awake")), this);
                return true;
            }
            // The box reaches 24 points below the circle so that the title shows the tip too.
            if (circle.adjusted(-4, -4, 4, 24).contains(help->pos())) {
                QToolTip::showText(help->globalPos(), tileTip(control), this);
                return true;
            }
        }
        QToolTip::hideText();
        return true;
    }
    if (event->type() == QEvent::MouseMove) {
        const QPointF at = static_cast<QMouseEvent*>(event)->position();
        bool over = false;
        for (const auto& [control, circle] : tileCircles()) over = over || circle.adjusted(-6, -4, 6, 24).contains(at);
        // The pointing hand is worked out from the same circles, with slightly wider margins. The
        // event still goes on to QWidget for normal handling.
        setCursor(over ? Qt::PointingHandCursor : Qt::ArrowCursor);
    }
    return QWidget::event(event);
}

// KeepAwakeChip ----------------------------------------------------------------------------------

KeepAwakeChip::KeepAwakeChip(const std::string& title, const std::string& spoken, bool isPrimary, QWidget* parent)
    : QAbstractButton(parent), isPrimary_(isPrimary) {
    setText(qs(title));
    // The short title is drawn, while the spoken form serves both the screen reader and the tip.
    setAccessibleName(qs(spoken));
    setToolTip(qs(spoken));
    setCursor(Qt::PointingHandCursor);
    setFont(Theme::scaledFont(11, QFont::DemiBold));
    // The chip takes exactly its size hint, so spare room in a row does not stretch it.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(&fill_, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
}

QSize KeepAwakeChip::sizeHint() const {
    const QFontMetricsF metrics(font());
    // 9 points of room at each side of the text and 3 above and below: a text 31.4 wide gives
    // 49.4, rounded up to 50.
    return QSize(int(std::ceil(metrics.horizontalAdvance(text()) + 18)), int(std::ceil(metrics.height() + 6)));
}

void KeepAwakeChip::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor colour = isPrimary_ ? Theme::running() : Theme::textPrimary(this);
    painter.setPen(Qt::NoPen);
    // fill_ holds the alpha itself and not a progress from 0 to 1. Hovering moves it to 0.20 and
    // leaving brings it to 0.12.
    painter.setBrush(withAlpha(colour, fill_.value()));
    const QRectF box = QRectF(rect());
    painter.drawRoundedRect(box, box.height() / 2, box.height() / 2);
    painter.setPen(colour);
    painter.setFont(font());
    painter.drawText(box, Qt::AlignCenter, text());
}

void KeepAwakeChip::enterEvent(QEnterEvent* event) {
    hovering_ = true;
    fill_.animateTo(0.20, MotionEffect::pointer());
    QAbstractButton::enterEvent(event);
}

void KeepAwakeChip::leaveEvent(QEvent* event) {
    hovering_ = false;
    fill_.animateTo(0.12, MotionEffect::pointer());
    QAbstractButton::leaveEvent(event);
}

// KeepAwakeStrip ---------------------------------------------------------------------------------

KeepAwakeStrip::KeepAwakeStrip(KeepAwakeTimer::TimeOfDay suggested, std::function<void(KeepAwakeTimer::Choice)> pick,
                               std::optional<Date> frozenNow, QWidget* parent)
    : QWidget(parent), suggested_(suggested), pick_(std::move(pick)), frozenNow_(frozenNow) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 6, 8, 6);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // The swap starts out finished, so the first content stands there without a fade.
    swap_.landOnTarget();
    // One progress value drives both contents in opposite directions: at 0.3 the new one is drawn
    // at 0.3 and the old one at 0.7.
    connect(&swap_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        const double progress = std::clamp(value.toDouble(), 0.0, 1.0);
        auto fade = [](QWidget* widget, double opacity) {
            if (!widget) return;
            auto* effect = qobject_cast<QGraphicsOpacityEffect*>(widget->graphicsEffect());
            // The effect is made on first use and belongs to the widget from then on. finishSwap
            // takes it off the content that stays.
            if (!effect) {
                effect = new QGraphicsOpacityEffect;
                widget->setGraphicsEffect(effect);
            }
            effect->setOpacity(opacity);
        };
        fade(content_, progress);
        fade(leaving_, 1 - progress);
    });
    connect(&swap_, &QAbstractAnimation::finished, this, &KeepAwakeStrip::finishSwap);
    minuteTimer_.setSingleShot(true);
    // The until line depends on the present time, so its wording is renewed as each minute turns.
    connect(&minuteTimer_, &QTimer::timeout, this, [this] {
        if (untilLine_ && until_) untilLine_->setText(untilLineText());
        if (!frozenNow_) {
            // Aims at the next full minute: at 42.5 seconds past, the timer runs 17500 ms. Working
            // it out anew each time keeps delays from adding up, and rounding up keeps it from
            // firing just before the minute turns.
            const double second = std::fmod(Date::now().secondsSince1970, 60.0);
            minuteTimer_.start(int(std::ceil((60 - second) * 1000)));
        }
    });
    rebuild();
}

// A frozen time replaces the clock and stops the minute timer from being started.
Date KeepAwakeStrip::now() const { return frozenNow_ ? *frozenNow_ : Date::now(); }

// No value means the chips, a value means the picker. While the form stays the same only the words
// change, so a step button held down survives its own click and goes on repeating; a rebuild would
// replace it.
void KeepAwakeStrip::setUntil(std::optional<KeepAwakeTimer::TimeOfDay> until) {
    if (until_ == until) return;
    const bool sameForm = until_.has_value() == until.has_value();
    until_ = until;
    if (sameForm && untilLine_) {
        untilLine_->setText(untilLineText());
        return;
    }
    rebuild();
}

QString KeepAwakeStrip::untilLineText() const {
    if (!until_) return {};
    return qs(KeepAwakeTimer::untilLine(*until_, now()));
}

// Only the current content is searched, not one that is fading out. In the picker form the list
// holds its buttons instead: back, the two steps and Start.
std::vector<QAbstractButton*> KeepAwakeStrip::chips() const {
    std::vector<QAbstractButton*> found;
    if (!content_) return found;
    for (auto* button : content_->findChildren<QAbstractButton*>(Qt::FindDirectChildrenOnly)) found.push_back(button);
    return found;
}

void KeepAwakeStrip::setMotion(bool animated, std::function<bool()> reduceMotion) {
    animated_ = animated;
    reduceMotion_ = std::move(reduceMotion);
}

bool KeepAwakeStrip::pickerFitsOneRow(int width) const {
    // The cast gives null while the chips are shown, and the answer is then false.
    const auto* picker = dynamic_cast<const UntilPicker*>(content_);
    const auto margins = layout()->contentsMargins();
    // The picker gets the width without the strip's margins of 8 at each side: 240 leaves 224.
    return picker && picker->fitsOneRow(width - margins.left() - margins.right());
}

void KeepAwakeStrip::rebuild() {
    // Kept aside because buildContent overwrites content_.
    QWidget* old = content_;
    if (old) layout()->removeWidget(old);
    // The label belongs to the old content, and the minute timer would write to it. buildContent
    // sets both up again if the new form is the picker.
    untilLine_ = nullptr;
    minuteTimer_.stop();
    buildContent();
    layout()->addWidget(content_);
    // Shown once its children exist, so they show with it.
    content_->show();
    layout()->invalidate();
    updateGeometry();
    if (!old) return;
    if (!animated_ || !isVisible()) {
        // The old content may hold the button whose click asked for this: it goes once that returns.
        old->hide();
        old->deleteLater();
        return;
    }
    // The old content fades out where it stood while the new one fades in; it takes no clicks.
    if (leaving_) leaving_->deleteLater();
    // An earlier content still fading was let go just before, so at most one old content is held
    // at a time.
    leaving_ = old;
    leaving_->setAttribute(Qt::WA_TransparentForMouseEvents);
    crossFade();
}

void KeepAwakeStrip::crossFade() {
    // Starting from 0 makes the new content transparent before the first frame of the fade.
    swap_.jumpTo(0);
    swap_.animateTo(1, sectionMotion(reduceMotion_ && reduceMotion_()));
}

// Puts the cross-fade at a fixed point without running it. At 1 or more it also ends the swap, so
// the old content does not linger.
void KeepAwakeStrip::setSwapProgress(double progress) {
    swap_.jumpTo(progress);
    if (progress >= 1) finishSwap();
}

// Removes the old content and takes the opacity effect off the new one, so that at rest it is
// painted directly. A repeated call finds nothing left to remove.
void KeepAwakeStrip::finishSwap() {
    if (leaving_) {
        leaving_->hide();
        leaving_->deleteLater();
        leaving_ = nullptr;
    }
    if (content_) content_->setGraphicsEffect(nullptr);
}

// Fills content_ with one of the two forms. It neither adds it to the layout nor shows it; rebuild
// does both afterwards.
void KeepAwakeStrip::buildContent() {
    if (!until_) {
        content_ = new QWidget(this);
        auto* flow = new ChipFlow(6, 6, content_);
        for (int64_t minutes : KeepAwakeTimer::lengths) {
            auto* chip = new KeepAwakeChip(KeepAwakeTimer::title(minutes), KeepAwakeTimer::spokenTitle(minutes), false,
                                           content_);
            connect(chip, &QAbstractButton::clicked, this, [this, minutes] {
                if (pick_) pick_(KeepAwakeTimer::Choice::lasting(minutes));
            });
            flow->addWidget(chip);
        }
        auto* until =
            new KeepAwakeChip(KeepAwakeTimer::untilTitle(), KeepAwakeTimer::spokenUntilTitle(), false, content_);
        // This chip picks nothing yet, it only opens the picker. Stepping changes until_ and not
        // suggested_, so going back and in again starts from the suggestion.
        connect(until, &QAbstractButton::clicked, this, [this] { setUntil(suggested_); });
        flow->addWidget(until);
        auto* off = new KeepAwakeChip(KeepAwakeTimer::untilTurnedOffTitle(),
                                      KeepAwakeTimer::spokenUntilTurnedOffTitle(), false, content_);
        connect(off, &QAbstractButton::clicked, this, [this] {
            if (pick_) pick_(KeepAwakeTimer::Choice::untilTurnedOff());
        });
        flow->addWidget(off);
        return;
    }
    auto* picker = new UntilPicker(this);
    content_ = picker;
    auto* back = new SymbolButton("chevron.left", {16, 18}, false, Theme::textTertiary(this),
                                  l10n::tr("Back to the lengths"), content_);
    // Dropping the time changes the form, so setUntil rebuilds the strip with the chips.
    connect(back, &QAbstractButton::clicked, this, [this] { setUntil(std::nullopt); });
    auto* earlier =
        new SymbolButton("minus", {18, 18}, true, Theme::textSecondary(this), l10n::tr("15 minutes earlier"), content_);
    auto* later =
        new SymbolButton("plus", {18, 18}, true, Theme::textSecondary(this), l10n::tr("15 minutes later"), content_);
    for (auto* step : {earlier, later}) {
        step->setAutoRepeat(true);
        // Held down, a button first repeats after 400 ms and then at intervals of 120 ms, which
        // makes about six steps in the first second.
        step->setAutoRepeatDelay(400);
        step->setAutoRepeatInterval(120);
    }
    connect(earlier, &QAbstractButton::clicked, this, [this] {
        // until_ is empty once the strip is back on the chips, while the old picker may still be
        // fading out.
        if (until_) setUntil(until_->stepped(-1));
    });
    connect(later, &QAbstractButton::clicked, this, [this] {
        if (until_) setUntil(until_->stepped(1));
    });
    untilLine_ = new QLabel(untilLineText(), content_);
    QFont lineFont = Theme::scaledFont(11, QFont::Medium);
    untilLine_->setFont(lineFont);
    QPalette palette = untilLine_->palette();
    palette.setColor(QPalette::WindowText, Theme::textPrimary(this));
    untilLine_->setPalette(palette);
    auto* start = new KeepAwakeChip(l10n::tr("Start"), l10n::tr("Start keeping this computer awake"), true, content_);
    connect(start, &QAbstractButton::clicked, this, [this] {
        if (pick_ && until_) pick_(KeepAwakeTimer::Choice::until(*until_));
    });
    // Handed over last, when each part exists and the label has its text, so the first placement
    // uses real sizes.
    picker->setParts({back, earlier, untilLine_, later}, start);
    // Only the picker shows a line that depends on the present time, so the timer is started here
    // and not for the chips.
    if (!frozenNow_) {
        const double second = std::fmod(Date::now().secondsSince1970, 60.0);
        minuteTimer_.start(int(std::ceil((60 - second) * 1000)));
    }
}

void KeepAwakeStrip::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 255, 255, 13));
    painter.drawRoundedRect(QRectF(rect()), 9, 9);
}

// KeepAwakeCountdownLine -------------------------------------------------------------------------

KeepAwakeCountdownLine::KeepAwakeCountdownLine(Date deadline, std::function<void()> add, std::optional<Date> frozenNow,
                                               QWidget* parent)
    : QWidget(parent), deadline_(deadline), frozenNow_(frozenNow) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    auto* cup = new QLabel(this);
    // The pixmap has the screen's real pixels: at a ratio of 2 it is 20 by 20, while the painter
    // still works in a box of 10 by 10.
    QPixmap picture(QSize(10, 10) * devicePixelRatioF());
    picture.setDevicePixelRatio(devicePixelRatioF());
    picture.fill(Qt::transparent);
    {
        // The inner scope ends the painter before the pixmap is handed to the label.
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing);
        drawSymbol(painter, "cup.and.saucer.fill", QRectF(0, 0, 10, 10), Theme::textSecondary(this));
    }
    cup->setPixmap(picture);
    summary_ = new QLabel(this);
    QFont font = Theme::scaledFont(11, QFont::Normal);
    summary_->setFont(font);
    QPalette palette = summary_->palette();
    palette.setColor(QPalette::WindowText, Theme::textSecondary(this));
    summary_->setPalette(palette);
    auto* addButton =
        new KeepAwakeChip(KeepAwakeTimer::addedTimeTitle(), KeepAwakeTimer::spokenAddedTime(), true, this);
    // The callback moves into the connection and lives as long as the button; the line itself
    // keeps no copy.
    connect(addButton, &QAbstractButton::clicked, this, [add = std::move(add)] {
        if (add) add();
    });
    row->addWidget(cup);
    row->addWidget(summary_);
    row->addStretch(1);
    row->addWidget(addButton);
    // Single shot, because redraw works out a new delay each time and arms the timer itself.
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, &KeepAwakeCountdownLine::redraw);
    redraw();
}

void KeepAwakeCountdownLine::setDeadline(Date deadline) {
    // Sync passes the deadline on each change of the model. Only a different one redraws the line
    // and sets the timer anew.
    if (deadline == deadline_) return;
    deadline_ = deadline;
    redraw();
}

QString KeepAwakeCountdownLine::text() const { return summary_->text(); }

// Drawn now, then again only at the next instant the wording changes.
void KeepAwakeCountdownLine::redraw() {
    // Read once, so the text, the spoken form and the tip describe the same moment.
    const Date now = frozenNow_ ? *frozenNow_ : Date::now();
    summary_->setText(qs(KeepAwakeTimer::countdownLine(deadline_, now)));
    summary_->setAccessibleName(qs(KeepAwakeTimer::spokenCountdown(deadline_, now)));
    const auto end = KeepAwakeTimer::timeOfDay(deadline_);
    summary_->setToolTip(qs(KeepAwakeTimer::untilLine(end, now)));
    nextRedraw_ = KeepAwakeTimer::nextWordingChange(deadline_, now);
    // Stopped first, so that no old appointment is left when the wording has no further change or
    // the clock is frozen.
    timer_.stop();
    // The delay is rounded up to whole milliseconds so the timer does not aim before the change:
    // 2.3004 seconds become 2301 ms. An instant already past counts as 0 and not as a negative
    // delay.
    if (nextRedraw_ && !frozenNow_)
        timer_.start(int(std::ceil(std::max(0.0, nextRedraw_->secondsSince(Date::now())) * 1000)));
}

// NetworkLine ------------------------------------------------------------------------------------

NetworkLine::NetworkLine(QWidget* parent) : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 6, 8, 6);
    row->setSpacing(6);
    icon_ = new QLabel(this);
    icon_->setFixedSize(10, 10);
    text_ = new QLabel(this);
    text_->setFont(Theme::scaledFont(11, QFont::Normal));
    QPalette palette = text_->palette();
    palette.setColor(QPalette::WindowText, Theme::textSecondary(this));
    text_->setPalette(palette);
    row->addWidget(icon_, 0, Qt::AlignVCenter);
    row->addWidget(text_, 0, Qt::AlignVCenter);
    row->addStretch(1);
}

// The words are renewed on each call, the picture only when the symbol's name differs from the one
// last drawn.
void NetworkLine::setStatus(const NetworkStatus& status, bool radioOn, bool hasResolved) {
    const std::string symbol = status.symbol(radioOn, hasResolved);
    text_->setText(qs(status.line(radioOn, hasResolved)));
    setAccessibleName(text_->text());
    if (symbol == symbol_) return;
    symbol_ = symbol;
    // Drawn at a fixed ratio of 2: 20 by 20 pixels shown in 10 by 10 points.
    QPixmap picture(QSize(10, 10) * 2);
    picture.setDevicePixelRatio(2);
    picture.fill(Qt::transparent);
    {
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing);
        drawSymbol(painter, symbol_, QRectF(0, 0, 10, 10), Theme::textSecondary(this));
    }
    icon_->setPixmap(picture);
}

QString NetworkLine::text() const { return text_->text(); }

void NetworkLine::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 255, 255, 13));
    painter.drawRoundedRect(QRectF(rect()), 9, 9);
}

// SlidingRow -------------------------------------------------------------------------------------

RowLook rowLook(double progress, bool reduceMotion) {
    // Turns a presence from 0 to 1 into opacity and a downward shift: 0.25 gives opacity 0.25 and
    // a shift of 4 * 0.75 = 3 points. Reduced motion keeps the fade and drops the shift. The clamp
    // holds the shift between 0 and 4.
    const double p = std::clamp(progress, 0.0, 1.0);
    return {p, reduceMotion ? 0.0 : 4 * (1 - p)};
}

namespace {

// Draws a row faded and moved down by up to 4 points, below its own box when it must: the row is
// painted elsewhere, not laid out elsewhere.
class SlideFade final : public QGraphicsEffect {
public:
    void setLook(RowLook look) {
        look_ = look;
        update();
    }

protected:
    // The 4 extra points below match the largest shift rowLook gives. If one grows, the other must
    // follow, or the bottom of a moving row is cut off.
    QRectF boundingRectFor(const QRectF& rect) const override { return rect.adjusted(0, 0, 0, 4); }
    void draw(QPainter* painter) override {
        QPoint offset;
        const QPixmap pixmap = sourcePixmap(Qt::LogicalCoordinates, &offset, QGraphicsEffect::NoPad);
        painter->save();
        // Multiplied with the painter's own opacity, so a fade set further out still counts.
        painter->setOpacity(painter->opacity() * look_.opacity);
        painter->drawPixmap(QPointF(offset) + QPointF(0, look_.offset), pixmap);
        painter->restore();
    }

private:
    RowLook look_;
};

}  // namespace

SlidingRow::SlidingRow(QWidget* row, QWidget* parent) : QWidget(parent), row_(row) {
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    row_->setParent(this);
    effect_ = new SlideFade;
    // Off while the row is at rest, so that it is painted directly and not through a pixmap;
    // place() switches it on. The widget owns the effect once it is set.
    effect_->setEnabled(false);
    setGraphicsEffect(effect_);
    // A new holder counts as fully present; appear() sets it back to 0 when the row should slide
    // in.
    presence_.jumpTo(1);
    presence_.landOnTarget();
    connect(&presence_, &QVariantAnimation::valueChanged, this, &SlidingRow::place);
    connect(&presence_, &QAbstractAnimation::finished, this, [this] {
        // Applies the final look before gone is sent. gone is sent only for a row on its way out,
        // as a row that finished appearing ends up here too.
        place();
        if (leaving_) emit gone();
    });
    row_->show();
}

void SlidingRow::appear(bool animated, bool reduceMotion) {
    reduceMotion_ = reduceMotion;
    leaving_ = false;
    if (!animated) {
        presence_.jumpTo(1);
        return;
    }
    // Starts from nothing, however present the row was before.
    presence_.jumpTo(0);
    presence_.animateTo(1, sectionMotion(reduceMotion));
}

void SlidingRow::leave(bool animated, bool reduceMotion) {
    reduceMotion_ = reduceMotion;
    leaving_ = true;
    // What is going takes no clicks on its way out.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    if (!animated) {
        presence_.jumpTo(0);
        // Without animation gone is sent before leave() returns, so a listener has to be connected
        // beforehand.
        emit gone();
        return;
    }
    // Goes on from the present value instead of jumping to 1, so a row told to leave while still
    // appearing does not flash up first.
    presence_.animateTo(0, sectionMotion(reduceMotion));
}

void SlidingRow::setProgress(double progress, bool reduceMotion) {
    reduceMotion_ = reduceMotion;
    presence_.jumpTo(progress);
}

RowLook SlidingRow::look() const { return rowLook(presence_.value(), reduceMotion_); }

// The row always fills the holder's box; the slide happens only in the effect. Neighbours
// therefore do not shift during the slide.
void SlidingRow::place() {
    if (row_->geometry() != rect()) row_->setGeometry(rect());
    const RowLook now = look();
    static_cast<SlideFade*>(effect_)->setLook(now);
    // Both parts are tested, so the effect goes off only when the row is fully opaque and stands
    // in its place.
    effect_->setEnabled(now.opacity < 1 || now.offset != 0);
}

QSize SlidingRow::sizeHint() const { return row_->sizeHint(); }

QSize SlidingRow::minimumSizeHint() const { return row_->minimumSizeHint(); }

int SlidingRow::heightForWidth(int width) const {
    // A row whose height does not depend on the width answers with its size hint.
    return row_->hasHeightForWidth() ? row_->heightForWidth(width) : row_->sizeHint().height();
}

void SlidingRow::resizeEvent(QResizeEvent* event) {
    place();
    QWidget::resizeEvent(event);
}

// Passes the request on to the layout around the holder, which otherwise would keep the old
// height.
bool SlidingRow::event(QEvent* event) {
    // The row asked for another size (the strip switched between chips and picker).
    if (event->type() == QEvent::LayoutRequest) updateGeometry();
    return QWidget::event(event);
}

// SystemControlsSectionView ----------------------------------------------------------------------

SystemControlsSectionView::SystemControlsSectionView(SystemControlsModel& model, std::optional<Date> frozenNow,
                                                     QWidget* parent)
    : QWidget(parent), model_(&model), frozenNow_(frozenNow), animated_(!frozenNow) {
    auto* content = new QWidget;
    column_ = new QVBoxLayout(content);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(10);
    ControlRail::Actions actions;
    // The rail changes nothing itself on a press; the tile lights up when the model reports a
    // change and sync runs.
    actions.press = [this](SystemControl control) {
        if (model_) model_->activate(control);
    };
    actions.openMenu = [this](SystemControl control) { toggleStrip(control); };
    rail_ = new ControlRail(model, std::move(actions), content);
    // With a frozen clock the rail lands on its state at once, like the rest of the section.
    rail_->setAnimated(!frozenNow_);
    column_->addWidget(rail_);
    auto* background = new HomeCardBackground(content, this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(background);
    connect(&model, &SystemControlsModel::changed, this, &SystemControlsSectionView::sync);
    // The signal tells only of later changes, so the present state has to be fetched once by hand.
    sync();
}

// Reaches the rail and a strip that is already open; a strip made later receives it in sync.
void SystemControlsSectionView::setReduceMotion(std::function<bool()> reduceMotion) {
    reduceMotion_ = reduceMotion;
    rail_->setReduceMotion(reduceMotion);
    if (strip_) strip_->setMotion(animated_, reduceMotion_);
}

void SystemControlsSectionView::setAnimated(bool animated) {
    animated_ = animated;
    rail_->setAnimated(animated);
    if (strip_) strip_->setMotion(animated_, reduceMotion_);
}

// SlidingRow's constructor makes itself the row's parent, so the holder is found without a list of
// its own. A null row gives null.
SlidingRow* SystemControlsSectionView::holderOf(QWidget* row) const {
    return row ? qobject_cast<SlidingRow*>(row->parentWidget()) : nullptr;
}

void SystemControlsSectionView::insertRow(int index, QWidget* row) {
    auto* holder = new SlidingRow(row);
    column_->insertWidget(index, holder);
    holder->show();
    // The slide runs only while the section is visible; otherwise the row is simply there when the
    // card is shown.
    holder->appear(animated_ && isVisible(), reduceMotion());
}

// Starts the row on its way out. The caller then clears its pointer, while the holder keeps its
// place in the column until gone. If the same row is wanted again meanwhile, sync makes a new one
// with its own holder.
void SystemControlsSectionView::removeRow(QWidget* row) {
    SlidingRow* holder = holderOf(row);
    if (!holder) return;
    // Connected before leave(), which sends gone at once when there is no animation.
    connect(holder, &SlidingRow::gone, this, [this, holder] {
        column_->removeWidget(holder);
        holder->hide();
        // Deleted later and not here, since the holder is still in the middle of sending the
        // signal. The row goes with it as its child.
        holder->deleteLater();
        updateGeometry();
    });
    holder->leave(animated_ && isVisible(), reduceMotion());
}

Date SystemControlsSectionView::now() const { return frozenNow_ ? *frozenNow_ : Date::now(); }

void SystemControlsSectionView::toggleStrip(SystemControl control) {
    if (!model_) return;
    // Closes the strip if it is this tile's and otherwise opens it in place of another. The model
    // holds a single open strip, so two are not open together.
    model_->setOpenStrip(model_->openStrip() == control ? std::nullopt : std::optional(control));
}

// Brings the view in line with the model, and can be called at any time. For each row it compares
// what the model wants with the pointer: wanted but null makes the row, unwanted but set sends it
// away, and a row that stays is updated where its content can change.
void SystemControlsSectionView::sync() {
    if (!model_) return;
    SystemControlsModel& model = *model_;
    rail_->syncOpenStrip();
    rail_->syncLit();
    rail_->updateGeometry();
    rail_->update();
    // The rows come in after the rail or after the row above them; a row on its way out keeps its
    // place until it is gone.
    auto after = [this](std::initializer_list<QWidget*> above) {
        // The first row in the list that exists decides, so callers name the nearest row above
        // first. The rail is at index 0, so with none of them the new row goes to 1.
        for (QWidget* row : above)
            if (SlidingRow* holder = holderOf(row)) return column_->indexOf(holder) + 1;
        return 1;
    };
    // The strip.
    const bool wantsStrip = model.openStrip() == SystemControl::awake;
    if (wantsStrip && !strip_) {
        // The time used last is offered again; only without one is a time suggested from the
        // present.
        const auto suggested = model.lastUntil().value_or(KeepAwakeTimer::suggestedUntil(now()));
        strip_ = new KeepAwakeStrip(
            suggested,
            [this](KeepAwakeTimer::Choice choice) {
                if (!model_) return;
                // The choice is applied first and the strip closed after it. Closing goes through
                // the model, so the strip is removed by sync and not here.
                model_->keepAwake(choice, now());
                if (model_ && model_->openStrip()) model_->setOpenStrip(std::nullopt);
            },
            frozenNow_);
        strip_->setMotion(animated_, reduceMotion_);
        insertRow(1, strip_);
    } else if (!wantsStrip && strip_) {
        removeRow(strip_);
        // The strip may still be sliding out, but from here on it counts as gone, so a quick
        // second opening makes a fresh one.
        strip_ = nullptr;
    }
    // The network line, in the strip's place for Wi-Fi.
    const bool wantsNetwork = model.openStrip() == SystemControl::wifi;
    if (wantsNetwork && !networkLine_) {
        networkLine_ = new NetworkLine;
        insertRow(after({strip_}), networkLine_);
    } else if (!wantsNetwork && networkLine_) {
        removeRow(networkLine_);
        networkLine_ = nullptr;
    }
    // Comes after the creation above, so that a new line gets its words in the same pass.
    if (networkLine_) networkLine_->setStatus(model.network(), model.isWiFiOn(), model.hasResolvedNetwork());
    // The countdown.
    const bool wantsCountdown = model.isAwake() && model.awakeUntil().has_value();
    // Staying awake without an end time shows no countdown.
    if (wantsCountdown && !countdown_) {
        countdown_ = new KeepAwakeCountdownLine(
            *model.awakeUntil(),
            [this] {
                if (model_) model_->addAwakeTime(now());
            },
            frozenNow_);
        // Below the network line if there is one, else below the strip, else straight under the
        // rail.
        insertRow(after({networkLine_, strip_}), countdown_);
    } else if (wantsCountdown) {
        countdown_->setDeadline(*model.awakeUntil());
    } else if (countdown_) {
        removeRow(countdown_);
        countdown_ = nullptr;
    }
    // The line under the rail.
    const auto& problem = model.failure();
    // A problem takes precedence over the note, and the note appears only while the model does not
    // itself count as awake.
    const bool heldNote = !problem && model.isHeldForAgents() && !model.isAwake();
    if (problem == shownProblem_ && heldNote == shownHeldNote_ && (line_ != nullptr) == (problem || heldNote)) return;
    if (line_) {
        line_->deleteLater();
        // Hidden at once, because deleteLater lets the widget live until control is back in the
        // event loop.
        line_->hide();
        line_ = nullptr;
    }
    shownProblem_ = problem;
    shownHeldNote_ = heldNote;
    if (problem) {
        ProblemCard::Fields fields;
        // A failure can also carry a mere note; it then gets the cup and a calmer tone instead of
        // the warning sign.
        fields.icon = problem->isNote ? "cup.and.saucer" : "exclamationmark.circle";
        fields.tone = problem->isNote ? ProblemCard::Tone::note : ProblemCard::Tone::needs;
        fields.sentence = problem->sentence;
        line_ = new ProblemCard(fields);
    } else if (heldNote) {
        auto* note = new QWidget;
        auto* noteRow = new QHBoxLayout(note);
        noteRow->setContentsMargins(0, 0, 0, 0);
        noteRow->setSpacing(6);
        auto* cup = new QLabel(note);
        QPixmap picture(QSize(10, 10) * 2);
        picture.setDevicePixelRatio(2);
        picture.fill(Qt::transparent);
        {
            QPainter painter(&picture);
            painter.setRenderHint(QPainter::Antialiasing);
            drawSymbol(painter, "cup.and.saucer.fill", QRectF(0, 0, 10, 10), Theme::textSecondary(this));
        }
        cup->setPixmap(picture);
        auto* text = new QLabel(qs(SystemControlsModel::heldForAgentsNote()), note);
        text->setWordWrap(true);
        text->setFont(Theme::scaledFont(11, QFont::Normal));
        QPalette palette = text->palette();
        palette.setColor(QPalette::WindowText, Theme::textSecondary(this));
        text->setPalette(palette);
        noteRow->addWidget(cup, 0, Qt::AlignTop);
        noteRow->addWidget(text, 1);
        line_ = note;
    }
    if (line_) {
        // Appended at the end. Rows added later are inserted at an index counted from the rail, so
        // they still come above this line.
        column_->addWidget(line_);
        line_->show();
    }
    fitRail();
}

// The rail's height follows the width it gets (one row or three columns).
void SystemControlsSectionView::fitRail() {
    // The card's inset is taken off at both sides, the same sum heightForWidth makes, so both
    // decide alike between one row and three columns.
    const int width = std::max(0, this->width() - 2 * HomeCardBackground::inset);
    const int height = rail_->heightForWidth(width);
    // Set only when it differs, since a new fixed height asks for another layout and this also
    // runs on each resize.
    if (rail_->height() != height || rail_->minimumHeight() != height) rail_->setFixedHeight(height);
}

void SystemControlsSectionView::resizeEvent(QResizeEvent* event) {
    fitRail();
    QWidget::resizeEvent(event);
}

int SystemControlsSectionView::heightForWidth(int width) const {
    const int inner = std::max(0, width - 2 * HomeCardBackground::inset);
    int height = rail_->heightForWidth(inner);
    // Every row under the rail, those on their way out included.
    for (int i = 0; i < column_->count(); ++i) {
        QWidget* row = column_->itemAt(i)->widget();
        // A holder that has finished leaving is hidden before it is deleted, and is no longer
        // counted from then on.
        if (!row || row == rail_ || row->isHidden()) continue;
        // Each row brings the spacing above it: a rail of 70 and one row of 30 give 70 + 10 + 30 =
        // 110, before the insets.
        height += column_->spacing();
        height += row->hasHeightForWidth() ? row->heightForWidth(inner) : row->sizeHint().height();
    }
    return height + 2 * HomeCardBackground::inset;
}

void SystemControlsSectionView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A frozen view shows the model as it was given, so showing it must not refresh anything.
    if (!model_ || frozenNow_) return;
    model_->refresh();
    model_->railShown(now());
}

void SystemControlsSectionView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // Closes the strip along with the card, so that it does not stand open the next time. A frozen
    // view keeps its strip.
    if (model_ && model_->openStrip() && !frozenNow_) model_->setOpenStrip(std::nullopt);
}

}  // namespace corvane

#include "moc_SystemControlsSectionView.cpp"
