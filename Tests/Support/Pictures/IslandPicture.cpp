/*
 * Puts an island panel into a wanted state and draws its root view into an image that tests can
 * probe. ensurePictureApplication() comes first, then picturePresenter() builds the panel and
 * installs the IslandContentView that pictureOf() looks for in the window. pictureOf() returns the
 * image with the area it covers, and at() uses that area to turn window points back into pixels.
 */
#include "Support/Pictures/IslandPicture.hpp"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPainter>
#include <cmath>
#include <cstdlib>

#include "IslandKit/Views/IslandContentView.hpp"
#include "Support/Panel/ManualPanelTimers.hpp"
#include "Support/PinnedFonts.hpp"
#include "Support/Services/Application.hpp"

namespace corvane::test {

namespace {

// The size hint is a request to the layout; painting fills whatever rectangle the widget really
// gets.
class SolidWidget final : public QWidget {
public:
    SolidWidget(const QColor& colour, QSize size) : colour_(colour), size_(size) {}
    QSize sizeHint() const override { return size_; }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), colour_); }

private:
    QColor colour_;
    QSize size_;
};

}  // namespace

void ensurePictureApplication() {
    usePinnedFonts();
    ensureApplication();
}

PanelScreen pictureScreen(int menuBar) {
    const QRect frame(0, 0, 1920, 1080);
    // With a 24 point bar the second rectangle starts at y 24 and is 1056 high.
    return {"picture", frame, frame.adjusted(0, menuBar, 0, 0), {}, {}};
}

std::unique_ptr<IslandPanel> picturePresenter(PanelHoverBehavior hover, PanelStyle style, QWidget* expanded,
                                              QWidget* compactLeading, QWidget* compactTrailing) {
    auto presenter = std::make_unique<IslandPanel>(hover, style, expanded, compactLeading, compactTrailing,
                                                   std::make_unique<test::ManualPanelTimers>());
    IslandContentView::install(*presenter);
    return presenter;
}

QColor IslandPicture::at(double x, double y) const {
    const double scale = image.devicePixelRatio();
    // Floor, not a plain cast, keeps points just outside from landing on pixel 0: at scale 2, a
    // point 0.25 left of the area gives -0.5, which floors to -1 and reads as transparent.
    const int px = int(std::floor((x - area.left()) * scale));
    const int py = int(std::floor((y - area.top()) * scale));
    if (!image.valid(px, py)) return QColor(0, 0, 0, 0);
    return image.pixelColor(px, py);
}

IslandPicture pictureOf(IslandPanel& presenter, const PanelScreen& screen, PanelState state,
                        const PictureOptions& options) {
    switch (state) {
        case PanelState::expanded:
            presenter.expand(screen);
            break;
        case PanelState::compact:
            presenter.compact(screen);
            break;
        case PanelState::hidden:
            presenter.compact(screen);
            if (presenter.state() == PanelState::hidden) presenter.expand(screen);
            presenter.hide();
            break;
    }
    IslandPicture picture;
    PanelWindow* window = presenter.window();
    // Without a window or a root view the image stays null, and at() then answers transparent for
    // every point.
    if (!window) return picture;
    Theme::pinColorScheme(window, options.scheme);
    QCoreApplication::processEvents();
    auto* root = window->findChild<IslandContentView*>();
    if (!root) return picture;
    root->settle();
    QCoreApplication::processEvents();
    // Shifts the rectangle by the face's position, out of the face's own coordinates into its
    // parent's.
    picture.island = root->face()->islandRect().translated(root->face()->pos());
    picture.area = options.area.value_or(
        picture.island.adjusted(-options.margin, -options.margin, options.margin, options.margin));
    const QSize pixels(int(std::lround(picture.area.width() * options.scale)),
                       int(std::lround(picture.area.height() * options.scale)));
    picture.image = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
    picture.image.setDevicePixelRatio(options.scale);
    // A new QImage holds uninitialised pixels, so it is cleared before painting.
    picture.image.fill(Qt::transparent);
    QPainter painter(&picture.image);
    // render() puts the region's corner at the painter's origin; the area may start between pixels.
    const QRect aligned = picture.area.toAlignedRect();
    // An area starting at x 10.5 aligns to 10, so the painter moves by -0.5 and the view keeps its
    // place to the fraction.
    painter.translate(QPointF(aligned.topLeft()) - picture.area.topLeft());
    root->render(&painter, QPoint(), QRegion(aligned), QWidget::DrawChildren);
    return picture;
}

std::filesystem::path savePicture(const IslandPicture& picture, const std::string& name) {
    // An empty variable counts as unset.
    const char* folder = std::getenv("CORVANE_PICTURES");
    const std::filesystem::path path =
        std::filesystem::path(folder && *folder ? folder : ::testing::TempDir()) / (name + ".png");
    picture.image.save(QString::fromStdString(path.string()));
    return path;
}

int ringPixels(const QImage& image, const QColor& colour) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            // For a premultiplied image pixelColor() divides the alpha back out, so a
            // half-transparent edge pixel is compared by its full colour.
            const QColor drawn = image.pixelColor(x, y);
            if (std::abs(drawn.red() - colour.red()) < 40 && std::abs(drawn.green() - colour.green()) < 40 &&
                std::abs(drawn.blue() - colour.blue()) < 40 && drawn.alpha() > 100)
                ++count;
        }
    return count;
}

// The widget has no parent, so the caller must give it one or delete it.
QWidget* solidWidget(const QColor& colour, QSize size) { return new SolidWidget(colour, size); }

}  // namespace corvane::test
