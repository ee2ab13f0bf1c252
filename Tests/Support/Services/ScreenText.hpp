#pragma once

#include <QImage>
#include <QRect>
#include <string>

namespace corvane::test {

// What tesseract reads in `area` of a screenshot of the island: its light text on black, turned
// dark on light and enlarged, as the reader likes it best. Runs of white space become one space.
// The part read is kept in the screens folder as `<name>-ocr.png`.
std::string readScreenText(const QImage& image, const QRect& area, const std::string& name);

}  // namespace corvane::test
