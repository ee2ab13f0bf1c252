#include "CorvaneApp/Settings/LookSidebar.hpp"

#include "Text/Localization.hpp"
#include "CorvaneApp/Settings/SettingsLook.hpp"

#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <cmath>

namespace corvane {

namespace {

QString qs(const std::string& text) { return QString::fromStdString(text); }

QFont lookFont(int pixelSize, QFont::Weight weight) {
    QFont font;
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    return font;
}

QPen strokePen(const QColor& colour, double width) {
    QPen pen(colour, width);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

// The clear button of the search field: a filled circle with a cross cut out.
class ClearButton final : public QAbstractButton {
public:
    explicit ClearButton(QWidget* parent) : QAbstractButton(parent) {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::NoFocus);
        setAccessibleName(qs(l10n::tr("Clear search")));
        setFixedSize(14, 14);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        drawLookGlyph(painter, "xmark.circle.fill", QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5),
                      SettingsLook::textTertiary());
    }
};

// The magnifying glass in front of the search text.
class SearchGlyph final : public QWidget {
public:
    explicit SearchGlyph(QWidget* parent) : QWidget(parent) { setFixedSize(12, 12); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        drawLookGlyph(painter, "magnifyingglass", QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5),
                      SettingsLook::textTertiary());
    }
};

}  // namespace

void drawLookGlyph(QPainter& painter, std::string_view symbol, const QRectF& square, const QColor& colour) {
    painter.save();
    const QPointF c = square.center();
    const double r = std::min(square.width(), square.height()) / 2;
    painter.setBrush(Qt::NoBrush);
    painter.setPen(strokePen(colour, std::max(1.2, r * 0.2)));
    if (symbol == "gearshape") {
        // A wheel with eight square teeth and a hole in the middle.
        painter.setPen(QPen(colour, r * 0.34));
        painter.drawEllipse(c, r * 0.5, r * 0.5);
        QPen tooth(colour, r * 0.36);
        tooth.setCapStyle(Qt::FlatCap);
        painter.setPen(tooth);
        for (int i = 0; i < 8; ++i) {
            double a = i * M_PI / 4;
            painter.drawLine(c + QPointF(std::cos(a), std::sin(a)) * r * 0.62,
                             c + QPointF(std::cos(a), std::sin(a)) * r * 0.98);
        }
    } else if (symbol == "macwindow") {
        QRectF frame(c.x() - r * 0.95, c.y() - r * 0.75, r * 1.9, r * 1.5);
        painter.drawRoundedRect(frame, r * 0.22, r * 0.22);
        painter.drawLine(QPointF(frame.left(), frame.top() + r * 0.45), QPointF(frame.right(), frame.top() + r * 0.45));
    } else if (symbol == "waveform") {
        const double heights[] = {0.35, 0.75, 1.0, 0.6, 0.3};
        for (int i = 0; i < 5; ++i) {
            double x = c.x() + (i - 2) * r * 0.42;
            double h = heights[i] * r * 0.9;
            painter.drawLine(QPointF(x, c.y() - h), QPointF(x, c.y() + h));
        }
    } else if (symbol == "list.clipboard") {
        QRectF board(c.x() - r * 0.7, c.y() - r * 0.8, r * 1.4, r * 1.8);
        painter.drawRoundedRect(board, r * 0.2, r * 0.2);
        painter.drawLine(QPointF(c.x() - r * 0.3, board.top()), QPointF(c.x() + r * 0.3, board.top()));
        painter.drawLine(QPointF(c.x() - r * 0.35, c.y() - r * 0.05), QPointF(c.x() + r * 0.35, c.y() - r * 0.05));
        painter.drawLine(QPointF(c.x() - r * 0.35, c.y() + r * 0.4), QPointF(c.x() + r * 0.35, c.y() + r * 0.4));
    } else if (symbol == "sparkle") {
        QPainterPath star;
        star.moveTo(c.x(), c.y() - r);
        star.quadTo(c, QPointF(c.x() + r, c.y()));
        star.quadTo(c, QPointF(c.x(), c.y() + r));
        star.quadTo(c, QPointF(c.x() - r, c.y()));
        star.quadTo(c, QPointF(c.x(), c.y() - r));
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour);
        painter.drawPath(star);
    } else if (symbol == "lock.shield") {
        QPainterPath shield;
        shield.moveTo(c.x(), c.y() - r * 0.95);
        shield.lineTo(c.x() + r * 0.8, c.y() - r * 0.6);
        shield.quadTo(QPointF(c.x() + r * 0.8, c.y() + r * 0.6), QPointF(c.x(), c.y() + r * 0.98));
        shield.quadTo(QPointF(c.x() - r * 0.8, c.y() + r * 0.6), QPointF(c.x() - r * 0.8, c.y() - r * 0.6));
        shield.closeSubpath();
        painter.drawPath(shield);
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour);
        painter.drawRoundedRect(QRectF(c.x() - r * 0.28, c.y() - r * 0.05, r * 0.56, r * 0.45), 1, 1);
    } else if (symbol == "phone") {
        QPainterPath handset;
        handset.moveTo(c.x() - r * 0.75, c.y() - r * 0.8);
        handset.cubicTo(QPointF(c.x() - r * 0.9, c.y() + r * 0.1), QPointF(c.x() - r * 0.1, c.y() + r * 0.9),
                        QPointF(c.x() + r * 0.8, c.y() + r * 0.75));
        painter.setPen(strokePen(colour, std::max(2.0, r * 0.42)));
        painter.drawPath(handset);
    } else if (symbol == "magnifyingglass") {
        painter.drawEllipse(QPointF(c.x() - r * 0.15, c.y() - r * 0.15), r * 0.6, r * 0.6);
        painter.drawLine(QPointF(c.x() + r * 0.3, c.y() + r * 0.3), QPointF(c.x() + r * 0.9, c.y() + r * 0.9));
    } else if (symbol == "xmark.circle.fill") {
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour);
        painter.drawEllipse(c, r, r);
        painter.setCompositionMode(QPainter::CompositionMode_Clear);
        painter.setPen(strokePen(Qt::black, std::max(1.2, r * 0.25)));
        painter.drawLine(c + QPointF(-r * 0.4, -r * 0.4), c + QPointF(r * 0.4, r * 0.4));
        painter.drawLine(c + QPointF(-r * 0.4, r * 0.4), c + QPointF(r * 0.4, -r * 0.4));
    }
    painter.restore();
}

