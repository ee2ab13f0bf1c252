/*
 * Draws the island's motions as still tiles at fixed sample times and as live cells that loop.
 * Both take the same path: motionProgress gives a progress value, motionCellLook turns it into
 * sizes and opacities without a painter, and MotionCell::paint draws that look. MotionStrip stacks
 * a full row, a calm row and the time labels, with two live cells below that stay hidden unless a
 * widget around the strip says the gallery plays. The strip asks only when its parent changes and
 * when it is shown, so a later change of that setting goes unnoticed until one of those happens
 * again.
 */
#include "CorvaneApp/Diagnostics/StateGallery/GalleryMotion.hpp"

#include <QDateTime>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "CorvaneApp/Diagnostics/StateGallery/GalleryCatalogue.hpp"
#include "IslandKit/Mascot/MascotView.hpp"
#include "IslandKit/Symbols/SymbolPainter.hpp"
#include "IslandKit/Theme/Theme.hpp"
#include "Text/Localization.hpp"

namespace corvane {

namespace {

// The dynamic property that setGalleryPlays writes and galleryPlays reads. A widget without it
// gives an invalid QVariant, which is how "not said here" differs from "said no".
constexpr const char* kPlays = "galleryPlays";
// Seconds from 1970 to 1 January 2001 UTC, where the live cells count their time from.
constexpr double kReference2001 = 978307200.0;

const QColor kTile(61, 66, 79);  // sRGB 0.24, 0.26, 0.31

double clamp01(double value) { return std::clamp(value, 0.0, 1.0); }

// A block hanging from above: square top corners, rounded bottom ones.
QPainterPath hanging(const QRectF& r, double radius) {
    // The radius may not pass half the width, or the two bottom curves would cross, nor the
    // height, or the sides would run back above the top. An island shrunk to 27.6 × 5.7 gets a
    // radius of 5.7 instead of 8.
    radius = std::min({radius, r.width() / 2, r.height()});
    QPainterPath path;
    path.moveTo(r.topLeft());
    path.lineTo(r.topRight());
    path.lineTo(r.right(), r.bottom() - radius);
    // The square corner is the curve's control point, so each curve leaves one edge and meets the
    // other without a kink.
    path.quadTo(r.right(), r.bottom(), r.right() - radius, r.bottom());
    path.lineTo(r.left() + radius, r.bottom());
    path.quadTo(r.left(), r.bottom(), r.left(), r.bottom() - radius);
    path.closeSubpath();
    return path;
}

// Capsule-shaped placeholder lines stacked 4 apart on their leading edges, centred in `frame`.
void paintLines(QPainter& p, const QRectF& frame, const std::vector<QSizeF>& sizes, double opacity) {
    if (opacity <= 0) return;
    double width = 0;
    double height = 0;
    // The block is as wide as its longest line and has gaps only between lines. The open island's
    // lines, 26, 34 and 20 wide and 3 high, make a block of 34 × 17: 9 for the lines and 8 for two
    // gaps.
    for (const QSizeF& size : sizes) {
        width = std::max(width, size.width());
        height += size.height();
    }
    height += 4.0 * double(sizes.size() - 1);
    double x = frame.center().x() - width / 2;
    double y = frame.center().y() - height / 2;
    for (size_t i = 0; i < sizes.size(); ++i) {
        QColor colour = Qt::white;
        // The first line stands out like a title over its text. `opacity` scales both strengths,
        // so at 0.5 they become 0.275 and 0.15.
        colour.setAlphaF(float((i == 0 ? 0.55 : 0.30) * opacity));
        const QRectF line(x, y, sizes[i].width(), sizes[i].height());
        p.setBrush(colour);
        p.drawRoundedRect(line, line.height() / 2, line.height() / 2);
        y += sizes[i].height() + 4;
    }
}

// Plain text keeps QLabel from reading markup into the string. The colour goes in through the
// palette's WindowText role, which a label draws its text with, and `parent` owns the result.
QLabel* label(const QString& text, const QFont& font, double alpha, QWidget* parent) {
    auto* shown = new QLabel(text, parent);
    shown->setTextFormat(Qt::PlainText);
    shown->setFont(font);
    QPalette palette = shown->palette();
    QColor colour = Qt::white;
    colour.setAlphaF(float(alpha));
    palette.setColor(QPalette::WindowText, colour);
    shown->setPalette(palette);
    return shown;
}

// Each cell's progress is worked out once, here, so a row never moves. `calm` counts twice: it
// picks the progress curve and the way the cell turns that progress into a look.
QWidget* row(Motion motion, const std::vector<double>& times, bool calm, QWidget* parent) {
    auto* line = new QWidget(parent);
    auto* layout = new QHBoxLayout(line);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(5);
    auto* title = label(calm ? QStringLiteral("Calm") : QStringLiteral("Full"),
                        Theme::scaledFont(10.5, QFont::DemiBold), 0.75, line);
    // A fixed width makes the first tiles of both rows line up, whatever the two words measure.
    title->setFixedWidth(40);
    layout->addWidget(title, 0, Qt::AlignVCenter);
    for (double t : times) layout->addWidget(new MotionCell(motion, motionProgress(motion, t, calm), calm, line));
    layout->addStretch(1);
    return line;
}

}  // namespace

// The search starts at `view` itself and ends at the first widget that has the property, so a
// false close by wins over a true further out. With no answer up to the top, nothing plays.
bool galleryPlays(const QWidget* view) {
    for (const QWidget* at = view; at; at = at->parentWidget())
        if (const QVariant value = at->property(kPlays); value.isValid()) return value.toBool();
    return false;
}

// Only `view` hears of a property change, not its children, so set it before the strip inside is
// placed or shown.
void setGalleryPlays(QWidget* view, bool plays) { view->setProperty(kPlays, plays); }

// Linear in `grown`: 0 gives 30 × 9, 0.5 gives 42 × 25.5 and 1 gives 54 × 42. Values above 1 pass
// through so that a bounce stays visible: 1.1 gives 56.4 × 45.3. Going below 0, the height reaches
// its floor first, at about -0.27.
QSizeF motionIslandSize(double grown) { return {std::max(0.0, 30 + 24 * grown), std::max(0.0, 9 + 33 * grown)}; }

// 0.5 gives 0, 0.75 gives 0.5 and 1 gives 1; the clamp holds the lines steady while the island
// overshoots.
double motionLinesOpacity(double grown) { return clamp01((grown - 0.5) * 2); }

// Depends on nothing but its arguments, so a still and a live cell at the same progress look
// alike. Fields a motion doesn't use keep their defaults, and paint() goes by `island` to tell the
// two kinds of picture apart.
MotionCellLook motionCellLook(Motion motion, double value, bool calm) {
    MotionCellLook look;
    switch (motion) {
        case Motion::open:
        case Motion::close: {
            // Close is the opening read backwards: at progress 0.25 the island is still grown to
            // 0.75, which is 48 × 33.75 with its lines at half opacity.
            const double grown = motion == Motion::open ? value : 1 - value;
            look.island = true;
            look.islandSize = motionIslandSize(grown);
            look.linesOpacity = motionLinesOpacity(grown);
            break;
        }
        case Motion::swap:
            look.island = true;
            // The size motionIslandSize(1) gives, held for the whole swap because only the content
            // changes.
            look.islandSize = {54, 42};
            look.oldOpacity = std::max(0.0, 1 - value);
            look.newOpacity = clamp01(value);
            // The new block starts 4 below its place and rises: at 0.75 it is 1 below. This is not
            // clamped, so a value of 1.1 lifts it 0.4 above its place, while its opacity stays at
            // 1.
            look.newDrop = calm ? 0 : (1 - value) * 4;
            break;
        case Motion::confirm:
            // Confirm rests at 1 and starts away from it: the full variant at 0.92 of its size,
            // the calm one at an opacity of 0.55. Each variant moves one of the two and leaves the
            // other at 1.
            look.scale = calm ? 1 : 1 - 0.08 * (1 - value);
            look.opacity = calm ? 1 - 0.45 * (1 - value) : 1;
            break;
        case Motion::nudge:
            // Nudge rests at 0, the other way round from confirm: a value of 1 is the peak of a
            // beat, 1.06 times the size, or an opacity of 0.6 when calm.
            look.scale = calm ? 1 : 1 + 0.06 * value;
            look.opacity = calm ? 1 - 0.4 * value : 1;
            break;
    }
    return look;
}

std::string motionTimeLabel(double seconds) {
    char text[32];
    // 0.04 becomes "40 ms" and 1.24 becomes "1.24 s". The milliseconds are rounded, not cut, since
    // the product of a decimal fraction and 1000 may land just under the whole number.
    if (seconds < 1)
        std::snprintf(text, sizeof text, "%lld ms", static_cast<long long>(std::llround(seconds * 1000)));
    else
        std::snprintf(text, sizeof text, "%.2f s", seconds);
    // The C library's number format: a point whatever the language, as the strip wants.
    return text;
}

// Both lists hold eight rising times. A row then takes 40 for its title, 8 × 62 for the tiles and
// 8 × 5 for the gaps, 576 in all, which fits the width of 640 that states() asks for; longer lists
// have to fit it too.
std::vector<double> motionSampleTimes(Motion motion) {
    if (motion == Motion::nudge) return {0, 0.16, 0.32, 0.92, 1.24, 2.16, 2.5, 2.9};
    return {0, 0.04, 0.08, 0.12, 0.18, 0.26, 0.36, 0.7};
}

double liveMotionPeriod(Motion motion) { return motionDuration(motion, false) + 0.9; }

MotionCell::MotionCell(Motion motion, double value, bool calm, QWidget* parent)
    : QWidget(parent), motion_(motion), value_(value), calm_(calm) {
    setFixedSize(int(tileWidth), int(tileHeight));
}

void MotionCell::paint(QPainter& p, const QRectF& tile, Motion motion, double value, bool calm, const QWidget* theme) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    QPainterPath clip;
    clip.addRoundedRect(tile, 6, 6);
    // The tile's rounded corners come from this clip, which also cuts whatever is drawn after it.
    // It is set before the scaling below, so a scaled mark doesn't change the tile's shape.
    p.setClipPath(clip);
    p.fillRect(tile, kTile);

