#include "CorvaneApp/Meetings/CallsTab/CallsCardContent.hpp"

#include <QApplication>
#include <QCursor>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <set>
#include <utility>

#include "CorvaneApp/Meetings/CallViews/CallViews.hpp"
#include "CorvaneApp/Meetings/CallsTab/CallsTabViews.hpp"
#include "IslandKit/Mascot/MascotView.hpp"
#include "IslandKit/Motion/MotionAnimation.hpp"
#include "IslandKit/Theme/Theme.hpp"
#include "Text/Localization.hpp"

namespace corvane {

namespace CallsCardRules {

std::vector<CallsCard::Row> listed(const CallsCardInputs& inputs) {
    if (!inputs.reading || !inputs.reading->folder) return inputs.rows;
    const std::string reading = inputs.reading->folder->filename().string();
    std::vector<CallsCard::Row> rows;
    for (const auto& row : inputs.rows)
        if (row.folder != reading) rows.push_back(row);
    return rows;
}

Body body(const CallsCardInputs& inputs) {
    if (!listed(inputs).empty()) return Body::dayList;
    if (inputs.loaded && !inputs.reading) return inputs.takingNotes ? Body::firstCallLine : Body::emptyState;
    return Body::nothing;
}

bool showsTakeNotes(const std::optional<MeetingNotesFlow::HandButton>& hand) {
    return hand == MeetingNotesFlow::HandButton::takeNotes || hand == MeetingNotesFlow::HandButton::takeNotesOfCall;
}

std::optional<std::string> weekLine(const CallsCardInputs& inputs) {
    if (inputs.rows.empty()) return std::nullopt;
    return CallsCard::weekLine(inputs.week);
}

bool showsAllCalls(const CallsCardInputs& inputs) { return !inputs.rows.empty(); }

std::string emptyText(const std::optional<MeetingNotesFlow::HandButton>& hand) {
    if (showsTakeNotes(hand)) return CallsCard::emptyLine() + "\n" + CallsCard::emptyRoomLine();
    return CallsCard::emptyLine();
}

const std::string& firstCallLine() {
    static const std::string line = "This call shows here once its notes are saved.";
    return line;
}

const std::vector<CallGlyph::Kind>& emptyTiles() {
    using Logo = CallGlyph::Kind::Logo;
    using Symbol = CallGlyph::Kind::Symbol;
    const CallGlyph::Kind meet{Logo{"googlemeet"}}, whatsapp{Logo{"whatsapp"}};
    const CallGlyph::Kind slack{Logo{"slack"}}, discord{Logo{"discord"}};
    static const std::vector<CallGlyph::Kind> tiles{meet,    {Symbol{"video.fill"}}, whatsapp, slack,
                                                    discord, {Symbol{"phone.fill"}}};
    return tiles;
}

Animated animated(const CallsCardInputs& inputs) {
    Animated values;
    values.folders.reserve(inputs.rows.size());
    for (const auto& row : inputs.rows) values.folders.push_back(row.folder);
    values.takingNotes = inputs.takingNotes;
    values.reading = inputs.reading.has_value();
    return values;
}

MotionCurve motion(bool reduceMotion) {
    if (reduceMotion) return MotionCurve{Timed{TimingCurve::easeInOut(), 0.2}};
    return MotionCurve{Spring{0.3, 1.0}};
}

bool onlyReadingMoved(const CallsCardInputs& shown, const CallsCardInputs& next) {
    if (shown.rows != next.rows || shown.loaded != next.loaded || shown.week != next.week ||
        shown.takingNotes != next.takingNotes || shown.now != next.now || shown.hand != next.hand ||
        bool(shown.onAddRecording) != bool(next.onAddRecording))
        return false;
    if (shown.reading.has_value() != next.reading.has_value()) return false;
    // A folder found hides its row from the list: what is listed may change with it.
    return !shown.reading || shown.reading->folder == next.reading->folder;
}

}  // namespace CallsCardRules

namespace {

using Ink = QColor (*)(const QWidget*);

// A line of the card's own text whose colour is resolved against the island's scheme at each
// paint. Plain text only: nothing it shows is read as markup.
class CardText final : public QLabel {
public:
    CardText(const std::string& text, const QFont& font, Ink ink, QWidget* parent) : QLabel(parent), ink_(ink) {
        setTextFormat(Qt::PlainText);
        setText(QString::fromStdString(text));
        setFont(font);
    }

