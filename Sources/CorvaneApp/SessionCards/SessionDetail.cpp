/*
 * Lays out the tiles, the repository row and the terminal row of a session's detail and keeps
 * their figures current. A new record comes in through setSession, and rebuild then sets the
 * replies tile and remakes the two rows below the tiles. Time and usage come in through tick,
 * which rewrites only the two usage tiles, and rebuild runs it too. The tiles themselves live as
 * long as the view, while the rows are replaced, so pointers to what stands in a row hold only
 * until the next rebuild. Clicks go out through the model, which is held by reference and must
 * outlive the view.
 */
#include <QAbstractButton>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVBoxLayout>
#include <cmath>

#include "CorvaneApp/Agents/AppModel.hpp"
#include "CorvaneApp/GateCards/GateCardParts.hpp"
#include "CorvaneApp/SessionCards/SessionCardParts.hpp"
#include "CorvaneApp/SessionCards/SessionCards.hpp"
#include "IslandKit/Symbols/SymbolPainter.hpp"
#include "IslandKit/Theme/Theme.hpp"
#include "SessionRules/SessionRowRules.hpp"
#include "Text/Localization.hpp"

namespace corvane {

namespace {

QString qs(const std::string& text) { return QString::fromStdString(text); }

// DetailTile::set compares values with this exact string; any other text, "0" included, counts as
// a figure and takes the primary colour.
const QString kDash = QStringLiteral("\u2014");

CardColour tertiary() {
    return [](const QWidget* v) { return Theme::textTertiary(v); };
}

// The texts of the area, each translated once and then kept for the run.
struct DetailTexts {
    QString fiveHour = qs(l10n::tr("Claude 5-hour limit"));
    QString weekly = qs(l10n::tr("Claude weekly limit"));
    QString replies = qs(l10n::tr("Replies"));
    QString repliesNote = qs(l10n::tr("in this session"));
};
// Made on the first call rather than at program start, so l10n::tr is not run for these texts
// until a detail view fills its tiles.
const DetailTexts& texts() {
    static const DetailTexts made;
    return made;
}

// A plain text button of the area, in the running colour, with a symbol before it when given;
// its whole rectangle takes the click.
class DetailAction final : public QAbstractButton {
public:
    DetailAction(const QString& text, std::string symbol, QWidget* parent)
        : QAbstractButton(parent), symbol_(std::move(symbol)) {
        setText(text);
        setAccessibleName(text);
        setCursor(Qt::PointingHandCursor);
        // Fixed both ways, so the clickable rectangle stays close around the text and does not
        // spread over the free part of the row.
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override {
        const QFontMetricsF metrics(font());
        const double symbol = symbol_.empty() ? 0 : side() + 5;
        // Rounded up and given one spare pixel so the last letter is not clipped. With a symbol
        // and a text 80.3 wide, 11 + 5 + 80.3 = 96.3 becomes 97, then 98; without a symbol the
        // same text gives 82.
        return {static_cast<int>(std::ceil(symbol + metrics.horizontalAdvance(text()))) + 1,
                static_cast<int>(std::ceil(metrics.height()))};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor ink = isDown() ? withAlpha(Theme::running(), 0.7) : Theme::running();
        double x = 0;
        if (!symbol_.empty()) {
            drawSymbol(painter, symbol_, QRectF(0, (height() - side()) / 2.0, side(), side()), ink);
            x = side() + 5;
        }
        painter.setFont(font());
        painter.setPen(ink);
        painter.drawText(QRectF(x, 0, width() - x, height()), Qt::AlignLeft | Qt::AlignVCenter, text());
    }

private:
    // 9 * 1.25 = 11.25, rounded to a side of 11 whole pixels. sizeHint and paintEvent both use it,
    // so the room reserved matches what is drawn.
    static double side() { return std::lround(9 * 1.25); }
    // Hides QWidget::font() within this class, so measuring and painting use the same scaled font,
    // whatever font the widget inherits.
    QFont font() const { return Theme::scaledFont(10.5, QFont::DemiBold); }
    std::string symbol_;
};

}  // namespace

// --- DetailTile

DetailTile::DetailTile(QWidget* parent) : QWidget(parent) {
    makeAccessibleElement(this, QAccessible::StaticText);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(8, 6, 8, 6);
    column->setSpacing(1);
    // The label wraps where the row is narrow; the value and the note keep to one line.
    label_ = new CardText(QString(), CardTextStyle{10, QFont::Medium}, tertiary(), this);
    label_->setObjectName(QStringLiteral("label"));
    value_ = new InkLabel(QString(), Theme::scaledFont(13, QFont::DemiBold), tertiary(), this);
    value_->setObjectName(QStringLiteral("value"));
    value_->setEqualDigits(true);
    noteText_ = new InkLabel(QString(), Theme::scaledFont(9, QFont::Normal), tertiary(), this);
    noteText_->setObjectName(QStringLiteral("note"));
    column->addWidget(label_);
    column->addWidget(value_);
    column->addWidget(noteText_);
}

// Can be called as often as the figures are read: the label widget is made anew only when its text
// differs, while value, note and accessible name are set on each call.
void DetailTile::set(const QString& label, const QString& value, const std::optional<QString>& note) {
    note_ = note;
    if (label_->text() != label) {
        auto* fresh = new CardText(label, CardTextStyle{10, QFont::Medium}, tertiary(), this);
        fresh->setObjectName(QStringLiteral("label"));
        layout()->replaceWidget(label_, fresh);
        delete label_;
        label_ = fresh;
    }
    value_->setText(value);
    // A dash is no figure: it stays quiet.
    if (value == kDash)
        value_->setColour(tertiary());
    else
        value_->setColour([](const QWidget* v) { return Theme::textPrimary(v); });
    // A single space keeps every tile of the row as tall as the others.
    noteText_->setText(note.value_or(QStringLiteral(" ")));
    // Spoken as one phrase, such as "Replies, 12, in this session". Without a note it ends after
    // the value; the blank that holds the note's line is left out.
    QStringList spoken{label, value};
    if (note) spoken << *note;
    setAccessibleName(spoken.join(QStringLiteral(", ")));
}

QString DetailTile::label() const { return label_->text(); }
QString DetailTile::value() const { return value_->text(); }

void DetailTile::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 9, 9);
    // 0.05 * 255 = 12.75, which rounds to an alpha of 13.
    painter.fillPath(shape, QColor(255, 255, 255, qRound(0.05 * 255)));
}

