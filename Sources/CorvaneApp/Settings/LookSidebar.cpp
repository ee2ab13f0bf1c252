/*
 * Builds a settings sidebar in which one shared fill marks the selected tab and slides between
 * tabs. The owner's setters store the place and run refreshTabs(), which works out which tab is
 * selected and then has placeHighlight() move the fill. Clicks and typing travel the other way, as
 * signals, and change no selection here until the owner calls a setter. The slide is one progress
 * value from 0 to 1 that blends two stored rectangles, so both must be set before the progress is
 * touched.
 */
#include "CorvaneApp/Settings/LookSidebar.hpp"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <cmath>

#include "CorvaneApp/Settings/Look/LookFocus.hpp"
#include "CorvaneApp/Settings/Look/LookLabels.hpp"
#include "CorvaneApp/Settings/Look/LookMotion.hpp"
#include "IslandKit/Motion/MotionAnimation.hpp"
#include "IslandKit/Support/QtText.hpp"
#include "IslandKit/Theme/Theme.hpp"
#include "IslandKit/Views/SearchField.hpp"
#include "IslandKit/Views/SideTab.hpp"
#include "Text/Localization.hpp"

namespace corvane {

namespace {

// The one selection fill of the side tabs, drawn behind them.
class SelectionFill final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(Theme::selectedStroke(), 1));
        painter.setBrush(Theme::selectedFill());
        // The half-unit inset keeps the 1-wide outline inside the widget: centred on 0.5, it
        // covers 0 to 1 instead of being cut in half at the edge.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 9, 9);
    }
};

}  // namespace

LookSidebar::LookSidebar(std::vector<SettingsPane> pages, QWidget* parent) : QWidget(parent), pages_(std::move(pages)) {
    setFixedWidth(kWidth);
    highlight_ = new SelectionFill(this);
    // The fill lies under the tabs' area, so it lets mouse events through rather than taking
    // clicks itself.
    highlight_->setAttribute(Qt::WA_TransparentForMouseEvents);
    highlight_->hide();
    slide_ = new MotionAnimation(1, this);
    connect(slide_, &QVariantAnimation::valueChanged, this, [this] {
        double t = slide_->value();
        // Blends one edge or length and rounds to the nearest whole pixel. From 50 to 90 at t =
        // 0.25 gives 60; at t = 1 it gives exactly 90, so a finished slide rests on the tab.
        auto mix = [t](int a, int b) { return int(std::lround(a + (b - a) * t)); };
        highlight_->setGeometry(QRect(QPoint(mix(from_.left(), to_.left()), mix(from_.top(), to_.top())),
                                      QSize(mix(from_.width(), to_.width()), mix(from_.height(), to_.height()))));
    });
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 10, 12, 0);
    column->setSpacing(12);

    search_ = new SearchField(this);
    column->addWidget(search_);
    connect(search_, &SearchField::textEdited, this, &LookSidebar::queryEdited);
    connect(search_, &SearchField::stepsOut, this, &LookSidebar::searchStepsOut);

    auto* tabs = new QVBoxLayout();
    tabs->setSpacing(2);
    callsTab_ = new SideTab(qs(l10n::tr("Calls")), "phone",
                            qs(l10n::tr("Every call's notes, what was said, and its recording.")), this);
    // The tab's own fill is off because the shared one behind it shows the selection; with both,
    // the old tab would lose its fill at once while the shared one was still sliding.
    callsTab_->setDrawsSelectionFill(false);
    LookFocus::attach(callsTab_, 8);
    connect(callsTab_, &QAbstractButton::clicked, this, &LookSidebar::callsChosen);
    tabs->addWidget(callsTab_);
    // The group label of the look, 6 below the Calls tab and 4 above the first page.
    settingsLabel_ = new LookGroupLabel(qs(l10n::tr("Settings")), this);
    settingsLabel_->setContentsMargins(10, 6, 0, 4);
    tabs->addWidget(settingsLabel_);
    for (SettingsPane page : pages_) {
        auto* tab = new SideTab(qs(title(page)), std::string(symbol(page)), qs(blurb(page)), this);
        tab->setDrawsSelectionFill(false);
        LookFocus::attach(tab, 8);
        // The page is captured by value, since the loop variable is gone by the time of a click.
        connect(tab, &QAbstractButton::clicked, this, [this, page] { emit pageChosen(page); });
        tabs->addWidget(tab);
        // Kept in the order of pages_, because refreshTabs() pairs the two lists by index.
        pageTabs_.push_back(tab);
    }
    column->addLayout(tabs);
    column->addStretch(1);
    refreshTabs();
}

