/*
 * Lays out one word to check as a text with an optional time chip at its right, and carries the
 * person's answer about it to the library. The row builds the answers only when it has a call, and
 * the jump around the chip only when it has a library and a time as well. In the answers, typing_
 * is the one state that decides what shows: without a value the three buttons, with one the field,
 * and refresh brings the widgets in line after a change. Use, Leave it and a settled spelling all
 * end in answer, which calls the library's check. The row's height is computed in heightForWidth
 * and its children placed in resizeEvent by the same arithmetic, so the two must change together.
 */
#include "CorvaneApp/Meetings/CallsPage/CallNotesWordRow.hpp"

#include <QApplication>
#include <QFontMetricsF>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <cmath>

#include "CorvaneApp/Meetings/CallsPage/CallNotesJump.hpp"
#include "CorvaneApp/Meetings/CallsPage/CallNotesOfferButton.hpp"
#include "CorvaneApp/Meetings/CallsPage/CallNotesText.hpp"
#include "CorvaneApp/Meetings/CallsPage/CallNotesTimeChip.hpp"
#include "CorvaneApp/Meetings/CallsPageRules/CallNotesWordRules.hpp"
#include "IslandKit/Theme/Theme.hpp"
#include "Text/Localization.hpp"

namespace corvane {

namespace {

// wordPadding is kept above and below the row's content, wordGap between that content and the
// answers, and chipGap between the text and the chip.
constexpr int wordPadding = 7;
constexpr int wordGap = 7;
constexpr int chipGap = 10;

using Tone = CallNotesOfferButton::Tone;

// The 220 × 28 box the typed word is written in; its border follows the field's focus.
class WordFieldBox final : public QWidget {
public:
    explicit WordFieldBox(QWidget* parent) : QWidget(parent) {
        setFixedSize(220, 28);
        setAttribute(Qt::WA_TranslucentBackground);
        field_ = new QLineEdit(this);
        field_->setFrame(false);
        field_->setFont(Theme::scaledFont(13));
        field_->setAccessibleName(QString::fromStdString(l10n::tr("The right word")));
        field_->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; padding: 0; }"));
        QPalette palette = field_->palette();
        palette.setColor(QPalette::Text, Theme::textPrimary());
        field_->setPalette(palette);
        field_->setGeometry(10, 0, 200, 28);
        // The border is painted by this box and not by the field, so the box has to hear of the
        // field's focus changes to repaint itself.
        field_->installEventFilter(this);
    }
    QLineEdit* field() const { return field_; }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) update();
        // False lets the field handle the event as well; the filter only watches.
        return false;
    }
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing, true);
        const QRectF box(rect());
        QPainterPath shape;
        shape.addRoundedRect(box, 8, 8);
        QColor fill(255, 255, 255);
        fill.setAlphaF(0.06f);
        painter.fillPath(shape, fill);
        const bool focused = field_->hasFocus();
        QColor border = focused ? Theme::running() : QColor(255, 255, 255);
        border.setAlphaF(focused ? 0.75f : 0.1f);
        // A pen 1 wide is centred on its path, so the path is moved in by 0.5 to keep the whole
        // line inside the box, and the radius shrinks from 8 to 7.5 to stay parallel to the fill.
        QPainterPath inner;
        inner.addRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 7.5, 7.5);
        painter.strokePath(inner, QPen(border, 1));
    }

private:
    QLineEdit* field_;
};

CallNotesStyledText wordsText(const std::string& best, const std::vector<std::string>& heard) {
    CallNotesStyledText out;
    const QString word = QString::fromStdString(best);
    out.text = word + QString::fromStdString(CallNotesWordRules::heardText(heard));
    QTextCharFormat strong;
    strong.setFontWeight(QFont::DemiBold);
    strong.setForeground(Theme::textPrimary());
    // The length is counted on the QString, whose units are UTF-16, and not on the UTF-8 string:
    // “Zoë” is 3 units but 4 bytes, and 4 would run the bold into the text that follows.
    out.formats.append({0, static_cast<int>(word.size()), strong});
    return out;
}

}  // namespace

