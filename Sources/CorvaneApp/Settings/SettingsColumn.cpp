#include "CorvaneApp/Settings/SettingsColumn.hpp"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QStackedWidget>
#include <QTextDocumentFragment>
#include <QTimer>
#include <QVBoxLayout>
#include <memory>

#include "CorvaneApp/Settings/Look/LookFocus.hpp"
#include "CorvaneApp/Settings/Look/LookLabels.hpp"
#include "CorvaneApp/Settings/Look/LookPage.hpp"
#include "CorvaneApp/Settings/Look/LookRows.hpp"
#include "CorvaneApp/Settings/SettingsModel.hpp"
#include "CorvaneApp/Settings/SettingsPages.hpp"
#include "IslandKit/Support/QtText.hpp"
#include "IslandKit/Theme/Clickable.hpp"
#include "IslandKit/Theme/Theme.hpp"
#include "Text/Localization.hpp"
#include "Text/Text.hpp"

namespace corvane {

namespace {

// The most of a query that "Nothing called" quotes: a longer one is cut with an ellipsis, so that
// the line stays inside the column.
constexpr qsizetype kQuotedQuery = 32;

QString quoted(const QString& query) {
    if (query.size() <= kQuotedQuery) return query;
    qsizetype cut = kQuotedQuery;
    if (query.at(cut - 1).isHighSurrogate()) --cut;
    return query.left(cut) + QChar(0x2026);
}

const QString kHitName = QStringLiteral("settingsSearchHit");

// A search hit: the setting's title, its page's title at the trailing end; the whole row clicks.
// It is a button to the keyboard as well: Tab reaches it with a ring, Return, Enter or Space
// chooses it, and the arrows step between the hits.
class HitRow final : public LookRow {
public:
    HitRow(SettingsAnchor anchor, std::function<void()> choose, QWidget* parent)
        : LookRow(qs(corvane::title(anchor)), std::nullopt,
                  new LookText(qs(corvane::title(pane(anchor))), 11, QFont::Normal, Theme::textTertiary()), parent),
          choose_(std::move(choose)) {
        setObjectName(kHitName);
        Clickable::attach(this);
        LookFocus::attach(this, 8);
        setFocusPolicy(Qt::StrongFocus);
        setAccessibleName(qs(corvane::title(anchor)));
        setAccessibleDescription(qs(corvane::title(pane(anchor))));
    }

    void press() {
        if (choose_) choose_();
    }

protected:
    void mousePressEvent(QMouseEvent* event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent* event) override {
        event->accept();
        if (event->button() == Qt::LeftButton && rect().contains(event->pos())) press();
    }
    void keyPressEvent(QKeyEvent* event) override {
        switch (event->key()) {
            case Qt::Key_Return:
            case Qt::Key_Enter:
            case Qt::Key_Space:
                event->accept();
                // Chosen by keyboard: the control the keyboard lands on shows its ring, as after Tab.
                window()->setAttribute(Qt::WA_KeyboardFocusChange);
                press();
                return;
            case Qt::Key_Down:
                event->accept();
                focusNextChild();
                return;
            case Qt::Key_Up:
                event->accept();
                focusPreviousChild();
                return;
            default:
                LookRow::keyPressEvent(event);
        }
    }

private:
    std::function<void()> choose_;
};

// A hit reads as a push button named after the setting, whose press opens it.
class HitAccessible final : public QAccessibleWidget {
public:
    explicit HitAccessible(QWidget* widget) : QAccessibleWidget(widget, QAccessible::Button) {
        addControllingSignal(QStringLiteral("destroyed()"));
    }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& name) override {
        if (name == pressAction()) static_cast<HitRow*>(widget())->press();
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }
    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
};

QAccessibleInterface* hitFactory(const QString&, QObject* object) {
    if (!object || !object->isWidgetType() || object->objectName() != kHitName) return nullptr;
    return new HitAccessible(static_cast<QWidget*>(object));
}

class Ground final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), Theme::ground());
    }
};

// The plain text a label shows (rich text loses its markup).
QString shownText(const QLabel* label) {
    QString text = label->text();
    if (Qt::mightBeRichText(text)) text = QTextDocumentFragment::fromHtml(text).toPlainText();
    return text;
}

