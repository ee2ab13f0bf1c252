#include "CorvaneApp/Meetings/NotesBanner/NotesBeingTaken.hpp"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <algorithm>

#include "CallWatch/CallGlyph.hpp"
#include "CorvaneApp/Meetings/CallViews/CallViews.hpp"
#include "CorvaneApp/Meetings/CallViews/CallsLook.hpp"
#include "CorvaneApp/Meetings/CallViews/NotesGlance.hpp"
#include "CorvaneApp/Meetings/NotesBanner/CallNotesTyping.hpp"
#include "CorvaneApp/Meetings/NotesBanner/NotesButtons.hpp"
#include "CorvaneApp/Meetings/NotesBanner/StartCheckStrip.hpp"
#include "CorvaneApp/Meetings/NotesBannerRules/NotesHealthRows.hpp"
#include "IslandKit/Theme/FocusRings.hpp"
#include "IslandKit/Theme/Theme.hpp"
#include "MeetingStore/CallsCard.hpp"
#include "Text/Localization.hpp"

namespace corvane {

namespace {

QString cardWords(const std::string& text) { return QString::fromStdString(text); }

QLabel* cardText(const std::string& words, double size, QFont::Weight weight, const QColor& colour, bool wraps,
                 QWidget* parent) {
    auto* label = new QLabel(cardWords(words), parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(Theme::scaledFont(size, weight));
    label->setWordWrap(wraps);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    if (!wraps) label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    return label;
}

// The paused state's mark: a 7-point ring in the secondary text colour.
class HollowDot final : public QWidget {
public:
    explicit HollowDot(QWidget* parent) : QWidget(parent) { setFixedSize(7, 7); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(Theme::textSecondary(), 1.2));
        painter.drawEllipse(QRectF(rect()).adjusted(0.6, 0.6, -0.6, -0.6));
    }
};

// The jot field's ground: white 6 % with a border that brightens while the field has the keyboard.
class JotGround final : public QWidget {
public:
    explicit JotGround(QWidget* parent) : QWidget(parent) {}
    bool typing = false;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), 8, 8);
        painter.fillPath(shape, QColor(255, 255, 255, 15));
        QPainterPath inner;
        inner.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 7.5, 7.5);
        painter.setPen(QPen(QColor(255, 255, 255, typing ? 51 : 20), 1));
        painter.drawPath(inner);
    }
};

// A view of the last refresh goes from the event loop: the press that changed what the card shows
// may be a click of that very button, still running.
void retire(QWidget* old) {
    old->hide();
    old->setParent(nullptr);
    old->deleteLater();
}

}  // namespace

