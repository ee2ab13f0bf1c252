/*
 * Builds the dictation overlay: a strip with a mascot, the live words and a caption, and above it
 * at most one card about a silent hold or a notice. Values arrive whole through the view's
 * `setValues`, are kept, and go down to the strip and cards in `rebuild`. The strip is refreshed
 * on every rebuild, while a card is made anew only when the silent hold or notice to show has
 * changed. Freezing holds the card as it is but lets the strip follow new values. The cards'
 * buttons report back through the functions handed in as actions.
 */
#include "CorvaneApp/Dictation/Views/DictationOverlayView.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "CorvaneApp/Views/ProblemCard.hpp"
#include "IslandKit/Mascot/ListeningMascot.hpp"
#include "IslandKit/Mascot/MascotView.hpp"
#include "IslandKit/Symbols/SymbolPainter.hpp"
#include "IslandKit/Theme/Theme.hpp"
#include "IslandKit/Views/WaitingDots.hpp"
#include "Text/Localization.hpp"

namespace corvane {

namespace {

QString overlayText(const std::string& text) { return QString::fromStdString(text); }

QColor faded(QColor colour, double alpha) {
    colour.setAlphaF(colour.alphaF() * alpha);
    return colour;
}

// A symbol of the island's table at a size, in one colour.
class OverlaySymbol final : public QWidget {
public:
    OverlaySymbol(std::string name, double size, QColor colour, QWidget* parent)
        : QWidget(parent), name_(std::move(name)), colour_(colour) {
        // Rounded up so a fractional size is not cut: 12.35 gives a 13 pixel square, and the
        // symbol is drawn to fill that square.
        const int side = static_cast<int>(std::ceil(size));
        setFixedSize(side, side);
        // Clicks and hovers pass through to the widget beneath.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    void setName(std::string name) {
        name_ = std::move(name);
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        drawSymbol(painter, name_, QRectF(rect()), colour_);
    }

private:
    std::string name_;
    QColor colour_;
};

// A capsule button of the overlay's cards.
class OverlayCardButton final : public QAbstractButton {
public:
    OverlayCardButton(const QString& title, bool prominent, QColor tint, std::function<void()> perform, QWidget* parent)
        : QAbstractButton(parent), prominent_(prominent), tint_(tint) {
        setText(title);
        setAccessibleName(title);
        setCursor(Qt::PointingHandCursor);
        connect(this, &QAbstractButton::clicked, this, [perform = std::move(perform)] {
            // Calling an empty std::function throws, so a button given no action does nothing when
            // clicked.
            if (perform) perform();
        });
    }
    // Measures with the same font that `paintEvent` draws with; change both together or the title
    // no longer fits. The padding comes to 9 pixels at each side and 4 above and below.
    QSize sizeHint() const override {
        const QFontMetricsF metrics(Theme::scaledFont(11, QFont::DemiBold));
        return {static_cast<int>(std::ceil(metrics.horizontalAdvance(text()) + 18)),
                static_cast<int>(std::ceil(metrics.height() + 8))};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath capsule;
        // A corner radius of half the height turns both ends into half circles, whatever the
        // button's size.
        capsule.addRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
        painter.fillPath(capsule, prominent_ ? faded(tint_, 0.16) : QColor(255, 255, 255, 15));
        painter.setFont(Theme::scaledFont(11, QFont::DemiBold));
        painter.setPen(prominent_ ? tint_ : Theme::textSecondary(this));
        painter.drawText(QRectF(rect()), Qt::AlignCenter, text());
    }

private:
    bool prominent_;
    QColor tint_;
};

// A plain-text label in one of the island's text colours, resolved for the window it is shown in.
class OverlayLabel final : public QLabel {
public:
    using Colour = QColor (*)(const QWidget*);
    OverlayLabel(const QString& text, Colour colour, QWidget* parent) : QLabel(text, parent), colour_(colour) {
        // Keeps QLabel from measuring words that look like markup as rich text, since `paintEvent`
        // draws them as they are.
        setTextFormat(Qt::PlainText);
    }

protected:
    // Drawn here rather than by the palette, so the colour is the window's scheme at paint time.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setFont(font());
        // The strip sets this property on its words label. On a label where it was never set it
        // reads as false, so the label's own colour applies.
        painter.setPen(property("placeholder").toBool() ? Theme::textTertiary(this) : colour_(this));
        // Bottom-aligned words taller than the label lose their oldest lines at the top.
        const int flags = int(alignment()) | (wordWrap() ? Qt::TextWordWrap : Qt::TextSingleLine);
        // Only a single-line label gets an ellipsis. Wrapped text is passed whole, and its
        // alignment decides which lines are lost when it is too tall.
        const QString shown = wordWrap() ? text() : fontMetrics().elidedText(text(), Qt::ElideRight, width());
        painter.drawText(contentsRect(), flags, shown);
    }

private:
    Colour colour_;
};

// The label belongs to `parent`. It starts left-aligned and centred in height; a caller wanting
// otherwise changes it afterwards, as the strip does for its words.
QLabel* overlayLabel(const QString& text, double size, QFont::Weight weight, OverlayLabel::Colour colour, bool wraps,
                     QWidget* parent) {
    auto* label = new OverlayLabel(text, colour, parent);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    label->setFont(Theme::scaledFont(size, weight));
    label->setWordWrap(wraps);
    return label;
}

}  // namespace