    // A line that gives its room to the controls beside it on a narrow island: where it cannot be
    // shown whole it is left out, rather than squeezing a button below its label or showing half a
    // count. A screen reader and the tooltip still have all of it.
    void giveWay() {
        givesWay_ = true;
        setToolTip(text());
        setAccessibleName(text());
    }

    QSize minimumSizeHint() const override {
        const QSize least = QLabel::minimumSizeHint();
        return givesWay_ ? QSize(0, least.height()) : least;
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.setFont(font());
        painter.setPen(ink_(this));
        QString shown = text();
        if (givesWay_ && fontMetrics().horizontalAdvance(shown) > contentsRect().width()) shown.clear();
        painter.drawText(contentsRect(), static_cast<int>(alignment()) | (wordWrap() ? Qt::TextWordWrap : 0), shown);
    }

private:
    Ink ink_;
    bool givesWay_ = false;
};

QLabel* label(const std::string& text, const QFont& font, Ink ink, QWidget* parent) {
    return new CardText(text, font, ink, parent);
}

// A widget as drawn, on a clear ground: only what it paints itself, not its palette's window colour.
QPixmap pictureOf(QWidget* widget) {
    const qreal ratio = widget->devicePixelRatioF();
    QPixmap picture(widget->size() * ratio);
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::transparent);
    widget->render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
    return picture;
}

// What a piece of the card looked like as it left, drawn at a falling opacity above the card.
// Clicks and the wheel go through to what lies beneath, and a screen reader finds nothing here:
// the piece is gone already.
class LeavingPicture final : public QWidget {
public:
    LeavingPicture(QPixmap picture, const QRect& place, QWidget* parent)
        : QWidget(parent), picture_(std::move(picture)) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_TranslucentBackground);
        setFocusPolicy(Qt::NoFocus);
        setGeometry(place);
        show();
        raise();
    }
    double opacity() const { return opacity_; }
    void setOpacity(double opacity) {
        opacity_ = std::clamp(opacity, 0.0, 1.0);
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setOpacity(opacity_);
        painter.drawPixmap(QPoint(0, 0), picture_);
    }

private:
    QPixmap picture_;
    double opacity_ = 1;
};

// What the card showed before a change, taken before its pieces go: the control the keyboard was
// on (by its kind and name), the row under the pointer, the rows listed, the reading row and the
// body's kind.
struct CardBefore {
    bool focusInside = false;
    QString focusName;
    QByteArray focusKind;
    std::optional<std::string> hovered;
    std::set<std::string> shownFolders;
    bool hadReading = false;
    CallsCardRules::Body body = CallsCardRules::Body::nothing;
};

CardBefore cardBefore(QWidget* content, const std::vector<CallsDayBox*>& boxes,
                      const std::optional<CallsCardInputs>& before) {
    CardBefore was;
    QPointer<QWidget> focused = QApplication::focusWidget();
    was.focusInside = focused && content && content->isAncestorOf(focused);
    was.focusName = was.focusInside ? focused->accessibleName() : QString();
    was.focusKind = was.focusInside ? QByteArray(focused->metaObject()->className()) : QByteArray();
    for (CallsDayBox* box : boxes)
        if (box->hovered()) was.hovered = box->hovered();
    if (before)
        for (const auto& row : CallsCardRules::listed(*before)) was.shownFolders.insert(row.folder);
    was.hadReading = before && before->reading.has_value();
    was.body = before ? CallsCardRules::body(*before) : CallsCardRules::Body::nothing;
    return was;
}

// The header: the title, the week line, and the take-notes, add-recording and all-calls buttons.
QWidget* headerBox(const CallsCardInputs& inputs, QWidget* content) {
    using namespace CallsCardRules;
    auto* header = new QHBoxLayout;
    header->setContentsMargins(4, 0, 4, 10);
    header->setSpacing(8);
    auto* heading = label(CallsCard::title(), Theme::scaledFont(13, QFont::DemiBold), &Theme::textPrimary, content);
    heading->setObjectName("callsTitle");
    header->addWidget(heading, 0, Qt::AlignVCenter);
    if (const auto week = weekLine(inputs)) {
        auto* line = new CardText(*week, Theme::scaledFont(11, QFont::Medium), &Theme::textTertiary, content);
        line->setObjectName("callsWeek");
        line->giveWay();
        header->addWidget(line, 0, Qt::AlignVCenter);
    }
    header->addStretch(1);
    header->addSpacing(6);
    if (showsTakeNotes(inputs.hand)) {
        auto* take = new CallsTakeNotesButton(QString::fromStdString(CallsCard::handLabel(*inputs.hand).value_or("")),
                                              inputs.onHand, content);
        take->setToolTip(QString::fromStdString(CallsCard::handHelp(*inputs.hand)));
        header->addWidget(take);
    }
    if (inputs.onAddRecording)
        header->addWidget(new CallsAddRecordingButton(inputs.reading.has_value(), inputs.onAddRecording, content));
    if (showsAllCalls(inputs)) header->addWidget(new CallsAllCallsButton(inputs.onAllCalls, content));
    auto* box = new QWidget(content);
    box->setMinimumHeight(26 + 10);
    box->setLayout(header);
    return box;
}

