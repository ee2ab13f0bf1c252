#include "CorvaneApp/Meetings/Naming/CallNotesWhosWho.hpp"

#include <QAbstractButton>
#include <QAccessibleWidget>
#include <QApplication>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "CorvaneApp/Meetings/CallViews/CallsLook.hpp"
#include "CorvaneApp/Meetings/Naming/CallNotesNameChips.hpp"
#include "CorvaneApp/Meetings/Naming/CallNotesNameField.hpp"
#include "CorvaneApp/Meetings/Naming/CallNotesNaming.hpp"
#include "CorvaneApp/Meetings/Naming/CallNotesNamingButton.hpp"
#include "CorvaneApp/Meetings/Naming/CallPersonAvatar.hpp"
#include "CorvaneApp/Meetings/Naming/NamingState.hpp"
#include "CorvaneApp/Meetings/NamingRules/CallVoiceRenameRules.hpp"
#include "IslandKit/Symbols/SymbolPainter.hpp"
#include "IslandKit/Theme/Theme.hpp"
#include "Text/Localization.hpp"

namespace corvane {

namespace {

constexpr int cardWidest = 600;
constexpr int cardTop = 52;
constexpr int cardSide = 20;
constexpr int rightColumn = 190;
constexpr int sheetGlow = CallNotesNameField::reach;

QLabel* label(const QString& text, const QFont& font, const QColor& colour, QWidget* parent, bool wraps = false) {
    auto* out = new QLabel(text, parent);
    out->setFont(font);
    QPalette palette = out->palette();
    palette.setColor(QPalette::WindowText, colour);
    out->setPalette(palette);
    out->setWordWrap(wraps);
    if (wraps) {
        out->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        // Wrapping text is as tall as its width needs.
        QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Minimum);
        policy.setHeightForWidth(true);
        out->setSizePolicy(policy);
    }
    return out;
}

// A symbol drawn at a fixed size, hidden from screen readers.
class SymbolMark final : public QWidget {
public:
    SymbolMark(std::string name, double size, QColor colour, QWidget* parent)
        : QWidget(parent), name_(std::move(name)), colour_(colour) {
        setFixedSize(static_cast<int>(std::ceil(size)), static_cast<int>(std::ceil(size)));
        setAccessibleName(QString());
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing, true);
        drawSymbol(painter, name_, QRectF(rect()), colour_);
    }

private:
    std::string name_;
    QColor colour_;
};

// A symbol that sits on the first line of the text beside it.
QVBoxLayout* lineMark(std::string name, double size, QColor colour, const QFont& font, QWidget* parent) {
    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, std::max(0, (QFontMetrics(font).height() - static_cast<int>(std::ceil(size))) / 2), 0,
                               0);
    column->addWidget(new SymbolMark(std::move(name), size, colour, parent));
    column->addStretch(1);
    return column;
}

const QLatin1String cardName("corvane-whos-who-card");

// The card: the naming ground in a rounded rectangle with a faint border; the dialog a screen
// reader enters.
class Card final : public QWidget {
public:
    explicit Card(QWidget* parent) : QWidget(parent) {
        // Named before anything asks for its accessible object, which the factory picks by name.
        setObjectName(cardName);
        setAttribute(Qt::WA_TranslucentBackground);
        setAccessibleName(QString::fromStdString(l10n::tr("Who's who")));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing, true);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), 14, 14);
        painter.fillPath(shape, CallNotesNaming::card());
        QColor border(255, 255, 255);
        border.setAlphaF(0.1f);
        QPainterPath inner;
        inner.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 13.5, 13.5);
        painter.strokePath(inner, QPen(border, 1));
    }
};

class CardAccessible final : public QAccessibleWidget {
public:
    explicit CardAccessible(QWidget* widget) : QAccessibleWidget(widget, QAccessible::Dialog) {}
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.modal = true;
        return s;
    }
};

QAccessibleInterface* cardAccessible(const QString&, QObject* object) {
    if (object && object->isWidgetType() && object->objectName() == cardName)
        return new CardAccessible(static_cast<QWidget*>(object));
    return nullptr;
}