    const MotionCellLook look = motionCellLook(motion, value, calm);
    if (look.island) {
        // Centred across but pinned to the top edge, so the island grows sideways and downwards
        // and never lets go of the edge.
        const QRectF island(tile.center().x() - look.islandSize.width() / 2, tile.top(), look.islandSize.width(),
                            look.islandSize.height());
        p.fillPath(hanging(island, 8), Qt::black);
        if (motion == Motion::swap) {
            paintLines(p, island, {{30, 3}, {22, 3}}, look.oldOpacity);
            // The old lines are already painted, so the block lies over them while the two
            // cross-fade; at 0.5 both are at half strength.
            if (look.newOpacity > 0) {
                QColor running = Theme::running();
                // Multiplies the theme colour's own alpha instead of replacing it, so a
                // translucent colour never ends up stronger than the theme has it.
                running.setAlphaF(float(running.alphaF() * look.newOpacity));
                const QRectF block(island.center().x() - 13, island.center().y() - 6 + look.newDrop, 26, 12);
                p.setBrush(running);
                p.drawRoundedRect(block, 3, 3);
            }
        } else {
            paintLines(p, island, {{26, 3}, {34, 3}, {20, 3}}, look.linesOpacity);
        }
    } else {
        const QPointF centre = tile.center();
        // Moving the origin to the tile's centre and back makes the mark scale about that centre.
        // With the scale alone it would drift towards the painter's origin as it shrinks.
        p.translate(centre);
        p.scale(look.scale, look.scale);
        p.translate(-centre);
        p.setOpacity(look.opacity);
        if (motion == Motion::confirm) {
            drawSymbol(p, "checkmark.circle.fill", QRectF(centre.x() - 13, centre.y() - 13, 26, 26), Theme::done());
        } else {
            MascotLook mascot;
            mascot.expression = MascotExpression::attentive;
            mascot.body = Theme::needs();
            mascot.eyes = Theme::mascotEyes(theme);
            paintMascot(p, QRectF(centre.x() - 13, centre.y() - 11, 26, 22), mascot);
        }
    }
    p.restore();
}

