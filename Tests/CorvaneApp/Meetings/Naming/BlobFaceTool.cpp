// Draws the blob face of a name into a PNG: corvane-test-blob-face <name> <colour hex> <size> <out.png>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <cstdlib>
#include <iostream>
#include <string>

#include "CorvaneApp/Meetings/Naming/BlobatarFace.hpp"

// Paints one face off screen at two pixels per point, so size 30 gives a 60 by 60 pixel PNG, and
// exits with 0 once it is saved, 1 when saving fails and 2 on a wrong argument count.
int main(int argc, char** argv) {
    if (argc != 5) {
        std::cerr << "usage: corvane-test-blob-face <name> <colour hex> <size> <out.png>\n";
        return 2;
    }
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QGuiApplication app(argc, argv);
    const uint32_t colour = static_cast<uint32_t>(std::stoul(argv[2], nullptr, 16));
    const int size = std::stoi(argv[3]);
    QImage image(size * 2, size * 2, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    image.fill(Qt::transparent);
    {
        // The block ends the painter, which must let go of the image before it is saved.
        QPainter painter(&image);
        corvane::BlobatarFace::paint(painter, QRectF(0, 0, size, size), argv[1], colour);
    }
    return image.save(QString::fromLocal8Bit(argv[4])) ? 0 : 1;
}
