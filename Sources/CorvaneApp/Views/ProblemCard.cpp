/*
 * Shows one problem as a sentence with a leading picture and, where there is one, an action, in
 * either an island look or a settings look. The look is a property inherited from the nearest
 * container that sets it; a change of look makes the card throw away its whole surface and build
 * the other one. In the island look a custom layout places lead, sentence and button by their
 * first baselines, which the children report through a dynamic property. The same plan serves for
 * size hints, heights and placing, so they agree with one another. A screen reader meets the
 * actionable island card as a single button.
 */
#include "CorvaneApp/Views/ProblemCard.hpp"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <cmath>
#include <limits>

#include "IslandKit/Support/QtText.hpp"
#include "IslandKit/Symbols/SymbolPainter.hpp"
#include "IslandKit/Theme/Clickable.hpp"
#include "IslandKit/Theme/Theme.hpp"

namespace corvane {

namespace {

// Holds a ProblemCardLook as an int on any widget above a card, or on the card itself.
constexpr const char* kLookProperty = "problemCardLook";

// The sentence as drawn: a hyphen inside a word ("Wi-Fi") does not end a line, so the word never
// comes apart across two lines.
QString unbrokenWords(const std::string& sentence) {
    QString shown = QString::fromStdString(sentence);
    // The range leaves out the first and last characters, so both neighbours exist; a text of
    // fewer than three characters skips the loop. Only a hyphen between two letters changes:
    // "Wi-Fi" does, "3-4" and a dash between spaces do not. One character replaces another, so the
    // length stays the same.
    for (qsizetype i = 1; i + 1 < shown.size(); ++i)
        if (shown.at(i) == QLatin1Char('-') && shown.at(i - 1).isLetter() && shown.at(i + 1).isLetter())
            shown[i] = QChar(0x2011);
    return shown;
}
// A child's distance from its top to its first baseline, in points. The symbol lead, the mascot
// and the pill set it, and measureChild() reads it.
constexpr const char* kBaselineProperty = "firstBaseline";

std::optional<double> finiteOrNone(double width) {
    // Subtracting from an infinite width leaves it infinite, and this turns that back into "no
    // width offered", for which a sentence answers its one-line size.
    if (std::isfinite(width)) return width;
    return std::nullopt;
}

// A child's own size: its size hint, or the fixed size it was given.
QSize naturalSize(const QWidget* child) {
    const QSize hint = child->sizeHint();
    // A plain widget with neither a layout nor its own size hint answers an invalid one.
    // setFixedSize() also sets the minimum size, so that is where its size can be read.
    return hint.isValid() ? hint : child->minimumSize();
}

TextMeasure measureChild(const QWidget* child) {
    const QSize size = naturalSize(child);
    const QVariant baseline = child->property(kBaselineProperty);
    // A child that reports no baseline is taken to stand on its bottom edge.
    return {double(size.width()), double(size.height()), baseline.isValid() ? baseline.toDouble() : size.height()};
}

}  // namespace

void setProblemCardLook(QWidget* container, ProblemCardLook look) {
    // The property must be set before any card is refreshed, because each card finds its look by
    // walking up to it.
    container->setProperty(kLookProperty, int(look));
    for (ProblemCard* card : container->findChildren<ProblemCard*>()) card->refreshLook();
    // findChildren() covers what is below the container but not the container, which may be a card
    // too.
    if (auto* card = dynamic_cast<ProblemCard*>(container)) card->refreshLook();
}

ProblemCardLook problemCardLook(const QWidget* widget) {
    for (const QWidget* at = widget; at; at = at->parentWidget()) {
        const QVariant look = at->property(kLookProperty);
        // The nearest widget with the property wins, so a container can set a look of its own
        // inside another one. Without any, the island look applies.
        if (look.isValid()) return ProblemCardLook(look.toInt());
    }
    return ProblemCardLook::notch;
}

// --- the row --------------------------------------------------------------------------------------

ProblemCardRow::Plan ProblemCardRow::plan(std::optional<double> width, const TextMeasure& lead,
                                          const SentenceMeasure& sentence, const std::optional<TextMeasure>& button,
                                          const Metrics& metrics) {
    // Without an offered width everything has infinite room, so the row is planned as one line at
    // its natural width.
    const double avail = width ? *width : std::numeric_limits<double>::infinity();
    const double indent = lead.width + metrics.spacing;
    Plan plan;
    if (!button) {
        const TextMeasure s = sentence(finiteOrNone(avail - indent));
        // Whichever of the two has the shorter ascent moves down, so at most one of these offsets
        // is above zero. A lead baseline of 10.5 and a sentence baseline of 11 put the lead at 0.5
        // and the sentence at 0.
        const double sentenceY = std::max(0.0, lead.baseline - s.baseline);
        const double leadY = std::max(0.0, s.baseline - lead.baseline);
        plan.size = QSizeF(width ? *width : indent + s.width, std::max(sentenceY + s.height, leadY + lead.height));
        plan.sentence = QRectF(indent, sentenceY, s.width, s.height);
        plan.lead = QPointF(0, leadY);
        return plan;
    }
    const TextMeasure& b = *button;
    // What is left for the sentence beside the button. With a lead of 13, gaps of 7 and a button
    // of 60, a width of 300 leaves 213; at 260 it is 173, which is below a minimum of 180 and
    // makes the row stack.
    const double room = avail - indent - metrics.spacing - b.width;
    if (metrics.sentenceMinWidth > room) {
        // Stacked: the button starts under the sentence's left edge.
        const TextMeasure s = sentence(finiteOrNone(avail - indent));
        plan.sentence = QRectF(indent, 0, s.width, s.height);
        plan.button = QPointF(indent, s.height + metrics.stackedGap);
        plan.lead = QPointF(0, std::max(0.0, s.baseline - lead.baseline));
        // The width is finite here: without an offered width the room is infinite and the row does
        // not stack.
        plan.size = QSizeF(avail, s.height + metrics.stackedGap + b.height);
        return plan;
    }
    // One line: sentence and button share a baseline; the button is flush with the trailing edge
    // and the sentence takes all the room between lead and button.
    const TextMeasure s = sentence(finiteOrNone(room));
    // The deeper baseline sets the line and the other part moves down to it: 11 for the sentence
    // and 13 for the button lower the sentence by 2.
    const double base = std::max(s.baseline, b.baseline);
    const double sentenceY = base - s.baseline;
    const double buttonY = base - b.baseline;
    const double rowWidth = width ? *width : indent + s.width + metrics.spacing + b.width;
    plan.size = QSizeF(rowWidth, std::max(sentenceY + s.height, buttonY + b.height));
    // The rectangle takes the whole room even when the words need less. Without an offered width
    // it falls back to the sentence's measured width.
    plan.sentence = QRectF(indent, sentenceY, std::isfinite(room) ? room : s.width, s.height);
    plan.button = QPointF(rowWidth - b.width, buttonY);
    plan.lead = QPointF(0, sentenceY + std::max(0.0, s.baseline - lead.baseline));
    return plan;
}

// The base class's spacing is not used; the gaps come from the metrics.
ProblemCardRow::ProblemCardRow(Metrics metrics, QWidget* parent) : QLayout(parent), metrics_(metrics) { setSpacing(0); }

ProblemCardRow::~ProblemCardRow() {
    while (!items_.isEmpty()) delete items_.takeFirst();
}

void ProblemCardRow::setChildren(QWidget* lead, CardText* sentence, QWidget* button) {
    // The three pointers tell the plan which child plays which part, while addWidget() enters the
    // same widgets in the item list that QLayout works with. The lead and the sentence are
    // required, the button may be null. Until this has run, the row reports an empty size and
    // places nothing.
    lead_ = lead;
    sentence_ = sentence;
    button_ = button;
    addWidget(lead);
    addWidget(sentence);
    if (button) addWidget(button);
}

ProblemCardRow::Plan ProblemCardRow::plan(std::optional<double> width) const {
    std::optional<TextMeasure> button;
    if (button_) button = measureChild(button_);
    const CardText* sentence = sentence_;
    // The planning itself sees only measurements. The sentence goes in as a function because its
    // height is known only once the plan has decided which width to offer it.
    return plan(
        width, measureChild(lead_), [sentence](std::optional<double> offered) { return sentence->measure(offered); },
        button, metrics_);
}

void ProblemCardRow::addItem(QLayoutItem* item) { items_.append(item); }
// value() answers null for an index out of range, which is how QLayout's callers find the end.
QLayoutItem* ProblemCardRow::itemAt(int index) const { return items_.value(index); }
QLayoutItem* ProblemCardRow::takeAt(int index) {
    // Ownership of the item passes to the caller.
    return index >= 0 && index < items_.size() ? items_.takeAt(index) : nullptr;
}
int ProblemCardRow::count() const { return int(items_.size()); }

QSize ProblemCardRow::sizeHint() const {
    if (!lead_ || !sentence_) return {};
    const QMargins margins = contentsMargins();
    // Planned without a width, so the preferred size is that of an unwrapped sentence with the
    // button beside it.
    const QSizeF size = plan(std::nullopt).size;
    return {int(std::ceil(size.width())) + margins.left() + margins.right(),
            int(std::ceil(size.height())) + margins.top() + margins.bottom()};
}

QSize ProblemCardRow::minimumSize() const {
    if (!lead_ || !sentence_) return {};
    // The narrowest row: the sentence gives way, the lead and the button never do.
    const QMargins margins = contentsMargins();
    const double button = button_ ? naturalSize(button_).width() : 0;
    const int width =
        int(std::ceil(naturalSize(lead_).width() + metrics_.spacing + button)) + margins.left() + margins.right();
    // The height belongs to this narrowest width. A lead of 13, a gap of 7 and a button of 60 make
    // 80 inside the margins; beside the button no room would remain, so with a positive sentence
    // minimum the row stacks and the sentence wraps at 60.
    return {width, heightForWidth(width)};
}

int ProblemCardRow::heightForWidth(int width) const {
    if (!lead_ || !sentence_) return 0;
    const QMargins margins = contentsMargins();
    // The plan knows nothing of margins: they are taken off the width here and added to the height
    // below. A width smaller than the margins counts as 0.
    const double inner = std::max(0, width - margins.left() - margins.right());
    return int(std::ceil(plan(inner).size.height())) + margins.top() + margins.bottom();
}

void ProblemCardRow::setGeometry(const QRect& rect) {
    // Must come first, because contentsRect() is derived from the rectangle stored here.
    QLayout::setGeometry(rect);
    if (!lead_ || !sentence_) return;
    const QRect area = contentsRect();
    const Plan placed = plan(double(area.width()));
    const QPointF origin = area.topLeft();
    // Plan coordinates are fractional and start at the inside of the margins; widgets need whole
    // pixels, so each point is rounded after the shift.
    const auto at = [&](QPointF point) { return (origin + point).toPoint(); };
    lead_->setGeometry(QRect(at(placed.lead), naturalSize(lead_)));
    // Rounded up so the sentence is not given less width than it was planned with, which could
    // wrap it onto one more line.
    sentence_->setGeometry(QRect(at(placed.sentence.topLeft()), QSize(int(std::ceil(placed.sentence.width())),
                                                                      int(std::ceil(placed.sentence.height())))));
    if (button_ && placed.button) button_->setGeometry(QRect(at(*placed.button), naturalSize(button_)));
}

// --- the card --------------------------------------------------------------------------------------

namespace {

constexpr double kLeadSymbolSize = 11;

// The island card's symbol lead: the icon at a fixed 11 pt in the tone colour, its box as tall as
// an 11-pt line so that its baseline meets the sentence's.
class LeadSymbol final : public QWidget {
public:
    LeadSymbol(std::string symbol, QColor colour, QWidget* parent)
        : QWidget(parent), symbol_(std::move(symbol)), colour_(colour) {
        // Measured with the unscaled 11-pt font, like the symbol, so the lead keeps its size at
        // any text scale.
        const QFontMetricsF metrics(Theme::font(int(kLeadSymbolSize), QFont::Medium));
        setFixedSize(13, int(std::ceil(metrics.height())));
        setProperty(kBaselineProperty, metrics.ascent());
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const double baseline = property(kBaselineProperty).toDouble();
        // The glyph sits on the baseline like a capital letter, a point below for its descent.
        const QRectF square((width() - kLeadSymbolSize) / 2, baseline + 1 - kLeadSymbolSize, kLeadSymbolSize,
                            kLeadSymbolSize);
        drawSymbol(painter, symbol_, square, colour_);
    }

private:
    std::string symbol_;
    QColor colour_;
};

QFont pillFont() { return Theme::scaledFont(11, QFont::DemiBold); }

// The button pill: a picture of a button on the island card, which takes the tap as a whole.
class ButtonPill final : public QWidget {
public:
    ButtonPill(const QString& title, QColor colour, QWidget* parent) : QWidget(parent), title_(title), colour_(colour) {
        const QFontMetricsF metrics(pillFont());
        // The 18 is 9 on each side of the title and the 6 is 3 above and below. The baseline
        // reported next and the text position in paintEvent() use the same 9 and 3, so these
        // numbers have to change together.
        setFixedSize(int(std::ceil(metrics.horizontalAdvance(title) + 18)), int(std::ceil(metrics.height() + 6)));
        setProperty(kBaselineProperty, 3 + metrics.ascent());
        // Lets a press on the pill go through to the plate beneath it, which is the real button.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAccessibleName(title);
    }
    const QString& title() const { return title_; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor fill = colour_;
        fill.setAlphaF(0.16f);
        QColor edge = colour_;
        edge.setAlphaF(0.28f);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawRoundedRect(QRectF(rect()), 9, 9);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(edge, 1));
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8.5, 8.5);
        painter.setPen(colour_);
        painter.setFont(pillFont());
        const QFontMetricsF metrics(pillFont());
        painter.drawText(QPointF(9, 3 + metrics.ascent()), title_);
    }

private:
    QString title_;
    QColor colour_;
};

}  // namespace

