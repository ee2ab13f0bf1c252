/*
 * Draws the small pieces on both sides of the compact island from a CompactSlot. The leading
 * widget paints a mascot, artwork or a meeting icon itself and lets syncFace() keep the blink and
 * the hop in step with the resolved face. The trailing widget either hosts a child widget for
 * calls, call notes, drop work and the wave, or paints a dot, a countdown or a row from rowFor().
 * Both pull changing data through the callbacks in GlyphSources, so a new value there shows only
 * at the next read or repaint. Size hints and painting share the same helpers, which keeps them
 * consistent.
 */
#include "CorvaneApp/CompactSides/CompactGlyphs.hpp"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <algorithm>
#include <cmath>

#include "CorvaneApp/CompactSides/CallPill.hpp"
#include "CorvaneApp/CompactSides/CompactRules.hpp"
#include "CorvaneApp/CompactSides/GlyphMarks.hpp"
#include "CorvaneApp/Meetings/CallViews/NotesGlance.hpp"
#include "IslandKit/Motion/NudgeBeats.hpp"
#include "IslandKit/Support/QtText.hpp"
#include "IslandKit/Symbols/SymbolPainter.hpp"
#include "IslandKit/Theme/EqualDigits.hpp"
#include "IslandKit/Theme/Theme.hpp"
#include "Text/Localization.hpp"

namespace corvane {

using S = CompactSlot;

namespace {

QRectF centred(const QRectF& box, QSizeF size) {
    return QRectF(box.center().x() - size.width() / 2, box.center().y() - size.height() / 2, size.width(),
                  size.height());
}

// The baseline that centres a line of `font` on `midY`.
double baselineFor(const QFont& font, double midY) {
    // With an ascent of 10 and a descent of 3 the baseline lies 3.5 below midY, which leaves 6.5
    // of the line on either side of it.
    const QFontMetricsF metrics(font);
    return midY + (metrics.ascent() - metrics.descent()) / 2;
}

// A row of items centred on one line: symbols (given by their square) and texts.
struct RowItem {
    enum class Kind { symbol, text, bar } kind;
    std::string symbol;
    // The side of a symbol's square, or the height that a bar adds to the row. A text takes its
    // height from its font instead.
    double size = 0;
    QString text;
    QFont font;
    float level = 0;

    double width() const {
        switch (kind) {
            case Kind::symbol:
                return size;
            case Kind::text:
                // Measured with equal-width digits because paint() draws the text that way; a
                // plain text width could disagree with what is drawn.
                return equalDigitsWidth(font, text);
            case Kind::bar:
                return OutputLevelBar::trackWidth;
        }
        return 0;
    }
};

// Items laid out from left to right with a fixed gap between them. size() and paint() both rely on
// RowItem::width(), so a change to an item's width reaches measuring and drawing together.
struct GlyphRow {
    std::vector<RowItem> items;
    double spacing = 3;
    QColor colour;
    // Left invalid, as a default QColor is, to give the symbols the same colour as the texts.
    QColor symbolColour;

    QSizeF size() const {
        double w = 0, h = 0;
        for (const RowItem& item : items) {
            w += item.width();
            h = std::max(h, item.kind == RowItem::Kind::text ? QFontMetricsF(item.font).height() : item.size);
        }
        // Gaps lie only between items: a 10 pt symbol and a 20 pt text at spacing 3 take 33. The
        // check for an empty row matters because size() - 1 is unsigned and would wrap to a huge
        // number.
        if (!items.empty()) w += spacing * double(items.size() - 1);
        return {w, h};
    }