// ---------------------------------------------------------------------------------------------

LookSideTab::LookSideTab(QString title, std::string symbol, QString help, QWidget* parent)
    : QAbstractButton(parent), symbol_(std::move(symbol)) {
    setText(title);
    setToolTip(help);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void LookSideTab::setSelected(bool selected) {
    if (selected == selected_) return;
    selected_ = selected;
    update();
}

QSize LookSideTab::sizeHint() const {
    QFontMetrics metrics(lookFont(13, QFont::DemiBold));
    return {LookSidebar::kWidth - 24, std::max(18, metrics.height()) + 14};
}

void LookSideTab::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    if (selected_) {
        painter.setPen(QPen(SettingsLook::selectedStroke(), 1));
        painter.setBrush(SettingsLook::selectedFill());
        painter.drawRoundedRect(box, 9, 9);
    }
    QColor colour = selected_ ? SettingsLook::textPrimary() : SettingsLook::textSecondary();
    QRectF symbolBox(10, (height() - 18) / 2.0, 18, 18);
    drawLookGlyph(painter, symbol_, symbolBox.adjusted(3, 3, -3, -3), colour);
    painter.setFont(lookFont(13, selected_ ? QFont::DemiBold : QFont::Medium));
    painter.setPen(colour);
    QRectF textBox(10 + 18 + 9, 0, width() - (10 + 18 + 9) - 10, height());
    QString shown = painter.fontMetrics().elidedText(text(), Qt::ElideRight, int(textBox.width()));
    painter.drawText(textBox, Qt::AlignVCenter | Qt::AlignLeft, shown);
}

// ---------------------------------------------------------------------------------------------

