/*
 * Makes and updates the labels and symbols of the live panel. The setters compare first and leave
 * the widget alone when nothing changed, because its rows are filled again very often. For rich
 * text, outside words go through escaped first and then spaced, which wraps the result without
 * escaping it; plain turns such a label back into readable text.
 */
#include "CorvaneApp/Meetings/LiveTranscript/LiveTranscriptLabels.hpp"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextDocument>
#include <cmath>

#include "IslandKit/Support/QtText.hpp"
#include "IslandKit/Symbols/SymbolPainter.hpp"
#include "IslandKit/Theme/Theme.hpp"
#include "MeetingStore/CallsCard.hpp"

namespace corvane::LiveLabels {

QLabel* make(QWidget* parent, double size, QFont::Weight weight, const QColor& colour, bool wraps) {
    auto* label = new QLabel(parent);
    // A new QLabel guesses the format from its text, so markup in heard words could be drawn as
    // rich text.
    label->setTextFormat(Qt::PlainText);
    label->setFont(Theme::scaledFont(size, weight));
    label->setWordWrap(wraps);
    setColour(label, colour);
    return label;
}

void set(QLabel* label, std::string_view text) {
    const QString shown = qs(text);
    if (label->text() != shown) label->setText(shown);
}

void setAccessibleName(QWidget* widget, const QString& name) {
    if (widget->accessibleName() != name) widget->setAccessibleName(name);
}

void setAccessibleDescription(QWidget* widget, const QString& description) {
    if (widget->accessibleDescription() != description) widget->setAccessibleDescription(description);
}

void setColour(QLabel* label, const QColor& colour) {
    QPalette palette = label->palette();
    // One role stands for both, since they are set together below.
    if (palette.color(QPalette::WindowText) == colour) return;
    palette.setColor(QPalette::WindowText, colour);
    palette.setColor(QPalette::Text, colour);
    label->setPalette(palette);
}

QString escaped(std::string_view text, const QColor* colour) {
    QString html = qs(text).toHtmlEscaped();
    if (!colour) return html;
    // The colour is written without its alpha, so a half-transparent white comes out as full
    // white. Both values go in with one call, so a "%1" among the words stays as it is.
    return QStringLiteral("<span style=\"color:%1\">%2</span>").arg(colour->name(QColor::HexRgb), html);
}

namespace {

class LiveSymbol final : public QWidget {
public:
    LiveSymbol(const char* name, double size, QColor colour, QWidget* parent)
        : QWidget(parent), name_(name), size_(size), colour_(std::move(colour)) {
        // Rounded up so the drawing fits: a size of 12.5 gives a widget of 13 with the symbol
        // still drawn at 12.5.
        setFixedSize(int(std::ceil(size)), int(std::ceil(size)));
        setAttribute(Qt::WA_TranslucentBackground);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        drawSymbol(painter, name_, QRectF(0, 0, size_, size_), colour_);
    }

private:
    // The pointer is kept, not the characters, so the name must outlive the widget, as a string
    // literal does.
    const char* name_;
    double size_;
    QColor colour_;
};

}  // namespace

QString spaced(const QString& html, double size, double extra) {
    const double line = QFontMetricsF(Theme::scaledFont(size)).lineSpacing() + extra;
    // A font spacing of 16.2 with 3.5 extra gives 19.7px. The words go in last, so a "%2" in them
    // is not taken for a placeholder.
    return QStringLiteral("<p style=\"margin:0; line-height:%1px\">%2</p>").arg(line, 0, 'f', 1).arg(html);
}

QString plain(const QLabel* label) {
    if (label->textFormat() == Qt::PlainText) return label->text();
    // Parsing the markup drops the tags and turns escaped characters back into the ones that were
    // said.
    QTextDocument document;
    document.setHtml(label->text());
    return document.toPlainText();
}

QWidget* symbol(QWidget* parent, const char* name, double size, const QColor& colour) {
    return new LiveSymbol(name, size, colour, parent);
}

std::string clock(double seconds, double startedAt) {
    return CallsCard::time(seconds, Date{startedAt}, CallsCard::Calendar{});
}

}  // namespace corvane::LiveLabels