    void paint(QPainter& painter, const QRectF& box) const {
        // Starts half the row's width left of the centre, so a box wider than the row leaves equal
        // room on both sides.
        double x = box.center().x() - size().width() / 2;
        const double midY = box.center().y();
        for (const RowItem& item : items) {
            switch (item.kind) {
                case RowItem::Kind::symbol:
                    drawSymbol(painter, item.symbol, QRectF(x, midY - item.size / 2, item.size, item.size),
                               symbolColour.isValid() ? symbolColour : colour);
                    break;
                case RowItem::Kind::text:
                    painter.setPen(colour);
                    drawEqualDigits(painter, item.font, QPointF(x, baselineFor(item.font, midY)), item.text);
                    break;
                case RowItem::Kind::bar:
                    OutputLevelBar::paintBar(painter,
                                             QRectF(x, midY - OutputLevelBar::trackHeight / 2,
                                                    OutputLevelBar::trackWidth, OutputLevelBar::trackHeight),
                                             item.level);
                    break;
            }
            // The gap added after the last item has no effect, since nothing is drawn behind it.
            x += item.width() + spacing;
        }
    }
};

// The values follow RowItem's field order; reordering the fields means changing these helpers and
// the bars built in rowFor().
RowItem symbolItem(std::string name, double size) { return {RowItem::Kind::symbol, std::move(name), size, {}, {}, 0}; }
RowItem textItem(const QString& text, double size, QFont::Weight weight) {
    return {RowItem::Kind::text, {}, size, text, Theme::scaledFont(size, weight), 0};
}

// The row a simple slot draws; empty for the slots drawn by a piece of their own or by nothing.
std::optional<GlyphRow> rowFor(const CompactSlot& slot) {
    if (const auto* route = std::get_if<S::OutputRoute>(&slot.value)) {
        GlyphRow row{{}, 3, Theme::textSecondary(), {}};
        row.items.push_back(symbolItem(slot.outputRouteSymbol().value_or("speaker.wave.2.fill"), 10));
        // Muting wins over any known level and shows an empty bar. Without muting, an unknown
        // level leaves the bar out altogether, so an empty bar and no bar mean different things.
        if (route->muted)
            row.items.push_back({RowItem::Kind::bar, {}, OutputLevelBar::trackHeight, {}, {}, 0});
        else if (route->level)
            row.items.push_back({RowItem::Kind::bar, {}, OutputLevelBar::trackHeight, {}, {}, *route->level});
        return row;
    }
    if (slot.is<S::BatteryCritical>()) return GlyphRow{{symbolItem("battery.25", 11)}, 3, Theme::danger(), {}};
    if (slot.is<S::KeepingAwake>())
        return GlyphRow{{symbolItem("cup.and.saucer.fill", KeepAwakeCup::size)}, 3, Theme::textSecondary(), {}};
    if (slot.is<S::KeepAwakeStopped>())
        return GlyphRow{{symbolItem("cup.and.saucer.fill", KeepAwakeCup::size),
                         textItem(qs(CompactSlot::keepAwakeStoppedWord()), 11, QFont::DemiBold)},
                        3,
                        Theme::textSecondary(),
                        {}};
    if (const auto* usage = std::get_if<S::UsageNotice>(&slot.value)) {
        // Every notice other than a near limit gets the arrow and the quiet colour.
        const bool near = std::holds_alternative<UsageAlert::Notice::NearLimit>(usage->notice.value);
        GlyphRow row{{}, 3, near ? Theme::claudeCoral(ColorScheme::dark) : Theme::textSecondary(), {}};
        row.items.push_back(near ? symbolItem("gauge.with.dots.needle.67percent", 10)
                                 : symbolItem("arrow.counterclockwise", 9));
        // A notice without a compact label is drawn as its symbol alone.
        if (auto label = usage->notice.compactLabel()) row.items.push_back(textItem(qs(*label), 11, QFont::DemiBold));
        return row;
    }
    if (const auto* shelf = std::get_if<S::ShelfCount>(&slot.value))
        return GlyphRow{{symbolItem("tray.fill", 9), textItem(QString::number(shelf->count), 11, QFont::DemiBold)},
                        2,
                        Theme::textTertiary(),
                        {}};
    if (slot.is<S::DropHere>())
        return GlyphRow{{symbolItem("tray.and.arrow.down.fill", 10)}, 3, Theme::textPrimary(), {}};
    // The red dot of a recording, and the word that says what a tap does.
    if (slot.is<S::ScreenRecording>())
        return GlyphRow{{symbolItem("record.circle", 10), textItem(qs(l10n::tr("Stop")), 11, QFont::DemiBold)},
                        3,
                        Theme::danger(),
                        {}};
    return std::nullopt;
}

constexpr double kDot = 8;
constexpr double kGlow = 4;

// Paints the soft glow first and the solid dot over its middle, so the disc keeps a sharp edge.
void paintAttentionDot(QPainter& painter, const QRectF& box) {
    const QPointF c = box.center();
    QColor glow = Theme::needs();
    glow.setAlphaF(0.7f);
    QRadialGradient gradient(c, kDot / 2 + kGlow);
    // The glow's radius is 4 + 4 = 8, so this stop is at 0.5, just at the dot's edge. From there
    // the alpha falls from 0.7 to 0 at the outer rim.
    gradient.setColorAt(kDot / 2 / (kDot / 2 + kGlow), glow);
    QColor clear = glow;
    // Fades to the same colour with no alpha, which keeps the hue constant across the fade.
    clear.setAlphaF(0);
    gradient.setColorAt(1, clear);
    painter.setPen(Qt::NoPen);
    painter.setBrush(gradient);
    painter.drawEllipse(c, kDot / 2 + kGlow, kDot / 2 + kGlow);
    painter.setBrush(Theme::needs());
    painter.drawEllipse(c, kDot / 2, kDot / 2);
}

}  // namespace

// ---- leading ----

namespace {
// True only for a mascot that is both happy and in the done tint; either one alone does not make
// it hop. Without an ambient source a default Ambient is used, as in face().
bool celebrates(const CompactSlot& slot, const GlyphSources& sources) {
    if (!CompactLeadingGlyph::drawsMascot(slot)) return false;
    const MascotFace face = MascotFace::resolve(slot, sources.ambient ? sources.ambient() : MascotFace::Ambient{});
    return face.expression == MascotExpression::happy && face.tint == MascotTint::done;
}
}  // namespace

// hop_ is initialised from slot_ and sources_, so both must be declared before it in the class.
// The hop and the nudge receive reduceMotion_ through a callback and can read its current value
// later.
CompactLeadingGlyph::CompactLeadingGlyph(CompactSlot slot, GlyphSources sources, bool reduceMotion, QWidget* parent)
    : QWidget(parent),
      slot_(std::move(slot)),
      sources_(std::move(sources)),
      reduceMotion_(reduceMotion),
      // The first face is where the hop starts from: a glyph that comes on screen celebrating hops on
      // appearing, not twice.
      hop_(this, 2, true, celebrates(slot_, sources_), [this] { return reduceMotion_; }),
      nudge_(NudgeBeats::of(this, [this] { return reduceMotion_; })) {
    setAttribute(Qt::WA_TranslucentBackground);
    syncFace();
    nudge_->setActive(nudges(slot_));
}

// The one source for the glyph's size, used by sizeHint() and by paintEvent(). Slots that have
// nothing to draw on this side get a zero size.
QSizeF CompactLeadingGlyph::frameFor(const CompactSlot& slot) {
    if (slot.is<S::CompletionTick>() || slot.is<S::AgentLamp>()) return {17, 15};
    if (slot.is<S::Idle>()) return {15, 13};
    if (slot.is<S::Artwork>()) return {15, 15};
    if (slot.is<S::MeetingIcon>()) return {11, 11};
    return {0, 0};
}

// Decides whether the blink and the hop apply at all. A new mascot slot needs an entry here and a
// size in frameFor().
bool CompactLeadingGlyph::drawsMascot(const CompactSlot& slot) {
    return slot.is<S::CompletionTick>() || slot.is<S::AgentLamp>() || slot.is<S::Idle>();
}

bool CompactLeadingGlyph::nudges(const CompactSlot& slot) {
    if (const auto* lamp = std::get_if<S::AgentLamp>(&slot.value)) return lamp->attention;
    return slot.is<S::AttentionDot>();
}

MascotFace CompactLeadingGlyph::face() const {
    return MascotFace::resolve(slot_, sources_.ambient ? sources_.ambient() : MascotFace::Ambient{});
}

// An equal slot returns early, so repeated updates with the same content cause no new layout or
// repaint.
void CompactLeadingGlyph::setSlot(const CompactSlot& slot) {
    if (slot_ == slot) return;
    slot_ = slot;
    nudge_->setActive(nudges(slot_));
    syncFace();
    updateGeometry();
    update();
}

void CompactLeadingGlyph::setReduceMotion(bool reduceMotion) {
    if (reduceMotion_ == reduceMotion) return;
    reduceMotion_ = reduceMotion;
    // Forgetting the face makes syncFace() see a change. The face's motion is still the same, so
    // otherwise the blink would keep the interval of the old setting.
    shownFace_.reset();
    syncFace();
}

// For a change in what the sources return while the slot stays the same: a new ambient state can
// change the face, and new artwork needs only the repaint.
void CompactLeadingGlyph::refresh() {
    syncFace();
    update();
}

// The blink follows the face's motion and the hop its celebration; both restart only when they change.
void CompactLeadingGlyph::syncFace() {
    const bool mascot = drawsMascot(slot_);
    const MascotFace now = face();
    // A slot without a mascot always counts as changed, so the blink is stopped whatever the
    // resolved face says.
    const bool motionChanged = !shownFace_ || shownFace_->motion != now.motion || !mascot;
    shownFace_ = now;
    if (motionChanged)
        blink_.run(mascot && isVisible() ? MascotBlink::interval(now.motion, reduceMotion_) : std::nullopt);
    // Passed on at every sync, even when the motion is unchanged, because expression and tint can
    // change on their own.
    hop_.setCelebrating(celebrates(slot_, sources_));
}

QSize CompactLeadingGlyph::sizeHint() const {
    const QSizeF f = frameFor(slot_);
    return {int(std::ceil(f.width())), int(std::ceil(f.height()))};
}

void CompactLeadingGlyph::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF frame = centred(QRectF(rect()), frameFor(slot_));
    // The nudge leans the whole glyph out about its centre.
    const double scale = nudge_->scale();
    // Moving the centre to the origin before scaling, and back afterwards, keeps the centre fixed;
    // scaling alone would push the glyph away from the top left corner.
    painter.translate(frame.center());
    painter.scale(scale, scale);
    painter.translate(-frame.center());
    painter.setOpacity(nudge_->opacity());
    if (drawsMascot(slot_)) {
        const MascotFace f = face();
        // Multiplies instead of replacing, so dimming and the nudge add up: a nudge opacity of 0.5
        // becomes 0.3.
        if (f.isDimmed) painter.setOpacity(painter.opacity() * 0.6);
        // Combined with the current transform rather than set in its place, so the nudge's scale
        // still applies to a hopping mascot.
        painter.setTransform(MascotHop::transform(hop_.pose(), frame), true);
        paintMascot(painter, frame,
                    {f.expression,
                     blink_.lid(),
                     {},
                     mascotTintColour(f.tint, Theme::colorScheme(this)),
                     Theme::mascotEyes(this),
                     std::nullopt});
    } else if (slot_.is<S::Artwork>()) {
        const QImage art = sources_.artwork ? sources_.artwork() : QImage();
        // No artwork source and a null image both leave the frame blank.
        if (!art.isNull()) {
            QPainterPath clip;
            clip.addRoundedRect(frame, 3, 3);
            // Clips the image to corners of radius 3; drawImage() alone would fill the square
            // frame.
            painter.setClipPath(clip);
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.drawImage(frame, art);
        }
    } else if (slot_.is<S::MeetingIcon>()) {
        drawSymbol(painter, "calendar", frame, Theme::needs());
    }
}