namespace {

void paintIslandPlate(QWidget* plate, QColor tone) {
    QPainter painter(plate);
    painter.setRenderHint(QPainter::Antialiasing);
    // The tone is a copy, so lowering its alpha here leaves the plate's own colour as it was.
    tone.setAlphaF(0.10f);
    painter.setPen(Qt::NoPen);
    painter.setBrush(tone);
    painter.drawRoundedRect(QRectF(plate->rect()), 8, 8);
}

// The island card without an action: the row on a tinted rounded plate, one element for
// assistive technology, deaf to taps.
class IslandPlate final : public QWidget {
public:
    IslandPlate(QColor tone, QWidget* parent) : QWidget(parent), tone_(tone) {}

protected:
    void paintEvent(QPaintEvent*) override { paintIslandPlate(this, tone_); }

private:
    QColor tone_;
};

// The island card with an action: the whole plate is one button, so a tap anywhere runs the
// action and assistive technology offers it as the card's default action, the title as its hint.
class TappableIslandPlate final : public QAbstractButton {
public:
    TappableIslandPlate(QColor tone, QWidget* parent) : QAbstractButton(parent), tone_(tone) {
        setFocusPolicy(Qt::NoFocus);
    }
    QSize sizeHint() const override { return layout() ? layout()->sizeHint() : QSize(); }
    QSize minimumSizeHint() const override { return layout() ? layout()->minimumSize() : QSize(); }

protected:
    void paintEvent(QPaintEvent*) override { paintIslandPlate(this, tone_); }

private:
    QColor tone_;
};

}  // namespace

