#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QDragEnterEvent>
#include <QImage>
#include <QMimeData>
#include <QPainter>
#include <QPalette>
#include <QUrl>

#include "CorvaneApp/Pointer/DragHintWindow.hpp"
#include "CorvaneApp/Pointer/DropCatcher.hpp"
#include "Platform/PanelWindows/PanelWindowLayer.hpp"
#include "Support/PinnedFonts.hpp"
#include "Support/Services/Application.hpp"
#include "Support/TestEnvironment.hpp"
#include "Support/Wait.hpp"

using namespace corvane;

namespace {

ScreenFacts screen(bool topPanel = true) {
    ScreenFacts s;
    s.name = "test";
    s.frame = {0, 0, 1920, 1080};
    s.visibleFrame = topPanel ? IslandRect{0, 24, 1920, 1056} : IslandRect{0, 0, 1920, 1080};
    return s;
}

// A window layer that only says whether a compositor runs.
class CompositorLayer final : public PanelWindowLayer {
public:
    explicit CompositorLayer(bool runs) : runs_(runs) {}
    Mode mode() override { return Mode::managed; }
    void prepare(WindowId) override {}
    void setOutline(WindowId, const std::vector<Rect>&) override {}
    bool compositorRuns() override { return runs_; }
    void onCompositorChange(std::function<void()>) override {}
    void keepAbove(WindowId, bool) override {}
    void takeKeyboard(WindowId) override {}
    void handBackKeyboard() override {}
    std::optional<WindowId> activeWindow() override { return std::nullopt; }
    std::optional<std::vector<Rect>> statusItems() override { return std::nullopt; }

private:
    bool runs_;
};

class DropCatcherTest : public ::testing::Test {
protected:
    void SetUp() override { test::ensureApplication(); }

