#pragma once

#include <QColor>
#include <QFont>
#include <QLabel>
#include <QString>
#include <string>
#include <string_view>

namespace corvane {

// The panel's labels. Words from outside (heard words, lines, given names, calendar titles) enter
// as plain text, or escaped where a label is rich text, so markup in them shows as characters.
namespace LiveLabels {

// A plain-text label in the scaled system font at `size` points, `weight`, `colour`.
QLabel* make(QWidget* parent, double size, QFont::Weight weight, const QColor& colour, bool wraps = false);
void set(QLabel* label, std::string_view text);
void setColour(QLabel* label, const QColor& colour);
// The name and description a screen reader reads, told only when they change: every change goes
// out to the accessibility bus, and the live window fills its rows again on every word heard.
void setAccessibleName(QWidget* widget, const QString& name);
void setAccessibleDescription(QWidget* widget, const QString& description);
// `text` escaped for a rich-text label, in `colour` when one is given.
QString escaped(std::string_view text, const QColor* colour = nullptr);
// A system symbol drawn `size` points square in `colour`, at that size whatever the text scale.
QWidget* symbol(QWidget* parent, const char* name, double size, const QColor& colour);
// `html` as one paragraph with `extra` points more between its lines than the font gives.
QString spaced(const QString& html, double size, double extra);
// The plain text of a rich-text label.
QString plain(const QLabel* label);
// The clock of a moment `seconds` after `startedAt` in the current calendar, date left out.
std::string clock(double seconds, double startedAt);

}  // namespace LiveLabels

}  // namespace corvane
