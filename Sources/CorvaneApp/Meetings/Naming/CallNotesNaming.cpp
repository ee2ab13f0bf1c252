/*
 * Supplies the naming card's two colours, its dividing rule and the rich text of a quoted sentence
 * with its clock time.
 */
#include "CorvaneApp/Meetings/Naming/CallNotesNaming.hpp"

#include <QPainter>
#include <algorithm>
#include <cmath>

#include "CorvaneApp/Meetings/CallViews/CallsLook.hpp"
#include "IslandKit/Theme/Theme.hpp"
#include "MeetingStore/CallsCard.hpp"

namespace corvane::CallNotesNaming {

QColor card() {
    static const QColor colour = CallsLook::rgb(0x16171C);
    return colour;
}

QColor primary() {
    static const QColor colour = CallsLook::rgb(0x2F7FE0);
    return colour;
}

Hairline::Hairline(QWidget* parent) : QWidget(parent) {
    setFixedHeight(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(QString());
}

void Hairline::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QColor white(255, 255, 255);
    white.setAlphaF(0.06f);
    painter.fillRect(rect(), white);
}

QString quote(const MeetingNaming::Sketch::Quote& quote, Date startedAt) {
    // A quote timed before the start counts as said at the start: -2 becomes 0.
    const std::string clock = CallsCard::time(std::max(quote.at, 0.0), startedAt, CallsCard::Calendar{});
    const QFont font = Theme::scaledFont(10.5, QFont::DemiBold);
    // The result is read as HTML, so a "<" in the sentence is escaped to show as itself. The five
    // values go in through one arg() call, which does not scan inserted text again: a sentence
    // containing "%3" keeps it.
    return QStringLiteral(
               "<span style=\"color:%1\">“%2”</span><span style=\"color:%3; font-size:%4px; "
               "font-weight:600\">\u2002%5</span>")
        .arg(CallsLook::quietText().name(), QString::fromStdString(quote.text).toHtmlEscaped(),
             CallsLook::saidText().name(), QString::number(font.pixelSize()),
             QString::fromStdString(clock).toHtmlEscaped());
}

}  // namespace corvane::CallNotesNaming

#include "moc_CallNotesNaming.cpp"