// The order of the tests is the rule: no longer listening wins over finishing, and finishing wins
// over the route. The route therefore shows only while the hold is still being heard, and a
// destination without a name reads as the front app.
std::string listeningCaption(const ListeningStripValues& values) {
    if (!values.isListening) return l10n::tr("Tidying up…");
    if (values.isFinishing) return l10n::tr("Catching your last words…");
    if (values.route == DictationRoute::copy) return l10n::tr("Release to copy it");
    return l10n::tr("Release to type into %@", {values.destinationName.value_or(l10n::tr("the front app"))});
}

double listeningLevel(const std::vector<double>& levels) {
    if (levels.empty()) return 0;
    const size_t count = std::min<size_t>(3, levels.size());
    double sum = 0;
    // `count` is never above the size, so this unsigned subtraction cannot wrap around.
    for (size_t i = levels.size() - count; i < levels.size(); ++i) sum += levels[i];
    return sum / static_cast<double>(count);
}

// --- ListeningStrip

ListeningStrip::ListeningStrip(QWidget* parent) : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 4, 14, 6);
    row->setSpacing(12);

    // The mascot's 40 × 34 frame sits at the bottom of a 44 × 44 one.
    auto* mascotFrame = new QWidget(this);
    mascotFrame->setFixedSize(44, 44);
    mascot_ = new ListeningMascot(mascotFrame);
    mascot_->setTint(Theme::running());
    const QSize mascotSize = mascot_->sizeHint();
    // `mascotFrame` has no layout, so the mascot is placed by hand: centred across, its top at 10
    // less the overflow.
    mascot_->setGeometry((44 - mascotSize.width()) / 2, 44 - 34 - ListeningMascot::overflow, mascotSize.width(),
                         mascotSize.height());
    // Held at the top by a stretch below it: an aligned item would keep the row from growing with
    // the words' height for their width.
    auto* mascotColumn = new QVBoxLayout;
    mascotColumn->setContentsMargins(0, 0, 0, 0);
    mascotColumn->addWidget(mascotFrame);
    mascotColumn->addStretch(1);
    row->addLayout(mascotColumn);

    // The column is a layout, not a widget, so the words' height for their width reaches the row.
    QWidget* column = this;
    auto* stack = new QVBoxLayout;
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(5);
    stack->addStrut(44);
    transcript_ = overlayLabel({}, 14, QFont::Medium, Theme::textPrimary, true, column);
    // Bottom alignment keeps the newest words in view once the text outgrows the maximum height;
    // `OverlayLabel` then loses lines from the top.
    static_cast<QLabel*>(transcript_)->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
    // The starting limit, which `setMaxTranscriptHeight` replaces.
    transcript_->setMaximumHeight(80);
    // The words take the row's height, which is theirs for their width, rather than a stretch below.
    transcript_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    stack->addWidget(transcript_);
    auto* captionRow = new QHBoxLayout;
    captionRow->setSpacing(5);
    dots_ = new WaitingDots(Theme::running(), column);
    dots_->setAccessibleName(QString());
    // The dots at 0.8 of their size, about their centre.
    dots_->setScale(0.8);
    captionRow->addWidget(dots_, 0, Qt::AlignVCenter);
    routeIcon_ = new OverlaySymbol("arrow.turn.down.right", 9.5 * 1.3, Theme::running(), column);
    captionRow->addWidget(routeIcon_, 0, Qt::AlignVCenter);
    caption_ = overlayLabel({}, 11, QFont::Normal, Theme::textTertiary, false, column);
    captionRow->addWidget(caption_, 0, Qt::AlignVCenter);
    captionRow->addStretch(1);
    stack->addLayout(captionRow);
    row->addLayout(stack, 1);
    // Must stay last: `setValues` uses the mascot, words, dots, icon and caption made above. It
    // gives the strip a consistent look before any values have come in.
    setValues(values_);
}