void MotionCell::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paint(painter, QRectF(0, 0, tileWidth, tileHeight), motion_, value_, calm_, this);
}

LiveMotion::LiveMotion(Motion motion, bool calm, QWidget* parent) : QWidget(parent), motion_(motion), calm_(calm) {
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(4);
    // An empty child that only reserves room in the layout; LiveMotion paints the picture itself,
    // at this widget's geometry. 124 × 112 is twice a cell's 62 × 56.
    stage_ = new QWidget(this);
    stage_->setFixedSize(124, 112);
    stage_->setAttribute(Qt::WA_TransparentForMouseEvents);
    stack->addWidget(stage_, 0, Qt::AlignHCenter);
    const std::string caption = calm ? l10n::tr("Calm, live") : l10n::tr("Full, live");
    stack->addWidget(label(QString::fromStdString(caption), Theme::scaledFont(10, QFont::DemiBold), 0.6, this), 0,
                     Qt::AlignHCenter);
    // Every frame the screen shows; a cell off screen asks for none.
    frames_.setTimerType(Qt::PreciseTimer);
    // A tick only asks for a repaint. The progress is read from the clock while painting, so late
    // or merged ticks skip frames but don't slow the motion.
    connect(&frames_, &QTimer::timeout, this, [this] { update(); });
}

