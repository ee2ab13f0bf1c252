#pragma once

#include <QApplication>
#include <QImage>
#include <QLayout>
#include <QWidget>
#include <string>

#include "IslandKit/Theme/Theme.hpp"
#include "Support/PinnedFonts.hpp"
#include "Support/Services/Application.hpp"
#include "Support/TestEnvironment.hpp"

namespace corvane::test {

// The cards' test program: pinned fonts, the offscreen application, text scale 1 between tests.
class CardTest : public ::testing::Test {
protected:
    void SetUp() override {
        usePinnedFonts();
        ensureApplication();
        Theme::setTextScale(1.0);
    }
    void TearDown() override { Theme::setTextScale(1.0); }
};

// Lays a card out at `width` with the height it asks for at that width.
inline void layOut(QWidget& card, int width) {
    const int height = card.heightForWidth(width) > 0 ? card.heightForWidth(width) : card.sizeHint().height();
    card.setFixedSize(width, height);
    // On the offscreen screen, so every layout inside it runs as it would on the island.
    card.show();
    if (card.layout()) card.layout()->activate();
    QApplication::processEvents();
}

// The card drawn at scale 2 on the island's black (dark) or a light window ground, saved under
// the build's screens folder as `name`.png for a person to look at.
inline QImage picture(QWidget& card, int width, ColorScheme scheme, const std::string& name) {
    Theme::pinColorScheme(&card, scheme);
    layOut(card, width);
    QImage image(card.size() * 2, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    image.fill(scheme == ColorScheme::dark ? QColor(0, 0, 0) : QColor(236, 236, 236));
    card.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    image.save(QString::fromStdString((screensFolder() / (name + ".png")).string()));
    return image;
}

}  // namespace corvane::test