void ListeningStrip::setValues(const ListeningStripValues& values) {
    values_ = values;
    // The mascot thinks only once listening is over. While the last words are being caught it
    // still listens, though the dots already show.
    mascot_->setThinking(!values.isListening);
    mascot_->setLevel(listeningLevel(values.inputLevels));
    auto* transcript = static_cast<QLabel*>(transcript_);
    // Setting a property does not repaint the label by itself; the text change that follows does,
    // and `paintEvent` then picks the paler colour for the placeholder.
    transcript_->setProperty("placeholder", values.liveText.empty());
    // Live words win in any state, so they stay on view after listening ends. Without words the
    // label shows a placeholder while listening and is emptied afterwards.
    if (!values.liveText.empty())
        transcript->setText(overlayText(values.liveText));
    else if (values.isListening)
        transcript->setText(overlayText(l10n::tr("Listening…")));
    else
        transcript->clear();
    // Read from the text just set, so this must come after it. A hidden label takes up no room in
    // the column.
    transcript->setVisible(!transcript->text().isEmpty());
    // A box layout keeps what it found of its items' height for width until it is invalidated,
    // and showing the words in a strip not yet on screen invalidates none of the inner ones: the
    // words' wrapped height would be left out and their top line cut.
    for (QLayout* inner : layout()->findChildren<QLayout*>()) inner->invalidate();
    // `findChildren` returns the nested layouts but not the outer one, which needs its own call.
    // `updateGeometry` then tells the parent's layout that the strip's size may have changed.
    layout()->invalidate();
    updateGeometry();
    // Dots and route icon take turns in the same row; exactly one of them is shown for any values.
    const bool waiting = !values.isListening || values.isFinishing;
    dots_->setVisible(waiting);
    routeIcon_->setVisible(!waiting);
    // Set even while the icon is hidden, so it is right when it next appears.
    static_cast<OverlaySymbol*>(routeIcon_)
        ->setName(values.route == DictationRoute::copy ? "doc.on.clipboard" : "arrow.turn.down.right");
    caption_->setText(overlayText(listeningCaption(values)));
}

void ListeningStrip::setMaxTranscriptHeight(int height) { transcript_->setMaximumHeight(height); }

QString ListeningStrip::captionShown() const { return caption_->text(); }
int ListeningStrip::maxTranscriptHeight() const { return transcript_->maximumHeight(); }
QString ListeningStrip::transcriptShown() const {
    // `isHidden` tells whether the label itself was hidden, not whether it is on screen, so the
    // answer holds for a strip whose window is not shown yet.
    return transcript_->isHidden() ? QString() : static_cast<QLabel*>(transcript_)->text();
}
bool ListeningStrip::dotsShown() const { return !dots_->isHidden(); }

