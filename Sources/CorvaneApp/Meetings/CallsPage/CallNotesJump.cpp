/*
 * Wraps any widget in a button that asks the library to show the moment it speaks of. The wrapped
 * label keeps its look and its sizing, and the button adds a strip of reach on both sides for the
 * highlight and focus ring. Mouse, keyboard and screen reader all end in the same jump(). An
 * accessibility factory, installed with the first button, recognises these buttons by their object
 * name.
 */
#include "CorvaneApp/Meetings/CallsPage/CallNotesJump.hpp"

#include <QAccessibleActionInterface>
#include <QAccessibleWidget>
#include <QPainter>
#include <QPainterPath>

#include "CorvaneApp/Meetings/CallsPage/CallsPageParts.hpp"
#include "IslandKit/Motion/Motion.hpp"
#include "IslandKit/Theme/Clickable.hpp"
#include "Text/Localization.hpp"

namespace corvane {

namespace {

// The factory casts on the strength of this name alone, so no other kind of object may carry it.
const QLatin1String jumpName("corvane-notes-jump");

// The jump to a screen reader: a button whose one named action shows the line in the transcript.
class JumpAccessible final : public QAccessibleWidget {
public:
    explicit JumpAccessible(CallNotesJump* jump) : QAccessibleWidget(jump, QAccessible::Button), jump_(jump) {}

    QStringList actionNames() const override { return {showInTranscript()}; }
    QString localizedActionName(const QString& name) const override { return name; }
    QString localizedActionDescription(const QString& name) const override {
        return name == showInTranscript()
                   ? QString::fromStdString(l10n::tr("Shows where this was said, in the transcript"))
                   : QString();
    }
    // Takes the listed action and also Qt's standard press, which actionNames() leaves out.
    void doAction(const QString& name) override {
        if (name == showInTranscript() || name == pressAction()) jump_->jump();
    }
    QString text(QAccessible::Text kind) const override {
        // The name comes from the wrapped label, so the button is announced with the words of the
        // line it holds.
        if (kind == QAccessible::Name) return jump_->label()->accessibleName();
        if (kind == QAccessible::Help)
            return QString::fromStdString(l10n::tr("Shows where this was said, in the transcript"));
        return QAccessibleWidget::text(kind);
    }

    // The translated text is itself the action's key, so listing and matching must both go through
    // this function.
    static QString showInTranscript() { return QString::fromStdString(l10n::tr("Show in transcript")); }

private:
    CallNotesJump* jump_;
};

// Null for any other object lets Qt go on to its other factories.
QAccessibleInterface* jumpAccessible(const QString&, QObject* object) {
    if (object && object->objectName() == jumpName) return new JumpAccessible(static_cast<CallNotesJump*>(object));
    return nullptr;
}

}  // namespace

// The label must not be null: it is used at once and becomes this button's child, to be deleted
// with it.
CallNotesJump::CallNotesJump(CallNotesLibrary* library, CallNotesLibrary::Call call, double at, QWidget* label,
                             bool reduceMotion, QWidget* parent)
    : QAbstractButton(parent),
      library_(library),
      call_(std::move(call)),
      at_(at),
      label_(label),
      reduceMotion_(reduceMotion) {
    // A static local is set up once, so later buttons do not install the factory again.
    static const bool installed = [] {
        QAccessible::installFactory(jumpAccessible);
        return true;
    }();
    (void)installed;
    setObjectName(jumpName);
    label_->setParent(this);
    // Without this the label, lying on top, could take the press before the button sees it.
    label_->setAttribute(Qt::WA_TransparentForMouseEvents);
    setToolTip(QString::fromStdString(l10n::tr("Show where this was said")));
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(label_->sizePolicy());
    setAttribute(Qt::WA_Hover);
    Clickable::attach(this);
    connect(this, &QAbstractButton::clicked, this, &CallNotesJump::jump);
    // Each step of the animation asks for a repaint, since paintEvent() reads the current value.
    connect(&highlight_, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
}

// Does nothing when there is no library.
void CallNotesJump::jump() {
    if (library_) library_->showSaid(at_, call_, reduceMotion_);
}

bool CallNotesJump::hasHeightForWidth() const { return label_->hasHeightForWidth(); }

// The label gets the width less both strips, the same sum resizeEvent() uses, so its wrapping
// matches the height given here.
int CallNotesJump::heightForWidth(int width) const { return label_->heightForWidth(width - 2 * reach); }

QSize CallNotesJump::sizeHint() const { return label_->sizeHint() + QSize(2 * reach, 0); }

void CallNotesJump::resizeEvent(QResizeEvent*) {
    label_->setGeometry(reach, 0, std::max(0, width() - 2 * reach), height());
}

// Only the label's own area can be pressed; the strips light up with the rest but do not click.
bool CallNotesJump::hitButton(const QPoint& position) const { return label_->geometry().contains(position); }

void CallNotesJump::enterEvent(QEnterEvent* event) {
    hovered_ = true;
    highlight_.animateTo(1, MotionEffect::pointer());
    QAbstractButton::enterEvent(event);
}

void CallNotesJump::leaveEvent(QEvent* event) {
    hovered_ = false;
    highlight_.animateTo(0, MotionEffect::pointer());
    QAbstractButton::leaveEvent(event);
}

void CallNotesJump::paintEvent(QPaintEvent*) {
    // The row takes the focus only from Tab, so a focused row is the keyboard's and shows its ring.
    const bool ring = hasFocus();
    // At rest the button paints nothing, and the label shows as if it were not wrapped.
    if (highlight_.value() <= 0 && !ring) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    if (highlight_.value() > 0) {
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), 8, 8);
        QColor white(255, 255, 255);
        // Follows the animation: white at 2.5% halfway and 5% when fully lit.
        white.setAlphaF(static_cast<float>(0.05 * highlight_.value()));
        painter.fillPath(shape, white);
    }
    if (ring) paintFocusRing(painter, ringRect(), 8);
}

QRectF CallNotesJump::ringRect() const {
    // The reach beyond the label may stand past the holder's edge (a time chip at the trailing end
    // of its row), where nothing is drawn: the ring keeps inside what shows, so it stays whole.
    QRectF ring(rect());
    // Shifting by -pos() puts the holder's area in this button's coordinates. A button 48 wide at
    // x 380 in a holder of 420 has its ring cut to 40.
    if (const QWidget* holder = parentWidget())
        ring = ring.intersected(QRectF(QPointF(-pos()), QSizeF(holder->size())));
    return ring;
}

}  // namespace corvane

#include "moc_CallNotesJump.cpp"