NotesBeingTaken::NotesBeingTaken(NotesBannerSource& source, OngoingCall call, Date since, Date firstStarted,
                                 QWidget* parent)
    : QWidget(parent), source_(source), call_(std::move(call)), since_(since), firstStarted_(firstStarted) {
    stack_ = new QVBoxLayout(this);
    stack_->setContentsMargins(0, 0, 0, 0);
    stack_->setSpacing(9);

    // Header: the application's tile, the title over the state line, the buttons.
    auto* header = new QHBoxLayout;
    header->setSpacing(10);
    const CallGlyph::Kind kind = call_.site == MeetingLink::Provider::googleMeet
                                     ? CallGlyph::Kind{CallGlyph::Kind::Logo{"googlemeet"}}
                                     : CallGlyph::kind(call_.appId);
    header->addWidget(new CallAppTile(kind, 34, this), 0, Qt::AlignVCenter);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(cardText(source_.callTitle(call_), 13.5, QFont::DemiBold, Theme::textPrimary(), false, this));
    stateRow_ = new QHBoxLayout;
    stateRow_->setSpacing(5);
    state_ = cardText({}, 11, QFont::DemiBold, CallsLook::saidText(), false, this);
    stateRow_->addWidget(state_, 1);
    titles->addLayout(stateRow_);
    header->addLayout(titles, 1);
    buttons_ = new QWidget(this);
    auto* buttonRow = new QHBoxLayout(buttons_);
    buttonRow->setContentsMargins(0, 0, 0, 0);
    buttonRow->setSpacing(5);
    header->addWidget(buttons_, 0, Qt::AlignVCenter);
    stack_->addLayout(header);

    rows_ = new QWidget(this);
    auto* rowsLayout = new QVBoxLayout(rows_);
    rowsLayout->setContentsMargins(0, 0, 0, 0);
    rowsLayout->setSpacing(9);
    stack_->addWidget(rows_);

    // The jot field, kept across every refresh so a draft and the keyboard stay where they are.
    auto* ground = new JotGround(this);
    ground->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* jotRow = new QHBoxLayout(ground);
    jotRow->setContentsMargins(9, 4, 4, 4);
    jotRow->setSpacing(6);
    field_ = new QLineEdit(ground);
    field_->setFrame(false);
    field_->setPlaceholderText(cardWords(l10n::tr("Jot something…")));
    field_->setToolTip(cardWords(l10n::tr("Return keeps the line in the notes, word for word")));
    // A screen reader reads no placeholder: the field is named by it.
    field_->setAccessibleName(field_->placeholderText());
    field_->setFont(Theme::scaledFont(11.5));
    field_->setStyleSheet(
        QStringLiteral("QLineEdit { background: transparent; color: %1; }").arg(Theme::textPrimary().name()));
    field_->installEventFilter(this);
    connect(field_, &QLineEdit::returnPressed, this, &NotesBeingTaken::save);
    jotRow->addWidget(field_, 1);
    status_ = cardText({}, 10.5, QFont::Normal, Theme::textSecondary(), false, ground);
    status_->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
    jotRow->addWidget(status_);
    mark_ = new NotesMarkButton(
        false,
        [this] {
            if (source_.mark()) show(Flash::marked);
        },
        ground);
    mark_->setToolTip(cardWords(l10n::tr("Marks the last %lld seconds as important for the notes",
                                         {static_cast<long long>(CallNotesPanel::markedSeconds)})));
    jotRow->addWidget(mark_);
    stack_->addWidget(ground);

    // The heads-up for the first minute after notes of this call first started.
    const double left = NotesHealthRows::headsUpLeft(firstStarted_, source_.now());
    headsUpOver_ = left <= 0;
    if (!headsUpOver_) {
        headsUp_ = new QWidget(this);
        auto* line = new QHBoxLayout(headsUp_);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(6);
        if (call_.isInPerson()) {
            line->addWidget(
                cardText(CallNotesPanel::roomHeadsUp(), 10.5, QFont::Normal, Theme::textTertiary(), true, headsUp_), 1);
        } else {
            auto* tell = cardText(l10n::tr("Tell the others you're taking notes"), 10.5, QFont::Normal,
                                  Theme::textSecondary(), false, headsUp_);
            tell->setToolTip(cardWords(CallNotesPanel::headsUp()));
            line->addWidget(tell, 1);
            line->addSpacing(4);
            copy_ = new NotesPill(
                cardWords(l10n::tr("Copy")), false, true, [this] { copyHeadsUp(); }, headsUp_);
            copy_->setToolTip(
                cardWords(l10n::tr("Copies “%@”, to paste into the call's chat", {CallNotesPanel::headsUp()})));
            line->addWidget(copy_);
        }
        stack_->addWidget(headsUp_);
        headsUpEnds_.setSingleShot(true);
        connect(&headsUpEnds_, &QTimer::timeout, this, [this] {
            headsUpOver_ = true;
            if (headsUp_) headsUp_->hide();
        });
        headsUpEnds_.start(int(std::ceil(left * 1000)));
    }

    for (QTimer* timer : {&flashEnds_, &copiedEnds_}) {
        timer->setSingleShot(true);
        timer->setInterval(int(NotesHealthRows::flashFor * 1000));
    }
    connect(&flashEnds_, &QTimer::timeout, this, [this] {
        flash_.reset();
        showStatus();
    });
    connect(&copiedEnds_, &QTimer::timeout, this, [this] {
        copied_ = false;
        if (copy_) copy_->setText(cardWords(l10n::tr("Copy")));
    });
    stateTicker_.setInterval(1000);
    connect(&stateTicker_, &QTimer::timeout, this, &NotesBeingTaken::showState);
    stateTicker_.start();
    source_.observe(this, [this] { refresh(); });
    refresh();
    // The keyboard the field took is given back only when the focus leaves the card: Tab and
    // Shift+Tab walk on to the mark, the copy pill and the header's buttons with it.
    // Only a move out of the card counts: while the island is being activated the focus passes
    // from the window before it through none.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        if (!holding_ || !old || !isAncestorOf(old) || (now && isAncestorOf(now))) return;
        holding_ = false;
        if (holdKeyboard) holdKeyboard(false);
    });
}