// One voice: a rule along its top, the avatar, label, turns and quote, then the field and chips.
class VoiceRow final : public QWidget {
public:
    explicit VoiceRow(QWidget* parent) : QWidget(parent) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        QColor rule(255, 255, 255);
        rule.setAlphaF(0.06f);
        painter.fillRect(QRectF(0, 0, width(), 1), rule);
    }
};

// A voice's label and turns on one line, and the sentence it said under them.
QVBoxLayout* voiceTexts(const MeetingNaming::Sketch& sketch, const std::string& shown, const QColor& colour,
                        Date startedAt, QWidget* row) {
    auto* middle = new QVBoxLayout;
    middle->setContentsMargins(0, sheetGlow, 0, 0);
    middle->setSpacing(4);
    auto* heading = new QHBoxLayout;
    heading->setSpacing(8);
    heading->addWidget(label(QString::fromStdString(shown), Theme::scaledFont(12.5, QFont::Bold), colour, row), 0,
                       Qt::AlignBaseline);
    heading->addWidget(label(QString::fromStdString(CallNotesNaming::spoke(sketch.turns)),
                             Theme::scaledFont(11, QFont::Medium), Theme::textTertiary(), row),
                       0, Qt::AlignBaseline);
    heading->addStretch(1);
    middle->addLayout(heading);
    if (sketch.quote) {
        auto* quote = label(CallNotesNaming::quote(*sketch.quote, startedAt), Theme::scaledFont(13),
                            CallsLook::quietText(), row, true);
        quote->setTextFormat(Qt::RichText);
        middle->addWidget(quote);
    }
    middle->addStretch(1);
    return middle;
}

}  // namespace

CallNotesWhosWho::CallNotesWhosWho(CallNotesLibrary* library, CallNotesLibrary::Call call, bool reduceMotion,
                                   QWidget* parent)
    : QWidget(parent), library_(library), call_(std::move(call)), reduceMotion_(reduceMotion) {
    static const bool installed = [] {
        QAccessible::installFactory(cardAccessible);
        return true;
    }();
    (void)installed;
    setAttribute(Qt::WA_NoMousePropagation);
    // The sheet holds the focus itself (a dialog to a screen reader) when a window without a
    // focused control activates under it, so no field takes it unasked; Tab never stops on it.
    setFocusPolicy(Qt::TabFocus);
    focused_ = new NameFieldFocus(this);
    sketches_ = MeetingNaming::sketches(call_.record);
    for (const auto& [voice, draft] : CallNotesNameDraft::all(call_.record))
        models_[voice] = new NameDraftModel(draft, this);

    // Made in the order Tab visits them: the rows' fields and chips, then Cancel and Save.
    QVBoxLayout* stack = makeCard();
    addRows(stack);
    addHint(stack);
    addFooter(stack);
    addShortcuts();
    if (parent) setGeometry(parent->rect());
}

// The card with its shadow, title and the line under it; the rest of the sheet stacks below.
QVBoxLayout* CallNotesWhosWho::makeCard() {
    card_ = new Card(this);
    auto* shadow = new QGraphicsDropShadowEffect(card_);
    shadow->setColor(QColor(0, 0, 0, 153));
    shadow->setBlurRadius(30);
    shadow->setOffset(0, 12);
    card_->setGraphicsEffect(shadow);

    auto* stack = new QVBoxLayout(card_);
    stack->setContentsMargins(22, 20, 22, 16);
    stack->setSpacing(0);
    auto* title = label(QString::fromStdString(l10n::tr("Who's who")), Theme::scaledFont(17, QFont::Bold),
                        Theme::textPrimary(), card_);
    title->setAccessibleName(title->text());
    stack->addWidget(title);
    stack->addSpacing(4);
    stack->addWidget(label(QString::fromStdString(l10n::tr(
                               "Give each voice a name. The notes, the to-dos and the transcript change to match.")),
                           Theme::scaledFont(12.5), Theme::textSecondary(), card_, true));
    stack->addSpacing(8);
    return stack;
}