// Every text the row shows a person or a screen reader: its labels, its buttons' and switches'
// words, the names its controls give. Repeats are dropped; the title is among them, which costs
// nothing because the title's own tier is matched first.
std::vector<std::string> textsOf(QWidget* row) {
    QStringList texts;
    auto add = [&texts](const QString& text) {
        QString trimmed = text.trimmed();
        if (!trimmed.isEmpty() && !texts.contains(trimmed)) texts.push_back(trimmed);
    };
    std::vector<QWidget*> widgets{row};
    for (QWidget* child : row->findChildren<QWidget*>()) widgets.push_back(child);
    for (QWidget* widget : widgets) {
        if (auto* label = qobject_cast<QLabel*>(widget)) add(shownText(label));
        if (auto* button = qobject_cast<QAbstractButton*>(widget)) add(button->text());
        add(widget->accessibleName());
    }
    std::vector<std::string> result;
    result.reserve(size_t(texts.size()));
    for (const QString& text : texts) result.push_back(toStd(text));
    return result;
}

// Spaces and tabs only count as no search.
bool isBlank(const QString& query) {
    for (QChar c : query)
        if (c != QLatin1Char(' ') && c != QLatin1Char('\t')) return false;
    return true;
}

}  // namespace

SettingsSearchResults::SettingsSearchResults(const QString& query, const SettingsAvailability& available,
                                             const SettingsRowTexts& rowTexts, SettingsModel& model,
                                             std::function<void()> onChoose, QWidget* parent)
    : QScrollArea(parent), model_(model), onChoose_(std::move(onChoose)) {
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* ground = new Ground();
    auto* centre = new QHBoxLayout(ground);
    centre->setContentsMargins(0, 0, 0, 0);
    auto* column = new QWidget(ground);
    column->setMaximumWidth(LookPage::kMaxWidth);
    centre->addWidget(column, 1);
    auto* rows = new QVBoxLayout(column);
    rows->setContentsMargins(24, 12, 24, 12);
    rows->setSpacing(6);
    static const bool accessible = [] {
        QAccessible::installFactory(&hitFactory);
        return true;
    }();
    (void)accessible;
    hits_ = searchSettings(toStd(query), available, rowTexts);
    for (SettingsAnchor anchor : hits_) {
        auto* row = new HitRow(
            anchor, [this, anchor] { choose(anchor); }, column);
        rows->addWidget(row);
        rows_.push_back(row);
    }
    if (hits_.empty()) {
        emptyLine_ = qs(l10n::tr("Nothing called “%@”", {toStd(quoted(query))}));
        rows->addSpacing(40);
        auto* line = new LookText(emptyLine_, 12, QFont::Normal, Theme::textSecondary(), column);
        line->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        line->setWordWrap(true);
        line->setObjectName(QStringLiteral("emptyResults"));
        rows->addWidget(line);
    }
    rows->addStretch(1);
    setWidget(ground);
}

void SettingsSearchResults::choose(SettingsAnchor anchor) {
    model_.reveal(anchor);
    if (onChoose_) onChoose_();
}

SettingsColumn::SettingsColumn(SettingsModel& model, const SettingsPageViews& pages,
                               std::optional<std::string>& landedSerial,
                               std::function<SettingsAvailability()> availability, QWidget* parent)
    : QWidget(parent),
      model_(model),
      pages_(pages),
      landedSerial_(landedSerial),
      availability_(std::move(availability)),
      stack_(new QStackedWidget(this)),
      landTimer_(new QTimer(this)),
      flashTimer_(new QTimer(this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 2, 0, 0);
    layout->addWidget(stack_);
    landTimer_->setSingleShot(true);
    landTimer_->setInterval(kLandDelayMs);
    flashTimer_->setSingleShot(true);
    flashTimer_->setInterval(kFlashMs);
    connect(landTimer_, &QTimer::timeout, this, &SettingsColumn::scrollAndFlash);
    connect(flashTimer_, &QTimer::timeout, this, &SettingsColumn::endFlash);
    connect(&model_, &SettingsModel::paneChanged, this, &SettingsColumn::rebuildPage);
    connect(&model_, &SettingsModel::revealRequestChanged, this, [this] {
        if (page_ && model_.revealRequest()) page_->openForReveal(model_.revealRequest()->anchor);
        land();
    });
    rebuildPage();
}

void SettingsColumn::setQuery(const QString& query) {
    if (query == query_ && (results_ || isBlank(query))) return;
    query_ = query;
    // A new search reads the pages as they stand now; typing on within it reuses that reading.
    if (isBlank(query_)) rowTexts_.reset();
    if (!isBlank(query_)) rebuildResults();
    showCurrent();
}

