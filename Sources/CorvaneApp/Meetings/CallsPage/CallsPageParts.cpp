/*
 * Builds and paints the small parts the Calls page shares: colours, tooltips, heading marks, the
 * focus ring, the empty state, tool buttons and the tab strip. The buttons compute a fixed size
 * from their text and paint themselves from their current state. A tool's confirmation passes
 * through setConfirmed, which shows it in the label when wide and in a tag on the window when
 * compact. The tab strip reports a click with a signal, and its chosen tab and underline follow
 * when setTab is called. Both the hover colour and the underline are mixed at paint time from two
 * end values and an animated amount.
 */
#include "CorvaneApp/Meetings/CallsPage/CallsPageParts.hpp"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QEnterEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QVBoxLayout>
#include <algorithm>

#include "CorvaneApp/Meetings/CallViews/CallViews.hpp"
#include "CorvaneApp/Meetings/CallViews/CallsLook.hpp"
#include "CorvaneApp/Meetings/CallsPage/CallsPageAccessible.hpp"
#include "IslandKit/Mascot/MascotView.hpp"
#include "IslandKit/Support/QtText.hpp"
#include "IslandKit/Symbols/SymbolPainter.hpp"
#include "IslandKit/Theme/Clickable.hpp"
#include "IslandKit/Theme/Theme.hpp"
#include "Text/Localization.hpp"

