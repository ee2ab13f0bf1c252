/*
 * Keeps one glyph widget per side in step with the models and animates its replacement. refresh()
 * reads the sources, then either hands the new slot to the glyph in place or builds another and
 * passes it to swapGlyph, and ends by setting the accessible name and hint. While a swap runs,
 * paintEvent draws pictures of the glyphs that are not on screen themselves, and the end of the
 * animation clears them away. The sides do not watch the models, so refresh() has to be called
 * when these change; a tap on the trailing side reads them afresh.
 */
#include "CorvaneApp/CompactSides/CompactSides.hpp"

#include <QAccessibleWidget>
#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "IslandKit/Support/QtText.hpp"
#include "IslandKit/Views/ContentTransition.hpp"

namespace corvane {

using S = CompactSlot;
using PillMark = MeetingNotesFlow::PillMark;

namespace {

CompactIslandInput readInput(const CompactSideSources& sources) {
    return sources.input ? sources.input() : CompactIslandInput{};
}

Date readNow(const CompactSideSources& sources) { return sources.glyphs.now ? sources.glyphs.now() : Date::now(); }

// What the leading side draws, as far as a change of slot goes: the finishing tick enters and
// leaves with a fade; the mascot's other faces change in place.
enum class LeadingDrawing { tick, mascot, artwork, meeting, nothing };

// AgentLamp and Idle count as one drawing, so going from one to the other keeps the glyph and
// hands it the new slot; its hop and blink live on in the same widget.
LeadingDrawing leadingDrawing(const CompactSlot& slot) {
    if (slot.is<S::CompletionTick>()) return LeadingDrawing::tick;
    if (slot.is<S::AgentLamp>() || slot.is<S::Idle>()) return LeadingDrawing::mascot;
    if (slot.is<S::Artwork>()) return LeadingDrawing::artwork;
    if (slot.is<S::MeetingIcon>()) return LeadingDrawing::meeting;
    return LeadingDrawing::nothing;
}

// What a screen reader finds for a side: one button with the side's label and hint, which a press
// taps, and nothing inside it (the glyphs are drawings, the mascot decoration).
class CompactSideAccessible final : public QAccessibleWidget {
public:
    explicit CompactSideAccessible(QWidget* side) : QAccessibleWidget(side, QAccessible::Button) {}

    // The glyph is a child widget, which QAccessibleWidget would list by itself; these four
    // answers have to agree that there is none.
    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }

    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& name) override {
        if (name == pressAction())
            if (auto* side = qobject_cast<QAbstractButton*>(widget())) side->click();
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

    // A side with nothing to tell (no label, or collapsed to no height) is not offered as a button.
    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        if (widget()->accessibleName().isEmpty() || widget()->height() <= 0) {
            state.invisible = true;
            state.focusable = false;
        }
        return state;
    }
};

QAccessibleInterface* compactSideAccessible(const QString& className, QObject* object) {
    // Qt asks with the name of each class up the object's hierarchy, so both kinds of side are
    // caught at their common base; isWidgetType() has to hold for the cast below.
    if (className != QLatin1String(CompactSide::staticMetaObject.className()) || !object->isWidgetType())
        return nullptr;
    return new CompactSideAccessible(static_cast<QWidget*>(object));
}

}  // namespace

CompactSide::CompactSide(std::function<void()> onTap, CompactSideSources sources, QWidget* parent)
    : QAbstractButton(parent), onTap_(std::move(onTap)), sources_(std::move(sources)) {
    static const bool accessible = [] {
        QAccessible::installFactory(compactSideAccessible);
        return true;
    }();
    (void)accessible;
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    connect(&swap_, &QVariantAnimation::valueChanged, this, [this] {
        if (glyph_)
            if (auto* fade = qobject_cast<QGraphicsOpacityEffect*>(glyph_->graphicsEffect()))
                fade->setOpacity(std::clamp(swap_.value(), 0.0, 1.0));
        update();
    });
    // Ends what swapGlyph set up: the old picture goes, a fading glyph loses its effect, and a
    // glyph kept hidden for the zoom is shown and paints itself from now on.
    connect(&swap_, &QAbstractAnimation::finished, this, [this] {
        leavingPicture_ = QPixmap();
        if (glyph_) {
            glyph_->setGraphicsEffect(nullptr);
            glyph_->show();
        }
        update();
    });
}

void CompactSide::setReduceMotion(bool reduceMotion) {
    if (this->reduceMotion() == reduceMotion) return;
    sources_.reduceMotion = [reduceMotion] { return reduceMotion; };
    refresh();
}

// No refresh is needed: swapGlyph reads the flag at the next change of drawing, and a swap already
// running goes on.
void CompactSide::setPanelConverting(bool converting) {
    sources_.panelConverting = [converting] { return converting; };
}

