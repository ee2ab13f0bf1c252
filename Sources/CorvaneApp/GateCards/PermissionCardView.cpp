#include "CorvaneApp/GateCards/PermissionCardView.hpp"

#include <QEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>

#include "CorvaneApp/Agents/AppModel.hpp"
#include "CorvaneApp/GateCards/GateCardParts.hpp"
#include "CorvaneApp/Views/IslandPicture.hpp"
#include "IslandKit/Support/QtText.hpp"
#include "IslandKit/Theme/Theme.hpp"
#include "Text/Localization.hpp"
#include "Text/Text.hpp"

namespace corvane {

PermissionCardView::PermissionCardView(AppModel& model, AgentSession session, PermissionRequest request,
                                       QWidget* parent)
    : QWidget(parent),
      model_(model),
      session_(std::move(session)),
      request_(std::move(request)),
      walk_(request_.questions()),
      ownClock_(IslandClock::eventLoop(this)),
      clock_(ownClock_.get()) {
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* rows = new QVBoxLayout(this);
    rows->setContentsMargins(0, 0, 0, 0);
    // Its height follows its width (heightForWidth); a minimum taken at the narrowest width would
    // leave a shown card taller than its content.
    rows->setSizeConstraint(QLayout::SetNoConstraint);
    // A card that appears owns the keys at once; only a later gain pauses it (refreshOwnership).
    ownsKeys_ = computeOwnsKeys();
    connect(&model_, &AppModel::stateChanged, this, &PermissionCardView::refreshOwnership);
    rebuild();
}

PermissionCardView::~PermissionCardView() = default;

void PermissionCardView::setRequest(AgentSession session, PermissionRequest request) {
    const bool changed = request.id != request_.id;
    session_ = std::move(session);
    request_ = std::move(request);
    const bool owns = computeOwnsKeys();
    const bool gained = owns && !ownsKeys_;
    ownsKeys_ = owns;
    if (changed) {
        walk_ = QuestionWalk(request_.questions());
        picks_.clear();
        draft_.clear();
        draftFocused_ = false;
    }
    if (changed || gained)
        settle();
    else
        rebuild();
}

void PermissionCardView::setKeyboardHeld(bool held) {
    if (held == keyboardHeld_) return;
    keyboardHeld_ = held;
    rebuild();
}

bool PermissionCardView::computeOwnsKeys() const {
    auto focused = model_.order().focusedGate();
    return focused && focused->requestID == request_.id;
}

void PermissionCardView::refreshOwnership() {
    const bool owns = computeOwnsKeys();
    if (owns == ownsKeys_) return;
    ownsKeys_ = owns;
    // Keys that move to a card already on screen wait out the pause too, so that a key pressed
    // for the gate just answered does not answer this one unseen.
    if (owns)
        settle();
    else
        rebuild();
}

PermissionCardView::Form PermissionCardView::form() const {
    return request_.question && liveWalk().current() ? Form::question : Form::permission;
}

QuestionWalk PermissionCardView::liveWalk() const {
    if (walk_.questions() == request_.questions()) return walk_;
    return QuestionWalk(request_.questions());
}

std::set<std::string> PermissionCardView::picked() const {
    auto found = picks_.find(liveWalk().step());
    return found == picks_.end() ? std::set<std::string>() : found->second;
}

void PermissionCardView::settle() {
    settling_ = true;
    rebuild();
    settleEnds_ = clock_->after(kSettleMilliseconds / 1000.0, [this] {
        settling_ = false;
        rebuild();
        emit settled();
    });
}

void PermissionCardView::answer(PermissionDecision decision) {
    if (settling_) return;
    std::optional<int64_t> step;
    if (request_.question) step = liveWalk().step();
    model_.resolve(session_, decision, step);
}

void PermissionCardView::choose(const std::string& text) {
    if (settling_) return;
    QuestionWalk walk = liveWalk();
    QuestionWalk::Outcome outcome = walk.answer(text);
    walk_ = walk;
    if (auto reply = outcome.reply()) {
        // The model settles the gate; the embedding view then hands over the next request or
        // drops the card.
        model_.answer(session_, *reply, walk_.answersByQuestion());
        return;
    }
    restoreDraft(walk_);
    rebuild();
}

void PermissionCardView::toggle(const std::string& label) {
    std::set<std::string>& ticks = picks_[liveWalk().step()];
    if (!ticks.erase(label)) ticks.insert(label);
    rebuild();
}

void PermissionCardView::sendPicked() {
    auto question = liveWalk().current();
    if (!question) return;
    const std::set<std::string> ticks = picked();
    std::string joined;
    for (const QuestionOption& option : question->options) {
        if (!ticks.count(option.label)) continue;
        if (!joined.empty()) joined += ", ";
        joined += option.label;
    }
    if (!joined.empty()) choose(joined);
}

void PermissionCardView::sendDraft() {
    const std::string text = text::trimmed(draft_);
    if (!text.empty()) choose(text);
}

void PermissionCardView::setDraft(const std::string& draft) {
    draft_ = draft;
    refreshSendKeycap();
}

void PermissionCardView::goBack() {
    QuestionWalk walk = liveWalk();
    walk.back();
    walk_ = walk;
    restoreDraft(walk_);
    rebuild();
}

void PermissionCardView::restoreDraft(const QuestionWalk& walk) {
    draft_.clear();
    auto question = walk.current();
    auto recorded = walk.currentAnswer();
    if (!question || question->multiSelect || !recorded) return;
    for (const QuestionOption& option : question->options)
        if (option.label == *recorded) return;
    draft_ = *recorded;  // it was typed
}

std::optional<QKeySequence> PermissionCardView::optionShortcut(int index) {
    if (index < 0 || index > 8) return std::nullopt;
    return QKeySequence(Qt::CTRL | static_cast<Qt::Key>(Qt::Key_1 + index));
}

std::optional<QKeySequence> PermissionCardView::optionKey(int index) const {
    return ownsKeys_ ? optionShortcut(index) : std::nullopt;
}

QString PermissionCardView::sendLabel(size_t ticked, bool isLast) {
    if (ticked == 0) return qs(l10n::tr("Tick at least one"));
    const auto count = static_cast<long long>(ticked);
    return qs(isLast ? l10n::tr("Send %lld", {count}) : l10n::tr("Next (%lld)", {count}));
}

QString PermissionCardView::sendLabel() const { return sendLabel(picked().size(), liveWalk().isLast()); }

std::vector<QKeySequence> PermissionCardView::boundKeys() const {
    std::vector<QKeySequence> keys;
    for (QShortcut* shortcut : shortcuts_) keys.push_back(shortcut->key());
    return keys;
}

void PermissionCardView::bind(const QKeySequence& key, std::function<void()> action) {
    // On the card's window, so that the keys act wherever the focus is inside it, the free-text
    // field included. A held key repeats; a repeat never acts.
    auto* shortcut = new QShortcut(key, body_, nullptr, nullptr, Qt::WindowShortcut);
    shortcut->setAutoRepeat(false);
    // A card drawn in a picture of the island answers no key: the live island's card does.
    connect(shortcut, &QShortcut::activated, this, [this, action = std::move(action)] {
        if (!isInIslandPicture(this)) action();
    });
    shortcuts_.push_back(shortcut);
}

void PermissionCardView::takeKeyboard() {
    if (isInIslandPicture(this)) return;
    adoptIslandKeyboard();
    if (takeKeyboard_) takeKeyboard_();
}

void PermissionCardView::rebuild() {
    // A press that takes the keyboard redraws the card before its release: the button under the
    // pointer would go and the click with it. The redraw waits for the release. A pause that
    // starts meanwhile is already in force, so the click cannot answer a request it did not show.
    if (pressing_) {
        if (!redrawAfterRelease_) redrawWhenReleased();
        redrawAfterRelease_ = true;
        return;
    }
    pressing_ = false;
    redrawAfterRelease_ = false;
    // The old content may be in the middle of delivering the click that led here: it goes later,
    // and its keys go now, so that no key is bound twice.
    for (QShortcut* shortcut : shortcuts_) {
        shortcut->setEnabled(false);
        shortcut->setKey(QKeySequence());
    }
    shortcuts_.clear();
    const bool hadFocus = field_ && field_->hasFocus();
    builtScheme_ = int(Theme::colorScheme(this));
    if (body_) {
        layout()->removeWidget(body_);
        body_->hide();
        body_->deleteLater();
    }
    field_.clear();
    sendKeycap_.clear();

    body_ = new QWidget(this);
    auto* rows = new QVBoxLayout(body_);
    rows->setContentsMargins(10, 10, 10, 10);
    const QuestionWalk walk = liveWalk();
    auto question = request_.question ? walk.current() : std::nullopt;
    if (question)
        buildQuestionForm(rows, *question);
    else
        buildPermissionForm(rows);
    layout()->addWidget(body_);
    // A child added to a card on screen shows only when told to; its keys act only once shown.
    body_->show();

    for (QWidget* child : body_->findChildren<QWidget*>()) child->installEventFilter(this);
    body_->installEventFilter(this);
    // The field keeps the focus across redraws of the same question; another step starts afresh.
    if (field_ && hadFocus && builtStep_ == walk.step()) field_->setFocus();
    builtStep_ = walk.step();
    update();
    emit contentChanged();
}

bool PermissionCardView::event(QEvent* event) {
    // The colours of the island's scheme resolve through the window: a new parent whose window
    // has another scheme, or a scheme pinned on this one, draws the content anew (a card moving
    // between rows of the same island keeps what it drew).
    // A card built before its row joined a window learns of the move only when it is shown there.
    const auto type = event->type();
    const bool redraw =
        ((type == QEvent::ParentChange || type == QEvent::Show) && builtScheme_ != int(Theme::colorScheme(this))) ||
        (type == QEvent::DynamicPropertyChange && isWindow());
    const bool handled = QWidget::event(event);
    if (type == QEvent::Show || type == QEvent::ParentChange) adoptIslandKeyboard();
    if (redraw && body_) rebuild();
    return handled;
}

void PermissionCardView::mousePressEvent(QMouseEvent* event) {
    if (ownsKeys_) takeKeyboard();
    QWidget::mousePressEvent(event);
}

// A release the card never sees (the press ended outside the window system's reach) must not
// keep the redraw waiting: once no button is down any more, it happens anyway.
void PermissionCardView::redrawWhenReleased() {
    QTimer::singleShot(kReleaseCheckMilliseconds, this, [this] {
        if (!redrawAfterRelease_) return;
        if (QGuiApplication::mouseButtons() != Qt::NoButton) return redrawWhenReleased();
        pressing_ = false;
        rebuild();
    });
}

bool PermissionCardView::eventFilter(QObject* watched, QEvent* event) {
    // A press anywhere in the card that owns the keys gives the island the keyboard first, since
    // the panel takes no focus of its own.
    if (event->type() == QEvent::MouseButtonPress) {
        pressing_ = true;
        if (ownsKeys_) takeKeyboard();
    } else if (event->type() == QEvent::MouseButtonRelease && pressing_) {
        pressing_ = false;
        // After the button has turned the release into its click.
        if (redrawAfterRelease_)
            QMetaObject::invokeMethod(
                this,
                [this] {
                    if (redrawAfterRelease_) rebuild();
                },
                Qt::QueuedConnection);
    }
    return QWidget::eventFilter(watched, event);
}

void PermissionCardView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool question = form() == Form::question;
    const QColor tint = question ? Theme::running() : Theme::needs();
    const QRectF frame = QRectF(rect());
    QPainterPath shape;
    shape.addRoundedRect(frame, 12, 12);
    painter.fillPath(shape, withAlpha(tint, question ? 0.07 : 0.08));
    QPainterPath inner;
    inner.addRoundedRect(frame.adjusted(0.5, 0.5, -0.5, -0.5), 11.5, 11.5);
    painter.setPen(QPen(withAlpha(tint, question ? 0.28 : 0.30), 1));
    painter.drawPath(inner);
}

}  // namespace corvane

#include "moc_PermissionCardView.cpp"
