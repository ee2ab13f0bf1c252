/*
 * Records a shortcut through an event filter that start() puts on the whole application and stop()
 * takes off. Between the two, key presses go from eventFilter() to handle(), which turns them into
 * a code and a modifier mask and then ignores, refuses or accepts the pair. Accepting stores and
 * emits the binding before recording stops. The row's look is rebuilt by refresh() from
 * recording_, binding_ and problem(), so a change to any of these has to be followed by a call to
 * it. Each suspendGrabs() needs its resumeGrabs(), which is why start(), stop() and the destructor
 * all test recording_.
 */
#include "CorvaneApp/Settings/HotkeyRecorder.hpp"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QVBoxLayout>

#include "CorvaneApp/Settings/Look/LookControls.hpp"
#include "CorvaneApp/Settings/Look/LookFocus.hpp"
#include "CorvaneApp/Settings/Look/LookLabels.hpp"
#include "CorvaneApp/Views/ProblemCard.hpp"
#include "IslandKit/Support/QtText.hpp"
#include "IslandKit/Theme/Clickable.hpp"
#include "IslandKit/Theme/Theme.hpp"
#include "Text/Localization.hpp"

namespace corvane {

// The chip that shows the shortcut, with a running-coloured border while recording.
class ShortcutChip final : public QAbstractButton {
public:
    explicit ShortcutChip(QWidget* parent) : QAbstractButton(parent) {
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        LookFocus::attach(this, 7);
        Clickable::attach(this);
    }
    void setRecording(bool recording) {
        recording_ = recording;
        update();
    }
    QSize sizeHint() const override { return LookChip::measure(text(), false); }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        LookChip::draw(painter, QRectF(rect()), text(), false);
        if (!recording_) return;
        // LookChip::draw() restores the painter it was given, so antialiasing has to be turned on
        // again for the border.
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(Theme::running(), 1));
        painter.setBrush(Qt::NoBrush);
        // The half-pixel inset keeps the 1-wide pen inside the widget: in a chip 60 wide the path
        // runs from 0.5 to 59.5 and the stroke covers 0 to 60.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 7, 7);
    }

private:
    bool recording_ = false;
};

HotkeyRecorder::HotkeyRecorder(const QString& title, Binding binding, Conflict conflict, QWidget* parent)
    : LookRowBox(parent), binding_(binding), conflict_(std::move(conflict)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    auto* line = new QHBoxLayout();
    line->setSpacing(12);
    title_ = new LookText(title, 12, QFont::Normal, Theme::textPrimary(), this);
    line->addWidget(title_);
    line->addStretch(1);
    line->addSpacing(8);
    cancel_ = new LookButton(qs(l10n::tr("Cancel")), {}, this);
    line->addWidget(cancel_);
    chip_ = new ShortcutChip(this);
    // The chip's name says only the keys: a screen reader walking a list of them says what each
    // one is for from the row's title.
    chip_->setAccessibleDescription(title);
    line->addWidget(chip_);
    column->addLayout(line);
    connect(cancel_, &QAbstractButton::clicked, this, &HotkeyRecorder::stop);
    // A mouse click toggles recording, but Space on the focused chip cannot end it: the filter
    // takes that press first and handle() refuses it as a key without a modifier.
    connect(chip_, &QAbstractButton::clicked, this, [this] {
        if (recording_)
            stop();
        else
            start();
    });
    // Needs title, button and chip in place, and already asks conflict_ about the initial binding,
    // so a clash shows from the start.
    refresh();
}

// Undoes the application-wide effects of start() without calling stop(), so neither
// onRecordingChanged nor refresh() runs while the row is being destroyed.
HotkeyRecorder::~HotkeyRecorder() {
    if (!recording_) return;
    qApp->removeEventFilter(this);
    if (center_) center_->resumeGrabs();
}

// Leaves lastRejection_ alone, so a refusal on show stays in front of any clash the new binding
// has.
void HotkeyRecorder::setBinding(const Binding& binding) {
    binding_ = binding;
    refresh();
}

std::optional<std::string> HotkeyRecorder::problem() const {
    if (lastRejection_) return lastRejection_;
    if (conflict_) return conflict_(binding_);
    return std::nullopt;
}

QString HotkeyRecorder::chipText() const {
    return recording_ ? qs(l10n::tr("Press keys…")) : qs(binding_.displayName());
}

void HotkeyRecorder::start() {
    if (recording_) return;
    lastRejection_.reset();
    // Set before the callback below, so a start() made from inside it returns at once.
    recording_ = true;
    qApp->installEventFilter(this);
    if (center_) center_->suspendGrabs();
    if (onRecordingChanged) onRecordingChanged(true);
    refresh();
}

void HotkeyRecorder::stop() {
    if (!recording_) return;
    qApp->removeEventFilter(this);
    // Cleared before the callback, so a nested stop() does nothing and the grabs are resumed only
    // once per recording.
    recording_ = false;
    if (center_) center_->resumeGrabs();
    if (onRecordingChanged) onRecordingChanged(false);
    refresh();
}