    std::unique_ptr<DropCatcher> make(DropCatcherView::Callbacks callbacks = {}, PanelWindowLayer* layer = nullptr) {
        DropCatcher::Screens screens;
        screens.catching = [] { return std::optional<ScreenFacts>(screen()); };
        screens.notched = screens.catching;
        return std::make_unique<DropCatcher>(std::move(screens), std::move(callbacks), layer);
    }
};

TEST_F(DropCatcherTest, RestFramesFollowTheHeldFileAndTheBox) {
    auto made = make();
    DropCatcher& catcher = *made;
    EXPECT_EQ(catcher.restFrame(screen()), QRect(867, 0, 185, 24)) << "the stand-in centre";
    ScreenFacts bare = screen(false);
    EXPECT_EQ(catcher.restFrame(bare).height(), 24) << "24 high without a top panel";
    catcher.reaching = true;
    EXPECT_EQ(catcher.restFrame(screen()), QRect(480, 0, 960, 24)) << "a strip across the island's column";
    catcher.pocketing = true;
    catcher.pocketContent = QSize(540, 283);
    EXPECT_EQ(catcher.restFrame(screen()), QRect(648, 0, 624, 283 + 24 + 27));
}

TEST_F(DropCatcherTest, CoverageMovesWithDragsAndShrinksBack) {
    auto made = make();
    DropCatcher& catcher = *made;
    catcher.install();
    catcher.islandShown(true);
    ASSERT_TRUE(catcher.window());
    EXPECT_EQ(catcher.coverage(), DropCatcher::Coverage::cutout);
    catcher.cover();
    EXPECT_EQ(catcher.coverage(), DropCatcher::Coverage::panel);
    EXPECT_EQ(catcher.window()->geometry(), QRect(480, 0, 960, 1080));
    catcher.shrinkToNotch();
    EXPECT_EQ(catcher.window()->geometry(), QRect(867, 0, 185, 24));
    catcher.setCoverage(DropCatcher::Coverage::railOnly);
    catcher.cover();
    catcher.shrinkToNotch();
    EXPECT_EQ(catcher.coverage(), DropCatcher::Coverage::railOnly) << "a drag out keeps its rail";
}

// At rest the catcher stands over the island's centre: black over the closed island. Over the open
// one, whose tab row lies there on a surface that need not be black, it draws nothing where a
// compositor lets the tab row show through, and the island itself where none does.
TEST_F(DropCatcherTest, AtRestItShowsTheOpenIslandBeneathItAndBlackOverTheClosedOne) {
    const QColor tabRow(0xd8, 0xdc, 0xe2);
    struct Case {
        const char* name;
        bool compositor;
        QColor overOpen;
    } cases[] = {
        {"without a compositor", false, tabRow},
        {"with a compositor", true, QColor(0, 0, 0, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CompositorLayer layer(c.compositor);
        auto made = make({}, &layer);
        DropCatcher& catcher = *made;
        catcher.install();
        QWidget island;
        island.setAutoFillBackground(true);
        QPalette palette = island.palette();
        palette.setColor(QPalette::Window, tabRow);
        island.setPalette(palette);
        island.setGeometry(480, 0, 960, 400);
        island.show();
        catcher.island = &island;
        ASSERT_TRUE(catcher.window());
        const auto picture = [&] {
            QImage image(catcher.window()->size(), QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            catcher.window()->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
            return image;
        };
        const auto centre = [&] {
            const QImage image = picture();
            return image.pixelColor(image.width() / 2, image.height() / 2);
        };
        catcher.islandShown(true, false);
        EXPECT_EQ(centre(), QColor(Qt::black)) << "over the closed island";
        catcher.islandShown(true, true);
        EXPECT_EQ(centre(), c.overOpen) << "over the open island";
        if (c.compositor) {
            // Nothing at all: no pixel of the catcher's window is drawn.
            const QImage image = picture();
            int drawn = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x) drawn += qAlpha(image.pixel(x, y)) != 0;
            EXPECT_EQ(drawn, 0);
        }
        catcher.islandShown(true, false);
        EXPECT_EQ(centre(), QColor(Qt::black)) << "closed again";
    }
}

// Without a compositor the catcher over the open island shows a copy of the island's window. The
// copy is made again when a repaint touches what the catcher covers, and not for one elsewhere:
// each copy paints the island's widgets a second time. An opaque child that repaints alone is not
// named by the window's own paint, so it is copied whatever it covers.
TEST_F(DropCatcherTest, TheCopyOfTheOpenIslandFollowsOnlyTheRepaintsBeneathIt) {
    // A child of the island that counts its paints.
    class Patch final : public QWidget {
    public:
        Patch(QColor colour, bool opaque, QWidget* parent) : QWidget(parent), colour_(colour) {
            if (opaque) setAttribute(Qt::WA_OpaquePaintEvent);
        }
        void setColour(QColor colour) {
            colour_ = colour;
            update();
        }
        int paints = 0;

    protected:
        void paintEvent(QPaintEvent*) override {
            ++paints;
            QPainter(this).fillRect(rect(), colour_);
        }

    private:
        QColor colour_;
    };
    struct Row {
        const char* where;
        QRect patch;  // in the island's window, which stands at (480, 0)
        bool opaque;
        bool copied;
    } rows[] = {
        {"under the catcher", QRect(400, 0, 160, 24), false, true},
        {"below it", QRect(400, 300, 160, 24), false, false},
        {"beside it", QRect(20, 0, 160, 24), false, false},
        {"opaque, below it", QRect(400, 300, 160, 24), true, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.where);
        CompositorLayer layer(false);
        auto made = make({}, &layer);
        DropCatcher& catcher = *made;
        catcher.install();
        QWidget island;
        island.setAttribute(Qt::WA_TranslucentBackground);
        island.setGeometry(480, 0, 960, 400);
        auto* patch = new Patch(Qt::darkCyan, row.opaque, &island);
        patch->setGeometry(row.patch);
        island.show();
        catcher.island = &island;
        ASSERT_TRUE(catcher.window());
        catcher.islandShown(true, true);
        DropCatcherView& view = *catcher.window();
        ASSERT_TRUE(test::waitUntil([&] { return view.copiesMade() > 0 && patch->paints > 0; }));
        // Whatever the first showing still had queued is over once a repaint of the window's own
        // is copied.
        island.update();
        int copies = view.copiesMade();
        ASSERT_TRUE(test::waitUntil([&] { return view.copiesMade() > copies; }));
        copies = view.copiesMade();
        const int paints = patch->paints;
        patch->setColour(Qt::darkMagenta);
        ASSERT_TRUE(test::waitUntil([&] { return patch->paints > paints; }));
        if (row.copied) {
            EXPECT_TRUE(test::waitUntil([&] { return view.copiesMade() > copies; }));
        } else {
            // The repaint's update request and what it queued have run; a copy asked for would
            // be painted by the catcher's own update request, which another round delivers.
            for (int round = 0; round < 3; ++round) QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
            EXPECT_EQ(view.copiesMade(), copies);
        }
        if (row.patch.intersects(QRect(867 - 480, 0, 185, 24))) {
            const QImage copy = view.grab().toImage();
            EXPECT_EQ(copy.pixelColor(copy.width() / 2, copy.height() / 2), QColor(Qt::darkMagenta))
                << "the copy shows the repainted patch";
        }
    }
}

// At rest over the island the catcher lets presses and hover through to it; it takes input
// again whenever a drag may be under way or it stands wider than its rest.
TEST_F(DropCatcherTest, TakesInputOnlyWhileADragMayBeUnderWay) {
    struct Row {
        const char* situation;
        bool held, reaching, pocketing, covered;
        bool takes;
    };
    const Row rows[] = {
        {"at rest", false, false, false, false, false},
        {"a button held anywhere", true, false, false, false, true},
        {"a file held", false, true, false, false, true},
        {"the drop box open", false, false, true, false, true},
        {"a drag over the island", false, false, false, true, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.situation);
        bool hovering = false;
        DropCatcherView::Callbacks callbacks;
        callbacks.onHover = [&](bool inside) { hovering = inside; };
        auto made = make(callbacks);
        DropCatcher& catcher = *made;
        catcher.install();
        catcher.islandShown(true);
        ASSERT_TRUE(catcher.window());
        catcher.reaching = row.reaching;
        catcher.pocketing = row.pocketing;
        catcher.rest();
        catcher.setButtonHeld(row.held);
        if (row.covered) catcher.cover();
        EXPECT_EQ(catcher.takesInput(), row.takes);
        EXPECT_EQ(catcher.window()->takesInput(), row.takes);
        // Whatever it was, letting go and shrinking back gives presses to the island again, and a
        // hover the window reported is withdrawn, for it hears no leaving once it takes no input.
        catcher.setButtonHeld(true);
        catcher.window()->setTakesInput(true);
        QEnterEvent enter(QPointF(10, 10), QPointF(10, 10), QPointF(catcher.window()->geometry().center()));
        QCursor::setPos(catcher.window()->geometry().center());
        QCoreApplication::sendEvent(catcher.window(), &enter);
        ASSERT_TRUE(catcher.window()->reportedInside());
        ASSERT_TRUE(hovering);
        catcher.reaching = false;
        catcher.pocketing = false;
        catcher.shrinkToNotch();
        catcher.setButtonHeld(false);
        EXPECT_FALSE(catcher.takesInput());
        EXPECT_FALSE(catcher.window()->takesInput());
        EXPECT_FALSE(catcher.window()->reportedInside());
        EXPECT_FALSE(hovering);
    }
}

TEST_F(DropCatcherTest, TheOperationFollowsTheKindCtrlAndTheSource) {
    std::vector<ShelfDropKind> entered;
    std::optional<ShelfIngestGesture> gesture;
    bool answer = false;
    DropCatcherView::Callbacks callbacks;
    callbacks.onEnter = [&](const ShelfDropKind& kind) { entered.push_back(kind); };
    callbacks.onDragMoved = [&](QPoint) { return false; };
    callbacks.onDrop = [&](const QMimeData&, QPoint, ShelfIngestGesture g) {
        gesture = g;
        return answer;
    };
    DropCatcherView view(callbacks, false);
    view.resize(200, 50);

    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/a.png"))});
    QMimeData web;
    web.setUrls({QUrl(QStringLiteral("https://example.com/a.png"))});
    QMimeData words;
    words.setText(QStringLiteral("words"));
    QMimeData picture;
    picture.setImageData(QImage(4, 4, QImage::Format_ARGB32));

    struct Row {
        const char* name;
        const QMimeData* data;
        Qt::DropActions possible;
        Qt::KeyboardModifiers modifiers;
        bool accepted;
        Qt::DropAction action;
    };
    const Row rows[] = {
        {"files move", &files, Qt::CopyAction | Qt::MoveAction, Qt::NoModifier, true, Qt::MoveAction},
        {"ctrl copies", &files, Qt::CopyAction | Qt::MoveAction, Qt::ControlModifier, true, Qt::CopyAction},
        {"a copy-only source", &files, Qt::CopyAction, Qt::NoModifier, true, Qt::CopyAction},
        {"pictures copy", &picture, Qt::CopyAction | Qt::MoveAction, Qt::NoModifier, true, Qt::CopyAction},
        {"text is refused", &words, Qt::CopyAction, Qt::NoModifier, false, Qt::IgnoreAction},
        {"a web file is a link", &web, Qt::CopyAction, Qt::NoModifier, false, Qt::IgnoreAction},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Moves go to the widget that took the enter.
        QDragEnterEvent enter(QPoint(10, 10), row.possible, row.data, Qt::NoButton, row.modifiers);
        QApplication::sendEvent(&view, &enter);
        QDragMoveEvent move(QPoint(10, 10), row.possible, row.data, Qt::NoButton, row.modifiers);
        QApplication::sendEvent(&view, &move);
        EXPECT_EQ(move.isAccepted(), row.accepted);
        if (row.accepted) {
            EXPECT_EQ(move.dropAction(), row.action);
        }
    }
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &words, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&view, &enter);
    ASSERT_FALSE(entered.empty());
    EXPECT_EQ(entered.back(), ShelfDropKind::text()) << "refused kinds still reach the island";

    QDragEnterEvent again(QPoint(10, 10), Qt::CopyAction | Qt::MoveAction, &files, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&view, &again);
    QDropEvent refused(QPointF(10, 10), Qt::CopyAction | Qt::MoveAction, &files, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&view, &refused);
    ASSERT_TRUE(gesture);
    EXPECT_TRUE(gesture->allowsMove);
    EXPECT_FALSE(refused.isAccepted()) << "nothing took it, so the source keeps its file";
    answer = true;
    QApplication::sendEvent(&view, &again);
    QDropEvent taken(QPointF(10, 10), Qt::CopyAction | Qt::MoveAction, &files, Qt::NoButton, Qt::ControlModifier);
    QApplication::sendEvent(&view, &taken);
    EXPECT_FALSE(gesture->allowsMove);
    EXPECT_TRUE(taken.isAccepted());
    EXPECT_EQ(taken.dropAction(), Qt::CopyAction);
}

TEST(DragHint, DrawsACapsuleWithTheArrowAndTheSentence) {
    test::ensureApplication();
    test::usePinnedFonts();
    DragHintLabel label;
    const QSize size = label.sizeHint();
    EXPECT_GT(size.width(), 250);
    EXPECT_LT(size.width(), 400);
    EXPECT_GE(size.height(), 28);
    EXPECT_LE(size.height(), 34);
    label.resize(size);
    QImage image(size * 2, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    image.fill(Qt::transparent);
    label.render(&image);
    const auto path = test::screensFolder() / "drag-hint.png";
    std::filesystem::create_directories(path.parent_path());
    image.save(QString::fromStdString(path.string()));
    // Transparent outside the capsule, the pill inside it, white text somewhere on the row.
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
    EXPECT_GT(qAlpha(image.pixel(image.width() / 2, image.height() - 8)), 200);
    bool white = false;
    for (int x = 0; x < image.width() && !white; ++x) {
        const QRgb p = image.pixel(x, image.height() / 2);
        white = qRed(p) > 220 && qGreen(p) > 220 && qBlue(p) > 220;
    }
    EXPECT_TRUE(white);
}

}  // namespace

// Every read of a real drag's data asks its source and waits on the main thread: the catcher reads
// what the drag holds when it enters, not on each of its moves.
TEST_F(DropCatcherTest, ADragsDataIsReadOnEnteringNotOnEveryMove) {
    class CountedData final : public QMimeData {
    public:
        mutable int reads = 0;

    protected:
        QVariant retrieveData(const QString& type, QMetaType wanted) const override {
            ++reads;
            return QMimeData::retrieveData(type, wanted);
        }
    };
    CountedData files;
    files.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/a.png"))});
    DropCatcherView::Callbacks callbacks;
    callbacks.onDragMoved = [](QPoint) { return false; };
    DropCatcherView view(callbacks, false);
    view.resize(200, 50);
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction | Qt::MoveAction, &files, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&view, &enter);
    const int onEntering = files.reads;
    EXPECT_GT(onEntering, 0);
    for (int x = 11; x < 31; ++x) {
        QDragMoveEvent move(QPoint(x, 10), Qt::CopyAction | Qt::MoveAction, &files, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&view, &move);
        EXPECT_EQ(move.dropAction(), Qt::MoveAction);
    }
    EXPECT_EQ(files.reads, onEntering);
    // The next drag is read anew.
    QDragLeaveEvent leave;
    QApplication::sendEvent(&view, &leave);
    QMimeData words;
    words.setText(QStringLiteral("words"));
    QDragEnterEvent next(QPoint(10, 10), Qt::CopyAction, &words, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&view, &next);
    QDragMoveEvent move(QPoint(12, 10), Qt::CopyAction, &words, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&view, &move);
    EXPECT_FALSE(move.isAccepted());
}