namespace {

// The island card that offers its action is one push button to a screen reader: named by its
// sentence, the action as its description, pressed as a tap presses it. What it is drawn of (the
// plate, the symbol, the pill) stays out of the reader's way; the plate never takes the keyboard.
// Any other card, and the settings line with its own push button, reads as its parts.
class ProblemCardAccessible final : public QAccessibleWidget {
public:
    explicit ProblemCardAccessible(ProblemCard* card) : QAccessibleWidget(card) {}

    // This and the overrides below ask isButton() on every call, so what a screen reader finds
    // follows the card when its look changes.
    QAccessible::Role role() const override { return isButton() ? QAccessible::Button : QAccessibleWidget::role(); }
    int childCount() const override { return isButton() ? 0 : QAccessibleWidget::childCount(); }
    QAccessibleInterface* child(int index) const override {
        return isButton() ? nullptr : QAccessibleWidget::child(index);
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        return isButton() ? -1 : QAccessibleWidget::indexOfChild(child);
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        return isButton() ? nullptr : QAccessibleWidget::childAt(x, y);
    }
    QStringList actionNames() const override {
        return isButton() ? QStringList{pressAction()} : QAccessibleWidget::actionNames();
    }
    void doAction(const QString& name) override {
        if (!isButton()) return QAccessibleWidget::doAction(name);
        if (name != pressAction()) return;
        // Clicks the plate itself, so the action runs through the same clicked connection as a
        // tap. Any other action name has been ignored by now.
        if (auto* plate = qobject_cast<QAbstractButton*>(card()->surface())) plate->click();
    }
    QStringList keyBindingsForAction(const QString& name) const override {
        return isButton() ? QStringList{} : QAccessibleWidget::keyBindingsForAction(name);
    }

private:
    ProblemCard* card() const { return static_cast<ProblemCard*>(widget()); }
    bool isButton() const {
        // The look alone does not suffice: the surface must really be a button, as doAction() has
        // nothing to press otherwise.
        return card()->offersAction() && card()->look() == ProblemCardLook::notch &&
               qobject_cast<QAbstractButton*>(card()->surface()) != nullptr;
    }
};

QAccessibleInterface* problemCardFactory(const QString&, QObject* object) {
    // Factories are asked about all kinds of objects; null leaves the others to the next factory.
    if (auto* card = qobject_cast<ProblemCard*>(object)) return new ProblemCardAccessible(card);
    return nullptr;
}

}  // namespace