void CompactLeadingGlyph::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // hideEvent() stops the blink but leaves shownFace_ set. Without this reset an unchanged
    // motion would not start the blink again.
    shownFace_.reset();
    syncFace();
    // Comes after syncFace(), so the hop already knows whether the current face celebrates.
    if (drawsMascot(slot_)) hop_.appeared();
}

void CompactLeadingGlyph::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    blink_.run(std::nullopt);
}

// ---- trailing ----

CompactTrailingGlyph::CompactTrailingGlyph(CompactSlot slot, GlyphSources sources, bool reduceMotion, QWidget* parent)
    : QWidget(parent), slot_(std::move(slot)), sources_(std::move(sources)), reduceMotion_(reduceMotion) {
    setAttribute(Qt::WA_TranslucentBackground);
    // The countdown moves on 30 s ticks from the moment it is drawn.
    countdownTicks_.setInterval(30'000);
    // QWidget::update has several overloads; qOverload<> picks the one without arguments.
    connect(&countdownTicks_, &QTimer::timeout, this, qOverload<>(&QWidget::update));
    rebuildChild();
}

// Compares only which alternative the slot holds, not its contents. Two different calls count as
// the same drawing, so one pill carries on from the first to the second.
bool CompactTrailingGlyph::sameDrawing(const CompactSlot& a, const CompactSlot& b) {
    return a.value.index() == b.value.index();
}

// Keeps the child while the kind of slot stays the same, since a rebuild would lose what was set
// on it. A new pill gets only its call, the motion setting and the clock, so its notes mark and
// budget have to be set again after the slot turns into a call.
void CompactTrailingGlyph::setSlot(const CompactSlot& slot) {
    if (slot_ == slot) return;
    const bool rebuild = !sameDrawing(slot_, slot);
    slot_ = slot;
    if (rebuild) {
        rebuildChild();
    } else if (const auto* call = std::get_if<S::Call>(&slot_.value); call && pill_) {
        pill_->setCall(call->call);
        // New contents can change the child's size hint, so it is centred again even if this
        // widget keeps its own size.
        placeChild();
    } else if (const auto* notes = std::get_if<S::CallNotes>(&slot_.value); notes && notes_) {
        notes_->setGlance(notes->glance);
        placeChild();
    } else if (const auto* work = std::get_if<S::DropWork>(&slot_.value); work && cloud_) {
        cloud_->setGlance(work->glance);
    }
    updateGeometry();
    update();
}

// Stored as well as passed on, so that a child built later by rebuildChild() starts with the same
// setting.
void CompactTrailingGlyph::setReduceMotion(bool reduceMotion) {
    reduceMotion_ = reduceMotion;
    if (pill_) pill_->setReduceMotion(reduceMotion);
    if (cloud_) cloud_->setReduceMotion(reduceMotion);
    if (wave_) wave_->setReduceMotion(reduceMotion);
}

// Has no effect unless the slot is a call: the mark is not remembered for a later pill.
void CompactTrailingGlyph::setNotesMark(const MeetingNotesFlow::PillMark& mark) {
    if (pill_) {
        pill_->setNotesMark(mark);
        placeChild();
        updateGeometry();
    }
}

void CompactTrailingGlyph::setTopPanelBudget(std::function<std::optional<double>()> budget) {
    // The budget is dropped when there is no pill, so it must be set after the call slot, not
    // before.
    if (!pill_) return;
    pill_->setFitsTopPanel(true);
    pill_->setTopPanelBudget(std::move(budget));
    placeChild();
    updateGeometry();
}

// Replaces whatever the previous slot used with the one child or timer that the new slot needs.
// Slots that are painted directly, such as the attention dot, get neither.
void CompactTrailingGlyph::rebuildChild() {
    delete pill_;
    delete notes_;
    delete cloud_;
    delete wave_;
    countdownTicks_.stop();
    if (const auto* call = std::get_if<S::Call>(&slot_.value)) {
        pill_ = new CallPill(call->call, this);
        pill_->setReduceMotion(reduceMotion_);
        if (sources_.now) pill_->setClock(sources_.now);
        // The pill can change its width on its own tick, without any setter of this class being
        // called. It is centred again here, and the signal tells the owner that the content's size
        // changed.
        connect(pill_, &CallPill::sizeChanged, this, [this] {
            placeChild();
            updateGeometry();
            emit contentSizeChanged();
        });
    } else if (const auto* notes = std::get_if<S::CallNotes>(&slot_.value)) {
        notes_ = new CallNotesGlanceView(notes->glance, this);
    } else if (const auto* work = std::get_if<S::DropWork>(&slot_.value)) {
        cloud_ = new DropWorkCloud(work->glance, this);
        cloud_->setReduceMotion(reduceMotion_);
        // The cloud's clock returns plain seconds, so the Date from the shared source is unpacked.
        if (sources_.now) cloud_->setClock([now = sources_.now] { return now().secondsSince1970; });
    } else if (slot_.is<S::Wave>()) {
        // The levels are read by the wave while it draws, so a new level redraws only the wave.
        wave_ = new MediaWaveView(Theme::textSecondary(), true, sources_.waveLevels, this);
        wave_->setReduceMotion(reduceMotion_);
        wave_->setOnFrame(sources_.waveFrame);
        wave_->setOnLevelsShown(sources_.waveShown);
        wave_->setDrawingScale(0.8);
        if (sources_.followWaveLevels) wave_->followLevels(sources_.followWaveLevels);
    } else if (slot_.is<S::MeetingCountdown>()) {
        countdownTicks_.start();
    }
    placeChild();
}

void CompactTrailingGlyph::placeChild() {
    for (QWidget* child : {static_cast<QWidget*>(pill_), static_cast<QWidget*>(notes_), static_cast<QWidget*>(cloud_),
                           static_cast<QWidget*>(wave_)}) {
        if (!child) continue;
        // QWidget reports -1 by -1 when it has no preferred size; the lower bound turns that into
        // an empty rectangle.
        const QSize size = child->sizeHint().expandedTo(QSize(0, 0));
        // The child keeps its full hint even when it exceeds this widget: a 40 wide child in a
        // width of 30 starts at -5 and overhangs evenly.
        child->setGeometry(QRect(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size));
    }
}

void CompactTrailingGlyph::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeChild();
}