double LiveMotion::valueAt(double secondsSince2001) const {
    // The remainder places the clock inside the current round, with no start time to store. If a
    // motion lasted 0.6 s, its round would be 1.5 s, and a clock at 10 s would be 1 s into it, in
    // the rest.
    const double t = std::fmod(secondsSince2001, liveMotionPeriod(motion_));
    return motionProgress(motion_, t, calm_);
}

void LiveMotion::paintEvent(QPaintEvent*) {
    const double now = double(QDateTime::currentMSecsSinceEpoch()) / 1000.0 - kReference2001;
    QPainter painter(this);
    const QRectF stage = QRectF(stage_->geometry());
    // The cell at twice its size, about its top centre.
    painter.translate(stage.center().x() - MotionCell::tileWidth, stage.top());
    // At this scale the 62-wide tile covers 124, so the move above by one tileWidth, half of that,
    // is what centres it on the stage.
    painter.scale(2, 2);
    MotionCell::paint(painter, QRectF(0, 0, MotionCell::tileWidth, MotionCell::tileHeight), motion_, valueAt(now),
                      calm_, this);
}

void LiveMotion::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Asked at each show, since the widget may come back on another screen. 60 Hz gives 17 ms and
    // 144 Hz gives 7 ms; no screen or a rate of 0 counts as 60 Hz. The floor of 1 matters because
    // a timer of 0 ms fires as often as the event loop allows.
    const double rate = screen() ? screen()->refreshRate() : 60.0;
    frames_.start(std::max(1, int(std::lround(1000.0 / (rate > 0 ? rate : 60.0)))));
}

void LiveMotion::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // Nothing has to be saved: when shown again, the cell joins the round wherever the clock has
    // got to.
    frames_.stop();
}