// --- HeardNothingCard

HeardNothingCard::HeardNothingCard(SilentHoldValues silent, std::function<void()> chooseInput,
                                   std::function<void()> dismiss, QWidget* parent)
    : QWidget(parent) {
    // This one test picks the card's colour, badge, words and button emphasis. Any cause other
    // than `inputProducedNothing` is presented as a hold that was too short.
    const bool silentInput = silent.cause == SilentCapture::inputProducedNothing;
    tint_ = silentInput ? Theme::needs() : Theme::running();
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(12);

    QWidget* badge = nullptr;
    if (silentInput) {
        auto* mascot = new MascotView(MascotExpression::confused, MascotMotion::breathing, this);
        mascot->setTint(tint_);
        badge = mascot;
    } else {
        auto* circle = new QLabel(this);
        // The radius of 15 is half the badge's 30 pixels, which makes a circle. The alpha is
        // written on a 0 to 255 scale without decimals: 0.14 * 255 = 35.7 becomes 36.
        circle->setStyleSheet(QStringLiteral("background: rgba(%1,%2,%3,%4); border-radius: 15px;")
                                  .arg(tint_.red())
                                  .arg(tint_.green())
                                  .arg(tint_.blue())
                                  .arg(0.14 * 255, 0, 'f', 0));
        auto* symbol = new OverlaySymbol("timer", 15, tint_, circle);
        // The label has no layout, so the 15 pixel symbol is centred by hand: (30 - 15) / 2 = 7.5,
        // taken as 7.
        symbol->move(7, 7);
        badge = circle;
    }
    badge->setFixedSize(30, 30);
    row->addWidget(badge, 0, Qt::AlignTop);

    auto* column = new QVBoxLayout;
    column->setSpacing(4);
    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(6);
    titleRow->addWidget(overlayLabel(overlayText(silentInput ? l10n::tr("Heard nothing") : l10n::tr("Too short")), 11,
                                     QFont::DemiBold, Theme::textPrimary, false, this),
                        0, Qt::AlignVCenter);
    titleRow->addWidget(overlayLabel(overlayText(silentInput ? l10n::tr("%@ stayed silent", {silent.device})
                                                             : l10n::tr("let go before the microphone started")),
                                     10, QFont::Normal, Theme::textTertiary, false, this),
                        0, Qt::AlignVCenter);
    titleRow->addStretch(1);
    column->addLayout(titleRow);
    column->addWidget(overlayLabel(
        overlayText(silentInput ? l10n::tr("Corvane was listening, but no sound came in. Check that the right "
                                           "microphone is chosen, or hold the key again and speak closer.")
                                : l10n::tr("The key came up before the microphone was ready. Bluetooth headphones "
                                           "take about a second to switch on their microphone, so hold a little "
                                           "longer and speak once the panel shows.")),
        11.5, QFont::Normal, Theme::textSecondary, true, this));
    column->addSpacing(2);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(6);
    // Stands out only when the input was silent, where another microphone may help; after a hold
    // that was too short it looks like the plain button beside it.
    choose_ =
        new OverlayCardButton(overlayText(l10n::tr("Choose input…")), silentInput, tint_, std::move(chooseInput), this);
    dismiss_ = new OverlayCardButton(overlayText(l10n::tr("Esc")), false, tint_, std::move(dismiss), this);
    buttons->addWidget(choose_);
    buttons->addWidget(dismiss_);
    buttons->addStretch(1);
    column->addLayout(buttons);
    row->addLayout(column, 1);
}

void HeardNothingCard::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    // The half pixel inset keeps the one pixel outline, which is drawn centred on the path, inside
    // the widget.
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    painter.fillPath(shape, Theme::rowFill(this));
    painter.setPen(QPen(faded(tint_, 0.4), 1));
    painter.drawPath(shape);
}