namespace corvane {

namespace CallsPageLook {

QColor ground() { return Theme::ground(); }
QColor hairline() { return QColor::fromRgbF(1, 1, 1, 0.05f); }

QColor resolve(CallsTint tint, const QWidget*) {
    switch (tint) {
        case CallsTint::textPrimary:
            return Theme::textPrimary();
        case CallsTint::textSecondary:
            return Theme::textSecondary();
        case CallsTint::textTertiary:
            return Theme::textTertiary();
        case CallsTint::summaryText:
            return CallsLook::summaryText();
        case CallsTint::yours:
            return CallsLook::yours();
        case CallsTint::todoText:
            // The dark variant is asked for by name, so this colour does not follow the system's
            // scheme.
            return CallsLook::todoText(ColorScheme::dark);
        case CallsTint::decisions:
            return CallsLook::decisions();
        case CallsTint::questions:
            return CallsLook::questions();
        case CallsTint::keyPoints:
            return CallsLook::keyPoints();
        case CallsTint::topics:
            return CallsLook::topics();
        case CallsTint::words:
            return CallsLook::words();
    }
    // Reached by a value that matches none of the cases, which then gets the primary text colour.
    return Theme::textPrimary();
}

}  // namespace CallsPageLook

namespace {

// The link between markAsHeading, which sets this property on a label, and headingFactory, which
// looks for it.
constexpr const char* kHeadingProperty = "corvaneHeading";

// A label marked as a heading, as the accessibility bus sees it.
class HeadingLabelAccessible final : public QAccessibleWidget {
public:
    explicit HeadingLabelAccessible(QLabel* label) : QAccessibleWidget(label, QAccessible::Heading) {}
    QString text(QAccessible::Text kind) const override {
        if (kind == QAccessible::Name) return static_cast<QLabel*>(widget())->text();
        // The tooltip a description falls back on is escaped for the eye (a title from a record
        // may look like markup); a screen reader reads the words themselves.
        if (kind == QAccessible::Description && widget()->accessibleDescription().isEmpty() &&
            Qt::mightBeRichText(widget()->toolTip()))
            return QTextDocumentFragment::fromHtml(widget()->toolTip()).toPlainText();
        return QAccessibleWidget::text(kind);
    }
};

// A label without the property reads as false and gets null here, so it keeps the interface Qt
// would give it anyway.
QAccessibleInterface* headingFactory(const QString&, QObject* object) {
    auto* label = qobject_cast<QLabel*>(object);
    if (!label || !label->property(kHeadingProperty).toBool()) return nullptr;
    return new HeadingLabelAccessible(label);
}

}  // namespace

// The paragraph makes Qt show the tooltip as rich text, and the escaping makes angle brackets in
// the text appear as typed instead of acting as markup. The pre-wrap style keeps line breaks and
// runs of spaces, which rich text would otherwise fold together, and still lets long lines wrap.
QString literalToolTip(const QString& text) {
    return QStringLiteral("<p style=\"white-space:pre-wrap\">") + text.toHtmlEscaped() + QStringLiteral("</p>");
}

void markAsHeading(QLabel* label) {
    static const bool installed = [] {
        QAccessible::installFactory(headingFactory);
        return true;
    }();
    (void)installed;
    // Mark a label before anything asks for its interface: Qt caches the interface it got first,
    // and a later mark would not replace it.
    label->setProperty(kHeadingProperty, true);
}

void paintFocusRing(QPainter& painter, const QRectF& rect, double radius) {
    // Saved and restored so that the caller's pen and brush survive the ring.
    painter.save();
    QColor ring = Theme::running();
    ring.setAlphaF(0.85f);
    painter.setPen(QPen(ring, 2));
    painter.setBrush(Qt::NoBrush);
    // A pen 2 wide reaches 1 to either side of its path, so the inset of 1 keeps the ring inside
    // the rectangle. On a height of 28 the path runs from 1 to 27 and the ink from 0 to 28.
    painter.drawRoundedRect(rect.adjusted(1, 1, -1, -1), radius, radius);
    painter.restore();
}

// MARK: empty state

CallNotesEmpty::CallNotesEmpty(const std::string& title, const std::string& detail, bool zedor, QWidget* parent)
    : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 60, 24, 0);
    column->setSpacing(0);
    if (zedor) {
        auto* mascot = new MascotView(MascotExpression::attentive, MascotMotion::still, this);
        mascot->setFixedSize(34, 34);
        column->addWidget(mascot, 0, Qt::AlignHCenter);
        column->addSpacing(12);
        mascot_ = mascot;
    }
    title_ = new QLabel(qs(title), this);
    // Plain text is set explicitly because a label otherwise guesses the format, and a title that
    // looks like markup would be rendered as such.
    title_->setTextFormat(Qt::PlainText);
    title_->setFont(Theme::scaledFont(14, QFont::DemiBold));
    title_->setAlignment(Qt::AlignHCenter);
    title_->setWordWrap(true);
    QPalette primary = title_->palette();
    primary.setColor(QPalette::WindowText, Theme::textPrimary());
    title_->setPalette(primary);
    title_->setAccessibleName(qs(title));
    column->addWidget(title_);
    column->addSpacing(6);
    detail_ = new QLabel(qs(detail), this);
    detail_->setTextFormat(Qt::PlainText);
    detail_->setFont(Theme::scaledFont(12));
    detail_->setAlignment(Qt::AlignHCenter);
    detail_->setWordWrap(true);
    QPalette secondary = detail_->palette();
    secondary.setColor(QPalette::WindowText, Theme::textSecondary());
    detail_->setPalette(secondary);
    column->addWidget(detail_);
    // The stretch takes the spare height below, so the texts stay at the top instead of spreading
    // out.
    column->addStretch(1);
}

QString CallNotesEmpty::title() const { return title_->text(); }
QString CallNotesEmpty::detail() const { return detail_->text(); }

// MARK: tool