ProblemCard::ProblemCard(Fields fields, QWidget* parent) : QWidget(parent), fields_(std::move(fields)) {
    // A static local is initialised once per process, so the factory is installed with the first
    // card and not again with later ones.
    static const bool accessible = [] {
        QAccessible::installFactory(&problemCardFactory);
        return true;
    }();
    (void)accessible;
    // The layout must exist before build(), which adds the surface to it.
    auto* holder = new QHBoxLayout(this);
    holder->setContentsMargins(0, 0, 0, 0);
    setAccessibleName(qs(fields_.sentence));
    if (offersAction()) setAccessibleDescription(qs(*fields_.button));
    build(problemCardLook(this));
}

QColor ProblemCard::toneColour(Tone tone) {
    switch (tone) {
        case Tone::needs:
            return Theme::needs();
        case Tone::stopped:
            return Theme::danger();
        case Tone::note:
            return Theme::running();
    }
    return Theme::running();
}

std::string_view ProblemCard::settingsSymbol(Tone tone) {
    switch (tone) {
        case Tone::needs:
            return "exclamationmark.triangle.fill";
        case Tone::stopped:
            return "exclamationmark.octagon.fill";
        case Tone::note:
            return "info.circle.fill";
    }
    return "info.circle.fill";
}

QColor ProblemCard::settingsColour(Tone tone, const QWidget* view) {
    switch (tone) {
        case Tone::needs:
            return Theme::needs();
        case Tone::stopped:
            return Theme::danger();
        case Tone::note:
            break;
    }
    // The desktop's secondary text colour.
    return (view ? view->palette() : QPalette()).color(QPalette::PlaceholderText);
}