// The empty state: the mascot, the title and text, and the tiles of the call applications.
QWidget* emptyStateView(const CallsCardInputs& inputs, const std::function<bool()>& reduceMotion, QWidget* parent) {
    using namespace CallsCardRules;
    auto* empty = new QWidget(parent);
    empty->setAccessibleName(QString::fromStdString(CallsCard::emptyTitle() + ". " + emptyText(inputs.hand)));
    auto* stack = new QVBoxLayout(empty);
    stack->setContentsMargins(0, 22, 0, 18);
    stack->setSpacing(0);
    auto* mascot = new MascotView(MascotExpression::attentive, MascotMotion::breathing, empty);
    mascot->setTint(Theme::running());
    if (reduceMotion) mascot->setReduceMotion(reduceMotion());
    mascot->setFixedSize(36, 36);
    stack->addWidget(mascot, 0, Qt::AlignHCenter);
    stack->addSpacing(10);
    stack->addWidget(label(CallsCard::emptyTitle(), Theme::scaledFont(14, QFont::DemiBold), &Theme::textPrimary, empty),
                     0, Qt::AlignHCenter);
    stack->addSpacing(4);
    auto* text = label(emptyText(inputs.hand), Theme::scaledFont(11.5, QFont::Normal), &Theme::textSecondary, empty);
    text->setAlignment(Qt::AlignHCenter);
    text->setWordWrap(true);
    stack->addWidget(text);
    stack->addSpacing(14);
    auto* tiles = new QHBoxLayout;
    tiles->setSpacing(7);
    tiles->addStretch(1);
    for (const auto& kind : emptyTiles()) tiles->addWidget(new CallAppTile(kind, 26, empty));
    auto* more = label(l10n::tr("and more"), Theme::scaledFont(11, QFont::Normal), &Theme::textTertiary, empty);
    more->setContentsMargins(3, 0, 0, 0);
    tiles->addWidget(more);
    tiles->addStretch(1);
    stack->addLayout(tiles);
    return empty;
}

// The keyboard goes back to the control of that kind and name, when the new card still has one.
void refocus(QWidget* content, const QString& name, const QByteArray& kind) {
    for (QWidget* widget : content->findChildren<QWidget*>()) {
        if (widget->accessibleName() == name && widget->metaObject()->className() == kind &&
            (widget->focusPolicy() & Qt::TabFocus)) {
            widget->setFocus(Qt::OtherFocusReason);
            break;
        }
    }
}

// What came with a change: rows not listed before, a reading row that was not there, and a body
// of another kind.
std::vector<QWidget*> cameWith(const CardBefore& was, const CallsCardInputs& inputs, CallsReadingRow* readingRow,
                               QWidget* body, const std::vector<CallsDayBox*>& boxes) {
    using CallsCardRules::Body;
    std::vector<QWidget*> arriving;
    if (readingRow && !was.hadReading) arriving.push_back(readingRow);
    const Body bodyNow = CallsCardRules::body(inputs);
    if (was.body != bodyNow) {
        if (bodyNow != Body::nothing) arriving.push_back(body);
    } else if (bodyNow == Body::dayList) {
        for (CallsDayBox* box : boxes)
            for (CallsTabRow* row : box->rows())
                if (!was.shownFolders.count(row->row().folder)) arriving.push_back(row);
    }
    return arriving;
}

}  // namespace