// A side that draws nothing takes no room: its padding goes with its glyph, so no empty strip is
// left beside the housing once a glance or a pill has gone.
QSize CompactSide::sizeHint() const {
    // With 4 on each side, a glyph 17 wide makes the side 25 wide.
    const QSize inner = glyph_ ? glyph_->sizeHint() : QSize(0, 0);
    if (inner.width() <= 0) return {0, 0};
    return {inner.width() + int(2 * padding), inner.height()};
}

void CompactSide::setAccessibility(const SideAccessibility& accessibility) {
    setAccessibleName(accessibility.label ? qs(*accessibility.label) : QString());
    setAccessibleDescription(qs(accessibility.hint));
}

// Takes `next` over as the side's child. The old glyph is deleted here, so a caller must not touch
// a pointer to it afterwards.
void CompactSide::swapGlyph(QWidget* next, GlyphTransition leaving, GlyphTransition entering) {
    const std::optional<MotionCurve> curve = compactSlotAnimation(panelConverting(), reduceMotion());
    swap_.jumpTo(1);
    leavingPicture_ = QPixmap();
    // The picture has to be taken before the old glyph is deleted. A glyph still hidden by an
    // unfinished zoom leaves no picture, so it goes at once.
    if (glyph_ && curve && leaving != GlyphTransition::none && glyph_->isVisible()) {
        leavingPicture_ = widgetPicture(glyph_);
        leavingSize_ = glyph_->size();
    }
    delete glyph_;
    glyph_ = next;
    next->setParent(this);
    placeGlyph();
    leaving_ = leaving;
    entering_ = entering;
    // Nothing animates off screen or on the first glyph.
    const bool animates = curve && isVisible() && (!leavingPicture_.isNull() || entering != GlyphTransition::none);
    if (animates) {
        swap_.jumpTo(0);
        if (entering == GlyphTransition::standard) {
            // Zoomed in from a picture of it, shown itself once in place.
            next->hide();
        } else {
            // On screen from the start, so that what it does on appearing (the mascot's hop) goes
            // with the fade rather than after it.
            if (entering == GlyphTransition::fade) {
                auto* fade = new QGraphicsOpacityEffect(next);
                fade->setOpacity(0);
                next->setGraphicsEffect(fade);
            }
            next->show();
        }
        // One value drives both directions: at 0.3 the old picture has presence 0.7 and the new
        // glyph 0.3.
        swap_.animateTo(1, *curve);
    } else {
        next->show();
    }
    // sizeHint() already reads the new glyph, so the room asked for changes at once, while the
    // pictures keep their own sizes, centred in the side.
    updateGeometry();
    update();
    emit contentSizeChanged();
}

// The glyph spans the whole side and centres what it draws, so a glow may spill into the padding.
void CompactSide::placeGlyph() {
    if (glyph_) glyph_->setGeometry(rect());
}

void CompactSide::resizeEvent(QResizeEvent* event) {
    QAbstractButton::resizeEvent(event);
    placeGlyph();
}

// Presence serves as opacity and, for the standard transition, as scale too. In a side 40 wide, a
// picture 24 wide starts at 8; at presence 0.5 it is drawn 12 wide, from 14 to 26.
void CompactSide::paintSwapping(QPainter& painter, const QPixmap& picture, QSize size, double presence,
                                GlyphTransition transition) {
    if (picture.isNull() || presence <= 0) return;
    painter.save();
    const QRectF box(QPointF((width() - size.width()) / 2.0, (height() - size.height()) / 2.0), QSizeF(size));
    if (transition != GlyphTransition::none) painter.setOpacity(std::clamp(presence, 0.0, 1.0));
    if (transition == GlyphTransition::standard && !reduceMotion()) {
        // Moving the centre to the origin before scaling makes the picture shrink about its middle
        // instead of the side's top left corner.
        painter.translate(box.center());
        painter.scale(presence, presence);
        painter.translate(-box.center());
    }
    painter.drawPixmap(box, picture, QRectF(picture.rect()));
    painter.restore();
}

void CompactSide::paintEvent(QPaintEvent*) {
    if (!isSwapping()) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const double p = swap_.value();
    // What leaves without a transition is gone at once; what enters without one is there at once.
    paintSwapping(painter, leavingPicture_, leavingSize_, leaving_ == GlyphTransition::none ? 0 : 1 - p, leaving_);
    // A hidden glyph is one that enters zoomed; its picture is taken anew on each frame. A glyph
    // that fades in or enters at once is already shown and paints itself over the leaving picture.
    if (glyph_ && glyph_->isHidden()) {
        const QPixmap entering = widgetPicture(glyph_);
        paintSwapping(painter, entering, glyph_->size(), entering_ == GlyphTransition::none ? 1 : p, entering_);
    }
}

IslandCompactLeadingView::IslandCompactLeadingView(std::function<void()> onTap, CompactSideSources sources,
                                                   QWidget* parent)
    : CompactSide(std::move(onTap), std::move(sources), parent) {
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (onTap_) onTap_();
    });
    refresh();
}

