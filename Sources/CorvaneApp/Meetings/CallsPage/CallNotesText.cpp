/*
 * Turns inline Markdown into plain characters with format ranges, then measures and paints them as
 * a wrapping block. The text is styled once, before the widget is built. After that, the measuring
 * methods and the painting each run layOut on a fresh layout. No result is kept between calls, so
 * height, baseline and drawing agree as long as they are given the same width.
 */
#include "CorvaneApp/Meetings/CallsPage/CallNotesText.hpp"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QPainter>
#include <QPalette>
#include <cmath>

#include "CardMarkup/InlineMarkdown.hpp"

namespace corvane {

CallNotesStyledText CallNotesStyledText::of(std::string_view markdown, const QFont& font) {
    CallNotesStyledText out;
    const auto runs = InlineMarkdown::parse(markdown, true);
    if (!runs) {
        // Rejected text is shown as it came, markers included, with no format ranges.
        out.text = QString::fromUtf8(markdown.data(), static_cast<qsizetype>(markdown.size()));
        return out;
    }
    for (const InlineRun& run : *runs) {
        const QString piece = QString::fromStdString(run.text);
        QTextCharFormat format;
        bool styled = false;
        if (run.strong) {
            format.setFontWeight(QFont::Bold);
            styled = true;
        }
        if (run.emphasis) {
            format.setFontItalic(true);
            styled = true;
        }
        if (run.strike) {
            format.setFontStrikeOut(true);
            styled = true;
        }
        if (run.code) {
            QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
            // pixelSize() is -1 for a font sized in points, and then 13 pixels stand in.
            mono.setPixelSize(font.pixelSize() > 0 ? font.pixelSize() : 13);
            // Takes over just the properties set on mono, so bold or italics from the tests above
            // stay. The families are therefore set separately.
            format.setFont(mono, QTextCharFormat::FontPropertiesSpecifiedOnly);
            format.setFontFamilies(mono.families());
            styled = true;
        }
        if (run.link) {
            format.setForeground(QGuiApplication::palette().color(QPalette::Link));
            format.setFontUnderline(true);
            styled = true;
        }
        // The range must be added before the piece, because its start is the text's length so far.
        // After "Ship ", a bold "today" gets start 5 and length 5, counted in QString units rather
        // than UTF-8 bytes.
        if (styled) out.formats.append({static_cast<int>(out.text.size()), static_cast<int>(piece.size()), format});
        out.text += piece;
    }
    return out;
}

CallNotesText::CallNotesText(CallNotesStyledText text, QFont font, QColor colour, double lineSpacing, QWidget* parent)
    : QWidget(parent), text_(std::move(text)), font_(std::move(font)), colour_(colour), lineSpacing_(lineSpacing) {
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setAccessibleName(text_.text);
}

void CallNotesText::setStruck(std::optional<QColor> colour) {
    struck_ = colour;
    update();
}

// Returns the total height, with spacing between lines but none above the first or below the last.
// Three lines of 16 with spacing 3 lie at 0, 19 and 38, and the result is 54.
double CallNotesText::layOut(QTextLayout& layout, double width) const {
    layout.setText(text_.text);
    layout.setFont(font_);
    layout.setFormats(QList<QTextLayout::FormatRange>(text_.formats.begin(), text_.formats.end()));
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    double y = 0;
    layout.beginLayout();
    bool first = true;
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        line.setLineWidth(std::max(1.0, width));
        if (!first) y += lineSpacing_;
        line.setPosition(QPointF(0, y));
        y += line.height();
        first = false;
    }
    layout.endLayout();
    return y;
}

double CallNotesText::firstBaseline() const {
    QTextLayout layout;
    layOut(layout, std::max(1, width()));
    if (layout.lineCount() == 0) return QFontMetricsF(font_).ascent();
    return layout.lineAt(0).y() + layout.lineAt(0).ascent();
}

double CallNotesText::naturalWidth() const {
    QTextLayout layout;
    // The width is large enough that wrapping does not shorten the lines.
    layOut(layout, 1e6);
    double widest = 0;
    for (int i = 0; i < layout.lineCount(); ++i) widest = std::max(widest, layout.lineAt(i).naturalTextWidth());
    return widest;
}

int CallNotesText::lineCount(int width) const {
    QTextLayout layout;
    layOut(layout, width);
    return layout.lineCount();
}

int CallNotesText::heightForWidth(int width) const {
    QTextLayout layout;
    return static_cast<int>(std::ceil(layOut(layout, width)));
}

QSize CallNotesText::sizeHint() const {
    // Rounded up, since cutting 120.3 to 120 could wrap the last word.
    const int width = static_cast<int>(std::ceil(naturalWidth()));
    return {width, heightForWidth(width)};
}

void CallNotesText::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(colour_);
    QTextLayout layout;
    layOut(layout, width());
    layout.draw(&painter, QPointF(0, 0));
    if (struck_) {
        // The line through each text line's middle, over its written width.
        painter.setPen(QPen(*struck_, 1));
        for (int i = 0; i < layout.lineCount(); ++i) {
            const QTextLine line = layout.lineAt(i);
            // Half the x-height above the baseline: a line at 19 with ascent 12 and x-height 7 is
            // struck at 27.5.
            const double y = line.y() + line.ascent() - QFontMetricsF(font_).xHeight() / 2.0;
            painter.drawLine(QPointF(0, y), QPointF(line.naturalTextWidth(), y));
        }
    }
}

}  // namespace corvane

#include "moc_CallNotesText.cpp"