CallNotesWordButtons::CallNotesWordButtons(CallNotesLibrary* library, CallNotesLibrary::Call call, std::string best,
                                           std::vector<std::string> heard, QWidget* parent)
    : QWidget(parent), library_(library), call_(std::move(call)), best_(std::move(best)), heard_(std::move(heard)) {
    // The parameters best, heard and call have been moved from by now, so the body reads the
    // members.
    auto* stack = new QHBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);

    buttons_ = new QWidget(this);
    auto* row = new QHBoxLayout(buttons_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    auto* use = new CallNotesOfferButton(
        CallNotesWordRules::useTitle(best_), Tone::light,
        [this] {
            answer(CallNotesLibrary::WordAnswer{best_, heard_, true, {}});
        },
        buttons_);
    use->setToolTip(QString::fromStdString(CallNotesWordRules::useHelp(best_)));
    auto* type = new CallNotesOfferButton(
        l10n::tr("Type it"), Tone::outline, [this] { setTyping(best_); }, buttons_);
    type->setToolTip(QString::fromStdString(CallNotesWordRules::typeHelp(best_)));
    // Every row has a "Type it" and a "Leave it": a screen reader walking the list hears which
    // word each one answers.
    type->setAccessibleName(QString::fromStdString(l10n::tr("Type the right word for “%@”", {best_})));
    auto* leave = new CallNotesOfferButton(
        l10n::tr("Leave it"), Tone::outline,
        [this] {
            answer(CallNotesLibrary::WordAnswer{best_, heard_, false, {}});
        },
        buttons_);
    leave->setToolTip(QString::fromStdString(l10n::tr("Take it off this list and change nothing")));
    leave->setAccessibleName(QString::fromStdString(l10n::tr("Leave “%@” as it was heard", {best_})));
    // The order matters beyond the layout: setTyping finds "Type it" as answers_[1].
    answers_ = {use, type, leave};
    for (auto* button : answers_) row->addWidget(button, 0, Qt::AlignVCenter);
    row->addStretch(1);
    stack->addWidget(buttons_);

    typingRow_ = new QWidget(this);
    auto* typingLine = new QHBoxLayout(typingRow_);
    typingLine->setContentsMargins(0, 0, 0, 0);
    typingLine->setSpacing(8);
    auto* box = new WordFieldBox(typingRow_);
    field_ = box->field();
    field_->installEventFilter(this);
    // textEdited comes only from the person's own edits, so the setText in setTyping does not come
    // back through here.
    connect(field_, &QLineEdit::textEdited, this, [this](const QString& text) {
        typing_ = text.toStdString();
        refresh();
    });
    fieldUse_ = new CallNotesOfferButton(
        l10n::tr("Use"), Tone::light, [this] { settle(); }, typingRow_);
    fieldUse_->setToolTip(
        QString::fromStdString(l10n::tr("Write this word everywhere it was heard, in the notes and the transcript")));
    fieldCancel_ = new CallNotesOfferButton(
        l10n::tr("Cancel"), Tone::outline, [this] { setTyping(std::nullopt); }, typingRow_);
    typingLine->addWidget(box, 0, Qt::AlignVCenter);
    typingLine->addWidget(fieldUse_, 0, Qt::AlignVCenter);
    typingLine->addWidget(fieldCancel_, 0, Qt::AlignVCenter);
    typingLine->addStretch(1);
    stack->addWidget(typingRow_);
    // Needs both rows and the field's Use button to exist; with typing_ still unset it shows the
    // answers and hides the field.
    refresh();
}

void CallNotesWordButtons::setTyping(std::optional<std::string> typing) {
    // Closing the field under the keyboard hands the focus back to "Type it", not to whatever
    // follows the row.
    QWidget* focused = QApplication::focusWidget();
    // Worked out before refresh hides the typing row, since hiding a focused widget takes the
    // focus from it and the test would then fail.
    const bool closesUnderFocus = !typing && focused && typingRow_->isAncestorOf(focused);
    typing_ = std::move(typing);
    if (typing_) field_->setText(QString::fromStdString(*typing_));
    refresh();
    if (closesUnderFocus) answers_[1]->setFocus(Qt::OtherFocusReason);
    // The caret goes into the field each time it opens.
    if (typing_) QTimer::singleShot(0, field_, [field = field_] { field->setFocus(Qt::OtherFocusReason); });
}

void CallNotesWordButtons::refresh() {
    buttons_->setVisible(!typing_);
    typingRow_->setVisible(typing_.has_value());
    // Judged on what the word rules make of the text, not on the raw text.
    const bool empty = CallNotesWordRules::typed(typing_.value_or("")).empty();
    fieldUse_->setEnabled(!empty);
    // The effect itself records whether the button is dimmed, so it is made or removed only when
    // the text turns empty or stops being so, not at each letter. The button owns the effect, and
    // setting null deletes it.
    auto* effect = fieldUse_->graphicsEffect();
    if (empty && !effect) {
        auto* half = new QGraphicsOpacityEffect(fieldUse_);
        half->setOpacity(0.5);
        fieldUse_->setGraphicsEffect(half);
    } else if (!empty && effect) {
        fieldUse_->setGraphicsEffect(nullptr);
    }
}

void CallNotesWordButtons::settle() {
    // Read before setTyping clears typing_; afterwards an empty string would be judged instead.
    // Without a result the field stays open and nothing is sent.
    const auto settled = CallNotesWordRules::settle(typing_.value_or(""), best_, heard_);
    if (!settled) return;
    setTyping(std::nullopt);
    answer(CallNotesLibrary::WordAnswer{settled->best, settled->heard, settled->use, settled->listed});
}

