#include "CorvaneApp/Widgets/WidgetViews/CardHeader.hpp"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHBoxLayout>
#include <QPainter>

#include "CorvaneApp/Widgets/WidgetViews/WidgetViewKit.hpp"
#include "IslandKit/Symbols/SymbolPainter.hpp"
#include "IslandKit/Theme/Theme.hpp"

namespace corvane {

namespace {

// The header's symbol, centred in its column at a fixed size (symbols do not follow the text scale).
class HeaderSymbol final : public QWidget {
public:
    HeaderSymbol(std::string symbol, QWidget* parent) : QWidget(parent), symbol_(std::move(symbol)) {
        setFixedWidth(CardHeader::symbolColumn);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    QSize sizeHint() const override { return {CardHeader::symbolColumn, int(CardHeader::symbolSize)}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const double side = CardHeader::symbolSize;
        drawSymbol(painter, symbol_, QRectF((width() - side) / 2, (height() - side) / 2, side, side), Theme::running());
    }

private:
    std::string symbol_;
};

bool isHeaderTitle(QObject* object) {
    auto* header = object ? qobject_cast<CardHeader*>(object->parent()) : nullptr;
    return header && static_cast<QObject*>(header->titleLabel()) == object;
}

// Screen readers hear the title as the card's heading.
QAccessibleInterface* headingFactory(const QString&, QObject* object) {
    if (!isHeaderTitle(object)) return nullptr;
    return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Heading);
}

}  // namespace

CardHeader::CardHeader(std::string symbol, const QString& title, QWidget* trailing, QWidget* parent)
    : QWidget(parent), trailing_(trailing) {
    static const bool installed = [] {
        QAccessible::installFactory(&headingFactory);
        return true;
    }();
    (void)installed;

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(spacing);
    symbolView_ = new HeaderSymbol(std::move(symbol), this);
    title_ = new TextLabel(title, Theme::scaledFont(titleSize, QFont::DemiBold), TextTone::primary, false, this);
    title_->setMinimumLineHeight(minimumHeight);
    // The label announced its name while it was made, before it was known as the title; the
    // interface Qt made then is dropped so the next question gets the heading.
    if (QAccessibleInterface* made = QAccessible::queryAccessibleInterface(title_);
        made && made->role() != QAccessible::Heading)
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
    row->addWidget(symbolView_);
    row->addWidget(title_);
    row->addSpacerItem(new QSpacerItem(spacing, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
    if (trailing_) row->addWidget(trailing_, 0, Qt::AlignVCenter);
    setMinimumHeight(minimumHeight);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

}  // namespace corvane

#include "moc_CardHeader.cpp"