MotionStrip::MotionStrip(Motion motion, std::vector<double> times, std::string about, QWidget* parent)
    : QWidget(parent) {
    // The caption wraps at the panel's width, the width the strip is measured at.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(10);
    auto* caption = label(QString::fromStdString(about), Theme::scaledFont(11.5), 0.65, this);
    caption->setWordWrap(true);
    stack->addWidget(caption);
    stack->addWidget(row(motion, times, false, this));
    stack->addWidget(row(motion, times, true, this));

    auto* labels = new QWidget(this);
    auto* labelRow = new QHBoxLayout(labels);
    labelRow->setContentsMargins(0, 0, 0, 0);
    labelRow->setSpacing(5);
    labelRow->addSpacing(40);
    for (double t : times) {
        auto* time = label(QString::fromStdString(motionTimeLabel(t)), Theme::scaledMonospacedFont(9), 0.4, labels);
        // As wide as a tile, with the same gap of 5, so the times step along at the tiles' pace
        // however short their text is.
        time->setFixedWidth(int(MotionCell::tileWidth));
        time->setAlignment(Qt::AlignCenter);
        labelRow->addWidget(time, 0, Qt::AlignVCenter);
    }
    labelRow->addStretch(1);
    stack->addWidget(labels);

    // The live cells stay out of the layout until a playing gallery shows the strip.
    live_ = new QWidget(this);
    auto* liveRow = new QHBoxLayout(live_);
    liveRow->setContentsMargins(0, 6, 0, 0);
    liveRow->setSpacing(16);
    liveRow->addWidget(new LiveMotion(motion, false, live_), 0, Qt::AlignVCenter);
    liveRow->addWidget(new LiveMotion(motion, true, live_), 0, Qt::AlignVCenter);
    liveRow->addStretch(1);
    // An explicit hide; a child that was never told otherwise would appear together with its
    // parent.
    live_->setVisible(false);
    stack->addWidget(live_);
}

// Asks whether the cells would show if the strip did, so the answer already holds before the strip
// is on screen, where isVisible() would say false.
bool MotionStrip::plays() const { return live_->isVisibleTo(const_cast<MotionStrip*>(this)); }

bool MotionStrip::event(QEvent* event) {
    // Hidden equal to playing means the two disagree: cells hidden in a playing gallery, or shown
    // in a still one. Only then is there anything to change.
    if (event->type() == QEvent::ParentChange && live_->isHidden() == galleryPlays(this)) {
        live_->setVisible(galleryPlays(this));
        // The frame measures the strip right away: the layout must count the cells now.
        layout()->invalidate();
        // The strip's own layout has just dropped its cached sizes; this tells the parent's layout
        // to ask for the new ones.
        updateGeometry();
    }
    return QWidget::event(event);
}

void MotionStrip::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A second look, because ParentChange reaches only the widget that was moved: when a widget
    // around the strip is placed under one that plays, the strip hears nothing until it is shown.
    live_->setVisible(galleryPlays(this));
}

std::vector<GalleryState> GalleryMotion::states() {
    struct Row {
        const char* id;
        const char* name;
        Motion motion;
        const char* about;
    };
    static const Row rows[] = {
        {"N1", "Open", Motion::open,
         "The island growing out of the island. Calm: no bounce. The island still grows, because that shape belongs to "
         "the panel itself."},
        {"N2", "Close", Motion::close, "Tucking back in: a little quicker than Open, and it never overshoots."},
        {"N3", "Swap", Motion::swap,
         "Content changing inside a still frame: tabs, guide steps, list updates. The new content rises a few points "
         "as it fades in. Calm: a plain cross-fade."},
        {"N4", "Confirm", Motion::confirm,
         "A small settle when something is done or reached: it dips and springs back. Calm: it brightens back up "
         "instead."},
        {"N5", "Nudge", Motion::nudge,
         "A gentle \"look at me\" on the closed island when something needs you. Three beats, then it rests, still "
         "visible. Calm: one soft fade."},
    };
    std::vector<GalleryState> states;
    for (const Row& row : rows) {
        const Motion motion = row.motion;
        const std::string about = row.about;
        // The function runs after this loop has ended, so it holds copies of the motion and the
        // text. Each call makes a new strip without a parent, which the caller takes over.
        states.emplace_back(row.id, "Motion", row.name, GalleryState::Ground::panel, 640, [motion, about] {
            return static_cast<QWidget*>(new MotionStrip(motion, motionSampleTimes(motion), about));
        });
    }
    return states;
}

}  // namespace corvane