bool ProblemCard::event(QEvent* event) {
    // A new parent may stand under another look. The parent change is sent only to the widget that
    // was moved, so the check on showing covers cards whose ancestors were moved or marked in the
    // meantime.
    if (event->type() == QEvent::ParentChange || event->type() == QEvent::Show) refreshLook();
    return QWidget::event(event);
}

void ProblemCard::refreshLook() {
    const ProblemCardLook look = problemCardLook(this);
    // Building is skipped while the look is unchanged, so frequent calls cost no more than the
    // walk up the parents.
    if (!hasBuilt_ || look != built_) build(look);
}

void ProblemCard::build(ProblemCardLook look) {
    // Deleting the surface deletes the lead, sentence and button with it, since they are its
    // children, and takes it out of the card's layout. The pointers are cleared next so none
    // outlives its widget; callers must not keep such a widget across a change of look. On the
    // first build the pointer is null and nothing is deleted.
    delete surface_;
    lead_ = nullptr;
    sentence_ = nullptr;
    button_ = nullptr;
    built_ = look;
    hasBuilt_ = true;
    surface_ = look == ProblemCardLook::settings ? buildSettings() : buildNotch();
    layout()->addWidget(surface_);
    // A surface made after the card was shown stays hidden until told otherwise.
    surface_->show();
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    updateGeometry();
}

