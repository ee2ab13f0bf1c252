/*
 * Draws a speaker's name as clickable text and keeps a rename popover in step with the library's
 * renaming. A click only writes the call and entry to the library; follow() answers
 * renamingChanged and opens or closes the popover to match. A popover that goes away by itself
 * reports through closed(), which clears the renaming if it still names this line. Cancel in the
 * form clears the same renaming, while saving hands the names to the library together with the
 * call.
 */
#include "CorvaneApp/Meetings/Naming/CallTranscriptName.hpp"

#include <QEvent>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QVBoxLayout>
#include <cmath>

#include "CorvaneApp/Meetings/CallViews/CallsLook.hpp"
#include "CorvaneApp/Meetings/Naming/CallNotesNaming.hpp"
#include "CorvaneApp/Meetings/Naming/CallVoiceRename.hpp"
#include "IslandKit/Theme/Clickable.hpp"
#include "IslandKit/Theme/Theme.hpp"
#include "Text/Localization.hpp"

namespace corvane {

namespace {

constexpr double popoverWidth = 236;
constexpr int popoverGap = 6;

QFont nameFont() { return Theme::scaledFont(12.5, QFont::DemiBold); }

// The popup window that holds the form; when it closes it tells its name chip.
class RenamePopover final : public QWidget {
public:
    RenamePopover(std::function<void()> closed, QWidget* parent)
        : QWidget(parent, Qt::Popup | Qt::FramelessWindowHint), closed_(std::move(closed)) {
        setAttribute(Qt::WA_TranslucentBackground);
        // Closing also deletes the popover, so its owner holds it in a QPointer and nobody deletes
        // it after close().
        setAttribute(Qt::WA_DeleteOnClose);
    }

protected:
    void hideEvent(QHideEvent* event) override {
        QWidget::hideEvent(event);
        // The callback is moved out before it runs, so it is called at most once, even if it leads
        // to another hide.
        if (auto closed = std::exchange(closed_, {})) closed();
    }

private:
    std::function<void()> closed_;
};

}  // namespace

CallNotesRename::CallNotesRename(CallNotesLibrary* library, CallNotesLibrary::Call call, int64_t voice, QWidget* parent)
    : QWidget(parent) {
    setAttribute(Qt::WA_TranslucentBackground);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The form's callbacks hold the library weakly: if it is gone when a button is pressed, they
    // do nothing.
    QPointer<CallNotesLibrary> held(library);
    form_ = new CallVoiceRename(
        call.record, voice, popoverWidth,
        [held] {
            if (held) held->setRenaming(std::nullopt);
        },
        [held, call](const std::vector<MeetingVoiceName>& names) {
            if (held) held->name(call, names);
        },
        this);
    layout->addWidget(form_);
}

void CallNotesRename::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    QPainterPath shape;
    // The half-point inset keeps the whole 1-point border inside the widget, since the stroke is
    // centred on its path.
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    painter.fillPath(shape, CallNotesNaming::card());
    QColor border(255, 255, 255);
    border.setAlphaF(0.1f);
    painter.strokePath(shape, QPen(border, 1));
}

CallTranscriptName::CallTranscriptName(CallNotesLibrary* library, CallNotesLibrary::Call call, int64_t voice,
                                       int64_t entry, std::string name, CallPeople::Seat seat, QWidget* parent)
    : QAbstractButton(parent), library_(library), call_(std::move(call)), voice_(voice), entry_(entry), seat_(seat) {
    setText(QString::fromStdString(MeetingRecord::shownLabel(name)));
    setAccessibleName(text());
    const QString hint = QString::fromStdString(l10n::tr("Say who this is"));
    setToolTip(hint);
    setAccessibleDescription(hint);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAttribute(Qt::WA_Hover);
    Clickable::attach(this);
    // The popover is not opened here. The library's state comes first, so that a renaming set from
    // elsewhere and one set by a click take the same path through follow().
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (library_) library_->setRenaming(CallNotesLibrary::Renaming{call_.name(), entry_});
    });
    if (library_) connect(library_, &CallNotesLibrary::renamingChanged, this, &CallTranscriptName::follow);
}