// --- HoldNoticeCard

QWidget* makeHoldNoticeCard(const DictationHoldNotice& notice, std::function<void()> fix, QWidget* parent) {
    ProblemCard::Fields fields;
    fields.icon = std::string(notice.icon());
    fields.sentence = notice.sentence();
    fields.tone =
        notice.tone() == DictationHoldNotice::Tone::problem ? ProblemCard::Tone::needs : ProblemCard::Tone::note;
    // The button's title and action are set together or not at all. A notice with no fix, or a fix
    // with no title, leaves both at their defaults and `fix` goes unused.
    if (auto wanted = notice.fix())
        if (auto title = DictationHoldNotice::button(*wanted)) {
            fields.button = *title;
            fields.action = std::move(fix);
        }
    if (std::holds_alternative<DictationHoldNotice::NothingCaught>(notice.value)) fields.face = "confused";
    return new ProblemCard(std::move(fields), parent);
}

// --- DictationOverlayView

DictationOverlayView::DictationOverlayView(DictationOverlayActions actions, QWidget* parent)
    : QWidget(parent), actions_(std::move(actions)) {
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(8);
    // Made before `rebuild`, which uses it straight away.
    strip_ = new ListeningStrip(this);
    rebuild();
}

void DictationOverlayView::setValues(const DictationOverlayValues& values) {
    values_ = values;
    // While frozen the new silent hold and notice are kept in `values_` but not shown; the strip's
    // values still take effect in `rebuild`.
    if (!frozen_) lastShown_ = Shown{values.silent, values.notice};
    rebuild();
}

void DictationOverlayView::setFrozen(bool frozen) {
    frozen_ = frozen;
    // Thawing catches up with the newest values: a notice that came in while frozen appears now,
    // and one that came and went is never shown.
    if (!frozen_) lastShown_ = Shown{values_.silent, values_.notice};
    rebuild();
}

void DictationOverlayView::setMaxTranscriptHeight(int height) { strip_->setMaxTranscriptHeight(height); }

void DictationOverlayView::rebuild() {
    strip_->setValues(values_.strip);
    const Shown& shown = lastShown_;
    // `built_` is empty on the first call, so this branch runs even with no card to show; that is
    // where the strip first enters the column.
    if (!built_ || !(*built_ == shown)) {
        // The cards change only when what they show does, so a button is not rebuilt under a click.
        delete heardNothing_;
        // Cleared because at most one card is made below, and the next change deletes through both
        // pointers again. Deleting a null pointer does nothing.
        heardNothing_ = nullptr;
        delete noticeCard_;
        noticeCard_ = nullptr;
        // Taken out and added again at the end, so that a new card lands above the strip. Removing
        // it from the layout does not delete or hide it.
        column_->removeWidget(strip_);
        // A silent hold takes precedence; a notice present at the same time is not shown.
        if (shown.silent) {
            // The actions are copied, not moved, because later cards need them again.
            heardNothing_ = new HeardNothingCard(*shown.silent, actions_.chooseInput, actions_.dismissSilent, this);
            column_->addWidget(heardNothing_);
        } else if (shown.notice) {
            noticeCard_ = makeHoldNoticeCard(*shown.notice, actions_.fixNotice, this);
            column_->addWidget(noticeCard_);
        }
        column_->addWidget(strip_);
        built_ = shown;
    }
    // Worked out on every call, as listening or cleaning can change while the card stays. A silent
    // hold always hides the strip. A notice hides it unless words are being heard or cleaned: with
    // a notice up and a new hold begun, both are shown.
    const bool stripShown = !shown.silent && (!shown.notice || values_.strip.isListening || values_.isCleaning);
    strip_->setVisible(stripShown);
}

}  // namespace corvane

#include "moc_DictationOverlayView.cpp"