NotesBeingTaken::~NotesBeingTaken() {
    // Gone with the field focused, the clipboard's keys would stay dead.
    CallNotesTyping::setActive(false);
}

bool NotesBeingTaken::eventFilter(QObject* watched, QEvent* event) {
    if (watched == field_) {
        const bool in = event->type() == QEvent::FocusIn;
        if (in || event->type() == QEvent::FocusOut) {
            CallNotesTyping::setActive(in);
            static_cast<JotGround*>(field_->parentWidget())->typing = in;
            field_->parentWidget()->update();
        } else if (event->type() == QEvent::MouseButtonPress && holdKeyboard) {
            holding_ = true;
            holdKeyboard(true);
        }
    }
    return QWidget::eventFilter(watched, event);
}

void NotesBeingTaken::refresh() {
    const bool paused = source_.isPaused();
    if (shownPaused_ != paused) {
        shownPaused_ = paused;
        auto* row = static_cast<QHBoxLayout*>(buttons_->layout());
        // Pause pressed from the keyboard: the keyboard waits in the field while the buttons are
        // made anew, then goes to Resume (or back to Pause), so it never leaves the card.
        const bool keysOnButtons = buttons_->isAncestorOf(QApplication::focusWidget());
        if (keysOnButtons) field_->setFocus(Qt::OtherFocusReason);
        for (QWidget* old : buttons_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) retire(old);
        auto* window = new NotesIconButton("sidebar.right", cardWords(l10n::tr("Open in a window")),
                                           NotesIconButton::Look::window, {}, buttons_);
        // Opened from the keyboard, the window takes it: a person without a pointer reaches its
        // buttons no other way while the call keeps the keyboard.
        connect(window, &QAbstractButton::clicked, this,
                [this, window] { source_.openLiveWindow(window->pressedFromKeyboard()); });
        window->setToolTip(cardWords(l10n::tr("Watch the transcript in a window beside the call")));
        row->addWidget(window);
        NotesIconButton* pauseOrResume = nullptr;
        if (paused) {
            pauseOrResume = new NotesIconButton(
                "play.fill", cardWords(l10n::tr("Resume")), NotesIconButton::Look::prominent,
                [this] { source_.send({MeetingNotesFlow::Event::Resume{source_.now()}}); }, buttons_);
            pauseOrResume->setToolTip(cardWords(l10n::tr("Resume taking notes")));
        } else {
            pauseOrResume = new NotesIconButton(
                "pause.fill", cardWords(l10n::tr("Pause")), NotesIconButton::Look::plain,
                [this] { source_.send({MeetingNotesFlow::Event::Pause{source_.now()}}); }, buttons_);
            pauseOrResume->setToolTip(cardWords(l10n::tr("Nothing said until you resume is written down")));
        }
        row->addWidget(pauseOrResume);
        auto* stop = new NotesIconButton(
            "stop.fill", cardWords(l10n::tr("Stop")), NotesIconButton::Look::plain,
            [this] { source_.send({MeetingNotesFlow::Event::Stop{}}); }, buttons_);
        stop->setToolTip(cardWords(l10n::tr("Stop taking notes and write them")));
        row->addWidget(stop);
        // Made after the card is on screen, they show only when told to.
        for (QWidget* made :
             {static_cast<QWidget*>(window), static_cast<QWidget*>(pauseOrResume), static_cast<QWidget*>(stop)})
            made->show();
        if (keysOnButtons) pauseOrResume->setFocus(Qt::TabFocusReason);
    }
    showState();

    // The rows between the header and the jot field, made again from what the source says now.
    auto* rows = static_cast<QVBoxLayout*>(rows_->layout());
    for (QWidget* old : rows_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) retire(old);
    if (CallGlyph::isBrowser(call_.appId)) {
        auto* browser = cardText(l10n::tr("Hearing everything %@ plays", {call_.appName}), 10.5, QFont::Normal,
                                 Theme::textTertiary(), false, rows_);
        browser->setToolTip(cardWords(l10n::tr("A video playing in another tab is written down too")));
        rows->addWidget(browser);
    }
    if (!paused) {
        const auto check = source_.startCheck();
        if (check && check->isShowing) {
            auto* strip = new StartCheckStrip(*check, call_.isInPerson(), rows_);
            strip->setObjectName(QStringLiteral("startCheck"));
            rows->addWidget(strip);
        }
        for (const auto& row : NotesHealthRows::rows(source_.health(), call_.isInPerson(), source_.microphoneDenied(),
                                                     NotesHealthRows::stripSaysRefusal(check))) {
            auto* note = cardText(row.note, 10.5, QFont::Normal, Theme::textSecondary(), true, rows_);
            note->setObjectName(QStringLiteral("healthNote"));
            rows->addWidget(note);
        }
        if (const auto fellBack = source_.speechFallBack()) {
            auto* note = cardText(*fellBack, 10.5, QFont::Normal, Theme::textSecondary(), true, rows_);
            note->setObjectName(QStringLiteral("speechNote"));
            rows->addWidget(note);
        }
    }
    const auto made = rows_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (QWidget* each : made) each->show();
    rows_->setVisible(!made.isEmpty());
    mark_->setVisible(source_.offersMark());
    showStatus();
    updateGeometry();
}