CallTranscriptName::~CallTranscriptName() {
    if (popover_) {
        // The popover goes with its line, and says so as it closes.
        popover_->setParent(nullptr);
        delete popover_.data();
    }
}

// Both the call and the entry must match, so a voice that speaks on several lines gets the popover
// on one of them: with entry 7 being renamed, its line at entry 9 answers false. Without a library
// or a renaming the answer is false too.
bool CallTranscriptName::namesThisLine() const {
    if (!library_ || !library_->renaming()) return false;
    const auto& renaming = *library_->renaming();
    return renaming.call == call_.name() && renaming.entry == entry_;
}

QSize CallTranscriptName::sizeHint() const {
    const QFontMetricsF metrics(nameFont());
    // Rounded up so that the last letter is not cut: an advance of 61.2 asks for 62.
    return {static_cast<int>(std::ceil(metrics.horizontalAdvance(text()))),
            static_cast<int>(std::ceil(metrics.height()))};
}

void CallTranscriptName::enterEvent(QEnterEvent* event) {
    hovered_ = true;
    update();
    QAbstractButton::enterEvent(event);
}

void CallTranscriptName::leaveEvent(QEvent* event) {
    hovered_ = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void CallTranscriptName::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QColor ink = CallsLook::colour(seat_);
    QFont font = nameFont();
    painter.setFont(font);
    painter.setPen(ink);
    painter.drawText(QRectF(rect()), Qt::AlignLeft | Qt::AlignVCenter, text());
    if (hovered_) {
        const QFontMetricsF metrics(font);
        QColor line = ink;
        line.setAlphaF(0.55f);
        // The text is centred vertically, so its baseline has to be worked out before the
        // underline is placed: with height 16, ascent 12 and descent 4 it lies at 12, and an
        // underline position of 1 puts the line at 13.
        const double y = (height() + metrics.ascent() - metrics.descent()) / 2.0 + metrics.underlinePos();
        painter.setPen(QPen(line, std::max(1.0, metrics.lineWidth())));
        painter.drawLine(QPointF(0, y), QPointF(metrics.horizontalAdvance(text()), y));
    }
}

// Safe to call on any change of the renaming: an open popover is not opened twice, and a line
// without one has nothing to close. Closing runs through the popover's hide event into closed(),
// which resets popover_.
void CallTranscriptName::follow() {
    const bool shown = namesThisLine();
    if (shown && !popover_) open();
    if (!shown && popover_) popover_->close();
}

void CallTranscriptName::open() {
    QPointer<CallTranscriptName> self(this);
    auto* popover = new RenamePopover(
        [self] {
            if (self) self->closed();
        },
        this);
    auto* layout = new QVBoxLayout(popover);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new CallNotesRename(library_, call_, voice_, popover));
    // The size has to be settled before the position, which is computed from the popover's width
    // and height.
    popover->adjustSize();
    // Beside the name on its trailing side, centred on it, kept on the screen.
    QPoint at = mapToGlobal(QPoint(width() + popoverGap, height() / 2 - popover->height() / 2));
    if (QScreen* screen = this->screen()) {
        const QRect room = screen->availableGeometry();
        // Only the right edge limits x: with the room's right at 1439 and a width of 236, x is at
        // most 1203.
        at.setX(std::min(at.x(), room.right() - popover->width()));
        // The inner max keeps the upper bound from falling below the lower one, which std::clamp
        // requires. For a popover 900 high in a room from 0 to 799, the bound would be -101; it
        // becomes 0 and the popover starts at the top.
        at.setY(std::clamp(at.y(), room.top(), std::max(room.top(), room.bottom() - popover->height())));
    }
    popover->move(at);
    // Stored before show(), so a follow() that arrives while it is being shown finds it and opens
    // no second one.
    popover_ = popover;
    popover->show();
}

void CallTranscriptName::closed() {
    // Cleared first, so that a follow() set off by the change below finds no popover left to
    // close.
    popover_ = nullptr;
    // Another line may have taken the renaming meanwhile: then it is left alone.
    if (namesThisLine()) library_->setRenaming(std::nullopt);
}

}  // namespace corvane

#include "moc_CallTranscriptName.cpp"
