/*
 * Lets the user reorder the system buttons and switch them on or off by dragging chips between a
 * rail and a shelf. A chip starts a drag that carries its control's raw value; the chip or row it
 * lands on hands the data to the editor, which checks it and changes the model. The model's
 * changed() signal then schedules a rebuild through DragSafeContent, and fill() makes new rows
 * from the model's lists. Chips are therefore never moved by hand. Hover marks live in the editor,
 * not in the chips, and only trigger repaints.
 */
#include "CorvaneApp/Widgets/Framework/SystemControlsRailEditor.hpp"

#include <QHBoxLayout>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QTimer>
#include <QVBoxLayout>

#include "CorvaneApp/Widgets/Framework/ArrangeDrag.hpp"
#include "CorvaneApp/Widgets/Framework/DragSafeContent.hpp"
#include "CorvaneApp/Widgets/SystemControls/SystemControlsModel.hpp"
#include "CorvaneApp/Widgets/WidgetViews/WidgetViewKit.hpp"
#include "IslandKit/Symbols/SymbolPainter.hpp"
#include "IslandKit/Theme/Theme.hpp"
#include "Text/Localization.hpp"

namespace corvane {
namespace {

// sizeHint() and paintEvent() both build on these sizes and a gap of 4 between symbol and title,
// so the title starts at 7 + 10 + 4 = 21.
constexpr int kChipHeight = 22;
constexpr int kChipPadding = 7;
constexpr int kChipSymbol = 10;
constexpr int kRowMinimumHeight = 30;

QString qs(const std::string& text) { return QString::fromStdString(text); }

QFont chipFont() { return Theme::scaledFont(10.5, QFont::Medium); }

// One button as a chip: its symbol and title, bright on the rail and dim on the shelf.
class Chip final : public ArrangeDropTarget {
public:
    Chip(SystemControlsRailEditor* editor, SystemControl control, SystemControlsRailEditor::Place place,
         QWidget* parent)
        : ArrangeDropTarget(parent), editor_(editor), control_(control), place_(place), title_(qs(title(control))) {
        setObjectName(QStringLiteral("chip-") + qs(std::string(toString(control))));
        const bool on = place == SystemControlsRailEditor::Place::rail;
        // The action may be called after the editor is gone, so it holds a guarded pointer instead
        // of a plain one.
        QPointer<SystemControlsRailEditor> target(editor);
        // The action does the opposite of the present state: a chip on the rail passes false, one
        // on the shelf true. It gives the same switch as a drag, without the mouse.
        offerAccessibleAction(this, qs(on ? l10n::tr("Switch off") : l10n::tr("Switch on")), [target, control, on] {
            if (target) target->setShown(control, !on);
        });
        // The state is part of the spoken name, since on screen only colour and position tell it.
        setAccessibleName(qs(accessibilityLabel(control)) + qs(on ? l10n::tr(", shown") : l10n::tr(", switched off")));
        setFixedSize(sizeHint());
    }

