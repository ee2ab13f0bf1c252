/*
 * Builds the home tab's sound card and keeps it in step with the audio models. Each model signal
 * ends in refresh(), which has rebuildTop() replace the header, chooser, spacer and note while the
 * console widget is kept and put back last. A click on the device control flips the choosing
 * state, and a click on a chooser row selects that output and closes the list. One animation value
 * from 0 to 1 sets how far the chooser is unfolded, and it outlives the widgets it sizes, so a
 * rebuild in mid-motion carries on at the same height.
 */
#include "CorvaneApp/Widgets/Sound/Views/SoundViews.hpp"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <cmath>

#include "CorvaneApp/Widgets/Sound/AppVolumeModel.hpp"
#include "CorvaneApp/Widgets/Sound/AudioOutputModel.hpp"
#include "CorvaneApp/Widgets/Sound/SoundWidgetModel.hpp"
#include "CorvaneApp/Widgets/Sound/Views/SoundSurroundings.hpp"
#include "CorvaneApp/Widgets/WidgetViews/CardHeader.hpp"
#include "CorvaneApp/Widgets/WidgetViews/WidgetViewKit.hpp"
#include "IslandKit/Motion/MotionAnimation.hpp"
#include "IslandKit/Support/QtText.hpp"
#include "IslandKit/Symbols/SymbolPainter.hpp"
#include "IslandKit/Theme/Clickable.hpp"
#include "IslandKit/Theme/Theme.hpp"
#include "Text/Localization.hpp"

