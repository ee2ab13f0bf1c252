#pragma once

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QImageWriter>
#include <filesystem>
#include <fstream>
#include <string>

#include "Support/ChildProcess.hpp"

namespace corvane::test {

// Pictures made in the test, written with Qt.
inline std::string encoded(const QImage& picture, const char* format, int quality = 90) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(quality);
    writer.write(picture);
    return bytes.toStdString();
}

inline std::filesystem::path saved(const std::filesystem::path& at, const std::string& bytes) {
    std::ofstream(at, std::ios::binary) << bytes;
    return at;
}

inline std::string contents(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A picture with something to see: two colours split down the middle.
inline QImage halves(int width, int height, QColor left = Qt::red, QColor right = Qt::blue) {
    QImage picture(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) picture.setPixelColor(x, y, x < width / 2 ? left : right);
    return picture;
}

// A program's standard output, failing the test when it does not end well.
inline std::string tool(const std::string& program, const std::vector<std::string>& arguments) {
    const ChildRun run = ChildProcess::run(program, arguments);
    EXPECT_EQ(run.exitStatus, 0) << program << ": " << run.err;
    return run.out + run.err;
}

}  // namespace corvane::test