LookSearchField::LookSearchField(QWidget* parent) : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 6, 10, 6);
    row->setSpacing(7);
    row->addWidget(new SearchGlyph(this), 0, Qt::AlignVCenter);
    editor_ = new QLineEdit(this);
    editor_->setFrame(false);
    editor_->setFont(lookFont(12, QFont::Normal));
    editor_->setAttribute(Qt::WA_MacShowFocusRect, false);
    QPalette palette = editor_->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::Text, SettingsLook::textPrimary());
    palette.setColor(QPalette::PlaceholderText, SettingsLook::textTertiary());
    editor_->setPalette(palette);
    editor_->installEventFilter(this);
    row->addWidget(editor_, 1);
    clear_ = new ClearButton(this);
    clear_->hide();
    row->addWidget(clear_, 0, Qt::AlignVCenter);

    connect(editor_, &QLineEdit::textChanged, this, [this](const QString& text) {
        clear_->setVisible(!text.isEmpty());
        update();
    });
    connect(editor_, &QLineEdit::textEdited, this, &LookSearchField::textEdited);
    connect(clear_, &QAbstractButton::clicked, this, [this] {
        editor_->clear();
        emit textEdited(QString());
    });
}

void LookSearchField::setHint(const QString& hint) {
    editor_->setPlaceholderText(hint);
    editor_->setAccessibleName(hint);
}

QString LookSearchField::hint() const { return editor_->placeholderText(); }

void LookSearchField::setText(const QString& text) {
    if (editor_->text() != text) editor_->setText(text);
}

QString LookSearchField::text() const { return editor_->text(); }

void LookSearchField::takeFocus() { editor_->setFocus(Qt::OtherFocusReason); }

bool LookSearchField::isFocused() const { return editor_->hasFocus(); }

bool LookSearchField::eventFilter(QObject* watched, QEvent* event) {
    if (watched == editor_) {
        if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) update();
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            bool hadText = !editor_->text().isEmpty();
            editor_->clear();
            editor_->clearFocus();
            if (hadText) emit textEdited(QString());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void LookSearchField::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(editor_->hasFocus() ? SettingsLook::selectedStroke() : SettingsLook::rowStroke(), 1));
    painter.setBrush(SettingsLook::rowFill());
    painter.drawRoundedRect(box, 9, 9);
}

// ---------------------------------------------------------------------------------------------

LookSidebar::LookSidebar(std::vector<SettingsPane> pages, QWidget* parent) : QWidget(parent), pages_(std::move(pages)) {
    setFixedWidth(kWidth);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 10, 12, 0);
    column->setSpacing(12);

    search_ = new LookSearchField(this);
    column->addWidget(search_);
    connect(search_, &LookSearchField::textEdited, this, &LookSidebar::queryEdited);

    auto* tabs = new QVBoxLayout();
    tabs->setSpacing(2);
    callsTab_ = new LookSideTab(qs(l10n::tr("Calls")), "phone",
                                qs(l10n::tr("Every call's notes, what was said, and its recording.")), this);
    connect(callsTab_, &QAbstractButton::clicked, this, &LookSidebar::callsChosen);
    tabs->addWidget(callsTab_);
    settingsLabel_ = new QLabel(qs(l10n::tr("Settings")).toUpper(), this);
    settingsLabel_->setFont(lookFont(10, QFont::DemiBold));
    QPalette labelPalette = settingsLabel_->palette();
    labelPalette.setColor(QPalette::WindowText, SettingsLook::textTertiary());
    settingsLabel_->setPalette(labelPalette);
    settingsLabel_->setContentsMargins(10, 6, 0, 4);
    tabs->addWidget(settingsLabel_);
    for (SettingsPane page : pages_) {
        // The island's page reads by the island's name in the sidebar.
        QString shown = page == SettingsPane::appearance ? qs(l10n::tr("Zeruv")) : qs(title(page));
        auto* tab = new LookSideTab(shown, std::string(symbol(page)), qs(blurb(page)), this);
        connect(tab, &QAbstractButton::clicked, this, [this, page] { emit pageChosen(page); });
        tabs->addWidget(tab);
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
    bool pageSelectable = !calls_.value_or(false);
    for (size_t i = 0; i < pages_.size(); ++i) pageTabs_[i]->setSelected(pageSelectable && pages_[i] == selection_);
    search_->setHint(qs(l10n::tr(calls_ ? "Search settings" : "Search")));
}

void LookSidebar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), QColor::fromRgbF(1, 1, 1, 0.02f));
    painter.fillRect(QRect(width() - 1, 0, 1, height()), SettingsLook::rowStroke());
}

}  // namespace corvane