namespace {

struct ToneColours {
    QColor rest, hovered, border, icon, label;
    QFont::Weight weight;
};

QColor withAlpha(QColor colour, double alpha) {
    colour.setAlphaF(float(alpha));
    return colour;
}

// The take and live tones return from inside the switch. The quiet tone breaks out to the return
// at the end, which also serves a value outside the enum.
ToneColours toneColours(CallsPageRules::ToolTone tone, const QWidget*) {
    using Tone = CallsPageRules::ToolTone;
    const QColor white(255, 255, 255);
    switch (tone) {
        case Tone::take:
            return {withAlpha(Theme::running(), 0.16),      withAlpha(Theme::running(), 0.24),
                    withAlpha(Theme::running(), 0.30),      CallsLook::takeText(ColorScheme::dark),
                    CallsLook::takeText(ColorScheme::dark), QFont::DemiBold};
        case Tone::live:
            return {withAlpha(Theme::assistant(), 0.12),
                    withAlpha(Theme::assistant(), 0.20),
                    withAlpha(Theme::assistant(), 0.40),
                    CallsLook::saidText(),
                    CallsLook::saidText(),
                    QFont::DemiBold};
        case Tone::quiet:
            break;
    }
    return {withAlpha(white, 0.06), withAlpha(white, 0.10), withAlpha(white, 0.06),
            Theme::textSecondary(), CallsLook::quietText(), QFont::Medium};
}

constexpr double kToolHeight = 28;
constexpr double kToolIcon = 11;

// The compact tool's "Copied": over the content, not hit by clicks, not read.
class ToolTag final : public QWidget {
public:
    ToolTag(const QString& text, QWidget* parent) : QWidget(parent), text_(text) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        setAccessibleName(QString());
        const QFontMetricsF metrics(Theme::scaledFont(11, QFont::DemiBold));
        // The 16 leaves 8 on either side of the text, and rounding up keeps a fractional width
        // from cutting the last letter.
        setFixedSize(int(std::ceil(metrics.horizontalAdvance(text_) + 16)), 22);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The half-pixel inset puts the 1-wide border on whole pixels and inside the widget, where
        // it would otherwise be clipped.
        const QRectF shape = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        painter.setPen(QPen(QColor::fromRgbF(1, 1, 1, 0.10f), 1));
        painter.setBrush(QColor::fromRgbF(0.17f, 0.17f, 0.17f));
        painter.drawRoundedRect(shape, shape.height() / 2, shape.height() / 2);
        painter.setPen(Theme::textPrimary());
        painter.setFont(Theme::scaledFont(11, QFont::DemiBold));
        painter.drawText(rect(), Qt::AlignCenter, text_);
    }

private:
    QString text_;
};

}  // namespace

CallNotesTool::CallNotesTool(CallsPageRules::Tool tool, bool compact, bool confirmed, QWidget* parent)
    : QAbstractButton(parent), tool_(std::move(tool)), compact_(compact), confirmed_(confirmed) {
    // A click does not take the keyboard: the ring shows for keyboard focus only.
    setFocusPolicy(Qt::TabFocus);
    setAttribute(Qt::WA_Hover);
    Clickable::attach(this);
    hover_ = new HoverFade(this);
    // Record texts never reach here, but the title is plain text all the same.
    if (compact_) setToolTip(qs(tool_.title).toHtmlEscaped());
    setAccessibleName(confirming() ? qs(*tool_.confirmation) : qs(tool_.title));
    setText(qs(tool_.title));
    setFixedSize(sizeHint());
}

// The tag is a child of the window, not of this tool, so it would stay on the window if the tool
// did not delete it.
CallNotesTool::~CallNotesTool() { delete tag_.data(); }

void CallNotesTool::setCompact(bool compact) {
    if (compact == compact_) return;
    compact_ = compact;
    setToolTip(compact_ ? qs(tool_.title).toHtmlEscaped() : QString());
    setFixedSize(sizeHint());
    // A compact confirming tool shows its confirmation in the tag, a wide one in its label.
    const bool confirmed = confirmed_;
    // setConfirmed returns early when the value is unchanged, so the flag is flipped first to make
    // it apply the same value again. A confirmed tool turned compact goes true, false, true and
    // gets its tag; turned wide again, it takes the same path and the tag is hidden.
    confirmed_ = !confirmed;
    setConfirmed(confirmed);
}