CompactLeadingGlyph* IslandCompactLeadingView::leadingGlyph() const {
    return qobject_cast<CompactLeadingGlyph*>(glyph_.data());
}

void IslandCompactLeadingView::refresh() {
    const CompactSlot next = CompactIsland::leading(readInput(sources_));
    CompactLeadingGlyph* current = leadingGlyph();
    if (!current || leadingDrawing(next) != leadingDrawing(slot_)) {
        const bool tickLeaves = current && leadingDrawing(slot_) == LeadingDrawing::tick;
        const bool tickEnters = leadingDrawing(next) == LeadingDrawing::tick;
        auto* glyph = new CompactLeadingGlyph(next, sources_.glyphs, reduceMotion(), this);
        slot_ = next;
        // Only the tick fades: from Idle to the tick the mascot goes at once and the tick fades
        // in; from the tick to artwork the tick fades out while the artwork is there from the
        // start.
        swapGlyph(glyph, tickLeaves ? GlyphTransition::fade : GlyphTransition::none,
                  tickEnters && current ? GlyphTransition::fade : GlyphTransition::none);
    } else {
        if (!(next == slot_)) {
            slot_ = next;
            current->setSlot(next);
            updateGeometry();
            emit contentSizeChanged();
        }
        // Done for an unchanged slot too, since the ambient facts that shape the face are not part
        // of the slot.
        current->setReduceMotion(reduceMotion());
        current->refresh();
    }
    setAccessibility(leadingAccessibility(slot_));
}

IslandCompactTrailingView::IslandCompactTrailingView(std::function<void()> onTap, CompactSideSources sources,
                                                     QWidget* parent)
    : CompactSide(std::move(onTap), std::move(sources), parent) {
    connect(this, &QAbstractButton::clicked, this, &IslandCompactTrailingView::tapped);
    refresh();
}

CompactTrailingGlyph* IslandCompactTrailingView::trailingGlyph() const {
    return qobject_cast<CompactTrailingGlyph*>(glyph_.data());
}

// Leads to contentSizeChanged on each call, whether the slot changed or not, as the mark can
// change while the slot stays. A handler of that signal must not call refresh() directly, or the
// two would call each other without end.
void IslandCompactTrailingView::refresh() {
    const CompactSlot next = CompactIsland::trailing(readInput(sources_));
    mark_ = sources_.pillMark ? sources_.pillMark() : PillMark::none();
    CompactTrailingGlyph* current = trailingGlyph();
    if (!current || !CompactTrailingGlyph::sameDrawing(next, slot_)) {
        // Read while slot_ still holds the old slot; a first glyph enters without a transition.
        const GlyphTransition leaving = current ? trailingTransition(slot_) : GlyphTransition::none;
        const GlyphTransition entering = current ? trailingTransition(next) : GlyphTransition::none;
        auto* glyph = new CompactTrailingGlyph(next, sources_.glyphs, reduceMotion(), this);
        connect(glyph, &CompactTrailingGlyph::contentSizeChanged, this, [this] {
            updateGeometry();
            emit contentSizeChanged();
        });
        slot_ = next;
        current = glyph;
        // The glyph gets its mark and budget before swapGlyph, which signals the new size to the
        // owner.
        current->setNotesMark(mark_);
        current->setTopPanelBudget(sources_.topPanelBudget);
        swapGlyph(glyph, leaving, entering);
    } else {
        slot_ = next;
        current->setSlot(next);
        current->setReduceMotion(reduceMotion());
        current->setNotesMark(mark_);
        updateGeometry();
        emit contentSizeChanged();
    }
    setAccessibility(trailingAccessibility(slot_, mark_, readNow(sources_)));
}

void IslandCompactTrailingView::tapped() {
    // Decided by what shows at the moment of the tap, not by the last refresh.
    const CompactSlot now = CompactIsland::trailing(readInput(sources_));
    const PillMark mark = sources_.pillMark ? sources_.pillMark() : PillMark::none();
    switch (trailingTap(now, mark)) {
        case TrailingTap::showCall:
            // An unwired bringCallForward counts as one that failed, so the tap falls through to
            // onTap_.
            if (sources_.bringCallForward && sources_.bringCallForward()) return;
            if (onTap_) onTap_();
            return;
        case TrailingTap::skipCountdown:
            // The side is not refreshed here; slot_ and mark_ stay as they were until refresh() is
            // called.
            if (sources_.skipCountdown) sources_.skipCountdown();
            return;
        case TrailingTap::stopRecording:
            if (sources_.stopRecording) sources_.stopRecording();
            return;
        case TrailingTap::openPanel:
            if (onTap_) onTap_();
            return;
    }
}

}  // namespace corvane

#include "moc_CompactSides.cpp"