    QSize sizeHint() const override {
        const double text = QFontMetricsF(chipFont()).horizontalAdvance(title_);
        // Rounded up so the title is not cut: a text 40.2 wide gives 14 + 10 + 4 + 40.2 = 68.2,
        // hence 69.
        return {int(std::ceil(2 * kChipPadding + kChipSymbol + 4 + text)), kChipHeight};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        // An empty dropChip() equals no control, so no chip is tinted while nothing hovers over
        // one.
        const bool target = editor_ && editor_->dropChip() == control_;
        painter.setBrush(target ? withOpacity(Theme::running(), 0.18) : whiteAt(0.06));
        painter.drawRoundedRect(rect(), 7, 7);
        const QColor colour =
            place_ == SystemControlsRailEditor::Place::rail ? Theme::textPrimary(this) : Theme::textTertiary(this);
        drawSymbol(painter, symbolName(control_),
                   QRectF(kChipPadding, (height() - kChipSymbol) / 2.0, kChipSymbol, kChipSymbol), colour);
        painter.setFont(chipFont());
        painter.setPen(colour);
        painter.drawText(
            QRectF(kChipPadding + kChipSymbol + 4, 0, width() - kChipPadding * 2 - kChipSymbol - 4, height()),
            Qt::AlignLeft | Qt::AlignVCenter, title_);
    }
    // Remembers where the press began; dragBegins() gets it to decide whether a move counts as a
    // drag.
    void mousePressEvent(QMouseEvent* event) override { pressedAt_ = event->position().toPoint(); }
    void mouseMoveEvent(QMouseEvent* event) override {
        // The payload is the text from toString(), which takes() and the drop methods read back
        // with parseSystemControl(). The two must stay in step.
        if (dragBegins(event, pressedAt_) && editor_)
            editor_->drag().run(this, kControlDragType, std::string(toString(control_)), title_);
    }
    bool takesDrag(const QMimeData* data) const override { return editor_ && SystemControlsRailEditor::takes(data); }
    void markDrop(bool over) override {
        // Leaving clears the mark and entering sets it; the editor repaints the chips.
        if (editor_) editor_->setDropChip(over ? std::optional(control_) : std::nullopt);
    }
    bool takeDrop(const QMimeData* data) override { return editor_ && editor_->dropOnChip(control_, place_, data); }

private:
    QPointer<SystemControlsRailEditor> editor_;
    SystemControl control_;
    SystemControlsRailEditor::Place place_;
    QString title_;
    std::optional<QPoint> pressedAt_;
};

// The rail or the off shelf: a row of chips that takes drops outside them too. Only the shelf has
// an outline, blue while a drag is over it.
class ChipRow final : public ArrangeDropTarget {
public:
    ChipRow(SystemControlsRailEditor* editor, SystemControlsRailEditor::Place place,
            const std::vector<SystemControl>& controls, QWidget* parent)
        : ArrangeDropTarget(parent), editor_(editor), place_(place) {
        // The object names set here matter: setDropOffShelf() finds the row by "off-shelf", just
        // as setDropChip() finds chips by their "chip-" prefix.
        const bool shelf = place == SystemControlsRailEditor::Place::shelf;
        setObjectName(shelf ? QStringLiteral("off-shelf") : QStringLiteral("rail"));
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(shelf ? 4 : 0, shelf ? 4 : 0, shelf ? 4 : 0, shelf ? 4 : 0);
        row->setSpacing(5);
        for (SystemControl control : controls) row->addWidget(new Chip(editor, control, place, this));
        // An empty row still shows a text and keeps its minimum height, so there is always
        // somewhere to drop.
        if (controls.empty()) {
            auto* empty =
                new TextLabel(qs(shelf ? l10n::tr("Drop here to switch off") : l10n::tr("No buttons shown")),
                              Theme::scaledMonospacedFont(10, QFont::DemiBold), TextTone::tertiary, false, this);
            row->addWidget(empty, shelf ? 0 : 1);
        }
        // Takes up the rest of the width, keeping the chips together at the left.
        row->addStretch(1);
        setMinimumHeight(kRowMinimumHeight);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        if (place_ != SystemControlsRailEditor::Place::shelf) return;
        QPainter painter(this);
        const bool over = editor_ && editor_->dropOffShelf();
        paintDashedOutline(painter, rect(), over ? withOpacity(Theme::running(), 0.6) : whiteAt(0.07), 9);
    }
    bool takesDrag(const QMimeData* data) const override { return editor_ && SystemControlsRailEditor::takes(data); }
    void markDrop(bool over) override {
        // The rail draws no outline, so it has no hover state to report.
        if (editor_ && place_ == SystemControlsRailEditor::Place::shelf) editor_->setDropOffShelf(over);
    }
    bool takeDrop(const QMimeData* data) override { return editor_ && editor_->dropOnPlace(place_, data); }

private:
    QPointer<SystemControlsRailEditor> editor_;
    SystemControlsRailEditor::Place place_;
};

}  // namespace

SystemControlsRailEditor::SystemControlsRailEditor(SystemControlsModel& controls, ArrangeDrag& drag, QWidget* parent)
    : QWidget(parent), controls_(&controls), drag_(&drag) {
    setObjectName(QStringLiteral("rail-editor"));
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    // Needs layout_ to exist already, since it keeps a reference to it.
    content_ = std::make_unique<DragSafeContent>(
        *this, *layout_, &drag, 5, [this](QWidget& content, QVBoxLayout& stack) { fill(content, stack); });
    connect(&controls, &SystemControlsModel::changed, this, [this] { content_->schedule(); });
    // The first build is done at once, so the editor has its content when the constructor returns.
    content_->rebuild();
}

QString SystemControlsRailEditor::countText(size_t shown, size_t hidden) {
    // With 5 shown and none hidden the line reads "5 on"; with 5 and 2 it reads "5 on · 2 off".
    if (hidden == 0) return qs(l10n::tr("%lld on", {static_cast<long long>(shown)}));
    return qs(l10n::tr("%lld on · %lld off", {static_cast<long long>(shown), static_cast<long long>(hidden)}));
}

bool SystemControlsRailEditor::takes(const QMimeData* data) {
    auto raw = dragPayload(data, kControlDragType);
    // True only when the data has a payload of the control type and that payload names a known
    // control. The drop methods dereference both results on the strength of this test.
    return raw && parseSystemControl(*raw);
}

// A drop on a chip sets two things: the row's place decides on or off, and the target chip is
// passed to move() as the control to go before. Dropping on a shelf chip thus switches the button
// off and also asks for a new position.
bool SystemControlsRailEditor::dropOnChip(SystemControl target, Place place, const QMimeData* data) {
    if (!controls_ || !takes(data)) return false;
    const SystemControl dropped = *parseSystemControl(*dragPayload(data, kControlDragType));
    // Both calls may emit changed(), but the pending flag folds the requests into one rebuild
    // after the drag.
    controls_->setShown(dropped, place == Place::rail);
    controls_->move(dropped, target);
    return true;
}

// A drop beside the chips only switches the button on or off; no move is requested.
bool SystemControlsRailEditor::dropOnPlace(Place place, const QMimeData* data) {
    if (!controls_ || !takes(data)) return false;
    controls_->setShown(*parseSystemControl(*dragPayload(data, kControlDragType)), place == Place::rail);
    return true;
}

void SystemControlsRailEditor::setShown(SystemControl control, bool on) {
    if (controls_) controls_->setShown(control, on);
}

void SystemControlsRailEditor::setDropChip(std::optional<SystemControl> control) {
    // Drops repeated reports of the same target, so moving within one chip repaints nothing.
    if (control == dropChip_) return;
    dropChip_ = control;
    // All chips are updated because two can change at once: the one that loses the tint and the
    // one that gains it.
    for (QWidget* chip : findChildren<QWidget*>(QRegularExpression(QStringLiteral("^chip-")))) chip->update();
}

void SystemControlsRailEditor::setDropOffShelf(bool over) {
    if (over == dropOffShelf_) return;
    dropOffShelf_ = over;
    // Looked up each time, as a rebuild replaces the row and a kept pointer would go stale.
    if (auto* shelf = findChild<QWidget*>(QStringLiteral("off-shelf"))) shelf->update();
}

void SystemControlsRailEditor::fill(QWidget& content, QVBoxLayout& stack) {
    // If the model is gone, both rows come out empty and the count shows zero.
    const auto shown = controls_ ? controls_->shown() : std::vector<SystemControl>{};
    const auto hidden = controls_ ? controls_->hidden() : std::vector<SystemControl>{};

    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(6);
    titleRow->addWidget(new TextLabel(qs(l10n::tr("System controls buttons")), Theme::scaledFont(10.5, QFont::DemiBold),
                                      TextTone::secondary, false, &content));
    auto* hint = new TextLabel(qs(l10n::tr("Drag to reorder, drop below to switch off")),
                               Theme::scaledFont(10, QFont::Normal), TextTone::tertiary, false, &content);
    hint->setMinimumWidth(20);
    // The stretch gives the hint the spare width and pushes the count to the right end.
    titleRow->addWidget(hint, 1);
    const QFont countFont = Theme::scaledFont(10, QFont::Normal);
    auto* count = new TextLabel(countText(shown.size(), hidden.size()), countFont, TextTone::tertiary, false, &content);
    count->setObjectName(QStringLiteral("count"));
    titleRow->addWidget(count);
    stack.addLayout(titleRow);
    stack.addWidget(new ChipRow(this, Place::rail, shown, &content));
    stack.addWidget(new ChipRow(this, Place::shelf, hidden, &content));
}

}  // namespace corvane

#include "moc_SystemControlsRailEditor.cpp"
