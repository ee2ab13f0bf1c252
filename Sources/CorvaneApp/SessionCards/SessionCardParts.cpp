#include "CorvaneApp/SessionCards/SessionCardParts.hpp"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QUrl>
#include <cmath>

#include "CorvaneApp/GateCards/AgentMarks.hpp"
#include "CorvaneApp/GateCards/GateCardParts.hpp"
#include "CorvaneApp/GateCards/InlineMarkdownText.hpp"
#include "LunetkaKit/Symbols/SymbolPainter.hpp"
#include "LunetkaKit/Theme/Theme.hpp"

namespace corvane {

QColor toneColour(StatusTone tone) {
    switch (tone) {
        case StatusTone::running:
            return Theme::running();
        case StatusTone::needs:
            return Theme::needs();
        case StatusTone::done:
            return Theme::done();
        case StatusTone::danger:
            return Theme::danger();
    }
    return Theme::running();
}

// --- MarkdownText

struct MarkdownText::Laid {
    std::vector<std::unique_ptr<QTextLayout>> lines;  // one layout per shown line
    double height = 0;
    int total = 0;  // lines the whole text takes
};

MarkdownText::MarkdownText(const std::string& raw, double size, QFont font, CardColour colour, int maxLines,
                           QWidget* parent)
    : QWidget(parent), size_(size), font_(std::move(font)), colour_(std::move(colour)), maxLines_(maxLines) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    setText(raw);
}

void MarkdownText::setText(const std::string& raw) {
    const QString prefix = text_.left(prefixLength_);
    InlineMarkdown::Rendered rendered = InlineMarkdown::render(raw, size_);
    text_ = prefix + rendered.text;
    formats_ = rendered.formats;
    for (auto& range : formats_) range.start += prefixLength_;
    updateGeometry();
    update();
}

void MarkdownText::setPrefix(const QString& prefix, CardColour colour) {
    const QString body = text_.mid(prefixLength_);
    for (auto& range : formats_) range.start += static_cast<int>(prefix.size()) - prefixLength_;
    prefixLength_ = static_cast<int>(prefix.size());
    prefixColour_ = std::move(colour);
    text_ = prefix + body;
    updateGeometry();
    update();
}

void MarkdownText::setMaxLines(int maxLines) {
    if (maxLines_ == maxLines) return;
    maxLines_ = maxLines;
    updateGeometry();
    update();
}

void MarkdownText::setStrikeOut(CardColour colour) {
    strike_ = std::move(colour);
    update();
}