// --- SessionDetailView

SessionDetailView::SessionDetailView(AppModel& model, AgentSession session, RepositoryLookup repositories,
                                     QWidget* parent)
    : QWidget(parent), model_(model), session_(std::move(session)), repositories_(std::move(repositories)), now_([] {
          return Date::now();
      }) {
    // A widget without a cursor of its own shows its parent's, so the arrow is set here;
    // DetailAction sets the pointing hand for itself.
    setCursor(Qt::ArrowCursor);
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(7);

    auto* tiles = new QHBoxLayout;
    tiles->setSpacing(6);
    fiveHour_ = new DetailTile(this);
    fiveHour_->setObjectName(QStringLiteral("fiveHour"));
    weekly_ = new DetailTile(this);
    weekly_->setObjectName(QStringLiteral("weekly"));
    replies_ = new DetailTile(this);
    replies_->setObjectName(QStringLiteral("replies"));
    // Equal stretch gives the tiles equal shares of the width. The alignment is vertical only, so
    // each still fills its share from side to side.
    for (DetailTile* tile : {fiveHour_, weekly_, replies_}) tiles->addWidget(tile, 1, Qt::AlignVCenter);
    column_->addLayout(tiles);

    ticker_.setInterval(60'000);
    connect(&ticker_, &QTimer::timeout, this, &SessionDetailView::tick);
    connect(&model_, &AppModel::usageChanged, this, &SessionDetailView::tick);
    // Must come last: it writes to the tiles, calls now_ through tick, and counts on the tile row
    // being the column's first item.
    rebuild();
}

void SessionDetailView::setSession(AgentSession session) {
    // An equal record keeps the present rows and buttons; any difference the comparison sees
    // remakes both rows.
    if (session == session_) return;
    session_ = std::move(session);
    rebuild();
}

// The function must be callable, since tick runs it at once.
void SessionDetailView::setClock(std::function<Date()> now) {
    now_ = std::move(now);
    tick();
}

void SessionDetailView::tick() {
    const Date now = now_();
    const std::optional<UsageSnapshot>& usage = model_.usage();
    auto show = [&](DetailTile* tile, const QString& label, const std::optional<RateLimitWindow>& window) {
        const SessionRowRules::UsageFigure figure = SessionRowRules::usageFigure(window, now);
        tile->set(label, qs(figure.value), figure.note ? std::optional<QString>(qs(*figure.note)) : std::nullopt);
    };
    // The same two windows of the account for every session, whatever its agent.
    show(fiveHour_, texts().fiveHour, usage ? usage->fiveHour : std::nullopt);
    show(weekly_, texts().weekly, usage ? usage->sevenDay : std::nullopt);
}

void SessionDetailView::rebuild() {
    // The reply count depends on the record alone, so it is set here and not in tick.
    replies_->set(texts().replies, QString::number(session_.turns), texts().repliesNote);
    tick();

    // The repository row: what is under way or the branch, then the changes.
    if (repository_) {
        // deleteLater waits for the event loop, so a widget still handling an event is not
        // destroyed under it. Hiding comes first because the old row would otherwise stay in
        // sight, and take up room in the column, until then.
        repository_->hide();
        repository_->deleteLater();
    }
    repository_ = nullptr;
    head_ = facts_ = nullptr;
    std::optional<GitStatus> status;
    // Without a folder, without a lookup, or when the lookup finds nothing, no row is made and
    // repositoryRow, headLabel and factsLabel return null.
    if (session_.cwd && repositories_) status = repositories_(*session_.cwd);
    if (status) {
        repository_ = new QWidget(this);
        repository_->setObjectName(QStringLiteral("repository"));
        auto* row = new QHBoxLayout(repository_);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(6);
        row->addWidget(new InkSymbol("point.topleft.down.to.point.bottomright.curvepath", 9, tertiary(), repository_),
                       0, Qt::AlignVCenter);
        // A branch such as "main" with nothing under way takes the running colour. The same branch
        // during an operation, or no branch at all, takes the needs colour.
        const bool onBranch = status->branch.has_value() && !status->operation.has_value();
        head_ = new InkLabel(qs(status->headLabel()), Theme::scaledFont(10.5, QFont::Medium),
                             fixedColour(onBranch ? Theme::running() : Theme::needs()), repository_);
        head_->setObjectName(QStringLiteral("head"));
        row->addWidget(head_, 0, Qt::AlignVCenter);
        facts_ = new InkLabel(qs(status->factsLine()), Theme::scaledFont(10, QFont::Normal), tertiary(), repository_);
        facts_->setObjectName(QStringLiteral("facts"));
        row->addWidget(facts_, 0, Qt::AlignVCenter);
        row->addStretch(1);
        // Index 0 is the tile row, so this lands right below it; the terminal row is appended
        // afterwards and stays last.
        column_->insertWidget(1, repository_);
    }

    // The way to the terminal, or to a new one once it has gone.
    if (jumpRow_) {
        jumpRow_->hide();
        jumpRow_->deleteLater();
    }
    // Cleared before the choice below, so the accessors of the variant not built return null
    // instead of a widget about to be deleted.
    jump_ = openNew_ = nullptr;
    closed_ = nullptr;
    jumpRow_ = new QWidget(this);
    jumpRow_->setObjectName(QStringLiteral("jumpControl"));
    auto* row = new QHBoxLayout(jumpRow_);
    row->setContentsMargins(0, 0, 0, 0);
    if (session_.jumpTarget) {
        jump_ = new DetailAction(qs(l10n::tr("Jump to terminal")), "arrow.up.forward.app", jumpRow_);
        connect(jump_, &QAbstractButton::clicked, this, [this] { model_.jump(session_); });
        row->addWidget(jump_, 0, Qt::AlignVCenter);
        row->addStretch(1);
    } else {
        row->setSpacing(6);
        row->addWidget(new InkSymbol("xmark.circle", 9, tertiary(), jumpRow_), 0, Qt::AlignVCenter);
        closed_ = new InkLabel(qs(l10n::tr("That terminal has closed")), Theme::scaledFont(10.5, QFont::Normal),
                               tertiary(), jumpRow_);
        closed_->setObjectName(QStringLiteral("closed"));
        row->addWidget(closed_, 0, Qt::AlignVCenter);
        // The stretch takes the free width and pushes the button to the right edge, away from the
        // text.
        row->addStretch(1);
        openNew_ = new DetailAction(qs(l10n::tr("Open a new one")), std::string(), jumpRow_);
        connect(openNew_, &QAbstractButton::clicked, this, [this] { model_.startClaudeSession(); });
        row->addWidget(openNew_, 0, Qt::AlignVCenter);
    }
    column_->addWidget(jumpRow_);
    updateGeometry();
}

// The timer rests while the view is hidden, so the figures are read at once instead of up to a
// minute later.
void SessionDetailView::showEvent(QShowEvent*) {
    tick();
    ticker_.start();
}

void SessionDetailView::hideEvent(QHideEvent*) { ticker_.stop(); }

// Presses inside the area, blank parts included, never reach the card around it.
void SessionDetailView::mousePressEvent(QMouseEvent* event) { event->accept(); }
// QWidget's own handlers ignore mouse events, and an ignored one goes on to the parent; accepting
// both press and release stops that.
void SessionDetailView::mouseReleaseEvent(QMouseEvent* event) { event->accept(); }

}  // namespace corvane