// Turns the Qt key into the name the table uses, then searches the table backwards from name to
// code. Qt's codes for A to Z and 0 to 9 equal their ASCII characters, so Qt::Key_A becomes "A".
// Return and keypad Enter share one name and so one code; Space skips the table.
std::optional<uint32_t> HotkeyRecorder::keyCode(int qtKey) {
    std::string name;
    if ((qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) || (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9))
        name = std::string(1, char(qtKey));
    else if (qtKey == Qt::Key_Left)
        name = "←";
    else if (qtKey == Qt::Key_Right)
        name = "→";
    else if (qtKey == Qt::Key_Up)
        name = "↑";
    else if (qtKey == Qt::Key_Down)
        name = "↓";
    else if (qtKey == Qt::Key_Return || qtKey == Qt::Key_Enter)
        name = "↩";
    else if (qtKey == Qt::Key_Backspace)
        name = "⌫";
    else if (qtKey == Qt::Key_Space)
        return 49;
    else
        return std::nullopt;
    for (const auto& [code, keyName] : Binding::keyNames())
        if (keyName == name) return code;
    return std::nullopt;
}

// Qt's Meta modifier is the Super key here and becomes kCommand. Modifiers not listed, such as the
// keypad flag, are dropped and cannot make a bare key look modified.
uint32_t HotkeyRecorder::modifierMask(Qt::KeyboardModifiers modifiers) {
    uint32_t mask = 0;
    if (modifiers & Qt::MetaModifier) mask |= Binding::kCommand;
    if (modifiers & Qt::ShiftModifier) mask |= Binding::kShift;
    if (modifiers & Qt::AltModifier) mask |= Binding::kOption;
    if (modifiers & Qt::ControlModifier) mask |= Binding::kControl;
    return mask;
}

void HotkeyRecorder::handle(int qtKey, Qt::KeyboardModifiers modifiers) {
    if (!recording_) return;
    uint32_t mask = modifierMask(modifiers);
    // Only a bare Escape cancels. With a modifier it falls through to keyCode(), which has no name
    // for it, and is ignored.
    if (qtKey == Qt::Key_Escape && mask == 0) {
        stop();
        return;
    }
    auto code = keyCode(qtKey);
    if (!code) return;  // a modifier on its own, or a key the shortcut table cannot name
    if (mask == 0) {
        lastRejection_ =
            l10n::tr("Add a modifier — Super, Alt, Ctrl or Shift. A key on its own would be taken from every app.");
        refresh();
        return;
    }
    if (mask == Binding::kShift) {
        lastRejection_ = l10n::tr("Shift on its own types capitals — add Super, Alt or Ctrl.");
        refresh();
        return;
    }
    binding_ = Binding{*code, mask};
    lastRejection_.reset();
    // Listeners hear of the new shortcut while recording is still on and the grabs are still
    // suspended; stop() resumes them afterwards.
    emit bindingChanged(binding_);
    stop();
    refresh();
}

bool HotkeyRecorder::eventFilter(QObject* watched, QEvent* event) {
    if (recording_ && (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride)) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Tab and Shift+Tab still move the keyboard on: recording ends as it leaves the recorder.
        const bool moves = (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) &&
                           !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
        if (moves) {
            // Qt sends a ShortcutOverride ahead of the press it belongs to, so recording ends only
            // at the press itself.
            if (event->type() == QEvent::KeyPress) stop();
            return false;
        }
        // Both events are swallowed but only the press is handled, or one keystroke would be
        // processed twice.
        if (event->type() == QEvent::KeyPress) handle(key->key(), key->modifiers());
        return true;
    }
    // Without this a focused control could get the release of a press it never saw.
    if (recording_ && event->type() == QEvent::KeyRelease) return true;
    return LookRowBox::eventFilter(watched, event);
}

void HotkeyRecorder::hideEvent(QHideEvent* event) {
    // A hidden row must not keep swallowing the application's keys or hold the grabs suspended.
    stop();
    LookRowBox::hideEvent(event);
}

void HotkeyRecorder::refresh() {
    cancel_->setVisible(recording_);
    chip_->setText(chipText());
    chip_->setRecording(recording_);
    chip_->updateGeometry();
    chip_->setAccessibleName(recording_
                                 ? qs(l10n::tr("Recording. Press the keys you want."))
                                 : qs(l10n::tr("Shortcut, %@. Activate to change it.", {binding_.spokenName()})));
    std::optional<std::string> sentence = problem();
    std::string shown = card_ ? card_->fields().sentence : std::string();
    // An unchanged sentence keeps its card, so repeated refreshes do not rebuild it.
    if (sentence && card_ && shown == *sentence) return;
    // Deleting a null card is harmless, and the QPointer reads null afterwards, so returning
    // without a new card leaves no dangling pointer.
    delete card_;
    if (!sentence) return;
    card_ = new ProblemCard({"exclamationmark.circle", *sentence, ProblemCard::Tone::needs}, this);
    layout()->addWidget(card_);
}

}  // namespace corvane

#include "moc_HotkeyRecorder.cpp"