CallsCardContent::CallsCardContent(CallsCardInputs inputs, std::function<bool()> reduceMotion, QWidget* parent)
    : QWidget(parent), inputs_(std::move(inputs)), reduceMotion_(std::move(reduceMotion)) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    setAccessibleName(QString::fromStdString(CallsCard::title()));
    arrival_ = new MotionAnimation(1, this);
    arrival_->landOnTarget();
    connect(arrival_, &QVariantAnimation::valueChanged, this, [this] {
        for (QWidget* piece : arriving())
            if (auto* effect = qobject_cast<QGraphicsOpacityEffect*>(piece->graphicsEffect()))
                effect->setOpacity(std::clamp(arrival_->value(), 0.0, 1.0));
    });
    connect(arrival_, &QVariantAnimation::finished, this, [this] {
        // Settled: drawn directly again, with nothing in between.
        for (QWidget* piece : arriving()) piece->setGraphicsEffect(nullptr);
        arrivalCurve_.reset();
    });
    departure_ = new MotionAnimation(1, this);
    departure_->landOnTarget();
    connect(departure_, &QVariantAnimation::valueChanged, this, [this] {
        if (auto* picture = static_cast<LeavingPicture*>(leaving_)) picture->setOpacity(departure_->value());
    });
    connect(departure_, &QVariantAnimation::finished, this, [this] { dropLeaving(); });
    rebuild(std::nullopt);
}

double CallsCardContent::leavingOpacity() const {
    return leaving_ ? static_cast<const LeavingPicture*>(leaving_)->opacity() : 0;
}

void CallsCardContent::fadeOut(const QPixmap& picture, const QRect& place) {
    dropLeaving();
    leaving_ = new LeavingPicture(picture, place, this);
    departureCurve_ = CallsCardRules::motion(reduceMotion_ && reduceMotion_());
    departure_->jumpTo(1);
    departure_->animateTo(0, *departureCurve_);
}

void CallsCardContent::dropLeaving() {
    departure_->stop();
    departureCurve_.reset();
    if (!leaving_) return;
    leaving_->hide();
    leaving_->deleteLater();
    leaving_ = nullptr;
}

void CallsCardContent::setInputs(CallsCardInputs inputs) {
    if (CallsCardRules::onlyReadingMoved(inputs_, inputs)) {
        // Progress reports come many times a second: the row stays, its bar glides on.
        inputs_ = std::move(inputs);
        if (readingRow_ && inputs_.reading) readingRow_->setReading(*inputs_.reading);
        return;
    }
    const CallsCardInputs before = std::move(inputs_);
    inputs_ = std::move(inputs);
    rebuild(before);
}

void CallsCardContent::hoverUnderPointer() {
    // Placed now, from the card down, so each row's place on screen is where it will be drawn.
    std::function<void(QWidget*)> place = [&place](QWidget* widget) {
        if (QLayout* own = widget->layout()) own->activate();
        for (QObject* child : widget->children())
            if (child->isWidgetType() && !static_cast<QWidget*>(child)->isWindow()) place(static_cast<QWidget*>(child));
    };
    place(this);
    const QPoint pointer = QCursor::pos();
    for (CallsDayBox* box : dayBoxes_) {
        std::optional<std::string> under;
        for (CallsTabRow* row : box->rows())
            if (row->isVisible() && row->rect().contains(row->mapFromGlobal(pointer))) under = row->row().folder;
        if (under)
            box->pointer(*under, true);
        else if (const auto shown = box->hovered())
            box->pointer(*shown, false);
    }
}

std::vector<QWidget*> CallsCardContent::arriving() const {
    std::vector<QWidget*> pieces;
    if (!content_) return pieces;
    for (QWidget* widget : content_->findChildren<QWidget*>())
        if (qobject_cast<QGraphicsOpacityEffect*>(widget->graphicsEffect())) pieces.push_back(widget);
    return pieces;
}

void CallsCardContent::fadeIn(const std::vector<QWidget*>& pieces) {
    if (pieces.empty()) return;
    for (QWidget* piece : pieces) {
        auto* effect = new QGraphicsOpacityEffect(piece);
        effect->setOpacity(0);
        piece->setGraphicsEffect(effect);
    }
    arrivalCurve_ = CallsCardRules::motion(reduceMotion_ && reduceMotion_());
    arrival_->jumpTo(0);
    arrival_->animateTo(1, *arrivalCurve_);
}