void CallNotesTool::setConfirmed(bool confirmed) {
    if (confirmed == confirmed_) return;
    confirmed_ = confirmed;
    setAccessibleName(confirming() ? qs(*tool_.confirmation) : qs(tool_.title));
    // A tool that is its own window has no other widget to hang the tag on, so none is made.
    if (compact_ && confirming() && window() != this) {
        // On the window, so that it hangs over the content below the header instead of being cut
        // off at the header's edge.
        if (!tag_) tag_ = new ToolTag(qs(*tool_.confirmation), window());
        // Placed before it is shown, so a reused tag does not appear for a moment at its old spot;
        // raised last to lie above the window's other children.
        placeTag();
        tag_->show();
        tag_->raise();
    } else if (tag_) {
        tag_->hide();
    }
    update();
}

void CallNotesTool::placeTag() {
    if (!tag_ || !tag_->parentWidget()) return;
    // The position is computed in the coordinates of the tag's parent, which must be an ancestor
    // of this tool for mapTo to work. A compact tool 29 wide at 200, 10 has its middle at 214, so
    // a tag 60 wide goes to 184, 44, which leaves 6 below the tool's height of 28.
    const QPoint top = mapTo(tag_->parentWidget(), QPoint(width() / 2, 0));
    tag_->move(top.x() - tag_->width() / 2, top.y() + 34);
}

void CallNotesTool::moveEvent(QMoveEvent* event) {
    QAbstractButton::moveEvent(event);
    // The tag is no child of the tool and does not move along with it, so it has to be placed
    // again.
    placeTag();
}

void CallNotesTool::hideEvent(QHideEvent* event) {
    QAbstractButton::hideEvent(event);
    // For the same reason hiding the tool does not hide the tag by itself.
    if (tag_) tag_->hide();
}

void CallNotesTool::mousePressEvent(QMouseEvent* event) {
    // Set before the base class handles the press, so that slots run from it can already tell the
    // pointer from the keyboard. A click made by key does not come through here.
    pointerPress_ = true;
    QAbstractButton::mousePressEvent(event);
}

void CallNotesTool::mouseReleaseEvent(QMouseEvent* event) {
    // The click goes out from inside the release, still marked as the pointer's.
    QAbstractButton::mouseReleaseEvent(event);
    pointerPress_ = false;
}

QString CallNotesTool::shownText() const { return confirming() ? qs(*tool_.confirmation) : qs(tool_.title); }

QSize CallNotesTool::sizeHint() const {
    // Left margin, icon and right margin: a compact tool is 9 + 11 + 9 = 29 wide. A wide one
    // starts from 9 + 11 + 11 = 31 and adds a gap of 6 and the label, so a label of 40.3 gives
    // 77.3, rounded up to 78.
    double width = 9 + kToolIcon + (compact_ ? 9 : 11);
    if (!compact_) {
        const ToneColours colours = toneColours(tool_.tone, this);
        const QFontMetricsF metrics(Theme::scaledFont(11.5, colours.weight));
        // Never narrower than the confirmation, so confirming changes no width.
        double label = metrics.horizontalAdvance(qs(tool_.title));
        if (tool_.confirmation) label = std::max(label, metrics.horizontalAdvance(qs(*tool_.confirmation)));
        width += 6 + label;
    }
    return QSize(int(std::ceil(width)), int(kToolHeight));
}

// Mixes the four channels in a straight line, alpha included. Halfway between a white at alpha
// 0.06 and one at 0.10 it gives 0.08. The clamp holds an amount outside 0 to 1 at the nearer end,
// which keeps the channels within the range fromRgbF accepts.
QColor hoverMix(const QColor& rest, const QColor& hovered, double amount) {
    const float t = float(std::clamp(amount, 0.0, 1.0));
    const auto between = [t](float a, float b) { return a + (b - a) * t; };
    return QColor::fromRgbF(between(rest.redF(), hovered.redF()), between(rest.greenF(), hovered.greenF()),
                            between(rest.blueF(), hovered.blueF()), between(rest.alphaF(), hovered.alphaF()));
}

QColor CallNotesTool::fill(bool hovered) const {
    const ToneColours colours = toneColours(tool_.tone, this);
    return hovered ? colours.hovered : colours.rest;
}