void CallNotesWordButtons::answer(const CallNotesLibrary::WordAnswer& answer) {
    // library_ is a QPointer and turns null when the library is destroyed; an answer given after
    // that is dropped.
    if (library_) library_->check(call_, answer);
}

bool CallNotesWordButtons::eventFilter(QObject* watched, QEvent* event) {
    if (watched == field_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // True stops the key here even when settle sends nothing, so Return reaches neither the
        // field nor the page's own handling of Return.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            settle();
            return true;
        }
        if (key->key() == Qt::Key_Escape) {
            setTyping(std::nullopt);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

CallNotesWordRow::CallNotesWordRow(CallNotesLibrary* library, std::optional<CallNotesLibrary::Call> call,
                                   std::string best, std::vector<std::string> heard, std::optional<double> at,
                                   std::optional<std::string> said, QWidget* parent)
    : QWidget(parent) {
    // The text wraps, so the row's height depends on its width; the flag tells a layout to ask
    // heightForWidth.
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    const QFont font = Theme::scaledFont(13.5);
    words_ = new CallNotesText(wordsText(best, heard), font, Theme::textSecondary(), 3, this);
    if (said) {
        chip_ = new CallNotesTimeChip(*said, this);
        // The row's word goes before the time, as a note item's text does, so the rows' jumps
        // do not all read the same time.
        chip_->setAccessibleName(QString::fromStdString(best) + QStringLiteral(", ") + chip_->accessibleName());
        // Without a jump the chip stays a plain child that resizeEvent places itself.
        if (call && at && library) jump_ = new CallNotesJump(library, *call, *at, chip_, false, this);
    }
    if (call) buttons_ = new CallNotesWordButtons(library, *call, best, heard, this);
}

// Text and chip share a baseline, and the one reaching higher above it starts at the padding. With
// a text ascent of 13 and a chip baseline of 16, textTop is 7 + 16 - 13 = 10 and the chip's top is
// 10 + 13 - 16 = 7, so both baselines fall at 23.
int CallNotesWordRow::heightForWidth(int width) const {
    const int chipWidth = chip_ ? chip_->sizeHint().width() + chipGap : 0;
    const double ascent = QFontMetricsF(words_->textFont()).ascent();
    const double above = std::max(ascent, chip_ ? chip_->baseline() : 0.0);
    const double textTop = std::ceil(wordPadding + above - ascent);
    // The text gives up the chip's width and gap: at 460 with a chip 60 wide it wraps at 390. The
    // floor of 1 keeps the width positive in a very narrow row.
    double bottom = textTop + words_->heightForWidth(std::max(1, width - chipWidth));
    // The lower edge of the two counts. With the text ending at 28 and a chip 22 high from 7,
    // bottom is 29; answers 28 high make it 29 + 7 + 28 = 64, and the padding 71.
    if (chip_) bottom = std::max(bottom, textTop + ascent - chip_->baseline() + chip_->height());
    if (buttons_) bottom += wordGap + buttons_->sizeHint().height();
    return static_cast<int>(std::ceil(bottom)) + wordPadding;
}

void CallNotesWordRow::resizeEvent(QResizeEvent*) {
    const int chipWidth = chip_ ? chip_->sizeHint().width() + chipGap : 0;
    const double ascent = QFontMetricsF(words_->textFont()).ascent();
    const double above = std::max(ascent, chip_ ? chip_->baseline() : 0.0);
    const int textTop = static_cast<int>(std::ceil(wordPadding + above - ascent));
    const int textWidth = std::max(1, width() - chipWidth);
    words_->setGeometry(0, textTop, textWidth, words_->heightForWidth(textWidth));
    // QRect::bottom() is the last row inside the rectangle, so 1 is added to get the edge below
    // it: top 10 and height 18 give 27, then 28.
    double bottom = words_->geometry().bottom() + 1;
    if (chip_) {
        const QSize size = chip_->sizeHint();
        const QRect chipFrame(width() - size.width(),
                              static_cast<int>(std::lround(textTop + ascent - chip_->baseline())), size.width(),
                              size.height());
        // The jump is wider than the chip by its reach on both sides but no taller, so chipFrame
        // still gives the right lower edge below.
        if (jump_)
            jump_->setGeometry(chipFrame.adjusted(-CallNotesJump::reach, 0, CallNotesJump::reach, 0));
        else
            chip_->setGeometry(chipFrame);
        bottom = std::max<double>(bottom, chipFrame.bottom() + 1);
    }
    if (buttons_)
        buttons_->setGeometry(0, static_cast<int>(std::ceil(bottom)) + wordGap, width(), buttons_->sizeHint().height());
}

}  // namespace corvane

#include "moc_CallNotesWordRow.cpp"
