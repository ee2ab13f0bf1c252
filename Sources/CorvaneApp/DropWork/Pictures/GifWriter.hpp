#pragma once

#include <QImage>
#include <filesystem>
#include <vector>

namespace corvane::GifWriter {

// One frame and how long it stays, in milliseconds (GIF keeps hundredths of a second).
struct Frame {
    QImage picture;
    int delay = 100;
};

// Writes the frames (all of one size) as a GIF at `at`, created exclusively; more than one frame
// loops `loops` times (0: for ever). Each frame gets its own palette of at most 255 colours
// (dithered when it has more) and one transparent entry where it has see-through pixels. Answers
// false when the file cannot be made or written.
bool write(const std::vector<Frame>& frames, int loops, const std::filesystem::path& at);

}  // namespace corvane::GifWriter