// One row per voice in a scroll area of the card.
void CallNotesWhosWho::addRows(QVBoxLayout* stack) {
    rowsBody_ = new QWidget;
    rowsBody_->setAttribute(Qt::WA_TranslucentBackground);
    auto* rowsLayout = new QVBoxLayout(rowsBody_);
    rowsLayout->setContentsMargins(0, 0, 0, 0);
    rowsLayout->setSpacing(0);
    for (const auto& sketch : sketches_) rowsLayout->addWidget(makeVoiceRow(sketch));
    scroll_ = new QScrollArea(card_);
    scroll_->setFrameShape(QFrame::NoFrame);
    // The rows are sized here, to the height their width needs (a resizable scroll area would
    // stretch them to the wrapped labels' minimum heights instead).
    scroll_->setWidgetResizable(false);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll_->viewport()->setAutoFillBackground(false);
    scroll_->setAttribute(Qt::WA_TranslucentBackground);
    scroll_->viewport()->setAttribute(Qt::WA_TranslucentBackground);
    scroll_->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    // Tab goes from field to field, which the area scrolls into view; a stop of its own would be
    // an unnamed place showing no ring.
    scroll_->setFocusPolicy(Qt::NoFocus);
    scroll_->setWidget(rowsBody_);
    // The scroll area paints the rows' ground unless told not to: the card shows through.
    rowsBody_->setAutoFillBackground(false);
    rowsBody_->installEventFilter(this);
    stack->addWidget(scroll_, 1);
}

QWidget* CallNotesWhosWho::makeVoiceRow(const MeetingNaming::Sketch& sketch) {
    const int64_t voice = sketch.voice;
    const CallPeople::Seat seat = CallPeople::Seat::other(std::max<int64_t>(voice - 1, 0));
    const std::string shown = CallVoiceRenameRules::label(call_.record, voice, sketch);
    auto* row = new VoiceRow(rowsBody_);
    auto* line = new QHBoxLayout(row);
    // The field's glow margin sits above its box: the row starts that much earlier, the avatar and
    // texts that much lower.
    line->setContentsMargins(0, 13 - sheetGlow, 0, 13);
    line->setSpacing(12);
    auto* avatarColumn = new QVBoxLayout;
    avatarColumn->setContentsMargins(0, sheetGlow, 0, 0);
    avatarColumn->addWidget(new CallPersonAvatar(shown, seat, 30, std::nullopt, row));
    avatarColumn->addStretch(1);
    line->addLayout(avatarColumn);
    line->addLayout(voiceTexts(sketch, shown, CallsLook::colour(seat), call_.record.startedAt, row), 1);
    line->addLayout(makeNameColumn(sketch, shown, row));
    return row;
}

// The voice's name field with its chips under it.
QVBoxLayout* CallNotesWhosWho::makeNameColumn(const MeetingNaming::Sketch& sketch, const std::string& shown,
                                              QWidget* row) {
    const int64_t voice = sketch.voice;
    auto* right = new QVBoxLayout;
    right->setSpacing(0);
    right->setContentsMargins(0, 0, 0, 0);
    auto* field = new CallNotesNameField(model(voice), focused_, voice, row);
    field->setFixedWidth(rightColumn + 2 * sheetGlow);
    // Every row's field is "Name": a screen reader tells them apart by the voice each names.
    if (field->textBox()) field->textBox()->setAccessibleDescription(QString::fromStdString(shown));
    right->addWidget(field);
    auto* chips = new CallNotesNameChips(
        model(voice), sketch.suggestions, call_.record.isInPerson(),
        [this, voice](bool isYou) {
            for (auto& [other, m] : models_)
                if (other != voice && isYou && m->draft().isYou) m->set({});
        },
        row);
    chips->setFixedWidth(rightColumn);
    if (!chips->chips().empty()) {
        right->addSpacing(6 - sheetGlow);
        auto* chipsRow = new QHBoxLayout;
        chipsRow->setContentsMargins(sheetGlow, 0, sheetGlow, 0);
        chipsRow->addWidget(chips);
        right->addLayout(chipsRow);
    }
    right->addStretch(1);
    fields_[voice] = field;
    chips_[voice] = chips;
    return right;
}