std::vector<QWidget*> NotesBeingTaken::tabStops() const {
    // As the card reads: the header's buttons, the field, the mark, the copy pill.
    std::vector<QWidget*> order;
    for (QWidget* button : buttons_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) order.push_back(button);
    order.push_back(field_);
    order.push_back(mark_);
    if (copy_) order.push_back(copy_);
    return order;
}

bool NotesBeingTaken::focusNextPrevChild(bool next) {
    // The window's chain holds the card's controls in the order they were made (the header's
    // buttons are made again on every pause), not as they read.
    return FocusRings::step(this, tabStops(), next) || QWidget::focusNextPrevChild(next);
}

void NotesBeingTaken::showState() {
    const bool paused = shownPaused_.value_or(false);
    // The breathing dot while notes are taken, a ring while they are paused.
    if (stateDot_ && (dynamic_cast<HollowDot*>(stateDot_) != nullptr) != paused) {
        delete stateDot_;
        stateDot_ = nullptr;
    }
    if (!stateDot_) {
        stateDot_ = paused ? static_cast<QWidget*>(new HollowDot(this)) : new NotesBreathingDot(7, this);
        stateRow_->insertWidget(0, stateDot_, 0, Qt::AlignVCenter);
    }
    QPalette palette = state_->palette();
    palette.setColor(QPalette::WindowText, paused ? Theme::textSecondary() : CallsLook::saidText());
    state_->setPalette(palette);
    state_->setText(
        paused ? cardWords(l10n::tr("Paused · nothing is written down"))
               : cardWords(l10n::tr("Taking notes") + " \u00b7 " + CallsCard::length(firstStarted_, source_.now())));
}

void NotesBeingTaken::showStatus() {
    QPalette palette = status_->palette();
    if (flash_ == Flash::marked) {
        status_->setText(cardWords(CallNotesPanel::marked()));
        palette.setColor(QPalette::WindowText, Theme::textSecondary());
    } else if (flash_ == Flash::saved) {
        status_->setText(cardWords(l10n::tr("Saved")));
        palette.setColor(QPalette::WindowText, Theme::textSecondary());
    } else {
        status_->setText(cardWords(CallNotesPanel::jotted(source_.jotCount()).value_or(std::string())));
        palette.setColor(QPalette::WindowText, Theme::textTertiary());
    }
    status_->setPalette(palette);
    if (mark_) mark_->setMarked(flash_ == Flash::marked);
}

void NotesBeingTaken::save() {
    std::string line = field_->text().trimmed().toStdString();
    if (line.empty()) return;
    const int64_t before = source_.jotCount();
    source_.jot(line);
    // A line the controller did not keep stays in the field.
    if (source_.jotCount() <= before) return;
    field_->clear();
    show(Flash::saved);
}

void NotesBeingTaken::show(Flash flash) {
    flash_ = flash;
    flashEnds_.start();
    showStatus();
}

void NotesBeingTaken::copyHeadsUp() {
    source_.copyText(CallNotesPanel::headsUp());
    copied_ = true;
    if (copy_) copy_->setText(cardWords(l10n::tr("Copied")));
    copiedEnds_.start();
}

bool NotesBeingTaken::showsStrip() const { return rows_->findChild<StartCheckStrip*>() != nullptr; }

std::vector<std::string> NotesBeingTaken::healthNotes() const {
    std::vector<std::string> notes;
    for (auto* label : rows_->findChildren<QLabel*>(QStringLiteral("healthNote")))
        notes.push_back(label->text().toStdString());
    return notes;
}

}  // namespace corvane

#include "moc_NotesBeingTaken.cpp"