// This is the colour on screen in the middle of a fade, while fill gives the two ends it moves
// between.
QColor CallNotesTool::shownFill() const { return hoverMix(fill(false), fill(true), hover_->amount()); }

void CallNotesTool::enterEvent(QEnterEvent* event) {
    hovered_ = true;
    hover_->setHovered(true);
    update();
    QAbstractButton::enterEvent(event);
}

void CallNotesTool::leaveEvent(QEvent* event) {
    hovered_ = false;
    hover_->setHovered(false);
    update();
    QAbstractButton::leaveEvent(event);
}

void CallNotesTool::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ToneColours colours = toneColours(tool_.tone, this);
    const QRectF shape = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(colours.border, 1));
    painter.setBrush(shownFill());
    painter.drawRoundedRect(shape, 8, 8);
    // Centred on the height: (28 - 11) / 2 puts the icon 8.5 from the top.
    const QRectF icon(9, (height() - kToolIcon) / 2.0, kToolIcon, kToolIcon);
    if (confirming())
        drawSymbol(painter, "checkmark", icon, Theme::done());
    else
        drawSymbol(painter, tool_.symbol, icon, colours.icon);
    if (!compact_) {
        painter.setFont(Theme::scaledFont(11.5, colours.weight));
        painter.setPen(confirming() ? Theme::textPrimary() : colours.label);
        // The rectangle runs past the widget's right edge, which does no harm because the text is
        // left-aligned and sized to fit by sizeHint.
        painter.drawText(QRectF(icon.right() + 6, 0, width(), height()), Qt::AlignVCenter | Qt::AlignLeft, shownText());
    }
    // Drawn last so that the fill and the border do not cover the ring.
    if (hasFocus()) paintFocusRing(painter, rect(), 8);
}

// MARK: tabs

namespace {

class TabButton final : public QAbstractButton {
public:
    TabButton(const QString& title, std::string symbol, QWidget* parent)
        : QAbstractButton(parent), symbol_(std::move(symbol)) {
        // The text has to be set before the size is fixed below, since sizeHint measures text().
        setText(title);
        setAccessibleName(title);
        setCheckable(true);
        setFocusPolicy(Qt::TabFocus);
        Clickable::attach(this);
        setFixedSize(sizeHint());
    }
    QSize sizeHint() const override {
        const QFontMetricsF metrics(Theme::scaledFont(12.5, QFont::DemiBold));
        // The height is one line of text plus 12. The icon and title use the line at the top, and
        // the rest is left unpainted so that the underline drawn by the parent shows through at
        // the bottom.
        return QSize(int(std::ceil(2 + 11 + 6 + metrics.horizontalAdvance(text()) + 2)),
                     int(std::ceil(metrics.height() + 12)));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QFontMetricsF metrics(Theme::scaledFont(12.5, QFont::DemiBold));
        const double line = metrics.height();
        const QRectF icon(2, (line - 11) / 2, 11, 11);
        drawSymbol(painter, symbol_, icon, isChecked() ? Theme::running() : Theme::textTertiary());
        painter.setFont(Theme::scaledFont(12.5, QFont::DemiBold));
        painter.setPen(isChecked() ? Theme::textPrimary() : Theme::textTertiary());
        painter.drawText(QRectF(2 + 11 + 6, 0, width(), line), Qt::AlignVCenter | Qt::AlignLeft, text());
        if (hasFocus()) paintFocusRing(painter, rect(), 4);
    }

private:
    std::string symbol_;
};

}  // namespace