// Under the rows' hairline, with two voices or more: how two voices become one person.
void CallNotesWhosWho::addHint(QVBoxLayout* stack) {
    stack->addWidget(new CallNotesNaming::Hairline(card_));
    if (sketches_.size() >= 2) {
        stack->addSpacing(10);
        hint_ = new QWidget(card_);
        auto* hintRow = new QHBoxLayout(hint_);
        hintRow->setContentsMargins(0, 0, 0, 0);
        hintRow->setSpacing(6);
        hintRow->addLayout(lineMark("info.circle", 11, Theme::textSecondary(), Theme::scaledFont(11.5), hint_));
        hintRow->addWidget(label(QString::fromStdString(l10n::tr(
                                     "Two voices that are really one person? Give them the same name and they become "
                                     "one.")),
                                 Theme::scaledFont(11.5), Theme::textSecondary(), hint_, true),
                           1);
        stack->addWidget(hint_);
        stack->addSpacing(2);
    }
    stack->addSpacing(14);
}

// The privacy line with Cancel and "Save names".
void CallNotesWhosWho::addFooter(QVBoxLayout* stack) {
    auto* footer = new QHBoxLayout;
    footer->setSpacing(8);
    auto* privacy = new QHBoxLayout;
    privacy->setSpacing(6);
    privacy->addWidget(new SymbolMark("lock.fill", 9.5, Theme::textTertiary(), card_), 0, Qt::AlignVCenter);
    privacy->addWidget(
        label(QString::fromStdString(l10n::tr("Names stay with this meeting. Corvane never remembers voices.")),
              Theme::scaledFont(11), Theme::textTertiary(), card_, true),
        1);
    auto* privacyLine = new QWidget(card_);
    privacyLine->setLayout(privacy);
    privacy->setContentsMargins(0, 0, 0, 0);
    footer->addWidget(privacyLine, 1, Qt::AlignVCenter);
    cancelButton_ = new CallNotesNamingButton(
        "Cancel", false, false, [this] { close(); }, card_);
    saveButton_ = new CallNotesNamingButton(
        "Save names", true, false, [this] { save(); }, card_);
    footer->addWidget(cancelButton_, 0, Qt::AlignVCenter);
    footer->addWidget(saveButton_, 0, Qt::AlignVCenter);
    stack->addLayout(footer);
}

// Escape cancels and Return saves, within the sheet.
void CallNotesWhosWho::addShortcuts() {
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WidgetWithChildrenShortcut);
    connect(escape, &QShortcut::activated, this, [this] { close(); });
    for (int key : {Qt::Key_Return, Qt::Key_Enter}) {
        auto* enter = new QShortcut(QKeySequence(key), this);
        enter->setContext(Qt::WidgetWithChildrenShortcut);
        // Return on a focused button of the sheet (Cancel, a chip) presses that button, not Save.
        connect(enter, &QShortcut::activated, this, [this] {
            auto* button = qobject_cast<QAbstractButton*>(QApplication::focusWidget());
            if (button && isAncestorOf(button) && button->isEnabled()) {
                button->click();
                return;
            }
            save();
        });
    }
}

NameDraftModel* CallNotesWhosWho::model(int64_t voice) {
    auto found = models_.find(voice);
    if (found != models_.end()) return found->second;
    return models_[voice] = new NameDraftModel({}, this);
}

CallNotesNameDrafts CallNotesWhosWho::drafts() const {
    CallNotesNameDrafts out;
    for (const auto& [voice, m] : models_) out[voice] = m->draft();
    return out;
}

CallNotesNameDraft CallNotesWhosWho::binding(int64_t voice) const {
    auto found = models_.find(voice);
    return found == models_.end() ? CallNotesNameDraft{} : found->second->draft();
}

void CallNotesWhosWho::setBinding(int64_t voice, CallNotesNameDraft draft) { model(voice)->set(std::move(draft)); }

CallNotesNameField* CallNotesWhosWho::field(int64_t voice) const {
    auto found = fields_.find(voice);
    return found == fields_.end() ? nullptr : found->second;
}