MarkdownText::Laid MarkdownText::layOut(int width) const {
    Laid laid;
    const double lineWidth = std::max(1, width);
    auto make = [&](const QString& text, const QList<QTextLayout::FormatRange>& formats) {
        auto layout = std::make_unique<QTextLayout>(text, font_);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout->setTextOption(option);
        layout->setFormats(formats);
        return layout;
    };
    // The prefix's colour is resolved now, in the scheme of the window that draws.
    QList<QTextLayout::FormatRange> allFormats = formats_;
    if (prefixLength_ > 0 && prefixColour_) {
        QTextLayout::FormatRange head;
        head.start = 0;
        head.length = prefixLength_;
        head.format.setForeground(prefixColour_(this));
        allFormats.prepend(head);
    }
    // A line break the agent wrote starts a new line (one character for another, so the
    // formats keep their places).
    QString broken = text_;
    broken.replace(QLatin1Char('\n'), QChar::LineSeparator);
    auto whole = make(broken, allFormats);
    whole->beginLayout();
    std::vector<std::pair<int, int>> spans;
    for (QTextLine line = whole->createLine(); line.isValid(); line = whole->createLine()) {
        line.setLineWidth(lineWidth);
        spans.emplace_back(line.textStart(), line.textLength());
    }
    whole->endLayout();
    laid.total = static_cast<int>(spans.size());
    const int shown = maxLines_ > 0 ? std::min<int>(maxLines_, laid.total) : laid.total;
    const QFontMetricsF metrics(font_);
    for (int i = 0; i < shown; ++i) {
        const bool cut = i == shown - 1 && shown < laid.total;
        const int start = spans[static_cast<size_t>(i)].first;
        QString piece = cut ? text_.mid(start) : text_.mid(start, spans[static_cast<size_t>(i)].second);
        if (cut) {
            // The last line shown always ends in an ellipsis, even when what follows would fit
            // on it after a line break.
            const QString rest = piece.simplified();
            piece = metrics.elidedText(rest, Qt::ElideRight, lineWidth);
            if (piece == rest) {
                QString own = text_.mid(start, spans[static_cast<size_t>(i)].second).simplified();
                piece = metrics.elidedText(own + QChar(0x2026), Qt::ElideRight, lineWidth);
            }
        } else if (piece.endsWith(QLatin1Char('\n')))
            piece[piece.size() - 1] = QLatin1Char(' ');
        QList<QTextLayout::FormatRange> formats;
        for (auto range : allFormats) {
            const int from = std::max(range.start, start);
            const int to = std::min<int>(range.start + range.length, start + static_cast<int>(piece.size()));
            if (to <= from) continue;
            range.start = from - start;
            range.length = to - from;
            formats.push_back(range);
        }
        auto layout = make(piece, formats);
        layout->beginLayout();
        QTextLine line = layout->createLine();
        line.setLineWidth(cut ? 1e6 : lineWidth + 1);
        line.setPosition(QPointF(0, laid.height));
        laid.height += line.height();
        layout->endLayout();
        laid.lines.push_back(std::move(layout));
    }
    if (laid.lines.empty()) laid.height = 0;
    return laid;
}

int MarkdownText::lineCount(int width) const {
    const Laid laid = layOut(width);
    return static_cast<int>(laid.lines.size());
}

int MarkdownText::heightForWidth(int width) const { return static_cast<int>(std::ceil(layOut(width).height)); }

QSize MarkdownText::sizeHint() const {
    const QFontMetricsF metrics(font_);
    const int width = static_cast<int>(std::ceil(metrics.horizontalAdvance(text_))) + 1;
    return {std::min(width, 320), heightForWidth(std::min(width, 320))};
}

QSize MarkdownText::minimumSizeHint() const { return {10, static_cast<int>(std::ceil(QFontMetricsF(font_).height()))}; }

void MarkdownText::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor ink = colour_(this);
    painter.setPen(ink);
    const Laid laid = layOut(width());
    for (const auto& layout : laid.lines) {
        layout->draw(&painter, QPointF(0, 0));
        if (strike_ && layout->lineCount() > 0) {
            const QTextLine line = layout->lineAt(0);
            const double y = line.y() + line.ascent() * 0.62;
            painter.setPen(QPen(strike_(this), 1));
            painter.drawLine(QPointF(0, y), QPointF(line.naturalTextWidth(), y));
            painter.setPen(ink);
        }
    }
}

// --- InkLabel

InkLabel::InkLabel(const QString& text, QFont font, CardColour colour, QWidget* parent)
    : QWidget(parent), text_(text), font_(std::move(font)), colour_(std::move(colour)) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setAccessibleName(text);
}

void InkLabel::setText(const QString& text) {
    if (text_ == text) return;
    text_ = text;
    setAccessibleName(text);
    updateGeometry();
    update();
}

QSize InkLabel::sizeHint() const {
    const QFontMetricsF metrics(font_);
    return {static_cast<int>(std::ceil(metrics.horizontalAdvance(text_))) + 1,
            static_cast<int>(std::ceil(metrics.height()))};
}

QSize InkLabel::minimumSizeHint() const {
    const QFontMetricsF metrics(font_);
    return {static_cast<int>(std::ceil(metrics.horizontalAdvance(QStringLiteral("\u2026")))) + 1,
            static_cast<int>(std::ceil(metrics.height()))};
}

void InkLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(font_);
    painter.setPen(colour_(this));
    const QString shown = QFontMetricsF(font_).elidedText(text_, elide_, width());
    painter.drawText(QRectF(rect()), Qt::AlignLeft | Qt::AlignVCenter, shown);
}

// --- AgentGlyphView

AgentGlyphView::AgentGlyphView(AgentKind agent, QWidget* parent) : QWidget(parent), agent_(agent) {
    setFixedSize(16, 16);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void AgentGlyphView::setLook(double scale, double opacity) {
    scale_ = scale;
    opacity_ = opacity;
    update();
}

void AgentGlyphView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF centre = QRectF(rect()).center();
    painter.setOpacity(opacity_);
    painter.translate(centre);
    painter.scale(scale_, scale_);
    painter.translate(-centre);
    switch (agent_) {
        case AgentKind::claudeCode:
            paintClaudeMark(painter, QRectF(centre.x() - 7.5, centre.y() - 7.5, 15, 15), this);
            break;
        case AgentKind::codex:
            paintCodexMark(painter, QRectF(centre.x() - 7.5, centre.y() - 7.5, 15, 15));
            break;
        case AgentKind::cursor:
            drawSymbol(painter, "cursorarrow.rays", QRectF(centre.x() - 6, centre.y() - 6, 12, 12),
                       Theme::textSecondary(this));
            break;
        case AgentKind::unknown:
            drawSymbol(painter, "circle.dotted", QRectF(centre.x() - 6, centre.y() - 6, 12, 12),
                       Theme::textTertiary(this));
            break;
    }
}

// --- AgentTile

AgentTile::AgentTile(AgentKind agent, QColor tint, QWidget* parent) : QWidget(parent), tint_(tint) {
    setFixedSize(30, 30);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* glyph = new AgentGlyphView(agent, this);
    glyph->move(7, 7);
}

void AgentTile::setTint(QColor tint) {
    tint_ = tint;
    update();
}

void AgentTile::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF frame = QRectF(rect());
    QPainterPath shape;
    shape.addRoundedRect(frame, 9, 9);
    painter.fillPath(shape, withAlpha(tint_, 0.13));
    QPainterPath inner;
    inner.addRoundedRect(frame.adjusted(0.5, 0.5, -0.5, -0.5), 8.5, 8.5);
    painter.strokePath(inner, QPen(withAlpha(tint_, 0.30), 1));
}

// --- SessionStatusPill

SessionStatusPill::SessionStatusPill(const QString& text, QColor tint, QWidget* parent)
    : QWidget(parent), text_(text), tint_(tint) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(text);
}

void SessionStatusPill::set(const QString& text, QColor tint) {
    text_ = text;
    tint_ = tint;
    setAccessibleName(text);
    updateGeometry();
    update();
}

QSize SessionStatusPill::sizeHint() const {
    const QFontMetricsF metrics(Theme::scaledFont(10.5, QFont::DemiBold));
    return {static_cast<int>(std::ceil(8 + 6 + 5 + metrics.horizontalAdvance(text_) + 8)), 20};
}

void SessionStatusPill::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF frame = QRectF(rect());
    QPainterPath capsule;
    capsule.addRoundedRect(frame, frame.height() / 2, frame.height() / 2);
    painter.fillPath(capsule, withAlpha(tint_, 0.14));
    painter.setPen(Qt::NoPen);
    painter.setBrush(tint_);
    painter.drawEllipse(QRectF(8, frame.center().y() - 3, 6, 6));
    painter.setFont(Theme::scaledFont(10.5, QFont::DemiBold));
    painter.setPen(tint_);
    painter.drawText(QRectF(8 + 6 + 5, 0, frame.width() - 19, frame.height()), Qt::AlignVCenter | Qt::AlignLeft, text_);
}

// --- PressSink

PressSink::PressSink(QWidget* child, QWidget* parent) : QWidget(parent), child_(child) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(child);
}

void PressSink::mousePressEvent(QMouseEvent* event) { event->accept(); }
void PressSink::mouseReleaseEvent(QMouseEvent* event) { event->accept(); }

}  // namespace corvane