// Empty when the slot is no countdown, when there is no source for the start, or when that source
// has no meeting. drawnSize() then reports zero and nothing visible is painted.
QString CompactTrailingGlyph::countdownText() const {
    if (!slot_.is<S::MeetingCountdown>() || !sources_.meetingStart) return {};
    const std::optional<Date> start = sources_.meetingStart();
    if (!start) return {};
    return qs(meetingCountdownText(*start, sources_.now ? sources_.now() : Date::now()));
}

// A hosted child answers for its own size; the other slots are measured with the fonts and rows
// that paintEvent() uses.
QSizeF CompactTrailingGlyph::drawnSize() const {
    if (pill_) return pill_->sizeHint();
    if (notes_) return notes_->sizeHint();
    if (cloud_) return cloud_->sizeHint();
    if (wave_) return wave_->sizeHint();
    if (slot_.is<S::AttentionDot>()) return {kDot, kDot};
    if (slot_.is<S::MeetingCountdown>()) {
        const QString text = countdownText();
        if (text.isEmpty()) return {0, 0};
        // Must match the font in paintEvent(), or the countdown would be measured at one width and
        // drawn at another.
        const QFont font = Theme::scaledFont(11, QFont::Bold);
        return {equalDigitsWidth(font, text), QFontMetricsF(font).height()};
    }
    if (const std::optional<GlyphRow> row = rowFor(slot_)) return row->size();
    return {0, 0};
}

QSize CompactTrailingGlyph::sizeHint() const {
    const QSizeF s = drawnSize();
    // Rounded up, so a content width of 20.2 asks for 21 and is not cut off.
    return {int(std::ceil(s.width())), int(std::ceil(s.height()))};
}

// Paints only what has no child widget. For the slots with a child rowFor() returns nothing, so
// this leaves the drawing to the child.
void CompactTrailingGlyph::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QRectF box(rect());
    if (slot_.is<S::AttentionDot>()) {
        paintAttentionDot(painter, box);
    } else if (slot_.is<S::MeetingCountdown>()) {
        const QString text = countdownText();
        const QFont font = Theme::scaledFont(11, QFont::Bold);
        painter.setPen(Theme::needs());
        drawEqualDigits(
            painter, font,
            QPointF(box.center().x() - equalDigitsWidth(font, text) / 2, baselineFor(font, box.center().y())), text);
    } else if (const std::optional<GlyphRow> row = rowFor(slot_)) {
        row->paint(painter, box);
    }
}

}  // namespace corvane

#include "moc_CompactGlyphs.cpp"