bool SettingsColumn::focusFirstResult() {
    if (!showsResults() || !results_ || results_->rows().empty()) return false;
    results_->rows().front()->setFocus(Qt::TabFocusReason);
    return true;
}

bool SettingsColumn::showsResults() const { return !isBlank(query_); }

void SettingsColumn::rebuildPage() {
    QPointer<LookPage> old = page_;
    page_ = pages_.make(pageView(model_.pane()), model_, stack_);
    stack_->addWidget(page_);
    if (old) {
        stack_->removeWidget(old);
        old->deleteLater();
    }
    if (model_.revealRequest()) page_->openForReveal(model_.revealRequest()->anchor);
    showCurrent();
}

void SettingsColumn::rebuildResults() {
    QPointer<SettingsSearchResults> old = results_;
    SettingsAvailability available = availability_ ? availability_() : SettingsAvailability{};
    results_ = new SettingsSearchResults(query_, available, rowTexts(), model_, [this] {
        query_.clear();
        showCurrent();
        emit chose();
    });
    stack_->addWidget(results_);
    if (old) {
        stack_->removeWidget(old);
        old->deleteLater();
    }
}

// Each sidebar page is made once, away from the screen, to read its rows; the page on show is read
// as it is. A page made for reading is gone again before the results show.
const SettingsRowTexts& SettingsColumn::rowTexts() {
    if (rowTexts_) return *rowTexts_;
    rowTexts_.emplace();
    auto read = [this](const LookPage* page) {
        for (const auto& [anchor, row] : page->anchorRows())
            if (row && !rowTexts_->count(anchor)) (*rowTexts_)[anchor] = textsOf(row);
    };
    const SettingsPageView shown = pageView(model_.pane());
    if (page_) read(page_);
    for (SettingsPane pane : kSidebarSettingsPanes) {
        const SettingsPageView view = pageView(pane);
        if ((page_ && view == shown) || !pages_.hasView(view)) continue;
        std::unique_ptr<LookPage> page(pages_.make(view, model_, nullptr));
        if (page) read(page.get());
    }
    return *rowTexts_;
}

void SettingsColumn::showCurrent() {
    if (showsResults() && results_)
        stack_->setCurrentWidget(results_);
    else if (page_)
        stack_->setCurrentWidget(page_);
}

bool SettingsColumn::isLandingPending() const { return landTimer_->isActive(); }
bool SettingsColumn::isFlashing() const { return flashTimer_->isActive(); }

void SettingsColumn::land() {
    const auto& request = model_.revealRequest();
    if (!request || !isVisible()) return;
    if (landedSerial_ == request->serial) return;
    cancelLanding();
    landedSerial_ = request->serial;
    landing_ = request->anchor;
    landTimer_->start();
}

void SettingsColumn::cancelLanding() {
    landTimer_->stop();
    landing_.reset();
    if (flashTimer_->isActive()) {
        flashTimer_->stop();
        endFlash();
    }
}

void SettingsColumn::scrollAndFlash() {
    if (!landing_) return;
    SettingsAnchor anchor = *landing_;
    landing_.reset();
    if (page_) {
        // The row found takes the keyboard; a page that lands on a field of its own takes it after.
        if (page_->scrollToAnchor(anchor, true)) focusRow(page_->anchorRow(anchor));
        page_->landedOn(anchor);
    }
    flashing_ = anchor;
    model_.setHighlighted(anchor);
    flashTimer_->start();
}

// The keyboard goes to the row that was found, to its first control where it has one, so that the
// next key acts on that setting rather than on the first control of the page (its "Learn more").
void SettingsColumn::focusRow(QWidget* row) {
    if (!row || !window()->isActiveWindow()) return;
    QWidget* target = row->focusPolicy() & Qt::TabFocus ? row : nullptr;
    if (!target)
        for (QWidget* child : row->findChildren<QWidget*>())
            if ((child->focusPolicy() & Qt::TabFocus) && child->isVisibleTo(row)) {
                target = child;
                break;
            }
    (target ? target : row)->setFocus(Qt::OtherFocusReason);
}

void SettingsColumn::endFlash() {
    if (flashing_ && model_.highlighted() == flashing_) model_.setHighlighted(std::nullopt);
    flashing_.reset();
}

void SettingsColumn::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    land();
}

void SettingsColumn::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    cancelLanding();
}

}  // namespace corvane

#include "moc_SettingsColumn.cpp"
