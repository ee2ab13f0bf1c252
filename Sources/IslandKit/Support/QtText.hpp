#pragma once

#include <QString>
#include <string>
#include <string_view>

namespace corvane {

// The core keeps its texts as UTF-8 std::string; Qt wants QString. Every crossing goes through
// these two, so the encoding is decided once.
QString qs(std::string_view text);
std::string toStd(const QString& text);

}  // namespace corvane
