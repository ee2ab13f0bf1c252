#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QImage>
#include <QLineEdit>
#include <QPixmap>
#include <cstdlib>
#include <memory>

#include "CorvaneApp/Services/SettingsPaneRules/SettingsPane.hpp"
#include "CorvaneApp/Settings/LookSidebar.hpp"
#include "IslandKit/Theme/Theme.hpp"
#include "IslandKit/Views/SearchField.hpp"
#include "IslandKit/Views/SideTab.hpp"
#include "Support/Services/Application.hpp"
#include "Support/TestEnvironment.hpp"
#include "Support/Wait.hpp"

namespace corvane {
namespace {

bool near(QRgb pixel, const QColor& colour, int tolerance) {
    return std::abs(qRed(pixel) - colour.red()) <= tolerance && std::abs(qGreen(pixel) - colour.green()) <= tolerance &&
           std::abs(qBlue(pixel) - colour.blue()) <= tolerance;
}

// How many pixels of `area` (in the picture) are drawn in `colour`.
int pixelsIn(const QImage& image, const QRect& area, const QColor& colour) {
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) count += near(image.pixel(x, y), colour, 8);
    return count;
}

// The sidebar as the main window shows it, on the window's ground, with the island's page chosen and
// a search typed; its picture is left in the screens folder.
class LookSidebarTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::ensureApplication();
        root = std::make_unique<QWidget>();
        root->setAutoFillBackground(true);
        QPalette palette = root->palette();
        palette.setColor(QPalette::Window, Theme::ground());
        root->setPalette(palette);
        root->resize(LookSidebar::kWidth, 420);
        sidebar = new LookSidebar(std::vector<SettingsPane>(kSidebarSettingsPanes.begin(), kSidebarSettingsPanes.end()),
                                  root.get());
        sidebar->resize(LookSidebar::kWidth, 420);
        sidebar->setCalls(false);
        sidebar->setSelection(SettingsPane::appearance);
        sidebar->setQuery(QStringLiteral("mic"));
        root->show();
        picture = root->grab().toImage().convertToFormat(QImage::Format_RGB32);
        picture.save(QString::fromStdString((test::screensFolder() / "settings-sidebar.png").string()));
    }

    QList<SideTab*> tabs() const { return sidebar->findChildren<SideTab*>(); }

    test::LogCapture log;  // before the picture: a symbol missing from the table says so here
    std::unique_ptr<QWidget> root;
    LookSidebar* sidebar = nullptr;
    QImage picture;
};

TEST_F(LookSidebarTest, ControlsKeepTheirPlaces) {
    SearchField* search = sidebar->searchField();
    EXPECT_EQ(search->geometry(), QRect(12, 10, 152, 32));
    EXPECT_EQ(search->editor()->geometry().left(), 41 - 12);
    EXPECT_EQ(search->clearButton()->geometry(), QRect(140 - 12, 19 - 10, 14, 14));

    auto all = tabs();
    ASSERT_EQ(size_t(all.size()), 1 + kSidebarSettingsPanes.size());
    // The Calls tab first, the "Settings" label below it, then the pages 2 px apart.
    EXPECT_EQ(all.front()->y(), 54);
    for (qsizetype i = 0; i < all.size(); ++i) {
        const SideTab* tab = all[i];
        SCOPED_TRACE(tab->text().toStdString());
        EXPECT_TRUE(tab->isVisible());
        EXPECT_EQ(tab->x(), 12);
        EXPECT_EQ(tab->width(), 152);
        EXPECT_EQ(tab->height(), tab->sizeHint().height());
        if (i >= 2) {
            EXPECT_EQ(tab->y(), all[i - 1]->geometry().bottom() + 1 + 2);
        }
    }
    EXPECT_GT(all[1]->y(), all[0]->geometry().bottom() + 12);
}

TEST_F(LookSidebarTest, EachTabShowsItsPagesSymbolInItsColour) {
    auto all = tabs();
    ASSERT_EQ(size_t(all.size()), 1 + kSidebarSettingsPanes.size());
    EXPECT_EQ(all.front()->symbol(), "phone");
    for (size_t i = 0; i < kSidebarSettingsPanes.size(); ++i) {
        const SideTab* tab = all[qsizetype(i) + 1];
        SettingsPane pane = kSidebarSettingsPanes[i];
        SCOPED_TRACE(std::string(toString(pane)));
        EXPECT_EQ(tab->symbol(), symbol(pane));
        const bool selected = pane == SettingsPane::appearance;
        EXPECT_EQ(tab->isSelected(), selected);
        const QPoint origin = tab->mapTo(root.get(), QPoint(0, 0));
        const QRect square(origin.x() + SideTab::kSymbolLeft + 3,
                           origin.y() + (tab->height() - SideTab::kSymbolSize) / 2 + 3, SideTab::kSymbolSize - 6,
                           SideTab::kSymbolSize - 6);
        EXPECT_GE(pixelsIn(picture, square, selected ? Theme::textPrimary() : Theme::textSecondary()), 8);
        // The other text colour is not used for the symbol.
        EXPECT_LE(pixelsIn(picture, square, selected ? Theme::textSecondary() : Theme::textPrimary()), 2);
    }
    // Every symbol came from the table; none was drawn as a stand-in box.
    EXPECT_TRUE(log.lines().empty()) << log.lines().front().message;
}

TEST_F(LookSidebarTest, SearchFieldShowsItsGlassAndClearButtonDimmed) {
    SearchField* search = sidebar->searchField();
    const QPoint field = search->mapTo(root.get(), QPoint(0, 0));
    const QRect glass(field.x() + 10, field.y() + 10, 12, 12);
    const QRect clear = search->clearButton()->geometry().translated(field);
    EXPECT_GE(pixelsIn(picture, glass, Theme::textTertiary()), 8);
    EXPECT_GE(pixelsIn(picture, clear, Theme::textTertiary()), 20);
    // The cross is cut out of the clear button's disc: its middle is not the disc's colour.
    EXPECT_FALSE(near(picture.pixel(clear.center()), Theme::textTertiary(), 8));
}

TEST_F(LookSidebarTest, TheSelectionFillSlidesFromTheOldTabToTheNewOne) {
    auto all = tabs();
    const SideTab* zeruv = all[2];
    const SideTab* agents = all[5];
    ASSERT_TRUE(zeruv->isSelected());
    EXPECT_EQ(sidebar->selectionRect(), QRectF(zeruv->geometry()));
    sidebar->setSelection(SettingsPane::agents);
    EXPECT_TRUE(sidebar->isSliding());
    ASSERT_TRUE(test::waitUntil([&] {
        QRectF now = sidebar->selectionRect();
        return now.top() > zeruv->geometry().top() && now.top() < agents->geometry().top();
    }));
    ASSERT_TRUE(test::waitUntil([&] { return !sidebar->isSliding(); }));
    EXPECT_EQ(sidebar->selectionRect(), QRectF(agents->geometry()));
    // The Calls page shown: no page tab keeps the fill, the Calls tab takes it.
    sidebar->setCalls(true);
    ASSERT_TRUE(test::waitUntil([&] { return !sidebar->isSliding(); }));
    EXPECT_EQ(sidebar->selectionRect(), QRectF(all[0]->geometry()));
}

}  // namespace
}  // namespace corvane
