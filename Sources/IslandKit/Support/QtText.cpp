/*
 * Copies text between UTF-8 and QString; qs() needs no terminating null.
 */
#include "IslandKit/Support/QtText.hpp"

namespace corvane {

QString qs(std::string_view text) { return QString::fromUtf8(text.data(), qsizetype(text.size())); }

std::string toStd(const QString& text) { return text.toStdString(); }

}  // namespace corvane