void LookSidebar::setSelection(SettingsPane pane) {
    selection_ = pane;
    refreshTabs();
}

void LookSidebar::setCalls(std::optional<bool> calls) {
    calls_ = calls;
    refreshTabs();
}

void LookSidebar::setQuery(const QString& query) { search_->setText(query); }

QString LookSidebar::query() const { return search_->text(); }

void LookSidebar::focusSearch() { search_->takeFocus(); }

std::vector<QString> LookSidebar::tabTitles() const {
    std::vector<QString> titles;
    // This tests whether a Calls tab exists, not whether it is selected: calls_ holding false
    // still adds the title.
    if (calls_) titles.push_back(callsTab_->text());
    for (auto* tab : pageTabs_) titles.push_back(tab->text());
    return titles;
}

std::optional<QString> LookSidebar::selectedTabTitle() const {
    if (calls_ && callsTab_->isSelected()) return callsTab_->text();
    for (auto* tab : pageTabs_)
        if (tab->isSelected()) return tab->text();
    return std::nullopt;
}

void LookSidebar::refreshTabs() {
    callsTab_->setVisible(calls_.has_value());
    settingsLabel_->setVisible(calls_.has_value());
    callsTab_->setSelected(calls_.value_or(false));
    // Page tabs can be selected when calls_ is empty or false. When it is true the Calls page has
    // the selection, and selection_ stays stored for the return to a page.
    bool pageSelectable = !calls_.value_or(false);
    for (size_t i = 0; i < pages_.size(); ++i) pageTabs_[i]->setSelected(pageSelectable && pages_[i] == selection_);
    search_->setHint(qs(l10n::tr(calls_ ? "Search settings" : "Search")));
    // Comes last, as the fill is placed from the selected flags and visibility set above. While
    // the sidebar is not visible the fill is placed without a slide.
    placeHighlight(isVisible());
}

SideTab* LookSidebar::selectedTab() const {
    if (calls_ && callsTab_->isSelected()) return callsTab_;
    for (auto* tab : pageTabs_)
        if (tab->isSelected()) return tab;
    return nullptr;
}

void LookSidebar::placeHighlight(bool animated) {
    SideTab* tab = selectedTab();
    if (!tab) {
        highlight_->hide();
        slide_->jumpTo(1);
        return;
    }
    // Showing or hiding the Calls tab moves the tabs below it, so the layout is brought up to date
    // before a geometry is read from it.
    if (layout()) layout()->activate();
    QRect target = tab->geometry();
    highlight_->lower();
    // Jumps when there is nothing to slide from or nowhere new to go. Both rectangles are set
    // before the progress, so a value change during the jump also lands on the target.
    if (!animated || !highlight_->isVisible() || target == to_) {
        from_ = to_ = target;
        slide_->jumpTo(1);
        highlight_->setGeometry(target);
        highlight_->show();
        return;
    }
    // Starts from where the fill is now, not from the last target. If a slide from 50 to 90 is
    // interrupted at 70 by a tab at 130, the next one runs from 70 to 130.
    from_ = highlight_->geometry();
    to_ = target;
    slide_->jumpTo(0);
    slide_->animateTo(1, lookMotion(lookReduceMotion(this)));
}

QRectF LookSidebar::selectionRect() const {
    return highlight_->isVisible() ? QRectF(highlight_->geometry()) : QRectF();
}

bool LookSidebar::isSliding() const { return slide_->state() == QAbstractAnimation::Running; }

void LookSidebar::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // A resize follows the tabs at once, since a slide would trail behind them.
    placeHighlight(false);
}

void LookSidebar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), QColor::fromRgbF(1, 1, 1, 0.02f));
    painter.fillRect(QRect(width() - 1, 0, 1, height()), Theme::rowStroke());
}

}  // namespace corvane

#include "moc_LookSidebar.cpp"