QWidget* ProblemCard::buildNotch() {
    const QColor colour = toneColour(fields_.tone);
    QWidget* surface = nullptr;
    if (offersAction()) {
        auto* tappable = new TappableIslandPlate(colour, this);
        tappable->setAccessibleName(qs(fields_.sentence));
        tappable->setAccessibleDescription(qs(*fields_.button));
        connect(tappable, &QAbstractButton::clicked, this, [this] {
            // Asked again at the moment of the click, so the action is not called unless it is on
            // offer then.
            if (offersAction()) fields_.action();
        });
        Clickable::attach(tappable);
        surface = tappable;
    } else {
        surface = new IslandPlate(colour, this);
        surface->setAccessibleName(qs(fields_.sentence));
    }
    // A face takes precedence: when there is one, the icon is not drawn.
    if (fields_.face) {
        auto* mascot =
            new CardMascot(*fields_.face, MascotMotion::still, fixedColour(colour), QSizeF(15, 13), 0, surface);
        // The mascot's baseline, 10.5 pt below its top, meets the sentence's first baseline.
        mascot->setProperty("firstBaseline", 13 - 2.5);
        lead_ = mascot;
    } else {
        lead_ = new LeadSymbol(fields_.icon, colour, surface);
    }
    // The text style is scaled by default, so the sentence grows with the text scale while the
    // symbol lead does not; the baselines keep them aligned.
    sentence_ = new CardText(unbrokenWords(fields_.sentence), {11, QFont::Medium}, fixedColour(colour), surface);
    if (offersAction()) button_ = new ButtonPill(qs(*fields_.button), colour, surface);
    auto* row = new ProblemCardRow({180, 7, 5}, surface);
    row->setContentsMargins(10, 6, 10, 6);
    row->setChildren(lead_, sentence_, button_);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // The sentence wraps, so the plate's height depends on its width. The flag passes that on to
    // the card's own layout.
    policy.setHeightForWidth(true);
    surface->setSizePolicy(policy);
    return surface;
}

QWidget* ProblemCard::buildSettings() {
    // A plain line for an ordinary window background: the tone's symbol and the sentence in the
    // tone's colour, and a standard push button for the action.
    auto* surface = new QWidget(this);
    auto* line = new QHBoxLayout(surface);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);
    const QColor colour = settingsColour(fields_.tone, this);
    const CardTextStyle callout{12, QFont::Normal, false};
    const double symbolSize = 12;
    const QFontMetricsF metrics(callout.font());
    // The tile is a square as tall as one line of the sentence, with no plate. Both are aligned to
    // the top, so the symbol stays centred on the first line however many lines follow: 12 pt in a
    // 15-pt tile has 1.5 above and below.
    lead_ = new SymbolTile(std::string(settingsSymbol(fields_.tone)), symbolSize, std::ceil(metrics.height()), 0,
                           fixedColour(colour), 0, surface);
    auto* label = new QHBoxLayout;
    label->setSpacing(5);
    label->addWidget(lead_, 0, Qt::AlignTop);
    sentence_ = new CardText(unbrokenWords(fields_.sentence), callout, fixedColour(colour), surface);
    // The stretch gives the sentence all the width that the symbol and the button leave over, and
    // it wraps within that.
    label->addWidget(sentence_, 1, Qt::AlignTop);
    line->addLayout(label, 1);
    // Here the push button is the only part that reacts to a click; the rest of the line is a
    // plain widget.
    if (offersAction()) {
        auto* push = new QPushButton(qs(*fields_.button), surface);
        push->setAccessibleName(qs(*fields_.button));
        connect(push, &QPushButton::clicked, this, [this] {
            if (offersAction()) fields_.action();
        });
        button_ = push;
        line->addWidget(push, 0, Qt::AlignTop);
    }
    return surface;
}

}  // namespace corvane

#include "moc_ProblemCard.cpp"