void CallsCardContent::rebuild(const std::optional<CallsCardInputs>& before) {
    // What the old card held that the new one keeps: the control the keyboard was on and the row
    // under the pointer.
    const CardBefore was = cardBefore(content_, dayBoxes_, before);

    // A reading row that goes is not simply gone: its last picture fades out where it stood. Only
    // a row the person saw leaves a picture; a card never shown has nothing to fade.
    std::optional<std::pair<QPixmap, QRect>> leftBehind;
    if (readingRow_ && !inputs_.reading && readingRow_->isVisible() && !readingRow_->size().isEmpty())
        leftBehind.emplace(pictureOf(readingRow_), QRect(readingRow_->mapTo(this, QPoint(0, 0)), readingRow_->size()));

    QVBoxLayout* column = freshContent();
    column->addWidget(headerBox(inputs_, content_));
    if (inputs_.reading) {
        readingRow_ = new CallsReadingRow(*inputs_.reading, inputs_.onStopReading, reduceMotion_, content_);
        column->addSpacing(2);
        column->addWidget(readingRow_);
        column->addSpacing(6);
    }
    addBody(column);
    content_->show();
    updateGeometry();
    if (leftBehind)
        fadeOut(leftBehind->first, leftBehind->second);
    else if (readingRow_)
        dropLeaving();  // a new reading row stands where the old one is fading
    else if (leaving_)
        leaving_->raise();

    // The keyboard stays where it was when that control is still there.
    if (was.focusInside) refocus(content_, was.focusName, was.focusKind);
    // The pointer's hover goes to the row now under it (the rows may have moved), at once and
    // again once the panel has taken the card's new height.
    if (was.hovered) {
        hoverUnderPointer();
        QPointer<CallsCardContent> self(this);
        QTimer::singleShot(0, this, [self] {
            if (self) self->hoverUnderPointer();
        });
    }

    // What came with this change fades in. What stayed is drawn at once, so nothing blinks.
    if (!before || CallsCardRules::animated(*before) == CallsCardRules::animated(inputs_)) return;
    fadeIn(cameWith(was, inputs_, readingRow_, body_, dayBoxes_));
}

// The old pieces go and an empty content takes their place; its column is returned.
QVBoxLayout* CallsCardContent::freshContent() {
    arrival_->stop();
    arrivalCurve_.reset();
    dayBoxes_.clear();
    readingRow_ = nullptr;
    body_ = nullptr;
    if (content_) {
        layout()->removeWidget(content_);
        content_->hide();
        content_->deleteLater();
    }
    content_ = new QWidget(this);
    layout()->addWidget(content_);
    auto* column = new QVBoxLayout(content_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    return column;
}

// The body under the header: the calls by day, the first-call line, the empty state or nothing.
void CallsCardContent::addBody(QVBoxLayout* column) {
    using namespace CallsCardRules;
    body_ = new QWidget(content_);
    auto* bodyColumn = new QVBoxLayout(body_);
    bodyColumn->setContentsMargins(0, 0, 0, 0);
    bodyColumn->setSpacing(0);
    column->addWidget(body_);
    switch (CallsCardRules::body(inputs_)) {
        case Body::dayList:
            addDayList(bodyColumn);
            break;
        case Body::firstCallLine: {
            auto* line =
                label(l10n::tr(firstCallLine()), Theme::scaledFont(11.5, QFont::Normal), &Theme::textSecondary, body_);
            line->setWordWrap(true);
            line->setContentsMargins(4, 0, 4, 4);
            bodyColumn->addWidget(line);
            break;
        }
        case Body::emptyState:
            bodyColumn->addWidget(emptyStateView(inputs_, reduceMotion_, body_));
            break;
        case Body::nothing:
            break;
    }
}

// Each day's heading with its box of calls.
void CallsCardContent::addDayList(QVBoxLayout* bodyColumn) {
    const Date now = inputs_.now.value_or(Date::now());
    const auto days = CallsCard::days(CallsCardRules::listed(inputs_), now, CallsCard::Calendar{});
    for (size_t i = 0; i < days.size(); ++i) {
        if (i > 0) bodyColumn->addSpacing(8);
        auto* title = label(days[i].heading, Theme::scaledFont(11, QFont::DemiBold), &Theme::textSecondary, body_);
        title->setContentsMargins(6, 0, 6, 0);
        bodyColumn->addWidget(title);
        bodyColumn->addSpacing(6);
        auto* box = new CallsDayBox(days[i].rows, inputs_.onOpen, body_);
        dayBoxes_.push_back(box);
        bodyColumn->addWidget(box);
    }
}

}  // namespace corvane

#include "moc_CallsCardContent.cpp"