CallNotesTabs::CallNotesTabs(CallNotesLibrary::Tab tab, std::function<bool()> reduceMotion, QWidget* parent)
    : QWidget(parent), tab_(tab), reduceMotion_(std::move(reduceMotion)), glide_(1, this) {
    // Installed before the buttons exist, so that the first question about them already finds the
    // factory.
    readCallsPageAloud();
    notes_ = new TabButton(qs(l10n::tr("Notes")), "list.bullet", this);
    transcript_ = new TabButton(qs(l10n::tr("Transcript")), "text.quote", this);
    notes_->setChecked(tab == CallNotesLibrary::Tab::notes);
    transcript_->setChecked(tab == CallNotesLibrary::Tab::transcript);
    // A click asks for a tab by signal; the strip's own record of the tab changes in setTab.
    connect(notes_, &QAbstractButton::clicked, this, [this] { emit chosen(CallNotesLibrary::Tab::notes); });
    connect(transcript_, &QAbstractButton::clicked, this, [this] { emit chosen(CallNotesLibrary::Tab::transcript); });
    connect(&glide_, &QVariantAnimation::valueChanged, this, [this] { update(); });
    // The order matters: underlineTarget reads the buttons' geometry, so they must be in place
    // first. With both ends equal the underline stands still whatever the glide's value is.
    layoutButtons();
    from_ = to_ = underlineTarget();
    setFixedSize(sizeHint());
}

QAbstractButton* CallNotesTabs::button(CallNotesLibrary::Tab tab) const {
    return tab == CallNotesLibrary::Tab::notes ? notes_ : transcript_;
}

QSize CallNotesTabs::sizeHint() const {
    // The gap of 22 must match the one in layoutButtons. With buttons 70 and 100 wide the strip is
    // 192 wide and the second button starts at 92.
    return QSize(notes_->width() + 22 + transcript_->width(), std::max(notes_->height(), transcript_->height()));
}

void CallNotesTabs::layoutButtons() {
    notes_->move(0, 0);
    transcript_->move(notes_->width() + 22, 0);
}

void CallNotesTabs::resizeEvent(QResizeEvent*) { layoutButtons(); }

QRectF CallNotesTabs::underlineTarget() const {
    const QWidget* chosen = button(tab_);
    // The line is 2 high and lies along the button's bottom edge: for a button 27 high at the top
    // of the strip it starts at 25.
    return QRectF(chosen->x(), chosen->y() + chosen->height() - 2, chosen->width(), 2);
}

// Position and width are mixed together, so the line stretches or shrinks on its way between
// titles of different length. Between x 0 and x 92 it stands at 46 when the glide is at 0.5.
QRectF CallNotesTabs::underline() const {
    const double t = glide_.value();
    auto mixAt = [t](double a, double b) { return a + (b - a) * t; };
    return QRectF(mixAt(from_.x(), to_.x()), mixAt(from_.y(), to_.y()), mixAt(from_.width(), to_.width()),
                  mixAt(from_.height(), to_.height()));
}

void CallNotesTabs::setTab(CallNotesLibrary::Tab tab) {
    if (tab == tab_) return;
    // Takes the line's place as drawn now, before the target or the glide changes. A switch in the
    // middle of a glide then starts from there instead of jumping to one of the tabs.
    from_ = underline();
    tab_ = tab;
    notes_->setChecked(tab == CallNotesLibrary::Tab::notes);
    transcript_->setChecked(tab == CallNotesLibrary::Tab::transcript);
    // Must come after tab_ is set, because underlineTarget looks up the button of tab_.
    to_ = underlineTarget();
    // Without a callback motion counts as not reduced. Reduced motion still moves the line, but on
    // a cubic curve instead of the spring.
    const bool reduce = reduceMotion_ && reduceMotion_();
    // Back to 0, where underline() gives exactly the place stored in from_, so the restart is not
    // visible.
    glide_.jumpTo(0);
    glide_.animateTo(1, reduce ? MotionCurve(CubicInOut{0.2}) : MotionCurve(Spring{0.3, 1.0}));
    update();
}

void CallNotesTabs::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Theme::running());
    // The strip paints before its child buttons, so the line lies beneath them and is seen where
    // they leave their area unpainted.
    const QRectF line = underline();
    painter.drawRoundedRect(line, 1, 1);
}

}  // namespace corvane

#include "moc_CallsPageParts.cpp"
