#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "CorvaneApp/Widgets/Repository/RepositorySectionView.hpp"
#include "IslandKit/Theme/Theme.hpp"
#include "Platform/Defaults/DefaultsStore.hpp"
#include "Support/PinnedFonts.hpp"
#include "Support/Services/Application.hpp"
#include "Support/TestEnvironment.hpp"

namespace corvane {
namespace {

using Repository = RepositoryWidgetModel::Repository;
constexpr int kWidth = 340;

// Every pixel of `image` inside `area` (in points, at scale 2) close to `colour`.
int pixelsNear(const QImage& image, const QRect& area, const QColor& colour, int tolerance = 40) {
    int count = 0;
    for (int y = area.top() * 2; y < (area.bottom() + 1) * 2; ++y)
        for (int x = area.left() * 2; x < (area.right() + 1) * 2; ++x) {
            QColor c = image.pixelColor(x, y);
            if (std::abs(c.red() - colour.red()) + std::abs(c.green() - colour.green()) +
                    std::abs(c.blue() - colour.blue()) <=
                tolerance)
                ++count;
        }
    return count;
}

class RepositorySectionTest : public test::IsolatedTest {
protected:
    static void SetUpTestSuite() {
        test::usePinnedFonts();
        test::ensureApplication();
    }

    // Drawn as the island draws it: the dark scheme on black.
    QImage render(RepositorySectionView& view, const char* name) {
        Theme::pinColorScheme(&view, ColorScheme::dark);
        view.resize(kWidth, view.sizeHint().height());
        QImage image(view.size() * 2, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(2);
        image.fill(QColor(0, 0, 0));  // the island's black ground
        view.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        image.save(QString::fromStdString((test::screensFolder() / name).string()));
        return image;
    }

    DefaultsStore store{home.root() / "defaults.json"};
};

TEST_F(RepositorySectionTest, RowsShowHeadFactsAheadBehindAndFolder) {
    auto model = RepositoryWidgetModel::previewing(
        {
            {"/src/clean", GitStatus("main", 0, 0, 0, 0, 0, std::nullopt, true)},
            {"/src/ahead", GitStatus("feature", 2, 1, 0, 0, 0, std::nullopt, true)},
            {"/src/rebasing", GitStatus(std::nullopt, 0, 0, 2, 0, 1, GitOperation::rebase, false)},
            {"/src/detached", GitStatus(std::nullopt, 0, 0, 0, 0, 0, std::nullopt, false)},
            {"/src/new-only", GitStatus("main", 5, 5, 0, 4, 0, std::nullopt, false)},
            {"/src/a-very-long-folder-name-that-cannot-fit-in-the-row-at-all-end",
             GitStatus("main", 0, 0, 3, 0, 0, std::nullopt, false)},
        },
        store);
    RepositorySectionView view(*model);
    auto image = render(view, "repository-section.png");
    auto rows = view.rowRects();
    ASSERT_EQ(rows.size(), 6u);
    EXPECT_EQ(rows[1].top() - rows[0].bottom() - 1, RepositorySectionView::kRowSpacing);
    EXPECT_EQ(view.sizeHint().height(), 6 * view.rowHeight() + 5 * RepositorySectionView::kRowSpacing);

    // The head label's colour: running on a branch, needs otherwise. The label starts after the
    // symbol and one gap, so the first 30 points past that hold it.
    const int labelLeft = RepositorySectionView::kInsetX + 11 + RepositorySectionView::kItemSpacing;
    auto labelArea = [&](size_t row) { return QRect(labelLeft, rows[row].top() + 4, 30, rows[row].height() - 8); };
    struct Case {
        size_t row;
        bool running;
    };
    for (auto c : {Case{0, true}, Case{1, true}, Case{2, false}, Case{3, false}, Case{4, true}}) {
        SCOPED_TRACE(c.row);
        EXPECT_GT(pixelsNear(image, labelArea(c.row), c.running ? Theme::running() : Theme::needs()), 8);
        EXPECT_EQ(pixelsNear(image, labelArea(c.row), c.running ? Theme::needs() : Theme::running()), 0);
    }
    auto wholeRow = [&](size_t row) { return QRect(0, rows[row].top(), kWidth, rows[row].height()); };
    // Dots: ahead (done) and behind (needs) on the tracking branch; none on the untracked branch
    // however far apart the counts; a danger dot for the conflict.
    EXPECT_GT(pixelsNear(image, wholeRow(1), Theme::done(), 20), 20);
    EXPECT_EQ(pixelsNear(image, wholeRow(4), Theme::done(), 20), 0);
    EXPECT_GT(pixelsNear(image, wholeRow(2), Theme::danger(), 20), 20);
    EXPECT_EQ(pixelsNear(image, wholeRow(0), Theme::danger(), 20), 0);
    EXPECT_EQ(pixelsNear(image, wholeRow(0), Theme::done(), 20), 0);

    // The faint row fill lies behind each row and not in the gap between rows; the long folder
    // name is cut at its start and stays inside the row.
    auto lightness = [&](int x, int y) { return image.pixelColor(x * 2, y * 2).red(); };
    EXPECT_GT(lightness(4, rows[0].center().y()), 3);
    EXPECT_EQ(lightness(4, rows[0].bottom() + 3), 0);
    int bright = 0;
    for (int y = rows[5].top(); y <= rows[5].bottom(); ++y)
        for (int x = kWidth - RepositorySectionView::kInsetX + 1; x < kWidth; ++x) bright += lightness(x, y) > 100;
    EXPECT_EQ(bright, 0);
    EXPECT_GT(pixelsNear(image, QRect(kWidth - 60, rows[5].top() + 4, 50, rows[5].height() - 8),
                         Theme::textTertiary(&view), 60),
              10);
}

TEST_F(RepositorySectionTest, AnEmptyListDrawsNothing) {
    auto model = RepositoryWidgetModel::previewing({}, store);
    RepositorySectionView view(*model);
    EXPECT_TRUE(view.isHidden());
    EXPECT_EQ(view.sizeHint(), QSize(0, 0));
    EXPECT_TRUE(view.rowRects().empty());
}

}  // namespace
}  // namespace corvane