namespace corvane {

namespace {

// Size hints and painting both take the font from here; measuring with another font would cut the
// name too early or leave a gap.
QFont deviceFont(bool stacked) { return Theme::scaledFont(stacked ? 12 : 10.5, QFont::Medium); }

// A row of the chooser speaks as a button that is selected for the current output.
class ChoiceAccessible final : public QAccessibleWidget {
public:
    explicit ChoiceAccessible(OutputChoiceRow* row) : QAccessibleWidget(row, QAccessible::Button), row_(row) {}
    // The base state knows nothing of outputs, so the selection is added on top of it: the row of
    // the current output reads as selected.
    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.selectable = true;
        state.selected = row_->choice().isCurrent;
        return state;
    }
    QString text(QAccessible::Text type) const override {
        if (type == QAccessible::Name) return qs(row_->choice().name);
        if (type == QAccessible::Description) return row_->toolTip();
        return QAccessibleWidget::text(type);
    }
    QStringList actionNames() const override { return {pressAction()}; }
    // Goes through click(), so a press from a screen reader emits the same clicked signal as the
    // mouse and ends in the same choose callback.
    void doAction(const QString& name) override {
        if (name == pressAction()) row_->click();
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    OutputChoiceRow* row_;
};

// Qt asks this factory about objects of other classes too; null for those lets it try the next
// factory.
QAccessibleInterface* choiceFactory(const QString&, QObject* object) {
    if (auto* row = qobject_cast<OutputChoiceRow*>(object)) return new ChoiceAccessible(row);
    return nullptr;
}

}  // namespace

// --- Device control

OutputDeviceControl::OutputDeviceControl(QString device, bool canSwitch, bool isChoosing, bool stacked, QWidget* parent)
    : QAbstractButton(parent),
      device_(std::move(device)),
      canSwitch_(canSwitch),
      isChoosing_(isChoosing),
      stacked_(stacked) {
    // The control takes focus neither by Tab nor by a click.
    setFocusPolicy(Qt::NoFocus);
    setText(device_);
    const std::string name = device_.toStdString();
    if (canSwitch_) {
        Clickable::attach(this);
        setToolTip(qs(l10n::tr(isChoosing_ ? "Close the list of outputs" : "Choose where sound plays")));
        setAccessibleName(qs(l10n::tr("Output: %@", {name})));
        setAccessibleDescription(
            qs(l10n::tr(isChoosing_ ? "Closes the list of outputs" : "Opens the list of outputs")));
    } else {
        // With nothing to switch to, the control reads as plain text: no click behaviour is
        // attached and its spoken name is the bare device name.
        setToolTip(qs(l10n::tr("Playing through %@", {name})));
        setAccessibleName(device_);
    }
    // Stacked, the row takes the full width on offer. As a pill it may shrink below its hint,
    // eliding the name, but does not grow past it.
    setSizePolicy(stacked_ ? QSizePolicy::Expanding : QSizePolicy::Maximum, QSizePolicy::Fixed);
}

QString OutputDeviceControl::chevron() const {
    if (!canSwitch_) return {};
    return isChoosing_ ? QStringLiteral("chevron.up") : QStringLiteral("chevron.down");
}

QSize OutputDeviceControl::sizeHint() const {
    const QFontMetricsF metrics(deviceFont(stacked_));
    const double name = std::ceil(metrics.horizontalAdvance(device_));
    if (stacked_) return {int(10 + 10 + 7 + name + 4 + 9 + 10), 32};
    const double chevronWidth = canSwitch_ ? 4 + 8 : 0;
    return {int(std::ceil(name + chevronWidth + (canSwitch_ ? 16 : 0))), 20};
}

QSize OutputDeviceControl::minimumSizeHint() const { return {stacked_ ? 60 : 30, stacked_ ? 32 : 20}; }

// A press on a control that cannot switch is not taken as a button press, so it never emits
// clicked from the mouse.
bool OutputDeviceControl::hitButton(const QPoint& position) const {
    return canSwitch_ && QAbstractButton::hitButton(position);
}

void OutputDeviceControl::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = rect();
    const double fill = isChoosing_ ? 0.12 : 0.06;
    const QFont font = deviceFont(stacked_);
    const QColor secondary = Theme::textSecondary(this);
    const QColor tertiary = Theme::textTertiary(this);
    if (stacked_) {
        QPainterPath ground;
        ground.addRoundedRect(bounds, 9, 9);
        painter.fillPath(ground, whiteAt(fill));
        double x = 10;
        drawSymbol(painter, "hifispeaker.fill", QRectF(x, (bounds.height() - 10) / 2, 10, 10), tertiary);
        x += 10 + 7;
        const double chevronSide = canSwitch_ ? 8.5 : 0;
        // What is left for the name after the icon, the margins and the chevron: at the minimum
        // width of 60 with a chevron, 60-27-10-12.5 = 10.5. The floor of zero keeps a narrower
        // widget from giving a negative width.
        const double nameWidth = std::max(0.0, bounds.width() - x - 10 - (canSwitch_ ? 4 + chevronSide : 0));
        painter.setFont(font);
        painter.setPen(secondary);
        painter.drawText(QRectF(x, 0, nameWidth, bounds.height()), Qt::AlignLeft | Qt::AlignVCenter,
                         elided(font, device_, nameWidth));
        if (canSwitch_)
            drawSymbol(painter, chevron().toStdString(),
                       QRectF(bounds.width() - 10 - chevronSide, (bounds.height() - chevronSide) / 2, chevronSide,
                              chevronSide),
                       tertiary);
        return;
    }
    if (canSwitch_) {
        QPainterPath capsule;
        capsule.addRoundedRect(bounds, bounds.height() / 2, bounds.height() / 2);
        painter.fillPath(capsule, whiteAt(fill));
    }
    // The padding belongs to the capsule; without one the name starts flush with the widget's
    // edge.
    const double padding = canSwitch_ ? 8 : 0;
    const double chevronSide = 7.5;
    const double nameWidth = std::max(0.0, bounds.width() - 2 * padding - (canSwitch_ ? 4 + chevronSide : 0));
    painter.setFont(font);
    painter.setPen(secondary);
    painter.drawText(QRectF(padding, 0, nameWidth, bounds.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     elided(font, device_, nameWidth));
    if (canSwitch_)
        drawSymbol(painter, chevron().toStdString(),
                   QRectF(bounds.width() - padding - chevronSide, (bounds.height() - chevronSide) / 2, chevronSide,
                          chevronSide),
                   tertiary);
}

// --- Header

SoundCardHeader::SoundCardHeader(Fields fields, QWidget* parent) : QWidget(parent), fields_(std::move(fields)) {
    // The control is created without a parent because its place depends on the layout: stacked, it
    // becomes a child of this widget in a line of its own, otherwise it is handed to the
    // CardHeader. With no device there is no control and just the title shows.
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    const QString title = qs(l10n::tr("Sound"));
    if (fields_.device) {
        control_ = new OutputDeviceControl(qs(*fields_.device), fields_.canSwitch, fields_.isChoosing, fields_.stacked);
        // The connection keeps its own copy of the callback, which may be empty and is tested
        // before the call.
        auto toggle = fields_.toggle;
        // With a single output the name is no button.
        if (fields_.canSwitch)
            connect(control_, &QAbstractButton::clicked, this, [toggle] {
                if (toggle) toggle();
            });
    }
    if (fields_.stacked && control_) {
        header_ = new CardHeader("speaker.wave.2.fill", title, nullptr, this);
        column->addWidget(header_);
        control_->setParent(this);
        column->addWidget(control_);
    } else {
        header_ = new CardHeader("speaker.wave.2.fill", title, control_, this);
        column->addWidget(header_);
    }
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

// --- Chooser

OutputChoiceRow::OutputChoiceRow(OutputChoice choice, QWidget* parent)
    : QAbstractButton(parent), choice_(std::move(choice)) {
    // The static initialiser runs once per process, so the first row installs the accessibility
    // factory and later rows skip it.
    static const bool installed = [] {
        QAccessible::installFactory(&choiceFactory);
        return true;
    }();
    (void)installed;
    setFocusPolicy(Qt::NoFocus);
    setText(qs(choice_.name));
    Clickable::attach(this);
    setToolTip(qs(l10n::tr(choice_.isCurrent ? "Playing through %@" : "Switch to %@", {choice_.name})));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// The current row is set in a heavier, wider weight, so the hint must measure with the same weight
// that paintEvent uses. A name 90.2 wide gives 16+8+90.2+6 = 120.2, rounded up to 121.
QSize OutputChoiceRow::sizeHint() const {
    const QFontMetricsF metrics(Theme::scaledFont(11, choice_.isCurrent ? QFont::DemiBold : QFont::Normal));
    return {int(std::ceil(16 + 8 + metrics.horizontalAdvance(text()) + 6)), int(std::ceil(metrics.height() + 8))};
}

// The width may shrink to 40, which leaves 10 for an elided name, but the height never drops below
// a full line.
QSize OutputChoiceRow::minimumSizeHint() const { return {40, sizeHint().height()}; }

void OutputChoiceRow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = rect();
    if (choice_.isCurrent) {
        QPainterPath ground;
        ground.addRoundedRect(bounds, 7, 7);
        painter.fillPath(ground, whiteAt(0.06));
    }
    // The mark is centred in a 16-wide column, at x = 3.5. The column stays reserved on rows
    // without a mark, so the names line up.
    if (choice_.isCurrent)
        drawSymbol(painter, "checkmark", QRectF((16 - 9) / 2.0, (bounds.height() - 9) / 2, 9, 9), Theme::running());
    const QFont font = Theme::scaledFont(11, choice_.isCurrent ? QFont::DemiBold : QFont::Normal);
    const double x = 16 + 8;
    const double width = std::max(0.0, bounds.width() - x - 6);
    painter.setFont(font);
    painter.setPen(choice_.isCurrent ? Theme::textPrimary(this) : Theme::textSecondary(this));
    painter.drawText(QRectF(x, 0, width, bounds.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     elided(font, text(), width));
}

OutputDeviceList::OutputDeviceList(std::vector<OutputChoice> choices, std::function<void(const std::string&)> choose,
                                   QWidget* parent)
    : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 2);
    column->setSpacing(2);
    for (auto& choice : choices) {
        auto* row = new OutputChoiceRow(choice, this);
        // The id is copied into the connection, since the loop's choice belongs to a vector that
        // is gone once the constructor returns.
        const std::string id = choice.id;
        connect(row, &QAbstractButton::clicked, this, [choose, id] {
            if (choose) choose(id);
        });
        // These pointers are for lookup; the rows are children of this widget and are deleted with
        // it.
        rows_.push_back(row);
        column->addWidget(row);
    }
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

// --- Own volume note

OwnVolumeNote::OwnVolumeNote(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    label_ = new TextLabel(sentence(), Theme::scaledFont(11, QFont::Normal), TextTone::tertiary, true, this);
    layout->addWidget(label_);
}

// Translated at the first call and kept for the rest of the process, so the returned reference
// stays valid.
const QString& OwnVolumeNote::sentence() {
    static const QString text = qs(l10n::tr("This output's volume is set on the device itself."));
    return text;
}

// --- The card

bool SoundSectionView::hasSomethingToShow(const SoundModels& models) {
    // A null model counts as having nothing: no row, no device name and no application place.
    const bool hasRow = models.output && models.output->hasRow();
    const bool hasName = models.output && models.output->currentDeviceName().has_value();
    bool anyPlace = false;
    if (models.mixer)
        anyPlace =
            !SoundCardRules::places(models.mixer->rows(), models.mixer->recentlyQuiet(), models.mixer->playingAppId())
                 .shown.empty();
    return !SoundCardRules::drawsNothing(hasRow, anyPlace, hasName);
}

std::vector<OutputChoice> SoundSectionView::choices(const AudioOutputModel& output) {
    std::vector<OutputChoice> list;
    // The current UID is tested before it is read, so without a current output no choice is marked
    // as current.
    for (const auto& device : SoundCardRules::chooserOrder(output.devices(), output.currentUID()))
        list.push_back({device.uid, device.name, output.currentUID() && *output.currentUID() == device.uid});
    return list;
}

// The order matters: rebuildTop() uses the card, the console, the animation and fillsRow_, so all
// of them are set before its first call. The signals are connected last.
SoundSectionView::SoundSectionView(SoundModels models, QWidget* parent)
    : QWidget(parent), models_(models), output_(models.output), mixer_(models.mixer) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    inner_ = new QWidget;
    content_ = new QVBoxLayout(inner_);
    content_->setContentsMargins(0, 0, 0, 0);
    content_->setSpacing(10);
    card_ = SoundSurroundings::homeCard(inner_, this);
    outer->addWidget(card_);
    console_ = new FaderConsoleView(models_, inner_);
    opening_ = new MotionAnimation(0, this);
    connect(opening_, &QVariantAnimation::valueChanged, this, [this] {
        if (!chooserHolder_) return;
        const double full = chooser_ ? chooser_->sizeHint().height() : 0;
        // The height follows the animation: at 0.5 a list 120 high shows 60. A curve that dips
        // below zero is held at a height of 0.
        chooserHolder_->setFixedHeight(int(std::round(std::max(0.0, opening_->value()) * full)));
    });
    connect(opening_, &QVariantAnimation::finished, this, [this] {
        // When the fold-away ends, this rebuild removes the holder that was kept for it. After an
        // opening, choosing_ is true and nothing is rebuilt.
        if (!choosing_ && chooserHolder_) rebuildTop();
    });
    fillsRow_ = SoundSurroundings::fillsRow(this);
    deviceCount_ = output_ ? choices(*output_).size() : 0;
    rebuildTop();
    if (auto* output = models.output) {
        for (auto signal :
             {&AudioOutputModel::devicesChanged, &AudioOutputModel::currentChanged, &AudioOutputModel::volumeChanged})
            connect(output, signal, this, &SoundSectionView::refresh);
    }
    if (auto* mixer = models.mixer) {
        for (auto signal : {&AppVolumeModel::appsChanged, &AppVolumeModel::recentlyQuietChanged,
                            &AppVolumeModel::playingAppIdChanged})
            connect(mixer, signal, this, &SoundSectionView::refresh);
    }
}

SoundSectionView::~SoundSectionView() = default;

// Going from two outputs to one closes the chooser without animation. The jump comes before the
// rebuild, which reads the animation value. With two or more outputs left an open chooser stays
// open and just gets new rows.
void SoundSectionView::refresh() {
    const size_t count = output_ ? choices(*output_).size() : 0;
    // Fewer than two outputs left: nothing to choose between.
    if (count != deviceCount_ && count <= 1) {
        choosing_ = false;
        opening_->jumpTo(0);
    }
    deviceCount_ = count;
    rebuildTop();
}

void SoundSectionView::rebuildTop() {
    // The guarded pointers turn null when a model is destroyed, while models_ keeps the raw
    // address. Passing the raw pointer only while its guard is set keeps a dead model from being
    // read.
    SoundModels models{output_ ? models_.output : nullptr, mixer_ ? models_.mixer : nullptr, models_.sound};
    const bool shows = hasSomethingToShow(models);
    card_->setVisible(shows);
    for (QWidget* old : {static_cast<QWidget*>(header_), chooserHolder_, spacer_, static_cast<QWidget*>(note_)})
        if (old) {
            content_->removeWidget(old);
            old->hide();
            // A rebuild can run inside the clicked signal of a button being replaced here, so
            // deletion waits for the event loop. Hiding it at once keeps the old widget from
            // showing beside its successor.
            old->deleteLater();
        }
    header_ = nullptr;
    // Cleared at once because the animation's slots test this pointer; chooser_ is a child of the
    // holder and goes with it.
    chooserHolder_ = nullptr;
    chooser_ = nullptr;
    spacer_ = nullptr;
    note_ = nullptr;
    content_->removeWidget(console_);
    QWidget* inner = inner_;

    const std::vector<OutputChoice> list = output_ ? choices(*output_) : std::vector<OutputChoice>{};
    SoundCardHeader::Fields fields;
    if (output_) fields.device = output_->currentDeviceName();
    fields.canSwitch = list.size() > 1;
    fields.isChoosing = choosing_;
    fields.stacked = fillsRow_;
    QPointer<SoundSectionView> self(this);
    // The guarded pointer makes a late call do nothing once the card is gone.
    fields.toggle = [self] {
        if (self) self->setChoosing(!self->choosing_);
    };
    header_ = new SoundCardHeader(std::move(fields), inner);
    content_->addWidget(header_);
    // A closing chooser stays while it folds away.
    if ((choosing_ || opening_->value() > 0.001) && list.size() >= 2) {
        chooserHolder_ = new QWidget(inner);
        auto* holder = new QVBoxLayout(chooserHolder_);
        holder->setContentsMargins(0, 0, 0, 0);
        chooser_ = new OutputDeviceList(
            list,
            [self](const std::string& uid) {
                if (self) self->choose(uid);
            },
            chooserHolder_);
        holder->addWidget(chooser_, 0, Qt::AlignTop);
        chooserHolder_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        // A rebuild during the motion starts at the height already reached: at 0.25 a list 80 high
        // gets 20. The clamp holds values past either end to 0 or the full height.
        chooserHolder_->setFixedHeight(
            int(std::round(std::clamp(opening_->value(), 0.0, 1.0) * chooser_->sizeHint().height())));
        content_->addWidget(chooserHolder_);
    }
    if (fillsRow_) {
        // In a shared row the spacer takes up the spare height, which pushes the note and the
        // console to the bottom.
        spacer_ = new QWidget(inner);
        spacer_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
        spacer_->setMinimumHeight(0);
        content_->addWidget(spacer_);
    }
    bool anyPlace = false;
    if (mixer_)
        anyPlace =
            !SoundCardRules::places(mixer_->rows(), mixer_->recentlyQuiet(), mixer_->playingAppId()).shown.empty();
    // Any application place holds the note back, even when the output reports no volume.
    if (output_ && !output_->volume() && !anyPlace) {
        note_ = new OwnVolumeNote(inner);
        content_->addWidget(note_);
    }
    content_->addWidget(console_);
}

// The state is set first because rebuildTop() puts it in the header. The animation starts before
// the rebuild: on a hidden card it jumps to its end, so a close drops the list at once. On a
// visible card the value is still near 1, so the list stays while it folds.
void SoundSectionView::setChoosing(bool choosing) {
    if (choosing == choosing_) return;
    choosing_ = choosing;
    animateChooser(choosing_);
    rebuildTop();
}

void SoundSectionView::animateChooser(bool open) {
    const double target = open ? 1 : 0;
    if (!isVisible()) {
        opening_->jumpTo(target);
        return;
    }
    opening_->animateTo(target, SoundSurroundings::chooserCurve(SoundSurroundings::reducesMotion(this)));
}

// The device is looked up again by UID, as the list may have changed since the row was built. If
// it is gone, nothing is selected and the chooser still closes.
void SoundSectionView::choose(const std::string& uid) {
    if (output_) {
        for (const auto& device : SoundCardRules::chooserOrder(output_->devices(), output_->currentUID()))
            if (device.uid == uid) {
                output_->select(device);
                break;
            }
    }
    setChoosing(false);
}

void SoundSectionView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // The chooser closes without animation, so the card comes back with the list shut.
    if (choosing_) {
        choosing_ = false;
        opening_->jumpTo(0);
        rebuildTop();
    }
}

void SoundSectionView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The card may have been placed elsewhere since it was built, so the question is asked again
    // on show; a rebuild follows only when the answer changed.
    const bool fills = SoundSurroundings::fillsRow(this);
    if (fills != fillsRow_) {
        fillsRow_ = fills;
        rebuildTop();
    }
}

}  // namespace corvane

#include "moc_SoundViews.cpp"