CallNotesNameChips* CallNotesWhosWho::chips(int64_t voice) const {
    auto found = chips_.find(voice);
    return found == chips_.end() ? nullptr : found->second;
}

MotionCurve CallNotesWhosWho::motion(bool reduceMotion) {
    if (reduceMotion) return MotionCurve(Timed{TimingCurve::easeInOut(), 0.25});
    return MotionCurve(Spring{0.32, 1.0});
}

void CallNotesWhosWho::save() {
    const auto names = CallNotesNameDraft::names(drafts(), call_.record);
    if (library_) library_->name(call_, names);
}

void CallNotesWhosWho::close() {
    if (library_) library_->setNaming(std::nullopt);
}

void CallNotesWhosWho::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    place();
    // The first voice without a name takes the focus once the sheet is on screen.
    QTimer::singleShot(0, this, [this] { focused_->set(CallVoiceRenameRules::firstUnnamed(sketches_, drafts())); });
}

void CallNotesWhosWho::resizeEvent(QResizeEvent*) { place(); }

void CallNotesWhosWho::place() {
    const int width = std::max(0, std::min(cardWidest, this->width() - 2 * cardSide));
    const int x = (this->width() - width) / 2;
    const int room = std::max(0, height() - cardTop - cardSide);
    // As tall as the rows need; the rows scroll only when the window is too short for them all.
    QLayout* stack = card_->layout();
    QLayout* rows = rowsBody_->layout();
    scroll_->setFixedHeight(0);
    stack->invalidate();
    rows->invalidate();
    const int others = std::max(0, stack->totalHeightForWidth(width));
    const int inner = std::max(0, width - 44);
    int rowsWidth = inner;
    int rowsNeed = std::max(0, rows->totalHeightForWidth(rowsWidth));
    const int rowsRoom = std::max(0, room - others);
    if (rowsNeed > rowsRoom) {
        rowsWidth = std::max(0, inner - scroll_->verticalScrollBar()->sizeHint().width());
        rowsNeed = std::max(0, rows->totalHeightForWidth(rowsWidth));
    }
    const int rowsHeight = std::min(rowsNeed, rowsRoom);
    scroll_->setVerticalScrollBarPolicy(rowsNeed > rowsRoom ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    rowsBody_->resize(rowsWidth, rowsNeed);
    scroll_->setFixedHeight(rowsHeight);
    card_->setGeometry(x, cardTop, width, std::min(room, others + rowsHeight));
}

bool CallNotesWhosWho::eventFilter(QObject* watched, QEvent* event) {
    // A row that changes its height (a chip that gains its check mark) sizes the card again.
    if (watched == rowsBody_ && event->type() == QEvent::LayoutRequest && !placing_) {
        placing_ = true;
        QTimer::singleShot(0, this, [this] {
            placing_ = false;
            place();
        });
    }
    return QWidget::eventFilter(watched, event);
}

void CallNotesWhosWho::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0, 0, 0, static_cast<int>(0.58 * 255 + 0.5)));
}

void CallNotesWhosWho::mousePressEvent(QMouseEvent* event) { event->accept(); }
void CallNotesWhosWho::mouseReleaseEvent(QMouseEvent* event) { event->accept(); }
void CallNotesWhosWho::wheelEvent(QWheelEvent* event) { event->accept(); }

bool CallNotesWhosWho::focusNextPrevChild(bool next) {
    // Tab walks the sheet's own controls and wraps around, never leaving the sheet while it shows.
    std::vector<QWidget*> chain;
    for (QWidget* w = nextInFocusChain(); w && w != this; w = w->nextInFocusChain())
        if (isAncestorOf(w) && w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus))
            chain.push_back(w);
    if (chain.empty()) return false;
    QWidget* current = QApplication::focusWidget();
    auto at = std::find(chain.begin(), chain.end(), current);
    QWidget* target = nullptr;
    if (at == chain.end())
        target = next ? chain.front() : chain.back();
    else if (next)
        target = (at + 1 == chain.end()) ? chain.front() : *(at + 1);
    else
        target = (at == chain.begin()) ? chain.back() : *(at - 1);
    target->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

}  // namespace corvane

#include "moc_CallNotesWhosWho.cpp"
