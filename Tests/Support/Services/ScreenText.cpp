/*
 * Prepares a cut of a screenshot for tesseract, runs it on the saved picture and tidies what it
 * prints.
 */
#include "Support/Services/ScreenText.hpp"

#include <chrono>

#include "Support/ChildProcess.hpp"
#include "Support/TestEnvironment.hpp"

namespace corvane::test {

std::string readScreenText(const QImage& image, const QRect& area, const std::string& name) {
    QImage part = image.copy(area).convertToFormat(QImage::Format_RGB32);
    part.invertPixels();
    part = part.scaled(part.size() * 3, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const auto path = screensFolder() / (name + "-ocr.png");
    part.save(QString::fromStdString(path.string()));
    const ChildRun run = ChildProcess::run("/usr/bin/tesseract", {path.string(), "stdout", "--psm", "6"},
                                           {.environment = {{"OMP_THREAD_LIMIT", "1"}}}, std::chrono::seconds(60));
    std::string text;
    // A space is kept only after another character, so leading white space vanishes and a line
    // break with two spaces between A and B gives "A B"; a run at the end can still leave one
    // space.
    for (char c : run.out) {
        const bool space = c == '\n' || c == ' ' || c == '\t';
        if (space && (text.empty() || text.back() == ' ')) continue;
        text += space ? ' ' : c;
    }
    return text;
}

}  // namespace corvane::test
